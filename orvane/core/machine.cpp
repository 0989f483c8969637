// The machine module of the Orvane core: the machine type, family and CRTC type, and the
// wiring of the chips into one machine: the start-up, reset and tear-down of every chip in a
// fixed order (each a table below, the one place where that order is written), the bus
// tables that the Z80 reaches memory and ports through, and the interrupt acknowledge.
// Called by the core's start-up and shutdown (core.cpp), by the host's settings and reset
// command, and by the Z80 through the bus table. Each chip keeps its own state and its own
// reset; memory.cpp holds the memory map, the ROM images and the expansions.
#include <cstring>

#include "asic.h"
#include "bmp.h"
#include "cartridge.h"
#include "cheat.h"
#include "core.h"
#include "crtc.h"
#include "devices.h"
#include "disk_image.h"
#include "fdc.h"
#include "gatearray.h"
#include "kc_cio.h"
#include "memory.h"
#include "multiface.h"
#include "printer.h"
#include "psg.h"
#include "recorder.h"
#include "renderer.h"
#include "tape.h"
#include "z80.h"

namespace {

struct Machine {
  int cpc_type;   // CPC_TYPE_*
  int family;     // MACHINE_FAMILY_*
  int crtc_type;  // 0-4
};

Machine g_machine;

// The plain machines' bus: memory through the page tables, ports through the decoder.
const MachineBus kPlainBus = {MemoryBusRead, MemoryBusWrite, IoRead, IoWrite,
                              AcknowledgeInterrupt};
// The CPC+'s bus while RMR2 maps the ASIC register page: writes there also reach the ASIC.
const MachineBus kAsicBus = {MemoryBusRead, MemoryAsicBusWrite, IoRead, IoWrite,
                             AcknowledgeInterrupt};

typedef void (*MachineStep)(void);

void StartRamExpansions(void) { SetRamExpansion(RAM_EXPANSION_64K | RAM_EXPANSION_256K); }

// Start-up of the chips and services, in order (before the ROM images are loaded).
const MachineStep kStartUp[] = {
    MemoryInit,          // memory map, RAM-ROM of 16 banks, base RAM
    GreyInit,            // grey-conversion coefficients
    RendererInit,        // pixel tables
    StartRamExpansions,  // 64 KB and 256 KB expansions
    FdcInit,             // floppy controller
    CheatFinderInit,     // lives finder's candidates
    PsgInitEnvelopes,    // sound chip's envelope tables
    CrtcInit,            // CRTC (type 0, reset)
    GateArrayInit,       // monitor palettes, colour monitor's hardware palette
    ClearRomSlots,       // empty expansion-ROM slots
    ReleaseAllKeys,      // keyboard matrix
    KcCioInit,           // the KC Compact's counter chip
};

void StartAsic(void) { AsicInit(); }
void StartSystemCartridge(void) { LoadSystemCartridge(); }
void StartMultiface(void) { MultifaceInit(); }

// Start-up after the machine ROM images: the ASIC, the system cartridge of ROM set 6 (optional)
// and the Multiface.
const MachineStep kCpcPlusStartUp[] = {
    StartAsic,
    StartSystemCartridge,
    StartMultiface,
};

void StartYmRecorder(void) { YmRecorderInit(); }
void StartWavRecorder(void) { WavRecorderInit(); }

// Start-up after the ROM images are loaded.
const MachineStep kLateStartUp[] = {
    StartYmRecorder,   // YM recorder (each recording gets a scratch file of its own)
    StartWavRecorder,  // WAV recorder (likewise)
    SoundBufferInit,   // sound event buffer
};
void SelectUpperRomZero(void) { SelectUpperRom(0); }

// Machine reset after the family is set: timing first, then the chips, then the ROM map and
// the Z80.
const MachineStep kReset[] = {
    SetFrameBudget,         // 19968 microseconds left in the frame
    ResetCycleCounter,      // cycle counter 0
    SoundBufferReset,       // sound event buffer, Digiblaster time
    AsicReset,
    GateArrayReset,
    PpiReset,
    FdcReset,
    CrtcReset,
    PsgReset,
    RebuildRomMap,
    SelectUpperRomZero,
    Z80Reset,
};

// The ASIC's share of the ASIC-aware bus; the plain machines never map its page.
void InstallBus(int asic_page) { BusInstall(asic_page ? &kAsicBus : &kPlainBus); }

// The drive image slots and both drives, after the ROM images.
void StartDrives(void) {
  ClearDriveSlots();
  DriveReset(0);
  DriveReset(1);
}

void RunSteps(const MachineStep *steps, size_t n) {
  for (size_t i = 0; i < n; i++) steps[i]();
}

int FamilyOfType(int type) {
  switch (type) {
    case CPC_TYPE_KCC:
      return MACHINE_FAMILY_KCC;
    case CPC_TYPE_464PLUS:
    case CPC_TYPE_6128PLUS:
      return MACHINE_FAMILY_PLUS;
    default:
      return MACHINE_FAMILY_CPC;
  }
}

}  // namespace

// ---- machine type and family --------------------------------------------------------------

int SetCpcType(int t) {
  if (t < 0 || t > 5) t = 0;
  // The CPC+ runs from its cartridge; the others need their OS and BASIC.
  if (!HasMachineRoms(t)) return 0;
  g_machine.cpc_type = t;
  SelectMachineRoms(t);
  if (t == CPC_TYPE_KCC) {
    SetCrtcType(0);
  } else if (FamilyOfType(t) == MACHINE_FAMILY_PLUS) {
    SetCrtcType(3);
    if (t == CPC_TYPE_6128PLUS) SetRamExpansion(GetRamExpansion() | RAM_EXPANSION_64K);
  } else {
    if (g_machine.crtc_type == 3) SetCrtcType(0);
    if (t == CPC_TYPE_6128) SetRamExpansion(GetRamExpansion() | RAM_EXPANSION_64K);
  }
  ResetMachine();
  return 1;
}

int GetCpcType(void) { return g_machine.cpc_type; }

void SetCrtcType(int c) {
  if (c < 0 || c > 4) c = 0;
  const int family = FamilyOfType(g_machine.cpc_type);
  if (family == MACHINE_FAMILY_KCC)
    c = 0;
  else if (family == MACHINE_FAMILY_PLUS)
    c = 3;
  else if (c == 3)
    c = 0;
  g_machine.crtc_type = c;
  SetCrtcChipType(c);
}

int GetCrtcType(void) { return g_machine.crtc_type; }

void SetMachineFamily(int f) {
  g_machine.family = f;
  CrtcSetMachineFamily(f);
  BusInstall(&kPlainBus);
  if (f == MACHINE_FAMILY_PLUS && GetMonitorType() == 1) SetMonitorType(2);
  SelectRenderPath(1);
  PpiSetPortBConstant(0x1E);
}

int GetMachineFamily(void) { return g_machine.family; }

// ---- reset ----------------------------------------------------------------------------------

void MachineInstallBus(int asic_page) { InstallBus(asic_page); }

void ResetMachine(void) {
  MemoryReset();
  Z80SetBusVector(0xFF);
  SetMachineFamily(FamilyOfType(g_machine.cpc_type));
  const int plus = g_machine.family == MACHINE_FAMILY_PLUS;
  if (plus) {
    Z80SetBusVector(0);
    SetLowerRom(CartridgeGetPage(0), 0);
  }
  RunSteps(kReset, sizeof kReset / sizeof kReset[0]);
  MultifaceReset(plus ? 1 : 0);
}

void AcknowledgeInterrupt(void) {
  GateArrayAckInterrupt();
  AsicOnInterruptAck();
  Z80ClearInt();
  ClearKcInterruptLatch();
}

// ---- start-up and tear-down -------------------------------------------------------------

int LoadRomSet(void) {
  FreeMachine();
  memset(&g_machine, 0, sizeof g_machine);
  RunSteps(kStartUp, sizeof kStartUp / sizeof kStartUp[0]);
  const int complete = LoadMachineRoms();
  RunSteps(kCpcPlusStartUp, sizeof kCpcPlusStartUp / sizeof kCpcPlusStartUp[0]);
  StartDrives();
  TapeBuildBitTable();
  RunSteps(kLateStartUp, sizeof kLateStartUp / sizeof kLateStartUp[0]);
  g_machine.cpc_type = CPC_TYPE_6128;
  SelectMachineRoms(CPC_TYPE_6128);
  RebuildRomMap();
  SetMachineFamily(MACHINE_FAMILY_CPC);
  return complete;
}

void FreeMachine(void) {
  BusInstall(nullptr);
  BusSetReadPages(nullptr);
  SoundBufferFree();
  CartridgeFree();
  AsicFree();
  MemoryFree();
  MultifaceFree();
  FreeDriveSlots();
  TapeRemove();
  CloseTapeSample();
  YmRecorderFree();
  WavRecorderFree();
}
