// Stand-ins for chips the machine layer talks to whose modules are not written yet: a Multiface
// and a KC Compact counter chip that ignore what they are sent, and a CPC+ ASIC whose DMA
// channels all stand at address 0. A module that defines one of these
// functions removes its stand-in here.
#include "devices.h"
#include "memory.h"

void MultifacePortWrite(uint16_t, uint8_t) {}
void KcCioWrite(int, uint8_t) {}
uint8_t KcCioRead(int) { return 0xFF; }
int AsicGetDmaAddress(int) { return 0; }
