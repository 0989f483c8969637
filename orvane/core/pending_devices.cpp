// Stand-ins for chips the machine layer talks to whose modules are not written yet. A module
// that defines one of these functions removes its stand-in here.
#include "devices.h"
#include "memory.h"
