// The printer port of the Orvane core and what can hang on it: a text file ("printer.txt" in
// the current folder), nothing, or the Digiblaster, an 8-bit sound DAC whose level the sound
// module adds to the frame's samples.  Also the Westphaser light gun of the joystick port
// (westphaser.cpp).  The port decoder writes the port, the CRTC of type 3 sets the eighth data
// bit, snapshots read the latch, the sound module hands the Digiblaster its level buffer and
// flushes it at each frame's end, and the host's settings choose the method.
#pragma once
#include <cstdint>

enum { PRINTER_FILE = 1, PRINTER_NONE = 2, PRINTER_DIGIBLASTER = 3 };

void PrinterSetMethod(int method);
int GetPrinterMethod(void);
void PrinterPortWrite(uint8_t value);
uint8_t GetPrinterLatch(void);
void ClosePrinterFile(void);
void SetPrinterBit7(int value);

// Digiblaster.  The sound module gives the frame's level buffer (one byte per host sample, a
// signed level) and the host samples per microsecond as 16.16; null and 0 while there is no
// host sound.
void DigiblasterSetFormat(uint8_t* levels, int samples, uint32_t samples_per_microsecond);
void DigiblasterReset(void);  // level time 0, write position at the buffer's start
void DigiblasterWrite(uint8_t level);
void DigiblasterFlush(void);
uint8_t GetDigiblasterLevel(void);

// Westphaser light gun (joystick-port device 2).
void WestphaserReset(void);
void WestphaserTrigger(void);
void WestphaserFire(void);
uint8_t WestphaserRead(void);
void WestphaserStep(uint32_t elapsed);
int WestphaserState(void);
uint32_t WestphaserTimeLeft(void);
