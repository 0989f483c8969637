# vennkit's utilities: copies and tree copies, tree removal, folders, path texts, dump and
# text listing, CRC of a file, block-buffered reading, the bit array.
target_sources(vennkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/fs_utils.cpp)
target_link_libraries(vennkit PUBLIC tb_zlib)
set(VENNKIT_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/testdata/utils_tests.cmake)
