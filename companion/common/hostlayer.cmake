# Start-up orders, main loop, command cell, pacing and memory blocks; options, the settings
# file and the switches; text routines; the stand-ins of services not written yet.
file(GLOB _companion_pending CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pending_*.cpp)
target_sources(companion_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/hostlayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text.cpp
  ${_companion_pending})

tarnbox_add_test(companion_hostlayer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/hostlayer_test.cpp
  LIBS companion_testhost companion_core)
tarnbox_add_test(companion_settings_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
  LIBS companion_testhost companion_core)
