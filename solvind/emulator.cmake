# Solvind32's SDL and Windows side: entry, main loop and configuration, video and audio through
# SDL, the message boxes about discs, the program's own ROM resources; and its tests under Wine.
add_library(solvind_sdl STATIC
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disc_box_win.cpp)
target_include_directories(solvind_sdl PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(solvind_sdl PUBLIC solvind_core tb_sdl tarnbox_settings tb_zlib comdlg32)
# SDL's DirectX video carries its own copy of DirectInput's data formats (c_dfDIKeyboard and
# others), which the system's dinput library defines too.  A program that links both (the
# frontend, with the Orvane host) takes them from SDL: dinput is placed after SDL on every link
# line, so its copy is never pulled in beside SDL's.
set_property(TARGET tb_sdl APPEND PROPERTY INTERFACE_LINK_LIBRARIES dinput)
tarnbox_warnings(solvind_sdl)
# The resource seam answered from the program's own resources (the test host answers from
# files instead).
add_library(solvind_resources OBJECT ${CMAKE_CURRENT_LIST_DIR}/resources_win.cpp)
target_include_directories(solvind_resources PRIVATE ${CMAKE_CURRENT_LIST_DIR}/core)
tarnbox_warnings(solvind_resources)

# Test programs carry the ROMs of the shared test data as their "ROM" resources.
set(_solvind_roms amsdos cpc464 cpc664 cpc6128)
set(_solvind_have_roms TRUE)
foreach(r ${_solvind_roms})
  if(NOT EXISTS ${TARNBOX_TESTDATA}/roms/${r}.rom)
    set(_solvind_have_roms FALSE)
  endif()
endforeach()
set(_solvind_rc ${CMAKE_CURRENT_BINARY_DIR}/solvind_test_roms.rc)
if(_solvind_have_roms)
  file(WRITE ${_solvind_rc} "")
  foreach(r ${_solvind_roms})
    string(TOUPPER ${r} _name)
    file(APPEND ${_solvind_rc} "${_name} ROM \"${TARNBOX_TESTDATA}/roms/${r}.rom\"\n")
  endforeach()
else()
  # The shared test data holds no ROMs: a script without resources is refused by windres, so
  # it carries one marker the tests never look for.
  file(WRITE ${_solvind_rc} "SOLVIND_NO_TEST_ROMS RCDATA { 0 }\n")
endif()
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/solvind_test_roms_rc.o
  COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${_solvind_rc} -o ${CMAKE_CURRENT_BINARY_DIR}/solvind_test_roms_rc.o
  DEPENDS ${_solvind_rc}
  COMMENT "ROM resources of the Solvind32 tests")

tarnbox_add_test(solvind_window_test GUI TIMEOUT 300
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp $<TARGET_OBJECTS:solvind_resources>
          ${CMAKE_CURRENT_BINARY_DIR}/solvind_test_roms_rc.o
  LIBS solvind_sdl)
target_include_directories(solvind_window_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/core ${CMAKE_CURRENT_LIST_DIR}/core/testhost)
if(_solvind_have_roms)
  target_compile_definitions(solvind_window_test PRIVATE SOLVIND_TEST_ROMS=1)
endif()

# The settings from the registry and from solv32.cfg.
tarnbox_add_test(solvind_config_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_test.cpp
  $<TARGET_OBJECTS:solvind_resources> LIBS solvind_sdl)
target_include_directories(solvind_config_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/core)

# emulator_main without a window (SDL's dummy video): images from the arguments and the
# settings, the boxes about discs that do not go in or do not reach their files, the special
# keys, and the sound.  Its media come from run_fixtures.sh.  The
# Windows sound driver's case runs in an entry of its own whose HOME gives Wine the null ALSA
# device; the tone that SDL's disk audio wrote is measured again by sox.
set(_solvind_run_fx ${CMAKE_CURRENT_BINARY_DIR}/run_media)
add_custom_command(OUTPUT ${_solvind_run_fx}/tone.sna
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run_fixtures.sh ${_solvind_run_fx}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/run_fixtures.sh ${CMAKE_CURRENT_LIST_DIR}/tone.asm
  COMMENT "Media for the Solvind32 run tests")
add_custom_target(solvind_run_media DEPENDS ${_solvind_run_fx}/tone.sna)
tarnbox_add_test(solvind_run_test TIMEOUT 300
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/run_test.cpp $<TARGET_OBJECTS:solvind_resources>
          ${CMAKE_CURRENT_BINARY_DIR}/solvind_test_roms_rc.o
  LIBS solvind_sdl)
target_include_directories(solvind_run_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/core)
target_compile_definitions(solvind_run_test PRIVATE SOLVIND_RUN_MEDIA="${_solvind_run_fx}")
if(_solvind_have_roms)
  target_compile_definitions(solvind_run_test PRIVATE SOLVIND_TEST_ROMS=1)
endif()
add_dependencies(solvind_run_test solvind_run_media)
# The window test and the run test both write and remove a solv32.cfg in this folder: never at
# the same time.  The run test's message boxes open on the display, where they would cover the
# windows that other tests read.
set_tests_properties(solvind_run_test PROPERTIES ENVIRONMENT "GTEST_FILTER=-*NullDevice*:*FullDrive*"
  FIXTURES_SETUP solvind_disk_audio RESOURCE_LOCK tarnbox_display)
set_property(TEST solvind_run_test solvind_window_test APPEND PROPERTY RESOURCE_LOCK solvind_folder_cfg)
# A disc written back onto a full drive: a small tmpfs that tools/full-drive.sh mounts.
add_test(NAME solvind_full_drive_test
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/full-drive.sh 512 ${CMAKE_CROSSCOMPILING_EMULATOR}
          $<TARGET_FILE:solvind_run_test>
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(solvind_full_drive_test PROPERTIES ENVIRONMENT "GTEST_FILTER=*FullDrive*"
  LABELS quick TIMEOUT 120 RUN_SERIAL TRUE RESOURCE_LOCK tarnbox_display SKIP_RETURN_CODE ${TARNBOX_SKIP_EXIT})
add_test(NAME solvind_null_sound_test
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/companion-e2e/with-null-sound.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
          $<TARGET_FILE:solvind_run_test>
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(solvind_null_sound_test PROPERTIES
  ENVIRONMENT "GTEST_FILTER=*NullDevice*;SOLVIND_NULL_SOUND=1"
  LABELS quick TIMEOUT 300 RUN_SERIAL TRUE SKIP_RETURN_CODE ${TARNBOX_SKIP_EXIT})
add_test(NAME solvind_disk_audio_sox
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_tone.sh ${CMAKE_CURRENT_BINARY_DIR}/tone_s16_stereo.raw 976.5625)
set_tests_properties(solvind_disk_audio_sox PROPERTIES FIXTURES_REQUIRED solvind_disk_audio
  LABELS quick TIMEOUT 60)
