// The machine layer of the Orvane core: machine types and families, the machine reset, the
// 64 KB base RAM with its expansions and 64 RAM configurations, the 8 KB page tables, the
// lower ROM, the upper-ROM map with 17 expansion-ROM slots and a RAM-ROM board, the keyboard
// matrix, the PPI and the port decoding of the CPC, CPC+ and KC Compact.
// (machine.h declares what the core's start-up and frame loop call of it.)
#pragma once
#include <cstddef>
#include <cstdint>

#include "machine.h"

enum {
  CPC_TYPE_464 = 0, CPC_TYPE_664 = 1, CPC_TYPE_6128 = 2,
  CPC_TYPE_464PLUS = 3, CPC_TYPE_6128PLUS = 4, CPC_TYPE_KCC = 5
};
enum { MACHINE_FAMILY_PLUS = 1, MACHINE_FAMILY_CPC = 2, MACHINE_FAMILY_KCC = 3 };
enum { RAM_EXPANSION_FLAG1 = 1, RAM_EXPANSION_256K = 2, RAM_EXPANSION_64K = 4 };
enum { ROM_SLOT_COUNT = 17, ROM_SIZE = 0x4000 };
enum { JOYPORT_AMX_MOUSE = 0, JOYPORT_JOYSTICK = 1, JOYPORT_WESTPHASER = 2, JOYPORT_SPANISH_GUN = 3 };

// Machine type and family (SetCpcType and the CRTC type are in machine.h).
void SetMachineFamily(int family);
int GetMachineFamily(void);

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

// Keyboard matrix: key k is bit k mod 8 of row k div 8, 0 = pressed; 80 is no key.
void CpcKeyDown(int key);
void CpcKeyUp(int key);
void ReleaseAllKeys(void);
uint8_t ReadKeyboardRow(int row);  // row 9 with the joystick-port device
void SetJoystickPortDevice(int device);
int GetJoystickPortDevice(void);
void SetAmxMouseInput(int dx, int dy, int left, int right);
void SetPortMouseInput(int dx, int dy, int left, int right);
void SetPenGunInput(int x, int y, int trigger);
void SetSpanishLightgunInput(int x, int y, int trigger);

// PPI 8255.
void PpiReset(void);
void PpiWrite(int port, uint8_t value);  // 0 A, 1 B, 2 C, 3 control
uint8_t PpiRead(int port);
void SetTapeSource(int source);
int GetTapeSource(void);
int GetPpiKeyboardRow(void);

// Ports (Z80 IN and OUT with the full 16-bit address) and the interrupt acknowledge.
void IoWrite(uint16_t port, uint8_t value);
uint8_t IoRead(uint16_t port);
void AcknowledgeInterrupt(void);
