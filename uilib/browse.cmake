# Browse and explore buttons beside path edit fields.
target_sources(uilib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/browse.cpp)
tarnbox_add_test(uilib_browse_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/browse_test.cpp
  LIBS afx_test_util uilib)
