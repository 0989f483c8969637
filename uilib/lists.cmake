# List controls of the UI library: list functions, owner-data and header-sort hooks, the
# scroll counter tip and the choose-string dialog.
target_sources(uilib PRIVATE lists.cpp)
tarnbox_add_test(uilib_lists_test SOURCES lists_test.cpp
  LIBS afx_test_util uilib GUI)
target_include_directories(uilib_lists_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/afx)
