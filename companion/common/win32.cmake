# The Windows host table, the main window, the wave-out device and the window icon (Windows
# builds only).  The icon is drawn by make_icon.py at configure time; its resource script
# goes into every program that links companion_win32 (resources in a static library would
# not be pulled in).
if(TARNBOX_NATIVE)
  return()
endif()
add_library(companion_win32 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/win32/win32_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/wave_device.cpp)
target_include_directories(companion_win32 PUBLIC ${CMAKE_CURRENT_LIST_DIR}/win32)
target_link_libraries(companion_win32 PUBLIC companion_core user32 gdi32 comdlg32 shell32 winmm)
tarnbox_warnings(companion_win32)

set(_companion_icon ${CMAKE_CURRENT_BINARY_DIR}/companion.ico)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/win32/make_icon.py)
execute_process(COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/win32/make_icon.py ${_companion_icon}
  RESULT_VARIABLE _companion_icon_result)
if(NOT _companion_icon_result EQUAL 0)
  message(FATAL_ERROR "make_icon.py failed")
endif()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/companion_icon.rc.new "14 ICON \"${_companion_icon}\"\n")
configure_file(${CMAKE_CURRENT_BINARY_DIR}/companion_icon.rc.new ${CMAKE_CURRENT_BINARY_DIR}/companion_icon.rc COPYONLY)
target_sources(companion_win32 INTERFACE ${CMAKE_CURRENT_BINARY_DIR}/companion_icon.rc)
