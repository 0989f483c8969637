# The open-file dialog with archive preview.  Its test selects fixtures (a disk image, a
# collection, a Classic zip, a folder package, texts and a binary file) in the real dialog
# and checks each preview against what cpmls and unzip list.
add_library(tarnbox_file_dialog STATIC file_dialog.cpp)
target_include_directories(tarnbox_file_dialog PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarnbox_file_dialog PUBLIC tarnbox_packages uilib afx vennkit)
tarnbox_warnings(tarnbox_file_dialog)
set_property(GLOBAL APPEND PROPERTY TARNBOX_FRONTEND_LIBS tarnbox_file_dialog)

set(_fd_fixtures ${CMAKE_CURRENT_BINARY_DIR}/file_dialog_fixtures)
add_custom_command(
  OUTPUT ${_fd_fixtures}/expect/coll.zip.txt
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/file_dialog_fixtures.sh ${_fd_fixtures}
          ${CMAKE_CURRENT_BINARY_DIR}/packages_fixtures/pk
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/file_dialog_fixtures.sh ${CMAKE_CURRENT_BINARY_DIR}/packages_fixtures/pk/coll.zip
  VERBATIM)
add_custom_target(file_dialog_fixtures ALL DEPENDS ${_fd_fixtures}/expect/coll.zip.txt)
add_dependencies(file_dialog_fixtures packages_fixtures)

tarnbox_add_test(frontend_file_dialog_test GUI TIMEOUT 120
  SOURCES file_dialog_test.cpp
          $<TARGET_OBJECTS:tarnbox_resources>
  LIBS afx_test_util tarnbox_file_dialog)
target_include_directories(frontend_file_dialog_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/afx)
target_compile_definitions(frontend_file_dialog_test PRIVATE FD_FIXTURES="${_fd_fixtures}")
add_dependencies(frontend_file_dialog_test file_dialog_fixtures)
