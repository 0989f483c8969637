# The machine's media: paths of media files, snapshots and ROM loading, the cassette traps;
# their tests over the vexmoor test host with Z80 programs, fixture snapshots and the real
# ROMs of the shared test data.
target_sources(vexmoor_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/media.cpp
  ${CMAKE_CURRENT_LIST_DIR}/snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trap.cpp)

set(_vexmoor_media_out ${CMAKE_CURRENT_BINARY_DIR}/media)
set(_vexmoor_snapshots ${_vexmoor_media_out}/v1.sna ${_vexmoor_media_out}/v2.sna ${_vexmoor_media_out}/v3.sna)
add_custom_command(OUTPUT ${_vexmoor_snapshots}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_vexmoor_media_out}
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/testdata/make_snapshots.py ${_vexmoor_media_out}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/testdata/make_snapshots.py
  COMMENT "Writing the fixture snapshots" VERBATIM)
set(_tapenames ${CMAKE_CURRENT_BINARY_DIR}/testprogs/tapenames.bin)
add_custom_command(OUTPUT ${_tapenames}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/testprogs
  COMMAND pasmo --bin ${CMAKE_CURRENT_LIST_DIR}/testprogs/tapenames.asm ${_tapenames}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/testprogs/tapenames.asm
  COMMENT "Assembling the Z80 test program tapenames" VERBATIM)
add_custom_target(vexmoor_media_fixtures DEPENDS ${_vexmoor_snapshots} ${_tapenames})

tarnbox_add_test(vexmoor_snapshot_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/snapshot_test.cpp
  LIBS vexmoor_testhost vexmoor_core companion_testhost companion_core)
tarnbox_add_test(vexmoor_trap_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/trap_test.cpp
  LIBS vexmoor_testhost vexmoor_core companion_testhost companion_core)
foreach(t vexmoor_snapshot_test vexmoor_trap_test)
  add_dependencies(${t} vexmoor_media_fixtures)
  target_compile_definitions(${t} PRIVATE VEXMOOR_MEDIA_OUT="${_vexmoor_media_out}"
    VEXMOOR_TESTPROGS="${CMAKE_CURRENT_BINARY_DIR}/testprogs")
endforeach()
