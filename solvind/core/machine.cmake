# Memory, ROMs, ports, PPI and keyboard, the device stepping of the Z80 loop, the tape, the media
# readers, the stand-ins of devices not written yet (pending_*.cpp), the test host and the symbol check.
file(GLOB _solvind_pending CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pending_*.cpp)
set(_solvind_machine_sources
  ${CMAKE_CURRENT_LIST_DIR}/machine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/devices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/psg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fdc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disk_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_reader.cpp
  ${_solvind_pending})
target_sources(solvind_core PRIVATE ${_solvind_machine_sources})
# zlib inflates zip members: the cross-built one for Windows, the system's natively.
if(TARNBOX_NATIVE)
  set(_solvind_zlib z)
else()
  set(_solvind_zlib tb_zlib)
endif()
target_link_libraries(solvind_core PUBLIC ${_solvind_zlib})

add_library(solvind_testhost OBJECT ${CMAKE_CURRENT_LIST_DIR}/testhost/testhost.cpp)
tarnbox_test_program(solvind_testhost)
target_include_directories(solvind_testhost PUBLIC ${CMAKE_CURRENT_LIST_DIR}/testhost ${CMAKE_CURRENT_LIST_DIR})
tarnbox_warnings(solvind_testhost)
target_compile_definitions(solvind_testhost PRIVATE TARNBOX_TESTDATA="${TARNBOX_TESTDATA}")

tarnbox_add_test(solvind_machine_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/machine_test.cpp
  $<TARGET_OBJECTS:solvind_testhost> LIBS solvind_core)
target_include_directories(solvind_machine_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/testhost)

# The machine calls no platform: its undefined symbols must all be on its own allow-list.  The
# native check runs over an unsanitised copy (the sanitizers add their own symbols).
if(TARNBOX_NATIVE)
  add_library(solvind_core_plain STATIC ${CMAKE_CURRENT_LIST_DIR}/z80.cpp ${_solvind_machine_sources})
  target_include_directories(solvind_core_plain PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_compile_options(solvind_core_plain PRIVATE -fno-sanitize=all)
  target_link_libraries(solvind_core_plain PUBLIC ${_solvind_zlib})
  tarnbox_warnings(solvind_core_plain)
  set(_solvind_symbols_lib solvind_core_plain)
elseif(TARNBOX_TRIPLET STREQUAL "x86_64-w64-mingw32")
  set(_solvind_symbols_lib solvind_core)
endif()
if(_solvind_symbols_lib)
  add_test(NAME solvind_core_symbols
    COMMAND bash ${PROJECT_SOURCE_DIR}/tools/check-core-symbols.sh ${CMAKE_NM}
            $<TARGET_FILE:${_solvind_symbols_lib}> ${CMAKE_CURRENT_LIST_DIR}/core-symbols.allow)
  set_tests_properties(solvind_core_symbols PROPERTIES LABELS quick TIMEOUT 60)
endif()
tarnbox_add_test(solvind_psg_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/psg_test.cpp
  $<TARGET_OBJECTS:solvind_testhost> LIBS solvind_core)
target_include_directories(solvind_psg_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/testhost)
tarnbox_add_test(solvind_fdc_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fdc_test.cpp
  $<TARGET_OBJECTS:solvind_testhost> LIBS solvind_core)
target_include_directories(solvind_fdc_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/testhost)
