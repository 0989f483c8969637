// The companion emulator's machine as the host layer sees it: start, one frame, shutdown,
// the command dispatcher and the release of the CPC keyboard.  vexmoor_core holds them; the
// program's entry (main.cpp) puts them into its parts table beside the window and the wave
// output.
#pragma once

#include <cstdint>

// Allocates the machine memory ("Not enough memory." on failure), offers the first file
// argument to the drives, the tape and the snapshot reader and, without one, queues the
// About command.
int cpc_init(void);
// One frame of 20 ms; gives 0 only to quit (the emulator never does).
int cpc_run_frame(void);
void cpc_shutdown(void);
// One command id of the menu or the keys; gives 0 to ask the main loop to quit.
int command_dispatch(uint16_t id);
void keyboard_clear(void);

// The machine memory block (null before cpc_init and after cpc_shutdown).
uint8_t *cpc_memory(void);
enum { CPC_MEMORY_PARAGRAPHS = 0x2C00 };
