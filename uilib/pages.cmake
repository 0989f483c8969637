# Pages from in-memory templates, list-control pages and the title menu.
target_sources(uilib PRIVATE pages.cpp)
tarnbox_add_test(uilib_pages_test SOURCES pages_test.cpp
  LIBS afx_test_util uilib GUI)
target_include_directories(uilib_pages_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/afx)
