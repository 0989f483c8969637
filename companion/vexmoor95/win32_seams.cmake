# The machine's seams in the Windows program (the joystick through the multimedia functions).
if(NOT TARNBOX_NATIVE)
  target_sources(vexmoor95 PRIVATE ${CMAKE_CURRENT_LIST_DIR}/win32_seams.cpp)
  target_link_libraries(vexmoor95 PRIVATE winmm)
endif()
