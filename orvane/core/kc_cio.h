// The KC Compact's Z8536 counter/timer and parallel I/O chip in the Orvane core: its register
// access (the control port's pointer and data states, ports A, B and C) and counter/timer 3,
// which counts CRTC lines and raises the machine's interrupt.  Reached through the port decoder
// (KcCioWrite/KcCioRead in devices.h); KcLineTick runs at every HSYNC end on the KC Compact.
#pragma once
#include <cstdint>

enum { KC_CIO_REGISTERS = 64 };

void KcCioInit(void);  // core start-up: state 0, registers 0
void KcLineTick(void);
void ClearKcInterruptLatch(void);
int GetKcCioState(void);        // 0 reset, 1 expecting a pointer, 2 expecting data
uint8_t GetKcCioRegister(int index);
int IsKcInterruptLatched(void);
