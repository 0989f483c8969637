# Window hooks of the library (hook with notification, parent hook, idle-update hook, tool
# tips) and the placement restore from the profile.
target_sources(uilib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/hooks.cpp)
tarnbox_add_test(uilib_hooks_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hooks_test.cpp
  LIBS afx_test_util uilib)
