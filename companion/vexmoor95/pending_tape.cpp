// Stand-in of the tape until it exists: no tape is ever open, so port B bit 7 reads 0 and
// nothing records; a file offered to the tape player is ignored.
#include "machine.h"

int tape_playing(void)
{
    return 0;
}

int tape_recording(void)
{
    return 0;
}

int tape_in_use(void)
{
    return 0;
}

void tape_frame(void) {}

void tape_close_all(void) {}

int tape_offer(const char *)
{
    return 0;
}
