// The table of chip calls that the core's start-up, frame loop and shutdown make (core.cpp).
// The core uses the machine's own chips unless a test installs a table of its own, which lets
// the frame loop's timing be observed without a whole machine.
#pragma once

#include <cstdint>

struct CoreChips {
  int (*debug_step)(void);
  void (*crtc_clock)(int n);
  void (*set_render_skip)(int flag);
  // The routine that decides at each monitor flyback whether the next picture is drawn.
  void (*set_picture_start)(int (*routine)(void));
  int (*renderer_ready)(void);
  void (*present_screen)(void);
  void (*ym_record_frame)(void);
  void (*update_disk_light)(void);
  int (*load_rom_set)(void);
  void (*free_machine)(void);
};

// Installs a table (null: the machine's own chips).
void CoreUseChips(const CoreChips* chips);
const CoreChips* CoreMachineChips(void);
