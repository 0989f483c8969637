// The CPC+ ASIC of the Orvane core: the unlock sequence fed by the CRTC's register selects, the
// 16 KB register page over 0x4000-0x7FFF, 16 hardware sprites, the 12-bit palette with its
// colour and grey tables, the programmable raster interrupt, split screen and soft scroll,
// three DMA channels that feed the sound chip, the interrupt vector and the secondary ROM
// mapping (RMR2).  The cartridge that supplies the CPC+'s ROMs is cartridge.h.
// Timing: AsicLineUpdate runs once per HSYNC end and AsicActiveSprites once per CRTC line end
// on a CPC+ (both called by the CRTC); AsicSpritePixel once per drawn character on the sprite
// render path (called by the renderer).
#pragma once
#include <cstdint>

enum { ASIC_PAGE_SIZE = 0x4000, ASIC_SPRITES = 16, ASIC_DMA_CHANNELS = 3 };

// Start-up (allocates the page, builds the colour tables), tear-down, machine reset.
int AsicInit(void);
void AsicFree(void);
void AsicReset(void);

// Unlock detector: one CRTC register-select value.
void AsicUnlockStep(uint8_t value);
void AsicEnable(int on);     // the unlocked flag; on selects the sprite render path
int IsAsicUnlocked(void);
int GetAsicUnlockState(void);  // detector state 1-5

// Register page: a write of the Z80 to 0x4000-0x7FFF while RMR2 maps the page.
void AsicPageWrite(uint16_t address, uint8_t value);
uint8_t *AsicGetPage(void);  // 16 KB; what reads of 0x4000-0x7FFF see while mapped
int IsAsicPageMapped(void);

// Gate-array mode/ROM writes: 1 when the ASIC took the value (RMR2), and the gate array then
// does nothing else.
int AsicGateArrayHook(uint8_t value);
void AsicSetRmr2(uint8_t value);
// The ROM map of the CPC+: upper-ROM numbers to cartridge pages (256 entries).
void AsicBuildRomMap(uint8_t *map[256]);

// Palette: the gate array's ink writes are mirrored; the monitor chooses the colour table.
void AsicSetPenFromGateArray(int pen, int hardware_colour);
void AsicSetMonitorColours(int monitor);
void AsicGetPaletteRgb(int entry, uint8_t *red, uint8_t *green, uint8_t *blue);  // nibbles

// Per-line work and sprites.
void AsicLineUpdate(int vc, int ra);
void AsicActiveSprites(int line);
int AsicGetCurrentLine(void);
// Sprite pens (16-31) for the 16 positions of one character; returns the mask of positions
// (bit j for position j) that no sprite covers.
unsigned AsicSpritePixel(int line, int column, uint8_t pens[16]);

// Interrupts.
void AsicOnInterruptAck(void);
void AsicRaiseRasterInterrupt(void);
void AsicClearRasterInterrupt(void);

// Getters and setters for the snapshots, the debugger and the host.
uint8_t AsicGetPri(void);
uint8_t AsicGetSplt(void);
uint16_t AsicGetSsa(void);
uint8_t AsicGetSscr(void);
uint8_t AsicGetIvr(void);
uint8_t AsicGetRmr2(void);
uint8_t AsicGetDcsr(void);
uint16_t AsicGetSpriteX(int sprite);
uint16_t AsicGetSpriteY(int sprite);
uint8_t AsicGetSpriteMagnification(int sprite);
uint8_t AsicGetSpritePixel(int sprite, int x, int y);  // 0-15
uint16_t AsicGetDmaAddress(int channel);
uint8_t AsicGetDmaPrescaler(int channel);
// A snapshot's DCSR: the channel enables (bits 0-2, as a register write) and the pending
// interrupt flags (bits 4-7) as they were.
void AsicRestoreDcsr(uint8_t value);
void AsicSetAnalogueInput(int input, uint8_t value);
uint8_t AsicGetAnalogueInput(int input);
