// Stand-in of the command dispatcher until it exists: it knows only About.  The keyboard's
// release of all CPC keys clears the machine's matrix.
#include <cstring>

#include "hostlayer.h"
#include "machine.h"
#include "vexmoor.h"

int command_dispatch(uint16_t id)
{
    if (id == COMMAND_ABOUT) {
        emu_pause();
        message_box("About", about_text());
    }
    return 1;
}

void keyboard_clear(void)
{
    memset(g_key_matrix, 0, sizeof g_key_matrix);
}
