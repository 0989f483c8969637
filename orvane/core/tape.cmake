# The cassette: the TZX/CDT check and player, the VOC and WAV sample reader, and their tests
# (generated tapes and recordings, the shared TZX files, a 6128 with its real ROMs loading).
target_sources(orvane_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tape.cpp)
tarnbox_add_test(orvane_tape_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tape_test.cpp
  LIBS orvane_testhost orvane_core)

# A 6128 with its real ROMs loading a BASIC program from tapes that tools/cpc-tape writes in
# the firmware's records (turbo and standard-speed blocks, direct recordings, a leader built
# from a loop, a WAV) and sox converts (a 16-bit stereo WAV, an 8-bit VOC).
set(_orvane_tapes ${CMAKE_CURRENT_BINARY_DIR}/tapes)
set(_cpc_tape ${PROJECT_SOURCE_DIR}/tools/cpc-tape/cpc_tape.py)
add_custom_command(OUTPUT ${_orvane_tapes}/hello.voc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_orvane_tapes}
  # 10 PRINT "TAPE OK", tokenised, and the end of the program.
  COMMAND /usr/bin/python3 -c "open('${_orvane_tapes}/hello.bin','wb').write(bytes([16,0,10,0,0xBF,0x20])+b'\"TAPE OK\"'+bytes([0,0,0]))"
  COMMAND /usr/bin/python3 ${_cpc_tape} cdt ${_orvane_tapes}/hello.cdt HELLO 0 0x170 0 ${_orvane_tapes}/hello.bin
  COMMAND /usr/bin/python3 ${_cpc_tape} cdt10 ${_orvane_tapes}/hello10.cdt HELLO 0 0x170 0 ${_orvane_tapes}/hello.bin
  COMMAND /usr/bin/python3 ${_cpc_tape} cdt15 ${_orvane_tapes}/hello15.cdt HELLO 0 0x170 0 ${_orvane_tapes}/hello.bin
  COMMAND /usr/bin/python3 ${_cpc_tape} cdtloop ${_orvane_tapes}/helloloop.cdt HELLO 0 0x170 0 ${_orvane_tapes}/hello.bin
  COMMAND /usr/bin/python3 ${_cpc_tape} wav ${_orvane_tapes}/hello.wav HELLO 0 0x170 0 ${_orvane_tapes}/hello.bin
  COMMAND sox -q ${_orvane_tapes}/hello.wav -b 16 -c 2 ${_orvane_tapes}/hello16s.wav
  COMMAND sox -q ${_orvane_tapes}/hello.wav -t voc -b 8 -e unsigned-integer -c 1 ${_orvane_tapes}/hello.voc
  DEPENDS ${_cpc_tape}
  COMMENT "Making the Orvane tape fixtures" VERBATIM)
# The turbo loader of tools/cpc-tape and its tape (the loader in the firmware's records, then
# two turbo blocks it reads itself), with the blocks' bytes.
set(_turbo_dir ${PROJECT_SOURCE_DIR}/tools/cpc-tape)
add_custom_command(OUTPUT ${_orvane_tapes}/turbo/turbo_game.cdt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_orvane_tapes}/turbo
  COMMAND pasmo --bin ${_turbo_dir}/turbo_loader.asm ${_orvane_tapes}/turbo/turbo_loader.bin
  COMMAND /usr/bin/python3 ${_turbo_dir}/turbo_tape.py ${_orvane_tapes}/turbo/turbo_loader.bin ${_orvane_tapes}/turbo
  DEPENDS ${_turbo_dir}/turbo_loader.asm ${_turbo_dir}/turbo_tape.py ${_cpc_tape}
  COMMENT "Assembling the turbo loader and writing its tape" VERBATIM)
add_custom_target(orvane_tape_fixtures DEPENDS ${_orvane_tapes}/hello.voc ${_orvane_tapes}/turbo/turbo_game.cdt)
tarnbox_add_test(orvane_tape_boot_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tape_boot_test.cpp
  LIBS orvane_testhost orvane_core)
add_dependencies(orvane_tape_boot_test orvane_tape_fixtures)
target_compile_definitions(orvane_tape_boot_test PRIVATE ORVANE_TAPE_FIXTURES="${_orvane_tapes}")
