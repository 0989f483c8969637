# The CRTC with the monitor model, and the renderer (draw functions, colours, offsets, text).
target_sources(solvind_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/crtc.cpp ${CMAKE_CURRENT_LIST_DIR}/video.cpp)
if(TARGET solvind_core_plain)
  target_sources(solvind_core_plain PRIVATE ${CMAKE_CURRENT_LIST_DIR}/crtc.cpp ${CMAKE_CURRENT_LIST_DIR}/video.cpp)
endif()
tarnbox_add_test(solvind_boot_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/boot_test.cpp
  $<TARGET_OBJECTS:solvind_testhost> LIBS solvind_core)
target_include_directories(solvind_boot_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/testhost)
# The picture under random CRTC and gate array programming, and the interrupt rate; the delay
# of the interrupt after vertical sync measured by a program that pasmo assembles.
tarnbox_add_test(solvind_picture_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_test.cpp
  $<TARGET_OBJECTS:solvind_testhost> LIBS solvind_core)
target_include_directories(solvind_picture_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/testhost)
set(_solvind_vsync_program ${CMAKE_CURRENT_BINARY_DIR}/vsync_delay.bin)
add_custom_command(OUTPUT ${_solvind_vsync_program}
  COMMAND pasmo --bin ${CMAKE_CURRENT_LIST_DIR}/vsync_delay.asm ${_solvind_vsync_program}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/vsync_delay.asm
  COMMENT "The Solvind32 picture test's interrupt program")
add_custom_target(solvind_vsync_program DEPENDS ${_solvind_vsync_program})
add_dependencies(solvind_picture_test solvind_vsync_program)
target_compile_definitions(solvind_picture_test PRIVATE SOLVIND_VSYNC_PROGRAM="${_solvind_vsync_program}")
