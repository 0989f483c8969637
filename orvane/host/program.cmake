# orvane.exe, Orvane as its own program: the separately installed copy that the frontend's
# external driver starts in the program's folder.  It carries the ROM images tarnbox.exe carries
# (the folder TARNBOX_ROMS, else roms/ of the shared test data) as its "ROM" resources; the menu
# and dialogs come with the host library.
set(_orvane_prog_roms "${TARNBOX_ROMS}")
if(NOT _orvane_prog_roms AND EXISTS "${TARNBOX_TESTDATA}/roms")
  set(_orvane_prog_roms "${TARNBOX_TESTDATA}/roms")
endif()
set(_orvane_prog_rc_text "// the ROM images orvane.exe carries\n")
if(_orvane_prog_roms)
  foreach(_rom amsdos cpc464 cpc664 cpc6128)
    if(EXISTS "${_orvane_prog_roms}/${_rom}.rom")
      string(TOUPPER ${_rom} _name)
      string(APPEND _orvane_prog_rc_text "${_name} ROM \"${_orvane_prog_roms}/${_rom}.rom\"\n")
    endif()
  endforeach()
endif()
set(_orvane_prog_rc ${CMAKE_CURRENT_BINARY_DIR}/orvane_roms.rc)
file(WRITE ${_orvane_prog_rc}.new "${_orvane_prog_rc_text}")
configure_file(${_orvane_prog_rc}.new ${_orvane_prog_rc} COPYONLY)

add_executable(orvane WIN32 ${CMAKE_CURRENT_LIST_DIR}/program_main.cpp ${_orvane_prog_rc})
target_link_libraries(orvane PRIVATE orvane_host)
tarnbox_warnings(orvane)
