# The gate array, the screen renderer, BMP screenshots and the grey conversion.
target_sources(orvane_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/gatearray.cpp
  ${CMAKE_CURRENT_LIST_DIR}/renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmp.cpp)
tarnbox_add_test(orvane_video_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/video_test.cpp
  LIBS orvane_testhost orvane_core)
# An outside reader checks the screenshot that the test above wrote.
set(_orvane_shot ${CMAKE_CURRENT_BINARY_DIR}/orvane_screenshot.bmp)
set_tests_properties(orvane_video_test PROPERTIES FIXTURES_SETUP orvane_screenshot)
add_test(NAME orvane_screenshot_reader
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_screenshot.sh ${_orvane_shot})
set_tests_properties(orvane_screenshot_reader PROPERTIES FIXTURES_REQUIRED orvane_screenshot
  LABELS quick TIMEOUT 60)
# What the frame loop presents, with the real ROMs and an assembled program.
orvane_test_programs(orvane_picture_testprogs startmove)
tarnbox_add_test(orvane_picture_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_test.cpp
  LIBS orvane_testhost orvane_core)
add_dependencies(orvane_picture_test orvane_picture_testprogs)
target_compile_definitions(orvane_picture_test PRIVATE
  ORVANE_TESTPROGS="${CMAKE_CURRENT_BINARY_DIR}/testprogs")
