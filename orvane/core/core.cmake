# The core's shell (start-up, frame loop, hooks), the Z80, the machine bus and cycle counter,
# RIFF chunks, the stand-ins of chips not yet written, and the in-memory test host.
file(GLOB _orvane_pending CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pending_*.cpp)
target_sources(orvane_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/z80.cpp
  ${CMAKE_CURRENT_LIST_DIR}/riff.cpp
  ${_orvane_pending})

add_library(orvane_testhost OBJECT ${CMAKE_CURRENT_LIST_DIR}/testhost/testhost.cpp)
tarnbox_test_program(orvane_testhost)
target_include_directories(orvane_testhost PUBLIC ${CMAKE_CURRENT_LIST_DIR}/testhost)
target_link_libraries(orvane_testhost PUBLIC orvane_core)
tarnbox_warnings(orvane_testhost)

tarnbox_add_test(orvane_core_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_test.cpp
  LIBS orvane_testhost orvane_core)
tarnbox_add_test(orvane_riff_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/riff_test.cpp
  LIBS orvane_core)
tarnbox_add_test(orvane_z80_fuse_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/z80_fuse_test.cpp
  LIBS orvane_testhost orvane_core fuse_cases)

# ZEXDOC runs some 5.8 billion instructions: in the native build it runs over a copy of the
# core built without the sanitizers (a minute instead of ten).
if(TARNBOX_NATIVE)
  add_library(orvane_core_plain STATIC $<TARGET_PROPERTY:orvane_core,SOURCES>)
  target_include_directories(orvane_core_plain PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_compile_options(orvane_core_plain PRIVATE -fno-sanitize=all)
  tarnbox_warnings(orvane_core_plain)
  set(_orvane_zexdoc_core orvane_core_plain)
else()
  set(_orvane_zexdoc_core orvane_core)
endif()
tarnbox_add_test(orvane_z80_zexdoc_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/z80_zexdoc_test.cpp ${CMAKE_CURRENT_LIST_DIR}/testhost/testhost.cpp
  LIBS ${_orvane_zexdoc_core} LABELS long zexdoc TIMEOUT 1200)
target_include_directories(orvane_z80_zexdoc_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/testhost)
if(TARNBOX_NATIVE)
  target_compile_options(orvane_z80_zexdoc_test PRIVATE -fno-sanitize=all)
endif()
tarnbox_add_test(orvane_z80_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/z80_test.cpp
  LIBS orvane_testhost orvane_core)

# The independent reference Z80 exists only natively (and only for tests).
if(TARNBOX_NATIVE AND EXISTS /usr/include/z80ex/z80ex.h)
  tarnbox_add_test(orvane_z80_reference_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/z80_z80ex_test.cpp
    LIBS orvane_testhost orvane_core /usr/lib/x86_64-linux-gnu/libz80ex.a)
endif()

# The core calls no platform: its undefined symbols must all be on the allow-list.
if(TARNBOX_NATIVE)
  set(_orvane_symbols_lib orvane_core_plain)
elseif(TARNBOX_TRIPLET STREQUAL "x86_64-w64-mingw32")
  set(_orvane_symbols_lib orvane_core)
endif()
if(_orvane_symbols_lib)
  add_test(NAME orvane_core_symbols
    COMMAND bash ${PROJECT_SOURCE_DIR}/tools/check-core-symbols.sh ${CMAKE_NM}
            $<TARGET_FILE:${_orvane_symbols_lib}>)
  set_tests_properties(orvane_core_symbols PROPERTIES LABELS quick TIMEOUT 60)
endif()
tarnbox_add_test(orvane_testhost_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/testhost/testhost_test.cpp
  LIBS orvane_testhost orvane_core)
