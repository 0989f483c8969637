# The tape player and the media readers' tests, over tapes the test writes and zips that
# zip_fixtures.sh makes with Info-ZIP zip at build time; and the booted 6128 with a disc that
# cpmtools makes and a tape in the firmware's records (tools/cpc-tape/cpc_tape.py, sox for the
# VOC), made by media_boot_fixtures.sh.
set(_solvind_zip_fx ${CMAKE_CURRENT_BINARY_DIR}/zip_fixtures)
add_custom_command(OUTPUT ${_solvind_zip_fx}/plain.zip
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/zip_fixtures.sh ${_solvind_zip_fx}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/zip_fixtures.sh
  COMMENT "Zip archives for the Solvind32 media tests")
add_custom_target(solvind_zip_fixtures DEPENDS ${_solvind_zip_fx}/plain.zip)
# Snapshots of versions 1 to 3, written field by field by snapshot_fixtures.py.
set(_solvind_sna_fx ${CMAKE_CURRENT_BINARY_DIR}/snapshot_fixtures)
add_custom_command(OUTPUT ${_solvind_sna_fx}/v3.sna
  COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/snapshot_fixtures.py ${_solvind_sna_fx}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/snapshot_fixtures.py
  COMMENT "Snapshots for the Solvind32 media tests")
add_custom_target(solvind_snapshot_fixtures DEPENDS ${_solvind_sna_fx}/v3.sna)
tarnbox_add_test(solvind_media_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_test.cpp
  $<TARGET_OBJECTS:solvind_testhost> LIBS solvind_core)
target_include_directories(solvind_media_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/testhost)
target_compile_definitions(solvind_media_test PRIVATE SOLVIND_MEDIA_FIXTURES="${_solvind_zip_fx}"
  SOLVIND_SNAPSHOT_FIXTURES="${_solvind_sna_fx}")
add_dependencies(solvind_media_test solvind_zip_fixtures solvind_snapshot_fixtures)

set(_solvind_boot_fx ${CMAKE_CURRENT_BINARY_DIR}/boot_media)
set(_solvind_tape_records ${PROJECT_SOURCE_DIR}/tools/cpc-tape/cpc_tape.py)
add_custom_command(OUTPUT ${_solvind_boot_fx}/disc_dsk.dsk ${_solvind_boot_fx}/runme.cdt
  COMMAND ${CMAKE_COMMAND} -E env CPC_TAPE_RECORDS=${_solvind_tape_records}
          bash ${CMAKE_CURRENT_LIST_DIR}/media_boot_fixtures.sh ${_solvind_boot_fx}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/media_boot_fixtures.sh ${_solvind_tape_records}
  COMMENT "Disc and tape images for the Solvind32 boot tests")
# The turbo loader of tools/cpc-tape and its tape (the loader in the firmware's records, then
# two turbo blocks it reads itself), with the blocks' bytes.
set(_turbo_dir ${PROJECT_SOURCE_DIR}/tools/cpc-tape)
add_custom_command(OUTPUT ${_solvind_boot_fx}/turbo/turbo_game.cdt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_solvind_boot_fx}/turbo
  COMMAND pasmo --bin ${_turbo_dir}/turbo_loader.asm ${_solvind_boot_fx}/turbo/turbo_loader.bin
  COMMAND python3 ${_turbo_dir}/turbo_tape.py ${_solvind_boot_fx}/turbo/turbo_loader.bin ${_solvind_boot_fx}/turbo
  DEPENDS ${_turbo_dir}/turbo_loader.asm ${_turbo_dir}/turbo_tape.py ${_solvind_tape_records}
  COMMENT "Assembling the turbo loader and writing its tape" VERBATIM)
add_custom_target(solvind_boot_media DEPENDS ${_solvind_boot_fx}/disc_dsk.dsk
  ${_solvind_boot_fx}/turbo/turbo_game.cdt)
# The images that AMSDOS wrote in the boot test go to disc_saves, where a script checks them
# with cpmtools after the test.
set(_solvind_disc_saves ${CMAKE_CURRENT_BINARY_DIR}/disc_saves)
file(MAKE_DIRECTORY ${_solvind_disc_saves})
tarnbox_add_test(solvind_media_boot_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_boot_test.cpp
  $<TARGET_OBJECTS:solvind_testhost> LIBS solvind_core vennkit)
target_include_directories(solvind_media_boot_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/testhost)
target_compile_definitions(solvind_media_boot_test PRIVATE SOLVIND_BOOT_MEDIA="${_solvind_boot_fx}"
  SOLVIND_DISC_SAVES="${_solvind_disc_saves}")
add_dependencies(solvind_media_boot_test solvind_boot_media)
set_tests_properties(solvind_media_boot_test PROPERTIES FIXTURES_SETUP solvind_disc_saves)
add_test(NAME solvind_disc_saves_cpmtools
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/disc_saves_check.sh ${_solvind_disc_saves})
set_tests_properties(solvind_disc_saves_cpmtools PROPERTIES FIXTURES_REQUIRED solvind_disc_saves
  LABELS quick TIMEOUT 60 SKIP_RETURN_CODE ${TARNBOX_SKIP_EXIT})
# Natively, a snapshot that the Orvane core saved (tools/orvane_snapshot) for the boot test
# (the fuzz build has neither the tests nor that tool).
if(TARNBOX_NATIVE AND NOT TARNBOX_FUZZ)
  target_compile_definitions(solvind_media_boot_test PRIVATE
    SOLVIND_ORVANE_SNAPSHOT="${CMAKE_BINARY_DIR}/tools/orvane_snapshot/orvane_6128_ready.sna")
  add_dependencies(solvind_media_boot_test orvane_saved_snapshot)
endif()
