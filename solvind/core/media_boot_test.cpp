// The booted 6128 (real ROMs of the shared test data, AMSDOS in slot 7) with media made at
// build time: a disc that cpmtools made in drive A, as a standard and as an extended image
// (CAT lists both files with their sizes, RUN"RUNME runs the tokenised program), and a tape of
// the same kind of program in the firmware's own records at 1000 baud, as a CDT and as an
// 8-bit mono VOC that sox made from a WAV of the same pulses (|TAPE, RUN", PLAY and a key load
// and run it); a game's turbo loader, loaded by RUN" the same way, reads its two turbo
// blocks byte-exact; and a snapshot that the Orvane core saved of a 6128 at "Ready" (made by the
// native build) loads and answers PRINT 6*7.  Discs written by AMSDOS: three SAVEs of 17 KB
// onto a blank disc reach the image file when the disc is ejected, and vennkit reads them back
// byte for byte from a clean directory (a script checks the same image with cpmtools); a LOAD
// of a file on tracks 10 to 12 fills memory with the file.  Text is read from screen memory in
// the ROM's own font; keys are typed through the key matrix.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "cpm_fs.h"
#include "fdc.h"
#include "media.h"
#include "screen_text.h"
#include "solvind.h"
#include "z80.h"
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
    {'I', 0x43, false}, {'6', 0x60, false}, {'7', 0x51, false}, {'*', 0x35, true},
    {'"', 0x81, true},  {'|', 0x32, true},  {' ', 0x57, false}, {'\r', 0x22, false},
    {'B', 0x66, false}, {'F', 0x65, false}, {'H', 0x54, false}, {'L', 0x44, false}, {'O', 0x42, false},
    {'S', 0x74, false}, {'V', 0x67, false}, {'W', 0x73, false}, {'.', 0x37, false}, {',', 0x47, false},
    {'&', 0x60, true},  {'0', 0x40, false}, {'4', 0x70, false}, {'8', 0x50, false},
    {'Y', 0x53, false}, {'3', 0x71, false}};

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

int Count(const std::string& text, const char* what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

bool ReadyOnce(void*) { return Count(solvind_screen_text(), "Ready") < 2; }

// Clears the screen, types a command and runs frames until BASIC is ready again (at most
// `frames`); whether it was.
bool Command(const std::string& line, int frames) {
  Type("CLS\r");
  if (!RunUntil("Ready", 100)) return false;
  Type(line + "\r");
  testhost_run(frames, 0, ReadyOnce, nullptr);
  return !ReadyOnce(nullptr);
}

std::vector<uint8_t> Pattern(size_t n, int step, int start) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * step + start);
  return b;
}

// A 6128 at "Ready" with the image in drive A.
bool Boot(const std::string& image) {
  testhost_reset();
  if (!testhost_serve_rom_folder(testhost_rom_folder())) return false;
  if (emulator_init() || !testhost_set_surface(32, 0)) return false;
  if (load_disk_image(image.c_str(), 0)) return false;
  return RunUntil("Ready", 400);
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::vector<uint8_t> bytes;
  if (!testhost_read_file(from, &bytes)) return false;
  FILE* f = std::fopen(to.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

const struct {
  const char* name;
  int step, start;
} kSaves[] = {{"ONE.BIN", 7, 1}, {"TWO.BIN", 13, 5}, {"THREE.BIN", 251, 0x80}};
constexpr size_t kSaveSize = 0x4400;  // 17 KB from 0x4000

TEST(SolvindDisc, SavesReachTheImageWhenTheDiscIsEjected) {
  testhost_reset();
  if (!testhost_serve_rom_folder(testhost_rom_folder()))
    GTEST_SKIP() << "the real ROMs are missing in " << testhost_rom_folder();
  // The image and each file's expected bytes go where the cpmtools check finds them.
  const std::string saved = std::string(SOLVIND_DISC_SAVES) + "/saved.dsk";
  std::remove(saved.c_str());
  ASSERT_TRUE(CopyFile(std::string(SOLVIND_BOOT_MEDIA) + "/blank.dsk", saved));
  ASSERT_TRUE(Boot(saved)) << solvind_screen_text();
  for (const auto& f : kSaves) {
    SCOPED_TRACE(f.name);
    const std::vector<uint8_t> data = Pattern(kSaveSize, f.step, f.start);
    std::copy(data.begin(), data.end(), pbRAM + 0x4000);
    ASSERT_TRUE(Command(std::string("SAVE\"") + f.name + "\",B,&4000,&4400", 1500)) << solvind_screen_text();
    const std::string screen = solvind_screen_text();
    EXPECT_EQ(std::string::npos, screen.find("Retry")) << screen;
    EXPECT_EQ(std::string::npos, screen.find("fail")) << screen;
    FILE* out = std::fopen((std::string(SOLVIND_DISC_SAVES) + "/" + f.name).c_str(), "wb");
    ASSERT_TRUE(out);
    std::fwrite(data.data(), 1, data.size(), out);
    std::fclose(out);
  }
  EXPECT_TRUE(Command("CAT", 400)) << solvind_screen_text();
  const std::string listing = solvind_screen_text();
  EXPECT_NE(std::string::npos, listing.find("THREE   .BIN  18K")) << listing;
  EXPECT_NE(std::string::npos, listing.find("124K free")) << listing;
  emulator_free();
  eject_disk_image(0);

  std::vector<uint8_t> image;
  ASSERT_TRUE(testhost_read_file(saved, &image));
  cpm_directory* dir = cpm_open_buffer(image.data(), static_cast<int>(image.size()), std::time(nullptr));
  ASSERT_TRUE(dir);
  EXPECT_EQ(0, cpm_check_integrity(dir));
  stream_table files;
  cpm_stream_table(dir, &files);
  for (const auto& f : kSaves) {
    SCOPED_TRACE(f.name);
    void* h = files.open(files.opaque, f.name, 1);
    ASSERT_TRUE(h);
    std::vector<uint8_t> got(128 + kSaveSize + 256);
    const size_t n = files.read(files.opaque, h, got.data(), got.size());
    files.close(files.opaque, h);
    ASSERT_EQ(128 + kSaveSize, n);
    EXPECT_EQ(2, got[18]) << "a binary file's header";
    EXPECT_EQ(0x4000, got[21] | got[22] << 8);
    EXPECT_EQ(kSaveSize, static_cast<size_t>(got[24] | got[25] << 8));
    const std::vector<uint8_t> want = Pattern(kSaveSize, f.step, f.start);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin() + 128)) << "the file's bytes";
  }
  cpm_close_detach(&dir);
}

TEST(SolvindDisc, LoadOfAFileOnTracks10To12) {
  testhost_reset();
  if (!testhost_serve_rom_folder(testhost_rom_folder()))
    GTEST_SKIP() << "the real ROMs are missing in " << testhost_rom_folder();
  const std::string image = std::string(SOLVIND_BOOT_MEDIA) + "/far.dsk";
  std::vector<uint8_t> before;
  ASSERT_TRUE(testhost_read_file(image, &before));
  ASSERT_TRUE(Boot(image)) << solvind_screen_text();
  // BASIC loads a binary file only above HIMEM.
  ASSERT_TRUE(Command("MEMORY &3FFF", 100)) << solvind_screen_text();
  ASSERT_TRUE(Command("LOAD\"FAR.BIN\"", 600)) << solvind_screen_text();
  EXPECT_EQ(std::string::npos, solvind_screen_text().find("Retry")) << solvind_screen_text();
  const std::vector<uint8_t> want = Pattern(13000, 29, 7);
  int wrong = 0;
  for (size_t i = 0; i < want.size(); ++i) wrong += pbRAM[0x4000 + i] != want[i];
  EXPECT_EQ(0, wrong) << "bytes of memory that differ from the file\n" << solvind_screen_text();
  emulator_free();
  eject_disk_image(0);
  std::vector<uint8_t> after;
  ASSERT_TRUE(testhost_read_file(image, &after));
  EXPECT_TRUE(before == after) << "a disc only read stays as it was";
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

// A game's turbo loader (tools/cpc-tape/turbo_loader.asm), loaded by RUN" from the firmware's
// records, reads the two turbo blocks that follow with interrupts off, timing the edges of
// port B bit 7 in its own loop: every byte must arrive as the block holds it.
bool LoaderBusy(void*) { return pbRAM[0xA002] == 0; }  // the result byte: 1 loaded, 2 failed

TEST(SolvindTape, TurboLoaderReadsItsBlocksByteExact) {
  testhost_reset();
  if (!testhost_serve_rom_folder(testhost_rom_folder()))
    GTEST_SKIP() << "the real ROMs are missing in " << testhost_rom_folder();
  const std::string dir = std::string(SOLVIND_BOOT_MEDIA) + "/turbo/";
  std::vector<uint8_t> screen, block;
  ASSERT_TRUE(testhost_read_file(dir + "screen.bin", &screen));
  ASSERT_TRUE(testhost_read_file(dir + "block.bin", &block));
  ASSERT_EQ(0, emulator_init());
  ASSERT_TRUE(testhost_set_surface(32, 0));
  ASSERT_EQ(0, insert_cdt_tape((dir + "turbo_game.cdt").c_str()));
  ASSERT_TRUE(RunUntil("Ready", 400)) << solvind_screen_text();
  Type("|TAPE\r");
  Type("RUN\"\r");
  ASSERT_TRUE(RunUntil("Press PLAY then any key", 200)) << solvind_screen_text();
  solvind_config.tape_play_button = 0x10;
  Type(" ");
  testhost_run(2000, 0, LoaderBusy, nullptr);
  ASSERT_EQ(pbRAM[0xA002], 1) << "PC " << std::hex << z80.pc.w << "\n" << solvind_screen_text();
  EXPECT_EQ(std::vector<uint8_t>(pbRAM + 0xC000, pbRAM + 0xC000 + screen.size()), screen);
  EXPECT_EQ(std::vector<uint8_t>(pbRAM + 0x4000, pbRAM + 0x4000 + block.size()), block);
  emulator_free();
  eject_tape();
}

// The native build only: the Windows builds cannot run the saver at build time.
#ifdef SOLVIND_ORVANE_SNAPSHOT
TEST(SolvindSnapshot, OrvaneSavedSnapshotRunsOn) {
  std::vector<uint8_t> probe;
  if (!testhost_read_file(SOLVIND_ORVANE_SNAPSHOT, &probe))
    GTEST_SKIP() << "no snapshot saved by the Orvane core (the real ROMs are missing in " << testhost_rom_folder() << ")";
  testhost_reset();
  ASSERT_TRUE(testhost_serve_rom_folder(testhost_rom_folder()));
  ASSERT_EQ(0, emulator_init());
  ASSERT_TRUE(testhost_set_surface(32, 0));
  ASSERT_EQ(0, load_snapshot(SOLVIND_ORVANE_SNAPSHOT));
  EXPECT_EQ(2, solvind_config.model);
  EXPECT_NE(std::string::npos, solvind_screen_text().find("Ready")) << solvind_screen_text();
  testhost_run(10);
  Type("PRINT 6*7\r");
  EXPECT_TRUE(RunUntil(" 42 ", 100)) << solvind_screen_text();
  emulator_free();
}
#endif

}  // namespace
