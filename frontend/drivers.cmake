# The emulator drivers: the list emu_drivers, the four external drivers, run_program.
#
# The built-in emulators give the rows of slots 0, 1, 6 and 7.  A module that provides them
# (orvane/host: OrvaneExternalDriverTable and OrvaneBuiltInDriverTable; solvind:
# solvind_driver_external and solvind_driver_builtin) appends ORVANE or SOLVIND to the global
# property TARNBOX_EMU_DRIVER_KINDS and its library to TARNBOX_FRONTEND_LIBS and
# TARNBOX_EMU_DRIVER_LIBS; those modules are configured before the frontend.
add_library(tarnbox_drivers STATIC emu_drivers.cpp)
target_include_directories(tarnbox_drivers PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tarnbox_drivers PUBLIC tarnbox_settings shell32)
tarnbox_warnings(tarnbox_drivers)
get_property(_emu_kinds GLOBAL PROPERTY TARNBOX_EMU_DRIVER_KINDS)
foreach(_kind ${_emu_kinds})
  target_compile_definitions(tarnbox_drivers PRIVATE TARNBOX_HAVE_${_kind}_DRIVERS)
endforeach()
# The rows' libraries (TARNBOX_EMU_DRIVER_LIBS) call run_program back: linked both ways.
get_property(_emu_libs GLOBAL PROPERTY TARNBOX_EMU_DRIVER_LIBS)
if(_emu_libs)
  target_link_libraries(tarnbox_drivers PUBLIC ${_emu_libs})
endif()
set_property(GLOBAL APPEND PROPERTY TARNBOX_FRONTEND_LIBS tarnbox_drivers tb_zlib)
# The stand-in emulator (tools/fake-emu) installs its copies beside this test.
tarnbox_add_test(frontend_drivers_test SOURCES emu_drivers_test.cpp LIBS tarnbox_drivers tb_zlib)
