# The debugger's back end (run control, breakpoints, memory access, the views' models), the
# disassemblers, the expression and search-pattern parsers, and the cheat database with the
# lives finder.
target_sources(orvane_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cheat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/debugger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disassembler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expression.cpp)

tarnbox_add_test(orvane_disassembler_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/disassembler_test.cpp
  LIBS orvane_testhost orvane_core)
tarnbox_add_test(orvane_expression_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/expression_test.cpp
  LIBS orvane_testhost orvane_core)
tarnbox_add_test(orvane_debugger_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/debugger_test.cpp
  LIBS orvane_testhost orvane_core)
tarnbox_add_test(orvane_debugger_boot_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/debugger_boot_test.cpp
  LIBS orvane_testhost orvane_core)
tarnbox_add_test(orvane_cheat_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cheat_test.cpp
  LIBS orvane_testhost orvane_core)

# The disassembler against pasmo (run by the test) and libz80ex's disassembler (linked into
# this test only), in the native build.
if(TARNBOX_NATIVE AND EXISTS /usr/include/z80ex/z80ex_dasm.h)
  find_program(ORVANE_PASMO_PROGRAM pasmo)
  if(NOT ORVANE_PASMO_PROGRAM)
    set(ORVANE_PASMO_PROGRAM "")
  endif()
  tarnbox_add_test(orvane_disassembler_roundtrip_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/disassembler_roundtrip_test.cpp
    LIBS orvane_testhost orvane_core /usr/lib/x86_64-linux-gnu/libz80ex_dasm.a)
  target_compile_definitions(orvane_disassembler_roundtrip_test PRIVATE
    ORVANE_PASMO="${ORVANE_PASMO_PROGRAM}")
endif()
