# Tests of the utils part (included by ../utils.cmake).
if(EXISTS ${VENNKIT_DIR}/memory.cmake AND EXISTS ${VENNKIT_DIR}/native.cmake
   AND (NOT TARNBOX_PARTS OR ("memory" IN_LIST TARNBOX_PARTS AND "native" IN_LIST TARNBOX_PARTS
                               AND "zip" IN_LIST TARNBOX_PARTS)))
  tarnbox_add_test(vennkit_utils_test SOURCES ${VENNKIT_DIR}/utils_test.cpp
    LIBS vennkit tb_zlib)
endif()
