# Button list boxes, the push-button item painter and the check list box.
target_sources(uilib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/listboxes.cpp)
tarnbox_add_test(uilib_listboxes_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/listboxes_test.cpp
  LIBS afx_test_util uilib)
target_include_directories(uilib_listboxes_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/afx)
# Its item menus are tracked and picked on a timer while the list holds the activation: another
# program's window coming up on the shared display closes them, so it runs alone.
set_tests_properties(uilib_listboxes_test PROPERTIES RUN_SERIAL TRUE)
