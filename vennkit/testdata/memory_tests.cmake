# Tests of the memory component (included by ../memory.cmake).
if(EXISTS ${VENNKIT_DIR}/zip.cmake AND EXISTS ${VENNKIT_DIR}/native.cmake
   AND (NOT TARNBOX_COMPONENTS OR ("zip" IN_LIST TARNBOX_COMPONENTS AND "native" IN_LIST TARNBOX_COMPONENTS)))
  include(${VENNKIT_DIR}/testdata/zip_fixtures.cmake)
  set(_vk_rc ${CMAKE_CURRENT_BINARY_DIR}/memory_test.rc)
  file(WRITE ${_vk_rc} "TESTZIP zip \"${VENNKIT_ZIP_FIXTURES}/plain.zip\"\n")
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/memory_test_rc.o
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${_vk_rc} -o ${CMAKE_CURRENT_BINARY_DIR}/memory_test_rc.o
    DEPENDS ${_vk_rc} ${VENNKIT_ZIP_FIXTURES}/.done
    COMMENT "Resource archive for the memory test")
  tarnbox_add_test(vennkit_memory_test SOURCES ${VENNKIT_DIR}/memory_test.cpp
    ${CMAKE_CURRENT_BINARY_DIR}/memory_test_rc.o LIBS vennkit)
  add_dependencies(vennkit_memory_test vennkit_zip_fixtures)
endif()
