# The debugger's back end: the disassemblers, the expression and search-pattern parsers.
target_sources(orvane_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/disassembler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/expression.cpp)

tarnbox_add_test(orvane_disassembler_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/disassembler_test.cpp
  LIBS orvane_testhost orvane_core)
tarnbox_add_test(orvane_expression_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/expression_test.cpp
  LIBS orvane_testhost orvane_core)
