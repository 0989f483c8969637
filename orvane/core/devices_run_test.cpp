// The sound chip, the printer port and snapshots driven by running programs: Z80 test programs
// on stand-in ROMs (a Digiblaster ramp heard at its sample positions, with and without a
// tone; a version 3 snapshot taken mid-frame of an interrupt counter that goes on as the run
// without it does) and BASIC on the real ROMs (SOUND heard as 220 Hz, PRINT #8 into the
// printer file, a snapshot at "Ready" that answers in a fresh core).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core.h"
#include "gatearray.h"
#include "memory.h"
#include "printer.h"
#include "psg.h"
#include "shared_testdata.h"
#include "snapshot.h"
#include "testhost.h"
#include "z80.h"

namespace {

const std::string kRomFolder = std::string(TARNBOX_TESTDATA) + "/roms";

void RunFrames(int frames) {
  TestHostQuitAfterFrames(TestHostGetStats()->pace_calls + frames);
  RunEmulationLoop(1);
}

// ---- Z80 test programs on stand-in ROMs ----------------------------------------------------

class Programs : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override {
    TestHostOnFrame(nullptr, nullptr);
    CoreShutdown();
  }
  static void Start() {
    TestHostReset();
    TestHostServeDummyRoms();
    ASSERT_EQ(CoreInit(), 1);
  }
  // Loads the program at 0 with its parameters and pages the ROMs out.
  static void Load(const std::string& path, const std::vector<uint8_t>& params) {
    std::vector<uint8_t> code;
    ASSERT_TRUE(TestHostReadRealFile(path, &code)) << path;
    uint8_t* ram = const_cast<uint8_t*>(GetBaseRam());
    memcpy(ram, code.data(), code.size());
    memcpy(ram + 0x80, params.data(), params.size());
    GateArrayWrite(0x8C);
  }
};

struct Writes {
  std::vector<uint32_t> times;   // cycle count of each OUT to the printer port
  std::vector<uint32_t> frames;  // cycle count at each frame's end
};

void AtRampOut(Z80Registers* regs, void* user) {
  if ((regs->pc & 0xFFFF) == 0x0210) static_cast<Writes*>(user)->times.push_back(GetCycleCounter());
}
void AtFrameEnd(void* user) { static_cast<Writes*>(user)->frames.push_back(GetCycleCounter()); }

TEST_F(Programs, DigiblasterRampAtItsSamplePositions) {
  for (int tone = 0; tone <= 1; tone++) {
    TearDown();
    Start();
    TestHostSetSound(true, 2, 8, 22050, 8820);
    StartCoreSound(1);
    ASSERT_EQ(GetPrinterMethod(), PRINTER_DIGIBLASTER);
    Load(ORVANE_TESTPROGS "/digiramp.bin", {static_cast<uint8_t>(tone)});
    Writes w;
    InstructionHook* hook = AddInstructionHook(AtRampOut, &w);
    TestHostOnFrame(AtFrameEnd, &w);
    RunFrames(2);
    RemoveInstructionHook(&hook);
    ASSERT_EQ(w.times.size(), 32u);
    ASSERT_EQ(w.frames.size(), 2u);
    const std::vector<uint8_t>& log = TestHostSoundLog();
    ASSERT_EQ(log.size(), 2u * 880);
    // The ramp lies in the first frame, which started at cycle 0.
    ASSERT_LT(w.times.back(), w.frames[0]);
    for (size_t k = 1; k < w.times.size(); k++) {
      const int level = static_cast<int>(4 * k);
      const int at = static_cast<int>(static_cast<uint64_t>(w.times[k]) * 22050 / 1000000);
      // Right: channels B and C are silent (128), plus the level from its sample on.
      EXPECT_EQ(log[2 * (at + 2) + 1], 128 + level) << "tone " << tone << " step " << k;
      EXPECT_EQ(log[2 * (at - 2) + 1], 128 + level - 4) << "tone " << tone << " step " << k;
      // Left: channel A's tone (or silence) plus the level, clipped at 255.
      const int left = log[2 * (at + 2)];
      if (tone) {
        const int high = 190 + level > 255 ? 255 : 190 + level;
        EXPECT_TRUE(left == high || left == 66 + level) << left << " step " << k;
      } else {
        EXPECT_EQ(left, 128 + level) << k;
      }
    }
    // The tone is there under the ramp.
    int changes = 0;
    for (int i = 1; i < 440; i++) changes += (log[2 * i] > log[2 * i - 2] + 50);
    if (tone)
      EXPECT_GT(changes, 2);
    else
      EXPECT_EQ(changes, 0);
  }
}

// The interrupt counter's state five frames after a mid-frame point, with and without a
// version 3 snapshot taken there and loaded into a fresh core.
struct Probe {
  uint32_t snap_at = 0;      // cycle count at which to snapshot (0: never)
  uint32_t probe_at = 0;     // cycle count at which to look
  bool snapped = false, probed = false;
  uint32_t snapped_time = 0;
  int regs[Z80_REG_COUNT] = {};
  std::vector<uint8_t> ram;
};

void ProbeHook(Z80Registers*, void* user) {
  Probe& p = *static_cast<Probe*>(user);
  const uint32_t now = GetCycleCounter();
  if (p.snap_at && !p.snapped && now >= p.snap_at) {
    p.snapped = true;
    p.snapped_time = now;
    p.probe_at = now + 5 * 19968;
    SnapshotWrite("mid.sna", 64, 3);
  }
  if (p.probe_at && !p.probed && now >= p.probe_at) {
    p.probed = true;
    for (int i = 0; i < Z80_REG_COUNT; i++) p.regs[i] = Z80GetRegister(i);
    p.ram.assign(GetBaseRam(), GetBaseRam() + 0x10000);
  }
}

TEST_F(Programs, MidFrameVersion3SnapshotGoesOnAsTheRun) {
  Load(ORVANE_TESTPROGS "/ints.bin", {0});
  Probe original;
  original.snap_at = 3 * 19968 + 7777;  // inside the fourth frame
  InstructionHook* hook = AddInstructionHook(ProbeHook, &original);
  RunFrames(10);
  RemoveInstructionHook(&hook);
  ASSERT_TRUE(original.snapped);
  ASSERT_TRUE(original.probed);
  const std::vector<uint8_t> file = *TestHostGetFile("mid.sna");

  TearDown();
  Start();
  TestHostPutFile("mid.sna", file);
  ASSERT_EQ(SnapshotRead("mid.sna"), 1);
  Probe reloaded;
  reloaded.probe_at = original.probe_at - original.snapped_time;  // counted from the load
  hook = AddInstructionHook(ProbeHook, &reloaded);
  RunFrames(7);
  RemoveInstructionHook(&hook);
  ASSERT_TRUE(reloaded.probed);
  const uint16_t count_original = original.ram[0x8000] | original.ram[0x8001] << 8;
  const uint16_t count_reloaded = reloaded.ram[0x8000] | reloaded.ram[0x8001] << 8;
  EXPECT_GT(count_original, 20);
  EXPECT_EQ(count_reloaded, count_original);
  for (int i = 0; i < Z80_REG_COUNT; i++) EXPECT_EQ(reloaded.regs[i], original.regs[i]) << "register " << i;
  EXPECT_TRUE(reloaded.ram == original.ram);
}

// ---- BASIC on the real ROMs --------------------------------------------------------------

struct KeyOf {
  char c;
  int key;
  bool shift;
};
const KeyOf kKeys[] = {
    {'P', 27, false}, {'R', 50, false}, {'I', 35, false}, {'N', 46, false}, {'T', 51, false},
    {' ', 47, false}, {'6', 48, false}, {'*', 29, true},  {'7', 41, false}, {'\r', 18, false},
    {'S', 60, false}, {'O', 34, false}, {'U', 42, false}, {'D', 61, false}, {'1', 64, false},
    {',', 39, false}, {'2', 65, false}, {'8', 40, false}, {'4', 56, false}, {'0', 32, false},
    {'#', 57, true},  {'"', 65, true},  {'H', 44, false}, {'E', 58, false}, {'L', 36, false}};
const int kShift = 21;

// Types a line once "Ready" shows (four frames down, four up per key), catching the firmware's
// text output at &BB5A.
struct Typist {
  std::string text, to_type;
  int phase = 0;
  bool ready = false;
  int typed_frame = -1, frames = 0;
  InstructionHook* hook = nullptr;
};

void TextOut(Z80Registers* regs, void* user) {
  if ((regs->pc & 0xFFFF) == 0xBB5A) static_cast<Typist*>(user)->text += static_cast<char>(regs->a);
}

void TypeFrame(void* user) {
  Typist& t = *static_cast<Typist*>(user);
  t.frames++;
  if (!t.ready) {
    t.ready = t.text.find("Ready") != std::string::npos;
    return;
  }
  if (t.to_type.empty()) {
    if (t.typed_frame < 0) t.typed_frame = t.frames;
    return;
  }
  // Upper-case letters are typed with SHIFT (BASIC's keywords are typed in lower case).
  const char c = t.to_type[0];
  const bool upper = c >= 'A' && c <= 'Z';
  const char base = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  const KeyOf* k = nullptr;
  for (const KeyOf& e : kKeys)
    if (e.c == base) k = &e;
  if (!k) {
    t.to_type.erase(0, 1);
    return;
  }
  if (t.phase == 0) {
    if (k->shift || upper) CpcKeyDown(kShift);
    CpcKeyDown(k->key);
  } else if (t.phase == 4) {
    CpcKeyUp(k->key);
    CpcKeyUp(kShift);
  }
  if (++t.phase == 8) {
    t.phase = 0;
    t.to_type.erase(0, 1);
  }
}

class Basic : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostReset();
    if (!TestHostServeRomFolder(kRomFolder))
      GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << "CPC ROM images in " << kRomFolder;
    Start();
  }
  void Start() {
    ASSERT_EQ(CoreInit(), 1);
    typist = new Typist();
    typist->hook = AddInstructionHook(TextOut, typist);
    TestHostOnFrame(TypeFrame, typist);
  }
  void Stop() {
    if (!typist) return;
    RemoveInstructionHook(&typist->hook);
    delete typist;
    typist = nullptr;
    TestHostOnFrame(nullptr, nullptr);
    CoreShutdown();
  }
  void TearDown() override { Stop(); }
  // Boots to "Ready", types the line and runs `after` frames more.
  void Type(const std::string& line, int after) {
    typist->to_type = line;
    for (int i = 0; i < 60 && (!typist->ready || !typist->to_type.empty()); i++) RunFrames(10);
    ASSERT_TRUE(typist->ready) << typist->text;
    ASSERT_TRUE(typist->to_type.empty());
    RunFrames(after);
  }
  Typist* typist = nullptr;
};

TEST_F(Basic, SoundStatementPlays220Hz) {
  TestHostSetSound(true, 2, 8, 22050, 8820);
  StartCoreSound(1);
  Type("sound 1,284,100\r", 100);
  // Channel A is on the left: find the tone's first and last sample.
  const std::vector<uint8_t>& log = TestHostSoundLog();
  std::vector<int> left;
  for (size_t i = 0; i < log.size(); i += 2) left.push_back(log[i]);
  size_t first = left.size(), last = 0;
  for (size_t i = 1; i < left.size(); i++)
    if (left[i] != left[i - 1]) {
      if (first == left.size()) first = i;
      last = i;
    }
  ASSERT_LT(first, last) << "no tone in the sound log";
  const double seconds = (last - first) / 22050.0;
  EXPECT_NEAR(seconds, 1.0, 0.05);
  int crossings = 0;
  for (size_t i = first + 1; i <= last; i++) crossings += (left[i] > 128) != (left[i - 1] > 128);
  EXPECT_NEAR(crossings / 2.0 / seconds, 220.0, 2.2);
}

TEST_F(Basic, PrintToTheprinterFile) {
  PrinterSetMethod(PRINTER_FILE);
  Type("print #8,\"HELLO\"\r", 50);
  const std::vector<uint8_t>* f = TestHostGetFile("printer.txt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::string(f->begin(), f->end()), "HELLO\r\n");
}

TEST_F(Basic, SnapshotAtReadyAnswersInAFreshCore) {
  Type("", 5);
  ASSERT_EQ(SnapshotWrite("ready.sna", 128, 3), 1);
  const std::vector<uint8_t> file = *TestHostGetFile("ready.sna");
  Stop();
  TestHostReset();
  ASSERT_TRUE(TestHostServeRomFolder(kRomFolder));
  TestHostPutFile("ready.sna", file);
  Start();
  ASSERT_EQ(SnapshotRead("ready.sna"), 1);
  typist->ready = true;  // no banner this time: the machine is at "Ready" already
  Type("print 6*7\r", 50);
  EXPECT_NE(typist->text.find(" 42"), std::string::npos) << typist->text;
}

}  // namespace
