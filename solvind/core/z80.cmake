# The Z80 and its tests in a CPU-only machine (flat RAM, port-served BDOS).
target_sources(solvind_z80 PRIVATE ${CMAKE_CURRENT_LIST_DIR}/z80.cpp)

add_library(solvind_flat OBJECT ${CMAKE_CURRENT_LIST_DIR}/testhost/flat_machine.cpp)
tarnbox_test_program(solvind_flat)
target_include_directories(solvind_flat PUBLIC ${CMAKE_CURRENT_LIST_DIR}/testhost ${CMAKE_CURRENT_LIST_DIR})
tarnbox_warnings(solvind_flat)

tarnbox_add_test(solvind_z80_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/z80_test.cpp
  $<TARGET_OBJECTS:solvind_z80> $<TARGET_OBJECTS:solvind_flat>)
target_include_directories(solvind_z80_test PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/testhost)
tarnbox_add_test(solvind_z80_fuse_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/z80_fuse_test.cpp
  $<TARGET_OBJECTS:solvind_z80> $<TARGET_OBJECTS:solvind_flat> LIBS fuse_cases)
target_include_directories(solvind_z80_fuse_test PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/testhost)

# ZEXDOC: natively over a copy of the Z80 built without the sanitizers (the long run).
set(_solvind_zex_sources ${CMAKE_CURRENT_LIST_DIR}/z80_zexdoc_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/z80.cpp ${CMAKE_CURRENT_LIST_DIR}/testhost/flat_machine.cpp)
tarnbox_add_test(solvind_z80_zexdoc_test SOURCES ${_solvind_zex_sources} LABELS long zexdoc TIMEOUT 1200)
target_include_directories(solvind_z80_zexdoc_test PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/testhost)
if(TARNBOX_NATIVE)
  target_compile_options(solvind_z80_zexdoc_test PRIVATE -fno-sanitize=all -O2)
endif()


# Natively, against Debian's libz80ex (test builds only, never a product).
if(TARNBOX_NATIVE AND EXISTS /usr/include/z80ex/z80ex.h)
  tarnbox_add_test(solvind_z80_compare_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/z80_compare_test.cpp
    $<TARGET_OBJECTS:solvind_z80> $<TARGET_OBJECTS:solvind_flat> LIBS /usr/lib/x86_64-linux-gnu/libz80ex.a)
  target_include_directories(solvind_z80_compare_test PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/testhost)
endif()
