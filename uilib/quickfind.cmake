# Type-ahead search in report lists.
target_sources(uilib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/quickfind.cpp)
tarnbox_add_test(uilib_quickfind_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/quickfind_test.cpp
  LIBS afx_test_util uilib)
target_include_directories(uilib_quickfind_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/afx)
# Its keys go to the focus window and its field follows the activation: another program's window
# coming up on the shared display takes both, so it runs alone.
set_tests_properties(uilib_quickfind_test PROPERTIES RUN_SERIAL TRUE)
