// Stand-in of the PC joystick search until the machine reads joysticks: there is none, so
// JOYSTICK goes off and the keypad table follows Num Lock alone.
#include "options.h"
#include "vexmoor.h"
#include "wave.h"

void joystick_find(void)
{
    g_option[OPT_JOYSTICK] = 0;
}

int vexmoor_wave_start(void)
{
    joystick_find();
    return wave_start();
}
