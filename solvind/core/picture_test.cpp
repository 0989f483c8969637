// Solvind32's picture under random programming: OUTs of random values to the CRTC's registers
// and the gate array between random steps of the CRTC, at every depth and style, never draw
// outside the 1024 x 624 back buffer nor into the bytes that pad its lines (natively the
// sanitizers watch the buffer's ends as well).  And the gate array's interrupts: 300 a second,
// counted by a program's interrupt handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "solvind.h"
#include "testhost.h"
#include "video.h"
#include "z80.h"

namespace {

using namespace solvind;

// Surface bytes that the pictures never touch: each line's padding.
bool PaddingIntact(int depth) {
  const std::vector<uint8_t>& s = testhost_surface();
  const int pitch = testhost_surface_pitch();
  const int bytes = depth == 8 ? 1 : depth <= 16 ? 2 : depth == 24 ? 3 : 4;
  for (int y = 0; y < BACK_BUFFER_HEIGHT; ++y)
    for (int x = BACK_BUFFER_WIDTH * bytes; x < pitch; ++x)
      if (s[static_cast<size_t>(y) * pitch + x] != 0xA5) return false;
  return true;
}

TEST(SolvindPicture, RandomCrtcAndGateArrayOutsStayInsideTheBuffer) {
  std::mt19937 random(6103);
  for (int depth : {8, 15, 16, 24, 32})
    for (int style = 0; style < 4; ++style) {
      SCOPED_TRACE(testing::Message() << depth << " bits, style " << style);
      testhost_reset();
      std::vector<uint8_t> rom(0x8000, 0);  // NOPs: the CPU idles, the CRTC runs
      for (const char* name : {"CPC464", "CPC664", "CPC6128"}) testhost_add_resource(name, "ROM", rom);
      solvind_config.rom_file[7][0] = 0;
      ASSERT_EQ(0, emulator_init());
      ASSERT_TRUE(testhost_set_surface(depth, style, 12));
      std::vector<uint8_t>& s = testhost_surface();
      const int pitch = testhost_surface_pitch();
      const int bytes = depth == 8 ? 1 : depth <= 16 ? 2 : depth == 24 ? 3 : 4;
      for (int y = 0; y < BACK_BUFFER_HEIGHT; ++y)
        for (int x = BACK_BUFFER_WIDTH * bytes; x < pitch; ++x) s[static_cast<size_t>(y) * pitch + x] = 0xA5;
      for (int n = 0; n < 60000; ++n) {
        switch (random() % 4) {
          case 0:
            z80_out_handler(0xBC00, static_cast<uint8_t>(random() % 18));
            z80_out_handler(0xBD00, static_cast<uint8_t>(random()));
            break;
          case 1:
            z80_out_handler(0x7F00, static_cast<uint8_t>(random()));
            break;
          default:
            break;
        }
        crtc_step(1 + static_cast<int>(random() % 64));
      }
      EXPECT_TRUE(PaddingIntact(depth));
      size_t drawn = 0;
      for (int y = 0; y < BACK_BUFFER_HEIGHT; ++y)
        for (int x = 0; x < BACK_BUFFER_WIDTH * bytes; ++x) drawn += s[static_cast<size_t>(y) * pitch + x] != 0;
      EXPECT_GT(drawn, 10000u) << "the random frames were drawn";
      emulator_free();
    }
}

TEST(SolvindPicture, ThreeHundredInterruptsASecond) {
  testhost_reset();
  // DI; IM 1; LD SP,C000; LD BC,0; EI; JR $ - and at 0038: INC BC; EI; RET.
  std::vector<uint8_t> rom(0x8000, 0);
  const uint8_t start[] = {0xF3, 0xED, 0x56, 0x31, 0x00, 0xC0, 0x01, 0x00, 0x00, 0xFB, 0x18, 0xFE};
  const uint8_t handler[] = {0x03, 0xFB, 0xC9};
  std::copy(start, start + sizeof start, rom.begin());
  std::copy(handler, handler + sizeof handler, rom.begin() + 0x38);
  for (const char* name : {"CPC464", "CPC664", "CPC6128"}) testhost_add_resource(name, "ROM", rom);
  solvind_config.rom_file[7][0] = 0;
  ASSERT_EQ(0, emulator_init());
  ASSERT_TRUE(testhost_set_surface(32, 0));
  testhost_run(1);
  const int first = z80.bc.w;
  ASSERT_EQ(50, testhost_run(50));
  EXPECT_NEAR(300, z80.bc.w - first, 1) << "interrupts in 50 frames";
  emulator_free();
}

}  // namespace
