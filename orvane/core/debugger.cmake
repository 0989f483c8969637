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
