// Screen memory of the game of the shared test data as the Orvane core shows it, for vexmoor95's
// test that runs the same game (game_screens.h says where the screens are taken): the title and
// the first room from its snapshot, and the title after its tape has loaded through |TAPE:RUN" on a
// 464.  Each is written to OUT_FOLDER as 16 KB.  Without the ROMs or the game it writes nothing
// and ends as a skipped test (the game test then skips as well); a screen that does not settle
// fails the run.
// Usage: orvane_screens ROM_FOLDER GAME_FOLDER OUT_FOLDER
#include <cstdio>
#include <string>
#include <vector>

#include "core.h"
#include "cpc_typing.h"
#include "crtc.h"
#include "game_screens.h"
#include "machine.h"
#include "memory.h"
#include "ppi.h"
#include "renderer.h"
#include "shared_testdata.h"
#include "snapshot.h"
#include "tape.h"
#include "testhost.h"

namespace {

namespace gs = game_screens;

void RunFrames(int frames) {
  TestHostQuitAfterFrames(TestHostGetStats()->pace_calls + frames);
  RunEmulationLoop(1);
}

std::vector<uint8_t> Screen() {
  const uint8_t* start = GetBaseRam() + gs::screen_start(CrtcGetRegister(12));
  return std::vector<uint8_t>(start, start + gs::kScreenBytes);
}

// Frames until screen memory has stayed the same for kStillFrames; empty when it never does.
std::vector<uint8_t> Settle(const char* what) {
  std::vector<uint8_t> last = Screen();
  int still = 0;
  for (int frame = 0; frame < gs::kSettleLimit; ++frame) {
    RunFrames(1);
    std::vector<uint8_t> now = Screen();
    still = now == last ? still + 1 : 0;
    if (still == gs::kStillFrames) {
      std::printf("orvane_screens: %s still after %d frames\n", what, frame + 1);
      return now;
    }
    last = now;
  }
  std::fprintf(stderr, "orvane_screens: %s did not settle in %d frames\n", what, gs::kSettleLimit);
  return {};
}

bool Write(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes) {
  const std::string path = folder + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "orvane_screens: cannot write %s\n", path.c_str());
    std::remove(path.c_str());
  }
  return ok;
}

void Key(int key, bool shift, int frames) {
  if (shift) CpcKeyDown(CPC_KEY_SHIFT);
  CpcKeyDown(key);
  RunFrames(frames);
  CpcKeyUp(key);
  CpcKeyUp(CPC_KEY_SHIFT);
  RunFrames(frames);
}

void Type(const std::string& text) {
  for (char c : text) {
    const CpcKey* k = CpcKeyFor(c);
    if (k) Key(k->key, k->shift, 4);
  }
}

void AtEntry(Z80Registers* regs, void* user) {
  if ((regs->pc & 0xFFFF) == gs::kEntry) *static_cast<bool*>(user) = true;
}

bool FromSnapshot(const std::string& games, const std::string& out) {
  std::vector<uint8_t> bytes;
  if (!TestHostReadRealFile(games + "/" + gs::kSnapshot, &bytes)) return false;
  TestHostPutFile(gs::kSnapshot, bytes);
  if (SnapshotRead(gs::kSnapshot) != 1) {
    std::fprintf(stderr, "orvane_screens: the core does not load %s\n", gs::kSnapshot);
    return false;
  }
  const std::vector<uint8_t> title = Settle("the snapshot's title");
  if (title.empty() || !Write(out, gs::kSnapshotTitle, title)) return false;
  Key(18, false, gs::kKeyFrames);  // Return
  const std::vector<uint8_t> room = Settle("the first room");
  return !room.empty() && Write(out, gs::kSnapshotRoom, room);
}

bool FromTape(const std::string& games, const std::string& out) {
  std::vector<uint8_t> bytes;
  if (!TestHostReadRealFile(games + "/" + gs::kTape, &bytes)) return false;
  TestHostPutFile(gs::kTape, bytes);
  if (SetCpcType(0) != 1 || TapeLoad(gs::kTape) != 1) {
    std::fprintf(stderr, "orvane_screens: no 464, or the core does not load %s\n", gs::kTape);
    return false;
  }
  RunFrames(gs::kBootFrames);
  bool entered = false;
  InstructionHook* hook = AddInstructionHook(AtEntry, &entered);
  Type("|TAPE:RUN\"\r");
  Type(" ");  // "Press PLAY then any key:"
  int frames = 0;
  for (; frames < gs::kLoadLimit && !entered; ++frames) RunFrames(1);
  RemoveInstructionHook(&hook);
  TapeRemove();
  if (!entered) {
    std::fprintf(stderr, "orvane_screens: the loader did not reach &%04X in %d frames\n", gs::kEntry,
                 gs::kLoadLimit);
    return false;
  }
  std::printf("orvane_screens: the loader reached &%04X after %d frames\n", gs::kEntry, frames);
  const std::vector<uint8_t> title = Settle("the tape's title");
  return !title.empty() && Write(out, gs::kTapeTitle, title);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: orvane_screens ROM_FOLDER GAME_FOLDER OUT_FOLDER\n");
    return 2;
  }
  const std::string games = argv[2], out = argv[3];
  for (const char* name : {gs::kSnapshotTitle, gs::kSnapshotRoom, gs::kTapeTitle})
    std::remove((out + "/" + name).c_str());
  std::vector<uint8_t> probe;
  TestHostReset();
  if (!TestHostServeRomFolder(argv[1]) || !TestHostReadRealFile(games + "/" + gs::kSnapshot, &probe) ||
      !TestHostReadRealFile(games + "/" + gs::kTape, &probe)) {
    std::printf("%sthe ROMs in %s or the game in %s; no screens written\n", TARNBOX_TESTDATA_MISSING,
                argv[1], games.c_str());
    return TARNBOX_SKIP_EXIT;
  }
  if (!CoreInit()) {
    std::fprintf(stderr, "orvane_screens: the core does not start\n");
    return 1;
  }
  TestHostSetSurfaceFormat(32, 64);
  SetupWindowedRenderer();
  TestHostRenderSoundOnPace(false);
  SetFrameSkip(10);  // only screen memory is compared: few pictures are drawn
  const bool ok = FromSnapshot(games, out) && FromTape(games, out);
  CoreShutdown();
  return ok ? 0 : 1;
}
