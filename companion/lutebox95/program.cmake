# The player's stand-ins and the Windows program.
file(GLOB _lutebox_pending CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pending_*.cpp)
target_sources(lutebox_core PRIVATE ${_lutebox_pending})

if(NOT TARNBOX_NATIVE)
  add_executable(lutebox95 WIN32 ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(lutebox95 PRIVATE lutebox_core companion_win32 companion_core)
  tarnbox_warnings(lutebox95)
endif()
