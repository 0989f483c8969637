# Button list boxes, the push-button item painter and the check list box.
target_sources(uilib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/listboxes.cpp)
tarnbox_add_test(uilib_listboxes_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/listboxes_test.cpp ${PROJECT_SOURCE_DIR}/platform/afx/afx_test_util.cpp
  LIBS uilib)
target_include_directories(uilib_listboxes_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/afx)
