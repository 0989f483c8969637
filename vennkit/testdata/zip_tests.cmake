# Tests of the zip component (included by ../zip.cmake).
if(EXISTS ${VENNKIT_DIR}/memory.cmake AND EXISTS ${VENNKIT_DIR}/native.cmake
   AND (NOT TARNBOX_COMPONENTS OR ("memory" IN_LIST TARNBOX_COMPONENTS AND "native" IN_LIST TARNBOX_COMPONENTS)))
  include(${VENNKIT_DIR}/testdata/zip_fixtures.cmake)
  set(_vk_out ${CMAKE_CURRENT_BINARY_DIR}/zip_out)
  file(MAKE_DIRECTORY ${_vk_out})
  tarnbox_add_test(vennkit_zip_test SOURCES ${VENNKIT_DIR}/zip_test.cpp LIBS vennkit)
  add_dependencies(vennkit_zip_test vennkit_zip_fixtures)
  target_compile_definitions(vennkit_zip_test PRIVATE
    VENNKIT_ZIP_FIXTURES="${VENNKIT_ZIP_FIXTURES}" VENNKIT_ZIP_OUT="${_vk_out}")
  set_tests_properties(vennkit_zip_test PROPERTIES FIXTURES_SETUP vennkit_zip_written)
  add_test(NAME vennkit_zip_written_check
    COMMAND bash ${VENNKIT_DIR}/testdata/zip_written_check.sh ${_vk_out}
            ${VENNKIT_ZIP_FIXTURES})
  set_tests_properties(vennkit_zip_written_check PROPERTIES LABELS quick
    FIXTURES_REQUIRED vennkit_zip_written)

  add_executable(vennkit_zip_bench ${VENNKIT_DIR}/zip_bench.cpp)
  tarnbox_test_program(vennkit_zip_bench)
  tarnbox_warnings(vennkit_zip_bench)
  target_link_libraries(vennkit_zip_bench PRIVATE vennkit)
  add_dependencies(vennkit_zip_bench vennkit_zip_fixtures)
  add_test(NAME vennkit_zip_bench
    COMMAND bash ${VENNKIT_DIR}/testdata/zip_bench.sh $<TARGET_FILE:vennkit_zip_bench>
            ${VENNKIT_ZIP_FIXTURES}/bench.zip)
  set_tests_properties(vennkit_zip_bench PROPERTIES LABELS "bench;long" TIMEOUT 600)
endif()
