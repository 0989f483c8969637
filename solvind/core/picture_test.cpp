// Solvind32's picture: one frame of every mode at every depth and style equals what a
// reference decoder of the CPC's screen memory (written here from the machine's screen layout,
// independent of the renderer) gives after conversion to the surface's pixel format; the
// CRTC's edges (horizontal sync widths that never end the monitor's retrace, a displayed width
// beyond the line total, the two-line delay of the interrupt after vertical sync, the
// picture's offsets on the screen, a depth the renderer refuses).
// Under random programming, OUTs of random values to the CRTC's registers and the gate array
// between random steps of the CRTC, at every depth and style, never draw outside the
// 1024 x 624 back buffer nor into the bytes that pad its lines (natively the sanitizers watch
// the buffer's ends as well).  And the gate array's interrupts: 300 a second, counted by a
// program's interrupt handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "solvind.h"
#include "testhost.h"
#include "video.h"
#include "z80.h"

namespace {

using namespace solvind;

// Surface bytes that the pictures never touch: each line's padding.
bool PaddingIntact(int depth) {
  const std::vector<uint8_t>& s = testhost_surface();
  const int pitch = testhost_surface_pitch();
  const int bytes = depth == 8 ? 1 : depth <= 16 ? 2 : depth == 24 ? 3 : 4;
  for (int y = 0; y < BACK_BUFFER_HEIGHT; ++y)
    for (int x = BACK_BUFFER_WIDTH * bytes; x < pitch; ++x)
      if (s[static_cast<size_t>(y) * pitch + x] != 0xA5) return false;
  return true;
}

// ---- the reference decoder -------------------------------------------------------------------

// The 27 colours of the CPC's 32 hardware colour numbers as levels 0, 1, 2 (off, half, full)
// of red, green and blue.
const char kLevels[32][4] = {"111", "111", "021", "221", "001", "201", "011", "211", "201", "221", "220",
                             "222", "200", "202", "210", "212", "001", "021", "020", "022", "000", "002",
                             "010", "012", "101", "121", "120", "122", "100", "102", "110", "112"};

// One channel of a level at an intensity (tenths) and a channel maximum, truncated.
uint32_t Channel(char level, int intensity, int max) {
  const int l = level - '0';  // 0, 1, 2 of 2
  return static_cast<uint32_t>(std::min<long>(max, static_cast<long>(l * intensity * max) / 20));
}

// The surface pixel of a hardware colour: red, green, blue in the depth's fields.
uint32_t Reference(int depth, int intensity, int colour) {
  const char* c = kLevels[colour];
  switch (depth) {
    case 15:
      return Channel(c[0], intensity, 31) << 10 | Channel(c[1], intensity, 31) << 5 | Channel(c[2], intensity, 31);
    case 16:
      return Channel(c[0], intensity, 31) << 11 | Channel(c[1], intensity, 63) << 5 | Channel(c[2], intensity, 31);
    default:
      return Channel(c[0], intensity, 255) << 16 | Channel(c[1], intensity, 255) << 8 | Channel(c[2], intensity, 255);
  }
}

// Pen of the screen pixel at (x, y) of a standard 80-byte-wide screen at 0xC000, x counted in
// mode 2 pixels (640 a line): a line's bytes start at 0xC000 + (y / 8) x 80 + (y % 8) x 2048;
// mode 2 takes one bit a pixel from bit 7 down; mode 1 two pixels' bits a nibble apart (pixel n
// has bit 7 - n as its low bit, bit 3 - n as its high bit); mode 0 two pixels a byte, the first
// with bits 7, 3, 5, 1 as pen bits 0-3, the second with bits 6, 2, 4, 0.
int ScreenPen(const uint8_t* ram, int mode, int x, int y) {
  const uint8_t b = ram[0xC000 + (y / 8) * 80 + (y % 8) * 2048 + x / 8];
  auto bit = [b](int n) { return (b >> n) & 1; };
  const int in_byte = x % 8;
  switch (mode) {
    case 2:
      return bit(7 - in_byte);
    case 1: {
      const int n = in_byte / 2;
      return bit(7 - n) | bit(3 - n) << 1;
    }
    default: {
      const int first = in_byte < 4 ? 0 : 1;
      return bit(7 - first) | bit(3 - first) << 1 | bit(5 - first) << 2 | bit(1 - first) << 3;
    }
  }
}

// A ROM that idles with interrupts off: DI; JR $.
void IdleRom() {
  std::vector<uint8_t> rom(0x8000, 0);
  rom[0] = 0xF3, rom[1] = 0x18, rom[2] = 0xFE;
  for (const char* name : {"CPC464", "CPC664", "CPC6128"}) testhost_add_resource(name, "ROM", rom);
  solvind_config.rom_file[7][0] = 0;
}

// The CRTC programmed for the standard 40 x 25 character screen at 0xC000.
void StandardCrtc() {
  const uint8_t regs[14] = {63, 40, 46, 0x8E, 38, 0, 25, 30, 0, 7, 0, 0, 0x30, 0};
  for (int r = 0; r < 14; ++r) {
    z80_out_handler(0xBC00, static_cast<uint8_t>(r));
    z80_out_handler(0xBD00, regs[r]);
  }
}

// Pens 0-15 in 16 hardware colours, none black (20) nor the border's white (11).
const int kInks[16] = {0, 2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 14, 15, 16, 21, 26};
const int kBorder = 11;

struct PictureCase {
  int mode, depth, style, intensity;
};

TEST(SolvindPicture, FrameEqualsTheReferenceDecoder) {
  std::vector<PictureCase> cases;
  for (int mode : {0, 1, 2})
    for (int depth : {8, 15, 16, 24, 32})
      for (int style = 0; style < 4; ++style) cases.push_back({mode, depth, style, 10});
  cases.push_back({1, 32, 0, 7});
  cases.push_back({0, 16, 2, 4});
  cases.push_back({2, 15, 1, 6});
  int origin_x = -1, origin_y = -1;  // the picture's top-left in CPC pixels, the same for every case
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.depth << " bits, style " << c.style
                                    << ", intensity " << c.intensity);
    testhost_reset();
    IdleRom();
    solvind_config.scr_intensity = c.intensity;
    ASSERT_EQ(0, emulator_init());
    ASSERT_TRUE(testhost_set_surface(c.depth, c.style, 20));
    StandardCrtc();
    for (int pen = 0; pen < 16; ++pen) {
      z80_out_handler(0x7F00, static_cast<uint8_t>(pen));
      z80_out_handler(0x7F00, static_cast<uint8_t>(0x40 | kInks[pen]));
    }
    z80_out_handler(0x7F00, 0x10);
    z80_out_handler(0x7F00, 0x40 | kBorder);
    z80_out_handler(0x7F00, static_cast<uint8_t>(0x80 | c.mode));
    std::mt19937 random(c.mode * 100 + c.depth * 10 + c.style);
    for (int a = 0xC000; a < 0x10000; ++a) pbRAM[a] = static_cast<uint8_t>(random());
    ASSERT_EQ(3, testhost_run(3));

    // The expected pixel of a hardware colour; at 8 bits a palette index whose entry has the
    // colour's levels.
    auto matches = [&c](uint32_t pixel, int colour) {
      if (c.depth != 8) return pixel == Reference(c.depth, c.intensity, colour);
      if (pixel < 16 || pixel >= 48) return false;
      const uint8_t* rgb = Video.hw_rgb[pixel - 16];
      return (static_cast<uint32_t>(rgb[0]) << 16 | rgb[1] << 8 | rgb[2]) == Reference(32, c.intensity, colour);
    };
    // The box of pixels that are neither border nor untouched.
    const uint32_t border = testhost_pixel(0, 4);
    ASSERT_TRUE(matches(border, kBorder));
    int x0 = BACK_BUFFER_WIDTH, y0 = BACK_BUFFER_HEIGHT, x1 = -1, y1 = -1;
    for (int y = 0; y < BACK_BUFFER_HEIGHT; ++y)
      for (int x = 0; x < BACK_BUFFER_WIDTH; ++x) {
        const uint32_t p = testhost_pixel(x, y);
        if (p == border || p == 0) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    const int hs = c.style == 3 ? 1 : 2, vs = c.style < 2 ? 2 : 1;
    ASSERT_EQ(640 * hs / 2, x1 - x0 + 1);
    ASSERT_EQ(c.style == 0 ? 399 : 200 * vs, y1 - y0 + 1);
    ASSERT_EQ(0, x0 % hs);
    ASSERT_EQ(0, y0 % vs);
    if (origin_x < 0) origin_x = x0 / hs, origin_y = y0 / vs;
    EXPECT_EQ(origin_x, x0 / hs);
    EXPECT_EQ(origin_y, y0 / vs);
    // Border on every side of the box, on the drawn lines.
    EXPECT_EQ(border, testhost_pixel(x0 - 1, y0));
    EXPECT_EQ(border, testhost_pixel(x1 + 1, y1));
    EXPECT_EQ(border, testhost_pixel(x0, y0 - vs));
    EXPECT_EQ(border, testhost_pixel(x1, y1 + vs));
    int wrong = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const uint32_t p = testhost_pixel(x, y);
        bool ok;
        if (c.style == 0 && (y - y0) % 2) {
          ok = p == 0;  // style 0 leaves the second line of each pair untouched
        } else {
          const int pen = ScreenPen(pbRAM, c.mode, (x - x0) * 2 / hs, (y - y0) / vs);
          ok = matches(p, kInks[pen]);
        }
        if (!ok && ++wrong <= 5) ADD_FAILURE() << "pixel " << x - x0 << ", " << y - y0 << " is " << std::hex << p;
      }
    EXPECT_EQ(0, wrong);
    emulator_free();
  }
}

// ---- the CRTC's edges ------------------------------------------------------------------------

// The highest output line the monitor reaches over two frames.
int HighestOutputLine() {
  int highest = 0;
  for (int n = 0; n < 2 * 64 * 312; ++n) {
    crtc_step(1);
    highest = std::max(highest, Monitor.output_line);
  }
  return highest;
}

void WriteCrtc(int reg, int value) {
  z80_out_handler(0xBC00, static_cast<uint8_t>(reg));
  z80_out_handler(0xBD00, static_cast<uint8_t>(value));
}

TEST(SolvindCrtc, SyncWidthsThatEndTheRetraceOrNever) {
  // The monitor's retrace is the sync width less 2, at most 4, counted after the sync's first
  // 2 characters: a width of 2 leaves it 0, never to end; widths of 0 and 1 (a retrace of 4)
  // end with the sync before the count begins; a width of 0 gives no sync at all.
  const struct {
    int r3;
    bool lines_advance;
  } kCases[] = {{0x8E, true}, {0x86, true}, {0x83, true}, {0x82, false}, {0x81, false}, {0x80, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "R3 " << std::hex << c.r3);
    testhost_reset();
    IdleRom();
    ASSERT_EQ(0, emulator_init());
    ASSERT_TRUE(testhost_set_surface(32, 1));
    StandardCrtc();
    WriteCrtc(3, c.r3);
    crtc_step(64);  // the new width is latched at the next line
    const int highest = HighestOutputLine();
    if (c.lines_advance)
      EXPECT_GE(highest, 300);
    else
      EXPECT_EQ(0, highest);
    EXPECT_LE(solvind_config.scr_line_count, 313);
    emulator_free();
  }
}

TEST(SolvindCrtc, DisplayedWidthBeyondTheLineTotalKeepsTheLineStart) {
  // R1 is compared with the horizontal count, which never passes R0: with R1 above R0 the
  // horizontal display stays enabled and the line start does not advance at a row's end.
  const struct {
    int r1;
    size_t starts;  // distinct line start addresses over a frame
  } kCases[] = {{40, 39}, {63, 39}, {64, 1}, {255, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "R1 " << c.r1);
    testhost_reset();
    IdleRom();
    ASSERT_EQ(0, emulator_init());
    ASSERT_TRUE(testhost_set_surface(32, 0));
    StandardCrtc();
    WriteCrtc(1, c.r1);
    crtc_step(64 * 312);
    std::set<uint16_t> starts;
    for (int n = 0; n < 64 * 312; ++n) {
      crtc_step(1);
      starts.insert(CRTC.addr);
    }
    EXPECT_EQ(c.starts, starts.size());
    if (c.starts == 1) {
      EXPECT_EQ(0xC000, *starts.begin()) << "the screen start";
    }
    emulator_free();
  }
}

TEST(SolvindCrtc, TwoLineDelayAfterVerticalSync) {
  // At the second horizontal sync end after the vertical sync begins, the interrupt line
  // counter is cleared, and an interrupt is requested when it had reached 32.
  for (int counter : {40, 32, 31, 10}) {
    SCOPED_TRACE(counter);
    testhost_reset();
    IdleRom();
    ASSERT_EQ(0, emulator_init());
    ASSERT_TRUE(testhost_set_surface(32, 0));
    StandardCrtc();
    crtc_step(2 * 64 * 312);
    int guard = 0;
    while (!crtc_vsync_flag() && ++guard < 64 * 312) crtc_step(1);
    ASSERT_TRUE(crtc_vsync_flag());
    GateArray.int_counter = static_cast<uint8_t>(counter);
    z80.int_pending = 0;
    std::vector<int> counters;  // after each sync end
    std::vector<int> requests;
    bool in_sync = (CRTC.flags & HS_flag) != 0;
    for (int n = 0; n < 64 * 4 && counters.size() < 3; ++n) {
      crtc_step(1);
      const bool now = (CRTC.flags & HS_flag) != 0;
      if (in_sync && !now) {
        counters.push_back(GateArray.int_counter);
        requests.push_back(z80.int_pending);
      }
      in_sync = now;
    }
    ASSERT_EQ(3u, counters.size());
    EXPECT_EQ(counter + 1, counters[0]);
    EXPECT_EQ(0, requests[0]);
    EXPECT_EQ(0, counters[1]) << "cleared at the second sync end";
    EXPECT_EQ(counter + 2 >= 32 ? 1 : 0, requests[1]);
    EXPECT_EQ(1, counters[2]);
    emulator_free();
  }
}

TEST(SolvindCrtc, FrameBreaksAtTheFifthSyncEndAfterVerticalSync) {
  // Counted from the start of vertical sync, whatever the picture's first frame looked like:
  // the frame is complete at the fifth horizontal sync end, and the output line starts again.
  testhost_reset();
  IdleRom();
  ASSERT_EQ(0, emulator_init());
  ASSERT_TRUE(testhost_set_surface(32, 0));
  StandardCrtc();
  crtc_step(2 * 64 * 312);  // past the syncs that must pass before the first frame break
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    int guard = 0;
    while (crtc_vsync_flag() && ++guard < 64 * 312) crtc_step(1);
    while (!crtc_vsync_flag() && ++guard < 2 * 64 * 312) crtc_step(1);
    ASSERT_TRUE(crtc_vsync_flag());
    frame_complete = false;
    int sync_ends = 0;
    bool in_sync = (CRTC.flags & HS_flag) != 0;
    for (int n = 0; n < 64 * 8 && !frame_complete; ++n) {
      crtc_step(1);
      const bool now = (CRTC.flags & HS_flag) != 0;
      sync_ends += in_sync && !now;
      in_sync = now;
    }
    EXPECT_TRUE(frame_complete);
    EXPECT_EQ(5, sync_ends);
    EXPECT_EQ(0, solvind_config.scr_line_count);
  }
  emulator_free();
}

bool Measured(void*) { return pbRAM[0x8002] < 3; }

TEST(SolvindCrtc, ProgramSeesTheInterruptTwoLinesIntoVerticalSync) {
  // The program's counts: the sync's whole length, then what is left of it at each interrupt
  // that comes during a sync.  The sync lasts 8 lines (R3 0x8E), so the interrupt's line into
  // it is 8 x (1 - rest / length): 2, plus a little for the handler's own start.
  std::vector<uint8_t> program;
  ASSERT_TRUE(testhost_read_file(SOLVIND_VSYNC_PROGRAM, &program)) << SOLVIND_VSYNC_PROGRAM;
  testhost_reset();
  program.resize(0x8000, 0);
  for (const char* name : {"CPC464", "CPC664", "CPC6128"}) testhost_add_resource(name, "ROM", program);
  solvind_config.rom_file[7][0] = 0;
  ASSERT_EQ(0, emulator_init());
  ASSERT_TRUE(testhost_set_surface(32, 0));
  StandardCrtc();
  testhost_run(20, 0, Measured, nullptr);
  ASSERT_GE(pbRAM[0x8002], 3) << "interrupts during vertical sync";
  const int length = pbRAM[0x8000] | pbRAM[0x8001] << 8;
  ASSERT_GT(length, 20);
  for (int k = 0; k < 3; ++k) {
    const int rest = pbRAM[0x8010 + 2 * k] | pbRAM[0x8011 + 2 * k] << 8;
    const double line = 8.0 * (1.0 - static_cast<double>(rest) / length);
    EXPECT_GE(line, 1.8) << "interrupt " << k << ": " << rest << " of " << length;
    EXPECT_LE(line, 2.6) << "interrupt " << k << ": " << rest << " of " << length;
  }
  emulator_free();
}

TEST(SolvindCrtc, PictureOffsetsOnTheScreen) {
  // The picture (384 x 272 CPC pixels at the style's scales) is centred on a larger screen and
  // cut to its middle on a smaller one.
  const struct {
    int width, height, style;
    int dst_x, src_x, w, dst_y, src_y, h;
  } kCases[] = {
      {320, 200, 1, 0, 224, 320, 0, 172, 200},
      {800, 600, 0, 16, 0, 768, 28, 0, 544},
      {640, 480, 3, 128, 0, 384, 104, 0, 272},
      {768, 544, 2, 0, 0, 768, 136, 0, 272},
      {640, 400, 2, 0, 64, 640, 64, 0, 272},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", style " << c.style);
    testhost_reset();
    solvind_config.scr_width = c.width;
    solvind_config.scr_height = c.height;
    ASSERT_TRUE(testhost_set_surface(32, c.style));
    EXPECT_EQ(c.dst_x, Video.dst_x);
    EXPECT_EQ(c.src_x, Video.src_x);
    EXPECT_EQ(c.w, Video.width);
    EXPECT_EQ(c.dst_y, Video.dst_y);
    EXPECT_EQ(c.src_y, Video.src_y);
    EXPECT_EQ(c.h, Video.height);
  }
}

TEST(SolvindCrtc, DepthsTheRendererRefuses) {
  for (int depth : {0, 1, 4, 12, 18, 31, 64}) {
    testhost_reset();
    solvind_config.scr_depth = depth;
    EXPECT_EQ(ERR_DEPTH, video_compute_colours()) << depth;
  }
}

TEST(SolvindPicture, RandomCrtcAndGateArrayOutsStayInsideTheBuffer) {
  std::mt19937 random(6103);
  for (int depth : {8, 15, 16, 24, 32})
    for (int style = 0; style < 4; ++style) {
      SCOPED_TRACE(testing::Message() << depth << " bits, style " << style);
      testhost_reset();
      std::vector<uint8_t> rom(0x8000, 0);  // NOPs: the CPU idles, the CRTC runs
      for (const char* name : {"CPC464", "CPC664", "CPC6128"}) testhost_add_resource(name, "ROM", rom);
      solvind_config.rom_file[7][0] = 0;
      ASSERT_EQ(0, emulator_init());
      ASSERT_TRUE(testhost_set_surface(depth, style, 12));
      std::vector<uint8_t>& s = testhost_surface();
      const int pitch = testhost_surface_pitch();
      const int bytes = depth == 8 ? 1 : depth <= 16 ? 2 : depth == 24 ? 3 : 4;
      for (int y = 0; y < BACK_BUFFER_HEIGHT; ++y)
        for (int x = BACK_BUFFER_WIDTH * bytes; x < pitch; ++x) s[static_cast<size_t>(y) * pitch + x] = 0xA5;
      for (int n = 0; n < 60000; ++n) {
        switch (random() % 4) {
          case 0:
            z80_out_handler(0xBC00, static_cast<uint8_t>(random() % 18));
            z80_out_handler(0xBD00, static_cast<uint8_t>(random()));
            break;
          case 1:
            z80_out_handler(0x7F00, static_cast<uint8_t>(random()));
            break;
          default:
            break;
        }
        crtc_step(1 + static_cast<int>(random() % 64));
      }
      EXPECT_TRUE(PaddingIntact(depth));
      size_t drawn = 0;
      for (int y = 0; y < BACK_BUFFER_HEIGHT; ++y)
        for (int x = 0; x < BACK_BUFFER_WIDTH * bytes; ++x) drawn += s[static_cast<size_t>(y) * pitch + x] != 0;
      EXPECT_GT(drawn, 10000u) << "the random frames were drawn";
      emulator_free();
    }
}

TEST(SolvindPicture, ThreeHundredInterruptsASecond) {
  testhost_reset();
  // DI; IM 1; LD SP,C000; LD BC,0; EI; JR $ - and at 0038: INC BC; EI; RET.
  std::vector<uint8_t> rom(0x8000, 0);
  const uint8_t start[] = {0xF3, 0xED, 0x56, 0x31, 0x00, 0xC0, 0x01, 0x00, 0x00, 0xFB, 0x18, 0xFE};
  const uint8_t handler[] = {0x03, 0xFB, 0xC9};
  std::copy(start, start + sizeof start, rom.begin());
  std::copy(handler, handler + sizeof handler, rom.begin() + 0x38);
  for (const char* name : {"CPC464", "CPC664", "CPC6128"}) testhost_add_resource(name, "ROM", rom);
  solvind_config.rom_file[7][0] = 0;
  ASSERT_EQ(0, emulator_init());
  ASSERT_TRUE(testhost_set_surface(32, 0));
  testhost_run(1);
  const int first = z80.bc.w;
  ASSERT_EQ(50, testhost_run(50));
  EXPECT_NEAR(300, z80.bc.w - first, 1) << "interrupts in 50 frames";
  emulator_free();
}

}  // namespace
