// The machine's side of the sound chip: the PPI hands it each value with the function of
// port C bits 7 and 6 (2 write the selected register, 3 select one), port A reads the
// selected register, and snapshots read and set the registers through the same calls.  The
// chip itself (ay.h) is shared with the player.
#include "ay.h"
#include "machine.h"

void psg_write_port(uint8_t value, uint8_t function)
{
    if (function == 3)
        ay_select(value);
    else if (function == 2)
        ay_write(value);
}

uint8_t psg_read(void)
{
    return ay_read();
}

uint8_t psg_selected(void)
{
    return ay_selected();
}

void psg_reset(void)
{
    ay_reset();
}
