// Saves a snapshot with the Orvane core, for the Solvind32 tests that read another emulator's
// files: a CPC 6128 booted from the real ROMs to "Ready" (150 frames), saved as version 3 with
// 128 KB (64 KB when the expansion is off).  Without the ROMs it writes nothing and says so;
// the test that reads the file then skips.  With a program file, the program is put at &9000
// at "Ready", started with CALL &9000 and run for 100 frames before the snapshot is taken
// (snapshots of running programs for trying the emulator's window by hand).  With a second
// snapshot name and a frame count, both snapshots hold 64 KB, and the machine runs on for that
// many frames after the first one and is saved again: what another emulator loading the first
// one should reach.
// Usage: orvane_snapshot ROM_FOLDER OUT.sna [PROGRAM.bin [AFTER.sna FRAMES]]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core.h"
#include "cpc_typing.h"
#include "memory.h"
#include "renderer.h"
#include "snapshot.h"
#include "testhost.h"

namespace {

// Saves the machine (128 KB unless only 64 are asked or the expansion is off) as version 3
// under name in the test host and copies the bytes to the real file out.
bool SaveSnapshot(const char* name, const std::string& out, bool only_64k) {
  if (only_64k || !SnapshotWrite(name, 128, 3) || !TestHostGetFile(name)) SnapshotWrite(name, 64, 3);
  const std::vector<uint8_t>* bytes = TestHostGetFile(name);
  if (!bytes || bytes->empty()) {
    std::fprintf(stderr, "orvane_snapshot: the core saved nothing\n");
    return false;
  }
  FILE* f = std::fopen(out.c_str(), "wb");
  if (!f || std::fwrite(bytes->data(), 1, bytes->size(), f) != bytes->size()) {
    std::fprintf(stderr, "orvane_snapshot: cannot write %s\n", out.c_str());
    if (f) std::fclose(f);
    std::remove(out.c_str());
    return false;
  }
  if (std::fclose(f) != 0) {
    std::fprintf(stderr, "orvane_snapshot: cannot write %s\n", out.c_str());
    std::remove(out.c_str());
    return false;
  }
  std::printf("orvane_snapshot: %zu bytes in %s\n", bytes->size(), out.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4 && argc != 6) {
    std::fprintf(stderr, "usage: orvane_snapshot ROM_FOLDER OUT.sna [PROGRAM.bin [AFTER.sna FRAMES]]\n");
    return 2;
  }
  const std::string out = argv[2];
  std::remove(out.c_str());
  const std::string after = argc == 6 ? argv[4] : "";
  const int after_frames = argc == 6 ? std::atoi(argv[5]) : 0;
  if (!after.empty()) std::remove(after.c_str());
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
  if (argc >= 4) {
    std::vector<uint8_t> program;
    if (!TestHostReadRealFile(argv[3], &program) || program.empty() ||
        program.size() > 0x1000) {
      std::fprintf(stderr, "orvane_snapshot: cannot read the program %s\n", argv[3]);
      CoreShutdown();
      return 1;
    }
    std::memcpy(const_cast<uint8_t*>(GetBaseRam()) + 0x9000, program.data(), program.size());
    CpcTyping typing;
    typing.steps = {{"", "call &9000\r"}};
    typing.final_wait = "\x01";  // never printed: the run ends by its frame bound
    TestHostOnFrame(CpcTypeFrame, &typing);
    TestHostQuitAfterFrames(TestHostGetStats()->pace_calls + 8 * 11 + 100);
    RunEmulationLoop(1);
    TestHostOnFrame(nullptr, nullptr);
  }
  if (!SaveSnapshot("saved.sna", out, !after.empty())) {
    CoreShutdown();
    return 1;
  }
  if (!after.empty()) {
    TestHostQuitAfterFrames(TestHostGetStats()->pace_calls + after_frames);
    RunEmulationLoop(1);
    if (!SaveSnapshot("after.sna", after, true)) {
      CoreShutdown();
      return 1;
    }
  }
  CoreShutdown();
  return 0;
}
