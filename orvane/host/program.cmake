# orvane.exe, Orvane as its own program: the separately installed copy that the frontend's
# external driver starts in the program's folder.  It carries the ROM images tarnbox.exe carries
# (the folder TARNBOX_ROMS, else roms/ of the shared test data) as its "ROM" resources; the menu
# and dialogs come with the host library.
set(_orvane_prog_rc ${CMAKE_CURRENT_BINARY_DIR}/orvane_roms.rc)
tarnbox_program_roms(${_orvane_prog_rc} orvane.exe)

add_executable(orvane WIN32 ${CMAKE_CURRENT_LIST_DIR}/program_main.cpp ${_orvane_prog_rc})
target_link_libraries(orvane PRIVATE orvane_host)
tarnbox_warnings(orvane)
