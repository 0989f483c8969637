# The single-document frame that keeps its placement and bar state in the profile.
target_sources(uilib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/frames.cpp)
tarnbox_add_test(uilib_frames_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frames_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/frames_test.rc
  LIBS afx_test_util uilib)
