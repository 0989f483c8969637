// Solvind32 in a real SDL window under Wine: emulator_main boots the 6128 (ROMs from the test
// program's own resources) to "Ready" in the window "Solvind32 v4.1.0"; keys sent with
// SendInput type PRINT 6*7 ('*' is Shift with the key SDL names ';', the CPC's ':' key) and
// PRINT"ok" ('"' is Shift with 2, as on the CPC); after F10 (result 0) screen memory, read in
// the ROM's font before emulator_shutdown, shows 42 and ok.  A
// screenshot of the window is kept as solvind_window.bmp, and its border and a text pixel match
// the back buffer's colours.  The run is made twice in one process.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "emulator.h"
#include "screen_text.h"
#include "solvind.h"
#include "video.h"

namespace {

using namespace solvind;

const char kCaption[] = "Solvind32 v4.1.0";

// A settings file for a 32-bit window of 800 x 600, written into the current folder.
void WriteSettings(void) {
  FILE* f = std::fopen("solv32.cfg", "w");
  ASSERT_TRUE(f);
  std::fputs("[system]\nmodel=2\n[video]\nscr_width=800\nscr_height=600\nscr_bpp=32\nscr_window=1\n"
             "[rom]\nslot07=<amsdos.rom>\n", f);
  std::fclose(f);
}

void Key(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, 0));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &in, sizeof in);
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    if (done()) return true;
    Sleep(50);
  }
  return done();
}

// Emulated frames (312 horizontal syncs each), whatever the speed of the host.
void WaitFrames(int n) {
  const uint32_t start = Monitor.syncs_since_reset;
  WaitFor([&] { return Monitor.syncs_since_reset - start >= 312u * n; }, 20000);
}

bool Pressed(int code) { return !(keyboard_matrix[code >> 4] & (1 << (code & 7))); }

// A key held until the emulation has seen it for a few frames, then released the same way;
// code is its place in the CPC's key matrix (-1 for a key that has none).
void Tap(WORD vk, int code, bool shift = false) {
  const int kShift = 0x25;
  if (shift) {
    Key(VK_SHIFT, false);
    WaitFor([&] { return Pressed(kShift); }, 5000);
  }
  Key(vk, false);
  if (code >= 0) WaitFor([&] { return Pressed(code); }, 5000);
  WaitFrames(3);
  Key(vk, true);
  if (code >= 0) WaitFor([&] { return !Pressed(code); }, 5000);
  if (shift) {
    Key(VK_SHIFT, true);
    WaitFor([&] { return !Pressed(kShift); }, 5000);
  }
  if (code >= 0) WaitFrames(3);
}

// The window's client area as 32-bit pixels, saved as a BMP.
struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // top-down, 0x00RRGGBB
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

bool TakeShot(HWND window, const char* path, Shot* shot) {
  RECT r;
  GetClientRect(window, &r);
  shot->width = r.right, shot->height = r.bottom;
  if (shot->width <= 0 || shot->height <= 0) return false;
  HDC dc = GetDC(window);
  HDC mem = CreateCompatibleDC(dc);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = shot->width;
  bi.bmiHeader.biHeight = -shot->height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, shot->width, shot->height, dc, 0, 0, SRCCOPY);
  GdiFlush();
  shot->pixels.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + shot->width * shot->height);
  SelectObject(mem, old);
  // The file: a bottom-up 32-bit BMP.
  if (FILE* f = std::fopen(path, "wb")) {
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = bi.bmiHeader;
    ih.biHeight = shot->height;
    const DWORD image = static_cast<DWORD>(shot->width * shot->height * 4);
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + image;
    std::fwrite(&fh, sizeof fh, 1, f);
    std::fwrite(&ih, sizeof ih, 1, f);
    for (int y = shot->height - 1; y >= 0; --y)
      std::fwrite(&shot->pixels[static_cast<size_t>(y) * shot->width], 4, shot->width, f);
    std::fclose(f);
  }
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(window, dc);
  return true;
}

struct Driver {
  bool type_and_shoot;
  std::atomic<bool> saw_window{false}, saw_ready{false}, saw_answer{false}, saw_quoted{false}, shot_taken{false};
  Shot shot;
};

void Drive(Driver* d) {
  HWND window = nullptr;
  WaitFor([&] { return (window = FindWindowA(nullptr, kCaption)) != nullptr; }, 20000);
  d->saw_window = window != nullptr;
  if (!window) return;
  d->saw_ready = WaitFor([] { return solvind_screen_text().find("Ready") != std::string::npos; }, 30000);
  SetForegroundWindow(window);
  SetFocus(window);
  Sleep(200);
  if (d->saw_ready && d->type_and_shoot) {
    const struct {
      WORD vk;
      int code;
      bool shift;
    } keys[] = {{'P', 0x33, false}, {'R', 0x62, false}, {'I', 0x43, false}, {'N', 0x56, false},
                {'T', 0x63, false}, {VK_SPACE, 0x57, false}, {'6', 0x60, false},
                {VK_OEM_1, 0x35, true},  // '*'
                {'7', 0x51, false}, {VK_RETURN, 0x22, false}};
    for (const auto& k : keys) Tap(k.vk, k.code, k.shift);
    d->saw_answer = WaitFor([] { return solvind_screen_text().find(" 42 ") != std::string::npos; }, 20000);
    // PRINT"ok": the CPC's '"' is Shift with the key 2, as on the PC keyboard.
    const struct {
      WORD vk;
      int code;
      bool shift;
    } quoted[] = {{'P', 0x33, false}, {'R', 0x62, false}, {'I', 0x43, false}, {'N', 0x56, false},
                  {'T', 0x63, false}, {'2', 0x81, true},  {'O', 0x42, false}, {'K', 0x45, false},
                  {'2', 0x81, true},  {VK_RETURN, 0x22, false}};
    for (const auto& k : quoted) Tap(k.vk, k.code, k.shift);
    d->saw_quoted = WaitFor([] { return solvind_screen_text().find("\nok ") != std::string::npos; }, 20000);
    Sleep(300);  // a few frames more, so the window shows the answer
    d->shot_taken = TakeShot(window, "solvind_window.bmp", &d->shot);
  }
  Tap(VK_F10, -1);
}

TEST(SolvindWindow, BootsTypesAndAnswersTwiceInOneProcess) {
#ifndef SOLVIND_TEST_ROMS
  GTEST_SKIP() << "the shared test data holds no ROMs; the test program carries none";
#else
  WriteSettings();
  for (int run = 0; run < 2; ++run) {
    Driver d;
    d.type_and_shoot = run == 0;
    std::thread driver(Drive, &d);
    testing::internal::CaptureStderr();
    const int result = emulator_main(1, nullptr, 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    driver.join();
    EXPECT_EQ(result, 0) << errors;
    EXPECT_TRUE(d.saw_window) << "run " << run;
    EXPECT_TRUE(d.saw_ready) << "run " << run << "\n" << solvind_screen_text();
    // Wine here has no sound device: audio does not open and the run goes on silent.
    EXPECT_NE(errors.find("Could not open audio: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("audio_init() failed. Disabling sound.\n"), std::string::npos) << errors;
    if (run == 0) {
      EXPECT_TRUE(d.saw_answer);
      const std::string text = solvind_screen_text();
      EXPECT_NE(text.find("print 6*7"), std::string::npos) << text;
      EXPECT_TRUE(d.saw_quoted) << text;
      EXPECT_NE(text.find("print\"ok\""), std::string::npos) << text;
      EXPECT_NE(text.find("\n 42 "), std::string::npos) << text;
      ASSERT_TRUE(d.shot_taken);
      // The picture (768 x 544) sits in the middle of the 800 x 600 window: the border at its
      // left edge, and somewhere a pixel of the text's bright yellow.
      const uint32_t border = Video.hw_colour[GateArray.ink[16]] & 0xFFFFFF;
      EXPECT_EQ(d.shot.at(Video.dst_x + 4, Video.dst_y + 20), border);
      int yellow = 0;
      for (int y = Video.dst_y; y < Video.dst_y + Video.height; ++y)
        for (int x = Video.dst_x; x < Video.dst_x + Video.width; ++x)
          yellow += d.shot.at(x, y) == (Video.hw_colour[10] & 0xFFFFFF);
      EXPECT_GT(yellow, 500);
    }
    emulator_shutdown();
  }
  std::remove("solv32.cfg");
#endif
}

}  // namespace
