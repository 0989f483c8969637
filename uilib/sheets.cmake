# Property sheets and pages of the UI library.
target_sources(uilib PRIVATE sheets.cpp)
tarnbox_add_test(uilib_sheets_test SOURCES sheets_test.cpp
  LIBS afx_test_util uilib GUI)
target_include_directories(uilib_sheets_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/afx)
