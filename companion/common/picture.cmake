# Picture finishing, the 8x8 font and the PCX writer.  The test saves every PCX it writes
# with its expected pixels; check_pcx.sh then decodes them with Pillow and ImageMagick.
target_sources(companion_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font.cpp)

set(_companion_pcx_out ${CMAKE_CURRENT_BINARY_DIR}/pcx)
file(MAKE_DIRECTORY ${_companion_pcx_out})
tarnbox_add_test(companion_picture_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_test.cpp
  LIBS companion_testhost companion_core)
target_compile_definitions(companion_picture_test PRIVATE COMPANION_PCX_OUT="${_companion_pcx_out}")
set_tests_properties(companion_picture_test PROPERTIES FIXTURES_SETUP companion_pcx)
add_test(NAME companion_pcx_readers
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_pcx.sh ${_companion_pcx_out})
set_tests_properties(companion_pcx_readers PROPERTIES FIXTURES_REQUIRED companion_pcx
  LABELS quick TIMEOUT 120)
