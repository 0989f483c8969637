# The CP/M file system on DSK images and the disk-image backend of vennkit (fs_dsk_ops).
# The CP/M layer calls no platform and also builds natively; the backend needs the core.
target_sources(vennkit PRIVATE cpm_fs.cpp)
tarnbox_add_test(vennkit_dsk_test SOURCES dsk_image_test.cpp LIBS vennkit)
tarnbox_add_test(vennkit_cpm_test SOURCES cpm_fs_test.cpp LIBS vennkit)
if(NOT TARNBOX_NATIVE)
  target_sources(vennkit PRIVATE cpm_backend.cpp)
  tarnbox_add_test(vennkit_dsk_backend_test SOURCES cpm_backend_test.cpp LIBS vennkit)
endif()

# Interoperability with cpmtools and libdsk-utils: fixtures made at build time, our images
# checked by a native step after the test that writes them.  tools/setup.sh installs both; where
# one is missing the test entry stays and fails with a message saying so.
find_program(TB_CPMCP cpmcp)
find_program(TB_DSKFORM dskform)
if(NOT TARNBOX_NATIVE AND NOT (TB_CPMCP AND TB_DSKFORM))
  message(WARNING "cpmcp or dskform not found (cpmtools, libdsk-utils): vennkit_cpm_interop_test will fail")
  add_test(NAME vennkit_cpm_interop_test COMMAND bash -c
    "echo 'cpmcp or dskform was not found when the build was configured: install cpmtools and libdsk-utils (tools/setup.sh) and configure again' >&2; exit 1")
  set_tests_properties(vennkit_cpm_interop_test PROPERTIES LABELS quick)
elseif(NOT TARNBOX_NATIVE)
  set(_cpm_interop ${CMAKE_CURRENT_BINARY_DIR}/cpm_interop)
  add_custom_command(OUTPUT ${_cpm_interop}/manifest.txt
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cpm_interop.sh make ${_cpm_interop}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cpm_interop.sh ${PROJECT_SOURCE_DIR}/tools/cpc-diskdefs.sh
    COMMENT "Making DSK fixtures with cpmtools and libdsk")
  add_custom_target(vennkit_cpm_interop_fixtures ALL DEPENDS ${_cpm_interop}/manifest.txt)
  tarnbox_add_test(vennkit_cpm_interop_test SOURCES cpm_interop_test.cpp LIBS vennkit)
  target_compile_definitions(vennkit_cpm_interop_test PRIVATE TARNBOX_INTEROP_DIR="${_cpm_interop}")
  add_dependencies(vennkit_cpm_interop_test vennkit_cpm_interop_fixtures)
  set_tests_properties(vennkit_cpm_interop_test PROPERTIES FIXTURES_SETUP cpm_interop)
  add_test(NAME vennkit_cpm_interop_check
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cpm_interop.sh check ${_cpm_interop})
  set_tests_properties(vennkit_cpm_interop_check PROPERTIES FIXTURES_REQUIRED cpm_interop
    LABELS quick TIMEOUT 400)
endif()
