# vennkit's memory file system and archives stored as program resources.  The test program
# carries a zip archive (made by Info-ZIP zip at build time, see zip.cmake) as resource
# "TESTZIP" of type "zip", compiled by windres.
target_sources(vennkit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/fs_memory.cpp)
set(VENNKIT_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/testdata/memory_tests.cmake)
