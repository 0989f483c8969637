# The Windows host table and the main window (Windows builds only).
if(TARNBOX_NATIVE)
  return()
endif()
add_library(companion_win32 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/win32/win32_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/pending_video.cpp)
target_include_directories(companion_win32 PUBLIC ${CMAKE_CURRENT_LIST_DIR}/win32)
target_link_libraries(companion_win32 PUBLIC companion_core user32 gdi32)
tarnbox_warnings(companion_win32)
