// The core's shell: frame budget and frame skip, the frame loop's timing against a recording
// chip table, the hook list, the firmware text trap, and start-up and shutdown over the test
// host.
#include "core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_chips.h"
#include "machine.h"
#include "testhost.h"

namespace {

// A chip table that records what the frame loop asks of the chips.  Instruction times come
// from a script (the last entry repeats).
struct Recorder {
  std::vector<int> steps;
  size_t next = 0;
  std::vector<std::string> log;
  int presents = 0;
  int ready = 1;
  int render_skip = -1;
  int frames = 0;
  std::vector<int> drawn;  // frames that ran with rendering on
};
Recorder* rec = nullptr;

int RecStep(void) {
  const int c = rec->steps[rec->next < rec->steps.size() ? rec->next : rec->steps.size() - 1];
  ++rec->next;
  return c;
}
void RecClock(int n) { rec->log.push_back("clock " + std::to_string(n)); }
void RecSkip(int flag) { rec->render_skip = flag; }
void RecPictureStart(int (*)(void)) {}
int RecReady(void) { return rec->ready; }
void RecPresent(void) {
  rec->presents++;
  rec->log.push_back("present");
}
void RecYm(void) {
  rec->log.push_back("frame");
  ++rec->frames;
  if (rec->render_skip == 0) rec->drawn.push_back(rec->frames);
}
void RecLight(void) {}
int RecLoad(void) { return 1; }
void RecFree(void) {}

const CoreChips kRecorder = {RecStep, RecClock, RecSkip, RecPictureStart, RecReady,
                             RecPresent, RecYm, RecLight, RecLoad, RecFree};

class CoreLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostReset();
    rec = new Recorder();
    CoreUseChips(&kRecorder);
    ASSERT_EQ(CoreInit(), 1);
  }
  void TearDown() override {
    CoreShutdown();
    CoreUseChips(nullptr);
    delete rec;
    rec = nullptr;
  }
};

TEST_F(CoreLoop, InstructionCrossingTheFrameEnd) {
  // Bring the budget down to 2, then a 5-microsecond instruction crosses the frame's end.
  rec->steps = {CORE_FRAME_MICROSECONDS - 2, 5};
  TestHostQuitAfterFrames(1);
  RunEmulationLoop(1);
  ASSERT_EQ(rec->log.size(), 5u);
  EXPECT_EQ(rec->log[0], "clock 19966");
  EXPECT_EQ(rec->log[1], "clock 2");
  EXPECT_EQ(rec->log[2], "frame");
  EXPECT_EQ(rec->log[3], "present");
  EXPECT_EQ(rec->log[4], "clock 3");  // window mode clocks the overshoot
  EXPECT_EQ(GetFrameBudget(), 19965);
}

TEST_F(CoreLoop, ConsoleModeDoesNotClockTheOvershootNorPresent) {
  rec->steps = {CORE_FRAME_MICROSECONDS - 2, 5};
  TestHostQuitAfterFrames(1);
  RunEmulationLoop(0);
  ASSERT_EQ(rec->log.size(), 3u);
  EXPECT_EQ(rec->log[1], "clock 2");
  EXPECT_EQ(rec->log[2], "frame");
  EXPECT_EQ(rec->presents, 0);
  EXPECT_EQ(rec->render_skip, -1);  // console mode never touches the render switch
  EXPECT_EQ(GetFrameBudget(), 19965);
}

TEST_F(CoreLoop, InstructionEndingExactlyOnTheFrameEnd) {
  rec->steps = {CORE_FRAME_MICROSECONDS - 4, 4};
  TestHostQuitAfterFrames(1);
  RunEmulationLoop(1);
  ASSERT_EQ(rec->log.size(), 4u);
  EXPECT_EQ(rec->log[1], "clock 4");
  EXPECT_EQ(rec->log[3], "present");
  EXPECT_EQ(GetFrameBudget(), CORE_FRAME_MICROSECONDS);
}

TEST_F(CoreLoop, CycleCounterAdvancesByEveryStep) {
  ResetCycleCounter();
  rec->steps = {7};
  TestHostQuitAfterFrames(3);
  RunEmulationLoop(1);
  // Frames of 19968 with 7-microsecond steps: 3 frame ends within 3 * 19968 + one step.
  const uint32_t t = GetCycleCounter();
  EXPECT_GE(t, 3u * CORE_FRAME_MICROSECONDS);
  EXPECT_LT(t, 3u * CORE_FRAME_MICROSECONDS + 7);
  EXPECT_EQ(t % 7, 0u);
  EXPECT_EQ(TestHostGetStats()->pace_calls, 3);
  EXPECT_EQ(TestHostGetStats()->pump_calls, 3);
  EXPECT_EQ(TestHostGetStats()->disk_light_calls, 0);  // the recorder's own light routine ran
}

TEST_F(CoreLoop, FrameSkipPresentsOneFrameInNPlusOne) {
  SetFrameSkip(3);
  rec->steps = {CORE_FRAME_MICROSECONDS};
  TestHostQuitAfterFrames(12);
  RunEmulationLoop(1);
  EXPECT_EQ(rec->presents, 3);  // frames 4, 8 and 12
  // Exactly the presented frames were drawn (the first frame runs with the switch as the
  // start-up left it, untouched by the loop here).
  EXPECT_EQ(rec->drawn, (std::vector<int>{4, 8, 12}));
  std::vector<int> present_at;
  int frame = 0;
  for (const std::string& e : rec->log) {
    if (e == "frame") ++frame;
    if (e == "present") present_at.push_back(frame);
  }
  EXPECT_EQ(present_at, (std::vector<int>{4, 8, 12}));
}

TEST_F(CoreLoop, NothingIsPresentedWithoutAFrameBuffer) {
  rec->ready = 0;
  rec->steps = {CORE_FRAME_MICROSECONDS};
  TestHostQuitAfterFrames(3);
  RunEmulationLoop(1);
  EXPECT_EQ(rec->presents, 0);
  EXPECT_EQ(rec->render_skip, 1);
}

TEST_F(CoreLoop, ConsoleQuitFlagEndsTheLoopAtAFrameEnd) {
  rec->steps = {1000};
  TestHostSetConsoleQuit(1);
  RunEmulationLoop(0);
  // The flag is read at frame ends only: a whole frame ran first.
  EXPECT_EQ(TestHostGetStats()->pace_calls, 1);
  EXPECT_EQ(rec->next, 20u);
}

TEST(CoreSettings, FrameSkipIsClamped) {
  const struct { int in, out; } cases[] = {{-5, 0}, {0, 0}, {3, 3}, {10, 10}, {99, 10}};
  for (const auto& c : cases) {
    SetFrameSkip(c.in);
    EXPECT_EQ(GetFrameSkip(), c.out) << c.in;
  }
  SetFrameSkip(0);
}

// ---- Hooks -------------------------------------------------------------------------------

struct HookLog {
  std::vector<int> calls;
  InstructionHook* self[3] = {nullptr, nullptr, nullptr};
  bool remove_second = false;
};

void HookA(Z80Registers*, void* user) { static_cast<HookLog*>(user)->calls.push_back(1); }
void HookB(Z80Registers*, void* user) {
  HookLog* log = static_cast<HookLog*>(user);
  log->calls.push_back(2);
  if (log->remove_second) RemoveInstructionHook(&log->self[1]);
}
void HookC(Z80Registers*, void* user) { static_cast<HookLog*>(user)->calls.push_back(3); }

TEST(CoreHooks, RunInOrderAndMayRemoveThemselves) {
  HookLog log;
  log.self[0] = AddInstructionHook(HookA, &log);
  log.self[1] = AddInstructionHook(HookB, &log);
  log.self[2] = AddInstructionHook(HookC, &log);
  Z80Registers* regs = Z80GetRegisterRecord();
  RunInstructionHooks(regs);
  EXPECT_EQ(log.calls, (std::vector<int>{1, 2, 3}));
  log.calls.clear();
  log.remove_second = true;
  RunInstructionHooks(regs);  // B removes itself: C still runs in the same instruction
  EXPECT_EQ(log.calls, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(log.self[1], nullptr);
  log.calls.clear();
  RunInstructionHooks(regs);
  EXPECT_EQ(log.calls, (std::vector<int>{1, 3}));
  // Removing an element that is no longer listed only clears the owner's field.
  InstructionHook* stale = log.self[0];
  RemoveInstructionHook(&log.self[0]);
  InstructionHook* again = stale;
  (void)again;
  InstructionHook* none = nullptr;
  RemoveInstructionHook(&none);
  EXPECT_EQ(log.self[0], nullptr);
  ClearInstructionHooks();
  log.calls.clear();
  RunInstructionHooks(regs);
  EXPECT_TRUE(log.calls.empty());
}

// ---- Firmware text trap ------------------------------------------------------------------

struct FakeConsole {
  ConsoleHost base;
  std::vector<std::string> log;
};

FakeConsole* Fake(ConsoleHost* h) { return reinterpret_cast<FakeConsole*>(h); }
void FcClear(ConsoleHost* h) { Fake(h)->log.push_back("clear"); }
void FcMode(ConsoleHost* h, int m) { Fake(h)->log.push_back("mode " + std::to_string(m)); }
void FcPut(ConsoleHost* h, int c) { Fake(h)->log.push_back("put " + std::to_string(c)); }
void FcCursor(ConsoleHost* h, int c, int r) {
  Fake(h)->log.push_back("cursor " + std::to_string(c) + "," + std::to_string(r));
}
void FcBeep(ConsoleHost* h) { Fake(h)->log.push_back("beep"); }

const ConsoleHostOps kFakeOps = {nullptr, nullptr, FcClear, FcMode,   nullptr,
                                 FcPut,   nullptr, FcCursor, nullptr, FcBeep};

TEST(CoreTextTrap, MirrorsFirmwareTextCalls) {
  TestHostReset();
  CoreUseChips(&kRecorder);
  Recorder r;
  rec = &r;
  ASSERT_EQ(CoreInit(), 1);  // resets the trap's state
  FakeConsole console;
  console.base.ops = &kFakeOps;
  Z80Registers regs = *Z80GetRegisterRecord();
  auto at = [&](uint32_t pc, int a) {
    regs.pc = pc;
    regs.a = static_cast<uint8_t>(a);
    FirmwareTextTrap(&regs, &console.base);
  };
  at(0xBDD9, 31), at(0xBDD9, 5), at(0xBDD9, 3);   // cursor to column 4, row 2
  at(0xBDD9, 4), at(0xBDD9, 2);                   // mode 2
  at(0xBDD9, 'A');                                // printable at the control entry: nothing
  at(0xBDD9, 7), at(0xBDD9, 12), at(0xBDD9, 30), at(0xBDD9, 13);
  at(0xBDD3, 'x'), at(0xBC0E, 1), at(0xBB6C, 0);
  regs.h = 7, regs.l = 9;                         // 1-based, as code 31's bytes
  at(0xBB75, 0);
  at(0xBBC0, 0), at(0xBBC9, 0);                   // other entries: nothing
  const std::vector<std::string> want = {"cursor 4,2", "mode 2", "beep", "clear", "cursor 0,0",
                                         "put 13", "put 120", "mode 1", "clear", "cursor 6,8"};
  EXPECT_EQ(console.log, want);
  // A run that stopped in the middle of a sequence does not leak its state into the next.
  at(0xBDD9, 31);
  CoreShutdown();
  ASSERT_EQ(CoreInit(), 1);
  console.log.clear();
  at(0xBDD9, 12);
  EXPECT_EQ(console.log, (std::vector<std::string>{"clear"}));
  InstructionHook* trap = InstallFirmwareTextTrap(&console.base);
  ASSERT_NE(trap, nullptr);
  EXPECT_EQ(trap->user, &console.base);
  ClearInstructionHooks();
  CoreShutdown();
  CoreUseChips(nullptr);
  rec = nullptr;
}

// ---- Start-up, sound, shutdown -----------------------------------------------------------

int FailLoad(void) { return 0; }
int g_freed = 0;
void CountFree(void) { ++g_freed; }

TEST(CoreStartup, FailedStartUpReleasesWhatItAllocated) {
  TestHostReset();
  CoreChips failing = kRecorder;
  failing.load_rom_set = FailLoad;
  failing.free_machine = CountFree;
  CoreUseChips(&failing);
  g_freed = 0;
  EXPECT_EQ(CoreInit(), 0);
  EXPECT_EQ(g_freed, 1);
  CoreUseChips(nullptr);
}

TEST(CoreStartup, SoundStartsOnlyInWindowModeWithHostSound) {
  TestHostReset();
  CoreUseChips(&kRecorder);
  Recorder r;
  rec = &r;
  ASSERT_EQ(CoreInit(), 1);
  StartCoreSound(1);
  EXPECT_EQ(IsCoreSoundOn(), 0);  // the host has no sound
  TestHostSetSound(true, 2, 8, 22050, 4410 * 10);
  StartCoreSound(0);
  EXPECT_EQ(IsCoreSoundOn(), 0);  // console mode
  StartCoreSound(1);
  EXPECT_EQ(IsCoreSoundOn(), 1);
  CoreShutdown();
  EXPECT_EQ(IsCoreSoundOn(), 0);
  CoreUseChips(nullptr);
  rec = nullptr;
}

TEST(CoreStartup, MachineChipsStartRunAndStartAgain) {
  // The frontend runs the core many times in one process: each run starts the same way.
  for (int run = 0; run < 2; ++run) {
    TestHostReset();
    TestHostServeDummyRoms();
    ASSERT_EQ(CoreInit(), 1) << run;
    EXPECT_EQ(GetFrameBudget(), CORE_FRAME_MICROSECONDS);
    EXPECT_EQ(GetFrameSkip(), 0);
    SetFrameSkip(4);
    TestHostQuitAfterFrames(2);
    RunEmulationLoop(1);
    EXPECT_EQ(TestHostGetStats()->pace_calls, 2);
    CoreShutdown();
  }
}

TEST(CoreStartup, MissingRomFailsAndReleasesTheMachine) {
  // Without the firmware images the machine start-up fails; what it allocated is released
  // (the native build's leak checker sees any block left behind).
  TestHostReset();
  EXPECT_EQ(CoreInit(), 0);
  TestHostServeDummyRoms();
  TestHostWithholdResource("ROM", "CPC664");
  EXPECT_EQ(CoreInit(), 0);
  TestHostServeDummyRoms();
  ASSERT_EQ(CoreInit(), 1);
  CoreShutdown();
}

TEST(CoreClock, TimeDifferencesSurviveTheCounterWrap) {
  const uint32_t before_wrap = 0xFFFFFFF0u, after_wrap = 0x00000010u;
  EXPECT_EQ(CyclesBetween(before_wrap, after_wrap), 0x20u);
  EXPECT_TRUE(CycleReached(before_wrap, after_wrap));
  EXPECT_FALSE(CycleReached(after_wrap, before_wrap));
  ResetCycleCounter();
  AddCycles(0xFFFFFFFFu);
  AddCycles(2);
  EXPECT_EQ(GetCycleCounter(), 1u);
  ResetCycleCounter();
}

}  // namespace
