# The keyboard (matrix and key tables), the command dispatcher with its machine table and the
# emulator's window configuration; tested over a fake machine and a fake window.
target_sources(vexmoor_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/keyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_start.cpp)

tarnbox_add_test(vexmoor_commands_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/commands_test.cpp
  LIBS companion_testhost vexmoor_core companion_core)

# The window of the emulator in process under Windows (menu, client area, colours, full
# screen, dialogs).
if(NOT TARNBOX_NATIVE)
  tarnbox_add_test(vexmoor_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_win32_test.cpp
    LIBS vexmoor_core companion_win32 companion_core GUI)
endif()
