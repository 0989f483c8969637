# Auto-start end to end (real ROMs): the driver's run types a disc's RUN command, the typing
# handshake against the firmware's echo, snapshots at the first instruction.  It sends PC keys,
# which follow the focus: it runs alone.
if(TARGET orvane_disc_fixtures)
  orvane_host_test(orvane_host_autostart_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_autostart_test.cpp)
  add_dependencies(orvane_host_autostart_test orvane_disc_fixtures)
  target_compile_definitions(orvane_host_autostart_test PRIVATE
    ORVANE_DISC_FIXTURES="${CMAKE_BINARY_DIR}/orvane/core/discs")
  set_tests_properties(orvane_host_autostart_test PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
endif()
