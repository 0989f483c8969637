# Solvind32's two emulator drivers for the frontend (built-in and external), which
# frontend/emu_drivers.cpp puts at slots 1 and 6.  The library also answers the core's resource
# seam from the program's own resources.  The core calls that seam: the library comes once more
# after the core on every link line, as the frontend's driver list and this library call each
# other.
add_library(solvind_drivers STATIC ${CMAKE_CURRENT_LIST_DIR}/drivers.cpp ${CMAKE_CURRENT_LIST_DIR}/resources_win.cpp)
target_include_directories(solvind_drivers PRIVATE ${CMAKE_CURRENT_LIST_DIR}/core)
target_link_libraries(solvind_drivers PUBLIC solvind_sdl tarnbox_drivers tarnbox_settings shell32)
target_link_libraries(solvind_drivers INTERFACE
  ${CMAKE_CURRENT_BINARY_DIR}/${CMAKE_STATIC_LIBRARY_PREFIX}solvind_drivers${CMAKE_STATIC_LIBRARY_SUFFIX})
tarnbox_warnings(solvind_drivers)
set_property(GLOBAL APPEND PROPERTY TARNBOX_EMU_DRIVER_KINDS SOLVIND)
set_property(GLOBAL APPEND PROPERTY TARNBOX_EMU_DRIVER_LIBS solvind_drivers)
set_property(GLOBAL APPEND PROPERTY TARNBOX_FRONTEND_LIBS solvind_drivers)

# The drivers through the frontend's list; the external row starts the stand-in emulator
# installed as solvind\solvind32.exe beside the test.
tarnbox_add_test(solvind_drivers_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/drivers_test.cpp
  LIBS solvind_drivers)
target_compile_definitions(solvind_drivers_test PRIVATE FAKE_EMU="$<TARGET_FILE:fake_emu>")
add_dependencies(solvind_drivers_test fake_emu)
