// The machine layer of the Orvane core: machine types and families (the machine module,
// machine.cpp), the 64 KB base RAM with its expansions and 64 RAM configurations, the 8 KB
// page tables, the lower ROM, the upper-ROM map with 17 expansion-ROM slots and a RAM-ROM
// board (memory.cpp), the keyboard matrix and the PPI (ppi.h) and the port decoding of the
// CPC, CPC+ and KC Compact (ports.cpp).
// (machine.h declares what the core's start-up and frame loop call of it.)
#pragma once
#include <cstddef>
#include <cstdint>

#include "machine.h"
#include "ppi.h"

enum {
  CPC_TYPE_464 = 0, CPC_TYPE_664 = 1, CPC_TYPE_6128 = 2,
  CPC_TYPE_464PLUS = 3, CPC_TYPE_6128PLUS = 4, CPC_TYPE_KCC = 5
};
enum { MACHINE_FAMILY_PLUS = 1, MACHINE_FAMILY_CPC = 2, MACHINE_FAMILY_KCC = 3 };
enum { RAM_EXPANSION_FLAG1 = 1, RAM_EXPANSION_256K = 2, RAM_EXPANSION_64K = 4 };
enum { ROM_SLOT_COUNT = 17, ROM_SIZE = 0x4000, AMSDOS_HEADER_BYTES = 128 };

// Machine type and family (SetCpcType and the CRTC type are in machine.h).
void SetMachineFamily(int family);
int GetMachineFamily(void);

// Memory start-up, reset and tear-down, run by the machine module in its order.
void MemoryInit(void);   // empty map, cleared base RAM, RAM-ROM of 16 cleared banks, all on
void MemoryReset(void);  // lower ROM at page 0
void MemoryFree(void);   // RAM-ROM, expansion ROMs, expansion banks and machine ROM images
// Loads the machine ROM images through the host; 1 when AMSDOS and the OS and BASIC of the
// 464, 664 and 6128 are all there (the KC Compact's are optional).
int LoadMachineRoms(void);
int HasMachineRoms(int cpc_type);      // the type's OS and BASIC are loaded
void SelectMachineRoms(int cpc_type);  // the type's OS as lower ROM, its BASIC in the ROM map
// The plain machines' memory access through the page tables (the machine's bus table).
uint8_t MemoryBusRead(uint16_t address);
void MemoryBusWrite(uint16_t address, uint8_t value);
// The CPC+'s write while RMR2 maps the ASIC register page: stores through the write page, then
// applies the register effect for 0x4000-0x7FFF.
void MemoryAsicBusWrite(uint16_t address, uint8_t value);
// Installs the machine's bus table: the plain one, or (asic_page 1) the CPC+'s while RMR2 maps
// the ASIC register page (machine.cpp).
void MachineInstallBus(int asic_page);
// The lower ROM image (null: an empty socket) and the 8 KB page index it starts at (0, 2 or
// 4); the page tables are recomputed by the caller.
void SetLowerRom(uint8_t *image, int page);
// What reads see where no ROM image exists: 16 KB of 0xFF.
uint8_t *GetEmptyRomBlock(void);

// Memory.
void SetRamExpansion(int flags);
int GetRamExpansion(void);
uint8_t ReadMemory(uint16_t address);
void WriteMemory(uint16_t address, uint8_t value);
uint8_t ReadBaseRam(uint16_t address);
uint16_t ReadBaseRamWord(uint16_t address);
const uint8_t *GetBaseRam(void);       // the 64 KB the CRTC shows
uint8_t *GetExpansionBank(int bank);   // 16 KB bank 0-31, null when not allocated
void RecomputeMemoryMap(void);         // after any change of paging
MemoryPage const *GetWritePages(void);

// ROMs.
void RebuildRomMap(void);  // after ROM loads, slot, RAM-ROM and machine changes
void SelectUpperRom(int n);
int GetSelectedUpperRom(void);
int LoadExpansionRom(const char *path, int slot);
void SetRomSlotActive(int slot, int active);
int IsRomSlotActive(int slot);
const uint8_t *GetRomSlotImage(int slot);
// "EMPTY SLOT", or the ROM's first name and version; the text lives until the next call.
const char *RomSlotName(int slot);
void FreeExpansionRom(int slot);
void ClearRomSlots(void);
void FreeExpansionRoms(void);
// The AMSDOS file header rule (the same as the frontend's amsdos_header_valid): at least 128
// bytes, and the low 16 bits of the sum of bytes 0 to 66 equal the word at offset 67.
int AmsdosHeaderValid(const uint8_t *data, uint32_t size);

// RAM-ROM board: 16 banks of 16 KB that can stand in for upper ROMs 0-15.
void SetRamRomOn(int on);
int IsRamRomOn(void);
void SetRamRomWriteEnable(int on);
int IsRamRomWriteEnabled(void);
void SetRamRomEpromOn(int on);
int IsRamRomEpromOn(void);
void SetRamRomBank(int bank, int on);
int IsRamRomBankOn(int bank);
uint8_t *GetRamRomBank(int bank);

// Ports (Z80 IN and OUT with the full 16-bit address) and the interrupt acknowledge.
void IoWrite(uint16_t port, uint8_t value);
uint8_t IoRead(uint16_t port);
void AcknowledgeInterrupt(void);
