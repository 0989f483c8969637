// The machine boots with the real ROMs of the shared test data: the 6128 (AMSDOS in slot 7)
// reaches "Ready" within a bounded number of frames, and `PRINT 6*7` typed through the key
// matrix answers 42; the 464 and 664 start BASIC.  Text is read from screen memory in the ROM's
// own font; the border, paper and text colours are checked in the rendered frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "solvind.h"
#include "screen_text.h"
#include "testhost.h"
#include "video.h"

namespace {

using namespace solvind;

std::string ScreenText(void) { return solvind_screen_text(); }

bool UntilReady(void*) { return ScreenText().find("Ready") == std::string::npos; }

// Matrix codes of the keys typed here.
struct Key {
  char c;
  int code;
  bool shift;
};
const Key kKeys[] = {{'P', 0x33, false}, {'R', 0x62, false}, {'I', 0x43, false}, {'N', 0x56, false},
                     {'T', 0x63, false}, {' ', 0x57, false}, {'6', 0x60, false}, {'*', 0x35, true},
                     {'7', 0x51, false}, {'\r', 0x22, false}};
const int kShift = 0x25;

void Type(const std::string& line) {
  for (char c : line) {
    for (const Key& k : kKeys) {
      if (k.c != c) continue;
      if (k.shift) testhost_hold_key(kShift, 4);
      testhost_hold_key(k.code, 4);
      testhost_run(8);
      break;
    }
  }
}

bool Boot(int model, int frames, std::string* text) {
  testhost_reset();
  if (!testhost_serve_rom_folder(testhost_rom_folder())) return false;
  solvind_config.model = model;
  if (model != 2) solvind_config.rom_file[7][0] = 0;
  EXPECT_EQ(emulator_init(), 0);
  EXPECT_TRUE(testhost_set_surface(32, 0));
  testhost_run(frames, 0, UntilReady, nullptr);
  *text = ScreenText();
  return true;
}

TEST(SolvindBoot, The6128ReachesReadyAndCounts) {
  std::string text;
  if (!Boot(2, 400, &text)) GTEST_SKIP() << "the real ROMs are missing in " << testhost_rom_folder();
  EXPECT_NE(text.find("Ready"), std::string::npos) << text;
  EXPECT_NE(text.find("BASIC 1.1"), std::string::npos) << text;
  // The rendered frame: border and paper in blue (hardware colour 4), the text in bright yellow
  // (hardware colour 10); the picture's first drawn line is the back buffer's second row.
  EXPECT_EQ(testhost_pixel(2, 2 * 4), Video.hw_colour[4]);
  EXPECT_EQ(testhost_pixel(0, 0), 0u);
  int yellow = 0, blue = 0;
  for (int y = 0; y < 544; y += 2)
    for (int x = 0; x < 768; ++x) {
      const uint32_t p = testhost_pixel(x, y);
      yellow += p == Video.hw_colour[10];
      blue += p == Video.hw_colour[4];
    }
  EXPECT_GT(yellow, 500);
  EXPECT_GT(blue, 100000);
  Type("PRINT 6*7\r");
  testhost_run(20);
  text = ScreenText();
  EXPECT_NE(text.find("print 6*7"), std::string::npos) << text;
  EXPECT_NE(text.find("\n 42 "), std::string::npos) << text;
  emulator_free();
}

TEST(SolvindBoot, The464And664StartBasic) {
  for (int model : {0, 1}) {
    std::string text;
    if (!Boot(model, 400, &text)) GTEST_SKIP() << "the real ROMs are missing in " << testhost_rom_folder();
    EXPECT_NE(text.find("Ready"), std::string::npos) << model << "\n" << text;
    EXPECT_NE(text.find(model == 0 ? "BASIC 1.0" : "BASIC 1.1"), std::string::npos) << text;
    emulator_free();
  }
}

}  // namespace
