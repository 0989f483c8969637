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

if(TARNBOX_NATIVE)
  return()
endif()
target_sources(vennkit PRIVATE ${VENNKIT_DIR}/fs_arj.cpp)
