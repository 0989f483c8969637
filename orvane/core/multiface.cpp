// The Multiface (multiface.h). Owns its flags, the two ROM images, the ROM in use and its RAM
// with the shadow locations. Called by the port decoder (every OUT), the memory module (the
// overlay), the machine (start-up, reset, tear-down) and the host (ROM loading, enable, stop).
#include "multiface.h"

#include <cstdlib>
#include <cstring>

#include "devices.h"
#include "gatearray.h"
#include "memory.h"
#include "orvane_host.h"
#include "z80.h"

namespace {

// Shadow locations (Multiface addresses; the RAM starts at 0x2000).
enum {
  SHADOW_PPI_CONTROL = 0x37FF,
  SHADOW_UPPER_ROM = 0x3AAC,
  SHADOW_CRTC_SELECT = 0x3CFF,
  SHADOW_CRTC_REGS = 0x3DB0,
  SHADOW_INKS = 0x3F90,
  SHADOW_PEN_SELECT = 0x3FCF,
  SHADOW_BORDER = 0x3FD0,
  RAM_START = 0x2000
};

struct Multiface {
  int flags;
  int version;
  uint8_t *rom[2];  // 8 KB images, null until loaded
  uint8_t *in_use;
  uint8_t *ram;     // 16 KB, of which the first 8 KB are the Multiface RAM
};

Multiface g_mf;

inline void Shadow(int address, uint8_t value) {
  if (g_mf.ram) g_mf.ram[address - RAM_START] = value;
}
inline uint8_t ShadowOf(int address) { return g_mf.ram ? g_mf.ram[address - RAM_START] : 0; }

}  // namespace

int MultifaceInit(void) {
  MultifaceFree();
  g_mf.ram = (uint8_t *)calloc(1, MULTIFACE_RAM_SIZE);
  return g_mf.ram != nullptr;
}

void MultifaceFree(void) {
  free(g_mf.rom[0]);
  free(g_mf.rom[1]);
  free(g_mf.ram);
  memset(&g_mf, 0, sizeof g_mf);
}

int MultifaceLoadRom(int version, const char *path) {
  version = version ? 1 : 0;
  const int bit = version ? MULTIFACE_PLUS_ROM : MULTIFACE_CPC_ROM;
  g_mf.flags &= ~bit;
  uint8_t *data = nullptr;
  uint32_t length = 0;
  int owned = 0;
  int ok = 0;
  if (HostLoadFile(path, &data, &length, &owned)) {
    if (!g_mf.rom[version]) g_mf.rom[version] = (uint8_t *)malloc(MULTIFACE_ROM_SIZE);
    if (g_mf.rom[version]) {
      // A short file fills only its own bytes; the rest reads as an empty socket.
      memset(g_mf.rom[version], 0xFF, MULTIFACE_ROM_SIZE);
      const uint32_t n = length < (uint32_t)MULTIFACE_ROM_SIZE ? length : (uint32_t)MULTIFACE_ROM_SIZE;
      memcpy(g_mf.rom[version], data, n);
      g_mf.flags |= bit;
      ok = 1;
    }
    if (owned) FreeIfNotNull(data);
  }
  MultifaceSelectVersion(g_mf.version);
  return ok;
}

int IsMultifaceRomLoaded(int version) {
  return (g_mf.flags & (version ? MULTIFACE_PLUS_ROM : MULTIFACE_CPC_ROM)) != 0;
}

void SetMultifaceEnabled(int on) {
  if (on)
    g_mf.flags |= MULTIFACE_ENABLED;
  else
    g_mf.flags &= ~MULTIFACE_ENABLED;
  MultifaceSelectVersion(g_mf.version);
}

int IsMultifaceEnabled(void) { return (g_mf.flags & MULTIFACE_ENABLED) != 0; }

void MultifaceSelectVersion(int version) {
  g_mf.version = version ? 1 : 0;
  if ((g_mf.flags & MULTIFACE_ENABLED) && g_mf.ram && IsMultifaceRomLoaded(g_mf.version)) {
    g_mf.flags |= MULTIFACE_ACTIVE;
    g_mf.in_use = g_mf.rom[g_mf.version];
  } else {
    g_mf.flags &= ~MULTIFACE_ACTIVE;
    g_mf.in_use = nullptr;
  }
}

int GetMultifaceFlags(void) { return g_mf.flags; }

void MultifaceSetPaged(int on) {
  if (on)
    g_mf.flags |= MULTIFACE_PAGED;
  else
    g_mf.flags &= ~MULTIFACE_PAGED;
  RecomputeMemoryMap();
}

void MultifaceReset(int version) {
  MultifaceSelectVersion(version);
  g_mf.flags &= ~(MULTIFACE_RUNNING | MULTIFACE_PAGED);
  RecomputeMemoryMap();
}

void MultifaceStop(void) {
  if (!(g_mf.flags & MULTIFACE_ACTIVE) || (g_mf.flags & MULTIFACE_RUNNING)) return;
  g_mf.flags |= MULTIFACE_RUNNING | MULTIFACE_PAGED;
  RecomputeMemoryMap();
  Z80Nmi();
  // Straight to the gate array, not through a port: the shadow keeps the program's own value.
  GateArrayWrite(0x89);
}

void MultifacePortWrite(uint16_t port, uint8_t value) {
  if (!(g_mf.flags & MULTIFACE_ACTIVE)) return;
  if ((port & 0xFFFD) == 0xFEE8) {
    MultifaceSetPaged(port == 0xFEE8);
    return;
  }
  switch (port >> 8) {
    case 0xBC: Shadow(SHADOW_CRTC_SELECT, value); return;
    case 0xBD: Shadow(SHADOW_CRTC_REGS + (ShadowOf(SHADOW_CRTC_SELECT) & 15), value); return;
    case 0xDF: Shadow(SHADOW_UPPER_ROM, value); return;
    case 0xF7: Shadow(SHADOW_PPI_CONTROL, value); return;
    case 0x7F:
      if ((value & 0xC0) == 0x40) {
        const uint8_t pen = ShadowOf(SHADOW_PEN_SELECT);
        Shadow((pen & 0x10) ? SHADOW_BORDER : SHADOW_INKS + (pen & 15), value);
      } else {
        // Pen select, mode/ROM and RAM configuration land 16 bytes apart.
        Shadow(SHADOW_PEN_SELECT + 16 * (value >> 6), value);
      }
      return;
    default:
      return;
  }
}

void MultifaceMapOverlay(MemoryPage read[8], MemoryPage write[8]) {
  if (!(g_mf.flags & MULTIFACE_PAGED) || !g_mf.ram) return;
  // The overlay follows the lower-ROM enable in force at the gate array (after the stop button
  // that is 0x89, whatever the program's own last value in the shadow).
  if (GetModeRomValue() & 4) return;
  if (g_mf.in_use) read[0] = g_mf.in_use;
  read[1] = write[1] = g_mf.ram - RAM_START;
}

uint8_t *MultifaceGetRam(void) { return g_mf.ram; }
