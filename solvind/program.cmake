# solvind32.exe, Solvind32 as its own program, with the same ROM images as tarnbox.exe carries
# (the folder TARNBOX_ROMS, else roms/ of the shared test data) as its "ROM" resources.
set(_solvind_prog_roms "${TARNBOX_ROMS}")
if(NOT _solvind_prog_roms AND EXISTS "${TARNBOX_TESTDATA}/roms")
  set(_solvind_prog_roms "${TARNBOX_TESTDATA}/roms")
endif()
set(_solvind_prog_rc_text "// the ROM images solvind32.exe carries\n")
if(_solvind_prog_roms)
  foreach(r amsdos cpc464 cpc664 cpc6128)
    if(EXISTS "${_solvind_prog_roms}/${r}.rom")
      string(TOUPPER ${r} _name)
      string(APPEND _solvind_prog_rc_text "${_name} ROM \"${_solvind_prog_roms}/${r}.rom\"\n")
    endif()
  endforeach()
endif()
set(_solvind_prog_rc ${CMAKE_CURRENT_BINARY_DIR}/solvind32_roms.rc)
file(WRITE ${_solvind_prog_rc}.new "${_solvind_prog_rc_text}")
configure_file(${_solvind_prog_rc}.new ${_solvind_prog_rc} COPYONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/solvind32_roms_rc.o
  COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${_solvind_prog_rc} -o ${CMAKE_CURRENT_BINARY_DIR}/solvind32_roms_rc.o
  DEPENDS ${_solvind_prog_rc}
  COMMENT "ROM resources of solvind32.exe")

add_executable(solvind32 WIN32 ${CMAKE_CURRENT_LIST_DIR}/program_main.cpp
  $<TARGET_OBJECTS:solvind_resources> ${CMAKE_CURRENT_BINARY_DIR}/solvind32_roms_rc.o)
target_link_libraries(solvind32 PRIVATE solvind_sdl)
tarnbox_warnings(solvind32)
