# The machine's stand-ins and the Windows program.
file(GLOB _vexmoor_pending CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pending_*.cpp)
target_sources(vexmoor_core PRIVATE ${_vexmoor_pending})

tarnbox_add_test(vexmoor_start_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/start_test.cpp
  LIBS companion_testhost vexmoor_core companion_core)

if(NOT TARNBOX_NATIVE)
  add_executable(vexmoor95 WIN32 ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(vexmoor95 PRIVATE vexmoor_core companion_win32 companion_core)
  tarnbox_warnings(vexmoor95)
endif()
