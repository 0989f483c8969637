# The menu end to end (real ROMs): discs through the real file dialogs, a zip archive with
# hostile member names, the save prompts, snapshots, recordings, screen snapshots, dropped
# files, check marks, the ROM dialog, the core's generated tapes, the boxes of failed saves
# and recordings, and the save dialogs and temporary folders beside orvane.exe.  Its keys
# follow the focus: it runs alone.  Outside tools check what it saved.
if(TARGET orvane_disc_fixtures)
  set(_menu_fixtures ${CMAKE_CURRENT_BINARY_DIR}/menu_fixtures)
  set(_menu_disc ${CMAKE_BINARY_DIR}/orvane/core/discs/basic_dsk.dsk)
  add_custom_command(OUTPUT ${_menu_fixtures}/discs.zip ${_menu_fixtures}/basic_dsk.dsk
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/menu_fixtures.sh make ${_menu_disc} ${_menu_fixtures}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/menu_fixtures.sh ${_menu_disc}
    COMMENT "Making the Orvane menu test's zip archive" VERBATIM)
  add_custom_target(orvane_menu_fixtures DEPENDS ${_menu_fixtures}/discs.zip)
  add_dependencies(orvane_menu_fixtures orvane_disc_fixtures)
  orvane_host_test(orvane_host_menu_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_menu_test.cpp
    PROGRAM_ONLY)
  # orvane.exe runs beside the test's own emulator (two Orvanes at once).
  add_dependencies(orvane_host_menu_test orvane_menu_fixtures orvane_tape_fixtures orvane)
  target_compile_definitions(orvane_host_menu_test PRIVATE
    ORVANE_PROGRAM="$<TARGET_FILE:orvane>"
    ORVANE_MENU_FIXTURES="${_menu_fixtures}"
    ORVANE_TAPE_FIXTURES="${CMAKE_BINARY_DIR}/orvane/core/tapes")
  # With a sound device (ALSA's null one); the full-drive case runs in an entry of its own on a
  # small tmpfs (tools/full-drive.sh), and the case without sound output in one with the same
  # device but DirectSound turned off, whatever sound the machine has.
  add_test(NAME orvane_host_menu_test
    COMMAND orvane_host_menu_test --gtest_filter=-Menu.WithoutSoundNoWavRecording:*FullDrive*
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(orvane_host_menu_test PROPERTIES LABELS quick TIMEOUT 600 RUN_SERIAL TRUE
    RESOURCE_LOCK tarnbox_display SKIP_RETURN_CODE ${TARNBOX_SKIP_EXIT}
    ENVIRONMENT "ALSA_CONFIG_PATH=${_oh_bin}/alsa_null.conf" FIXTURES_SETUP orvane_menu_outputs)
  add_test(NAME orvane_host_menu_full_drive
    COMMAND bash ${PROJECT_SOURCE_DIR}/tools/full-drive.sh 64 ${CMAKE_CROSSCOMPILING_EMULATOR}
            $<TARGET_FILE:orvane_host_menu_test> --gtest_filter=*FullDrive*
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(orvane_host_menu_full_drive PROPERTIES LABELS quick TIMEOUT 300 RUN_SERIAL TRUE
    RESOURCE_LOCK tarnbox_display SKIP_RETURN_CODE ${TARNBOX_SKIP_EXIT}
    ENVIRONMENT "ALSA_CONFIG_PATH=${_oh_bin}/alsa_null.conf")
  add_test(NAME orvane_host_menu_nosound_test
    COMMAND orvane_host_menu_test --gtest_filter=Menu.WithoutSoundNoWavRecording
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(orvane_host_menu_nosound_test PROPERTIES LABELS quick TIMEOUT 300
    RUN_SERIAL TRUE RESOURCE_LOCK tarnbox_display SKIP_RETURN_CODE ${TARNBOX_SKIP_EXIT}
    ENVIRONMENT "ALSA_CONFIG_PATH=${_oh_bin}/alsa_null.conf;WINEDLLOVERRIDES=mscoree,mshtml,winedbg.exe,dsound=d")
  add_test(NAME orvane_host_menu_outputs
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/menu_fixtures.sh check ${_oh_bin}/menu_out)
  set_tests_properties(orvane_host_menu_outputs PROPERTIES
    FIXTURES_REQUIRED orvane_menu_outputs LABELS quick TIMEOUT 60)
endif()
