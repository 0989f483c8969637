# The sound chip with its event log and frame rendering, the WAV and YM recorders, snapshots,
# the printer port with the Digiblaster, and the Westphaser light gun.
target_sources(orvane_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/psg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/printer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/westphaser.cpp)
tarnbox_add_test(orvane_sound_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_test.cpp
  LIBS orvane_testhost orvane_core)
tarnbox_add_test(orvane_recorder_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/recorder_test.cpp
  LIBS orvane_testhost orvane_core)
# An outside reader checks the two recordings that the test above wrote.
set_tests_properties(orvane_recorder_test PROPERTIES FIXTURES_SETUP orvane_recordings)
add_test(NAME orvane_recordings_reader
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_recordings.sh ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(orvane_recordings_reader PROPERTIES FIXTURES_REQUIRED orvane_recordings
  LABELS quick TIMEOUT 60)
tarnbox_add_test(orvane_snapshot_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/snapshot_test.cpp
  LIBS orvane_testhost orvane_core)
tarnbox_add_test(orvane_printer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/printer_test.cpp
  LIBS orvane_testhost orvane_core)

# Programs driving the devices: the Digiblaster ramp assembled here, the interrupt counter of
# the machine's test programs, and BASIC on the real ROMs.
orvane_test_programs(orvane_sound_testprogs digiramp)
tarnbox_add_test(orvane_devices_run_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/devices_run_test.cpp
  LIBS orvane_testhost orvane_core)
add_dependencies(orvane_devices_run_test orvane_sound_testprogs orvane_testprogs)
target_compile_definitions(orvane_devices_run_test PRIVATE
  ORVANE_TESTPROGS="${CMAKE_CURRENT_BINARY_DIR}/testprogs")
