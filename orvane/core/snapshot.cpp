// Snapshots of the Orvane core ("MV - SNA", versions 1 to 3): the reader loads a whole file
// through the host, checks its signature, version and every length against the bytes it
// has, resets the machine to the snapshot's type and feeds each chip its state through the
// chip's own ports and setters (so register masks, logged sound events and the YM shadow all
// follow), then the memory and, in version 3, the chunks after it.  The writer builds the
// header from the chips' getters in a growable byte buffer and saves it through the host.
// Called by the host's menu, dropped files and auto-start.
#include "snapshot.h"

#include <cstdlib>
#include <cstring>

#include "asic.h"
#include "crtc.h"
#include "devices.h"
#include "gatearray.h"
#include "memory.h"
#include "orvane_host.h"
#include "printer.h"
#include "psg.h"
#include "riff.h"
#include "z80.h"

namespace {

// Eight characters without a terminating zero, so sizeof gives exactly the 8 bytes that memcmp and
// memcpy work on.
const char kSignature[8] = {'M', 'V', ' ', '-', ' ', 'S', 'N', 'A'};

enum {
  HEADER_BYTES = 0x100,
  BLOCK_64K = 0x10000,
  BANK_BYTES = 0x4000,
  GROW_STEP = 0x10000,
  CHUNK_HEAD = 8,
  // Header offsets.
  OFF_VERSION = 0x10, OFF_AF = 0x11, OFF_BC = 0x13, OFF_DE = 0x15, OFF_HL = 0x17,
  OFF_R = 0x19, OFF_I = 0x1A, OFF_IFF1 = 0x1B, OFF_IFF2 = 0x1C, OFF_IX = 0x1D, OFF_IY = 0x1F,
  // The alternate AF, BC, DE and HL are four words from 0x26 to 0x2D, which kRegisters reaches as
  // OFF_ALT plus 0, 2, 4 and 6.
  OFF_SP = 0x21, OFF_PC = 0x23, OFF_IM = 0x25, OFF_ALT = 0x26,
  // The 17 inks (pens 0 to 15, then the border) fill 0x2F to 0x3F and end right before the mode
  // byte.
  OFF_PEN = 0x2E, OFF_INKS = 0x2F, OFF_MODE = 0x40, OFF_RAM_CONFIG = 0x41,
  // The 18 CRTC registers fill 0x43 to 0x54, one below OFF_UPPER_ROM; the three PPI ports fill
  // 0x56 to 0x58, one below the control byte.
  OFF_CRTC_SELECTED = 0x42, OFF_CRTC_REGS = 0x43, OFF_UPPER_ROM = 0x55, OFF_PPI = 0x56,
  // The 16 sound registers end at 0x6A, so a loop running one further would hit the size word at
  // 0x6B.
  OFF_PPI_CONTROL = 0x59, OFF_PSG_SELECTED = 0x5A, OFF_PSG_REGS = 0x5B, OFF_SIZE = 0x6B,
  OFF_MACHINE = 0x6D, OFF_MOTOR = 0x9C, OFF_PRINTER = 0xA1, OFF_CRTC_TYPE = 0xA4,
  OFF_HC = 0xA9, OFF_VC = 0xAB, OFF_RA = 0xAC, OFF_ADJUST = 0xAD, OFF_VSYNC_COUNT = 0xAE,
  OFF_HSYNC_COUNT = 0xAF, OFF_CRTC_FLAGS = 0xB0, OFF_VSYNC_DELAY = 0xB2, OFF_LINE_COUNTER = 0xB3,
  OFF_INT = 0xB4
};

// Bits of the header byte at OFF_CRTC_FLAGS, telling which counters were running. They are
// translated to and from the CRTC_ flags and never copied across directly.
enum { SNA_VSYNC = 0x01, SNA_HSYNC = 0x02, SNA_ADJUST = 0x80 };

// CPU registers in the header's order.
struct RegisterField {
  int offset;
  int index;
  // 1 or 2; a 2-byte field is stored low byte first. Reader and writer share this table, so an
  // entry changed here moves both sides together.
  int bytes;
};
const RegisterField kRegisters[] = {
    {OFF_AF, Z80_REG_AF, 2},       {OFF_BC, Z80_REG_BC, 2},         {OFF_DE, Z80_REG_DE, 2},
    {OFF_HL, Z80_REG_HL, 2},       {OFF_R, Z80_REG_R, 1},           {OFF_I, Z80_REG_I, 1},
    {OFF_IFF1, Z80_REG_IFF1, 1},   {OFF_IFF2, Z80_REG_IFF2, 1},     {OFF_IX, Z80_REG_IX, 2},
    {OFF_IY, Z80_REG_IY, 2},       {OFF_SP, Z80_REG_SP, 2},         {OFF_PC, Z80_REG_PC, 2},
    {OFF_IM, Z80_REG_IM, 1},       {OFF_ALT, Z80_REG_AF_ALT, 2},    {OFF_ALT + 2, Z80_REG_BC_ALT, 2},
    {OFF_ALT + 4, Z80_REG_DE_ALT, 2}, {OFF_ALT + 6, Z80_REG_HL_ALT, 2}};

int Word(const uint8_t* p) { return p[0] | p[1] << 8; }
// Keeps the low 16 bits: 0x12345 is stored as 45 23.
void PutWord(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The machine a snapshot names.
int MachineOfByte(int version, int b) {
  if (b == 0) return CPC_TYPE_464;
  if (b == 1) return CPC_TYPE_664;
  // The same byte can name different machines: 3 loads as a 6128 from version 2 but as a 6128+
  // from version 3, where a value outside 0, 1, 2, 5 and 6 also ends as a 6128+.
  if (version < 3 || b == 2) return CPC_TYPE_6128;
  if (b == 5 || b == 6) return CPC_TYPE_464PLUS;
  return CPC_TYPE_6128PLUS;
}

// The reverse of MachineOfByte for the version being written, but not one to one: a 464+ is 5 in
// version 3 and loads as itself, while in version 2 it becomes 3 and comes back as a 6128.
int ByteOfMachine(int version, int type) {
  switch (type) {
    case CPC_TYPE_464: return 0;
    case CPC_TYPE_664: return 1;
    case CPC_TYPE_6128: return 2;
    case CPC_TYPE_464PLUS: return version == 3 ? 5 : 3;
    case CPC_TYPE_6128PLUS: return version == 3 ? 4 : 3;
    default: return 3;  // KC Compact
  }
}

// The option flag alone is not enough. The writer hands the four bank pointers to
// ByteBufferAppend, which turns a null pointer into zeros, so a missing bank would be saved as
// blank memory without any error.
int Has64kExpansion() {
  if (!(GetRamExpansion() & RAM_EXPANSION_64K)) return 0;
  for (int b = 0; b < 4; b++)
    if (!GetExpansionBank(b)) return 0;
  return 1;
}

// Sets the counters directly in the CRTC's state. The masks cut vc to 7 bits (0x85 becomes 5) and
// ra to 5 bits (0x24 becomes 4). The running flags are set or cleared one by one, so the other
// bits of c->flags keep their value.
void LoadCrtcCounters(const uint8_t* h) {
  CrtcState* c = GetCrtcState();
  const uint8_t flags = h[OFF_CRTC_FLAGS];
  c->hc = h[OFF_HC];
  c->vc = h[OFF_VC] & 0x7F;
  c->ra = h[OFF_RA] & 0x1F;
  // The file's count is taken only while its sync was running; otherwise the counter becomes 0,
  // whatever the byte holds.
  if (flags & SNA_HSYNC) {
    c->hsync_counter = h[OFF_HSYNC_COUNT] & 0x0F;
    c->flags |= CRTC_HSYNC;
  } else {
    c->hsync_counter = 0;
    c->flags &= ~static_cast<uint32_t>(CRTC_HSYNC);
  }
  if (flags & SNA_VSYNC) {
    c->vsync_counter = h[OFF_VSYNC_COUNT] & 0x0F;
    // One file bit restores two flags here, while SaveCrtcCounters derives that bit from
    // CRTC_VSYNC_COUNT alone.
    c->flags |= CRTC_VSYNC_COUNT | CRTC_VSYNC;
  } else {
    c->vsync_counter = 0;
    c->flags &= ~static_cast<uint32_t>(CRTC_VSYNC_COUNT | CRTC_VSYNC);
  }
  if (flags & SNA_ADJUST) {
    c->adjust_counter = h[OFF_ADJUST] & 0x1F;
    c->flags |= CRTC_ADJUST;
  } else {
    c->flags &= ~static_cast<uint32_t>(CRTC_ADJUST);
  }
}

// The sync and adjust counters are written only when their flag is set and their bytes are left
// alone otherwise, so the header must be zeroed beforehand, as SnapshotWrite does.
void SaveCrtcCounters(uint8_t* h) {
  const CrtcState* c = GetCrtcState();
  h[OFF_HC] = c->hc;
  h[OFF_VC] = c->vc & 0x7F;
  h[OFF_RA] = c->ra & 0x1F;
  uint8_t flags = 0;
  if (c->flags & CRTC_VSYNC_COUNT) {
    flags |= SNA_VSYNC;
    h[OFF_VSYNC_COUNT] = c->vsync_counter & 0x0F;
  }
  if (c->flags & CRTC_HSYNC) {
    flags |= SNA_HSYNC;
    h[OFF_HSYNC_COUNT] = c->hsync_counter & 0x0F;
  }
  if (c->flags & CRTC_ADJUST) {
    flags |= SNA_ADJUST;
    h[OFF_ADJUST] = c->adjust_counter & 0x1F;
  }
  h[OFF_CRTC_FLAGS] = flags;
}

// Walks the chunks from `start`; 0 when one is longer than what is left.
int WalkChunks(const uint8_t* data, size_t length, size_t start) {
  size_t at = start;
  // The first test keeps the unsigned subtraction from wrapping. A chunk needs its head and at
  // least one data byte, so a rest of exactly 8 bytes ends the walk as a success.
  while (at < length && length - at > CHUNK_HEAD) {
    const uint8_t* chunk = data + at;
    const uint32_t n = RiffChunkLength(chunk);
    // Zero padding after the memory reads as a chunk of length 0 and ends the walk here without an
    // error.
    if (n == 0) break;
    // Compared by subtraction, so a length like 0xFFFFFFFF can't overflow a sum. With 12 bytes
    // left, n may be 4 but not 5. ReadCpcPlusChunk relies on this test, as it knows nothing of the
    // file's end. A 0 returned here comes after the header, the memory and any earlier chunks were
    // applied.
    if (n > length - at - CHUNK_HEAD) return 0;
    ReadCpcPlusChunk(chunk);
    at += CHUNK_HEAD + n;
  }
  return 1;
}

}  // namespace

// ---- Reading -------------------------------------------------------------------------------

int SnapshotRead(const char* path) {
  uint8_t* data = nullptr;
  uint32_t length = 0;
  int owned = 0;
  if (!HostLoadFile(path, &data, &length, &owned)) return 0;
  const int result = SnapshotReadBytes(data, length);
  // The host says through owned whether the buffer is ours to release. SnapshotReadBytes has
  // copied what it needs by now and keeps no pointer into it.
  if (owned) FreeIfNotNull(data);
  return result;
}

int SnapshotReadBytes(const uint8_t* data, size_t length) {
  if (!data || length < HEADER_BYTES + 1) return 0;
  const uint8_t* h = data;
  if (memcmp(h, kSignature, sizeof kSignature) != 0) return 0;
  const int version = h[OFF_VERSION];
  if (version < 1 || version > 3) return 0;
  const int size_field = Word(h + OFF_SIZE);
  // The size field picks one of two layouts instead of giving a length: 0 to 64 means a 64 KB
  // dump, anything above means 128 KB, so a field of 100 needs 0x20100 bytes of file.
  const size_t memory = size_field > 64 ? 2 * BLOCK_64K : BLOCK_64K;
  // A machine this core cannot start (a CPC+ without its cartridge) refuses the snapshot
  // before anything changes.
  const int type = MachineOfByte(version, version >= 2 ? h[OFF_MACHINE] : 2);
  if (!HasMachineRoms(type)) return 0;
  if (memory > BLOCK_64K && !(GetRamExpansion() & RAM_EXPANSION_64K))
    SetRamExpansion(GetRamExpansion() | RAM_EXPANSION_64K);
  // Past this test the header and the whole dump lie within the buffer, which the fixed-offset
  // reads and memcpy calls below depend on.
  if (length < HEADER_BYTES + memory) return 0;

  // Versions 1 and 2 carry no CRTC counters, line counter or printer byte, so for them the state
  // left by the reset and the type change stands.
  ResetMachine();
  if (!SetCpcType(type)) return 0;

  for (const RegisterField& f : kRegisters) {
    int v = f.bytes == 2 ? Word(h + f.offset) : h[f.offset];
    // Only bit 0 of the stored byte counts, so 0xFE loads as 0.
    if (f.index == Z80_REG_IFF1 || f.index == Z80_REG_IFF2) v &= 1;
    // Interrupt modes are 0 to 2; a larger byte becomes 0 before it reaches the CPU.
    if (f.index == Z80_REG_IM && v > 2) v = 0;
    Z80SetRegister(f.index, v);
  }

  // Each ink takes two writes, pen selection and then colour, where 0x10 selects the border. The
  // mask and 0x40 form the colour command: a stored 0x14 is sent as 0x54.
  for (int pen = 0; pen <= 16; pen++) {
    GateArrayWrite(static_cast<uint8_t>(pen == 16 ? 0x10 : pen));
    GateArrayWrite(static_cast<uint8_t>((h[OFF_INKS + pen] & 0x1F) | 0x40));
  }
  // Has to follow the ink loop, which leaves the border selected.
  GateArrayWrite(static_cast<uint8_t>(h[OFF_PEN] & 0x1F));
  // Stored bytes may or may not include the command bits: masking and then setting 0x80 sends 0x0E
  // and 0x8E alike as 0x8E. The RAM configuration is treated the same way with 0xC0.
  GateArrayWrite(static_cast<uint8_t>((h[OFF_MODE] & 0x3F) | 0x80));
  GateArrayWrite(static_cast<uint8_t>((h[OFF_RAM_CONFIG] & 0x3F) | 0xC0));

  for (int r = 0; r < 18; r++) {
    CrtcSelectRegister(r);
    CrtcWriteRegister(h[OFF_CRTC_REGS + r]);
  }
  // The loop ends with register 17 selected, so the snapshot's own selection goes in afterwards.
  CrtcSelectRegister(h[OFF_CRTC_SELECTED] & 0x1F);
  SelectUpperRom(h[OFF_UPPER_ROM]);

  // The PPI before the sound chip: its control and port writes run the chip's bus function
  // (after the reset, port C reads as an input and selects a register), which would undo the
  // selected register or overwrite a register loaded before.
  PpiWrite(3, h[OFF_PPI_CONTROL]);
  // The control byte has to come before the ports, because on an 8255 a mode word clears the
  // output latches and port values written earlier would be lost.
  for (int port = 0; port < 3; port++) PpiWrite(port, h[OFF_PPI + port]);

  for (int r = 0; r < 16; r++) {
    PsgSelectRegister(static_cast<uint8_t>(r));
    PsgWriteRegister(h[OFF_PSG_REGS + r]);
  }
  // Comes last for the same reason as the CRTC selection: the loop leaves register 15 selected.
  PsgSelectRegister(h[OFF_PSG_SELECTED] & 0x0F);

  if (version == 3) {
    FdcWriteMotor(h[OFF_MOTOR] & 1);
    PrinterPortWrite(h[OFF_PRINTER]);
    // Read as signed, so 0xFF is -1; values outside 0 to 4 fall back to type 0.
    const int crtc_type = static_cast<int8_t>(h[OFF_CRTC_TYPE]);
    SetCrtcChipType(crtc_type < 0 || crtc_type > 4 ? 0 : crtc_type);
    LoadCrtcCounters(h);
    SetLineCounter(h[OFF_LINE_COUNTER]);
    if (h[OFF_INT] & 1)
      Z80RaiseInt();
    else
      Z80ClearInt();
    SetVsyncDelay(h[OFF_VSYNC_DELAY]);
  }

  // Memory: the base RAM as the CRTC sees it, then the 64K expansion's four banks.
  uint8_t* ram = const_cast<uint8_t*>(GetBaseRam());
  // Copied straight into the base RAM and not through the CPU's address space, so the RAM
  // configuration restored above cannot send part of it into other banks.
  if (ram) memcpy(ram, data + HEADER_BYTES, BLOCK_64K);
  if (memory > BLOCK_64K) {
    for (int b = 0; b < 4; b++) {
      uint8_t* bank = GetExpansionBank(b);
      // Bank 2, for example, comes from file offset 0x100 + 0x10000 + 0x8000 = 0x18100.
      if (bank) memcpy(bank, data + HEADER_BYTES + BLOCK_64K + b * BANK_BYTES, BANK_BYTES);
    }
  }
  RecomputeMemoryMap();

  // Chunks follow the memory the reader took; a size field past the file or of 0 does not
  // move them into or out of the dump.
  if (version == 3 && !WalkChunks(data, length, HEADER_BYTES + memory)) return 0;
  return 1;
}

// ---- Writing -------------------------------------------------------------------------------

int SnapshotWrite(const char* path, int size_kb, int version) {
  // A size other than 128 writes 64 KB, and a version other than 3 writes version 2, so a request
  // for version 1 also gives a version 2 file.
  const int big = size_kb == 128;
  if (big && !Has64kExpansion()) return 0;
  if (version != 3) version = 2;
  uint8_t h[HEADER_BYTES];
  // Bytes that no field below sets must be 0 in the file; SaveCrtcCounters counts on this too.
  memset(h, 0, sizeof h);
  memcpy(h, kSignature, sizeof kSignature);
  h[OFF_VERSION] = static_cast<uint8_t>(version);
  for (const RegisterField& f : kRegisters) {
    const int v = Z80GetRegister(f.index);
    if (f.bytes == 2)
      PutWord(h + f.offset, v);
    else
      h[f.offset] = static_cast<uint8_t>(f.index == Z80_REG_IFF1 || f.index == Z80_REG_IFF2 ? v & 1 : v);
  }
  h[OFF_PEN] = static_cast<uint8_t>(GetSelectedPen() & 0x1F);
  for (int pen = 0; pen <= 16; pen++) h[OFF_INKS + pen] = static_cast<uint8_t>(GetPenColour(pen) & 0x1F);
  h[OFF_MODE] = static_cast<uint8_t>((GetModeRomValue() & 0x1F) | 0x80);
  h[OFF_RAM_CONFIG] = static_cast<uint8_t>(GetRamConfiguration() & 0x3F);
  h[OFF_CRTC_SELECTED] = static_cast<uint8_t>(CrtcGetSelectedRegister() & 0x1F);
  for (int r = 0; r < 18; r++) h[OFF_CRTC_REGS + r] = CrtcGetRegister(r);
  h[OFF_UPPER_ROM] = static_cast<uint8_t>(GetSelectedUpperRom());
  for (int port = 0; port < 3; port++) h[OFF_PPI + port] = GetPpiLatch(port);
  h[OFF_PPI_CONTROL] = GetPpiControl();
  h[OFF_PSG_SELECTED] = static_cast<uint8_t>(PsgGetSelected() & 0x0F);
  for (int r = 0; r < 16; r++) h[OFF_PSG_REGS + r] = PsgGetRegister(r);
  PutWord(h + OFF_SIZE, big ? 128 : 64);
  h[OFF_MACHINE] = static_cast<uint8_t>(ByteOfMachine(version, GetCpcType()));
  if (version == 3) {
    h[OFF_MOTOR] = IsFdcMotorOn() ? 1 : 0;
    h[OFF_PRINTER] = GetPrinterLatch();
    h[OFF_CRTC_TYPE] = GetCrtcState()->chip_type;
    SaveCrtcCounters(h);
    h[OFF_VSYNC_DELAY] = static_cast<uint8_t>(GetVsyncDelay());
    h[OFF_LINE_COUNTER] = static_cast<uint8_t>(GetLineCounter());
    h[OFF_INT] = Z80IsIntPending() ? 1 : 0;
  }

  ByteBuffer out;
  // With this step the 256-byte header takes 0x10000 bytes, and the first 64 KB of memory raises
  // the capacity to 0x20000.
  ByteBufferInit(&out, GROW_STEP);
  ByteBufferAppend(&out, h, sizeof h);
  const uint8_t* ram = GetBaseRam();
  if (ram) {
    ByteBufferAppend(&out, ram, BLOCK_64K);
  } else {
    // Without base RAM the dump is still 64 KB, made of four blank 16 KB pieces, so what follows
    // keeps its offset.
    static const uint8_t zero[BANK_BYTES] = {0};
    for (int b = 0; b < 4; b++) ByteBufferAppend(&out, zero, BANK_BYTES);
  }
  if (big)
    for (int b = 0; b < 4; b++) ByteBufferAppend(&out, GetExpansionBank(b), BANK_BYTES);
  if (version == 3 && GetMachineFamily() == MACHINE_FAMILY_PLUS) WriteCpcPlusChunk(&out);
  int result = 0;
  // The appends report no error themselves; a failed allocation shows up only in this flag, and an
  // incomplete file is then not saved and the result stays 0.
  if (!out.failed) result = HostSaveFile(path, out.data, static_cast<uint32_t>(out.used));
  ByteBufferFree(&out);
  return result;
}

// ---- Chunks of the CPC+ --------------------------------------------------------------------

// The "CPC+" chunk: the ASIC's sprites, palette, registers, DMA channels, RMR2 and the unlocked
// flag. SSA is stored high byte first in both directions, as the registers 0x6802-0x6803 hold it.
enum {
  // Offsets count from the chunk's data, after its 8-byte head; the last field, at 0x8F6, makes
  // the length 0x8F7.
  CPC_PLUS_LENGTH = 0x8F7,
  CP_SPRITE_PIXELS = 0x000,
  CP_SPRITE_RECORDS = 0x800,
  CP_PALETTE = 0x880,
  CP_REGISTERS = 0x8C0,  // PRI, SPLT, SSA high, SSA low, SSCR, IVR
  CP_ANALOGUE = 0x8C8,
  CP_DMA = 0x8D0,
  // This is byte 15 of the DMA block; the three channels use bytes 0 to 10, so the two don't
  // overlap.
  CP_DCSR = 0x8DF,
  CP_RMR2 = 0x8F5,
  CP_UNLOCKED = 0x8F6
};

void ReadCpcPlusChunk(const uint8_t* chunk) {
  // Chunks with another identifier are passed over quietly, which lets WalkChunks hand over
  // whatever it meets.
  if (RiffChunkId(chunk) != RiffId('C', 'P', 'C', '+')) return;
  // A short chunk would be read past its end: it is ignored whole.
  if (RiffChunkLength(chunk) < CPC_PLUS_LENGTH) return;
  const uint8_t* d = chunk + CHUNK_HEAD;
  // One chunk byte holds two pixels, the left one in the high half: 0x3A at k = 1 writes 3 to
  // 0x4002 and 10 to 0x4003. The 0x800 bytes cover 0x4000 to 0x4FFF.
  for (int k = 0; k < 0x800; k++) {
    AsicPageWrite(static_cast<uint16_t>(0x4000 + 2 * k), d[CP_SPRITE_PIXELS + k] >> 4);
    AsicPageWrite(static_cast<uint16_t>(0x4001 + 2 * k), d[CP_SPRITE_PIXELS + k] & 15);
  }
  for (int n = 0; n < 16; n++)
    for (int b = 0; b < 5; b++)
      AsicPageWrite(static_cast<uint16_t>(0x6000 + 8 * n + b), d[CP_SPRITE_RECORDS + 8 * n + b]);
  for (int i = 0; i < 64; i++) AsicPageWrite(static_cast<uint16_t>(0x6400 + i), d[CP_PALETTE + i]);
  for (int r = 0; r < 6; r++) AsicPageWrite(static_cast<uint16_t>(0x6800 + r), d[CP_REGISTERS + r]);
  for (int i = 0; i < 8; i++) AsicSetAnalogueInput(i, d[CP_ANALOGUE + i]);
  for (int i = 0; i < 8; i++) AsicPageWrite(static_cast<uint16_t>(0x6808 + i), 0);
  for (int c = 0; c < 3; c++)
    for (int b = 0; b < 3; b++)
      AsicPageWrite(static_cast<uint16_t>(0x6C00 + 4 * c + b), d[CP_DMA + 4 * c + b]);
  AsicRestoreDcsr(d[CP_DCSR]);
  AsicSetRmr2(d[CP_RMR2]);
  AsicEnable(d[CP_UNLOCKED] & 1);
}

void WriteCpcPlusChunk(ByteBuffer* buffer) {
  uint8_t d[CPC_PLUS_LENGTH];
  // Sprite records are 8 bytes long with 5 in use, and there are gaps between the blocks; this
  // keeps the unused bytes 0.
  memset(d, 0, sizeof d);
  const uint8_t* page = AsicGetPage();
  // Without the ASIC's page the pixels and palette stay 0 while the fields below are still written
  // from the getters.
  if (page) {
    for (int k = 0; k < 0x800; k++)
      d[CP_SPRITE_PIXELS + k] = static_cast<uint8_t>((page[2 * k] & 15) << 4 | (page[2 * k + 1] & 15));
    // The page starts at 0x4000, so offset 0x2400 is the palette at 0x6400 that the reader writes
    // to.
    memcpy(d + CP_PALETTE, page + 0x2400, 64);
  }
  // X and Y are stored low byte first, the magnification behind them, in the order the reader
  // writes them to 0x6000 + 8 * n.
  for (int n = 0; n < 16; n++) {
    uint8_t* r = d + CP_SPRITE_RECORDS + 8 * n;
    r[0] = static_cast<uint8_t>(AsicGetSpriteX(n));
    r[1] = static_cast<uint8_t>(AsicGetSpriteX(n) >> 8);
    r[2] = static_cast<uint8_t>(AsicGetSpriteY(n));
    r[3] = static_cast<uint8_t>(AsicGetSpriteY(n) >> 8);
    r[4] = AsicGetSpriteMagnification(n);
  }
  d[CP_REGISTERS + 0] = AsicGetPri();
  d[CP_REGISTERS + 1] = AsicGetSplt();
  d[CP_REGISTERS + 2] = static_cast<uint8_t>(AsicGetSsa() >> 8);
  d[CP_REGISTERS + 3] = static_cast<uint8_t>(AsicGetSsa());
  d[CP_REGISTERS + 4] = AsicGetSscr();
  d[CP_REGISTERS + 5] = AsicGetIvr();
  for (int i = 0; i < 8; i++) d[CP_ANALOGUE + i] = AsicGetAnalogueInput(i);
  for (int c = 0; c < 3; c++) {
    d[CP_DMA + 4 * c] = static_cast<uint8_t>(AsicGetDmaAddress(c));
    d[CP_DMA + 4 * c + 1] = static_cast<uint8_t>(AsicGetDmaAddress(c) >> 8);
    d[CP_DMA + 4 * c + 2] = AsicGetDmaPrescaler(c);
  }
  d[CP_DCSR] = AsicGetDcsr();
  // Adds the command bits that RMR2 has when sent to the gate array: a value of 7 is stored as
  // 0xA7.
  d[CP_RMR2] = static_cast<uint8_t>((AsicGetRmr2() & 0x1F) | 0xA0);
  d[CP_UNLOCKED] = IsAsicUnlocked() ? 1 : 0;
  ChunkWriter chunk;
  ChunkBegin(&chunk, buffer, "CPC+");
  ChunkWrite(&chunk, d, sizeof d);
  ChunkEnd(&chunk);
}

// ---- Byte buffer and chunk helpers -----------------------------------------------------------

void ByteBufferInit(ByteBuffer* buffer, size_t step) {
  buffer->data = nullptr;
  buffer->used = 0;
  buffer->capacity = 0;
  // A step of 0 would keep the growth loop in ByteBufferAppend from ever ending, so it is
  // replaced.
  buffer->step = step ? step : static_cast<size_t>(GROW_STEP);
  buffer->failed = 0;
}

// A null data pointer appends zeros. Once an allocation has failed, further appends do nothing, so
// callers can add a whole series and test failed once at the end.
void ByteBufferAppend(ByteBuffer* buffer, const void* data, size_t length) {
  if (buffer->failed || length == 0) return;
  if (buffer->used + length > buffer->capacity) {
    size_t capacity = buffer->capacity;
    while (buffer->used + length > capacity) capacity += buffer->step;
    // With no buffer yet, realloc acts as malloc. On failure the old block stays valid and owned
    // by the buffer, so ByteBufferFree still has to be called.
    uint8_t* grown = static_cast<uint8_t*>(realloc(buffer->data, capacity));
    if (!grown) {
      buffer->failed = 1;
      return;
    }
    buffer->data = grown;
    buffer->capacity = capacity;
  }
  if (data)
    memcpy(buffer->data + buffer->used, data, length);
  else
    memset(buffer->data + buffer->used, 0, length);
  buffer->used += length;
}

// Leaves failed and step as they are; a buffer that has failed needs ByteBufferInit before it can
// be used again.
void ByteBufferFree(ByteBuffer* buffer) {
  free(buffer->data);
  buffer->data = nullptr;
  buffer->used = buffer->capacity = 0;
}

void ChunkBegin(ChunkWriter* chunk, ByteBuffer* buffer, const char id[4]) {
  chunk->buffer = buffer;
  // Kept as an offset, not a pointer, because later appends may move the data.
  chunk->start = buffer->used;
  chunk->count = 0;
  const uint8_t length[4] = {0, 0, 0, 0};
  ByteBufferAppend(buffer, id, 4);
  ByteBufferAppend(buffer, length, 4);
}

// Data must go through the writer: bytes appended directly to the buffer would miss the count and
// make the stored length too small.
void ChunkWrite(ChunkWriter* chunk, const void* data, uint32_t length) {
  ByteBufferAppend(chunk->buffer, data, length);
  chunk->count += length;
}

void ChunkWriteByte(ChunkWriter* chunk, uint8_t value) { ChunkWrite(chunk, &value, 1); }

void ChunkWriteWord(ChunkWriter* chunk, uint16_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  ChunkWrite(chunk, b, 2);
}

void ChunkEnd(ChunkWriter* chunk) {
  // After a failure the head itself may be missing and data may be null, so there is nothing to
  // patch.
  if (chunk->buffer->failed) return;
  // The count excludes the 8-byte head. A chunk closed without data has length 0, which WalkChunks
  // takes as the end of the chunks.
  RiffSetChunkLength(chunk->buffer->data + chunk->start, chunk->count);
}
