# The registry settings around a started core: first-run values, the frontend's key, ROM slots
# and drives from their values, values of the wrong type or length.  The drives are the
# cpmtools discs of the core's disc tests.
if(TARGET orvane_disc_fixtures)
  orvane_host_test(orvane_host_settings_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_settings_test.cpp)
  add_dependencies(orvane_host_settings_test orvane_disc_fixtures)
  target_compile_definitions(orvane_host_settings_test PRIVATE
    ORVANE_DISC_FIXTURES="${CMAKE_BINARY_DIR}/orvane/core/discs")
endif()
