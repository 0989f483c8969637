// The CRTC: sync widths and the monitor, VSYNC length, per-type register and status reads,
// the display switch of R8, the light pen, and lines that no monitor sync ends (which must
// never draw outside the frame buffer).
#include "crtc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core.h"
#include "core_fixture.h"
#include "memory.h"
#include "renderer.h"
#include "testhost.h"

namespace {

const uint8_t kStandard[16] = {63, 40, 46, 0x8E, 38, 0, 25, 30, 0, 7, 0, 0, 0x30, 0, 0, 0};

class Crtc : public CoreOnDummyRoms {
 protected:
  static void Write(int r, int v) {
    CrtcSelectRegister(r);
    CrtcWriteRegister(v);
  }
  static uint8_t Read(int r) {
    CrtcSelectRegister(r);
    return CrtcReadRegister();
  }
  static void Program(int type, const uint8_t *regs = kStandard) {
    SetCrtcChipType(type);
    for (int r = 0; r < 16; r++) Write(r, regs[r]);
  }
  static uint32_t Flags() { return GetCrtcState()->flags; }
  // Clocks one character at a time until the predicate holds; false after limit characters.
  template <typename P>
  static bool ClockUntil(P pred, int limit = 400000) {
    for (int i = 0; i < limit; i++) {
      CrtcClock(1);
      if (pred()) return true;
    }
    return false;
  }
};

// The whole chip is one record: a copy taken mid-frame and written back replays the same
// frames (registers, counters, latches, monitor and light pen all come back with it), and the
// reset alone puts the chip back to its start.
TEST_F(Crtc, OneRecordSavesAndRestoresTheWholeChip) {
  Program(1);
  SetRenderSkip(1);
  CrtcClock(64 * 312 + 1234);  // mid-frame, mid-line
  CrtcLightPenStrobe(5000);
  const CrtcState saved = *GetCrtcState();
  CrtcClock(64 * 312 * 2 + 77);
  const CrtcState after = *GetCrtcState();
  ASSERT_NE(std::memcmp(&saved, &after, sizeof saved), 0);
  *GetCrtcState() = saved;
  EXPECT_EQ(CrtcGetRegister(1), 40);
  CrtcClock(64 * 312 * 2 + 77);
  EXPECT_EQ(std::memcmp(GetCrtcState(), &after, sizeof after), 0);
  EXPECT_NE(CrtcGetRegister(16) | CrtcGetRegister(17), 0);  // the pen fired in both runs

  CrtcReset();
  EXPECT_EQ(GetCrtcState()->hc, 0);
  EXPECT_EQ(GetCrtcState()->vc, 0);
  EXPECT_EQ(CrtcGetRegister(1), 0);
  EXPECT_EQ(GetCrtcState()->chip_type, 1);  // the chip type is no part of the reset
}

TEST_F(Crtc, HsyncWidthAndMonitorSyncOfR3) {
  Program(0);
  CrtcClock(64 * 5);  // past the first lines after the reset, when the monitor is in step
  ASSERT_TRUE(ClockUntil([] { return (Flags() & CRTC_HSYNC) != 0; }));
  EXPECT_EQ(GetCrtcState()->hc, 46);
  int chars = 1;
  int sync_hc = -1;
  while (Flags() & CRTC_HSYNC) {
    int line = CrtcGetBeamLine();
    CrtcClock(1);
    if (CrtcGetBeamLine() != line) sync_hc = GetCrtcState()->hc;
    if (Flags() & CRTC_HSYNC) chars++;
  }
  EXPECT_EQ(chars, 14);
  EXPECT_EQ(sync_hc, 52);  // the sixth character of HSYNC starts the monitor line
  EXPECT_EQ(GetCrtcState()->vsync_width, 8);
}

TEST_F(Crtc, VsyncLastsItsWidthInLines) {
  struct Case {
    int type;
    uint8_t r3;
    int lines;
  } cases[] = {// type 1 has no VSYNC width: always 16 lines
               {0, 0x8E, 8}, {0, 0x0E, 16}, {1, 0x2E, 16}, {2, 0x0E, 16}, {3, 0x4E, 4}};
  for (const Case &c : cases) {
    uint8_t regs[16];
    memcpy(regs, kStandard, sizeof regs);
    regs[3] = c.r3;
    Program(c.type, regs);
    // A VSYNC may still run from the reset's registers: measure the next one.
    ASSERT_TRUE(ClockUntil([] { return (Flags() & CRTC_VSYNC) == 0; })) << c.type;
    ASSERT_TRUE(ClockUntil([] { return (Flags() & CRTC_VSYNC) != 0; })) << c.type;
    int lines = 0;
    for (int i = 0; i < 64 * 40; i++) {
      if (GetCrtcState()->hc == 1 && (Flags() & CRTC_VSYNC)) lines++;
      CrtcClock(1);
    }
    EXPECT_EQ(lines, c.lines) << "type " << c.type << " R3 " << (int)c.r3;
  }
}

TEST_F(Crtc, HsyncWidthZeroByType) {
  uint8_t regs[16];
  memcpy(regs, kStandard, sizeof regs);
  regs[3] = 0x80;
  // Types 0 and 1: no HSYNC; the monitor starts a line every 64 characters by itself.
  Program(0, regs);
  EXPECT_FALSE(ClockUntil([] { return (Flags() & CRTC_HSYNC) != 0; }, 64 * 50));
  int line = CrtcGetBeamLine();
  CrtcClock(64 * 10);
  EXPECT_EQ((CrtcGetBeamLine() - line + 312) % 312, 10);
  // Types 2 and 3: 16 characters of HSYNC, the monitor syncs at the sixth.
  for (int type : {2, 3}) {
    Program(type, regs);
    EXPECT_EQ(GetCrtcState()->hsync_width, 16);
    EXPECT_EQ(GetCrtcState()->monitor_sync_table[0], 6);
    ASSERT_TRUE(ClockUntil([] { return (Flags() & CRTC_HSYNC) != 0; }));
    int chars = 0;
    while (Flags() & CRTC_HSYNC) {
      chars++;
      CrtcClock(1);
    }
    EXPECT_EQ(chars, 16) << type;
  }
}

TEST_F(Crtc, RegisterReadsByType) {
  // Registers 0-15 written with 0x55; what each type lets read back.
  struct Case {
    int type;
    int reg;
    uint8_t expect;
  } cases[] = {
      {0, 1, 0},    {0, 12, 0x15}, {0, 13, 0x55}, {0, 14, 0x15}, {0, 15, 0x55}, {0, 31, 0},
      {1, 12, 0},   {1, 13, 0},    {1, 14, 0x15}, {1, 15, 0x55}, {1, 31, 0xFF}, {1, 3, 0},
      {2, 12, 0},   {2, 14, 0x15}, {2, 15, 0x55}, {2, 31, 0},
      {3, 12, 0x15}, {3, 13, 0x55}, {3, 14, 0},   {3, 15, 0},    {3, 4, 0x15},  {3, 0, 0},
      {4, 12, 0x15}, {4, 13, 0x55}, {4, 14, 0x15}, {4, 2, 0},
  };
  for (const Case &c : cases) {
    SetCrtcChipType(c.type);
    for (int r = 0; r < 16; r++) Write(r, 0x55);
    EXPECT_EQ(Read(c.reg), c.expect) << "type " << c.type << " R" << c.reg;
  }
}

TEST_F(Crtc, StatusPortByType) {
  Program(0);
  EXPECT_EQ(CrtcReadStatus(), 0xFF);
  Program(2);
  EXPECT_EQ(CrtcReadStatus(), 0xFF);
  Program(1);
  ASSERT_TRUE(ClockUntil([] { return (Flags() & CRTC_VSYNC) != 0; }));
  uint8_t s = CrtcReadStatus();
  EXPECT_EQ(s & 0x20, 0x20);
  EXPECT_EQ(s & 0x40, 0);
  ASSERT_TRUE(ClockUntil([] { return (Flags() & CRTC_VSYNC) == 0; }));
  EXPECT_EQ(CrtcReadStatus() & 0x20, 0);
  // Type 4 answers the status port with the selected register.
  Program(4);
  CrtcSelectRegister(12);
  EXPECT_EQ(CrtcReadStatus(), 0x30);
}

TEST_F(Crtc, Type3StatusRegisters) {
  Program(3);
  // Status 2 (selected & 7 == 3) at RA 0: 0x9F plus 0x20 while RA < R9.
  ASSERT_TRUE(ClockUntil([] { return GetCrtcState()->ra == 0 && GetCrtcState()->hc == 10; }));
  EXPECT_EQ(Read(3), 0x9F | 0x20);
  ASSERT_TRUE(ClockUntil([] { return GetCrtcState()->ra == 7 && GetCrtcState()->hc == 10; }));
  EXPECT_EQ(Read(3), 0x1F);
  // Status 1 (selected & 7 == 2) at HC 10: HC is none of R0, R0/2, R1, R2; no HSYNC running.
  EXPECT_EQ(Read(2), 0xE0 | 2 | 4 | 8 | 0x10);
  ASSERT_TRUE(ClockUntil([] { return GetCrtcState()->hc == 63; }));
  EXPECT_EQ(Read(2) & 1, 1);
  EXPECT_EQ(Read(10), Read(2));  // selected & 7
}

TEST_F(Crtc, Type1WritesSetR31) {
  SetCrtcChipType(1);
  Write(5, 3);
  EXPECT_EQ(CrtcGetRegister(31), 0xFF);
  EXPECT_EQ(Read(31), 0xFF);
}

TEST_F(Crtc, R8SkewThreeSwitchesTheDisplayOff) {
  uint8_t regs[16];
  memcpy(regs, kStandard, sizeof regs);
  regs[8] = 0x30;
  Program(0, regs);
  EXPECT_EQ(GetCrtcState()->skew, 0);
  EXPECT_TRUE(Flags() & CRTC_SKEW_OFF);
  ASSERT_TRUE(ClockUntil([] {
    return (Flags() & (CRTC_HDISP | CRTC_VDISP)) == (CRTC_HDISP | CRTC_VDISP) &&
           CrtcGetRenderState() != CRTC_RENDER_BLACK;
  }));
  EXPECT_EQ(CrtcGetRenderState(), CRTC_RENDER_BORDER);
  Write(8, 0);
  EXPECT_EQ(CrtcGetRenderState(), CRTC_RENDER_PIXELS);
}

TEST_F(Crtc, LightPenFiresOnTheThirdClock) {
  Program(1);
  CrtcLightPenStrobe(10);
  CrtcClock(4);
  EXPECT_EQ(CrtcReadStatus() & 1, 0);
  CrtcClock(4);
  EXPECT_EQ(CrtcReadStatus() & 1, 0);
  CrtcClock(4);
  EXPECT_EQ(CrtcReadStatus() & 1, 1);
  uint16_t pen = (uint16_t)(Read(16) << 8 | Read(17));
  EXPECT_LT(pen, 0x4000);
  EXPECT_EQ(CrtcReadStatus() & 1, 0);  // reading R16/R17 clears the type 1 latch
}

TEST_F(Crtc, MonitorFrameFollowsVsyncOnlyAfter272Lines) {
  // A standard 312-line frame: after the first frames the monitor frame starts at the same
  // CRTC line every time, just after the VSYNC.
  Program(0);
  int starts = 0, vc_at_start = -1;
  for (int i = 0; i < 19968 * 4 && starts < 3; i++) {
    int before = CrtcGetBeamLine();
    CrtcClock(1);
    if (CrtcGetBeamLine() == 0 && before != 0) {
      starts++;
      if (starts >= 2) {
        if (vc_at_start >= 0) {
          EXPECT_EQ(GetCrtcState()->vc, vc_at_start);
        }
        vc_at_start = GetCrtcState()->vc;
      }
    }
  }
  EXPECT_EQ(starts, 3);
  EXPECT_EQ(vc_at_start, 30);  // the VSYNC row (R7)
  // A frame of 21 rows (168 lines): its VSYNCs come too soon, so the monitor runs its own
  // 312 lines.
  uint8_t regs[16];
  memcpy(regs, kStandard, sizeof regs);
  regs[4] = 20;
  regs[7] = 10;
  Program(0, regs);
  ASSERT_TRUE(ClockUntil([] { return CrtcGetBeamLine() == 0; }));
  int lines = 0;
  for (int i = 0; i < 64 * 400; i++) {
    int before = CrtcGetBeamLine();
    CrtcClock(1);
    if (CrtcGetBeamLine() != before) {
      lines++;
      if (CrtcGetBeamLine() == 0) break;
    }
  }
  EXPECT_EQ(lines, 312);
}

// Lines that the monitor never ends by a sync pulse (HSYNC widths 1 and 2, lines longer than
// 64 characters) are cut at the end of the frame-buffer row; nothing is drawn outside it.
TEST_F(Crtc, UnsyncedLinesStayInsideTheFrameBuffer) {
  TestHostSetSurfaceFormat(32, 64);
  ASSERT_EQ(SetupWindowedRenderer(), 1);
  SetRenderSkip(0);
  struct Case {
    int reg, value;
  } cases[] = {{3, 0x81}, {3, 0x82}, {0, 100}, {0, 255}, {2, 80}};
  for (const Case &c : cases) {
    Program(0);
    Write(c.reg, c.value);
    SetRenderSkip(0);
    int max_col = 0, max_row = 0;
    for (int i = 0; i < 19968 * 3; i++) {
      CrtcClock(1);
      if (GetFrameBufferColumn() > max_col) max_col = GetFrameBufferColumn();
      if (GetFrameBufferRow() > max_row) max_row = GetFrameBufferRow();
    }
    EXPECT_LE(max_col, FRAME_BUFFER_WIDTH) << c.reg << "=" << c.value;
    EXPECT_LT(max_row, FRAME_BUFFER_ROWS) << c.reg << "=" << c.value;
  }
  // Widths 1 and 2 let the monitor free-run like width 0: it keeps starting lines.
  Program(0);
  Write(3, 0x81);
  int line = CrtcGetBeamLine();
  CrtcClock(64 * 5);
  EXPECT_EQ((CrtcGetBeamLine() - line + 312) % 312, 5);
}

}  // namespace
