# Shared build settings: warnings, the cross-built dependencies as imported targets, and
# tarnbox_add_test(), which makes one GoogleTest program and registers it as one ctest entry.

# Line tables (-g1) are enough for the backtraces of the sanitizers and of the debugger; full
# debug info doubles the compile time of the test programs.  The sanitizer build compiles at
# -O1, as the sanitizers are meant to run.
if(TARNBOX_NATIVE AND TARNBOX_SANITIZE)
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
else()
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
endif()

if(TARNBOX_NATIVE)
  set(TARNBOX_WARN -Wall -Wextra)
  if(TARNBOX_FUZZ)
    # Every library is instrumented for libFuzzer's coverage; only the fuzz targets link its
    # main (tools/fuzz).  Undefined behaviour stops the run, so the fuzzer reports it.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  elseif(TARNBOX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  endif()
else()
  set(TARNBOX_WARN -Wall -Wextra)
  # One static executable: no libstdc++/libgcc/winpthread DLLs beside the programs.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601)
  set(TARNBOX_DEP_PREFIX ${TARNBOX_DEPS}/${TARNBOX_TRIPLET})
  set(TARNBOX_SYSROOT /usr/${TARNBOX_TRIPLET})

  add_library(tb_zlib STATIC IMPORTED GLOBAL)
  set_target_properties(tb_zlib PROPERTIES IMPORTED_LOCATION ${TARNBOX_SYSROOT}/lib/libz.a)

  add_library(tb_minizip STATIC IMPORTED GLOBAL)
  set_target_properties(tb_minizip PROPERTIES IMPORTED_LOCATION ${TARNBOX_DEP_PREFIX}/lib/libminizip.a
    INTERFACE_INCLUDE_DIRECTORIES ${TARNBOX_DEP_PREFIX}/include/minizip
    INTERFACE_LINK_LIBRARIES tb_zlib)

  add_library(tb_png STATIC IMPORTED GLOBAL)
  set_target_properties(tb_png PROPERTIES IMPORTED_LOCATION ${TARNBOX_DEP_PREFIX}/lib/libpng16.a
    INTERFACE_INCLUDE_DIRECTORIES ${TARNBOX_DEP_PREFIX}/include
    INTERFACE_LINK_LIBRARIES tb_zlib)

  add_library(tb_sdl STATIC IMPORTED GLOBAL)
  set_target_properties(tb_sdl PROPERTIES IMPORTED_LOCATION ${TARNBOX_DEP_PREFIX}/lib/libSDL.a
    INTERFACE_INCLUDE_DIRECTORIES ${TARNBOX_DEP_PREFIX}/include/SDL
    INTERFACE_LINK_LIBRARIES "winmm;dxguid;gdi32;user32;kernel32")
endif()

# Test data that comes from elsewhere (real ROMs, Z80 exercisers, tapes) sits beside the clone in
# ../shared/testdata; -DTARNBOX_TESTDATA or the environment variable of that name point elsewhere.
# Nothing else is searched.  Tests that need it skip with TARNBOX_TESTDATA_MISSING and the path
# they looked for (tools/harness/shared_testdata.h).
set(_tb_testdata "$ENV{TARNBOX_TESTDATA}")
if(NOT _tb_testdata)
  get_filename_component(_tb_testdata "${PROJECT_SOURCE_DIR}/../shared/testdata" ABSOLUTE)
endif()
set(TARNBOX_TESTDATA "${_tb_testdata}" CACHE PATH "Folder of the shared test data")

# Exit status of a test program whose cases passed except some that skipped
# (tools/harness/test_main.cpp); ctest reports such an entry as skipped.
set(TARNBOX_SKIP_EXIT 77)

# Applies the project's warning flags to one of our own targets.
function(tarnbox_warnings target)
  target_compile_options(${target} PRIVATE ${TARNBOX_WARN})
endfunction()

# The test programs' own sources (the cases, not the libraries they test) compile without
# optimisation: the optimiser is most of their compile time (GoogleTest's assertion macros make
# large functions), and no test depends on the speed of its own code.  The line tables and the
# sanitizers stay.  Programs that measure or run long loops in their own sources (labels bench
# and zexdoc: the benchmarks and the Z80 exercisers) keep the build's optimisation.
set(TARNBOX_TEST_OPTIMIZE -O0 CACHE STRING "Optimisation of the test programs' own sources")
function(tarnbox_test_optimize target)
  target_compile_options(${target} PRIVATE ${TARNBOX_TEST_OPTIMIZE})
endfunction()

# GoogleTest's header and the standard headers every test source includes, precompiled once
# for all test programs: parsing them is much of what is left of a test source's compile time.
# The header is built with the flags and definitions that every test program has (see
# tarnbox_test_sources); a program whose flags differ would get GCC's warning for an unusable
# header (-Winvalid-pch) and read the headers themselves.
file(WRITE ${CMAKE_BINARY_DIR}/tarnbox_test_pch.cpp.new "// The owner of the test programs' precompiled header.\n")
configure_file(${CMAKE_BINARY_DIR}/tarnbox_test_pch.cpp.new ${CMAKE_BINARY_DIR}/tarnbox_test_pch.cpp COPYONLY)
add_library(tarnbox_test_pch OBJECT ${CMAKE_BINARY_DIR}/tarnbox_test_pch.cpp)
tarnbox_warnings(tarnbox_test_pch)
tarnbox_test_optimize(tarnbox_test_pch)
target_link_libraries(tarnbox_test_pch PRIVATE GTest::gtest)
target_compile_definitions(tarnbox_test_pch PRIVATE
  TARNBOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  TARNBOX_TESTDATA="${TARNBOX_TESTDATA}")
target_precompile_headers(tarnbox_test_pch PRIVATE <gtest/gtest.h> <algorithm> <cstdint> <cstdio>
  <cstring> <fstream> <functional> <map> <memory> <set> <sstream> <string> <vector>)
if(NOT TARNBOX_BUILD_TESTS)
  set_target_properties(tarnbox_test_pch PROPERTIES EXCLUDE_FROM_ALL ON)
endif()

# The test programs' own sources: unoptimised, with the shared precompiled header.
function(tarnbox_test_sources target)
  tarnbox_test_optimize(${target})
  target_precompile_headers(${target} REUSE_FROM tarnbox_test_pch)
endfunction()

# The main() of every test program (GoogleTest comes in later, from the top-level list).
add_library(tarnbox_test_main STATIC ${PROJECT_SOURCE_DIR}/tools/harness/test_main.cpp)
tarnbox_warnings(tarnbox_test_main)
tarnbox_test_optimize(tarnbox_test_main)
target_link_libraries(tarnbox_test_main PUBLIC GTest::gtest)
target_compile_definitions(tarnbox_test_main PRIVATE TARNBOX_SKIP_EXIT=${TARNBOX_SKIP_EXIT})
target_include_directories(tarnbox_test_main INTERFACE ${PROJECT_SOURCE_DIR}/tools/harness)
if(NOT TARNBOX_BUILD_TESTS)
  set_target_properties(tarnbox_test_main PROPERTIES EXCLUDE_FROM_ALL ON)
endif()

# Leaves a test program (or a benchmark) out of the default build when tests are not built.
function(tarnbox_test_program target)
  if(NOT TARNBOX_BUILD_TESTS)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# ctest ends an entry that overruns its TIMEOUT by killing it, and with it tools/wine-run.sh,
# so what the program printed would be lost.  Every entry of a directory that has a TIMEOUT is
# given TARNBOX_TEST_TIMEOUT, wine-run.sh's own limit, a little below it: wine-run.sh stops the
# program itself first, shows its output and fails.  The limits are set when the directory's list
# has been read, so they follow whatever TIMEOUT its entries were given last.  An entry that runs
# programs through wine-run.sh one after the other names their number in its TARNBOX_WINE_RUNS
# property: each run gets its share, so their limits in a row stay below the TIMEOUT.
function(_tarnbox_entry_limits)
  get_directory_property(_tests TESTS)
  foreach(_test IN LISTS _tests)
    get_test_property(${_test} TIMEOUT _limit)
    if(NOT _limit)
      continue()
    endif()
    get_test_property(${_test} TARNBOX_WINE_RUNS _runs)
    if(NOT _runs)
      set(_runs 1)
    endif()
    # wine-run.sh needs room for timeout's 5-s kill, printing the output and ending.
    math(EXPR _inner "(${_limit} - 10 - ${_limit} / 20) / ${_runs}")
    if(_inner LESS 5)
      set(_inner 5)
    endif()
    set_property(TEST ${_test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 "TARNBOX_TEST_TIMEOUT=set:${_inner}")
  endforeach()
endfunction()
# Schedules _tarnbox_entry_limits for the end of the calling directory, once.
function(tarnbox_entry_limits)
  get_directory_property(_done TARNBOX_ENTRY_LIMITS)
  if(NOT _done)
    set_directory_properties(PROPERTIES TARNBOX_ENTRY_LIMITS ON)
    cmake_language(DEFER CALL _tarnbox_entry_limits)
  endif()
endfunction()

# tarnbox_add_test(name SOURCES a.cpp ... [LIBS lib ...] [LABELS long ...] [TIMEOUT s]
#                  [GUI] [WORKING_DIRECTORY dir])
# One test program, one ctest entry (one wine process for all its cases), with the harness's
# main (tools/harness/test_main.cpp) and shared_testdata.h on its include path.  Tests carry the
# label "quick" unless they name others; GUI marks tests that open windows (they need the
# harness's display, which tools/test.sh always provides, and run one at a time).
function(tarnbox_add_test name)
  cmake_parse_arguments(T "GUI" "TIMEOUT;WORKING_DIRECTORY" "SOURCES;LIBS;LABELS" ${ARGN})
  tarnbox_entry_limits()
  add_executable(${name} ${T_SOURCES})
  tarnbox_test_program(${name})
  tarnbox_warnings(${name})
  if(NOT "bench" IN_LIST T_LABELS AND NOT "zexdoc" IN_LIST T_LABELS)
    tarnbox_test_sources(${name})
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} tarnbox_test_main)
  target_compile_definitions(${name} PRIVATE
    TARNBOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TARNBOX_TESTDATA="${TARNBOX_TESTDATA}")
  if(NOT T_LABELS)
    set(T_LABELS quick)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  # A skipped case makes the program exit with TARNBOX_SKIP_EXIT only when nothing failed, so
  # ctest shows the entry as skipped and never turns a failure into a skip (as an expression
  # matched on the output would).  wine-run.sh passes the status through unchanged.
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
    SKIP_RETURN_CODE ${TARNBOX_SKIP_EXIT})
  if(T_GUI)
    # Windows of programs running side by side on one display take each other's focus and
    # foreground; test programs that open windows take turns.
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK tarnbox_display)
  endif()
endfunction()

# Includes every <component>.cmake file beside the calling CMakeLists.txt, in name order.  Each component
# of a module (a backend, a chip, a service) keeps its sources and tests in its own file, so
# components can be added without touching the module's list.  -DTARNBOX_COMPONENTS="a;b" limits the
# configure to some components (while other components are unfinished).
set(TARNBOX_COMPONENTS "" CACHE STRING "Component files to include (empty: all)")
macro(tarnbox_include_components)
  tarnbox_entry_limits()
  file(GLOB _tb_components CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  list(SORT _tb_components)
  foreach(_tb_component ${_tb_components})
    get_filename_component(_tb_stem ${_tb_component} NAME_WE)
    if(TARNBOX_COMPONENTS AND NOT _tb_stem IN_LIST TARNBOX_COMPONENTS)
      continue()
    endif()
    include(${_tb_component})
  endforeach()
endmacro()

# tarnbox_program_roms(<rc file> <program>): writes the resource script that gives a program
# of its own the ROM images tarnbox.exe carries (the folder TARNBOX_ROMS, else roms/ of the
# shared test data) as its "ROM" resources AMSDOS, CPC464, CPC664 and CPC6128, those of them
# that exist.  The script changes only when its text does, so a new configure rebuilds nothing.
function(tarnbox_program_roms rc program)
  set(_roms "${TARNBOX_ROMS}")
  if(NOT _roms AND EXISTS "${TARNBOX_TESTDATA}/roms")
    set(_roms "${TARNBOX_TESTDATA}/roms")
  endif()
  set(_text "// the ROM images ${program} carries\n")
  set(_found FALSE)
  if(_roms)
    foreach(_rom amsdos cpc464 cpc664 cpc6128)
      if(EXISTS "${_roms}/${_rom}.rom")
        string(TOUPPER ${_rom} _name)
        string(APPEND _text "${_name} ROM \"${_roms}/${_rom}.rom\"\n")
        set(_found TRUE)
      endif()
    endforeach()
  endif()
  if(NOT _found)
    # No ROM image found: windres refuses a script without resources, so it carries a marker
    # that nothing looks for.
    string(APPEND _text "NO_ROM_IMAGES RCDATA { 0 }\n")
  endif()
  file(WRITE ${rc}.new "${_text}")
  configure_file(${rc}.new ${rc} COPYONLY)
endfunction()
