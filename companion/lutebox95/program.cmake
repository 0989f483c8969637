# The Windows program: the entry and the player's Windows seams (processes, short paths).
if(NOT TARNBOX_NATIVE)
  add_executable(lutebox95 WIN32 ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/win32_seams.cpp)
  target_link_libraries(lutebox95 PRIVATE lutebox_core companion_win32 companion_core)
  tarnbox_warnings(lutebox95)
endif()
