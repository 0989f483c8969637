// The companion emulator's machine as the host layer sees it: start, one frame, shutdown and
// the PC joystick search.  vexmoor_core holds them; the program's entry (main.cpp) puts them
// into its parts table beside the window, the wave output, the command dispatcher and the
// keyboard (dispatch.h, keyboard.h).
#pragma once

#include <cstdint>

// Allocates the machine memory ("Not enough memory." on failure), offers the first file
// argument to the drives, the tape and the snapshot reader, sets the menu's check marks and,
// without a file argument, queues the About command.
int cpc_init(void);
// One frame of 20 ms; gives 0 only to quit (the emulator never does).
int cpc_run_frame(void);
void cpc_shutdown(void);
// Looks for the first PC joystick when JOYSTICK is on; switches JOYSTICK off when none, and
// answers 1 when one was found.
int joystick_find(void);
// The wave output's start as the emulator runs it: the joystick search first.
int vexmoor_wave_start(void);

// The machine memory block (null before cpc_init and after cpc_shutdown).
uint8_t *cpc_memory(void);
enum { CPC_MEMORY_PARAGRAPHS = 0x2C00 };
