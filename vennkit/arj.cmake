# vennkit's ARJ archives: the reader and its decoders, which call no platform and also build in
# the native sanitizer build, and the ARJ file system over them (fs_arj_ops).  The test
# archives are written at build time by tools/arjpack (testdata/make_arj_fixtures.py).
target_sources(vennkit PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/arj_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/arj_decode.cpp)
set(VENNKIT_DIR ${CMAKE_CURRENT_LIST_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/testdata/arj_tests.cmake)
