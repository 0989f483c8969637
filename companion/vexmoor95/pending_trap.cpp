// Stand-in of the firmware's cassette traps until they exist: RST 08h is never served here, so
// it runs as the Z80 defines it.
#include "machine.h"

int cassette_trap(void)
{
    return 0;
}

void trap_files_close(void) {}
