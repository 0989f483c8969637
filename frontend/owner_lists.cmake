# The frontend's owner-drawn list boxes: the numbered check list and the link list.  The test
# opens links through a protocol of its own pointed at the stand-in emulator, so no browser
# starts and the report beside the stand-in shows what the shell was asked to open.
add_library(tarnbox_owner_lists STATIC owner_lists.cpp)
target_include_directories(tarnbox_owner_lists PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarnbox_owner_lists PUBLIC uilib afx shell32)
tarnbox_warnings(tarnbox_owner_lists)
set_property(GLOBAL APPEND PROPERTY TARNBOX_FRONTEND_LIBS tarnbox_owner_lists)

tarnbox_add_test(frontend_owner_lists_test GUI
  SOURCES owner_lists_test.cpp
  LIBS afx_test_util tarnbox_owner_lists)
target_include_directories(frontend_owner_lists_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/afx)
target_compile_definitions(frontend_owner_lists_test PRIVATE FAKE_EMU="$<TARGET_FILE:fake_emu>")
add_dependencies(frontend_owner_lists_test fake_emu)
