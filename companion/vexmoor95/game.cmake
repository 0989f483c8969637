# The game of the shared test data run from its tape and its snapshot, its screen memory
# compared with the Orvane core's at the same places (tools/orvane_screens writes those when
# the tests run: the fixture orvane_game_screens).
tarnbox_add_test(vexmoor_game_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_test.cpp
  LIBS vexmoor_testhost vexmoor_core companion_testhost companion_core)
target_include_directories(vexmoor_game_test PRIVATE ${PROJECT_SOURCE_DIR}/tools/orvane_screens)
target_compile_definitions(vexmoor_game_test PRIVATE
  ORVANE_GAME_SCREENS="${CMAKE_BINARY_DIR}/tools/orvane_screens/screens")
set_tests_properties(vexmoor_game_test PROPERTIES FIXTURES_REQUIRED orvane_game_screens)
