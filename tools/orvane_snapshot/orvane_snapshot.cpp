// Saves a snapshot with the Orvane core, for the Solvind32 tests that read another emulator's
// files: a CPC 6128 booted from the real ROMs to "Ready" (150 frames), saved as version 3 with
// 128 KB (64 KB when the expansion is off).  Without the ROMs it writes nothing and says so;
// the test that reads the file then skips.
// Usage: orvane_snapshot ROM_FOLDER OUT.sna
#include <cstdio>
#include <string>
#include <vector>

#include "core.h"
#include "renderer.h"
#include "snapshot.h"
#include "testhost.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvane_snapshot ROM_FOLDER OUT.sna\n");
    return 2;
  }
  const std::string out = argv[2];
  std::remove(out.c_str());
  TestHostReset();
  if (!TestHostServeRomFolder(argv[1])) {
    std::printf("orvane_snapshot: no ROMs in %s, no snapshot written\n", argv[1]);
    return 0;
  }
  if (!CoreInit()) {
    std::fprintf(stderr, "orvane_snapshot: the core does not start\n");
    return 1;
  }
  TestHostSetSurfaceFormat(32, 64);
  SetupWindowedRenderer();
  TestHostRenderSoundOnPace(false);
  TestHostQuitAfterFrames(150);
  RunEmulationLoop(1);
  const char* name = "saved.sna";
  if (!SnapshotWrite(name, 128, 3) || !TestHostGetFile(name)) SnapshotWrite(name, 64, 3);
  const std::vector<uint8_t>* bytes = TestHostGetFile(name);
  CoreShutdown();
  if (!bytes || bytes->empty()) {
    std::fprintf(stderr, "orvane_snapshot: the core saved nothing\n");
    return 1;
  }
  FILE* f = std::fopen(out.c_str(), "wb");
  if (!f || std::fwrite(bytes->data(), 1, bytes->size(), f) != bytes->size()) {
    std::fprintf(stderr, "orvane_snapshot: cannot write %s\n", out.c_str());
    if (f) std::fclose(f);
    return 1;
  }
  std::fclose(f);
  std::printf("orvane_snapshot: %zu bytes in %s\n", bytes->size(), out.c_str());
  return 0;
}
