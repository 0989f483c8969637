// The cassette: the TZX/CDT check over generated tapes, every truncation of one and blocks whose
// length fields wrap; the timing of the pulse trains (T-states x 74898 >> 16, the cycles carried
// between trains, pauses of ms x 3500); the blocks that end at once; the shared TZX files; and
// WAV and VOC recordings of each sample layout.
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "machine.h"
#include "ppi.h"
#include "shared_testdata.h"
#include "tape.h"
#include "testhost.h"

namespace {

typedef std::vector<uint8_t> Bytes;

void Put16(Bytes& b, uint32_t v) { b.push_back((uint8_t)v), b.push_back((uint8_t)(v >> 8)); }
void Put24(Bytes& b, uint32_t v) { Put16(b, v), b.push_back((uint8_t)(v >> 16)); }
void Put32(Bytes& b, uint32_t v) { Put16(b, v), Put16(b, v >> 16); }

Bytes Header() {
  Bytes b = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
  return b;
}

void Standard(Bytes& t, uint32_t pause, const Bytes& data) {
  t.push_back(0x10);
  Put16(t, pause);
  Put16(t, (uint32_t)data.size());
  t.insert(t.end(), data.begin(), data.end());
}

void Tone(Bytes& t, uint32_t length, uint32_t count) {
  t.push_back(0x12);
  Put16(t, length);
  Put16(t, count);
}

void Pause(Bytes& t, uint32_t ms) {
  t.push_back(0x20);
  Put16(t, ms);
}

uint64_t Cycles(uint32_t tstates) { return ((uint64_t)tstates * 74898) >> 16; }

class Tape : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostReset();
    TapeRemove();
    CloseTapeSample();
    TapeBuildBitTable();
  }
  void TearDown() override {
    TapeRemove();
    CloseTapeSample();
  }
  int Load(const Bytes& t) {
    TestHostPutFile("t.cdt", t);
    return TapeLoad("t.cdt");
  }
  // Plays in reads of `step` cycles until the end; the cycles it took (or ~0 past the bound).
  uint64_t PlayToEnd(uint32_t step = 4, uint64_t bound = 400000000,
                     std::vector<int>* levels = nullptr) {
    uint64_t cycles = 0;
    while (!TapeAtEnd() && cycles < bound) {
      const int level = TapeReadBit(step);
      if (levels) levels->push_back(level);
      cycles += step;
    }
    return TapeAtEnd() ? cycles : ~0ull;
  }
};

TEST_F(Tape, CheckOfBlocks) {
  Bytes only = Header();
  Bytes unknown = Header();
  unknown.push_back(0x4B);
  Put32(unknown, 3);
  unknown.insert(unknown.end(), {1, 2, 3});
  Tone(unknown, 100, 2);
  Bytes wrap = Header();  // d(1) + 5 wraps to 0 in 32 bits
  wrap.push_back(0x4B);
  Put32(wrap, 0xFFFFFFFB);
  wrap.insert(wrap.end(), 16, 0);
  Bytes wrap35 = Header();
  wrap35.push_back(0x35);
  wrap35.insert(wrap35.end(), 16, 'x');
  Put32(wrap35, 0xFFFFFFEB);
  Bytes cut_field = Header();
  cut_field.insert(cut_field.end(), {0x11, 0, 0});  // a turbo block's fields beyond the file
  Bytes bad_sig = Header();
  bad_sig[7] = 0;
  Tone(bad_sig, 100, 2);
  Bytes good = Header();
  Standard(good, 0, {1, 2});
  struct Case {
    const char* what;
    Bytes tape;
    int valid;
  } cases[] = {
      {"the 10-byte header alone", only, 0},
      {"an unlisted ID skipped by its 32-bit length", unknown, 1},
      {"a 32-bit length that wraps", wrap, 0},
      {"block 0x35's length that wraps", wrap35, 0},
      {"length field outside the file", cut_field, 0},
      {"no signature", bad_sig, 0},
      {"a standard block", good, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TapeValidate(c.tape.data(), (uint32_t)c.tape.size()), c.valid) << c.what;
    EXPECT_EQ(Load(c.tape), c.valid) << c.what;
  }
  EXPECT_EQ(TapeLoad("missing.cdt"), 0);
}

TEST_F(Tape, TruncationsAtEveryLength) {
  Bytes t = Header();
  Standard(t, 10, {0x12, 0x34, 0x56});
  t.insert(t.end(), {0x11});
  for (uint32_t v : {700u, 600u, 500u, 300u, 600u}) Put16(t, v);
  Put16(t, 20);
  t.push_back(5);
  Put16(t, 1);
  Put24(t, 2);
  t.insert(t.end(), {0xAA, 0xF0});
  t.insert(t.end(), {0x13, 2});
  Put16(t, 400), Put16(t, 500);
  t.insert(t.end(), {0x14});
  Put16(t, 300), Put16(t, 600);
  t.push_back(8);
  Put16(t, 0);
  Put24(t, 1);
  t.push_back(0x81);
  t.insert(t.end(), {0x15});
  Put16(t, 79), Put16(t, 0);
  t.push_back(4);
  Put24(t, 2);
  t.insert(t.end(), {0xF0, 0x50});
  t.insert(t.end(), {0x24, 2, 0, 0x25, 0x5A, 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20});
  Pause(t, 0);
  Pause(t, 1);
  std::vector<size_t> ends;  // where each block ends
  for (size_t n = 0; n <= t.size(); n++) {
    uint8_t* exact = (uint8_t*)malloc(n ? n : 1);
    if (n) memcpy(exact, t.data(), n);
    const int valid = TapeValidate(exact, (uint32_t)n);
    if (valid) ends.push_back(n);
    if (valid) {
      TestHostPutFile("cut.cdt", exact, n);
      ASSERT_EQ(TapeLoad("cut.cdt"), 1);
      EXPECT_NE(PlayToEnd(64), ~0ull) << n;
    }
    free(exact);
  }
  // Valid exactly at the ends of the 10 blocks.
  EXPECT_EQ(ends.size(), 10u);
  EXPECT_EQ(ends.back(), t.size());
}

TEST_F(Tape, TimingOfAStandardBlock) {
  Bytes t = Header();
  Standard(t, 7, {0x00, 0xFF});
  ASSERT_EQ(Load(t), 1);
  EXPECT_EQ(GetTapeSource(), 1);
  std::vector<int> levels;
  const uint64_t took = PlayToEnd(4, 400000000, &levels);
  // 3220 pilot pulses, two syncs, 16 zero-bit and 16 one-bit pulses, the pause.
  const uint64_t pulses = 3220 * Cycles(2168) + Cycles(667) + Cycles(735) + 16 * Cycles(855) +
                          16 * Cycles(1710);
  EXPECT_GE(took, pulses + 7 * 3500);
  EXPECT_LE(took, pulses + 7 * 3500 + 4);
  // Level changes before the pause: one at each pulse boundary.
  size_t edges = 0, i = 1;
  for (; i < levels.size() && (i + 1) * 4 <= pulses; i++) edges += levels[i] != levels[i - 1];
  EXPECT_EQ(edges, 3220u + 2 + 32 - 1);
  // Through the pause every read answers 1.
  for (size_t k = (size_t)(pulses / 4) + 2; k < levels.size(); k++) ASSERT_EQ(levels[k], 1) << k;
  // Two reads in the same microsecond: the second returns 1.
  TapeRewind();
  EXPECT_EQ(TapeReadBit(4), 0);
  EXPECT_EQ(TapeReadBit(0), 1);
}

TEST_F(Tape, CarriedCyclesAndPolarity) {
  // Three tones of odd and even counts: the sum of the trains, however the reads fall.
  Bytes t = Header();
  Tone(t, 1001, 3);
  Tone(t, 777, 2);
  Tone(t, 333, 5);
  Pause(t, 0);  // moves straight on
  Pause(t, 2);
  const uint64_t want = 3 * Cycles(1001) + 2 * Cycles(777) + 5 * Cycles(333) + 2 * 3500;
  ASSERT_EQ(Load(t), 1);
  for (uint32_t step : {4u, 12u, 400u}) {
    TapeRewind();
    const uint64_t took = PlayToEnd(step);
    EXPECT_GE(took + step, want) << step;
    EXPECT_LE(took, want + step) << step;
  }
  // After an odd count the next train starts on the other level.
  TapeRewind();
  std::vector<int> levels;
  PlayToEnd(4, 400000000, &levels);
  const size_t second = (size_t)(3 * Cycles(1001) / 4) + 2;
  EXPECT_EQ(levels[1], 0);
  EXPECT_EQ(levels[second], 1);
}

TEST_F(Tape, BlocksThatEndAtOnce) {
  Bytes zero_pilot = Header();  // a turbo block without pilot and with zero-length pulses
  zero_pilot.push_back(0x11);
  for (uint32_t v : {0u, 0u, 0u, 0u, 0u, 0u}) Put16(zero_pilot, v);
  zero_pilot.push_back(8);
  Put16(zero_pilot, 0);
  Put24(zero_pilot, 1);
  zero_pilot.push_back(0x55);
  Bytes empty_data = Header();
  Standard(empty_data, 0, {});
  Bytes empty_drb = Header();
  empty_drb.push_back(0x15);
  Put16(empty_drb, 0), Put16(empty_drb, 0);
  empty_drb.push_back(8);
  Put24(empty_drb, 0);
  Bytes zero_tone = Header();
  Tone(zero_tone, 0, 1000);
  Tone(zero_tone, 1000, 0);
  int which = 0;
  for (const Bytes* t : {&zero_pilot, &empty_drb, &zero_tone}) {
    ASSERT_EQ(Load(*t), 1) << which;
    EXPECT_EQ(PlayToEnd(4, 1000), 4u) << which++;
  }
  // A standard block without data bytes: its pilot and syncs, no data pulses.
  ASSERT_EQ(Load(empty_data), 1);
  const uint64_t lead = 3220 * Cycles(2168) + Cycles(667) + Cycles(735);
  const uint64_t took_empty = PlayToEnd();
  EXPECT_GE(took_empty, lead);
  EXPECT_LE(took_empty, lead + 4);
  // A direct recording plays its samples: 79 T-states (90 cycles) each, top bit first, then
  // its pause.
  Bytes drb = Header();
  drb.push_back(0x15);
  Put16(drb, 79), Put16(drb, 1);
  drb.push_back(4);
  Put24(drb, 2);
  drb.insert(drb.end(), {0xF0, 0xA0});  // 1111 0000 1010 (used bits 4)
  ASSERT_EQ(Load(drb), 1);
  std::vector<int> levels;
  const uint64_t took = PlayToEnd(88, 1000000, &levels);  // about one read per sample
  EXPECT_GE(took, 12 * Cycles(79) + 3500);
  EXPECT_LE(took, 12 * Cycles(79) + 3500 + 88);
  const int want[12] = {1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0};
  for (int k = 0; k < 12; k++) EXPECT_EQ(levels[k], want[k]) << k;
}

// A direct recording's sample holds its level however often the port is read: each read
// answers the sample under its end (the firmware reads many times per sample).
TEST_F(Tape, DirectRecordingHoldsEachSampleBetweenReads) {
  Bytes drb = Header();
  drb.push_back(0x15);
  Put16(drb, 79), Put16(drb, 1);
  drb.push_back(4);
  Put24(drb, 2);
  drb.insert(drb.end(), {0x0F, 0x50});  // 0000 1111 0101 (used bits 4)
  const int sample[12] = {0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0, 1};
  const uint64_t per = Cycles(79);
  ASSERT_EQ(Load(drb), 1);
  for (uint32_t step : {4u, 20u, 36u}) {
    SCOPED_TRACE(step);
    TapeRewind();
    std::vector<int> levels;
    PlayToEnd(step, 1000000, &levels);
    int checked = 0;
    for (size_t k = 0; k < levels.size(); k++) {
      const uint64_t end = (k + 1) * (uint64_t)step;
      if (end >= 12 * per) break;
      if (end % per < 4 || end % per > per - 4) continue;  // at a sample's edge
      ASSERT_EQ(levels[k], sample[end / per]) << "read ending at cycle " << end;
      checked++;
    }
    EXPECT_GE(checked, (int)(12 * per / step) - 24);
  }
}

// A loop (0x24 with its count, 0x25) plays the blocks between its start and end that many times;
// a count of 0 or 1 plays them once, and an end without a start is passed over.
TEST_F(Tape, LoopsRepeatTheirBlocks) {
  struct Case {
    const char* what;
    uint32_t count;  // ~0u: no loop start block
    uint64_t passes;
  } cases[] = {
      {"a loop of 3", 3, 3}, {"a loop of 185", 185, 185}, {"a loop of 1", 1, 1},
      {"a loop of 0", 0, 1}, {"a loop end alone", ~0u, 1},
  };
  for (const Case& c : cases) {
    Bytes t = Header();
    if (c.count != ~0u) t.insert(t.end(), {0x24, (uint8_t)c.count, (uint8_t)(c.count >> 8)});
    Tone(t, 1000, 2);
    t.insert(t.end(), {0x13, 1});
    Put16(t, 500);
    t.push_back(0x25);
    Tone(t, 700, 4);  // after the loop, once
    Pause(t, 1);
    ASSERT_EQ(Load(t), 1) << c.what;
    std::vector<int> levels;
    const uint64_t took = PlayToEnd(4, 400000000, &levels);
    const uint64_t pulses = c.passes * (2 * Cycles(1000) + Cycles(500)) + 4 * Cycles(700);
    EXPECT_GE(took + 4, pulses + 3500) << c.what;
    EXPECT_LE(took, pulses + 3500 + 4) << c.what;
    // One level change at each pulse boundary before the pause.
    size_t edges = 0;
    for (size_t i = 1; i < levels.size() && (i + 1) * 4 <= pulses; i++)
      edges += levels[i] != levels[i - 1];
    EXPECT_EQ(edges, (size_t)(c.passes * 3 + 4 - 1)) << c.what;
  }
}

TEST_F(Tape, SharedTzxFiles) {
  const std::string folder = std::string(TARNBOX_TESTDATA) + "/tzx";
  DIR* d = opendir(folder.c_str());
  if (!d) GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << "TZX files in " << folder;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n.size() > 4 && n.substr(n.size() - 4) == ".tzx") names.push_back(n);
  }
  closedir(d);
  ASSERT_FALSE(names.empty());
  for (const std::string& n : names) {
    Bytes bytes;
    ASSERT_TRUE(TestHostReadRealFile(folder + "/" + n, &bytes)) << n;
    const int loaded = Load(bytes);
    if (n == "invalid.tzx") {
      EXPECT_EQ(loaded, 0) << n;
      continue;
    }
    if (!loaded) continue;  // refused by the check: a clean 0
    EXPECT_NE(PlayToEnd(400, 4000000000ull), ~0ull) << n << " does not reach its end";
  }
}

// WAV and VOC recordings of one square wave in every layout give the same levels.
Bytes Wav(int bits, int channels, bool list_chunk, int format = 1) {
  Bytes samples;
  for (int i = 0; i < 400; i++) {
    const bool high = (i / 10) % 2 == 0;
    for (int c = 0; c < channels; c++) {
      if (bits == 8)
        samples.push_back(high ? 200 : 40);
      else
        Put16(samples, high ? 0x6000 : 0xA000);
    }
  }
  Bytes w = {'R', 'I', 'F', 'F'};
  Put32(w, 0);
  w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(w, 16);
  Put16(w, format);
  Put16(w, channels);
  Put32(w, 44100);
  Put32(w, 44100 * channels * bits / 8);
  Put16(w, channels * bits / 8);
  Put16(w, bits);
  if (list_chunk) {
    w.insert(w.end(), {'L', 'I', 'S', 'T'});
    Put32(w, (uint32_t)samples.size());
  } else {
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    Put32(w, (uint32_t)samples.size());
  }
  w.insert(w.end(), samples.begin(), samples.end());
  const uint32_t size = (uint32_t)w.size() - 8;
  w[4] = (uint8_t)size, w[5] = (uint8_t)(size >> 8), w[6] = (uint8_t)(size >> 16);
  return w;
}

Bytes Voc(int type) {
  Bytes v(26, 0);
  memcpy(v.data(), "Creative Voice File\x1A", 20);
  v[20] = 26;
  v[22] = 0x0A, v[23] = 0x01;
  const uint32_t check = 0x1233 - 0x010A;
  v[24] = (uint8_t)check, v[25] = (uint8_t)(check >> 8);
  Bytes samples;
  for (int i = 0; i < 400; i++) samples.push_back((i / 10) % 2 == 0 ? 200 : 40);
  if (type == 1) {
    v.push_back(1);
    Put24(v, (uint32_t)samples.size() + 2);
    v.push_back((uint8_t)(256 - 1000000 / 44100));  // time constant of about 44.1 kHz
    v.push_back(0);
  } else {
    v.push_back(9);
    Put24(v, (uint32_t)samples.size() + 12);
    Put32(v, 44100);
    v.push_back(8);
    v.push_back(1);
    v.insert(v.end(), 6, 0);
  }
  // Split in two: the second part as a "sound continue" block.
  v.insert(v.end(), samples.begin(), samples.begin() + 200);
  if (type == 1) {
    // The first block holds 200 samples.
    const uint32_t first = 200 + 2;
    v[27] = (uint8_t)first, v[28] = (uint8_t)(first >> 8), v[29] = 0;
  } else {
    const uint32_t first = 200 + 12;
    v[27] = (uint8_t)first, v[28] = (uint8_t)(first >> 8), v[29] = 0;
  }
  v.push_back(2);
  Put24(v, 200);
  v.insert(v.end(), samples.begin() + 200, samples.end());
  v.push_back(0);
  return v;
}

TEST_F(Tape, SampleLayoutsGiveTheSameLevels) {
  struct Case {
    const char* what;
    Bytes file;
    bool exact_rate;
    int high;  // the level of the wave's upper half: 0 for 8 bits, 1 for signed 16 bits
  } cases[] = {
      {"8-bit mono", Wav(8, 1, false), true, 0},
      {"8-bit stereo", Wav(8, 2, false), true, 0},
      {"16-bit mono", Wav(16, 1, false), true, 1},
      {"16-bit stereo", Wav(16, 2, false), true, 1},
      {"LIST chunk as samples", Wav(8, 1, true), true, 0},
      {"VOC block 9", Voc(9), true, 0},
      {"VOC block 1", Voc(1), false, 0},
  };
  for (const Case& c : cases) {
    TestHostPutFile("s.wav", c.file);
    ASSERT_EQ(OpenTapeSample("s.wav"), 1) << c.what;
    EXPECT_EQ(GetTapeSource(), 0);
    // One read every 113 microseconds (about five samples): high samples read 0, low read 1.
    int wrong = 0;
    uint32_t t = 0;
    for (int k = 0; k < 70; k++, t += 113) {
      const int level = SampleTapeReadBit(t, t + 113);
      const double at = (t + 113) * (c.exact_rate ? 44100.0 : 1000000.0 / (256 - (256 - 1000000 / 44100))) / 1e6;
      const int sample = (int)at - 1;
      const int want = (sample / 10) % 2 == 0 ? c.high : 1 - c.high;
      if (level != want && (sample % 10) != 0 && (sample % 10) != 9) wrong++;
    }
    EXPECT_EQ(wrong, 0) << c.what;
    CloseTapeSample();
  }
}

TEST_F(Tape, SamplesRefused) {
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {{"not PCM", Wav(8, 1, false, 3)},
               {"24 bits", Wav(24, 1, false)},
               {"three channels", Wav(8, 3, false)},
               {"neither kind", Bytes(64, 'x')}};
  cases[1].file[34] = 24;
  for (const Case& c : cases) {
    TestHostPutFile("bad.wav", c.file);
    EXPECT_EQ(OpenTapeSample("bad.wav"), 0) << c.what;
  }
  // The sample rate: 4000 to 192000 per second; a damaged one is refused, not played at
  // thousands of samples per microsecond.
  const struct {
    uint32_t rate;
    int opens;
  } rates[] = {{1, 0}, {3999, 0}, {4000, 1}, {44100, 1}, {192000, 1}, {192001, 0},
               {0x7FFFFFFF, 0}, {0xFFFFFFFF, 0}};
  for (const auto& r : rates) {
    Bytes w = Wav(8, 1, false);
    for (int i = 0; i < 4; i++) w[24 + i] = (uint8_t)(r.rate >> (8 * i));
    TestHostPutFile("rate.wav", w);
    EXPECT_EQ(OpenTapeSample("rate.wav"), r.opens) << r.rate;
    CloseTapeSample();
  }
  // Past the end of the file the level stops changing; a long gap without reads is fine.
  TestHostPutFile("s.wav", Wav(8, 1, false));
  ASSERT_EQ(OpenTapeSample("s.wav"), 1);
  const int level = SampleTapeReadBit(0, 3000000);
  EXPECT_EQ(SampleTapeReadBit(3000000, 6000000), level);
  EXPECT_EQ(SampleTapeReadBit(6000000, 6000001), level);
}

}  // namespace
