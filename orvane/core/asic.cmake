# The CPC+ ASIC and its cartridges, the Multiface and the KC Compact's counter chip, with their
# tests. The tests' cartridges, Multiface ROM and KC Compact OS are assembled from
# testprogs/*.asm when the tests are built (the cartridges are wrapped into RIFF by the tests).
target_sources(orvane_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/asic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cartridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/multiface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kc_cio.cpp)

# Z80 programs of these tests: the CPC+ test cartridge's page 0, a Multiface ROM and a KC
# Compact OS.
orvane_test_programs(orvane_asic_testprogs asicprog mfrom mfprog kcos)
tarnbox_add_test(orvane_asic_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/asic_test.cpp
  LIBS orvane_testhost orvane_core)
add_dependencies(orvane_asic_test orvane_asic_testprogs)
target_compile_definitions(orvane_asic_test PRIVATE
  ORVANE_TESTPROGS="${CMAKE_CURRENT_BINARY_DIR}/testprogs")
tarnbox_add_test(orvane_multiface_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/multiface_test.cpp
  LIBS orvane_testhost orvane_core)
add_dependencies(orvane_multiface_test orvane_asic_testprogs)
target_compile_definitions(orvane_multiface_test PRIVATE
  ORVANE_TESTPROGS="${CMAKE_CURRENT_BINARY_DIR}/testprogs")
