// Stand-in of the sound chip until it exists: its register file only, enough for the keyboard
// read through register 14 and for snapshots.  The PPI hands it each value with the function
// of port C bits 7 and 6 (2 write the selected register, 3 select one).
#include "machine.h"

namespace {

uint8_t g_psg_register[16];
uint8_t g_psg_selected;

}  // namespace

void psg_write_port(uint8_t value, uint8_t function)
{
    if (function == 3) {
        if (value < 16)
            g_psg_selected = value;
    } else if (function == 2) {
        g_psg_register[g_psg_selected & 15] = value;
    }
}

uint8_t psg_read(void)
{
    return g_psg_register[g_psg_selected & 15];
}

uint8_t psg_selected(void)
{
    return g_psg_selected;
}

void psg_reset(void)
{
    for (uint8_t &r : g_psg_register)
        r = 0;
    g_psg_selected = 0;
}
