# The debugger's windows: the "Debugger" dialog, the views and their resources, and their test
# (the emulator in a real window with the real ROMs, driven from a watcher thread; it follows
# the focus, so it runs alone).
target_sources(orvane_host INTERFACE ${CMAKE_CURRENT_LIST_DIR}/debugger.rc)
target_sources(orvane_host PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/host_debugger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_debug_views.cpp)
orvane_host_test(orvane_host_debugger_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_debugger_test.cpp)
set_tests_properties(orvane_host_debugger_test PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
