// Wave output of the companion programs: the device is opened at start-up when SOUND is on,
// paused and restarted around modal interactions, and closed at shutdown.
#pragma once

int wave_start(void);
void wave_stop(void);
void wave_pause(void);
void wave_restart(void);
// Non-zero while a wave device is open.
int wave_device_open(void);
