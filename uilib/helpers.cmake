# Helper functions of the UI class library and its own resources (compiled into each program
# that links uilib, since resources in a static library would not be pulled in).
target_sources(uilib PRIVATE uihelpers.cpp uihelpers_draw.cpp)
target_sources(uilib INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/uilib.rc)
target_link_libraries(uilib PUBLIC version shlwapi)
tarnbox_add_test(uilib_helpers_test SOURCES helpers_test.cpp
  LIBS afx_test_util uilib GUI)
target_include_directories(uilib_helpers_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/afx)
