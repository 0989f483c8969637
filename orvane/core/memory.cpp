// Memory and ROMs of the Orvane core. Owns the base RAM and the expansion banks, the 64
// RAM-configuration maps, the 8 KB read and write page tables (the Z80 fetches through the
// read pages directly), the machine ROM images, the upper-ROM map, the expansion-ROM slots and
// the RAM-ROM board. Called by the machine module (start-up, reset, tear-down, machine type),
// the gate array (paging), the Z80 (through the machine's bus table) and the host's settings.
#include "memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "asic.h"
#include "cartridge.h"
#include "gatearray.h"
#include "multiface.h"
#include "orvane_host.h"

namespace {

struct MachineRoms {
  uint8_t *amsdos;
  uint8_t *os[3];     // 464, 664, 6128
  uint8_t *basic[3];
  uint8_t *kcc_os;
  uint8_t *kcc_basic;
};

struct Memory {
  uint8_t *basic;          // the type's BASIC: upper-ROM numbers without a ROM of their own
  int ram_flags;
  uint8_t *expansion;      // one block for every allocated bank
  uint8_t *bank[32];
  uint32_t bank_mask;
  uint8_t *config[64][4];  // block pointers at 0x0000, 0x4000, 0x8000, 0xC000
  MemoryPage read[8];
  MemoryPage write[8];
  uint8_t *lower_rom;
  int lower_page;
  uint8_t *rom_map[256];
  uint8_t rom_writable[256];  // RAM-ROM banks with write enable
  int upper_selected;
  uint8_t *upper_rom;
  int upper_writable;
  uint8_t *slot[ROM_SLOT_COUNT];
  int slot_active[ROM_SLOT_COUNT];
  uint8_t *ramrom;         // 16 banks of 16 KB
  uint16_t ramrom_banks;   // banks switched on as upper ROMs
  int ramrom_flags;        // bit 0 RAM on, bit 1 write enable, bit 2 EPROM on
};

enum { RAMROM_ON = 1, RAMROM_WRITE = 2, RAMROM_EPROM = 4 };

uint8_t g_base_ram[0x10000];
Memory g_m;
MachineRoms g_roms;
char g_slot_name[96];
// What reads see where no ROM image exists (an empty socket).
uint8_t g_empty_rom[ROM_SIZE];

const uint8_t kConfigBanks[8][4] = {{0, 1, 2, 3}, {0, 1, 2, 7}, {4, 5, 6, 7}, {0, 3, 2, 7},
                                    {0, 4, 2, 3}, {0, 5, 2, 3}, {0, 6, 2, 3}, {0, 7, 2, 3}};

// Copies a ROM image into a new full-size block (the rest filled with 0xFF), so no later test
// or read can run past a short image.
uint8_t *CopyRom(const uint8_t *data, uint32_t length) {
  if (!data || length == 0) return nullptr;
  uint8_t *block = (uint8_t *)malloc(ROM_SIZE);
  if (!block) return nullptr;
  memset(block, 0xFF, ROM_SIZE);
  memcpy(block, data, length < (uint32_t)ROM_SIZE ? length : (uint32_t)ROM_SIZE);
  return block;
}

uint8_t *LoadMachineRom(const char *name) {
  uint8_t *data = nullptr;
  uint32_t length = 0;
  if (!HostLoadRomResource(name, &data, &length)) return nullptr;
  return CopyRom(data, length);
}

void FreeBlock(uint8_t **p) {
  free(*p);
  *p = nullptr;
}

void FreeMachineRoms() {
  FreeBlock(&g_roms.amsdos);
  for (int i = 0; i < 3; i++) {
    FreeBlock(&g_roms.os[i]);
    FreeBlock(&g_roms.basic[i]);
  }
  FreeBlock(&g_roms.kcc_os);
  FreeBlock(&g_roms.kcc_basic);
}

uint8_t *OrEmpty(uint8_t *rom) { return rom ? rom : g_empty_rom; }

void BuildConfigMaps() {
  uint8_t *base[4] = {g_base_ram, g_base_ram + 0x4000, g_base_ram + 0x8000, g_base_ram + 0xC000};
  for (int v = 0; v < 64; v++)
    for (int b = 0; b < 4; b++) g_m.config[v][b] = base[b];
  if ((g_m.ram_flags & RAM_EXPANSION_64K) && (g_m.bank_mask & 0xF) == 0xF) {
    for (int v = 0; v < 64; v++)
      for (int b = 0; b < 4; b++) {
        int k = kConfigBanks[v & 7][b];
        g_m.config[v][b] = k < 4 ? base[k] : g_m.bank[k - 4];
      }
  }
  if ((g_m.ram_flags & RAM_EXPANSION_256K) && (g_m.bank_mask & 0xFFFF0000u) == 0xFFFF0000u) {
    for (int v = 32; v < 64; v++) {
      int g = (v & 0x1F) >> 3;
      for (int b = 0; b < 4; b++) {
        int k = kConfigBanks[v & 7][b];
        g_m.config[v][b] = k < 4 ? base[k] : g_m.bank[16 + (k - 4) + 4 * g];
      }
    }
  }
}

int ValidRomImage(const uint8_t *block, uint32_t length) {
  if (length < 1 || length > ROM_SIZE) return 0;
  if ((block[0] & 0x7F) > 2) return 0;
  uint16_t names = (uint16_t)(block[4] | block[5] << 8);
  if (names < 0xC000) return 1;
  int seen_end = 0;
  for (uint32_t i = names & 0x3FFF; i < length; i++) {
    if (block[i] & 0x80) seen_end = 1;
    if (block[i] == 0 && seen_end) return 1;
  }
  return 0;
}

}  // namespace

// ---- memory bus, start-up, reset and tear-down ----------------------------------------------

uint8_t MemoryBusRead(uint16_t a) { return g_m.read[a >> 13][a]; }
void MemoryBusWrite(uint16_t a, uint8_t v) { g_m.write[a >> 13][a] = v; }
void MemoryAsicBusWrite(uint16_t a, uint8_t v) {
  g_m.write[a >> 13][a] = v;
  if ((a & 0xC000) == 0x4000) AsicPageWrite(a, v);
}

void SetLowerRom(uint8_t *image, int page) {
  g_m.lower_rom = image;
  g_m.lower_page = (page == 2 || page == 4) ? page : 0;
}

uint8_t *GetEmptyRomBlock(void) { return g_empty_rom; }

void MemoryInit(void) {
  memset(&g_m, 0, sizeof g_m);
  memset(g_empty_rom, 0xFF, sizeof g_empty_rom);
  g_m.ramrom = (uint8_t *)calloc(16, ROM_SIZE);
  g_m.ramrom_banks = 0xFFFF;
  memset(g_base_ram, 0, sizeof g_base_ram);
}

void MemoryReset(void) { g_m.lower_page = 0; }

int LoadMachineRoms(void) {
  HostSelectRomSet(HOST_ROMSET_AMSDOS);
  g_roms.amsdos = LoadMachineRom("amsdos.rom");
  for (int i = 0; i < 3; i++) {
    HostSelectRomSet(HOST_ROMSET_CPC464 + i);
    g_roms.basic[i] = LoadMachineRom("basic.rom");
    g_roms.os[i] = LoadMachineRom("os.rom");
  }
  HostSelectRomSet(HOST_ROMSET_KCC);
  g_roms.kcc_basic = LoadMachineRom("kccbas.rom");
  g_roms.kcc_os = LoadMachineRom("kccos.rom");
  HostSelectRomSet(HOST_ROMSET_NONE);
  if (!g_roms.amsdos) return 0;
  for (int i = 0; i < 3; i++)
    if (!g_roms.os[i] || !g_roms.basic[i]) return 0;
  return 1;
}

int HasMachineRoms(int type) {
  switch (type) {
    case CPC_TYPE_464:
    case CPC_TYPE_664:
    case CPC_TYPE_6128:
      return g_roms.os[type] && g_roms.basic[type];
    case CPC_TYPE_KCC:
      return g_roms.kcc_os && g_roms.kcc_basic;
    default:
      return IsCartridgeLoaded();  // the CPC+ runs from its cartridge
  }
}

void SelectMachineRoms(int type) {
  switch (type) {
    case CPC_TYPE_464:
    case CPC_TYPE_664:
    case CPC_TYPE_6128:
      g_m.lower_rom = g_roms.os[type];
      g_m.basic = g_roms.basic[type];
      break;
    case CPC_TYPE_KCC:
      g_m.lower_rom = g_roms.kcc_os;
      g_m.basic = g_roms.kcc_basic;
      break;
    default:
      // The CPC+: cartridge page 0 is the lower ROM and page 1 BASIC (page 3, AMSDOS, comes
      // through the ASIC's ROM map).
      g_m.lower_rom = CartridgeGetPage(0);
      g_m.basic = CartridgeGetPage(1);
      break;
  }
}

void MemoryFree(void) {
  FreeBlock(&g_m.ramrom);
  FreeExpansionRoms();
  FreeBlock(&g_m.expansion);
  memset(g_m.bank, 0, sizeof g_m.bank);
  g_m.bank_mask = 0;
  FreeMachineRoms();
  g_m.lower_rom = nullptr;
  g_m.upper_rom = nullptr;
  g_m.basic = nullptr;
  memset(g_m.rom_map, 0, sizeof g_m.rom_map);
}

// ---- ROM map --------------------------------------------------------------------------------

void RebuildRomMap(void) {
  uint8_t *basic = OrEmpty(g_m.basic);
  uint8_t *amsdos = OrEmpty(g_roms.amsdos);
  const int plus = GetMachineFamily() == MACHINE_FAMILY_PLUS;
  for (int n = 0; n < 256; n++) g_m.rom_writable[n] = 0;
  if (plus) {
    AsicBuildRomMap(g_m.rom_map);
  } else {
    for (int n = 0; n < 256; n++) g_m.rom_map[n] = basic;
    g_m.rom_map[7] = amsdos;
  }
  for (int n = 0; n < 16; n++) {
    if (g_m.slot[n] && g_m.slot_active[n])
      g_m.rom_map[n] = g_m.slot[n];
    else if (n != 0 && n != 7)
      g_m.rom_map[n] = g_m.rom_map[0];
  }
  if ((g_m.ramrom_flags & RAMROM_ON) && g_m.ramrom) {
    for (int n = 0; n < 16; n++)
      if (g_m.ramrom_banks & (1u << n)) {
        g_m.rom_map[n] = g_m.ramrom + n * ROM_SIZE;
        g_m.rom_writable[n] = (g_m.ramrom_flags & RAMROM_WRITE) ? 1 : 0;
      }
  }
  g_m.upper_rom = g_m.rom_map[g_m.upper_selected & 0xFF];
  g_m.upper_writable = g_m.rom_writable[g_m.upper_selected & 0xFF];
  RecomputeMemoryMap();
}

// The frontend's rule (frontend/amsdos.cpp), kept here as well since the core links no part of
// the frontend: at least 128 bytes, and the low 16 bits of the sum of bytes 0 to 66 equal the
// little-endian word at offset 67.
int AmsdosHeaderValid(const uint8_t *data, uint32_t size) {
  if (!data || size < AMSDOS_HEADER_BYTES) return 0;
  uint32_t sum = 0;
  for (int i = 0; i < 67; i++) sum += data[i];
  return (sum & 0xFFFF) == (uint32_t)(data[67] | data[68] << 8);
}

// ---- memory -------------------------------------------------------------------------------

void SetRamExpansion(int flags) {
  uint32_t mask = 0;
  if (flags & RAM_EXPANSION_64K) mask |= 0x0000000Fu;
  if (flags & RAM_EXPANSION_256K) mask |= 0xFFFF0000u;
  g_m.ram_flags = flags & 7;
  if (mask != g_m.bank_mask || (mask && !g_m.expansion)) {
    FreeBlock(&g_m.expansion);
    memset(g_m.bank, 0, sizeof g_m.bank);
    g_m.bank_mask = 0;
    int count = 0;
    for (int b = 0; b < 32; b++)
      if (mask & (1u << b)) count++;
    if (count) g_m.expansion = (uint8_t *)calloc((size_t)count, ROM_SIZE);
    if (g_m.expansion) {
      int k = 0;
      for (int b = 0; b < 32; b++)
        if (mask & (1u << b)) g_m.bank[b] = g_m.expansion + (size_t)(k++) * ROM_SIZE;
      g_m.bank_mask = mask;
    }
  }
  BuildConfigMaps();
  RecomputeMemoryMap();
}

int GetRamExpansion(void) { return g_m.ram_flags; }

void RecomputeMemoryMap(void) {
  uint8_t *const *cfg = g_m.config[GetRamConfiguration() & 63];
  if (!cfg[0]) return;  // before the start-up built the maps
  const int mode_rom = GetModeRomValue();
  for (int b = 0; b < 4; b++) {
    MemoryPage p = cfg[b] - b * 0x4000;
    g_m.read[2 * b] = g_m.read[2 * b + 1] = p;
    g_m.write[2 * b] = g_m.write[2 * b + 1] = p;
  }
  if (!(mode_rom & 8) && g_m.upper_rom) {
    MemoryPage p = g_m.upper_rom - 0xC000;
    g_m.read[6] = g_m.read[7] = p;
    if (g_m.upper_writable) g_m.write[6] = g_m.write[7] = p;
  }
  if (IsAsicPageMapped()) {
    MemoryPage p = AsicGetPage() - 0x4000;
    g_m.read[2] = g_m.read[3] = p;
    g_m.write[2] = g_m.write[3] = p;
  }
  if (!(mode_rom & 4)) {
    uint8_t *lower = OrEmpty(g_m.lower_rom);
    MemoryPage p = lower - g_m.lower_page * 0x2000;
    g_m.read[g_m.lower_page] = g_m.read[g_m.lower_page + 1] = p;
  }
  MultifaceMapOverlay(g_m.read, g_m.write);
  BusSetReadPages(g_m.read);
}

MemoryPage const *GetWritePages(void) { return g_m.write; }

uint8_t ReadMemory(uint16_t a) { return g_m.read[0] ? g_m.read[a >> 13][a] : 0xFF; }
void WriteMemory(uint16_t a, uint8_t v) { BusGet()->write(a, v); }
uint8_t ReadBaseRam(uint16_t a) { return g_base_ram[a]; }
uint16_t ReadBaseRamWord(uint16_t a) {
  return (uint16_t)(g_base_ram[a] | g_base_ram[(uint16_t)(a + 1)] << 8);
}
const uint8_t *GetBaseRam(void) { return g_base_ram; }
uint8_t *GetExpansionBank(int bank) { return (bank >= 0 && bank < 32) ? g_m.bank[bank] : nullptr; }

// ---- ROMs -----------------------------------------------------------------------------------

void SelectUpperRom(int n) {
  g_m.upper_selected = n;
  g_m.upper_rom = g_m.rom_map[n & 0xFF];
  g_m.upper_writable = g_m.rom_writable[n & 0xFF];
  RecomputeMemoryMap();
}

int GetSelectedUpperRom(void) { return g_m.upper_selected; }

int LoadExpansionRom(const char *path, int slot) {
  if (slot < 0 || slot >= ROM_SLOT_COUNT) return 0;
  FreeExpansionRom(slot);
  uint8_t *data = nullptr;
  uint32_t length = 0;
  int owned = 0;
  if (!HostLoadFile(path, &data, &length, &owned)) return 0;
  const uint8_t *image = data;
  uint32_t size = length;
  // A file with more than its header behind a valid AMSDOS header holds the image after it.
  if (length > AMSDOS_HEADER_BYTES && AmsdosHeaderValid(data, length)) {
    image += AMSDOS_HEADER_BYTES;
    size -= AMSDOS_HEADER_BYTES;
  }
  uint8_t *block = nullptr;
  if (size >= 1 && size <= ROM_SIZE) {
    block = CopyRom(image, size);
    if (block && !ValidRomImage(block, size)) FreeBlock(&block);
  }
  if (owned) FreeIfNotNull(data);
  if (!block) return 0;
  g_m.slot[slot] = block;
  g_m.slot_active[slot] = 1;
  RebuildRomMap();
  return 1;
}

void SetRomSlotActive(int slot, int active) {
  if (slot < 0 || slot >= ROM_SLOT_COUNT) return;
  g_m.slot_active[slot] = active ? 1 : 0;
  RebuildRomMap();
}

int IsRomSlotActive(int slot) {
  return (slot >= 0 && slot < ROM_SLOT_COUNT) ? g_m.slot_active[slot] : 0;
}

const uint8_t *GetRomSlotImage(int slot) {
  return (slot >= 0 && slot < ROM_SLOT_COUNT) ? g_m.slot[slot] : nullptr;
}

const char *RomSlotName(int slot) {
  const uint8_t *rom = GetRomSlotImage(slot);
  if (!rom) return "EMPTY SLOT";
  size_t at = (size_t)((rom[4] | rom[5] << 8) & 0x3FFF);
  size_t n = 0;
  // The first name of the name table ends with the byte that has bit 7 set; the text stops at
  // the block's end and leaves room for the version.
  while (at < ROM_SIZE && n < sizeof g_slot_name - 16) {
    uint8_t c = rom[at++];
    char ch = (char)(c & 0x7F);
    g_slot_name[n++] = (ch >= 0x20 && ch < 0x7F) ? ch : '?';
    if (c & 0x80) break;
  }
  snprintf(g_slot_name + n, sizeof g_slot_name - n, " [v%1x.%01x%01x]", rom[1], rom[2], rom[3]);
  return g_slot_name;
}

void FreeExpansionRom(int slot) {
  if (slot < 0 || slot >= ROM_SLOT_COUNT) return;
  FreeBlock(&g_m.slot[slot]);
  g_m.slot_active[slot] = 0;
  RebuildRomMap();
}

void ClearRomSlots(void) {
  for (int s = 0; s < ROM_SLOT_COUNT; s++) {
    FreeBlock(&g_m.slot[s]);
    g_m.slot_active[s] = 0;
  }
  RebuildRomMap();
}

void FreeExpansionRoms(void) {
  for (int s = 0; s < ROM_SLOT_COUNT; s++) {
    FreeBlock(&g_m.slot[s]);
    g_m.slot_active[s] = 0;
  }
}

// ---- RAM-ROM ----------------------------------------------------------------------------------

static void SetRamRomFlag(int flag, int on) {
  if (on)
    g_m.ramrom_flags |= flag;
  else
    g_m.ramrom_flags &= ~flag;
  RebuildRomMap();
}

void SetRamRomOn(int on) { SetRamRomFlag(RAMROM_ON, on); }
int IsRamRomOn(void) { return (g_m.ramrom_flags & RAMROM_ON) != 0; }
void SetRamRomWriteEnable(int on) { SetRamRomFlag(RAMROM_WRITE, on); }
int IsRamRomWriteEnabled(void) { return (g_m.ramrom_flags & RAMROM_WRITE) != 0; }
void SetRamRomEpromOn(int on) { SetRamRomFlag(RAMROM_EPROM, on); }
int IsRamRomEpromOn(void) { return (g_m.ramrom_flags & RAMROM_EPROM) != 0; }

void SetRamRomBank(int bank, int on) {
  if (bank < 0 || bank > 15) return;
  if (on)
    g_m.ramrom_banks |= (uint16_t)(1u << bank);
  else
    g_m.ramrom_banks &= (uint16_t)~(1u << bank);
  RebuildRomMap();
}

int IsRamRomBankOn(int bank) {
  return (bank >= 0 && bank <= 15) ? (g_m.ramrom_banks >> bank) & 1 : 0;
}

uint8_t *GetRamRomBank(int bank) {
  return (bank >= 0 && bank <= 15 && g_m.ramrom) ? g_m.ramrom + bank * ROM_SIZE : nullptr;
}
