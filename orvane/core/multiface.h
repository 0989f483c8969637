// The Multiface of the Orvane core: a freeze cartridge with 8 KB of ROM and 8 KB of RAM paged
// over 0x0000-0x3FFF, a stop button that raises an NMI, and shadow copies of the write-only
// registers (CRTC, ROM select, PPI control, gate array) kept in its RAM so that its ROM can
// restore the machine.  It watches every OUT (MultifacePortWrite, from the port decoder) and
// adds its overlay as the last step of the page tables (memory.cpp).
#pragma once
#include <cstdint>

#include "machine.h"

enum { MULTIFACE_ROM_SIZE = 0x2000, MULTIFACE_RAM_SIZE = 0x4000 };
enum {
  MULTIFACE_PAGED = 1,
  MULTIFACE_CPC_ROM = 2,
  MULTIFACE_PLUS_ROM = 4,
  MULTIFACE_ACTIVE = 0x20,
  MULTIFACE_ENABLED = 0x40,
  MULTIFACE_RUNNING = 0x80
};

int MultifaceInit(void);   // cleared buffers, flags 0; 0 when the RAM cannot be allocated
void MultifaceFree(void);
// Version 0 (CPC) or 1 (CPC+): the first 8192 bytes of the file (a shorter file's bytes, the
// rest 0xFF); 1 on success.
int MultifaceLoadRom(int version, const char *path);
int IsMultifaceRomLoaded(int version);
void SetMultifaceEnabled(int on);
int IsMultifaceEnabled(void);
void MultifaceSelectVersion(int version);
int GetMultifaceFlags(void);
void MultifaceSetPaged(int on);
// The machine reset: not running, paged out, the version of the machine family.
void MultifaceReset(int version);
// The host's stop button.
void MultifaceStop(void);
void MultifacePortWrite(uint16_t port, uint8_t value);
// The last step of the page-table computation.
void MultifaceMapOverlay(MemoryPage read[8], MemoryPage write[8]);
// The Multiface RAM (8 KB used), addressed from 0x2000 as the Z80 sees it.
uint8_t *MultifaceGetRam(void);
