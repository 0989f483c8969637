// The wave output's start as vexmoor95 runs it: the PC joystick is looked for first, so the
// keypad table follows Num Lock alone when there is none.
#include "vexmoor.h"
#include "wave.h"

int vexmoor_wave_start(void)
{
    joystick_find();
    return wave_start();
}
