# The machine module (start-up, reset and tear-down of the chips in order, machine types, bus
# tables), memory and ROMs, keyboard, PPI and port decoding of the Orvane core.
target_sources(orvane_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/machine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ppi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ports.cpp)
# The memory test also holds the core's AMSDOS header rule against the frontend's own.
tarnbox_add_test(orvane_memory_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/memory_test.cpp
  ${PROJECT_SOURCE_DIR}/frontend/amsdos.cpp LIBS orvane_testhost orvane_core)
target_include_directories(orvane_memory_test PRIVATE ${PROJECT_SOURCE_DIR}/frontend)
tarnbox_add_test(orvane_boot_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/boot_test.cpp
  LIBS orvane_testhost orvane_core)

# Z80 test programs, assembled when the tests are built.
set(_orvane_progs ints paging screen crtcmove crtcread)
set(_orvane_prog_bins)
foreach(p ${_orvane_progs})
  set(_bin ${CMAKE_CURRENT_BINARY_DIR}/testprogs/${p}.bin)
  add_custom_command(OUTPUT ${_bin}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/testprogs
    COMMAND pasmo --bin ${CMAKE_CURRENT_LIST_DIR}/testprogs/${p}.asm ${_bin}
    WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/testprogs
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/testprogs/${p}.asm ${CMAKE_CURRENT_LIST_DIR}/testprogs/common.inc
    COMMENT "Assembling the Z80 test program ${p}" VERBATIM)
  list(APPEND _orvane_prog_bins ${_bin})
endforeach()
add_custom_target(orvane_testprogs DEPENDS ${_orvane_prog_bins})
tarnbox_add_test(orvane_programs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/programs_test.cpp
  LIBS orvane_testhost orvane_core)
add_dependencies(orvane_programs_test orvane_testprogs)
target_compile_definitions(orvane_programs_test PRIVATE
  ORVANE_TESTPROGS="${CMAKE_CURRENT_BINARY_DIR}/testprogs")
