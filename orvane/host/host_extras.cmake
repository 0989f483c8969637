# The cartridge, Multiface and cheat commands of the menu with their dialogs 121 "Cheat
# Database" and 130 "Multiface Settings", and their test (the emulator in a real window with
# the real ROMs, driven from a watcher thread; it follows the focus, so it runs alone).  Its
# sound case needs a device: ALSA's null device, for this program only.
target_sources(orvane_host INTERFACE ${CMAKE_CURRENT_LIST_DIR}/host_extras.rc)
target_sources(orvane_host PRIVATE ${CMAKE_CURRENT_LIST_DIR}/host_extras.cpp)
orvane_host_test(orvane_host_extras_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_extras_test.cpp)
set_tests_properties(orvane_host_extras_test PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE
  ENVIRONMENT "ALSA_CONFIG_PATH=${_oh_bin}/alsa_null.conf")
