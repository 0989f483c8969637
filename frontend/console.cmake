# The console shell (console_session, its commands and the backend order of its opens), used by
# the Explore tool.  Its test runs sessions on containers made at build time by
# console_fixtures.sh and, through console_shell_test.sh, on a test FTP server's folder.
add_library(tarnbox_console STATIC console_shell.cpp)
target_include_directories(tarnbox_console PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarnbox_console PUBLIC vennkit)
tarnbox_warnings(tarnbox_console)
set_property(GLOBAL APPEND PROPERTY TARNBOX_FRONTEND_LIBS tarnbox_console)

set(TARNBOX_CONSOLE_FIXTURES ${CMAKE_CURRENT_BINARY_DIR}/console_fixtures CACHE INTERNAL "")
add_custom_command(
  OUTPUT ${TARNBOX_CONSOLE_FIXTURES}/made.stamp
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/console_fixtures.sh make ${TARNBOX_CONSOLE_FIXTURES}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/console_fixtures.sh ${CMAKE_CURRENT_SOURCE_DIR}/road_fixtures.sh
  VERBATIM)
add_custom_target(console_fixtures ALL DEPENDS ${TARNBOX_CONSOLE_FIXTURES}/made.stamp)

add_executable(frontend_console_test console_shell_test.cpp)
tarnbox_warnings(frontend_console_test)
target_link_libraries(frontend_console_test PRIVATE tarnbox_console tarnbox_test_main)
target_compile_definitions(frontend_console_test PRIVATE CONSOLE_FIXTURES="${TARNBOX_CONSOLE_FIXTURES}")
add_dependencies(frontend_console_test console_fixtures)
add_test(NAME frontend_console_test
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/console_shell_test.sh $<TARGET_FILE:frontend_console_test>
          ${PROJECT_SOURCE_DIR} ${TARNBOX_CONSOLE_FIXTURES})
set_tests_properties(frontend_console_test PROPERTIES LABELS quick TIMEOUT 120
  SKIP_RETURN_CODE ${TARNBOX_SKIP_EXIT} ENVIRONMENT "GTEST_FILTER=-ConsoleFullDrive.*")
# Its delete from an image on a full drive (a small tmpfs, tools/full-drive.sh), an entry of its
# own that skips where no tmpfs can be mounted.
add_test(NAME frontend_console_full_drive
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/full-drive.sh 256 ${CMAKE_CROSSCOMPILING_EMULATOR}
          $<TARGET_FILE:frontend_console_test> --gtest_filter=ConsoleFullDrive.*)
set_tests_properties(frontend_console_full_drive PROPERTIES LABELS quick TIMEOUT 120
  SKIP_RETURN_CODE ${TARNBOX_SKIP_EXIT})
