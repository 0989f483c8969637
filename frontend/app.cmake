# The application object (start-up, command line, modes, help), the emulator settings pages
# and the stand-in main sheet.  Their dialogs and strings are in resources/ (tarnbox.rc), whose
# objects each program that shows these windows links whole.
add_library(tarnbox_app STATIC app.cpp emu_pages.cpp start_sheet.cpp)
target_include_directories(tarnbox_app PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/resources)
target_link_libraries(tarnbox_app PUBLIC uilib afx vennkit dbkit tarnbox_settings tarnbox_drivers tarnbox_basic)
tarnbox_warnings(tarnbox_app)
set_property(GLOBAL APPEND PROPERTY TARNBOX_FRONTEND_LIBS tarnbox_app)

# The application object and the pages inside a test program, with the program's resources.
set(_app_shots ${CMAKE_CURRENT_BINARY_DIR}/app_pages)
file(MAKE_DIRECTORY ${_app_shots})
tarnbox_add_test(frontend_app_test SOURCES app_test.cpp ${PROJECT_SOURCE_DIR}/platform/afx/afx_test_util.cpp
  $<TARGET_OBJECTS:tarnbox_resources> LIBS tarnbox_app GUI)
target_include_directories(frontend_app_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/afx)
target_compile_definitions(frontend_app_test PRIVATE PAGES_OUT="${_app_shots}"
  TEST_DBF="${CMAKE_CURRENT_BINARY_DIR}/gamedb_fixtures/foreign.dbf")
add_dependencies(frontend_app_test gamedb_fixtures)
