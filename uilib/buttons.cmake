# Owner-drawn bitmap buttons and the off-screen device context.
target_sources(uilib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/buttons.cpp)
tarnbox_add_test(uilib_buttons_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/buttons_test.cpp
  LIBS afx_test_util uilib)
target_include_directories(uilib_buttons_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/afx)
