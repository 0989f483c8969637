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
orvane_test_programs(orvane_testprogs ints paging screen crtcmove crtcread crtclines)
tarnbox_add_test(orvane_programs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/programs_test.cpp
  LIBS orvane_testhost orvane_core)
add_dependencies(orvane_programs_test orvane_testprogs)
target_compile_definitions(orvane_programs_test PRIVATE
  ORVANE_TESTPROGS="${CMAKE_CURRENT_BINARY_DIR}/testprogs")
