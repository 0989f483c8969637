// CPC+ cartridges (cartridge.h). Owns the cartridge's file image and its 32 page pointers.
// Called by the machine start-up (the system cartridge), the host's cartridge commands, the
// memory module and the ASIC (lower ROM, BASIC, AMSDOS and the upper-ROM map) and the debugger.
#include "cartridge.h"

#include <cstring>

#include "machine.h"
#include "memory.h"
#include "orvane_host.h"
#include "riff.h"

namespace {

struct Cartridge {
  uint8_t *image;  // the whole file
  int owned;       // 1 when the core loaded it from a file and frees it
  uint8_t *page[CARTRIDGE_PAGES];  // null where the cartridge has no page
};

Cartridge g_cart;

uint32_t Le32(const uint8_t *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// The page number of a chunk "cb00" to "cb31", or -1 for any other chunk.
int PageOfChunk(const uint8_t *chunk) {
  if (chunk[0] != 'c' || chunk[1] != 'b') return -1;
  if (chunk[2] < '0' || chunk[2] > '9' || chunk[3] < '0' || chunk[3] > '9') return -1;
  const int n = (chunk[2] - '0') * 10 + (chunk[3] - '0');
  return n < CARTRIDGE_PAGES ? n : -1;
}

void ReleaseImage(uint8_t *image, int owned) {
  if (owned) FreeIfNotNull(image);
}

int LoadImage(const char *path, int change_machine) {
  uint8_t *data = nullptr;
  uint32_t length = 0;
  int owned = 0;
  if (!HostLoadFile(path, &data, &length, &owned)) {
    owned = 0;
    if (!HostLoadRomResource(path, &data, &length)) return 0;
  }
  if (!CartridgeValidate(data, length)) {
    ReleaseImage(data, owned);
    return 0;
  }
  CartridgeFree();
  g_cart.image = data;
  g_cart.owned = owned;
  int highest = 0;
  for (uint8_t *chunk = RiffFirstChunk(data); chunk < data + length; chunk = RiffNextChunk(chunk)) {
    const int n = PageOfChunk(chunk);
    if (n < 0) continue;
    g_cart.page[n] = RiffChunkData(chunk);
    if (n > highest) highest = n;
  }
  // Missing pages mirror the pages below the smallest power of two above the highest one.
  int span = 1;
  while (span <= highest) span <<= 1;
  for (int n = 0; n < CARTRIDGE_PAGES; n++)
    if (!g_cart.page[n]) g_cart.page[n] = g_cart.page[n & (span - 1)];
  if (change_machine) {
    if (GetMachineFamily() != MACHINE_FAMILY_PLUS)
      SetCpcType(CPC_TYPE_6128PLUS);
    else
      ResetMachine();
  }
  return 1;
}

}  // namespace

int CartridgeValidate(const uint8_t *data, uint32_t length) {
  if (!data || length < 12) return 0;
  if (memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "AMS!", 4) != 0) return 0;
  if (Le32(data + 4) != length - 8) return 0;
  if (!RiffChunksInside(data, length)) return 0;
  int has_page0 = 0;
  for (uint32_t at = 12; at < length; at += 8 + Le32(data + at + 4)) {
    const int n = PageOfChunk(data + at);
    if (n < 0) continue;
    if (Le32(data + at + 4) != CARTRIDGE_PAGE_SIZE) return 0;
    if (n == 0) has_page0 = 1;
  }
  return has_page0;
}

int CartridgeLoad(const char *path) { return LoadImage(path, 1); }

int InsertSystemCartridge(void) {
  HostSelectRomSet(HOST_ROMSET_CPCPLUS);
  const int ok = LoadImage("system.cpr", 1);
  HostSelectRomSet(HOST_ROMSET_NONE);
  return ok;
}

int LoadSystemCartridge(void) {
  HostSelectRomSet(HOST_ROMSET_CPCPLUS);
  const int ok = LoadImage("system.cpr", 0);
  HostSelectRomSet(HOST_ROMSET_NONE);
  return ok;
}

void CartridgeFree(void) {
  ReleaseImage(g_cart.image, g_cart.owned);
  memset(&g_cart, 0, sizeof g_cart);
}

int IsCartridgeLoaded(void) { return g_cart.image != nullptr; }

uint8_t *CartridgeGetPage(int n) {
  uint8_t *p = (n >= 0 && n < CARTRIDGE_PAGES) ? g_cart.page[n] : nullptr;
  return p ? p : GetEmptyRomBlock();
}
