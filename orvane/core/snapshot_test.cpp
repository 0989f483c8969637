// Snapshots: round trips of versions 2 and 3 at 64 and 128 KB, the header's offsets against
// hand-built files of versions 1, 2 and 3, the edge cases of the format as a table, every
// prefix of a valid file and odd size fields (the native build runs this under ASan and
// UBSan), and a version 3 snapshot taken mid-frame of a running program that goes on as the
// run without it does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core.h"
#include "core_fixture.h"
#include "crtc.h"
#include "gatearray.h"
#include "memory.h"
#include "printer.h"
#include "psg.h"
#include "snapshot.h"
#include "testhost.h"
#include "z80.h"

namespace {

enum { HEADER = 0x100, K64 = 0x10000 };

// The machine state that a snapshot carries.
struct State {
  // Plain ints, so that a mismatch prints as numbers; uint8_t would print as characters.
  int regs[Z80_REG_COUNT];
  int inks[17], pen, mode_rom, ram_config;
  int crtc_regs[18], crtc_selected, crtc_type;
  int hc, vc, ra, vsync_counter, hsync_counter, adjust, crtc_flags;
  int line_counter, vsync_delay, int_pending;
  int upper_rom;
  int psg[16], psg_selected;
  int ppi[3], ppi_control;
  int printer;
  std::vector<uint8_t> ram, expansion;
};

// Takes the state through the same getters the writer uses. What a version 2 file does not carry
// is set to 0 when v3 is false, so that two captures can be compared field by field.
State Capture(bool v3, bool big) {
  State s;
  for (int i = 0; i < Z80_REG_COUNT; i++) s.regs[i] = Z80GetRegister(i);
  for (int p = 0; p < 17; p++) s.inks[p] = GetPenColour(p);
  s.pen = GetSelectedPen();
  // Masked to the five bits the writer stores, as higher bits would not survive the file.
  s.mode_rom = GetModeRomValue() & 0x1F;
  s.ram_config = GetRamConfiguration() & 0x3F;
  for (int r = 0; r < 18; r++) s.crtc_regs[r] = CrtcGetRegister(r);
  s.crtc_selected = CrtcGetSelectedRegister();
  const CrtcState* c = GetCrtcState();
  // Not tied to v3: reading a version 2 file leaves the chip type alone, so it must match there
  // too.
  s.crtc_type = c->chip_type;
  s.hc = v3 ? c->hc : 0;
  s.vc = v3 ? c->vc : 0;
  s.ra = v3 ? c->ra : 0;
  s.vsync_counter = v3 ? c->vsync_counter : 0;
  s.hsync_counter = v3 ? c->hsync_counter : 0;
  s.adjust = v3 ? c->adjust_counter : 0;
  // Limited to flags that have their own bit in the file; the CRTC's other flags are not part of
  // the comparison.
  s.crtc_flags = v3 ? static_cast<int>(c->flags & (CRTC_VSYNC_COUNT | CRTC_HSYNC | CRTC_ADJUST)) : 0;
  s.line_counter = v3 ? GetLineCounter() : 0;
  s.vsync_delay = v3 ? GetVsyncDelay() : 0;
  s.int_pending = v3 ? Z80IsIntPending() : 0;
  s.upper_rom = GetSelectedUpperRom();
  for (int r = 0; r < 16; r++) s.psg[r] = PsgGetRegister(r);
  s.psg_selected = PsgGetSelected();
  for (int p = 0; p < 3; p++) s.ppi[p] = GetPpiLatch(p);
  s.ppi_control = GetPpiControl();
  s.printer = v3 ? GetPrinterLatch() : 0;
  s.ram.assign(GetBaseRam(), GetBaseRam() + K64);
  // For 64 KB files the vector stays empty, so whatever the expansion holds doesn't count.
  if (big)
    for (int b = 0; b < 4; b++) s.expansion.insert(s.expansion.end(), GetExpansionBank(b), GetExpansionBank(b) + 0x4000);
  return s;
}

// Uses EXPECT throughout, so one run lists all differing fields, with what naming the case.
void ExpectSame(const State& a, const State& b, const std::string& what) {
  for (int i = 0; i < Z80_REG_COUNT; i++) EXPECT_EQ(a.regs[i], b.regs[i]) << what << " register " << i;
  for (int p = 0; p < 17; p++) EXPECT_EQ(a.inks[p], b.inks[p]) << what << " pen " << p;
  EXPECT_EQ(a.pen, b.pen) << what;
  EXPECT_EQ(a.mode_rom, b.mode_rom) << what;
  EXPECT_EQ(a.ram_config, b.ram_config) << what;
  for (int r = 0; r < 18; r++) EXPECT_EQ(a.crtc_regs[r], b.crtc_regs[r]) << what << " R" << r;
  EXPECT_EQ(a.crtc_selected, b.crtc_selected) << what;
  EXPECT_EQ(a.crtc_type, b.crtc_type) << what;
  EXPECT_EQ(a.hc, b.hc) << what;
  EXPECT_EQ(a.vc, b.vc) << what;
  EXPECT_EQ(a.ra, b.ra) << what;
  EXPECT_EQ(a.vsync_counter, b.vsync_counter) << what;
  EXPECT_EQ(a.hsync_counter, b.hsync_counter) << what;
  EXPECT_EQ(a.adjust, b.adjust) << what;
  EXPECT_EQ(a.crtc_flags, b.crtc_flags) << what;
  EXPECT_EQ(a.line_counter, b.line_counter) << what;
  EXPECT_EQ(a.vsync_delay, b.vsync_delay) << what;
  EXPECT_EQ(a.int_pending, b.int_pending) << what;
  EXPECT_EQ(a.upper_rom, b.upper_rom) << what;
  for (int r = 0; r < 16; r++) EXPECT_EQ(a.psg[r], b.psg[r]) << what << " PSG " << r;
  EXPECT_EQ(a.psg_selected, b.psg_selected) << what;
  for (int p = 0; p < 3; p++) EXPECT_EQ(a.ppi[p], b.ppi[p]) << what << " PPI " << p;
  EXPECT_EQ(a.ppi_control, b.ppi_control) << what;
  EXPECT_EQ(a.printer, b.printer) << what;
  // Compared as one truth value, so a failure doesn't print 64 KB of bytes.
  EXPECT_TRUE(a.ram == b.ram) << what << " RAM";
  EXPECT_TRUE(a.expansion == b.expansion) << what << " expansion";
}

class Snapshot : public CoreOnDummyRoms {
 protected:
  // A machine state far from the reset's, touching every field of the header.
  static void Scramble(int seed) {
    const int values[Z80_REG_COUNT] = {0x1234, 0xBFF0, 0x4321, 0x5A5A, 0x3F, 0xA5, 0x12D7,
                                       0x2345, 0x3456, 0x4567, 1, 0, 2,
                                       0x6789, 0x789A, 0x89AB, 0x9ABC};
    // The seed shifts the registers so that two scrambles differ: with seed 66, 0x1234 becomes
    // 0x1276.
    for (int i = 0; i < Z80_REG_COUNT; i++) Z80SetRegister(i, (values[i] + seed) & 0xFFFF);
    // These registers are set again because the sums above can leave their range. The reader keeps
    // one bit of IFF1 and IFF2 and turns an IM above 2 into 0, so such values would not come back
    // as they were.
    Z80SetRegister(Z80_REG_R, 0xC5);
    Z80SetRegister(Z80_REG_I, (0x3F + seed) & 0xFF);
    Z80SetRegister(Z80_REG_IFF1, 1);
    Z80SetRegister(Z80_REG_IFF2, 0);
    Z80SetRegister(Z80_REG_IM, 2);
    for (int p = 0; p < 17; p++) {
      GateArrayWrite(static_cast<uint8_t>(p == 16 ? 0x10 : p));
      // Gives the pens different colours: pen 5 with seed 66 gets 81 & 31 = 17, sent as 0x51.
      GateArrayWrite(static_cast<uint8_t>(0x40 | ((p * 3 + seed) & 31)));
    }
    GateArrayWrite(0x05);         // pen 5 selected
    GateArrayWrite(0x80 | 0x0D);  // mode 1, upper ROM off, lower ROM on
    GateArrayWrite(0xC0 | 0x02);  // RAM configuration 2 (the expansion's banks)
    const uint8_t crtc[18] = {63, 40, 46, 0x8E, 38, 0, 25, 30, 0, 7, 0, 0, 0x30, 0x10, 0x12, 0x34, 0, 0};
    for (int r = 0; r < 18; r++) {
      CrtcSelectRegister(r);
      // R13 alone takes the seed (0x10 becomes 0x52 with seed 66), so the registers for the
      // screen's timing are the same for each seed.
      CrtcWriteRegister(crtc[r] ^ (r == 13 ? seed : 0));
    }
    CrtcSelectRegister(12);
    SelectUpperRom(7);
    for (int r = 0; r < 16; r++) {
      PsgSelectRegister(static_cast<uint8_t>(r));
      // Consecutive registers differ by 17 before the cut to 8 bits: register 7 with seed 66 is
      // sent 185. Captures read the value back from the chip, so bits it doesn't keep cause no
      // mismatch.
      PsgWriteRegister(static_cast<uint8_t>(r * 17 + seed));
    }
    PsgSelectRegister(9);
    // On an 8255 this word makes ports A and C outputs and port B an input, so the writes to A and
    // C below reach their latches.
    PpiWrite(3, 0x82);
    PpiWrite(0, static_cast<uint8_t>(0x5C + seed));
    // Bits 6 and 7, which drive the sound chip's bus on a CPC, are 0 here, so register 9 stays
    // selected.
    PpiWrite(2, 0x05);
    PrinterPortWrite(static_cast<uint8_t>(0x37 + seed));
    uint8_t* ram = const_cast<uint8_t*>(GetBaseRam());
    // i * 13 alone repeats every 256 bytes; adding i / 256 makes the pages differ, so a block
    // copied to the wrong page shows up.
    for (int i = 0; i < K64; i++) ram[i] = static_cast<uint8_t>(i * 13 + i / 256 + seed);
    for (int b = 0; b < 4; b++) {
      uint8_t* bank = GetExpansionBank(b);
      // The b * 77 term gives the four banks different contents, so banks stored in the wrong
      // order are noticed.
      if (bank)
        for (int i = 0; i < 0x4000; i++) bank[i] = static_cast<uint8_t>(i * 5 + b * 77 + seed);
    }
    // Set directly to catch a moment in the middle of a frame. The values fit the registers above:
    // 21 is within R0 = 63, 9 within R4 = 38 and 3 within R9 = 7.
    CrtcState* c = GetCrtcState();
    c->hc = 21;
    c->vc = 9;
    c->ra = 3;
    // Without this flag the writer would leave out the HSYNC count and the reader would set it to
    // 0.
    c->flags |= CRTC_HSYNC;
    c->hsync_counter = 4;
    SetLineCounter(17);
    SetVsyncDelay(1);
    Z80RaiseInt();
  }

  static std::vector<uint8_t> Header(int version, int size_kb, int machine) {
    // Sized by the reader's own rule, so a field of 100 comes with a full 128 KB of memory.
    std::vector<uint8_t> f(HEADER + static_cast<size_t>(size_kb > 64 ? 2 : 1) * K64, 0);
    memcpy(f.data(), "MV - SNA", 8);
    f[0x10] = static_cast<uint8_t>(version);
    f[0x6B] = static_cast<uint8_t>(size_kb);
    f[0x6C] = static_cast<uint8_t>(size_kb >> 8);
    f[0x6D] = static_cast<uint8_t>(machine);
    // The PPI control byte; with 0 there, the reader's control write would carry no 8255 mode
    // word.
    f[0x59] = 0x82;
    return f;
  }
};

TEST_F(Snapshot, RoundTripsOfVersions2And3) {
  struct Case {
    int version, size_kb;
  } cases[] = {{2, 64}, {2, 128}, {3, 64}, {3, 128}};
  for (const Case& c : cases) {
    const std::string what = "v" + std::to_string(c.version) + " " + std::to_string(c.size_kb) + "K";
    SetCrtcType(1);  // version 2 keeps the machine's type, version 3 carries it
    // Gives the seeds 66, 130, 67 and 131, so a file left by an earlier case would not match the
    // current one.
    Scramble(c.version + c.size_kb);
    const State before = Capture(c.version == 3, c.size_kb == 128);
    ASSERT_EQ(SnapshotWrite("round.sna", c.size_kb, c.version), 1) << what;
    const std::vector<uint8_t>* f = TestHostGetFile("round.sna");
    ASSERT_NE(f, nullptr);
    // Header and memory and nothing more: 65792 bytes for 64 KB. This machine is no CPC+, so
    // version 3 adds no chunk.
    EXPECT_EQ(f->size(), HEADER + static_cast<size_t>(c.size_kb) * 1024) << what;
    // Moves the type away from 1, so that a match afterwards can only come from the file.
    if (c.version == 3) SetCrtcType(0);
    ResetMachine();
    // Fills the machine with other values than the reset's, so a field the reader forgets differs
    // from the capture instead of agreeing by chance.
    Scramble(99);
    ASSERT_EQ(SnapshotRead("round.sna"), 1) << what;
    ExpectSame(before, Capture(c.version == 3, c.size_kb == 128), what);
  }
}

// Hand-built files: each field at its offset reaches its chip, and the writer puts it back at
// the same offset.
TEST_F(Snapshot, HeaderOffsetsOfHandBuiltFiles) {
  for (int version = 1; version <= 3; version++) {
    // Machine byte 1 is a 664, which versions 2 and 3 follow and version 1 ignores.
    std::vector<uint8_t> f = Header(version, 64, 1);
    // Pairs of offset and value. The values already fit the masks of reader and writer (ink 0x14
    // has five bits, the interrupt flags are 1), because the same table is compared with the file
    // written back. Some offsets lie inside a block: 0x3F is the border's ink, 0x4F is R12 and
    // 0x62 is sound register 7.
    const uint8_t fields[][2] = {
        {0x11, 0x44}, {0x12, 0x99}, {0x13, 0x01}, {0x14, 0x02}, {0x15, 0x03}, {0x16, 0x04},
        {0x17, 0x05}, {0x18, 0x06}, {0x19, 0x7A}, {0x1A, 0x3B}, {0x1B, 0x01}, {0x1C, 0x01},
        {0x1D, 0x11}, {0x1E, 0x22}, {0x1F, 0x33}, {0x20, 0x44}, {0x21, 0xF0}, {0x22, 0xBF},
        {0x23, 0x34}, {0x24, 0x12}, {0x25, 0x01}, {0x26, 0x55}, {0x27, 0x66}, {0x28, 0x77},
        {0x29, 0x88}, {0x2A, 0x99}, {0x2B, 0xAA}, {0x2C, 0xBB}, {0x2D, 0xCC}, {0x2E, 0x10},
        {0x2F, 0x14}, {0x3F, 0x0B}, {0x40, 0x8E}, {0x42, 0x0C}, {0x43, 0x3F}, {0x44, 0x28},
        {0x4F, 0x30}, {0x50, 0x00}, {0x55, 0x07}, {0x56, 0x12}, {0x58, 0x06}, {0x5A, 0x07},
        {0x5B, 0xAB}, {0x5C, 0x0C}, {0x62, 0x3F}, {0x63, 0x0F}};
    for (const auto& v : fields) f[v[0]] = v[1];
    if (version == 3) {
      f[0xA1] = 0x81;
      f[0xA4] = 2;
      f[0xA9] = 30;
      f[0xAB] = 0x85;  // bit 7 is not part of the counter
      f[0xAC] = 0x24;  // low 5 bits
      f[0xAE] = 3;
      f[0xB0] = 0x01;  // VSYNC running
      f[0xB2] = 1;  // one line of the two-line delay passed
      f[0xB3] = 40;
      f[0xB4] = 1;
    }
    // First and last byte of the memory dump, so a copy that starts or ends one byte off is
    // caught.
    f[HEADER] = 0xE1;
    f[HEADER + K64 - 1] = 0x1E;
    TestHostPutFile("hand.sna", f);
    ASSERT_EQ(SnapshotRead("hand.sna"), 1) << version;
    // Version 1 names no machine: a 6128.
    EXPECT_EQ(GetCpcType(), version == 1 ? CPC_TYPE_6128 : CPC_TYPE_664) << version;
    // The low byte comes first: 0x44 at 0x11 and 0x99 at 0x12 make 0x9944.
    EXPECT_EQ(Z80GetRegister(Z80_REG_AF), 0x9944);
    EXPECT_EQ(Z80GetRegister(Z80_REG_BC), 0x0201);
    EXPECT_EQ(Z80GetRegister(Z80_REG_HL), 0x0605);
    EXPECT_EQ(Z80GetRegister(Z80_REG_R), 0x7A);
    EXPECT_EQ(Z80GetRegister(Z80_REG_I), 0x3B);
    EXPECT_EQ(Z80GetRegister(Z80_REG_IX), 0x2211);
    EXPECT_EQ(Z80GetRegister(Z80_REG_SP), 0xBFF0);
    EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x1234);
    EXPECT_EQ(Z80GetRegister(Z80_REG_IM), 1);
    EXPECT_EQ(Z80GetRegister(Z80_REG_AF_ALT), 0x6655);
    EXPECT_EQ(Z80GetRegister(Z80_REG_HL_ALT), 0xCCBB);
    EXPECT_EQ(GetSelectedPen(), 16);
    EXPECT_EQ(GetPenColour(0), 0x14);
    EXPECT_EQ(GetPenColour(16), 0x0B);
    EXPECT_EQ(GetModeRomValue() & 0x1F, 0x0E);
    EXPECT_EQ(CrtcGetSelectedRegister(), 12);
    EXPECT_EQ(CrtcGetRegister(1), 0x28);
    EXPECT_EQ(CrtcGetRegister(12), 0x30);
    EXPECT_EQ(GetSelectedUpperRom(), 7);
    EXPECT_EQ(PsgGetSelected(), 7);
    EXPECT_EQ(PsgGetRegister(0), 0xAB);
    EXPECT_EQ(PsgGetRegister(7), 0x3F);
    EXPECT_EQ(GetPpiControl(), 0x82);
    EXPECT_EQ(GetPpiLatch(0), 0x12);
    EXPECT_EQ(GetPpiLatch(2), 0x06);
    EXPECT_EQ(ReadBaseRam(0), 0xE1);
    EXPECT_EQ(ReadBaseRam(0xFFFF), 0x1E);
    if (version == 3) {
      EXPECT_EQ(GetPrinterLatch(), 0x81);
      EXPECT_EQ(GetCrtcState()->chip_type, 2);
      EXPECT_EQ(GetCrtcState()->hc, 30);
      EXPECT_EQ(GetCrtcState()->vc, 5);
      EXPECT_EQ(GetCrtcState()->ra, 4);
      EXPECT_EQ(GetCrtcState()->vsync_counter, 3);
      // Bit 0 of the flags byte at 0xB0 has to bring back the running VSYNC along with its count
      // of 3.
      EXPECT_NE(GetCrtcState()->flags & CRTC_VSYNC_COUNT, 0u);
      EXPECT_EQ(GetVsyncDelay(), 1);
      EXPECT_EQ(GetLineCounter(), 40);
      EXPECT_EQ(Z80IsIntPending(), 1);
    }
    // Written back, the same bytes stand at the same offsets.
    ASSERT_EQ(SnapshotWrite("again.sna", 64, version == 3 ? 3 : 2), 1);
    const std::vector<uint8_t>& g = *TestHostGetFile("again.sna");
    for (const auto& v : fields) {
      uint8_t expect = v[1];
      if (v[0] == 0x40) expect = 0x8E;  // low 5 bits with 0x80
      EXPECT_EQ(g[v[0]], expect) << "v" << version << " offset 0x" << std::hex << int(v[0]);
    }
    // There is no version 1 output: that pass is saved as version 2, and its machine byte is then
    // 2 for the 6128 it loaded as.
    EXPECT_EQ(g[0x10], version == 3 ? 3 : 2);
    EXPECT_EQ(g[0x6B] | g[0x6C] << 8, 64);
    EXPECT_EQ(g[0x6D], version == 1 ? 2 : 1);
    EXPECT_EQ(g[HEADER], 0xE1);
    if (version == 3) {
      // Counters come back already masked: 0x85 went in at 0xAB and 5 comes out, 0x24 went in at
      // 0xAC and 4 comes out.
      const uint8_t v3[][2] = {{0xA1, 0x81}, {0xA4, 2}, {0xA9, 30}, {0xAB, 5}, {0xAC, 4},
                               {0xAE, 3},    {0xB0, 1}, {0xB2, 1},  {0xB3, 40}, {0xB4, 1}};
      for (const auto& v : v3) EXPECT_EQ(g[v[0]], v[1]) << "offset 0x" << std::hex << int(v[0]);
    }
  }
}

TEST_F(Snapshot, EdgeCases) {
  // A row describes one file built on Header, with at most one defect chosen by extra, and what
  // loading it must give.
  struct Case {
    const char* what;
    int version, size_kb, machine;
    int extra;        // 1: IM 3; 2: truncated by one byte; 3: bad signature; 4: version field 0
    int result, type;  // expected result and machine type (-1: unchanged)
  } cases[] = {
      {"v2 KC Compact loads as a 6128", 2, 64, 3, 0, 1, CPC_TYPE_6128},
      {"v3 KC Compact is a 6128+ (not here)", 3, 64, 3, 0, 0, -1},
      {"v3 464+ (not here)", 3, 64, 5, 0, 0, -1},
      {"v3 464", 3, 64, 0, 0, 1, CPC_TYPE_464},
      {"v1 ignores the machine byte", 1, 64, 0, 0, 1, CPC_TYPE_6128},
      {"size 100 loads 128 KB", 2, 100, 2, 0, 1, CPC_TYPE_6128},
      {"IM 3 loads as 0", 2, 64, 2, 1, 1, CPC_TYPE_6128},
      {"one byte short", 2, 64, 2, 2, 0, -1},
      {"wrong signature", 2, 64, 2, 3, 0, -1},
      {"version 0", 2, 64, 2, 4, 0, -1},
      {"version 4", 4, 64, 2, 0, 0, -1},
  };
  for (const Case& c : cases) {
    // No row expects a 664 after loading, so the type shows whether the file was applied. The
    // memory byte and PC set next serve as the same kind of marker.
    ASSERT_EQ(SetCpcType(CPC_TYPE_664), 1);
    WriteMemory(0x4000, 0x77);
    Z80SetRegister(Z80_REG_PC, 0x4444);
    std::vector<uint8_t> f = Header(c.version, c.size_kb, c.machine);
    f[0x23] = 0x21;
    f[HEADER + 0x4000] = 0x55;
    // The byte right after the first 64 KB belongs to expansion bank 0, at its offset 0.
    if (c.size_kb > 64) f[HEADER + K64] = 0x66;
    if (c.extra == 1) f[0x25] = 3;
    // Leaves 0x100FF bytes where the header and 64 KB need 0x10100.
    if (c.extra == 2) f.pop_back();
    if (c.extra == 3) f[3] = '_';
    if (c.extra == 4) f[0x10] = 0;
    TestHostPutFile("edge.sna", f);
    EXPECT_EQ(SnapshotRead("edge.sna"), c.result) << c.what;
    if (c.result) {
      EXPECT_EQ(GetCpcType(), c.type) << c.what;
      EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x21) << c.what;
      EXPECT_EQ(ReadBaseRam(0x4000), 0x55) << c.what;
    } else {
      // A refused file must leave the running machine alone: type, PC and memory still hold the
      // markers set before the read.
      EXPECT_EQ(GetCpcType(), CPC_TYPE_664) << c.what;
      EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x4444) << c.what;
      EXPECT_EQ(ReadBaseRam(0x4000), 0x77) << c.what;
    }
    if (c.extra == 1) {
      EXPECT_EQ(Z80GetRegister(Z80_REG_IM), 0) << c.what;
    }
    if (c.size_kb > 64 && c.result) {
      EXPECT_EQ(GetExpansionBank(0)[0], 0x66) << c.what;
    }
  }
  // A missing file and a save that the host refuses.
  EXPECT_EQ(SnapshotRead("none.sna"), 0);
  EXPECT_EQ(SnapshotWrite("", 64, 2), 0);
  // 128 KB without the 64K expansion: 0, nothing written.
  SetRamExpansion(GetRamExpansion() & ~RAM_EXPANSION_64K);
  EXPECT_EQ(SnapshotWrite("big.sna", 128, 2), 0);
  EXPECT_EQ(TestHostGetFile("big.sna"), nullptr);
}

// Version 3 chunks after the memory: another chunk then "CPC+", a zero length ending the walk,
// and a chunk longer than the file.
TEST_F(Snapshot, ChunkWalk) {
  // Takes the declared length and the real number of body bytes separately, so a chunk can claim
  // more than it has.
  auto chunk = [](std::vector<uint8_t>& f, const char* id, uint32_t length, uint32_t body) {
    f.insert(f.end(), id, id + 4);
    for (int k = 0; k < 4; k++) f.push_back(static_cast<uint8_t>(length >> (8 * k)));
    f.insert(f.end(), body, 0xAA);
  };
  struct Case {
    const char* what;
    int size_field;
    // In the zero length row the second chunk claims 0xFFFFFFF0 bytes, which would be refused if
    // the walk went on to it.
    std::vector<std::vector<uint32_t>> chunks;  // {length, body bytes}
    int result;
  } cases[] = {
      {"other then CPC+", 64, {{4, 4}, {0x8F7, 0x8F7}}, 1},
      {"zero length ends the walk", 64, {{0, 0}, {0xFFFFFFF0u, 0}}, 1},
      {"a chunk past the end", 64, {{4, 4}, {100, 99}}, 0},
      {"a huge length", 64, {{0xFFFFFFFFu, 4}}, 0},
      {"size field 0: chunks after 64 KB", 0, {{4, 4}}, 1},
      {"size field 0xFFFF: chunks after 128 KB", 0xFFFF, {{4, 4}}, 1},
      {"only 8 bytes after the memory", 64, {{4, 0}}, 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = Header(3, 64, 2);
    // With a size field above 64 the reader takes 128 KB as memory, so the chunks have to start
    // behind that.
    if (c.size_field > 64) f.resize(HEADER + 2 * K64, 0);
    f[0x6B] = static_cast<uint8_t>(c.size_field);
    f[0x6C] = static_cast<uint8_t>(c.size_field >> 8);
    // The last chunk is named CPC+ and earlier ones XYZW. Rows with a single short chunk therefore
    // also cover a CPC+ chunk below 0x8F7 bytes, which is ignored and is no error.
    for (size_t i = 0; i < c.chunks.size(); i++)
      chunk(f, i + 1 == c.chunks.size() ? "CPC+" : "XYZW", c.chunks[i][0], c.chunks[i][1]);
    EXPECT_EQ(SnapshotReadBytes(f.data(), f.size()), c.result) << c.what;
  }
}

// Every prefix of a valid version 3 file with a chunk is either refused or loaded, and never
// read past its end (in the native build the sanitizers watch the reads: each prefix is copied
// into a buffer of its own size).
TEST_F(Snapshot, EveryPrefixAndOddSizeFields) {
  std::vector<uint8_t> f = Header(3, 64, 2);
  const char id[] = "XYZW\x04\0\0\0abcd";
  // The literal has zero bytes inside, so the 12 bytes (name, length 4, abcd) are taken by count
  // and not as a C string.
  f.insert(f.end(), id, id + 12);
  std::vector<size_t> lengths;
  // Lengths are tested one by one around the header and around the end of memory and the chunk,
  // and in steps of 997 between, where the answer doesn't change.
  for (size_t n = 0; n <= 600; n++) lengths.push_back(n);
  for (size_t n = HEADER + K64 - 8; n <= f.size(); n++) lengths.push_back(n);
  for (size_t n = 600; n < HEADER + K64 - 8; n += 997) lengths.push_back(n);
  for (size_t n : lengths) {
    std::vector<uint8_t> prefix(f.begin(), f.begin() + static_cast<long>(n));
    // A prefix that cuts the chunk after its head is a bad chunk.
    const size_t after = n >= HEADER + K64 ? n - (HEADER + K64) : 0;
    // Up to 8 bytes after the memory are no chunk yet and the load succeeds. With 9 to 11 the
    // chunk declares 4 bytes but has 1 to 3, so it is refused; at 12 it is whole.
    const int expect = n >= HEADER + K64 && (after <= 8 || after >= 12) ? 1 : 0;
    // An empty prefix is passed as a null pointer, which covers that check of the reader as well.
    const uint8_t* p = prefix.empty() ? nullptr : prefix.data();
    ASSERT_EQ(SnapshotReadBytes(p, n), expect) << n;
  }
  for (int size : {0, 100, 0xFFFF}) {
    for (size_t n : {static_cast<size_t>(HEADER + K64), static_cast<size_t>(HEADER + 2 * K64),
                     static_cast<size_t>(HEADER + 2 * K64 + 12)}) {
      std::vector<uint8_t> g = Header(3, 64, 2);
      // Extra bytes are zeros. Those after the part taken as memory read as a chunk of length 0,
      // so they end the walk and the load still succeeds.
      g.resize(n, 0);
      g[0x6B] = static_cast<uint8_t>(size);
      g[0x6C] = static_cast<uint8_t>(size >> 8);
      // Refused only when the field asks for 128 KB and the file has 64.
      const int expect = (size > 64 && n < HEADER + 2 * K64) ? 0 : 1;
      EXPECT_EQ(SnapshotReadBytes(g.data(), g.size()), expect) << size << " " << n;
    }
  }
}

TEST_F(Snapshot, ByteBufferAndChunkHelpers) {
  ByteBuffer b;
  // A small step makes the buffer grow during the test. The 40-byte write goes from 11 to 51 bytes
  // used and so adds three steps at once, from 16 to 64.
  ByteBufferInit(&b, 16);
  ChunkWriter c;
  ChunkBegin(&c, &b, "TEST");
  ChunkWriteByte(&c, 0x12);
  ChunkWriteWord(&c, 0xABCD);
  std::vector<uint8_t> many(40, 7);
  ChunkWrite(&c, many.data(), 40);
  ChunkEnd(&c);
  // 8 bytes of head and 1 + 2 + 40 of data; the length byte checked below holds the 43 without the
  // head.
  ASSERT_EQ(b.used, 8u + 43);
  EXPECT_GE(b.capacity, b.used);
  EXPECT_EQ(b.capacity % 16, 0u);
  EXPECT_EQ(0, memcmp(b.data, "TEST", 4));
  EXPECT_EQ(b.data[4], 43);
  EXPECT_EQ(b.data[8], 0x12);
  EXPECT_EQ(b.data[9], 0xCD);
  EXPECT_EQ(b.data[10], 0xAB);
  ByteBufferFree(&b);
  EXPECT_EQ(b.data, nullptr);
}

}  // namespace
