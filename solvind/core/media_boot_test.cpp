// The booted 6128 (real ROMs of the shared test data, AMSDOS in slot 7) with media made at
// build time: a disc that cpmtools made in drive A, as a standard and as an extended image
// (CAT lists both files with their sizes, RUN"RUNME runs the tokenised program), and a tape of
// the same kind of program in the firmware's own records at 1000 baud, as a CDT and as an
// 8-bit mono VOC that sox made from a WAV of the same pulses (|TAPE, RUN", PLAY and a key load
// and run it).  Text is read from screen memory in the ROM's own font; keys are typed through
// the key matrix.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fdc.h"
#include "media.h"
#include "screen_text.h"
#include "solvind.h"
#include "testhost.h"

namespace {

using namespace solvind;

// Matrix codes (row x 16 + bit) of the keys typed here; Shift is 0x25.
struct Key {
  char c;
  int code;
  bool shift;
};
const Key kKeys[] = {
    {'A', 0x85, false}, {'C', 0x76, false}, {'D', 0x75, false}, {'E', 0x72, false}, {'M', 0x46, false},
    {'N', 0x56, false}, {'P', 0x33, false}, {'R', 0x62, false}, {'T', 0x63, false}, {'U', 0x52, false},
    {'"', 0x81, true},  {'|', 0x32, true},  {' ', 0x57, false}, {'\r', 0x22, false}};

void Type(const std::string& line) {
  for (char c : line)
    for (const Key& k : kKeys) {
      if (k.c != c) continue;
      if (k.shift) testhost_hold_key(0x25, 4);
      testhost_hold_key(k.code, 4);
      testhost_run(8);
      break;
    }
}

struct Wanted {
  const char* text;
};

bool Lacks(void* user) { return solvind_screen_text().find(static_cast<Wanted*>(user)->text) == std::string::npos; }

// Runs frames until the screen shows text (at most `frames`); whether it did.
bool RunUntil(const char* text, int frames) {
  Wanted w = {text};
  testhost_run(frames, 0, Lacks, &w);
  return !Lacks(&w);
}

TEST(SolvindDisc, CatListsTheFilesAndRunStartsTheProgram) {
  testhost_reset();
  if (!testhost_serve_rom_folder(testhost_rom_folder()))
    GTEST_SKIP() << "the real ROMs are missing in " << testhost_rom_folder();
  for (const char* image : {"disc_dsk.dsk", "disc_edsk.dsk"}) {
    SCOPED_TRACE(image);
    testhost_reset();
    ASSERT_TRUE(testhost_serve_rom_folder(testhost_rom_folder()));
    ASSERT_EQ(0, emulator_init());
    ASSERT_TRUE(testhost_set_surface(32, 0));
    const std::string path = std::string(SOLVIND_BOOT_MEDIA) + "/" + image;
    ASSERT_EQ(0, load_disk_image(path.c_str(), 0));
    ASSERT_TRUE(RunUntil("Ready", 400)) << solvind_screen_text();
    Type("CAT\r");
    ASSERT_TRUE(RunUntil("K free", 600)) << solvind_screen_text();
    const std::string listing = solvind_screen_text();
    EXPECT_NE(std::string::npos, listing.find("RUNME   .BAS   1K")) << listing;
    EXPECT_NE(std::string::npos, listing.find("DATA    .BIN   3K")) << listing;
    EXPECT_NE(std::string::npos, listing.find("174K free")) << listing;
    Type("RUN\"RUNME\r");
    EXPECT_TRUE(RunUntil("DISC RUN OK", 600)) << solvind_screen_text();
    emulator_free();
    eject_disk_image(0);
  }
}

TEST(SolvindTape, ProgramLoadsFromCdtAndVoc) {
  testhost_reset();
  if (!testhost_serve_rom_folder(testhost_rom_folder()))
    GTEST_SKIP() << "the real ROMs are missing in " << testhost_rom_folder();
  for (const char* tape : {"runme.cdt", "runme.voc"}) {
    SCOPED_TRACE(tape);
    testhost_reset();
    ASSERT_TRUE(testhost_serve_rom_folder(testhost_rom_folder()));
    ASSERT_EQ(0, emulator_init());
    ASSERT_TRUE(testhost_set_surface(32, 0));
    const std::string path = std::string(SOLVIND_BOOT_MEDIA) + "/" + tape;
    const bool voc = std::string(tape).find(".voc") != std::string::npos;
    ASSERT_EQ(0, voc ? insert_voc_tape(path.c_str()) : insert_cdt_tape(path.c_str()));
    ASSERT_TRUE(RunUntil("Ready", 400)) << solvind_screen_text();
    Type("|TAPE\r");
    Type("RUN\"\r");
    ASSERT_TRUE(RunUntil("Press PLAY then any key", 200)) << solvind_screen_text();
    solvind_config.tape_play_button = 0x10;
    Type(" ");
    EXPECT_TRUE(RunUntil("TAPE RUN OK", 1500)) << solvind_screen_text();
    EXPECT_NE(std::string::npos, solvind_screen_text().find("Loading RUNME block 1")) << solvind_screen_text();
    emulator_free();
    eject_tape();
  }
}

}  // namespace
