// Speed of the Orvane core: a CPC 6128 booted from the real ROMs idles at "Ready" for 2,000
// frames, unthrottled, once with every frame drawn into a 32-bit surface and presented, once
// without a frame buffer (nothing drawn). Prints frames per second and the multiple of real
// time (50.08 frames per second is 1x). Usage: orvane_bench [ROM folder] [frames]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core.h"
#include "renderer.h"
#include "testhost.h"

namespace {

bool Boot(const std::string &roms, bool draw) {
  TestHostReset();
  if (!TestHostServeRomFolder(roms)) return false;
  if (!CoreInit()) return false;
  if (draw) {
    TestHostSetSurfaceFormat(32, 64);
    if (!SetupWindowedRenderer()) return false;
  }
  TestHostRenderSoundOnPace(false);
  TestHostQuitAfterFrames(150);  // well past "Ready"
  RunEmulationLoop(1);
  return true;
}

double Measure(int frames) {
  TestHostQuitAfterFrames(TestHostGetStats()->pace_calls + frames);
  auto t0 = std::chrono::steady_clock::now();
  RunEmulationLoop(1);
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main(int argc, char **argv) {
  const std::string roms = argc > 1 ? argv[1] : std::string(TARNBOX_TESTDATA) + "/roms";
  const int frames = argc > 2 ? atoi(argv[2]) : 2000;
  for (int draw = 1; draw >= 0; draw--) {
    if (!Boot(roms, draw != 0)) {
      printf("cannot boot a 6128 from %s\n", roms.c_str());
      return 1;
    }
    const double s = Measure(frames);
    const int presented = TestHostGetStats()->present_calls;
    const double fps = frames / s;
    printf("%-28s %d frames in %.3f s: %.1f frames/s, %.2fx real time (%d presented)\n",
           draw ? "drawn into 32 bits:" : "drawing skipped:", frames, s, fps, fps / 50.08,
           presented);
    CoreShutdown();
  }
  return 0;
}
