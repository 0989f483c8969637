// The sound chip and its frame rendering in the test host: register reads, tone frequency,
// envelope shapes and rate, noise, volumes, events at their sample positions, the host's
// formats, the two-region lock and a failed lock, and the Digiblaster mixed into the output.
// The machine runs on stand-in ROMs; frames are driven by hand (cycles added, then the frame's
// sound rendered) so every event's time is known.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core.h"
#include "machine.h"
#include "memory.h"
#include "printer.h"
#include "psg.h"
#include "recorder.h"
#include "testhost.h"

namespace {

const int kRate = 22050;
const int kFrameBytes = 880;  // 440 stereo 8-bit samples

class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostReset();
    TestHostServeDummyRoms();
    ASSERT_EQ(CoreInit(), 1);
    TestHostSetSound(true, 2, 8, kRate, 8820);
    StartCoreSound(1);
    ASSERT_EQ(IsCoreSoundOn(), 1);
    RenderFrameSound();  // a first frame of the reset's own writes
    log_start = TestHostSoundLog().size();
  }
  void TearDown() override { CoreShutdown(); }

  static void Write(int reg, int value) {
    PsgSelectRegister(static_cast<uint8_t>(reg));
    PsgWriteRegister(static_cast<uint8_t>(value));
  }
  // Runs n frames of 19968 microseconds with nothing written.
  static void Frames(int n) {
    for (int i = 0; i < n; i++) {
      AddCycles(19968);
      RenderFrameSound();
    }
  }
  // The left (or right) bytes handed to the host since SetUp.
  std::vector<int> Channel(int which) const {
    const std::vector<uint8_t>& log = TestHostSoundLog();
    std::vector<int> out;
    for (size_t i = log_start + which; i + 1 < log.size() + which && i < log.size(); i += 2)
      out.push_back(log[i]);
    return out;
  }
  size_t log_start = 0;
};

// Sign changes about the middle level.
int Crossings(const std::vector<int>& v, int middle) {
  int n = 0;
  for (size_t i = 1; i < v.size(); i++)
    if ((v[i - 1] >= middle) != (v[i] >= middle)) n++;
  return n;
}

TEST_F(Sound, RegisterReadsAndPorts) {
  // Each register reads back through its mask.
  const uint8_t masks[16] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                             0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F};
  for (int r = 0; r < 14; r++) {
    Write(r, 0xFF);
    PsgSelectRegister(static_cast<uint8_t>(r));
    EXPECT_EQ(PsgReadRegister(), masks[r]) << r;
    EXPECT_EQ(PsgGetRegister(r), 0xFF) << r;  // stored as written
  }
  PsgSelectRegister(0x13);
  EXPECT_EQ(PsgGetSelected(), 3);
  // Register 14 reads the keyboard row; ANDed with the register while port A is an output.
  ReleaseAllKeys();
  CpcKeyDown(0);  // row 0 bit 0
  PpiWrite(3, 0x82);  // port C an output
  PpiWrite(2, 0x00);  // row 0, no bus function
  Write(14, 0xF0);
  Write(7, 0x00);  // port A input
  PsgSelectRegister(14);
  EXPECT_EQ(PsgReadRegister(), 0xFE);
  Write(7, 0x40);  // port A output
  PsgSelectRegister(14);
  EXPECT_EQ(PsgReadRegister(), 0xF0);
  // Register 15: 0xFF while port B is an input.
  Write(15, 0x12);
  PsgSelectRegister(15);
  EXPECT_EQ(PsgReadRegister(), 0xFF);
  Write(7, 0x80);
  PsgSelectRegister(15);
  EXPECT_EQ(PsgReadRegister(), 0x12);
}

TEST_F(Sound, FramesHold440SamplesAt22050) {
  EXPECT_EQ(SoundSamplesPerFrame(), 440);
  Frames(3);
  EXPECT_EQ(TestHostSoundLog().size() - log_start, 3u * kFrameBytes);
  // Silence is 0x80 on both channels.
  for (size_t i = log_start; i < TestHostSoundLog().size(); i++)
    ASSERT_EQ(TestHostSoundLog()[i], 0x80) << i;
}

TEST_F(Sound, TonePeriod284Is220Hz) {
  Write(0, 284 & 0xFF);
  Write(1, 284 >> 8);
  Write(7, 0x3E);  // tone A only
  Write(8, 15);
  Frames(100);
  const std::vector<int> left = Channel(0);
  ASSERT_EQ(left.size(), 44000u);
  const double seconds = left.size() / static_cast<double>(kRate);  // as the host plays it
  const double hz = Crossings(left, 128) / 2.0 / seconds;
  EXPECT_NEAR(hz, 220.0, 2.2);
  // Channel A plays on the left only.
  const std::vector<int> right = Channel(1);
  for (int v : right) ASSERT_EQ(v, 128);
}

TEST_F(Sound, ToneEdges) {
  struct Case {
    const char* what;
    int period, volume;
    int expect_tone;  // 1 when the left channel must change
    int peak;         // the highest left value (0: not checked)
  } cases[] = {
      {"period 3 stays constant", 3, 15, 0, 0},
      {"period 5 plays", 5, 15, 1, 128 + 62},
      // Bits 5-7 of a volume register are not used: 0x2F plays at volume 15 (level 31).
      {"volume 0x2F is volume 15", 200, 0x2F, 1, 128 + 62},
      {"volume 0 is silent", 200, 0, 0, 128},
  };
  for (const Case& c : cases) {
    SetUp();
    Write(0, c.period & 0xFF);
    Write(1, c.period >> 8);
    Write(7, 0x3E);
    Write(8, c.volume);
    Frames(5);
    std::vector<int> left = Channel(0);
    left.erase(left.begin(), left.begin() + 440);  // past the first frame's write
    const int crossings = Crossings(left, left[0] == 128 ? 129 : 128);
    if (c.expect_tone)
      EXPECT_GT(crossings, 10) << c.what;
    else
      EXPECT_EQ(crossings, 0) << c.what;
    if (c.peak) {
      int peak = 0;
      for (int v : left) peak = v > peak ? v : peak;
      EXPECT_EQ(peak, c.peak) << c.what;  // (128 + 124) / 2 + 128 / 2
    }
    TearDown();
  }
  SetUp();
}

TEST_F(Sound, EnvelopeShapes) {
  struct Case {
    int shape;
    int first, last_of_ramp, at16, at31, at32, at47;
  } cases[] = {
      {13, 0, 31, 31, 31, 31, 31},  // rises once, holds 31
      {9, 31, 0, 0, 0, 0, 0},       // falls once, holds 0
      {14, 0, 31, 31, 0, 0, 31},    // rises, falls, rises ...
      {8, 31, 0, 31, 0, 31, 0},     // falls again and again
      {11, 31, 0, 31, 31, 31, 31},  // falls, then holds 31
      {0, 31, 0, 0, 0, 0, 0},
      {4, 0, 31, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PsgEnvelopeLevel(c.shape, 0), c.first) << c.shape;
    EXPECT_EQ(PsgEnvelopeLevel(c.shape, 15), c.last_of_ramp) << c.shape;
    EXPECT_EQ(PsgEnvelopeLevel(c.shape, 16), c.at16) << c.shape;
    EXPECT_EQ(PsgEnvelopeLevel(c.shape, 31), c.at31) << c.shape;
    EXPECT_EQ(PsgEnvelopeLevel(c.shape, 32), c.at32) << c.shape;
    EXPECT_EQ(PsgEnvelopeLevel(c.shape, 47), c.at47) << c.shape;
  }
  // The ramp is the volume table.
  const int ramp[16] = {0, 0, 0, 1, 1, 1, 2, 3, 4, 6, 8, 10, 14, 19, 24, 31};
  for (int i = 0; i < 16; i++) EXPECT_EQ(PsgEnvelopeLevel(12, i), ramp[i]) << i;
}

// Shape 8 (falling saw) with period 10 repeats every 256 x 10 chip clocks: 390.6 Hz.
TEST_F(Sound, EnvelopeRateFollowsTheDataSheet) {
  Write(7, 0x3F);  // no tone, no noise: the level itself
  Write(8, 0x10);
  Write(11, 10);
  Write(12, 0);
  Write(13, 8);
  Frames(100);
  const std::vector<int> left = Channel(0);
  int restarts = 0;  // the saw jumps up once a ramp
  for (size_t i = 441; i < left.size(); i++)
    if (left[i] > left[i - 1] + 20) restarts++;
  const double seconds = (left.size() - 441) / static_cast<double>(kRate);
  EXPECT_NEAR(restarts / seconds, 390.6, 3.9);
  // Shape 13 holds the top level once its ramp is done.
  Write(13, 13);
  Frames(2);
  EXPECT_EQ(Channel(0).back(), 128 + 62);
}

TEST_F(Sound, NoiseIsNotConstant) {
  Write(6, 1);
  Write(7, 0x37);  // noise on A only
  Write(8, 15);
  Frames(5);
  std::vector<int> left = Channel(0);
  left.erase(left.begin(), left.begin() + 440);
  int highs = 0;
  for (int v : left) highs += v > 128;
  EXPECT_GT(highs, 200);
  EXPECT_LT(highs, 1560);
  EXPECT_GT(Crossings(left, 129), 100);
}

// A write is heard from the first sample whose window its time falls in; one stamped at the
// frame's start comes before the first sample, one after the last window before the last.
TEST_F(Sound, EventsAtTheirSamplePositions) {
  Write(7, 0x3F);  // mixer off: each channel is 128 + 4 x level
  struct Case {
    uint32_t at;  // microseconds into the frame
    int first_loud;
  } cases[] = {{0, 0}, {1000, 22}, {10000, 220}, {19967, 439}};
  for (const Case& c : cases) {
    Write(8, 0);
    AddCycles(19968);
    RenderFrameSound();
    const size_t from = TestHostSoundLog().size();
    AddCycles(c.at);
    Write(8, 15);
    AddCycles(19968 - c.at);
    RenderFrameSound();
    const std::vector<uint8_t>& log = TestHostSoundLog();
    ASSERT_EQ(log.size(), from + kFrameBytes);
    int first = -1;
    for (int i = 0; i < 440 && first < 0; i++)
      if (log[from + 2 * i] != 128) first = i;
    // The leftover fraction moves the boundary by at most a sample.
    EXPECT_NEAR(first, c.first_loud, 1) << c.at;
    EXPECT_EQ(log[from + 2 * 439], 128 + 62) << c.at;
  }
  // Events after the frame's last sample window are still applied before its last sample.
  Write(8, 0);
  AddCycles(19968);
  RenderFrameSound();
  const size_t from = TestHostSoundLog().size();
  AddCycles(30000);
  Write(8, 15);
  RenderFrameSound();
  EXPECT_EQ(TestHostSoundLog()[from + 2 * 438], 128);
  EXPECT_EQ(TestHostSoundLog()[from + 2 * 439], 128 + 62);
}

TEST_F(Sound, TwoRegionLockAndFailedLock) {
  Write(7, 0x3F);
  Write(8, 15);  // left 128 + 62
  Write(10, 5);  // right (128 + 4) / 2 + 64
  TestHostSetSoundCursor(8820 - 100);
  const size_t from = TestHostSoundLog().size();
  Frames(1);
  const std::vector<uint8_t>& ring = TestHostSoundRing();
  const std::vector<uint8_t>& log = TestHostSoundLog();
  ASSERT_EQ(log.size(), from + kFrameBytes);
  // The frame's bytes run to the ring's end and on from its start, in order.
  for (int i = 0; i < kFrameBytes; i++) {
    const uint8_t expect = (i & 1) ? 128 + 2 : 128 + 62;
    ASSERT_EQ(ring[(8820 - 100 + i) % 8820], expect) << i;
    ASSERT_EQ(log[from + i], expect) << i;
  }
  // A failed lock loses the frame for the host and for the recording.
  ASSERT_NE(WavRecordStart("rec.wav"), nullptr);
  Frames(1);
  const int unlocks = TestHostGetStats()->sound_unlock_calls;
  TestHostFailSoundLock(true);
  Frames(2);
  TestHostFailSoundLock(false);
  WavRecordStop();
  EXPECT_EQ(TestHostSoundLog().size(), from + 2 * kFrameBytes);
  EXPECT_EQ(TestHostGetStats()->sound_unlock_calls, unlocks);
  const std::vector<uint8_t>* wav = TestHostGetFile("rec.wav");
  ASSERT_NE(wav, nullptr);
  EXPECT_EQ(wav->size(), 46u + kFrameBytes);
}

// Other host formats: 16 bits as (v - 128) x 256, mono as the mean of left and right.  Channel
// A at volume 15 makes the left 190, channel C at volume 7 (level 3) the right 134.
TEST_F(Sound, SixteenBitAndMonoFormats) {
  struct Case {
    int channels, bits;
    size_t frame_bytes;
    std::vector<int> sample;  // the first sample's values
  } cases[] = {
      {1, 8, 440, {(190 + 134) / 2}},
      {2, 16, 1760, {(190 - 128) * 256, (134 - 128) * 256}},
      {1, 16, 880, {((190 + 134) / 2 - 128) * 256}},
  };
  for (const Case& c : cases) {
    TearDown();
    TestHostReset();
    TestHostServeDummyRoms();
    ASSERT_EQ(CoreInit(), 1);
    TestHostSetSound(true, c.channels, c.bits, kRate, 17640);
    StartCoreSound(1);
    RenderFrameSound();
    Write(7, 0x3F);
    Write(8, 15);
    Write(10, 7);
    const size_t from = TestHostSoundLog().size();
    Frames(1);
    const std::vector<uint8_t>& log = TestHostSoundLog();
    ASSERT_EQ(log.size() - from, c.frame_bytes);
    for (size_t k = 0; k < c.sample.size(); k++) {
      const int v = c.bits == 16
                        ? static_cast<int16_t>(log[from + 2 * k] | log[from + 2 * k + 1] << 8)
                        : log[from + k];
      EXPECT_EQ(v, c.sample[k]) << c.channels << "/" << c.bits << " " << k;
    }
  }
}

// The Digiblaster's signed level joins both 8-bit stereo channels at its sample positions, and
// the sum with a loud sound-chip channel is clipped, not wrapped.
TEST_F(Sound, DigiblasterLevelsAndClipping) {
  ASSERT_EQ(GetPrinterMethod(), PRINTER_DIGIBLASTER);
  Write(7, 0x3F);
  Write(8, 15);  // left 190, right 128
  Frames(1);
  const size_t from = TestHostSoundLog().size();
  AddCycles(5000);
  PrinterPortWrite(0x80 ^ 0x64);  // +100 from about sample 110
  PrinterPortWrite(0x80 ^ 0x64);  // the same level again changes nothing
  AddCycles(5000);
  PrinterPortWrite(0x80 ^ 0xC0);  // -64 from about sample 220
  AddCycles(9968);
  RenderFrameSound();
  const std::vector<uint8_t>& log = TestHostSoundLog();
  ASSERT_EQ(log.size(), from + kFrameBytes);
  struct Probe {
    int sample, left, right;
  } probes[] = {{0, 190, 128}, {100, 190, 128}, {120, 255, 228}, {210, 255, 228},
                {230, 126, 64}, {439, 126, 64}};
  for (const Probe& p : probes) {
    EXPECT_EQ(log[from + 2 * p.sample], p.left) << p.sample;
    EXPECT_EQ(log[from + 2 * p.sample + 1], p.right) << p.sample;
  }
  int change = -1;
  for (int i = 1; i < 440 && change < 0; i++)
    if (log[from + 2 * i + 1] != log[from + 2 * i - 1]) change = i;
  EXPECT_NEAR(change, 110, 1);
  // The level holds into the next frame.
  Frames(1);
  EXPECT_EQ(TestHostSoundLog()[from + kFrameBytes + 1], 64);
  // A change three frames after the last one (no frame end between) fills no more than the
  // frame's buffer; the new level is heard from the next frame on.
  AddCycles(3 * 19968);
  PrinterPortWrite(0x80);
  RenderFrameSound();
  Frames(1);
  EXPECT_EQ(TestHostSoundLog().back(), 128);
}

// Without host sound nothing is rendered, the Digiblaster has no buffer to fill and the
// event buffer still restarts every frame.
TEST(SoundWithoutHost, EventsRestartAndNothingIsRendered) {
  TestHostReset();
  TestHostServeDummyRoms();
  ASSERT_EQ(CoreInit(), 1);
  StartCoreSound(1);
  EXPECT_EQ(IsCoreSoundOn(), 0);
  PsgSelectRegister(8);
  PsgWriteRegister(15);
  PrinterPortWrite(0x12);
  EXPECT_GT(SoundEventCount(), 0);
  AddCycles(19968 * 3);
  RenderFrameSound();
  EXPECT_EQ(SoundEventCount(), 0);
  EXPECT_TRUE(TestHostSoundLog().empty());
  EXPECT_EQ(TestHostGetStats()->sound_lock_calls, 0);
  CoreShutdown();
}

}  // namespace
