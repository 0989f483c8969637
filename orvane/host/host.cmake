# The host library (both Windows targets) and its tests: GUI-subsystem programs, as tarnbox is,
# that link the host and the real core.  The test programs carry the CPC ROM images of the
# shared test data as "ROM" resources AMSDOS, CPC464, CPC664 and CPC6128 (left out, and the
# tests that need them skipped, when the test data is absent), and stand-in images with known
# bytes as CPCPLUS (32 KB: 16 KB of 'A', then 16 KB of 'B') and KCC (100 bytes of 'K').
# The menu and dialogs are compiled into each program that links the host.
target_sources(orvane_host INTERFACE ${CMAKE_CURRENT_LIST_DIR}/orvane_host.rc)
target_link_libraries(orvane_host PUBLIC tb_minizip tarnbox_png comdlg32)
target_sources(orvane_host PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/host_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_drivers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_media.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_autostart.cpp)
# The frontend's driver list calls the two rows: it links this library back.
set_property(GLOBAL APPEND PROPERTY TARNBOX_EMU_DRIVER_LIBS orvane_host)

set(_oh_bin ${CMAKE_CURRENT_BINARY_DIR})
string(REPEAT "A" 16384 _oh_a)
string(REPEAT "B" 16384 _oh_b)
string(REPEAT "K" 100 _oh_k)
file(WRITE ${_oh_bin}/standin_plus.rom "${_oh_a}${_oh_b}")
file(WRITE ${_oh_bin}/standin_kcc.rom "${_oh_k}")
set(_oh_rc_text "CPCPLUS ROM \"${_oh_bin}/standin_plus.rom\"\nKCC ROM \"${_oh_bin}/standin_kcc.rom\"\n")
foreach(_rom amsdos cpc464 cpc664 cpc6128)
  if(EXISTS ${TARNBOX_TESTDATA}/roms/${_rom}.rom)
    string(TOUPPER ${_rom} _name)
    string(APPEND _oh_rc_text "${_name} ROM \"${TARNBOX_TESTDATA}/roms/${_rom}.rom\"\n")
  endif()
endforeach()
file(WRITE ${_oh_bin}/orvane_host_test.rc.new "${_oh_rc_text}")
configure_file(${_oh_bin}/orvane_host_test.rc.new ${_oh_bin}/orvane_host_test.rc COPYONLY)

# The helpers of the host's test programs (host_test_util.h), compiled once.
add_library(orvane_host_test_util STATIC ${CMAKE_CURRENT_LIST_DIR}/host_test_util.cpp)
tarnbox_test_program(orvane_host_test_util)
tarnbox_warnings(orvane_host_test_util)
tarnbox_test_optimize(orvane_host_test_util)
target_include_directories(orvane_host_test_util PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(orvane_host_test_util PUBLIC orvane_host tarnbox_test_main)
target_compile_definitions(orvane_host_test_util PRIVATE ORVANE_HOST_BIN="${_oh_bin}"
  TARNBOX_TESTDATA="${TARNBOX_TESTDATA}")

# orvane_host_test(name SOURCES ... [LABELS ...] [PROGRAM_ONLY]): PROGRAM_ONLY builds the
# program without its own ctest entry (other entries run it with a set-up of their own).
function(orvane_host_test name)
  cmake_parse_arguments(H "PROGRAM_ONLY" "" "SOURCES;LABELS" ${ARGN})
  if(NOT H_LABELS)
    set(H_LABELS quick)
  endif()
  set(_sources ${H_SOURCES} ${_oh_bin}/orvane_host_test.rc)
  if(H_PROGRAM_ONLY)
    add_executable(${name} ${_sources})
    tarnbox_test_program(${name})
    tarnbox_warnings(${name})
    if(NOT "bench" IN_LIST H_LABELS)
      tarnbox_test_sources(${name})
    endif()
    target_link_libraries(${name} PRIVATE orvane_host_test_util orvane_host tarnbox_test_main)
    target_compile_definitions(${name} PRIVATE TARNBOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      TARNBOX_TESTDATA="${TARNBOX_TESTDATA}")
  else()
    tarnbox_add_test(${name} SOURCES ${_sources} LIBS orvane_host_test_util orvane_host LABELS ${H_LABELS} GUI)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_options(${name} PRIVATE -mwindows)
  target_compile_definitions(${name} PRIVATE ORVANE_HOST_BIN="${_oh_bin}")
endfunction()

# Its full-drive cases run in an entry of their own, on a small tmpfs (tools/full-drive.sh).
orvane_host_test(orvane_host_files_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_files_test.cpp
  PROGRAM_ONLY)
add_test(NAME orvane_host_files_test
  COMMAND orvane_host_files_test --gtest_filter=-*FullDrive*
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME orvane_host_files_full_drive
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/full-drive.sh 64 ${CMAKE_CROSSCOMPILING_EMULATOR}
          $<TARGET_FILE:orvane_host_files_test> --gtest_filter=*FullDrive*
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(orvane_host_files_test orvane_host_files_full_drive PROPERTIES LABELS quick TIMEOUT 300
  RESOURCE_LOCK tarnbox_display SKIP_RETURN_CODE ${TARNBOX_SKIP_EXIT})
orvane_host_test(orvane_host_drivers_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_drivers_test.cpp)
target_compile_definitions(orvane_host_drivers_test PRIVATE FAKE_EMU="$<TARGET_FILE:fake_emu>")
add_dependencies(orvane_host_drivers_test fake_emu)
orvane_host_test(orvane_host_run_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_run_test.cpp)

# Without DirectDraw, then without DirectInput (the DLL withheld from the program).
orvane_host_test(orvane_host_nodx_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_nodx_test.cpp)
set_tests_properties(orvane_host_nodx_test PROPERTIES ENVIRONMENT
  "ORVANE_WITHHELD_DLL=ddraw.dll;WINEDLLOVERRIDES=mscoree,mshtml=\;winedbg.exe=d\;ddraw=d")
add_test(NAME orvane_host_noinput_test COMMAND orvane_host_nodx_test
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(orvane_host_noinput_test PROPERTIES LABELS quick TIMEOUT 300
  RESOURCE_LOCK tarnbox_display SKIP_RETURN_CODE ${TARNBOX_SKIP_EXIT} ENVIRONMENT
  "ORVANE_WITHHELD_DLL=dinput.dll;WINEDLLOVERRIDES=mscoree,mshtml=\;winedbg.exe=d\;dinput=d")

# With a sound device: ALSA's null device, for this program only.
file(WRITE ${_oh_bin}/alsa_null.conf "</usr/share/alsa/alsa.conf>\npcm.!default { type null }\n")
orvane_host_test(orvane_host_sound_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_sound_test.cpp)
# The tone is read from the sound buffer a number of frames after it was typed: alone, so that
# no other program starves the emulation meanwhile.
set_tests_properties(orvane_host_sound_test PROPERTIES ENVIRONMENT
  "ALSA_CONFIG_PATH=${_oh_bin}/alsa_null.conf" RUN_SERIAL TRUE)

orvane_host_test(orvane_host_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_bench.cpp LABELS long bench)

# An outside reader checks the window's screenshot that the run test saved.
set_tests_properties(orvane_host_run_test PROPERTIES FIXTURES_SETUP orvane_host_screenshot)
add_test(NAME orvane_host_screenshot_reader
  COMMAND bash -c "test \"$(identify -format '%w %h' \"$1\")\" = '768 544'" reader
          ${_oh_bin}/orvane_window.bmp)
set_tests_properties(orvane_host_screenshot_reader PROPERTIES
  FIXTURES_REQUIRED orvane_host_screenshot LABELS quick TIMEOUT 60)

# On a second display of 16 and of 8 bits per pixel.
orvane_host_test(orvane_host_depth_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_depth_test.cpp
  PROGRAM_ONLY)
foreach(_case "16;SixteenBitDesktop" "8;EightBitDesktopRefused")
  list(GET _case 0 _depth)
  list(GET _case 1 _test)
  add_test(NAME orvane_host_depth${_depth}_test
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/depth_run.sh ${_depth} $<TARGET_FILE:orvane_host_depth_test>
            --gtest_filter=Depth.${_test}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(orvane_host_depth${_depth}_test PROPERTIES LABELS quick TIMEOUT 300
    RESOURCE_LOCK tarnbox_display SKIP_RETURN_CODE ${TARNBOX_SKIP_EXIT})
endforeach()
# A busy machine slows the emulation far below real time: room for that.
# Its pacing cases measure frame times: run alone, not beside other test programs.
set_tests_properties(orvane_host_run_test PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
