# Printing and print preview of the UI library: print jobs, the print dialog with a font
# button, the extended preview and the printing list view.
target_sources(uilib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/printing.cpp)
tarnbox_add_test(uilib_printing_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/printing_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/printing_test.rc
  LIBS afx_test_util uilib)
target_include_directories(uilib_printing_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/afx)
