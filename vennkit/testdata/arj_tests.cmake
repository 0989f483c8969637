# Tests of the ARJ component (included by ../arj.cmake).  The reader's tests run natively too;
# the file system's tests need the memory, native and zip components.
set(VENNKIT_ARJ_FIXTURES ${CMAKE_CURRENT_BINARY_DIR}/arjfix)
add_custom_command(OUTPUT ${VENNKIT_ARJ_FIXTURES}/manifest.txt
  COMMAND /usr/bin/python3 ${VENNKIT_DIR}/testdata/make_arj_fixtures.py ${VENNKIT_ARJ_FIXTURES}
  DEPENDS ${VENNKIT_DIR}/testdata/make_arj_fixtures.py
          ${PROJECT_SOURCE_DIR}/tools/arjpack/arjpack.py
  COMMENT "ARJ test fixtures")
add_custom_target(vennkit_arj_fixtures ALL DEPENDS ${VENNKIT_ARJ_FIXTURES}/manifest.txt)

tarnbox_add_test(vennkit_arj_reader_test SOURCES ${VENNKIT_DIR}/arj_reader_test.cpp LIBS vennkit)
target_compile_definitions(vennkit_arj_reader_test PRIVATE
  VENNKIT_ARJ_FIXTURES="${VENNKIT_ARJ_FIXTURES}")
add_dependencies(vennkit_arj_reader_test vennkit_arj_fixtures)

# The benchmark (labels bench, long; run on an unsanitised build): the native program decodes,
# the Windows one extracts through the file system; the script runs one of them beside arj.
add_executable(vennkit_arj_bench ${VENNKIT_DIR}/arj_bench.cpp)
tarnbox_test_program(vennkit_arj_bench)
tarnbox_warnings(vennkit_arj_bench)
target_link_libraries(vennkit_arj_bench PRIVATE vennkit)
if(TARNBOX_NATIVE)
  add_test(NAME vennkit_arj_bench COMMAND bash ${VENNKIT_DIR}/testdata/arj_bench.sh - $<TARGET_FILE:vennkit_arj_bench>)
else()
  add_test(NAME vennkit_arj_bench COMMAND bash ${VENNKIT_DIR}/testdata/arj_bench.sh $<TARGET_FILE:vennkit_arj_bench> -)
endif()
set_tests_properties(vennkit_arj_bench PROPERTIES LABELS "bench;long" TIMEOUT 900)

if(TARNBOX_NATIVE)
  return()
endif()
target_sources(vennkit PRIVATE ${VENNKIT_DIR}/fs_arj.cpp)
if(EXISTS ${VENNKIT_DIR}/memory.cmake AND EXISTS ${VENNKIT_DIR}/native.cmake
   AND EXISTS ${VENNKIT_DIR}/zip.cmake AND EXISTS ${VENNKIT_DIR}/cpm.cmake
   AND (NOT TARNBOX_COMPONENTS OR ("memory" IN_LIST TARNBOX_COMPONENTS AND "native" IN_LIST
        TARNBOX_COMPONENTS AND "zip" IN_LIST TARNBOX_COMPONENTS AND "cpm" IN_LIST TARNBOX_COMPONENTS)))
  # The chain fixture: a disk image made with cpmtools, packed into an ARJ, zipped by Info-ZIP.
  set(VENNKIT_ARJ_CHAIN ${CMAKE_CURRENT_BINARY_DIR}/arjchain)
  add_custom_command(OUTPUT ${VENNKIT_ARJ_CHAIN}/chain.zip
    COMMAND bash ${VENNKIT_DIR}/testdata/make_arj_chain.sh ${VENNKIT_ARJ_CHAIN}
    DEPENDS ${VENNKIT_DIR}/testdata/make_arj_chain.sh ${PROJECT_SOURCE_DIR}/tools/arjpack/arjpack.py
    COMMENT "ARJ chain fixture")
  add_custom_target(vennkit_arj_chain_fixture ALL DEPENDS ${VENNKIT_ARJ_CHAIN}/chain.zip)
  tarnbox_add_test(vennkit_arj_test SOURCES ${VENNKIT_DIR}/arj_test.cpp LIBS vennkit)
  target_compile_definitions(vennkit_arj_test PRIVATE
    VENNKIT_ARJ_FIXTURES="${VENNKIT_ARJ_FIXTURES}" VENNKIT_ARJ_CHAIN="${VENNKIT_ARJ_CHAIN}")
  add_dependencies(vennkit_arj_test vennkit_arj_fixtures vennkit_arj_chain_fixture)
endif()
