// Stand-in for the floppy controller until it is written: the disk light stays off.  The
// module that defines this function deletes this file.
#include "machine.h"
#include "orvane_host.h"

void UpdateDiskLight(void) { HostSetDiskLight(0, 0); }
