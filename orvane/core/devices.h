// Calls of the machine layer (memory, PPI, ports) into chips and devices that have modules of
// their own: the floppy controller, the sound chip and its event log, the printer port, the
// Multiface and the KC Compact's counter chip. Chips whose module is not written yet have
// stand-ins in pending_devices.cpp; a module that defines one of these removes its stand-in.
#pragma once
#include <cstdint>

// Floppy controller (uPD765): start-up, reset and its ports.
void FdcInit(void);
void FdcReset(void);
void FdcWriteMotor(uint8_t value);
int IsFdcMotorOn(void);
void FdcWriteData(uint8_t value);
uint8_t FdcReadStatus(void);
uint8_t FdcReadData(void);

// Sound chip at chip level, reached through PPI port A; register 14 reads the keyboard.
void PsgReset(void);
void PsgSelectRegister(uint8_t value);
int PsgGetSelected(void);
uint8_t PsgReadRegister(void);
void PsgWriteRegister(uint8_t value);
uint8_t PsgGetRegister(int reg);
// A time-stamped sound event (kind 4: the cassette write level).
void LogSoundEvent(int kind, int value, int value2);

// Printer port (8 data bits; the Digiblaster listens here).
void PrinterPortWrite(uint8_t value);

// Multiface: sees every OUT.
void MultifacePortWrite(uint16_t port, uint8_t value);

// KC Compact counter chip (Z8536): register group 0-3.
void KcCioWrite(int group, uint8_t value);
uint8_t KcCioRead(int group);

// CPC+ ASIC: the instruction address of DMA channel 0-2 (the debugger shows and evaluates it).
uint16_t AsicGetDmaAddress(int channel);

// The PPI's port B constant bits (manufacturer code and 50 Hz), set with the machine family.
void PpiSetPortBConstant(uint8_t value);
