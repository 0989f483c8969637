# The CPC machine with its side of the sound chip, its Z80, the screen renderer and the debugger view; the vexmoor test host
# that runs frames into a memory picture; their tests.
target_sources(vexmoor_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/machine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/psg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/z80.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render.cpp
  ${CMAKE_CURRENT_LIST_DIR}/debugger.cpp)

add_library(vexmoor_testhost STATIC ${CMAKE_CURRENT_LIST_DIR}/testhost/vexmoor_testhost.cpp)
tarnbox_test_program(vexmoor_testhost)
target_include_directories(vexmoor_testhost PUBLIC ${CMAKE_CURRENT_LIST_DIR}/testhost)
target_link_libraries(vexmoor_testhost PUBLIC vexmoor_core companion_testhost companion_core)
target_compile_definitions(vexmoor_testhost PRIVATE TARNBOX_TESTDATA="${TARNBOX_TESTDATA}")
tarnbox_warnings(vexmoor_testhost)

tarnbox_add_test(vexmoor_boot_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/boot_test.cpp
  LIBS vexmoor_testhost vexmoor_core companion_testhost companion_core)
tarnbox_add_test(vexmoor_z80_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/z80_test.cpp
  LIBS vexmoor_core companion_core)
tarnbox_add_test(vexmoor_z80_fuse_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/z80_fuse_test.cpp
  LIBS vexmoor_core companion_core)

# One library holding vexmoor_core and the shared layer beneath it, for the symbol check and,
# natively (built without the sanitizers), for ZEXDOC's some 5.8 thousand million instructions.
if(TARNBOX_NATIVE OR TARNBOX_TRIPLET STREQUAL "x86_64-w64-mingw32")
  add_library(vexmoor_core_plain STATIC
    $<TARGET_PROPERTY:vexmoor_core,SOURCES> $<TARGET_PROPERTY:companion_core,SOURCES>)
  target_include_directories(vexmoor_core_plain PUBLIC
    $<TARGET_PROPERTY:vexmoor_core,INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:companion_core,INCLUDE_DIRECTORIES>)
  if(TARNBOX_NATIVE)
    target_compile_options(vexmoor_core_plain PRIVATE -fno-sanitize=all)
  endif()
  # The core calls no platform: its undefined symbols must all be on the companion allow-list.
  add_test(NAME vexmoor_core_symbols
    COMMAND bash ${PROJECT_SOURCE_DIR}/tools/check-core-symbols.sh ${CMAKE_NM}
            $<TARGET_FILE:vexmoor_core_plain> ${PROJECT_SOURCE_DIR}/tools/companion-core-symbols.allow)
  set_tests_properties(vexmoor_core_symbols PROPERTIES LABELS quick TIMEOUT 60)
endif()
if(TARNBOX_NATIVE)
  tarnbox_add_test(vexmoor_z80_zexdoc_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/z80_zexdoc_test.cpp
    LIBS vexmoor_core_plain LABELS long zexdoc TIMEOUT 1200)
  target_compile_options(vexmoor_z80_zexdoc_test PRIVATE -fno-sanitize=all)
else()
  tarnbox_add_test(vexmoor_z80_zexdoc_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/z80_zexdoc_test.cpp
    LIBS vexmoor_core companion_core LABELS long zexdoc TIMEOUT 1200)
endif()

# The renderer's pictures, kept as PCX with their pixels and decoded by Pillow and ImageMagick.
set(_vexmoor_pcx_out ${CMAKE_CURRENT_BINARY_DIR}/pcx)
file(MAKE_DIRECTORY ${_vexmoor_pcx_out})
tarnbox_add_test(vexmoor_render_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_test.cpp
  LIBS vexmoor_testhost vexmoor_core companion_testhost companion_core)
target_compile_definitions(vexmoor_render_test PRIVATE VEXMOOR_PCX_OUT="${_vexmoor_pcx_out}")
set_tests_properties(vexmoor_render_test PROPERTIES FIXTURES_SETUP vexmoor_pcx)
add_test(NAME vexmoor_pcx_readers
  COMMAND bash ${PROJECT_SOURCE_DIR}/companion/common/check_pcx.sh ${_vexmoor_pcx_out})
set_tests_properties(vexmoor_pcx_readers PROPERTIES FIXTURES_REQUIRED vexmoor_pcx
  LABELS quick TIMEOUT 120)

# Z80 test programs, assembled when the tests are built.
set(_vexmoor_progs ints ports di vsync)
set(_vexmoor_prog_bins)
foreach(p ${_vexmoor_progs})
  set(_bin ${CMAKE_CURRENT_BINARY_DIR}/testprogs/${p}.bin)
  add_custom_command(OUTPUT ${_bin}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/testprogs
    COMMAND pasmo --bin ${CMAKE_CURRENT_LIST_DIR}/testprogs/${p}.asm ${_bin}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/testprogs/${p}.asm
    COMMENT "Assembling the Z80 test program ${p}" VERBATIM)
  list(APPEND _vexmoor_prog_bins ${_bin})
endforeach()
add_custom_target(vexmoor_testprogs DEPENDS ${_vexmoor_prog_bins})
tarnbox_add_test(vexmoor_machine_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/machine_test.cpp
  LIBS vexmoor_testhost vexmoor_core companion_testhost companion_core)
add_dependencies(vexmoor_machine_test vexmoor_testprogs)
target_compile_definitions(vexmoor_machine_test PRIVATE
  VEXMOOR_TESTPROGS="${CMAKE_CURRENT_BINARY_DIR}/testprogs")
tarnbox_add_test(vexmoor_debugger_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/debugger_test.cpp
  LIBS vexmoor_testhost vexmoor_core companion_testhost companion_core)

# Benchmarks (label bench): ZEXDOC against libz80ex natively, and frames at BASIC's Ready.
if(TARNBOX_NATIVE)
  tarnbox_add_test(vexmoor_bench_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/testhost/vexmoor_testhost.cpp ${PROJECT_SOURCE_DIR}/companion/common/testhost/testhost.cpp
    LIBS vexmoor_core_plain LABELS bench long TIMEOUT 1200)
  target_include_directories(vexmoor_bench_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/testhost
    ${PROJECT_SOURCE_DIR}/companion/common/testhost)
  target_compile_options(vexmoor_bench_test PRIVATE -fno-sanitize=all)
  target_compile_definitions(vexmoor_bench_test PRIVATE TARNBOX_TESTDATA="${TARNBOX_TESTDATA}")
  if(EXISTS /usr/include/z80ex/z80ex.h)
    target_link_libraries(vexmoor_bench_test PRIVATE /usr/lib/x86_64-linux-gnu/libz80ex.a)
    target_compile_definitions(vexmoor_bench_test PRIVATE VEXMOOR_WITH_Z80EX)
  endif()
else()
  tarnbox_add_test(vexmoor_bench_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_test.cpp
    LIBS vexmoor_testhost vexmoor_core companion_testhost companion_core LABELS bench long TIMEOUT 1200)
endif()
