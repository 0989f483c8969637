# The machine's media: paths of media files, snapshots and ROM loading, the cassette traps,
# the disc drives and controller, the tape player and recorder and the dispatcher's machine
# table; their tests over the vexmoor test host with Z80 programs, fixture snapshots, discs
# made by cpmtools and libdsk-utils, tapes in the firmware's format and the real ROMs of the
# shared test data, and the checks of what the emulated machine wrote.
target_sources(vexmoor_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/media.cpp
  ${CMAKE_CURRENT_LIST_DIR}/snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fdc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media_ops.cpp)

set(VEXMOOR_MEDIA_OUT ${CMAKE_CURRENT_BINARY_DIR}/media CACHE INTERNAL "vexmoor95's media fixtures")
set(_out ${VEXMOOR_MEDIA_OUT})
# Z80 programs run from snapshots of their own: hostile tape names, and a disc formatter
# (for the window test that opens drive A with a new name).
foreach(_prog tapenames format)
  set(_${_prog} ${CMAKE_CURRENT_BINARY_DIR}/testprogs/${_prog}.bin)
  add_custom_command(OUTPUT ${_${_prog}}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/testprogs
    COMMAND pasmo --bin ${CMAKE_CURRENT_LIST_DIR}/testprogs/${_prog}.asm ${_${_prog}}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/testprogs/${_prog}.asm
    COMMENT "Assembling the Z80 test program ${_prog}" VERBATIM)
endforeach()
set(_snapshots ${_out}/v1.sna ${_out}/v2.sna ${_out}/v3.sna ${_out}/tapenames.sna ${_out}/format.sna)
add_custom_command(OUTPUT ${_snapshots}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/testdata/make_snapshots.py ${_out} ${_tapenames} tapenames.sna
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/testdata/make_snapshots.py ${_out} ${_format} format.sna
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/testdata/make_snapshots.py ${_tapenames} ${_format}
  COMMENT "Writing the fixture snapshots" VERBATIM)
set(_discs ${_out}/data_dsk.dsk ${_out}/data_edsk.dsk ${_out}/sys_dsk.dsk ${_out}/sys_edsk.dsk ${_out}/discs.zip)
add_custom_command(OUTPUT ${_discs}
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/testdata/disc_fixtures.sh make ${_out}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/testdata/disc_fixtures.sh
  COMMENT "Making the fixture discs with cpmtools" VERBATIM)
set(_tapes ${_out}/game.cdt ${_out}/game_msg.cdt ${_out}/game.wav ${_out}/game.csw ${_out}/game.voc)
# The firmware's records of the BASIC program 10 PRINT"TAPE OK" saved as GAME, written by
# tools/cpc-tape as TZX 0x11 blocks (also behind a 0x31 message), as CSW and as the same levels
# in a WAV, which sox turns into a VOC.
set(_cpc_tape ${PROJECT_SOURCE_DIR}/tools/cpc-tape/cpc_tape.py)
set(_game ${_out}/game.bin)
add_custom_command(OUTPUT ${_tapes}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}
  COMMAND python3 -c "open('${_game}','wb').write(bytes([15,0,10,0,0xBF])+b'\"TAPE OK\"'+bytes([0,0,0]))"
  COMMAND python3 ${_cpc_tape} --pause 1500 cdt ${_out}/game.cdt GAME 0 0x170 0 ${_game}
  COMMAND python3 ${_cpc_tape} --pause 1500 --message "Press PLAY now" cdt ${_out}/game_msg.cdt GAME 0 0x170 0 ${_game}
  COMMAND python3 ${_cpc_tape} --pause 1500 cswwav ${_out}/game.wav GAME 0 0x170 0 ${_game}
  COMMAND python3 ${_cpc_tape} --pause 1500 csw ${_out}/game.csw GAME 0 0x170 0 ${_game}
  COMMAND sox ${_out}/game.wav -t voc ${_out}/game.voc
  DEPENDS ${_cpc_tape}
  COMMENT "Writing the fixture tapes" VERBATIM)
# The turbo loader of tools/cpc-tape and its tape: the loader in the firmware's records, then
# two turbo blocks it reads itself (tools/cpc-tape/turbo_tape.py), and their bytes.
set(_turbo_dir ${PROJECT_SOURCE_DIR}/tools/cpc-tape)
set(_turbo ${_out}/turbo/turbo_game.cdt)
add_custom_command(OUTPUT ${_turbo}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}/turbo
  COMMAND pasmo --bin ${_turbo_dir}/turbo_loader.asm ${_out}/turbo/turbo_loader.bin
  COMMAND python3 ${_turbo_dir}/turbo_tape.py ${_out}/turbo/turbo_loader.bin ${_out}/turbo
  DEPENDS ${_turbo_dir}/turbo_loader.asm ${_turbo_dir}/turbo_tape.py ${_cpc_tape}
  COMMENT "Assembling the turbo loader and writing its tape" VERBATIM)
add_custom_target(vexmoor_media_fixtures DEPENDS ${_snapshots} ${_discs} ${_tapes} ${_turbo})

foreach(t snapshot trap fdc tape)
  tarnbox_add_test(vexmoor_${t}_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/${t}_test.cpp
    LIBS vexmoor_testhost vexmoor_core companion_testhost companion_core)
  add_dependencies(vexmoor_${t}_test vexmoor_media_fixtures)
  target_compile_definitions(vexmoor_${t}_test PRIVATE VEXMOOR_MEDIA_OUT="${_out}"
    VEXMOOR_TESTPROGS="${CMAKE_CURRENT_BINARY_DIR}/testprogs")
endforeach()
# Natively, snapshots that the Orvane core saved of a running program (tools/orvane_snapshot;
# the Windows builds cannot run the saver at build time).
if(TARNBOX_NATIVE AND NOT TARNBOX_FUZZ)
  target_compile_definitions(vexmoor_snapshot_test PRIVATE
    VEXMOOR_ORVANE_ROMSOFF="${CMAKE_BINARY_DIR}/tools/orvane_snapshot/romsoff")
  add_dependencies(vexmoor_snapshot_test orvane_romsoff_snapshots)
endif()
set_tests_properties(vexmoor_fdc_test PROPERTIES FIXTURES_SETUP vexmoor_discs_written)
set_tests_properties(vexmoor_tape_test PROPERTIES FIXTURES_SETUP vexmoor_voc_written)

# What the machine wrote, read by cpmtools, libdsk-utils and soxi.
add_test(NAME vexmoor_disc_saved_check
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/testdata/disc_fixtures.sh saved ${_out} ${_out}/saved.dsk)
add_test(NAME vexmoor_disc_formatted_check
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/testdata/disc_fixtures.sh formatted ${_out}/formatted.dsk)
add_test(NAME vexmoor_disc_extended_check
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/testdata/disc_fixtures.sh extended ${_out}/extended.dsk)
set_tests_properties(vexmoor_disc_saved_check vexmoor_disc_formatted_check vexmoor_disc_extended_check
  PROPERTIES FIXTURES_REQUIRED vexmoor_discs_written LABELS quick TIMEOUT 120)
add_test(NAME vexmoor_voc_soxi_check
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/testdata/voc_check.sh ${_out}/recorded.voc)
set_tests_properties(vexmoor_voc_soxi_check PROPERTIES FIXTURES_REQUIRED vexmoor_voc_written
  LABELS quick TIMEOUT 120)
