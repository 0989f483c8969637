// The run on a desktop of another depth (the harness starts this program on a second display
// of ORVANE_DESKTOP_DEPTH bits): at 16 bits the back surface is 5-6-5 and the boot picture is
// the same after colour conversion; at 8 bits the depth message shows and nothing starts.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "emu_driver.h"
#include "host_internal.h"
#include "host_test_util.h"
#include "orvane_host.h"
#include "orvane_win.h"

namespace {

// Gives 0 when the variable is unset or holds no number, so an ordinary run matches neither 16 nor
// 8 and both tests skip.
int DesktopDepth() {
  const char* d = getenv("ORVANE_DESKTOP_DEPTH");
  return d ? atoi(d) : 0;
}

// The depth the screen really has. The tests compare it with the announced one, so a display that
// came up at another depth fails the test at once.
int ScreenBits() {
  HDC dc = GetDC(nullptr);
  const int bits = GetDeviceCaps(dc, BITSPIXEL);
  ReleaseDC(nullptr, dc);
  return bits;
}

TEST(Depth, SixteenBitDesktop) {
  if (DesktopDepth() != 16) GTEST_SKIP() << "run by the harness on a 16-bit display";
  REQUIRE_REAL_ROMS();
  ASSERT_EQ(ScreenBits(), 16);
  init_emulator_drivers();
  const emu_driver* row = emu_drivers[EMU_SLOT_ORVANE_BUILTIN];
  emu_instance* inst = row->create(nullptr);
  ASSERT_NE(inst, nullptr);
  StartTextCapture();
  HANDLE result = nullptr;
  // Zeroed, and lines left empty, so that a watcher that gives up early shows up as failed checks
  // after the run.
  HostPixelFormat format = {};
  std::vector<std::string> lines;
  char* argv[1] = {nullptr};
  // The watcher's three waits add up to at most 30000 + 60000 + 15000 = 105000, which stays below
  // the 120000 given to RunWatched.
  RunWatched([&] { result = row->run(inst, nullptr, 1, argv); },
             [&] {
               HWND w = WaitForEmulatorWindow(30000);
               if (!w || !WaitForText("Ready", 60000)) return;
               WaitForScreenLine(w, "Ready", 2, 2, 15000, &lines);
               // Copied while the emulator is still running, because the checks come after the
               // instance is destroyed.
               format = *HostGetPixelFormat();
             },
             120000);
  StopTextCapture();
  row->destroy(&inst);
  EXPECT_EQ(result, (HANDLE)1);
  EXPECT_EQ(format.bits_per_pixel, 16);
  // 5-6-5: red in bits 11-15, green in bits 5-10, blue in bits 0-4.
  EXPECT_EQ(format.red_mask, 0xF800u);
  EXPECT_EQ(format.green_mask, 0x07E0u);
  EXPECT_EQ(format.blue_mask, 0x001Fu);
  // Stops the test before lines[7] is read from a shorter list.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], " Amstrad 128K Microcomputer  (v3)");
  EXPECT_EQ(lines[5], " BASIC 1.1");
  EXPECT_EQ(lines[7], "Ready");
}

TEST(Depth, EightBitDesktopRefused) {
  if (DesktopDepth() != 8) GTEST_SKIP() << "run by the harness on an 8-bit display";
  ASSERT_EQ(ScreenBits(), 8);
  init_emulator_drivers();
  const emu_driver* row = emu_drivers[EMU_SLOT_ORVANE_BUILTIN];
  emu_instance* inst = row->create(nullptr);
  ASSERT_NE(inst, nullptr);
  HANDLE result = nullptr;
  WatchResult boxes;
  bool window_seen = false;
  char* argv[1] = {nullptr};
  RunWatched([&] { result = row->run(inst, nullptr, 1, argv); },
             [&] {
               WaitForMessageBoxes(1, 10000);
               window_seen = FindEmulatorWindow() != nullptr;
             },
             15000, &boxes);
  row->destroy(&inst);
  // The same result as a successful run, so the refusal shows only in the missing window, the zero
  // frame count and the single box.
  EXPECT_EQ(result, (HANDLE)1);
  EXPECT_FALSE(window_seen);
  EXPECT_EQ(HostFrameCount(), 0);
  ASSERT_EQ(boxes.box_texts.size(), 1u);
  EXPECT_EQ(boxes.box_texts[0],
            "This application will only work with\r\n16,24 or 32 bit colour display modes.");
  EXPECT_EQ(boxes.box_captions[0], "Orvane Emulator Error");
}

}  // namespace
