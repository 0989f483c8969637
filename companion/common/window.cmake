# The platform-free half of the main window (picture size, keys, drops, dialogs, selector,
# check marks), the menu and dialog templates, and the wave output with its filter and WAV
# log.  The wave test writes its WAV files into a folder that check_wav.sh reads with soxi
# and sox.
target_sources(companion_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/templates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave.cpp)

tarnbox_add_test(companion_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
  LIBS companion_testhost companion_core)

set(_companion_wav_out ${CMAKE_CURRENT_BINARY_DIR}/wav)
file(MAKE_DIRECTORY ${_companion_wav_out})
tarnbox_add_test(companion_wave_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_test.cpp
  LIBS companion_testhost companion_core)
target_compile_definitions(companion_wave_test PRIVATE COMPANION_WAV_OUT="${_companion_wav_out}")
set_tests_properties(companion_wave_test PROPERTIES FIXTURES_SETUP companion_wav)
add_test(NAME companion_wav_readers
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_wav.sh ${_companion_wav_out})
set_tests_properties(companion_wav_readers PROPERTIES FIXTURES_REQUIRED companion_wav
  LABELS quick TIMEOUT 120)
