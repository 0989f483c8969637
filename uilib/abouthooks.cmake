# The About-command hook, the modal runner and the application-dialog hook.
target_sources(uilib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/abouthooks.cpp)
tarnbox_add_test(uilib_abouthooks_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/abouthooks_test.cpp
  LIBS afx_test_util uilib)
target_include_directories(uilib_abouthooks_test PRIVATE ${PROJECT_SOURCE_DIR}/platform/afx)
