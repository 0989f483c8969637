// The YM player as the host layer sees it: the start of its sound (which needs a wave
// device), one frame, the command dispatcher and the unloading of the song at shutdown.
// lutebox_core holds them; the program's entry (main.cpp) puts them into its parts table.
#pragma once

#include <cstdint>

// Fails after "No sound device." when no wave device is open.
int player_sound_start(void);
int player_frame(void);
int player_command(uint16_t id);
void ym_unload(void);

struct window_config;
// The player's window: its title line, a 256 x 32 picture, no maximise box, no full screen.
const window_config *player_window(void);
