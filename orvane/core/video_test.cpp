// The gate array (inks, mode/ROM register, the 52-line interrupt and its VSYNC delay, monitor
// colours), the renderer (mode pixel tables, surfaces of 8, 16 and 32 bits giving the same
// picture, placement on a surface smaller than the picture) and BMP screenshots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bmp.h"
#include "core.h"
#include "core_fixture.h"
#include "crtc.h"
#include "gatearray.h"
#include "memory.h"
#include "renderer.h"
#include "testhost.h"
#include "z80.h"

namespace {

const uint8_t kStandard[16] = {63, 40, 46, 0x8E, 38, 0, 25, 30, 0, 7, 0, 0, 0x30, 0, 0, 0};

class Video : public CoreOnDummyRoms {
 protected:
  static void ProgramCrtc(const uint8_t *regs = kStandard) {
    for (int r = 0; r < 16; r++) {
      CrtcSelectRegister(r);
      CrtcWriteRegister(regs[r]);
    }
  }
  // The 16 pens of the visible picture's first character cell after drawing one word at the
  // picture's top-left corner.
  static std::vector<int> DrawAndReadPens(int mode, uint16_t word) {
    RestartFrameBuffer();
    for (int r = 0; r < 32; r++) NextFrameBufferRow();
    for (int c = 0; c < 8; c++) g_crtc_draw.border();  // 128 pixels of margin
    SetRendererMode(mode);
    g_crtc_draw.pixels(word);
    std::vector<int> pens;
    for (int x = 0; x < 16; x++) {
      uint8_t r, g, b;
      ReadFrameBufferPixel(x, 0, &r, &g, &b);
      pens.push_back(r);  // pen p was given red level p * 16
    }
    for (int &p : pens) p /= 16;
    return pens;
  }
  static void DistinctPens() {
    for (int p = 0; p < 16; p++) {
      uint8_t rgb[3] = {(uint8_t)(p * 16), (uint8_t)(255 - p * 16), 0x40};
      SetRendererPen(rgb, p);
    }
  }
};

TEST(Grey, LevelsOfTheLuminanceFormula) {
  GreyInit();
  struct Case {
    uint8_t r, g, b, grey;
  } cases[] = {{255, 255, 255, 255}, {255, 0, 0, 76},    {0, 255, 0, 149},
               {0, 0, 255, 29},      {96, 96, 96, 96}, {163, 163, 163, 163}};
  for (const Case &c : cases) {
    uint8_t in[3] = {c.r, c.g, c.b}, out[3];
    RgbToGrey(in, out);
    EXPECT_EQ(out[0], c.grey) << (int)c.r << "," << (int)c.g << "," << (int)c.b;
    EXPECT_EQ(out[1], c.grey);
    EXPECT_EQ(out[2], c.grey);
  }
}

TEST(Bmp, FileLayout) {
  BmpImage *low = BmpCreate(24, 384, 272);
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(BmpSize(low), 313398u);
  BmpImage *high = BmpCreate(24, 768, 272);
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(BmpSize(high), 626742u);
  BmpSetPixel(low, 0, 0, 1, 2, 3);
  BmpSetPixel(low, 384, 0, 9, 9, 9);  // outside: ignored
  BmpSetPixel(low, -1, 5, 9, 9, 9);
  const uint8_t *d = BmpData(low);
  EXPECT_EQ(memcmp(d, "BM", 2), 0);
  const uint8_t *last_row = d + 54 + 271 * 1152;
  EXPECT_EQ(last_row[0], 3);  // blue, green, red
  EXPECT_EQ(last_row[1], 2);
  EXPECT_EQ(last_row[2], 1);
  EXPECT_EQ(d[10], 54);
  EXPECT_EQ(d[28], 24);
  EXPECT_EQ(BmpCreate(16, 10, 10), nullptr);
  EXPECT_EQ(BmpCreate(24, 0, 10), nullptr);
  // A width whose rows need padding: 5 pixels are 15 bytes, stored as 16.
  BmpImage *odd = BmpCreate(24, 5, 2);
  EXPECT_EQ(BmpSize(odd), 54u + 2 * 16);
  BmpFree(odd);
  BmpFree(low);
  BmpFree(high);
}

TEST_F(Video, InkAndModeRomWrites) {
  GateArrayWrite(0x10);  // select the border
  GateArrayWrite(0x54);
  EXPECT_EQ(GetPenColour(16), 20);
  uint8_t rgb[3];
  GetPenRgb(16, rgb);
  EXPECT_EQ(rgb[0] | rgb[1] | rgb[2], 0);

  SetLineCounter(30);
  Z80RaiseInt();
  GateArrayWrite(0x9C);
  EXPECT_EQ(GetModeRomValue() & 3, 0);
  EXPECT_EQ(GetLineCounter(), 0);
  EXPECT_EQ(Z80IsIntPending(), 0);
  // Both ROMs off: RAM at 0x0000 and 0xC000.
  WriteMemory(0x0010, 0xAB);
  WriteMemory(0xC010, 0xCD);
  EXPECT_EQ(ReadMemory(0x0010), 0xAB);
  EXPECT_EQ(ReadMemory(0xC010), 0xCD);
  GateArrayWrite(0x80);  // both on again: the (dummy) ROM bytes show
  EXPECT_EQ(ReadMemory(0x0010), 0x05);
  EXPECT_EQ(ReadMemory(0xC010), 0x05);
}

TEST_F(Video, RasterInterruptEvery52LinesAndItsAcknowledge) {
  GateArrayWrite(0x9C);
  int raised = 0;
  for (int i = 0; i < 52; i++) {
    EXPECT_EQ(Z80IsIntPending(), 0) << i;
    GateArrayLineTick();
  }
  raised = Z80IsIntPending();
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(GetLineCounter(), 0);
  GateArrayWrite(0x9C);
  for (int i = 0; i < 40; i++) GateArrayLineTick();
  AcknowledgeInterrupt();
  EXPECT_EQ(GetLineCounter(), 8);
}

TEST_F(Video, VsyncDelayResetsTheLineCounter) {
  struct Case {
    int counter;
    int raises;
  } cases[] = {{33, 1}, {29, 0}};
  for (const Case &c : cases) {
    GateArrayWrite(0x9C);
    SetLineCounter(c.counter);
    GateArrayStartVsyncDelay();
    GateArrayLineTick();
    EXPECT_EQ(Z80IsIntPending(), 0);
    GateArrayLineTick();
    EXPECT_EQ(Z80IsIntPending(), c.raises) << c.counter;
    EXPECT_EQ(GetLineCounter(), 0);
  }
}

TEST_F(Video, MonitorColours) {
  uint8_t rgb[3];
  GetMonitorColour(0, 0, rgb);
  EXPECT_EQ(rgb[0], 163);
  GetMonitorColour(0, 28, rgb);
  EXPECT_EQ(rgb[0], 163);
  EXPECT_EQ(rgb[1], 19);
  GetMonitorColour(1, 11, rgb);  // green: level 26
  EXPECT_EQ(rgb[0], 0);
  EXPECT_EQ(rgb[1], 26 * 642756 / 65536);
  EXPECT_EQ(rgb[2], 0);
  GetMonitorColour(2, 11, rgb);  // grey of white
  EXPECT_EQ(rgb[0], 255);
  SetColourScheme(0);
  GetMonitorColour(0, 0, rgb);
  EXPECT_EQ(rgb[0], 96);
  // The scheme is kept through a new start, whose grey monitor is built from it.
  CoreShutdown();
  ASSERT_EQ(CoreInit(), 1);
  EXPECT_EQ(GetColourScheme(), 0);
  GetMonitorColour(2, 3, rgb);  // grey of scheme 0's (255, 255, 96)
  uint8_t grey[3], in[3] = {255, 255, 96};
  RgbToGrey(in, grey);
  EXPECT_EQ(rgb[0], grey[0]);
  SetColourScheme(1);

  SetMonitorType(1);
  EXPECT_EQ(GetMonitorType(), 1);
  SetMonitorType(7);
  EXPECT_EQ(GetMonitorType(), 0);
  SetMachineFamily(MACHINE_FAMILY_PLUS);
  SetMonitorType(1);
  EXPECT_EQ(GetMonitorType(), 2);  // the CPC+ has no green monitor
  SetMachineFamily(MACHINE_FAMILY_CPC);
  SetMonitorBrightness(5);
  EXPECT_EQ(GetMonitorBrightness(), 10);
}

TEST_F(Video, ModePixelTables) {
  TestHostSetSurfaceFormat(32, 64);
  ASSERT_EQ(SetupWindowedRenderer(), 1);
  DistinctPens();
  struct Case {
    int mode;
    uint16_t word;
    std::vector<int> pens;
  } cases[] = {
      {0, 0x8800, {3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0, 0x0055, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 15, 15, 15}},  // 0x55: b6 b4 b2 b0
      {0, 0x2A00, {14, 14, 14, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // b5 b3 b1
      {1, 0x8800, {3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {1, 0x0F11, {2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 3, 3}},
      {2, 0x8101, {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}},
      {3, 0xCC00, {3, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) EXPECT_EQ(DrawAndReadPens(c.mode, c.word), c.pens) << c.mode;
  // Low accuracy draws every other position: 8 pixels per character.
  SetRenderingAccuracy(RENDER_LOW);
  ASSERT_EQ(SetupWindowedRenderer(), 1);
  DistinctPens();
  RestartFrameBuffer();
  for (int r = 0; r < 32; r++) NextFrameBufferRow();
  for (int c = 0; c < 8; c++) g_crtc_draw.border();  // 64 pixels of margin at Low
  SetRendererMode(2);
  g_crtc_draw.pixels(0xAA55);
  int expect[8] = {1, 1, 1, 1, 0, 0, 0, 0};
  for (int x = 0; x < 8; x++) {
    uint8_t r, g, b;
    ReadFrameBufferPixel(x, 0, &r, &g, &b);
    EXPECT_EQ(r / 16, expect[x]) << x;
  }
  EXPECT_EQ(GetFrameBufferColumn(), 8 * 8 + 8);
}

// Renders one frame of a test card (all 16 pens in mode 0 stripes, a mode 1 band, a coloured
// border) and returns the visible picture as RGB, and the presented surface decoded likewise.
struct Picture {
  std::vector<uint8_t> frame;    // ReadFrameBufferPixel, 768 x 272 x 3
  std::vector<uint8_t> surface;  // the host surface's rows of the same picture
};

Picture RenderTestCard(int bits) {
  TestHostSetSurfaceFormat(bits, 64);
  EXPECT_EQ(SetupWindowedRenderer(), 1);
  uint8_t *ram = const_cast<uint8_t *>(GetBaseRam());
  for (int i = 0; i < 0x4000; i++) ram[0xC000 + i] = (uint8_t)(i * 7 + (i >> 11));
  static const uint8_t inks[17] = {0, 26, 6, 18, 2, 11, 24, 15, 9, 3, 12, 21, 13, 14, 1, 5, 4};
  for (int p = 0; p < 17; p++) {
    GateArrayWrite((uint8_t)(p == 16 ? 0x10 : p));
    GateArrayWrite((uint8_t)(0x40 | inks[p]));
  }
  GateArrayWrite(0x8C);  // mode 0, ROMs off
  for (int r = 0; r < 16; r++) {
    CrtcSelectRegister(r);
    CrtcWriteRegister(kStandard[r]);
  }
  SetRenderSkip(0);
  CrtcClock(19968 * 3);
  PresentScreen();
  Picture pic;
  for (int y = 0; y < 272; y++)
    for (int x = 0; x < 768; x++) {
      uint8_t c[3];
      ReadFrameBufferPixel(x, y, &c[0], &c[1], &c[2]);
      pic.frame.insert(pic.frame.end(), c, c + 3);
    }
  HostSurfaceLock s = TestHostSurfaceInfo();
  const HostPixelFormat f = *HostGetPixelFormat();
  for (int y = 0; y < 272; y++)
    for (int x = 0; x < 768; x++) {
      const uint8_t *p = (const uint8_t *)s.pixels + (size_t)(y * 2) * s.pitch + x * (bits / 8);
      uint32_t v = 0;
      memcpy(&v, p, bits / 8);
      uint8_t c[3];
      if (bits == 8) {
        int flags;
        GetColourCacheEntry((int)v, c, &flags);
      } else {
        c[0] = (uint8_t)(((v & f.red_mask) >> f.red_shift) << (8 - f.red_bits));
        c[1] = (uint8_t)(((v & f.green_mask) >> f.green_shift) << (8 - f.green_bits));
        c[2] = (uint8_t)(((v & f.blue_mask) >> f.blue_shift) << (8 - f.blue_bits));
      }
      pic.surface.insert(pic.surface.end(), c, c + 3);
    }
  return pic;
}

TEST_F(Video, SurfacesOf8And16And32BitsShowTheSamePicture) {
  Picture p32 = RenderTestCard(32);
  Picture p16 = RenderTestCard(16);
  Picture p8 = RenderTestCard(8);
  ASSERT_EQ(p32.frame.size(), 768u * 272 * 3);
  // The picture holds the border, the 16 inks and black.
  EXPECT_EQ(p32.frame, p32.surface);
  EXPECT_EQ(p8.frame, p32.frame);
  EXPECT_EQ(p8.surface, p32.frame);
  // 16 bits keep the top 5, 6 and 5 bits of each level.
  std::vector<uint8_t> cut = p32.frame;
  for (size_t i = 0; i < cut.size(); i++) cut[i] &= (i % 3 == 1) ? 0xFC : 0xF8;
  EXPECT_EQ(p16.frame, cut);
  EXPECT_EQ(p16.surface, cut);
  // Some pixels are of pens, some of the border.
  int border = 0, pens = 0;
  uint8_t border_rgb[3];
  GetMonitorColour(0, 4, border_rgb);
  for (size_t i = 0; i < p32.frame.size(); i += 3) {
    if (memcmp(&p32.frame[i], border_rgb, 3) == 0)
      border++;
    else
      pens++;
  }
  EXPECT_GT(border, 10000);
  EXPECT_GT(pens, 100000);
}

// A present shows the last picture the monitor completed, not the one being drawn; with no
// flyback since the last present (a monitor that has lost its sync) it shows the one being
// drawn, so the window still follows the machine.  Pixel reads show what was presented.
TEST_F(Video, PresentShowsTheCompletedPictureUnlessNoFlybackCame) {
  TestHostSetSurfaceFormat(32, 0);
  ASSERT_EQ(SetupWindowedRenderer(), 1);
  const uint8_t red[3] = {255, 0, 0}, green[3] = {0, 255, 0};
  auto paint = [](const uint8_t *rgb, int from, int to) {
    SetRendererPen(rgb, 16);
    for (int r = from; r < to; r++) {
      for (int c = 0; c < 64; c++) g_crtc_draw.border();
      NextFrameBufferRow();
    }
  };
  auto shown = [](int row) {  // the surface's colour at a picture row (double height)
    const HostSurfaceLock s = TestHostSurfaceInfo();
    uint32_t v;
    memcpy(&v, (const uint8_t *)s.pixels + (size_t)row * 2 * s.pitch + 400 * 4, 4);
    return v & 0xFFFFFF;
  };
  FrameBufferFlyback(1);
  paint(red, 0, FRAME_BUFFER_ROWS);
  FrameBufferFlyback(1);
  paint(green, 0, 150);  // the next picture, a third of the way down
  PresentScreen();
  EXPECT_EQ(shown(10), 0xFF0000u);
  EXPECT_EQ(shown(200), 0xFF0000u);
  uint8_t c[3];
  ReadFrameBufferPixel(400, 10, &c[0], &c[1], &c[2]);
  EXPECT_EQ(c[0], 255);
  paint(green, 150, 250);  // no flyback
  PresentScreen();
  EXPECT_EQ(shown(10), 0x00FF00u);
  EXPECT_EQ(shown(200), 0x00FF00u);
  ReadFrameBufferPixel(400, 10, &c[0], &c[1], &c[2]);
  EXPECT_EQ(c[1], 255);
}

TEST_F(Video, DoubleHeightOnALowSurfaceCentresThePicture) {
  // A 640 x 480 full-screen surface: of the 544 double-height lines, 64 do not fit; the
  // source starts 16 rows (32 surface lines) below row 32.
  TestHostSetSurfaceFormat(32, 0);
  ASSERT_EQ(SetupFullScreenRenderer(640, 480, 32), 1);
  uint8_t white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
  SetRendererPen(black, 16);
  RestartFrameBuffer();
  for (int r = 0; r < FRAME_BUFFER_ROWS; r++) {
    SetRendererPen(r == 48 ? white : black, 16);
    for (int c = 0; c < 64; c++) g_crtc_draw.border();
    NextFrameBufferRow();
  }
  PresentScreen();
  HostSurfaceLock s = TestHostSurfaceInfo();
  ASSERT_EQ(s.width, 640);
  uint32_t line0, line2;
  memcpy(&line0, (uint8_t *)s.pixels + 100 * 4, 4);
  memcpy(&line2, (uint8_t *)s.pixels + 2 * s.pitch + 100 * 4, 4);
  EXPECT_EQ(line0 & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(line2 & 0xFFFFFF, 0u);
}

TEST_F(Video, ScreenshotsAsBmp) {
  TestHostSetSurfaceFormat(32, 64);
  RenderTestCard(32);
  ASSERT_EQ(WriteScreenSnapshot("shot.bmp"), 1);
  const std::vector<uint8_t> *f = TestHostGetFile("shot.bmp");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->size(), 626742u);
  // The top-left pixel of the picture is the last stored row's first pixel.
  uint8_t r, g, b;
  ReadFrameBufferPixel(0, 0, &r, &g, &b);
  const uint8_t *last = f->data() + 54 + 271 * 2304;
  EXPECT_EQ(last[0], b);
  EXPECT_EQ(last[1], g);
  EXPECT_EQ(last[2], r);
  // Hand the file to the outside reader that the next test runs.
  FILE *out = fopen("orvane_screenshot.bmp", "wb");
  ASSERT_NE(out, nullptr);
  fwrite(f->data(), 1, f->size(), out);
  fclose(out);
  SetRenderingAccuracy(RENDER_LOW);
  ASSERT_EQ(SetupWindowedRenderer(), 1);
  ASSERT_EQ(WriteScreenSnapshot("low.BMP"), 1);
  EXPECT_EQ(TestHostGetFile("low.BMP")->size(), 313398u);
  EXPECT_EQ(WriteScreenSnapshot(""), 0);
}

struct PngCall {
  std::string path, title, author, description, software;
  int width = 0, height = 0, half = -1;
  std::vector<uint8_t> pixels;
};
PngCall *g_png = nullptr;

int FakePngWriter(const char *path, int width, int height, ScreenshotPixelFn pixel, void *user,
                  const ScreenshotText *text, int half_width) {
  g_png->path = path;
  g_png->width = width;
  g_png->height = height;
  g_png->half = half_width;
  g_png->title = text->title;
  g_png->author = text->author;
  g_png->description = text->description;
  g_png->software = text->software;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x += half_width ? 2 : 1) {
      uint8_t c[3];
      pixel(x, y, &c[0], &c[1], &c[2], user);
      g_png->pixels.insert(g_png->pixels.end(), c, c + 3);
    }
  return 1;
}

TEST_F(Video, ScreenshotsAsPngThroughTheInstalledWriter) {
  RenderTestCard(32);
  EXPECT_EQ(WriteScreenSnapshot("C:\\shots\\game.PNG"), 0);  // no writer installed
  PngCall call;
  g_png = &call;
  SetScreenshotPngWriter(FakePngWriter);
  SetScreenshotAuthor("A. Player");
  ASSERT_EQ(WriteScreenSnapshot("C:\\shots\\game.PNG"), 1);
  EXPECT_EQ(call.width, 768);
  EXPECT_EQ(call.height, 272);
  EXPECT_EQ(call.half, 1);  // always 384 columns in the file
  EXPECT_EQ(call.title, "game");
  EXPECT_EQ(call.author, "A. Player");
  EXPECT_EQ(call.description, "Orvane Screen Snapshot");
  EXPECT_EQ(call.software, "Orvane CPC Emulator");
  ASSERT_EQ(call.pixels.size(), 384u * 272 * 3);
  uint8_t c[3];
  ReadFrameBufferPixel(2 * 100, 50, &c[0], &c[1], &c[2]);
  EXPECT_EQ(0, memcmp(&call.pixels[(50 * 384 + 100) * 3], c, 3));
  // Low accuracy: the picture is 384 wide already.
  call = PngCall();
  SetRenderingAccuracy(RENDER_LOW);
  ASSERT_EQ(SetupWindowedRenderer(), 1);
  ASSERT_EQ(WriteScreenSnapshot("low.png"), 1);
  EXPECT_EQ(call.width, 384);
  EXPECT_EQ(call.half, 0);
  EXPECT_EQ(call.title, "low");
  SetScreenshotPngWriter(nullptr);
  g_png = nullptr;
}

TEST_F(Video, ColourCacheOf8BitSurfaces) {
  // The host reserves its entries before the core starts.
  CoreShutdown();
  ReserveColourCacheEntry(0);
  ReserveColourCacheEntry(1);
  ASSERT_EQ(CoreInit(), 1);
  TestHostSetSurfaceFormat(8, 0);
  ASSERT_EQ(SetupWindowedRenderer(), 1);
  // Two pens of one colour share an entry; reserved entries are never given out.
  uint8_t red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
  SetRendererPen(red, 3);
  SetRendererPen(red, 4);
  EXPECT_EQ(GetPenPixel(3), GetPenPixel(4));
  EXPECT_GE(GetPenPixel(3), 2u);
  SetRendererPen(blue, 4);
  EXPECT_NE(GetPenPixel(3), GetPenPixel(4));
  uint8_t rgb[3];
  int flags = 0;
  ASSERT_EQ(GetColourCacheEntry((int)GetPenPixel(4), rgb, &flags), 1);
  EXPECT_EQ(rgb[2], 255);
  EXPECT_EQ(flags & 1, 1);
  GetColourCacheEntry(1, rgb, &flags);
  EXPECT_EQ(flags, 7);
}

// An accuracy set before the core starts (the host applies the stored one) holds for that
// start only; one set while a frame buffer exists does not outlive the run.
TEST_F(Video, AccuracyKeptForTheNextStart) {
  CoreShutdown();
  SetRenderingAccuracy(RENDER_LOW);
  ASSERT_EQ(CoreInit(), 1);
  EXPECT_EQ(GetRenderingAccuracy(), RENDER_LOW);
  TestHostSetSurfaceFormat(32, 64);
  ASSERT_EQ(SetupWindowedRenderer(), 1);
  EXPECT_EQ(TestHostGetStats()->display_width, 384);
  EXPECT_EQ(TestHostGetStats()->display_height, 272);
  SetRenderingAccuracy(RENDER_HIGHER);
  CoreShutdown();
  ASSERT_EQ(CoreInit(), 1);
  EXPECT_EQ(GetRenderingAccuracy(), RENDER_HIGH);
}

}  // namespace
