# The floppy drives and the uPD765 controller, and the disc images of the drive slots, with
# their tests: the controller alone under a small driving "CPU", the image layouts, and a
# 6128 with its real ROMs reading and writing discs that cpmtools made and checks.
target_sources(orvane_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fdc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disk_image.cpp)
tarnbox_add_test(orvane_fdc_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fdc_test.cpp
  LIBS orvane_testhost orvane_core)
tarnbox_add_test(orvane_disk_image_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/disk_image_test.cpp
  LIBS orvane_testhost orvane_core)

# The real-ROM disc tests read discs that cpmtools and libdsk-utils make at build time.
set(_orvane_discs ${CMAKE_CURRENT_BINARY_DIR}/discs)
add_custom_command(OUTPUT ${_orvane_discs}/basic_dsk.dsk ${_orvane_discs}/basic_edsk.dsk
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/disc_fixtures.sh make ${_orvane_discs}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/disc_fixtures.sh ${PROJECT_SOURCE_DIR}/tools/cpc-diskdefs.sh
  COMMENT "Making the Orvane disc fixtures with cpmtools" VERBATIM)
orvane_test_programs(orvane_fdc_testprogs format)
add_custom_target(orvane_disc_fixtures DEPENDS ${_orvane_discs}/basic_dsk.dsk)
add_dependencies(orvane_disc_fixtures orvane_fdc_testprogs)
tarnbox_add_test(orvane_disc_boot_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/disc_boot_test.cpp
  LIBS orvane_testhost orvane_core vennkit)
add_dependencies(orvane_disc_boot_test orvane_disc_fixtures)
target_compile_definitions(orvane_disc_boot_test PRIVATE ORVANE_DISC_FIXTURES="${_orvane_discs}"
  ORVANE_TESTPROGS="${CMAKE_CURRENT_BINARY_DIR}/testprogs")
set_tests_properties(orvane_disc_boot_test PROPERTIES FIXTURES_SETUP orvane_saved_disc)
# The disc the emulated machine formatted and saved, checked by libdsk-utils and cpmtools.
add_test(NAME orvane_saved_disc_check
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/disc_fixtures.sh check ${_orvane_discs})
set_tests_properties(orvane_saved_disc_check PROPERTIES FIXTURES_REQUIRED orvane_saved_disc
  LABELS quick TIMEOUT 60)
