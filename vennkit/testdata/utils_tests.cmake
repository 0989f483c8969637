# Tests of the utils component (included by ../utils.cmake).
if(EXISTS ${VENNKIT_DIR}/memory.cmake AND EXISTS ${VENNKIT_DIR}/native.cmake
   AND (NOT TARNBOX_COMPONENTS OR ("memory" IN_LIST TARNBOX_COMPONENTS AND "native" IN_LIST TARNBOX_COMPONENTS
                               AND "zip" IN_LIST TARNBOX_COMPONENTS)))
  tarnbox_add_test(vennkit_utils_test SOURCES ${VENNKIT_DIR}/utils_test.cpp
    LIBS vennkit tb_zlib)
endif()
