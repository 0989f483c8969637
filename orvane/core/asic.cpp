// The CPC+ ASIC of the Orvane core. Owns the 16 KB register page, the unlock detector, the
// sprite records, the palette's colour and grey tables, the raster-interrupt, split and scroll
// registers, the DMA channels, the interrupt vector and RMR2. Called by the CRTC (register
// selects, per-line work, sprites of each line), the renderer (sprite pens of a character),
// the gate array (inks, mode/ROM writes, interrupts), the memory module (register writes,
// ROM map), the machine (reset, acknowledge), the snapshots and the debugger.
#include "asic.h"

#include <cstdlib>
#include <cstring>

#include "bmp.h"
#include "cartridge.h"
#include "crtc.h"
#include "devices.h"
#include "memory.h"
#include "renderer.h"
#include "z80.h"

namespace {

enum { UNLOCKED = 1 };
// Offsets in the page of the register areas (address - 0x4000).
enum {
  PAGE_SPRITE_PIXELS = 0x0000,  // 16 sprites of 256 pixels, one per byte
  PAGE_SPRITE_ATTRS = 0x2000,   // 16 records of 8 bytes
  PAGE_PALETTE = 0x2400,        // 32 entries of 2 bytes
  PAGE_REGISTERS = 0x2800,      // PRI SPLT SSA(2) SSCR IVR
  PAGE_ANALOGUE = 0x2808,
  PAGE_DMA = 0x2C00,            // 3 channels of 4 bytes, DCSR at 0x0F
  // Unused addresses read back as this value. Its low nibble is 0, so sprite pixels that were
  // never written stay transparent.
  EMPTY_BYTE = 0xB0
};
enum { DCSR_RASTER = 0x80 };

// right and bottom are the first position and line past the sprite. The shifts and edges are
// current only while both magnifications are non-zero; UpdateSpriteWindow leaves them alone
// otherwise.
struct Sprite {
  uint16_t x, y;
  uint8_t magnification;  // bits 3-2 X, bits 1-0 Y
  int x_shift, y_shift;
  int left, top, right, bottom;
  int left16, right16;  // left and right cut down to multiples of 16
};

// During a PAUSE, prescale_count counts lines down within a step and pause_count holds the steps
// still to follow.
struct DmaChannel {
  uint16_t address;
  uint8_t prescaler;
  uint8_t pausing;
  uint16_t pause_count;
  uint8_t prescale_count;
  uint16_t loop_address;
  uint16_t loop_count;
};

struct Asic {
  // Holds what reads of the page return, which is not always what was written; the working values
  // are in the fields below.
  uint8_t *page;
  int flags;
  int mapped;
  int unlock_state;  // 1-5
  int unlock_position;
  // In dcsr, bits 0-2 enable channels 0-2, bits 6, 5 and 4 are the interrupt flags of channels 0,
  // 1 and 2, and bit 7 is the raster interrupt's.
  uint8_t pri, splt, sscr, ivr, rmr2, dcsr;
  uint16_t ssa;
  uint8_t analogue[8];
  Sprite sprite[ASIC_SPRITES];
  uint16_t visible;  // sprites shown at all
  uint16_t on_line;  // sprites covering the current line
  int line;
  DmaChannel dma[ASIC_DMA_CHANNELS];
  const uint8_t (*table)[3];  // the colour table in use
};

Asic g_asic;
// 12-bit colour (green x 256 + red x 16 + blue) to RGB, for the colour and the grey monitor.
uint8_t g_colour_table[4096][3];
uint8_t g_grey_table[4096][3];

// Entry 0 is never compared: the detector takes the 0 and the 0xFF after it in states of their own
// and enters the table at position 1.
const uint8_t kUnlockSequence[14] = {0,    0x77, 0xB3, 0x51, 0xA8, 0xD4, 0x62,
                                     0x39, 0x9C, 0x46, 0x2B, 0x15, 0x8A, 0xCD};
const uint8_t kAnalogueStart[8] = {0x3F, 0x3F, 0x3F, 0, 0x3F, 0x3F, 0, 0x3F};
// The 12-bit equivalents of the gate array's 32 hardware colours.
const uint16_t kHardwareColour12[32] = {
    0x666, 0x666, 0xF06, 0xFF6, 0x006, 0x0F6, 0x606, 0x6F6, 0x0F6, 0xFF6, 0xFF0,
    0xFFF, 0x0F0, 0x0FF, 0x6F0, 0x6FF, 0x006, 0xF06, 0xF00, 0xF0F, 0x000, 0x00F,
    0x600, 0x60F, 0x066, 0xF66, 0xF60, 0xF6F, 0x060, 0x06F, 0x660, 0x66F};

void BuildColourTables() {
  for (int c = 0; c < 4096; c++) {
    g_colour_table[c][0] = (uint8_t)(((c >> 4) & 15) * 16);  // red
    g_colour_table[c][1] = (uint8_t)(((c >> 8) & 15) * 16);  // green
    g_colour_table[c][2] = (uint8_t)((c & 15) * 16);         // blue
    RgbToGrey(g_colour_table[c], g_grey_table[c]);
  }
}

int Colour12(int entry) {
  // The even byte holds red and blue, the odd byte green in its low nibble. The mask keeps the
  // result below 4096, the size of the colour tables.
  const uint8_t *p = g_asic.page + PAGE_PALETTE + 2 * entry;
  return (p[1] & 15) << 8 | p[0];
}

void SendPaletteEntry(int entry) {
  // Entries 0-15 are the pens, 16 the border and 17-31 the sprite colours 1-15. Before AsicInit
  // the colour table pointer is null too, so this test also guards the lookup.
  if (!g_asic.page) return;
  SetRendererPen(g_asic.table[Colour12(entry)], entry);
}

// Must run after each change of position or magnification. X 300 with magnification 0x0A gives a
// shift of 1 both ways, a window from 300 up to but not including 332, and left16 288.
void UpdateSpriteWindow(int n) {
  Sprite &s = g_asic.sprite[n];
  const int mx = (s.magnification >> 2) & 3, my = s.magnification & 3;
  const uint16_t bit = (uint16_t)(1u << n);
  if (mx && my) {
    s.x_shift = mx - 1;
    s.y_shift = my - 1;
    s.left = s.x;
    s.top = s.y;
    s.right = s.x + (16 << s.x_shift);
    s.bottom = s.y + (16 << s.y_shift);
    s.left16 = s.left & ~15;
    s.right16 = s.right & ~15;
    g_asic.visible |= bit;
    // A sprite moved or resized during a line joins or leaves that line at once, without waiting
    // for AsicActiveSprites.
    if (g_asic.line >= s.top && g_asic.line < s.bottom)
      g_asic.on_line |= bit;
    else
      g_asic.on_line &= (uint16_t)~bit;
  } else {
    g_asic.visible &= (uint16_t)~bit;
    g_asic.on_line &= (uint16_t)~bit;
  }
}

uint8_t DcsrReadBack() { return g_asic.dcsr; }

// All 16 bytes of the DMA area read as DCSR. Reads see the page itself, so a change to dcsr shows
// only after this call.
void RefreshDmaReadBack() {
  if (g_asic.page) memset(g_asic.page + PAGE_DMA, DcsrReadBack(), 16);
}

void ResetDmaChannel(int c) { memset(&g_asic.dma[c], 0, sizeof g_asic.dma[c]); }

// The interrupt the ASIC puts on the bus: the raster interrupt first, then the DMA channels
// 2, 1 and 0.
uint8_t InterruptVector() {
  // The source replaces the low three bits of IVR: with 0x51 the raster interrupt gives 0x56, and
  // channels 2, 1 and 0 give 0x50, 0x52 and 0x54. Channel 0 is the untested last case, so callers
  // make sure that some flag is set.
  const uint8_t base = (uint8_t)(g_asic.ivr & 0xF8);
  if (g_asic.dcsr & DCSR_RASTER) return (uint8_t)(base | 6);
  if (g_asic.dcsr & 0x10) return base;
  if (g_asic.dcsr & 0x20) return (uint8_t)(base | 2);
  return (uint8_t)(base | 4);
}

void RaisePendingDma() {
  if (g_asic.dcsr & 0x70) {
    Z80SetBusVector(InterruptVector());
    Z80RaiseInt();
  }
}

// DCSR interrupt flag of channel c: channel 0 bit 6, 1 bit 5, 2 bit 4.
inline uint8_t DmaFlag(int c) { return (uint8_t)(0x40 >> c); }

void DmaLoad(uint16_t word) {
  // The program may have selected a register and not yet accessed it, so its selection is put
  // back. The word 0x015A writes 0x5A to register 1.
  const int previous = PsgGetSelected();
  PsgSelectRegister((uint8_t)((word >> 8) & 15));
  PsgWriteRegister((uint8_t)word);
  PsgSelectRegister((uint8_t)previous);
}

void DmaStepChannel(int c) {
  DmaChannel &ch = g_asic.dma[c];
  if (ch.pausing) {
    if (ch.prescale_count) {
      ch.prescale_count--;
      return;
    }
    ch.prescale_count = ch.prescaler;
    if (ch.pause_count) {
      ch.pause_count--;
      return;
    }
    // No return here: the line that ends the pause also fetches the next instruction.
    ch.pausing = 0;
  }
  // Instructions are words at even addresses; after 0xFFFE the address wraps to 0.
  const uint16_t word = ReadBaseRamWord((uint16_t)(ch.address & 0xFFFE));
  ch.address = (uint16_t)((ch.address & 0xFFFE) + 2);
  if ((word & 0x7000) == 0) {
    DmaLoad(word);
    return;
  }
  // Bits 12-14 are tested one by one, so a single word can combine PAUSE, REPEAT and the control
  // group; the first two share the same n.
  const int n = word & 0x0FFF;
  if (word & 0x1000) {
    // PAUSE n waits n prescaled lines in all; PAUSE 0 and 1 do not wait.
    if (n > 1) {
      ch.pausing = 1;
      ch.pause_count = (uint16_t)(n - 1);
      ch.prescale_count = ch.prescaler;
    }
  }
  if (word & 0x2000) {
    ch.loop_count = (uint16_t)n;
    ch.loop_address = ch.address;
  }
  if (word & 0x4000) {
    // The count is of jumps back, not of passes: REPEAT 3 plays the body four times. With the
    // count at 0, LOOP falls through to the next instruction.
    if ((word & 0x0001) && ch.loop_count) {
      ch.address = ch.loop_address;
      ch.loop_count--;
    }
    if (word & 0x0010) g_asic.dcsr |= DmaFlag(c);
    // STOP clears only the enable. The address stays just past it, so a DCSR write that sets the
    // bit again continues from there.
    if (word & 0x0020) g_asic.dcsr &= (uint8_t)~(1u << c);
  }
}

void WriteDmaArea(int p, uint8_t v) {
  if (p == 0x0F) {
    // A 1 written to bits 4-6 clears that interrupt flag, and a 0 leaves it. With all three flags
    // set, writing 0x31 leaves dcsr at 0x41.
    g_asic.dcsr &= (uint8_t)~(v & 0x70);
    // A channel whose enable is written as 0 loses its address, prescaler and loop state, even if
    // it was already off.
    for (int c = 0; c < ASIC_DMA_CHANNELS; c++)
      if (!(v & (1 << c))) ResetDmaChannel(c);
    g_asic.dcsr = (uint8_t)((g_asic.dcsr & 0xF8) | (v & 7));
  } else {
    // 0x6C0C-0x6C0E name no channel.
    const int c = (p >> 2) & 3;
    if (c < ASIC_DMA_CHANNELS) {
      DmaChannel &ch = g_asic.dma[c];
      switch (p & 3) {
        case 0: ch.address = (uint16_t)((ch.address & 0xFF00) | (v & 0xFE)); break;
        case 1: ch.address = (uint16_t)((ch.address & 0x00FF) | v << 8); break;
        case 2: ch.prescaler = v; break;
        default: break;
      }
    }
  }
  RefreshDmaReadBack();
}

void WriteSpriteAttribute(int p, uint8_t v) {
  const int n = (p >> 3) & 15, offset = p & 7;
  uint8_t *rec = g_asic.page + PAGE_SPRITE_ATTRS + 8 * n;
  Sprite &s = g_asic.sprite[n];
  if (offset < 4) {
    uint16_t *field = offset < 2 ? &s.x : &s.y;
    const int shift = (offset & 1) * 8;
    const uint16_t value = (uint16_t)((*field & ~(0xFF << shift)) | v << shift);
    // Position bytes also appear four addresses higher, where the magnification is written.
    rec[offset + 4] = v;
    if (value != *field) {
      *field = value;
      UpdateSpriteWindow(n);
    }
  } else {
    const uint8_t m = v & 15;
    // The magnification cannot be read back: the page keeps showing the position byte. All four
    // addresses from offset 4 set it.
    rec[offset] = rec[offset - 4];
    if (m != s.magnification) {
      s.magnification = m;
      UpdateSpriteWindow(n);
    }
  }
}

void WriteRegister(int r, uint8_t v) {
  switch (r) {
    case 0: g_asic.pri = v; break;
    case 1:
      g_asic.splt = v;
      CrtcCheckSplit();
      break;
    case 2: g_asic.ssa = (uint16_t)((g_asic.ssa & 0x00FF) | v << 8); break;
    case 3: g_asic.ssa = (uint16_t)((g_asic.ssa & 0xFF00) | v); break;
    case 4:
      g_asic.sscr = v;
      SetRendererScroll(v & 15);
      CrtcSetAsicScroll(v);
      break;
    case 5: g_asic.ivr = v; break;
    default: break;
  }
}

}  // namespace

// ---- start-up, tear-down, reset ----------------------------------------------------------

int AsicInit(void) {
  // Frees the page of an earlier start before the memset would lose its pointer.
  AsicFree();
  memset(&g_asic, 0, sizeof g_asic);
  g_asic.page = (uint8_t *)malloc(ASIC_PAGE_SIZE);
  if (!g_asic.page) return 0;
  memset(g_asic.page, EMPTY_BYTE, ASIC_PAGE_SIZE);
  BuildColourTables();
  g_asic.table = g_colour_table;
  memcpy(g_asic.analogue, kAnalogueStart, sizeof g_asic.analogue);
  g_asic.unlock_state = 1;
  return 1;
}

void AsicFree(void) {
  free(g_asic.page);
  g_asic.page = nullptr;
  g_asic.flags = 0;
  g_asic.mapped = 0;
}

void AsicReset(void) {
  if (!g_asic.page) return;
  // Magnification 0 hides a sprite; its position and pixels survive the reset.
  for (int n = 0; n < ASIC_SPRITES; n++) AsicPageWrite((uint16_t)(0x6004 + 8 * n), 0);
  g_asic.visible = g_asic.on_line = 0;
  AsicPageWrite(0x6800, 0);
  AsicPageWrite(0x6801, 0);
  AsicPageWrite(0x6804, 0);
  // With bit 0 set, an acknowledge leaves the DMA flags pending.
  g_asic.ivr |= 1;
  AsicPageWrite(0x6C0F, 0);
  // The value written is ignored: each write copies the current analogue input into the page.
  for (int i = 0; i < 8; i++) AsicPageWrite((uint16_t)(0x6808 + i), 0xFF);
  g_asic.flags &= ~UNLOCKED;
  g_asic.rmr2 = 0;
  g_asic.mapped = 0;
  MachineInstallBus(0);
  SelectRenderPath(1);
  g_asic.unlock_state = 1;
  g_asic.unlock_position = 0;
  // The DCSR write above cleared the enables but cannot clear flags with a 0, so they are dropped
  // here.
  g_asic.dcsr &= 0x0F;
  RefreshDmaReadBack();
  CrtcSetAsicScroll(0);
  // The CPC+ draws every pen from the palette as the page holds it.
  if (GetMachineFamily() == MACHINE_FAMILY_PLUS)
    for (int e = 0; e < 32; e++) SendPaletteEntry(e);
}

// ---- unlock ----------------------------------------------------------------------------------

void AsicUnlockStep(uint8_t v) {
  // State 1 waits for a non-zero value, 2 for a 0, 5 for the 0xFF after it, 3 matches the table
  // and 4 takes the deciding last value.
  switch (g_asic.unlock_state) {
    case 1:
      if (v) g_asic.unlock_state = 2;
      break;
    case 2:
      if (v == 0) g_asic.unlock_state = 5;
      break;
    case 5:
      if (v == 0xFF) {
        g_asic.unlock_state = 3;
        g_asic.unlock_position = 1;
      } else if (v) {
        g_asic.unlock_state = 2;
      }
      break;
    case 3:
      if (v == 0) {
        g_asic.unlock_state = 5;
      } else if (v == kUnlockSequence[g_asic.unlock_position]) {
        // The complete table locks the ASIC first; only 0xEE as the next value unlocks it. The
        // same sequence with another ending is therefore how a program locks it again.
        if (++g_asic.unlock_position == 14) {
          AsicEnable(0);
          g_asic.unlock_state = 4;
        }
      } else {
        g_asic.unlock_position = 0;
        g_asic.unlock_state = 2;
      }
      break;
    case 4:
      if (v == 0xEE) {
        AsicEnable(1);
        g_asic.unlock_state = 2;
      } else {
        g_asic.unlock_state = v ? 2 : 1;
      }
      break;
    default:
      g_asic.unlock_state = 1;
      break;
  }
}

void AsicEnable(int on) {
  if (on)
    g_asic.flags |= UNLOCKED;
  else
    g_asic.flags &= ~UNLOCKED;
  SelectRenderPath(on ? 2 : 1);
}

int IsAsicUnlocked(void) { return g_asic.flags & UNLOCKED; }
int GetAsicUnlockState(void) { return g_asic.unlock_state; }

// ---- register page -------------------------------------------------------------------------

void AsicPageWrite(uint16_t address, uint8_t v) {
  if (!g_asic.page || address < 0x4000 || address >= 0x8000) return;
  const int p = address - 0x4000;
  // Each branch below must leave in *b what a later read should return.
  uint8_t *b = g_asic.page + p;
  *b = v;
  if (p < 0x1000) {
    *b = v & 15;
  } else if (p >= PAGE_SPRITE_ATTRS && p < PAGE_SPRITE_ATTRS + 0x80) {
    WriteSpriteAttribute(p - PAGE_SPRITE_ATTRS, v);
  } else if (p >= PAGE_PALETTE && p < PAGE_PALETTE + 0x40) {
    if (p & 1) *b = v & 15;
    SendPaletteEntry((p - PAGE_PALETTE) >> 1);
  } else if (p >= PAGE_REGISTERS && p < PAGE_REGISTERS + 8) {
    WriteRegister(p - PAGE_REGISTERS, v);
  } else if (p >= PAGE_ANALOGUE && p < PAGE_ANALOGUE + 8) {
    *b = g_asic.analogue[p - PAGE_ANALOGUE];
  } else if (p >= PAGE_DMA && p < PAGE_DMA + 16) {
    WriteDmaArea(p - PAGE_DMA, v);
  } else {
    *b = EMPTY_BYTE;
  }
}

uint8_t *AsicGetPage(void) { return g_asic.page; }
int IsAsicPageMapped(void) { return g_asic.mapped && g_asic.page; }

int AsicGateArrayHook(uint8_t v) {
  // Once unlocked, values 0xA0-0xBF go to RMR2; 0x80-0x9F still reach the gate array as mode/ROM
  // writes.
  if (!(g_asic.flags & UNLOCKED) || (v & 0xE0) != 0xA0) return 0;
  AsicSetRmr2(v);
  return 1;
}

void AsicSetRmr2(uint8_t v) {
  g_asic.rmr2 = v;
  // Positions 0-2 put the lower ROM at 0x0000, 0x4000 or 0x8000; 3 maps the register page and puts
  // the ROM at 0x0000. 0xAE thus places cartridge page 6 at 0x4000.
  const int position = (v >> 3) & 3;
  g_asic.mapped = position == 3;
  MachineInstallBus(g_asic.mapped);
  SetLowerRom(CartridgeGetPage(v & 7), g_asic.mapped ? 0 : 2 * position);
  RecomputeMemoryMap();
}

void AsicBuildRomMap(uint8_t *map[256]) {
  // ROM numbers from 128 select pages directly, repeating every 32: 131 gives page 3 and 160 page
  // 0. Lower numbers give page 1, except 7.
  for (int n = 0; n < 256; n++) map[n] = CartridgeGetPage(n < 128 ? 1 : (n & 0x1F));
  map[7] = CartridgeGetPage(3);
}

// ---- palette -------------------------------------------------------------------------------

void AsicSetPenFromGateArray(int pen, int hardware_colour) {
  if (!g_asic.page || pen < 0 || pen > 16) return;
  const uint16_t c = kHardwareColour12[hardware_colour & 31];
  uint8_t *p = g_asic.page + PAGE_PALETTE + 2 * pen;
  p[0] = (uint8_t)c;
  p[1] = (uint8_t)(c >> 8);
  SendPaletteEntry(pen);
}

void AsicSetMonitorColours(int monitor) {
  g_asic.table = monitor == 1 || monitor == 2 ? g_grey_table : g_colour_table;
  if (GetMachineFamily() != MACHINE_FAMILY_PLUS) return;
  for (int e = 0; e < 32; e++) SendPaletteEntry(e);
}

void AsicGetPaletteRgb(int entry, uint8_t *red, uint8_t *green, uint8_t *blue) {
  const int c = g_asic.page ? Colour12(entry & 31) : 0;
  if (red) *red = (uint8_t)((c >> 4) & 15);
  if (green) *green = (uint8_t)((c >> 8) & 15);
  if (blue) *blue = (uint8_t)(c & 15);
}

// ---- per-line work and sprites -------------------------------------------------------------

void AsicLineUpdate(int vc, int ra) {
  if (!(g_asic.flags & UNLOCKED)) return;
  if (g_asic.pri != 0 && vc == (g_asic.pri >> 3) && ra == (g_asic.pri & 7))
    AsicRaiseRasterInterrupt();
  for (int c = 0; c < ASIC_DMA_CHANNELS; c++)
    if (g_asic.dcsr & (1 << c)) DmaStepChannel(c);
  RefreshDmaReadBack();
  // Repeated on each line while a flag is pending, so a DMA interrupt left after an acknowledge is
  // raised again with its own vector.
  if (g_asic.dcsr & 0xF0) {
    Z80SetBusVector(InterruptVector());
    Z80RaiseInt();
  }
}

void AsicActiveSprites(int line) {
  g_asic.line = line;
  uint16_t on = 0;
  for (int n = 0; n < ASIC_SPRITES; n++) {
    const Sprite &s = g_asic.sprite[n];
    if ((g_asic.visible >> n & 1) && line >= s.top && line < s.bottom) on |= (uint16_t)(1u << n);
  }
  g_asic.on_line = on;
}

int AsicGetCurrentLine(void) { return g_asic.line; }

// Sprites are taken from 0 upwards and a position once covered is not drawn again, so the lower
// number lies in front.
unsigned AsicSpritePixel(int line, int column, uint8_t pens[16]) {
  unsigned uncovered = 0xFFFF;
  if (!g_asic.visible || !g_asic.on_line) return uncovered;
  const int x = column * 16;
  for (int n = 0; n < ASIC_SPRITES && uncovered; n++) {
    if (!(g_asic.on_line >> n & 1)) continue;
    const Sprite &s = g_asic.sprite[n];
    if (x < s.left16 || x >= s.right) continue;
    int start = 0, offset = x - s.left;
    // In the character that holds the left edge, drawing starts inside it. A sprite at X 40 starts
    // at position 8 of column 2; in column 3 the offset is 8, so position 0 shows sprite column 8
    // at normal size.
    if (x <= s.left) {
      start = s.left & 15;
      offset = 0;
    }
    const int row = (line - s.top) >> s.y_shift;
    // on_line was worked out for the line given to AsicActiveSprites, which need not be the one
    // passed here.
    if (row < 0 || row > 15) continue;
    const uint8_t *pixels = g_asic.page + PAGE_SPRITE_PIXELS + 256 * n + 16 * row;
    for (int j = start; j < 16; j++) {
      if (!(uncovered >> j & 1)) continue;
      const int f = (j + offset - start) >> s.x_shift;
      if (f >= 16) break;
      const uint8_t nibble = pixels[f] & 15;
      if (nibble) {
        pens[j] = (uint8_t)(16 + nibble);
        uncovered &= ~(1u << j);
      }
    }
  }
  return uncovered;
}

// ---- interrupts ------------------------------------------------------------------------------

void AsicOnInterruptAck(void) {
  if (g_asic.dcsr & DCSR_RASTER) {
    AsicClearRasterInterrupt();
  } else if (!(g_asic.ivr & 1)) {
    // Goes from channel 2 to channel 0, the order InterruptVector uses, so the flag cleared is the
    // one whose vector was on the bus.
    for (int bit = 0x10; bit <= 0x40; bit <<= 1)
      if (g_asic.dcsr & bit) {
        g_asic.dcsr &= (uint8_t)~bit;
        break;
      }
  }
  RefreshDmaReadBack();
}

void AsicRaiseRasterInterrupt(void) {
  // Sets the flag and the vector only; AsicLineUpdate raises the Z80 interrupt after its DMA
  // steps.
  g_asic.dcsr |= DCSR_RASTER;
  Z80SetBusVector(InterruptVector());
  RefreshDmaReadBack();
}

void AsicClearRasterInterrupt(void) {
  g_asic.dcsr &= (uint8_t)~DCSR_RASTER;
  RefreshDmaReadBack();
  // DMA flags hidden behind the raster interrupt now get their own vector.
  RaisePendingDma();
}

// ---- getters and setters -------------------------------------------------------------------

uint8_t AsicGetPri(void) { return g_asic.pri; }
uint8_t AsicGetSplt(void) { return g_asic.splt; }
uint16_t AsicGetSsa(void) { return g_asic.ssa; }
uint8_t AsicGetSscr(void) { return g_asic.sscr; }
uint8_t AsicGetIvr(void) { return g_asic.ivr; }
uint8_t AsicGetRmr2(void) { return g_asic.rmr2; }
uint8_t AsicGetDcsr(void) { return g_asic.dcsr; }
uint16_t AsicGetSpriteX(int n) { return g_asic.sprite[n & 15].x; }
uint16_t AsicGetSpriteY(int n) { return g_asic.sprite[n & 15].y; }
uint8_t AsicGetSpriteMagnification(int n) { return g_asic.sprite[n & 15].magnification; }

uint8_t AsicGetSpritePixel(int n, int x, int y) {
  if (!g_asic.page) return 0;
  return g_asic.page[PAGE_SPRITE_PIXELS + 256 * (n & 15) + 16 * (y & 15) + (x & 15)] & 15;
}

uint16_t AsicGetDmaAddress(int c) {
  return (c >= 0 && c < ASIC_DMA_CHANNELS) ? g_asic.dma[c].address : 0;
}

uint8_t AsicGetDmaPrescaler(int c) {
  return (c >= 0 && c < ASIC_DMA_CHANNELS) ? g_asic.dma[c].prescaler : 0;
}

void AsicRestoreDcsr(uint8_t v) {
  // Only the enables go through the register write, since flags written as 1 would be cleared.
  // Channels left disabled are reset by it, so their addresses do not survive this call.
  AsicPageWrite(0x6C0F, (uint8_t)(v & 7));
  g_asic.dcsr = (uint8_t)((g_asic.dcsr & 0x0F) | (v & 0xF0));
  RefreshDmaReadBack();
}

void AsicSetAnalogueInput(int i, uint8_t v) {
  if (i >= 0 && i < 8) g_asic.analogue[i] = v;
}

uint8_t AsicGetAnalogueInput(int i) { return (i >= 0 && i < 8) ? g_asic.analogue[i] : 0xFF; }
