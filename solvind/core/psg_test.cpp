// The Solvind32 sound chip: the envelope's 16 shapes, the amplitude tables (rounding, volume
// 0), the sample timing at two speeds, a fixed-amplitude channel at a high period, and the
// ring filled by the sample functions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "psg.h"
#include "solvind.h"
#include "testhost.h"

namespace {

using namespace solvind;

void Start(int volume = 100, int bits = 1, int stereo = 1) {
  testhost_reset();
  psg_clear();
  solvind_config.snd_volume = volume;
  solvind_config.snd_bits = bits;
  solvind_config.snd_stereo = stereo;
  solvind_config.speed = 4;
  psg_init(44100, false);
  psg_write_register(11, 0);  // envelope period 0 acts as 1: one level per chip step
  psg_write_register(12, 0);
}

std::vector<int> Levels(int shape, int steps) {
  psg_write_register(13, static_cast<uint8_t>(shape));
  std::vector<int> out;
  for (int n = 0; n < steps; ++n) {
    psg_step();
    out.push_back(Psg.env_level & 31);
  }
  return out;
}

TEST(SolvindPsg, EnvelopeShapes) {
  Start();
  struct Case {
    int shape;
    int first, at31, at32, at64;  // levels after 1, 32, 33 and 65 steps
  } cases[] = {
      {0, 31, 0, 0, 0},   {1, 31, 0, 0, 0},   {2, 31, 0, 0, 0},   {3, 31, 0, 0, 0},
      {4, 0, 31, 0, 0},   {5, 0, 31, 0, 0},   {6, 0, 31, 0, 0},   {7, 0, 31, 0, 0},
      {8, 31, 0, 31, 31}, {9, 31, 0, 0, 0},   {10, 31, 0, 0, 31}, {11, 31, 0, 31, 31},
      {12, 0, 31, 0, 0},  {13, 0, 31, 31, 31}, {14, 0, 31, 31, 0}, {15, 0, 31, 0, 0},
  };
  for (const Case& c : cases) {
    const std::vector<int> l = Levels(c.shape, 65);
    EXPECT_EQ(l[0], c.first) << "shape " << c.shape;
    EXPECT_EQ(l[31], c.at31) << "shape " << c.shape;
    EXPECT_EQ(l[32], c.at32) << "shape " << c.shape;
    EXPECT_EQ(l[64], c.at64) << "shape " << c.shape;
  }
  // The triangle keeps going: 31 ... 0 0 ... 31 31 ... 0.
  const std::vector<int> t = Levels(10, 200);
  int turns = 0;
  for (size_t n = 2; n < t.size(); ++n) turns += (t[n] - t[n - 1]) * (t[n - 1] - t[n - 2]) < 0 || (t[n] == t[n - 1]);
  EXPECT_GE(turns, 5);
}

TEST(SolvindPsg, AmplitudeTables) {
  Start(100, 1, 1);
  // Level 15 of channel A, left, 16-bit stereo: w = 8355585 / 438 = 19076; pan 255.
  EXPECT_EQ(Psg.amplitude[0][0][31], 19076);
  EXPECT_EQ(Psg.amplitude[0][0][30], 19076);
  // Right pan 13: N(65535 x 13 / 255) = 3341; N(3341 x 19076 / 65535) = 973.
  EXPECT_EQ(Psg.amplitude[0][1][31], 973);
  EXPECT_EQ(Psg.amplitude[1][0][0], 0);
  EXPECT_EQ(Psg.tape_offset, -4096);
  // Mono, 8-bit: divisor 876, w = 32385 / 876 = 36; channel B's pans add to 340.
  Start(100, 0, 0);
  EXPECT_EQ(Psg.amplitude[1][0][31], 48);  // N(N(65535 x 340 / 255) x 36 / 65535) = N(48.0)
  EXPECT_EQ(Psg.tape_offset, -16);
  // Volume 0: silence everywhere.
  Start(0);
  for (auto& ch : Psg.amplitude)
    for (auto& side : ch)
      for (int e : side) EXPECT_EQ(e, 0);
  EXPECT_EQ(Psg.tape_offset, 0);
  for (int e : Psg.pp_table) EXPECT_EQ(e, 0);
}

TEST(SolvindPsg, PitchKeptAtDoubleSpeed) {
  Start();
  const uint64_t cps4 = solvind_config.snd_cycles_per_sample, steps4 = Psg.steps_per_sample;
  solvind_config.speed = 8;
  psg_set_rate(44100);
  EXPECT_EQ(solvind_config.snd_cycles_per_sample >> 31, cps4 >> 30);  // twice the cycles
  EXPECT_EQ(Psg.steps_per_sample, steps4);                            // the same chip steps
  EXPECT_EQ(cps4 >> 32, 90u);  // 4000000 / 44100
}

TEST(SolvindPsg, SamplesFillTheRingAndWrap) {
  Start(100, 1, 1);
  std::vector<uint8_t> ring(6 * 4096);
  Ring.start = ring.data();
  Ring.end = ring.data() + ring.size();
  Ring.buffer_size = 4096;
  Ring.read.store(Ring.start);
  Ring.write.store(Ring.start + ring.size() - 4);
  // Channel A at a fixed amplitude 15 with tone period 1: too high to hear, a constant level.
  psg_write_register(7, 0x3E);
  psg_write_register(8, 15);
  psg_write_register(0, 1);
  sample_function();
  EXPECT_EQ(Ring.write.load(), Ring.start);
  int16_t left;
  std::memcpy(&left, ring.data() + ring.size() - 4, 2);
  EXPECT_EQ(left, 19076);
  sample_function();
  std::memcpy(&left, ring.data(), 2);
  EXPECT_EQ(left, 19076);
  psg_clear();
}

}  // namespace
