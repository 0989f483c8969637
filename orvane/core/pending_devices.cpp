// Stand-ins for chips the machine layer talks to whose modules are not written yet: a floppy
// controller that is never ready for data, a Multiface and KC Compact counter chip that
// ignore what they are sent. A module that defines one of these
// functions removes its stand-in here.
#include "devices.h"
#include "memory.h"

void FdcInit(void) {}
void FdcReset(void) {}
void FdcWriteMotor(uint8_t) {}
void FdcWriteData(uint8_t) {}
uint8_t FdcReadStatus(void) { return 0x80; }  // ready for a command, none running
uint8_t FdcReadData(void) { return 0xFF; }
// Stand-in until the floppy controller is written: the motor is never on.
int IsFdcMotorOn(void) { return 0; }

void MultifacePortWrite(uint16_t, uint8_t) {}
void KcCioWrite(int, uint8_t) {}
uint8_t KcCioRead(int) { return 0xFF; }
