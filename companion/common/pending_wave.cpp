// Stand-in of the wave output until the device ring exists: no device is ever opened, so
// both programs take their silent paths (the player then reports that it has no device).
#include "wave.h"

int wave_start(void)
{
    return 1;
}

void wave_stop(void) {}

void wave_pause(void) {}

void wave_restart(void) {}

int wave_device_open(void)
{
    return 0;
}
