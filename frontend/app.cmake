# The application object (start-up, command line, modes, help), the emulator settings pages
# and the main sheet with its pages and the window-free logic of its road (road.cpp), and the
# run's copies in the work folder (work_copies.cpp).  Their dialogs and strings are in
# resources/ (tarnbox.rc), whose objects each program that shows these windows links whole.
add_library(tarnbox_app STATIC app.cpp emu_pages.cpp main_sheet.cpp setup_page.cpp run_pages.cpp road.cpp
  work_copies.cpp)
target_include_directories(tarnbox_app PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/resources)
target_link_libraries(tarnbox_app PUBLIC uilib afx vennkit dbkit tarnbox_settings tarnbox_drivers tarnbox_basic
  tarnbox_packages tarnbox_gamedb tarnbox_owner_lists tarnbox_about tarnbox_file_dialog shell32)
tarnbox_warnings(tarnbox_app)
# The built-in emulators get their settings from the start-up.
if(TARGET orvane_host)
  target_link_libraries(tarnbox_app PUBLIC orvane_host)
  target_compile_definitions(tarnbox_app PRIVATE TARNBOX_HAVE_ORVANE_DRIVERS)
endif()
if(TARGET solvind_drivers)
  target_link_libraries(tarnbox_app PUBLIC solvind_drivers)
  target_compile_definitions(tarnbox_app PRIVATE TARNBOX_HAVE_SOLVIND_SETTINGS)
endif()
set_property(GLOBAL APPEND PROPERTY TARNBOX_FRONTEND_LIBS tarnbox_app)

# The application object and the pages inside a test program, with the program's resources.
set(_app_shots ${CMAKE_CURRENT_BINARY_DIR}/app_pages)
file(MAKE_DIRECTORY ${_app_shots})
tarnbox_add_test(frontend_app_test SOURCES app_test.cpp
  $<TARGET_OBJECTS:tarnbox_resources> LIBS afx_test_util tarnbox_app GUI)
target_include_directories(frontend_app_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/afx)
target_compile_definitions(frontend_app_test PRIVATE PAGES_OUT="${_app_shots}"
  TEST_DBF="${CMAKE_CURRENT_BINARY_DIR}/gamedb_fixtures/foreign.dbf")
add_dependencies(frontend_app_test gamedb_fixtures)
if(TARGET orvane_host)
  target_compile_definitions(frontend_app_test PRIVATE TARNBOX_HAVE_ORVANE_DRIVERS)
endif()

# The road of one request: a small collection, packages, zips and disk images made at build time
# by road_fixtures.sh (python dbf, zip, cpmtools, libdsk); the window-free test runs on them and
# the driver test of tools/tarnbox-drive takes the same collection.
set(TARNBOX_ROAD_FIXTURES ${CMAKE_CURRENT_BINARY_DIR}/road_fixtures CACHE INTERNAL "")
add_custom_command(
  OUTPUT ${TARNBOX_ROAD_FIXTURES}/road.zip
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/road_fixtures.sh make ${TARNBOX_ROAD_FIXTURES}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/road_fixtures.sh ${PROJECT_SOURCE_DIR}/tools/cpc-diskdefs.sh
  VERBATIM)
add_custom_target(road_fixtures ALL DEPENDS ${TARNBOX_ROAD_FIXTURES}/road.zip)
tarnbox_add_test(frontend_road_test SOURCES road_test.cpp $<TARGET_OBJECTS:tarnbox_resources> LIBS tarnbox_app shell32)
target_compile_definitions(frontend_road_test PRIVATE ROAD_FIXTURES="${TARNBOX_ROAD_FIXTURES}")
add_dependencies(frontend_road_test road_fixtures)
# Its drive images made on a full drive (a small tmpfs, tools/full-drive.sh) run as an entry of
# their own, which skips where no tmpfs can be mounted.
set_tests_properties(frontend_road_test PROPERTIES ENVIRONMENT "GTEST_FILTER=-RoadFullDrive.*")
add_test(NAME frontend_road_full_drive
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/full-drive.sh 64 ${CMAKE_CROSSCOMPILING_EMULATOR}
          $<TARGET_FILE:frontend_road_test> --gtest_filter=RoadFullDrive.*)
set_tests_properties(frontend_road_full_drive PROPERTIES LABELS quick TIMEOUT 120
  SKIP_RETURN_CODE ${TARNBOX_SKIP_EXIT})
# The application test opens the file property sheet on one of the road's disk images.
target_compile_definitions(frontend_app_test PRIVATE ROAD_FIXTURES="${TARNBOX_ROAD_FIXTURES}")
add_dependencies(frontend_app_test road_fixtures)
