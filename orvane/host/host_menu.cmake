# The menu end to end (real ROMs): discs through the real file dialogs, a zip archive with
# hostile member names, the save prompts, snapshots, recordings, screen snapshots, dropped
# files, check marks, the ROM dialog and the core's generated tapes.  Its keys follow the
# focus: it runs alone.  Outside tools check what it saved.
if(TARGET orvane_disc_fixtures)
  set(_menu_fixtures ${CMAKE_CURRENT_BINARY_DIR}/menu_fixtures)
  set(_menu_disc ${CMAKE_BINARY_DIR}/orvane/core/discs/basic_dsk.dsk)
  add_custom_command(OUTPUT ${_menu_fixtures}/discs.zip ${_menu_fixtures}/basic_dsk.dsk
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/menu_fixtures.sh make ${_menu_disc} ${_menu_fixtures}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/menu_fixtures.sh ${_menu_disc}
    COMMENT "Making the Orvane menu test's zip archive" VERBATIM)
  add_custom_target(orvane_menu_fixtures DEPENDS ${_menu_fixtures}/discs.zip)
  add_dependencies(orvane_menu_fixtures orvane_disc_fixtures)
  orvane_host_test(orvane_host_menu_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_menu_test.cpp)
  add_dependencies(orvane_host_menu_test orvane_menu_fixtures orvane_tape_fixtures)
  target_compile_definitions(orvane_host_menu_test PRIVATE
    ORVANE_MENU_FIXTURES="${_menu_fixtures}"
    ORVANE_TAPE_FIXTURES="${CMAKE_BINARY_DIR}/orvane/core/tapes")
  set_tests_properties(orvane_host_menu_test PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE
    FIXTURES_SETUP orvane_menu_outputs)
  add_test(NAME orvane_host_menu_outputs
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/menu_fixtures.sh check ${_oh_bin}/menu_out)
  set_tests_properties(orvane_host_menu_outputs PROPERTIES
    FIXTURES_REQUIRED orvane_menu_outputs LABELS quick TIMEOUT 60)
endif()
