// What the frame loop presents with the real 6128 ROMs: the last picture the monitor
// completed, whole.  A program that moves the CRTC start address every frame and BASIC
// scrolling its screen change the picture every frame; each presented picture must be the one
// that the screen memory and the start address of one single CRTC frame give, decoded by the
// CRTC's address rule.  The states are taken at each VSYNC (the end of a picture's display).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cpc_boot_fixture.h"
#include "crtc.h"
#include "memory.h"
#include "renderer.h"
#include "testhost.h"

namespace {

// The base RAM (the screen among it) and the start address of one frame.
struct FrameState {
  std::vector<uint8_t> screen;
  uint16_t start = 0;
  int number = 0;  // VSYNCs before it
};

struct Watch {
  std::vector<FrameState> states;  // the latest few, newest last
  int vsync = 0;
  int vsyncs = 0;
  int drawn_pictures = 0;          // pictures that ran with drawing on at their VSYNC
  bool checking = false;
  int presents = 0, whole = 0, changes = 0;
  int last_match = -1;
  int seen_presents = 0;
  int origin_x = -1, origin_y = -1;  // of the display area in the visible picture
  std::string first_failure;
  CpcTyping* typing = nullptr;
};

void WatchVsync(Z80Registers*, void* user) {
  Watch& w = *static_cast<Watch*>(user);
  const int vsync = (GetCrtcState()->flags & CRTC_VSYNC) ? 1 : 0;
  if (vsync && !w.vsync) {
    FrameState s;
    const uint8_t* ram = GetBaseRam();
    s.screen.assign(ram, ram + 0x10000);
    s.start = CrtcGetFrameStart();
    s.number = w.vsyncs++;
    w.states.push_back(s);
    if (w.states.size() > 4) w.states.erase(w.states.begin());
    if (w.checking && !GetRenderSkip()) w.drawn_pictures++;
  }
  w.vsync = vsync;
}

// The pen of display pixel (x, y) in mode 1 (40 characters of 16 pixels, 25 rows of 8 lines).
int PenAt(const FrameState& s, int x, int y) {
  const int ma = s.start + (y / 8) * 40 + x / 16;
  const uint16_t a = (uint16_t)((ma & 0x3000) * 4 + (y % 8) * 2048 + (ma & 0x3FF) * 2);
  const int k = x % 16;
  const uint8_t byte = s.screen[(uint16_t)(a + (k < 8 ? 0 : 1))];
  return GetModePixelPens(1, byte)[k % 8];
}

uint32_t SurfacePixel(int x, int y) {
  const HostSurfaceLock s = TestHostSurfaceInfo();
  uint32_t v;
  memcpy(&v, (const uint8_t*)s.pixels + (size_t)(y * 2) * s.pitch + (size_t)x * 4, 4);
  return v;
}

bool Matches(const FrameState& s, int ox, int oy) {
  uint32_t pens[4];
  for (int p = 0; p < 4; p++) pens[p] = GetPenPixel(p);
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 640; x++)
      if (SurfacePixel(ox + x, oy + y) != pens[PenAt(s, x, y)]) return false;
  return true;
}

// Once per frame, after the present: types, then checks each new present.
void OnFrame(void* user) {
  Watch& w = *static_cast<Watch*>(user);
  CpcTypeFrame(w.typing);
  const int presents = TestHostGetStats()->present_calls;
  const bool presented = presents != w.seen_presents;
  w.seen_presents = presents;
  if (!w.checking || !presented || w.states.empty()) return;
  w.presents++;
  if (w.origin_x < 0) {
    // The display area's place, found once against the newest state.
    for (int oy = 0; oy <= 272 - 200 && w.origin_x < 0; oy++)
      for (int ox = 0; ox <= 768 - 640 && w.origin_x < 0; ox += 2)
        if (Matches(w.states.back(), ox, oy)) {
          w.origin_x = ox;
          w.origin_y = oy;
        }
    if (w.origin_x < 0) {
      if (w.first_failure.empty())
        w.first_failure = "present " + std::to_string(w.presents) + " matches no single frame";
      return;
    }
  }
  for (int i = (int)w.states.size() - 1; i >= 0; i--) {
    if (Matches(w.states[i], w.origin_x, w.origin_y)) {
      w.whole++;
      if (w.states[i].number != w.last_match) w.changes++;
      w.last_match = w.states[i].number;
      return;
    }
  }
  if (w.first_failure.empty())
    w.first_failure = "present " + std::to_string(w.presents) + " matches no single frame";
}

class Picture : public CpcBootTest {
 protected:
  void SetUp() override {
    CpcBootTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    watch.typing = typing;
    TestHostOnFrame(OnFrame, &watch);
    hook = AddInstructionHook(WatchVsync, &watch);
  }
  void TearDown() override {
    RemoveInstructionHook(&hook);
    CpcBootTest::TearDown();
  }
  // At "Ready" puts the program (if any) at &9000 and types the steps; waits until the start
  // address moves, then watches two seconds of presents.
  void WatchPresents(const std::vector<CpcTypingStep>& steps,
                     const std::vector<uint8_t>& program = {}) {
    typing->final_wait = "\x01";  // never printed: the runs end by their frame bounds
    RunUntil([&] { return typing->text.find("Ready") != std::string::npos; });
    if (!program.empty())
      memcpy(const_cast<uint8_t*>(GetBaseRam()) + 0x9000, program.data(), program.size());
    typing->steps = steps;
    RunUntil([&] { return typing->next == steps.size() && typing->typing.empty(); });
    const uint16_t start = StartAddress();
    RunUntil([&] { return StartAddress() != start; });
    ASSERT_NE(StartAddress(), start) << typing->text;
    watch.checking = true;
    TestHostQuitAfterFrames(TestHostGetStats()->pace_calls + 100);
    RunEmulationLoop(1);
  }
  static uint16_t StartAddress() {
    return (uint16_t)(CrtcGetRegister(12) << 8 | CrtcGetRegister(13));
  }
  // Runs frame by frame until done() holds, for at most 2000 frames.
  template <class F>
  void RunUntil(F done) {
    const int bound = TestHostGetStats()->pace_calls + 2000;
    while (!done() && TestHostGetStats()->pace_calls < bound) {
      TestHostQuitAfterFrames(TestHostGetStats()->pace_calls + 1);
      RunEmulationLoop(1);
    }
  }
  Watch watch;
  InstructionHook* hook = nullptr;
};

std::vector<uint8_t> Program(const char* name) {
  std::vector<uint8_t> bytes;
  TestHostReadRealFile(std::string(ORVANE_TESTPROGS) + "/" + name + ".bin", &bytes);
  return bytes;
}

// Every presented picture is one frame's, at frame skip 0 (every frame presented) and 3 (one
// in four presented, and only those pictures drawn).
TEST_F(Picture, StartAddressMovedEveryFrame) {
  const std::vector<uint8_t> program = Program("startmove");
  ASSERT_FALSE(program.empty());
  for (int skip : {0, 3}) {
    SCOPED_TRACE("frame skip " + std::to_string(skip));
    if (skip == 0) {
      WatchPresents({{"", "call &9000\r"}}, program);
    } else {
      watch.presents = watch.whole = watch.changes = watch.drawn_pictures = 0;
      SetFrameSkip(skip);
      TestHostQuitAfterFrames(TestHostGetStats()->pace_calls + 100 * (skip + 1));
      RunEmulationLoop(1);
    }
    EXPECT_EQ(watch.first_failure, "");
    EXPECT_EQ(watch.presents, 100);
    EXPECT_EQ(watch.whole, watch.presents);
    // The picture moved at every present.
    EXPECT_EQ(watch.changes, watch.presents);
    // Only the presented pictures were drawn.
    EXPECT_NEAR(watch.drawn_pictures, watch.presents, 1);
  }
}

TEST_F(Picture, BasicScrollingItsScreen) {
  WatchPresents({{"", "10 print i:i=i+1:goto 10\r"}, {"", "run\r"}});
  EXPECT_EQ(watch.first_failure, "");
  EXPECT_EQ(watch.presents, 100);
  EXPECT_EQ(watch.whole, watch.presents);
  EXPECT_GT(watch.changes, 50);
}

}  // namespace
