# solvind32.exe, Solvind32 as its own program, with the same ROM images as tarnbox.exe carries
# (the folder TARNBOX_ROMS, else roms/ of the shared test data) as its "ROM" resources.
set(_solvind_prog_rc ${CMAKE_CURRENT_BINARY_DIR}/solvind32_roms.rc)
tarnbox_program_roms(${_solvind_prog_rc} solvind32.exe)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/solvind32_roms_rc.o
  COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${_solvind_prog_rc} -o ${CMAKE_CURRENT_BINARY_DIR}/solvind32_roms_rc.o
  DEPENDS ${_solvind_prog_rc}
  COMMENT "ROM resources of solvind32.exe")

add_executable(solvind32 WIN32 ${CMAKE_CURRENT_LIST_DIR}/program_main.cpp
  $<TARGET_OBJECTS:solvind_resources> ${CMAKE_CURRENT_BINARY_DIR}/solvind32_roms_rc.o)
target_link_libraries(solvind32 PRIVATE solvind_sdl)
tarnbox_warnings(solvind32)
