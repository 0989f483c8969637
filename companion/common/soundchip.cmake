# The sound chip shared by both programs and the emulator's YM3 log.  The chip test writes
# WAV files of single tones through the wave output; check_tones.sh measures their pitch with
# sox and with a zero-crossing count of its own.
target_sources(companion_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ym3log.cpp)

set(_companion_tone_out ${CMAKE_CURRENT_BINARY_DIR}/tones)
file(MAKE_DIRECTORY ${_companion_tone_out})
tarnbox_add_test(companion_ay_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ay_test.cpp
  LIBS companion_testhost companion_core)
target_compile_definitions(companion_ay_test PRIVATE COMPANION_TONE_OUT="${_companion_tone_out}")
set_tests_properties(companion_ay_test PROPERTIES FIXTURES_SETUP companion_tones)
add_test(NAME companion_tone_pitch
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_tones.sh ${_companion_tone_out})
set_tests_properties(companion_tone_pitch PROPERTIES FIXTURES_REQUIRED companion_tones
  LABELS quick TIMEOUT 120)
