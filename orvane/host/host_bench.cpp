// Speed of the Orvane host: the booted 6128 idles at "Ready" for 2,000 frames without pacing,
// every frame drawn through DirectDraw into the window.  Prints frames per second and the
// multiple of real time (50.08 frames per second is 1x).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

#include "emu_driver.h"
#include "host_internal.h"
#include "host_test_util.h"
#include "orvane_win.h"

namespace {

struct Clock {
  long frames = 0;
  LARGE_INTEGER start = {}, end = {};
  long target = 0;
};
Clock* g_clock = nullptr;

void OnFrame(void*) {
  Clock& c = *g_clock;
  if (c.target == 0) return;
  if (c.frames == 0) QueryPerformanceCounter(&c.start);
  if (++c.frames == c.target + 1) QueryPerformanceCounter(&c.end);
}

TEST(HostBench, IdleAtReadyDrawnThroughDirectDraw) {
  REQUIRE_REAL_ROMS();
  init_emulator_drivers();
  const emu_driver* row = emu_drivers[EMU_SLOT_ORVANE_BUILTIN];
  emu_instance* inst = row->create(nullptr);
  ASSERT_NE(inst, nullptr);
  Clock clock;
  g_clock = &clock;
  HostSetFrameHook(OnFrame, nullptr);
  StartTextCapture();
  const long kFrames = 2000;
  char* argv[1] = {nullptr};
  RunWatched([&] { row->run(inst, nullptr, 1, argv); },
             [&] {
               if (!WaitForEmulatorWindow(30000) || !WaitForText("Ready", 60000)) return;
               HostSetFramePacing(0);
               clock.target = kFrames;
               const DWORD end = GetTickCount() + 120000;
               while (clock.frames <= kFrames && (LONG)(GetTickCount() - end) < 0) Sleep(20);
             },
             180000);
  HostSetFramePacing(1);
  HostSetFrameHook(nullptr, nullptr);
  StopTextCapture();
  row->destroy(&inst);
  ASSERT_GT(clock.frames, kFrames);
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  const double s = (double)(clock.end.QuadPart - clock.start.QuadPart) / (double)f.QuadPart;
  const double fps = kFrames / s;
  printf("host, drawn through DirectDraw: %ld frames in %.3f s: %.1f frames/s, %.2fx real time\n",
         kFrames, s, fps, fps / 50.08);
}

}  // namespace
