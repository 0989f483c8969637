// Z80 programs (assembled from testprogs/*.asm when the tests are built) run on the machine
// from RAM with the ROMs paged out: raster interrupts at 300 a second and the line counter's
// acknowledge, RAM configurations for each expansion, a screen pattern in modes 0, 1 and 2
// decoded pixel by pixel, R1, R2, R7 and R12/R13 moving the picture, the CRTC's register
// and status reads by type, and the lines and addresses of whole frames under timed register
// writes (split screens, overscan, vertical adjust, interlace) by type.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core.h"
#include "core_fixture.h"
#include "crtc.h"
#include "gatearray.h"
#include "memory.h"
#include "renderer.h"
#include "testhost.h"
#include "z80.h"

namespace {

const uint16_t kParams = 0x0080;
const uint16_t kResults = 0x8000;

class Programs : public RenderingCoreOnDummyRoms {
 protected:
  void TearDown() override {
    TestHostOnFrame(nullptr, nullptr);
    RenderingCoreOnDummyRoms::TearDown();
  }
  // Loads the program into RAM at 0 (with its parameters) and pages the ROMs out.
  void Load(const char *name, const std::vector<uint8_t> &params = {}) {
    std::vector<uint8_t> code;
    std::string path = std::string(ORVANE_TESTPROGS) + "/" + name + ".bin";
    ASSERT_TRUE(TestHostReadRealFile(path, &code)) << path;
    ASSERT_LE(code.size(), 0x4000u);
    uint8_t *ram = const_cast<uint8_t *>(GetBaseRam());
    memcpy(ram, code.data(), code.size());
    if (!params.empty()) memcpy(ram + kParams, params.data(), params.size());
    GateArrayWrite(0x8C);
  }
  void Run(int frames) {
    TestHostQuitAfterFrames(TestHostGetStats()->pace_calls + frames);
    RunEmulationLoop(1);
  }
  static uint8_t Result(int offset) { return ReadBaseRam((uint16_t)(kResults + offset)); }
};

struct Acceptance {
  uint32_t time;
  int line_counter;
};

void AtInterrupt(Z80Registers *regs, void *user) {
  if ((regs->pc & 0xFFFF) == 0x0038)
    static_cast<std::vector<Acceptance> *>(user)->push_back({GetCycleCounter(), GetLineCounter()});
}

TEST_F(Programs, ThreeHundredInterruptsASecond) {
  Load("ints", {0});
  std::vector<Acceptance> seen;
  InstructionHook *hook = AddInstructionHook(AtInterrupt, &seen);
  Run(50);  // one second of 50 frames
  RemoveInstructionHook(&hook);
  const int count = ReadBaseRamWord(kResults);
  EXPECT_GE(count, 299);
  EXPECT_LE(count, 301);
  // Six in every frame, 52 lines of 64 microseconds apart.
  ASSERT_GT(seen.size(), 100u);
  int regular = 0;
  for (size_t i = 10; i + 1 < seen.size(); i++) {
    uint32_t d = seen[i + 1].time - seen[i].time;
    if (d >= 3328 - 8 && d <= 3328 + 8) regular++;
  }
  EXPECT_GE(regular, (int)(seen.size() - 11) - 2);
}

TEST_F(Programs, LateAcknowledgeShortensTheNextInterval) {
  Load("ints", {1});
  std::vector<Acceptance> seen;
  InstructionHook *hook = AddInstructionHook(AtInterrupt, &seen);
  Run(30);
  RemoveInstructionHook(&hook);
  // An interrupt taken late finds the counter at 40 and leaves 8 (bit 5 cleared), so the next
  // one follows 44 lines later instead of 52; one taken at once leaves 0.
  int late = 0, matched = 0;
  for (size_t i = 4; i + 1 < seen.size(); i++) {
    const uint32_t d = seen[i + 1].time - seen[i].time;
    EXPECT_LT(seen[i].line_counter, 32) << i;
    EXPECT_LE(d, 93u * 64) << i;
    if (seen[i].line_counter >= 6 && seen[i].line_counter <= 10) {
      late++;
      const int lines = 52 - seen[i].line_counter;
      if ((int)d >= lines * 64 - 64 && (int)d <= lines * 64 + 64) matched++;
    }
  }
  EXPECT_GE(late, 20);
  // Only the intervals that a VSYNC cuts short do not match.
  EXPECT_GE(matched, late * 2 / 3) << matched << " of " << late;
}

// The bank that configuration v shows at 0x4000 (-1: the base RAM's block 1).
int BankOf(int v, int flags) {
  static const int kBlock1[8] = {1, 1, 5, 3, 4, 5, 6, 7};
  int b = kBlock1[v & 7];
  const int c = v & 0x3F;
  if ((flags & RAM_EXPANSION_256K) && c >= 32 && b >= 4) return 16 + (b - 4) + 4 * ((c & 0x1F) >> 3);
  if ((flags & RAM_EXPANSION_64K) && b >= 4) return b - 4;
  return -1;
}

TEST_F(Programs, RamConfigurationsForEachExpansion) {
  const int kinds[] = {0, RAM_EXPANSION_64K, RAM_EXPANSION_64K | RAM_EXPANSION_256K,
                       RAM_EXPANSION_256K};
  for (int flags : kinds) {
    SetRamExpansion(flags);
    ResetMachine();
    Load("paging");
    Run(2);
    ASSERT_EQ(Result(0), 1) << "flags " << flags;
    // What each bank holds at the end: the last configuration written through it.
    std::map<int, int> last;
    for (int v = 0xC4; v <= 0xFF; v++)
      if (v & 4) last[BankOf(v, flags)] = v;
    for (int v = 0xC4; v <= 0xFF; v++) {
      if (!(v & 4)) continue;
      EXPECT_EQ(Result(v), last[BankOf(v, flags)]) << "flags " << flags << " config " << std::hex << v;
    }
    // The base RAM's block 1 keeps its marker unless no expansion took the writes.
    EXPECT_EQ(Result(0xC0), last.count(-1) ? last[-1] : 0x55) << "flags " << flags;
  }
}

// The pen at position pos (0-7, in eighths of the byte's width on the screen) of screen byte b
// in mode m, by the gate array's bit order.
int PenOf(int mode, uint8_t b, int pos /* 0-7 within the byte */) {
  auto bit = [b](int n) { return (b >> n) & 1; };
  switch (mode) {
    case 0:
      return pos < 4 ? bit(7) + 2 * bit(3) + 4 * bit(5) + 8 * bit(1)
                     : bit(6) + 2 * bit(2) + 4 * bit(4) + 8 * bit(0);
    case 1: {
      const int p = pos / 2;
      return bit(7 - p) + 2 * bit(3 - p);
    }
    default:
      return bit(7 - pos);
  }
}

// The top-left pixel of the display: the first pixel, row by row, that is not the border.
bool FindDisplay(const uint8_t border[3], int *x0, int *y0) {
  for (int y = 0; y < 272; y++)
    for (int x = 0; x < 768; x++) {
      uint8_t c[3];
      ReadFrameBufferPixel(x, y, &c[0], &c[1], &c[2]);
      if (memcmp(c, border, 3) != 0) {
        *x0 = x;
        *y0 = y;
        return true;
      }
    }
  return false;
}

TEST_F(Programs, ScreenPatternInModes012) {
  // 17 different hardware colours: pens 0-15 and the border.
  const uint8_t inks[17] = {20, 4, 21, 28, 24, 29, 12, 5, 13, 22, 6, 23, 30, 0, 31, 14, 16};
  const uint8_t patterns[3][4] = {{0x88, 0x55, 0x2A, 0xC3}, {0x8F, 0x11, 0xF0, 0x5A},
                                  {0x81, 0xAA, 0x0F, 0x3C}};
  for (int mode = 0; mode < 3; mode++) {
    std::vector<uint8_t> params(0x30, 0);
    params[0] = (uint8_t)mode;
    memcpy(&params[1], patterns[mode], 4);
    memcpy(&params[0x10], inks, 17);
    ResetMachine();
    Load("screen", params);
    Run(40);  // the fill takes about 25 frames
    ASSERT_EQ(Result(0), 1) << mode;
    uint8_t border[3];
    GetMonitorColour(0, inks[16], border);
    int x0, y0;
    ASSERT_TRUE(FindDisplay(border, &x0, &y0)) << mode;
    int wrong = 0;
    for (int y = 0; y < 200; y++)
      for (int x = 0; x < 640; x++) {
        const uint16_t addr = (uint16_t)(0xC000 + (y % 8) * 0x800 + (y / 8) * 80 + x / 8);
        const int pen = PenOf(mode, patterns[mode][addr & 3], x % 8);
        uint8_t want[3], c[3];
        GetMonitorColour(0, inks[pen], want);
        ReadFrameBufferPixel(x0 + x, y0 + y, &c[0], &c[1], &c[2]);
        if (memcmp(c, want, 3) != 0 && wrong++ < 5)
          ADD_FAILURE() << "mode " << mode << " pixel " << x << "," << y << " pen " << pen;
      }
    EXPECT_EQ(wrong, 0) << mode;
    // The border surrounds the 640 x 200 display.
    uint8_t c[3];
    ReadFrameBufferPixel(x0 + 640, y0 + 100, &c[0], &c[1], &c[2]);
    EXPECT_EQ(memcmp(c, border, 3), 0);
    ReadFrameBufferPixel(x0 + 100, y0 + 200, &c[0], &c[1], &c[2]);
    EXPECT_EQ(memcmp(c, border, 3), 0);
  }
}

struct Geometry {
  int x0, y0, width, height;
  uint16_t first_word;  // the screen word shown at the top-left character
};

Geometry Measure() {
  Geometry g = {-1, -1, 0, 0, 0};
  uint8_t border[3];
  GetPenRgb(16, border);
  if (!FindDisplay(border, &g.x0, &g.y0)) return g;
  uint8_t c[3];
  while (g.x0 + g.width < 768) {
    ReadFrameBufferPixel(g.x0 + g.width, g.y0, &c[0], &c[1], &c[2]);
    if (memcmp(c, border, 3) == 0) break;
    g.width++;
  }
  while (g.y0 + g.height < 272) {
    ReadFrameBufferPixel(g.x0, g.y0 + g.height, &c[0], &c[1], &c[2]);
    if (memcmp(c, border, 3) == 0) break;
    g.height++;
  }
  uint8_t ink1[3];
  GetPenRgb(1, ink1);
  for (int i = 0; i < 16; i++) {
    ReadFrameBufferPixel(g.x0 + i, g.y0, &c[0], &c[1], &c[2]);
    if (memcmp(c, ink1, 3) == 0) g.first_word |= (uint16_t)(0x8000 >> i);
  }
  return g;
}

TEST_F(Programs, CrtcRegistersMoveThePicture) {
  // Every character cell of the screen holds its own word (the cell's address / 2 with bit 15
  // set), so the word at the top-left shows where the display starts in memory.
  auto run = [this](std::vector<uint8_t> pairs) {
    ResetMachine();
    uint8_t *ram = const_cast<uint8_t *>(GetBaseRam());
    for (int a = 0xC000; a < 0x10000; a += 2) {
      const uint16_t w = (uint16_t)(0x8000 | ((a - 0xC000) / 2));
      ram[a] = (uint8_t)(w >> 8);
      ram[a + 1] = (uint8_t)w;
    }
    pairs.push_back(0xFF);
    std::vector<uint8_t> params(0x43, 0);
    memcpy(params.data(), pairs.data(), pairs.size());
    params[0x40] = 20;  // pen 0 black
    params[0x41] = 11;  // pen 1 white
    params[0x42] = 4;   // border blue
    Load("crtcmove", params);
    Run(6);
    EXPECT_EQ(Result(0), 1);
    return Measure();
  };
  const Geometry base = run({});
  ASSERT_GE(base.x0, 0);
  EXPECT_EQ(base.width, 640);
  EXPECT_EQ(base.height, 200);
  EXPECT_EQ(base.first_word, 0x8000);  // R12/R13 = 0x3000: screen memory at 0xC000

  const Geometry narrow = run({1, 32});
  EXPECT_EQ(narrow.x0, base.x0);
  EXPECT_EQ(narrow.width, 512);

  const Geometry right = run({2, 42});  // HSYNC 4 characters earlier: the picture moves right
  EXPECT_EQ(right.x0, base.x0 + 64);
  EXPECT_EQ(right.y0, base.y0);

  const Geometry down = run({7, 28});  // VSYNC 2 rows earlier: the picture moves down
  EXPECT_EQ(down.y0, base.y0 + 16);
  EXPECT_EQ(down.x0, base.x0);

  const Geometry scrolled = run({12, 0x30, 13, 40});  // start one row (40 words) later
  EXPECT_EQ(scrolled.x0, base.x0);
  EXPECT_EQ(scrolled.first_word, 0x8000 | 40);
}

TEST_F(Programs, CrtcReadsByType) {
  // What the register port gives for R12-R15 (standard set-up: 0x30, 0, 0x12, 0x34) and
  // the other registers, and what the status port gives, by type.
  for (int type = 0; type < 5; type++) {
    ResetMachine();
    SetCrtcChipType(type);
    Load("crtcread");
    Run(2);
    ASSERT_EQ(Result(0), 1) << type;
    auto reg = [](int r) { return Result(0x10 + r); };
    auto status = [](int r) { return Result(0x30 + r); };
    for (int r = 0; r < 32; r++) {
      int want = -1;  // -1: not a fixed value
      switch (type) {
        case 0:
        case 4:
          want = r == 12 ? 0x30 : r == 14 ? 0x12 : r == 15 ? 0x34 : 0;
          break;
        case 1:
          want = r == 14 ? 0x12 : r == 15 ? 0x34 : r == 31 ? 0xFF : 0;
          break;
        case 2:
          want = r == 14 ? 0x12 : r == 15 ? 0x34 : 0;
          break;
        case 3:
          switch (r & 7) {
            case 4: want = 0x30; break;
            case 2:
            case 3: want = -1; break;  // status registers 1 and 2
            default: want = 0; break;
          }
          break;
      }
      if (want >= 0) {
        EXPECT_EQ(reg(r), want) << "type " << type << " R" << r;
      }
      if (type == 0 || type == 2) {
        EXPECT_EQ(status(r), 0xFF) << "type " << type;
      } else if (type == 1) {
        EXPECT_EQ(status(r) & 0xDF, 0) << "type 1 status";
      } else if (want >= 0) {
        EXPECT_EQ(status(r), want) << "type " << type << " status R" << r;
      }
    }
    if (type == 3) {
      EXPECT_EQ(reg(2) & 0xE0, 0xE0);  // status 1 outside VSYNC
      EXPECT_EQ(reg(3) & 0x1F, 0x1F);  // status 2
    }
  }
}

// ---- Lines and addresses of whole frames, by CRTC type ----------------------------------------

// One CRTC line as the first instruction inside it sees it.
struct Line {
  int vc, ra, adjust;
  uint16_t row_start, raster_part;
  int field, vdisp;
};
struct Rise {  // a VSYNC start: the character it came at and the lines since the last one
  int hc, lines;
};
struct Observed {
  std::vector<std::vector<Line>> frames;  // split where VC goes back to 0
  std::vector<Rise> rises;
};

void ObserveLine(Z80Registers *, void *user) {
  Observed *o = static_cast<Observed *>(user);
  static int last_key = -1, last_vsync = 0, lines = 0, last_vc = -1;
  if (!o) {
    last_key = -1, last_vsync = 0, lines = 0, last_vc = -1;
    return;
  }
  const CrtcState *st = GetCrtcState();
  const int adjust = (st->flags & CRTC_ADJUST) ? 1 : 0;
  const int key = st->vc << 16 | st->ra << 8 | adjust << 7 | st->adjust_counter;
  if (key != last_key) {
    if (st->vc == 0 && last_vc != 0) o->frames.emplace_back();
    if (!o->frames.empty())
      o->frames.back().push_back({st->vc, st->ra, adjust, CrtcGetRowStart(),
                                  st->lat.raster_part, st->field,
                                  (st->flags & CRTC_VDISP) ? 1 : 0});
    last_key = key;
    last_vc = st->vc;
    lines++;
  }
  const int vsync = st->flags & CRTC_VSYNC;
  if (vsync && !last_vsync) {
    o->rises.push_back({st->hc, lines});
    lines = 0;
  }
  last_vsync = vsync;
}

struct Timed {  // a register write this many microseconds after the previous one (or the VSYNC)
  int us, reg, value;
};

// Split screens, overscan, vertical adjust and interlace: small programs write the registers at
// set times of each frame, and the lines of a whole frame show the row addresses, the raster
// addresses, the display enable and the VSYNC's place.  Row 0 reloads the start address on types
// 1 and 4 only; an R6 written mid-row ends the display at once where the type checks it then.
TEST_F(Programs, CrtcLinesAndAddressesByType) {
  const int kLine = 64;
  const int kToRow0 = 72 * kLine;  // from the standard VSYNC (row 30) to the next frame's row 0
  // R12 written on row 0 (raster 2) and put back on row 5.
  const std::vector<Timed> split = {{kToRow0 + 2 * kLine + 32, 12, 0x20}, {40 * kLine, 12, 0x30}};
  // R6 put back at the VSYNC, then set to row 10 on its raster 3.
  const std::vector<Timed> cut = {{8, 6, 25}, {kToRow0 + 83 * kLine + 20, 6, 10}};
  auto row_starts = [](uint16_t base, bool from_row0) {
    return [base, from_row0](const Observed &o) {
      const std::vector<Line> &f = o.frames[3];
      for (const Line &l : f) {
        if (l.vc < 1 || l.vc > 4) continue;
        EXPECT_EQ(l.row_start, (uint16_t)(base + 40 * l.vc)) << "row " << l.vc;
      }
      for (const Line &l : f) {
        if (l.vc == 0 && l.ra >= 4) {
          EXPECT_EQ(l.row_start, from_row0 ? base : 0x3000) << "row 0 raster " << l.ra;
        }
      }
    };
  };
  auto displayed = [](int low, int high) {
    return [low, high](const Observed &o) {
      int n = 0;
      for (const Line &l : o.frames[3]) n += l.vdisp;
      EXPECT_GE(n, low);
      EXPECT_LE(n, high);
    };
  };
  auto frame_lines = [](int lines) {
    return [lines](const Observed &o) {
      ASSERT_GE(o.rises.size(), 5u);
      for (size_t i = 2; i < o.rises.size(); i++) EXPECT_EQ(o.rises[i].lines, lines) << i;
      EXPECT_EQ(o.frames[3].size(), (size_t)lines);
    };
  };
  struct Case {
    const char *what;
    int type;
    std::vector<uint8_t> setup;  // (register, value) pairs
    std::vector<Timed> events;
    std::function<void(const Observed &)> check;
  } cases[] = {
      {"R12 on row 0, type 0", 0, {}, split, row_starts(0x3000, false)},
      {"R12 on row 0, type 1", 1, {}, split, row_starts(0x2000, true)},
      {"R12 on row 0, type 2", 2, {}, split, row_starts(0x3000, false)},
      {"R12 on row 0, type 3", 3, {}, split, row_starts(0x3000, false)},
      {"R12 on row 0, type 4", 4, {}, split, row_starts(0x2000, true)},
      {"R6 mid-row, type 0", 0, {}, cut, displayed(82, 86)},
      {"R6 mid-row, type 1", 1, {}, cut, displayed(82, 86)},
      {"R6 mid-row, type 2", 2, {}, cut, displayed(312, 312)},
      {"R6 mid-row, type 3", 3, {}, cut, displayed(312, 312)},
      {"vertical adjust of 6, type 0", 0, {5, 6}, {}, frame_lines(318)},
      {"vertical adjust of 6, type 1", 1, {5, 6}, {}, frame_lines(318)},
      {"overscan of 48 x 34 rows over 32 KB, type 0", 0,
       {1, 48, 2, 50, 6, 34, 7, 35, 12, 0x0C}, {},
       [](const Observed &o) {
         const std::vector<Line> &f = o.frames[3];
         int shown = 0;
         for (const Line &l : f) {
           shown += l.vdisp;
           if (l.vc > 0 && l.vc < 34) {
             EXPECT_EQ(l.row_start, (uint16_t)(0x0C00 + 48 * l.vc)) << "row " << l.vc;
           }
         }
         EXPECT_EQ(shown, 34 * 8);
         // Row 21 lies at the end of the first 16 KB; row 22 (address 0x1020) starts at 0x4040
         // (both from the frame's first byte, whatever raster the chip is on).
         auto from_start = [](int ma) {
           return (uint16_t)(CrtcScreenAddress((uint16_t)ma) - CrtcScreenAddress(0x0C00));
         };
         EXPECT_EQ(from_start(0x0C00 + 48 * 21), 0x07E0);
         EXPECT_EQ(from_start(0x0C00 + 48 * 22), 0x4040);
       }},
      {"interlace of sync and video, type 1", 1, {8, 3, 9, 7, 4, 77, 6, 50, 7, 60}, {},
       [](const Observed &o) {
         // Each field shows four rasters of every row: the even ones, then the odd ones.
         for (int k = 2; k < 4; k++) {
           const std::vector<Line> &f = o.frames[k];
           ASSERT_FALSE(f.empty());
           const int field = f[10].field;
           EXPECT_NE(field, o.frames[k + 1][10].field) << "fields alternate";
           // A field starts on the raster of its parity: the odd one's row 0 has three lines.
           EXPECT_EQ(f.size(), 312u - field);
           for (const Line &l : f) {
             ASSERT_LT(l.ra, 4) << "row " << l.vc;
             EXPECT_EQ(l.raster_part, ((l.ra * 2 + field) & 7) * 2048) << "row " << l.vc;
           }
         }
         // The VSYNC of one field starts half a line after the other's.
         ASSERT_GE(o.rises.size(), 5u);
         const int a = o.rises[3].hc, b = o.rises[4].hc;
         const int early = a < b ? a : b, late = a < b ? b : a;
         EXPECT_LE(early, 8);
         EXPECT_GE(late, 31);
         EXPECT_LE(late, 40);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ResetMachine();
    SetCrtcChipType(c.type);
    std::vector<uint8_t> params(0x30, 0);
    std::vector<uint8_t> setup = c.setup;
    setup.push_back(0xFF);
    memcpy(params.data(), setup.data(), setup.size());
    for (const Timed &t : c.events) {
      const int passes = t.us / 7 > 0 ? t.us / 7 : 1;
      params.insert(params.end(), {(uint8_t)passes, (uint8_t)(passes >> 8), (uint8_t)t.reg,
                                   (uint8_t)t.value});
    }
    params.insert(params.end(), {0xFF, 0xFF});
    Load("crtclines", params);
    Observed o;
    ObserveLine(nullptr, nullptr);
    InstructionHook *hook = AddInstructionHook(ObserveLine, &o);
    Run(7);
    RemoveInstructionHook(&hook);
    EXPECT_EQ(Result(0), 1);
    ASSERT_GE(o.frames.size(), 5u);
    c.check(o);
  }
}

}  // namespace
