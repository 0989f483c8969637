// The machine's seams in the Windows program: the PC joystick through joyGetPos.  The window's
// services (presenting the picture, the last key, the input dialog, the menu checks) and the
// wave output's sound buffer are left empty until the window and the wave ring provide them.
#include <windows.h>

#include <mmsystem.h>

#include "machine.h"
#include "win32_seams.h"

namespace {

int joystick_position(unsigned id, uint32_t *x, uint32_t *y, uint32_t *buttons)
{
    JOYINFO info = {};
    if (joyGetPos(id, &info) != JOYERR_NOERROR)
        return 0;
    *x = info.wXpos;
    *y = info.wYpos;
    *buttons = info.wButtons;
    return 1;
}

const machine_seams kSeams = {nullptr, joystick_position, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

const machine_seams *vexmoor_win32_seams(void)
{
    return &kSeams;
}
