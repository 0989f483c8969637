# The file layer, paths, numbered and temp names, ZIP archives and the raw inflate.  The
# tests read archives made here by Info-ZIP zip and raw deflate streams made by Python's zlib.
target_sources(companion_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip.cpp)

set(_companion_zipdata ${CMAKE_CURRENT_BINARY_DIR}/zipdata)
add_custom_command(OUTPUT ${_companion_zipdata}/made
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/testdata/make_zipdata.sh ${_companion_zipdata}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/testdata/make_zipdata.sh ${CMAKE_CURRENT_LIST_DIR}/testdata/make_streams.py
  COMMENT "Making the companion ZIP archives and deflate streams" VERBATIM)
add_custom_target(companion_zipdata DEPENDS ${_companion_zipdata}/made)

tarnbox_add_test(companion_files_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_test.cpp
  LIBS companion_testhost companion_core)
tarnbox_add_test(companion_zip_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip_test.cpp
  LIBS companion_testhost companion_core)
add_dependencies(companion_zip_test companion_zipdata)
target_compile_definitions(companion_zip_test PRIVATE COMPANION_ZIPDATA="${_companion_zipdata}")

# Damaged archives and streams by the thousand, under the sanitizers of the native build.
if(TARNBOX_NATIVE)
  tarnbox_add_test(companion_zip_mutation_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip_mutation_test.cpp
    LIBS companion_testhost companion_core)
  add_dependencies(companion_zip_mutation_test companion_zipdata)
  target_compile_definitions(companion_zip_mutation_test PRIVATE COMPANION_ZIPDATA="${_companion_zipdata}")
endif()
