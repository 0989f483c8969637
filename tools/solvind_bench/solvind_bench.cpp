// Speed of the Solvind32 machine: a CPC 6128 booted from the real ROMs idles at "Ready" for
// 2,000 frames, unthrottled, drawn into an 8-bit and into a 32-bit back buffer.  Prints frames
// per second and the multiple of real time (50 frames per second is 1x).
// Usage: solvind_bench [ROM folder] [frames]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen_text.h"
#include "solvind.h"
#include "testhost.h"

namespace {

bool UntilReady(void*) { return solvind_screen_text().find("Ready") == std::string::npos; }

bool Boot(const std::string& roms, int depth) {
  testhost_reset();
  if (!testhost_serve_rom_folder(roms)) return false;
  if (solvind::emulator_init() != 0) return false;
  if (!testhost_set_surface(depth, 0)) return false;
  testhost_run(400, 0, UntilReady, nullptr);
  return solvind_screen_text().find("Ready") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string roms = argc > 1 ? argv[1] : std::string(TARNBOX_TESTDATA) + "/roms";
  const int frames = argc > 2 ? std::atoi(argv[2]) : 2000;
  for (int depth : {8, 32}) {
    if (!Boot(roms, depth)) {
      std::printf("cannot boot a 6128 to Ready from %s\n", roms.c_str());
      return 1;
    }
    // The surface cleared first: the bytes written afterwards show that the frames were drawn.
    std::vector<uint8_t>& surface = testhost_surface();
    std::fill(surface.begin(), surface.end(), 0);
    const auto t0 = std::chrono::steady_clock::now();
    const int ran = testhost_run(frames);
    const auto t1 = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count();
    const double fps = ran / s;
    const size_t drawn = static_cast<size_t>(std::count_if(surface.begin(), surface.end(), [](uint8_t b) { return b != 0; }));
    std::printf("drawn into %2d bits: %d frames in %.3f s: %.1f frames/s, %.2fx real time (%zu surface bytes set)\n",
                depth, ran, s, fps, fps / 50.0, drawn);
    solvind::emulator_free();
  }
  return 0;
}
