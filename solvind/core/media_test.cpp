// The Solvind32 tape player and media readers: the pulse lengths a tape plays (standard, pure
// tone, pulse list and pure data blocks, pauses, blocks that do not play), the edge that ends
// the last pulse before a pause, a VOC turned into a direct recording, the readers' answers
// for broken tapes, VOC files and zips (the zips made by Info-ZIP zip at build time),
// snapshots of versions 1 to 3 that snapshot_fixtures.py writes field by field (every
// register, port and counter read back), and every prefix and seeded mutations of small
// tapes, disk images, snapshots and zips: each gives one of its reader's codes, never a crash
// or an access outside a buffer (natively under the sanitizers), and no temporary file is
// left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <dirent.h>
#endif

#include "fdc.h"
#include "media.h"
#include "psg.h"
#include "solvind.h"
#include "testhost.h"
#include "video.h"

namespace {

using namespace solvind;
using Bytes = std::vector<uint8_t>;

void Put(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f) << path;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void Add16(Bytes& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Add24(Bytes& b, unsigned v) {
  Add16(b, v);
  b.push_back((v >> 16) & 0xFF);
}

Bytes CdtHeader() {
  Bytes b = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
  return b;
}

// T-states to the cycles the player counts.
long long Cycles(unsigned t) { return (static_cast<long long>(t) * 74898) >> 16; }

// The player's events from the start with PLAY pressed: the length of each, until it stops.
std::vector<long long> Events(size_t limit = 100000) {
  std::vector<long long> out;
  solvind_config.tape_play_button = 0x10;
  while (out.size() < limit && tape_player_state() != 6) {
    const long long t = tape_player_timer();
    out.push_back(t);
    tape_timer(static_cast<int>(t > 0 ? t : 0));
  }
  return out;
}

void Append(std::vector<long long>& v, long long length, int times) { v.insert(v.end(), times, length); }

// The 2000 ms pause that the reader puts before and after the file's blocks.
void AppendPause(std::vector<long long>& v, int ms) {
  v.push_back(4000);
  v.push_back((ms - 1) * 4000ll);
}

TEST(TapePlayer, PulseLengthsOfEveryPlayableBlock) {
  testhost_reset();
  Bytes f = CdtHeader();
  // A standard block of one byte 0x80 and no pause.
  f.push_back(0x10), Add16(f, 0), Add16(f, 1), f.push_back(0x80);
  // A pause of 1 ms, then one of 0 ms (stepped over).
  f.push_back(0x20), Add16(f, 1);
  f.push_back(0x20), Add16(f, 0);
  // A pure tone of 3 pulses of 100 T-states; an empty pulse list and a turbo block without
  // pilot pulses are stepped over.
  f.push_back(0x12), Add16(f, 100), Add16(f, 3);
  f.push_back(0x13), f.push_back(0);
  f.push_back(0x11);
  for (int k = 0; k < 5; ++k) Add16(f, 100);
  Add16(f, 0), f.push_back(8), Add16(f, 0), Add24(f, 1), f.push_back(0xFF);
  // A pulse list of 2; pure data without bits (stepped over); pure data of 2 used bits of 0xC0
  // (ones of 200 T-states) with a pause of 2 ms.
  f.push_back(0x13), f.push_back(2), Add16(f, 300), Add16(f, 400);
  f.push_back(0x14), Add16(f, 100), Add16(f, 200), f.push_back(8), Add16(f, 0), Add24(f, 0);
  f.push_back(0x14), Add16(f, 100), Add16(f, 200), f.push_back(2), Add16(f, 2), Add24(f, 1), f.push_back(0xC0);
  // Text and group blocks play nothing.
  f.push_back(0x30), f.push_back(2), f.push_back('h'), f.push_back('i');
  f.push_back(0x22);
  Put("tape_blocks.cdt", f);
  ASSERT_EQ(0, insert_cdt_tape("tape_blocks.cdt"));
  EXPECT_EQ(0, solvind_config.tape_play_button) << "inserting leaves PLAY released";

  std::vector<long long> want;
  AppendPause(want, 2000);
  Append(want, 2477, 3220);
  want.push_back(762), want.push_back(839);
  Append(want, 1954, 2);
  Append(want, 977, 14);
  AppendPause(want, 1);  // one event of 4000 cycles, then one of 0
  Append(want, Cycles(100), 3);
  want.push_back(Cycles(300)), want.push_back(Cycles(400));
  Append(want, Cycles(200), 4);
  AppendPause(want, 2);
  AppendPause(want, 2000);
  const std::vector<long long> got = Events();
  ASSERT_EQ(want.size(), got.size());
  for (size_t k = 0; k < want.size(); ++k) ASSERT_EQ(want[k], got[k]) << "event " << k;
  EXPECT_EQ(0, solvind_config.tape_play_button) << "the end of the tape releases PLAY";
  EXPECT_EQ(0, tape_level());
  eject_tape();
  EXPECT_FALSE(tape_loaded());
}

TEST(TapePlayer, PausesBeforeTheFirstDataBlockAreDropped) {
  testhost_reset();
  Bytes f = CdtHeader();
  f.push_back(0x20), Add16(f, 500);
  f.push_back(0x12), Add16(f, 100), Add16(f, 1);
  Put("tape_lead.cdt", f);
  ASSERT_EQ(0, insert_cdt_tape("tape_lead.cdt"));
  std::vector<long long> want;
  AppendPause(want, 2000);
  want.push_back(Cycles(100));
  AppendPause(want, 2000);
  EXPECT_EQ(want, Events());
  eject_tape();
}

// A pulse at the low level, then a pause: the pulse still ends with an edge, and the level goes
// low with the pause's first event, a millisecond later.
TEST(TapePlayer, APauseStartsWithTheEdgeEndingTheLastPulse) {
  testhost_reset();
  Bytes f = CdtHeader();
  f.push_back(0x12), Add16(f, 100), Add16(f, 1);
  f.push_back(0x20), Add16(f, 3);
  Put("tape_edge.cdt", f);
  ASSERT_EQ(0, insert_cdt_tape("tape_edge.cdt"));
  solvind_config.tape_play_button = 0x10;
  tape_timer(4000);
  tape_timer(1999 * 4000);
  ASSERT_EQ(1, tape_player_state());
  EXPECT_EQ(0, tape_level()) << "the pulse";
  tape_timer(static_cast<int>(tape_player_timer()));
  ASSERT_EQ(5, tape_player_state());
  EXPECT_EQ(0x80, tape_level()) << "the edge ending the pulse";
  EXPECT_EQ(4000, tape_player_timer());
  tape_timer(4000);
  EXPECT_EQ(0, tape_level()) << "the rest of the pause";
  eject_tape();
}

TEST(TapePlayer, VocBecomesADirectRecordingOfItsSampleBits) {
  testhost_reset();
  // 16 samples at time constant 156 (10000 samples a second: 350 T-states each).
  const uint8_t samples[16] = {200, 50, 200, 200, 50, 50, 129, 128, 255, 0, 0, 255, 130, 130, 10, 200};
  Bytes f(26, 0);
  std::memcpy(f.data(), "Creative Voice File\x1A", 20);
  f[20] = 26;
  f.push_back(1), Add24(f, 2 + 16), f.push_back(156), f.push_back(0);
  f.insert(f.end(), samples, samples + 16);
  f.push_back(0);
  Put("tape.voc", f);
  ASSERT_EQ(0, insert_voc_tape("tape.voc"));
  solvind_config.tape_play_button = 0x10;
  // Past the leading pause: the first sample's level is set with the block.
  tape_timer(4000);
  tape_timer(1999 * 4000);
  ASSERT_EQ(4, tape_player_state());
  std::string levels;
  for (int k = 0; k < 16; ++k) {
    levels += tape_level() ? '1' : '0';
    EXPECT_EQ(Cycles(350), tape_player_timer()) << k;
    tape_timer(static_cast<int>(tape_player_timer()));
  }
  EXPECT_EQ("1011001010011101", levels);
  EXPECT_EQ(5, tape_player_state()) << "the closing pause";
  eject_tape();
}

// A VOC file: the header, then blocks as given.
Bytes Voc(const std::vector<Bytes>& blocks) {
  Bytes f(26, 0);
  std::memcpy(f.data(), "Creative Voice File\x1A", 20);
  f[20] = 26;
  for (const Bytes& b : blocks) f.insert(f.end(), b.begin(), b.end());
  return f;
}

TEST(TapeReaders, AnswersForBrokenFiles) {
  testhost_reset();
  Bytes good = CdtHeader();
  good.push_back(0x12), Add16(good, 100), Add16(good, 2);
  Bytes v2 = good;
  v2[8] = 2;
  Bytes loop = good;
  loop.push_back(0x24), Add16(loop, 2);
  Bytes past = good;
  past.push_back(0x10), Add16(past, 0), Add16(past, 50), past.push_back(1);
  Bytes cut_header = CdtHeader();
  cut_header.push_back(0x11), Add16(cut_header, 1);
  // A standard data block of 5 bytes as the last block, whole and cut short.
  Bytes data_block = good;
  data_block.push_back(0x10), Add16(data_block, 0), Add16(data_block, 5);
  for (uint8_t v : {0x2C, 1, 2, 3, 0x2E}) data_block.push_back(v);
  auto cut = [&data_block](size_t n) { return Bytes(data_block.begin(), data_block.end() - n); };
  const Bytes sound = {1, 4, 0, 0, 156, 0, 200, 50};
  const Bytes other_rate = {1, 4, 0, 0, 100, 0, 200, 50};
  const Bytes short_sound = {1, 1, 0, 0, 156};
  const Bytes past_end = {1, 40, 0, 0, 156, 0, 1};
  const Bytes packed = {1, 4, 0, 0, 156, 1, 200, 50};
  const Bytes unknown = {7, 1, 0, 0, 0};
  const Bytes silence = {3, 3, 0, 0, 9, 0, 156};
  struct Case {
    const char* name;
    bool voc;
    Bytes file;
    int code;
  } cases[] = {
      {"cdt", false, good, 0},
      {"cdt version 2", false, v2, ERR_CDT_FORMAT},
      {"cdt header cut", false, Bytes(good.begin(), good.begin() + 6), ERR_CDT_FORMAT},
      {"cdt loop block", false, loop, ERR_CDT_BLOCK},
      {"cdt block past the end", false, past, ERR_CDT_FORMAT},
      {"cdt turbo header cut", false, cut_header, ERR_CDT_FORMAT},
      {"cdt ending in a data block", false, data_block, 0},
      {"cdt last block 1 byte short", false, cut(1), ERR_CDT_FORMAT},
      {"cdt last block 2 bytes short", false, cut(2), ERR_CDT_FORMAT},
      {"cdt last block 3 bytes short", false, cut(3), ERR_CDT_FORMAT},
      {"voc", true, Voc({sound, silence, {0}}), 0},
      {"voc without end block", true, Voc({sound}), 0},
      {"voc two rates", true, Voc({sound, other_rate}), ERR_VOC_FORMAT},
      {"voc silence at another rate", true, Voc({other_rate, silence}), ERR_VOC_FORMAT},
      {"voc sound block under 2", true, Voc({short_sound}), ERR_VOC_FORMAT},
      {"voc block past the file", true, Voc({past_end}), ERR_VOC_FORMAT},
      {"voc packed samples", true, Voc({packed}), ERR_VOC_FORMAT},
      {"voc unknown block", true, Voc({unknown}), ERR_VOC_FORMAT},
      {"voc header only", true, Voc({}), ERR_VOC_FORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("tape_case.bin", c.file);
    const int code = c.voc ? insert_voc_tape("tape_case.bin") : insert_cdt_tape("tape_case.bin");
    EXPECT_EQ(c.code, code);
    EXPECT_EQ(c.code == 0, tape_loaded());
    eject_tape();
  }
  EXPECT_EQ(ERR_FILE_OPEN, insert_cdt_tape("no such tape.cdt"));
  EXPECT_EQ(ERR_FILE_OPEN, insert_voc_tape("no such tape.voc"));
}

// ---- zips made by Info-ZIP zip -------------------------------------------------------------

std::string Fixture(const char* name) { return std::string(SOLVIND_MEDIA_FIXTURES) + "/" + name; }

// Files in the current folder whose names begin with "tm" (the readers' temporary files).
std::set<std::string> TempFiles() {
  std::set<std::string> out;
#ifdef _WIN32
  _finddata_t found;
  intptr_t h = _findfirst("tm*", &found);
  if (h != -1) {
    do out.insert(found.name);
    while (_findnext(h, &found) == 0);
    _findclose(h);
  }
#else
  if (DIR* d = opendir(".")) {
    while (dirent* e = readdir(d))
      if (std::strncmp(e->d_name, "tm", 2) == 0) out.insert(e->d_name);
    closedir(d);
  }
#endif
  return out;
}

std::vector<std::string> Members(const zip_member_list& list) {
  std::vector<std::string> out;
  const char* p = list.members;
  for (int n = 0; n < list.count; ++n) {
    out.push_back(p);
    p += std::strlen(p) + 5;
  }
  return out;
}

uint32_t OffsetOf(const zip_member_list& list, int index) {
  const char* p = list.members;
  for (int n = 0; n < index; ++n) p += std::strlen(p) + 5;
  uint32_t offset;
  std::memcpy(&offset, p + std::strlen(p) + 1, 4);
  return offset;
}

Bytes Read(const std::string& path) {
  Bytes b;
  testhost_read_file(path, &b);
  return b;
}

// The TZX files of the shared test data (small edge cases from a tape library's own tests):
// each plays to its end or is refused with 26 or 27.
TEST(TapeReaders, SharedTzxFiles) {
  const std::string folder = testhost_rom_folder() + "/../tzx";
  const struct {
    const char* name;
    int code;
  } kFiles[] = {
      {"empty-drb.tzx", 0},          // a direct recording of no samples
      {"invalid-gdb.tzx", 0},        // a generalised data block, stepped over by its length
      {"invalid.tzx", ERR_CDT_FORMAT},  // a pause block cut short at the file's end
      {"jump.tzx", ERR_CDT_BLOCK},   // jumps are not played
      {"loop.tzx", ERR_CDT_BLOCK},   // nor loops
      {"raw-data-block.tzx", 0},     // a direct recording of 20 samples
      {"turbo-zeropilot.tzx", 0},    // a turbo block without pilot pulses
  };
  Bytes probe;
  if (!testhost_read_file(folder + "/loop.tzx", &probe)) GTEST_SKIP() << "no TZX files in " << folder;
  testhost_reset();
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.name);
    const std::string path = folder + "/" + f.name;
    Bytes bytes;
    if (!testhost_read_file(path, &bytes)) {
      ADD_FAILURE() << "missing";
      continue;
    }
    EXPECT_EQ(f.code, insert_cdt_tape(path.c_str()));
    EXPECT_EQ(f.code == 0, tape_loaded());
    if (f.code) continue;
    const std::vector<long long> events = Events();
    EXPECT_EQ(6, tape_player_state()) << "the tape plays to its end";
    EXPECT_GE(events.size(), 4u) << "the pauses around the file's blocks";
    eject_tape();
  }
}

TEST(ZipReader, ArchivesOfInfoZip) {
  if (Read(Fixture("plain.zip")).empty()) GTEST_SKIP() << "no zip fixtures in " << SOLVIND_MEDIA_FIXTURES;
  const Bytes game = Read(Fixture("GAME.DSK"));
  ASSERT_FALSE(game.empty());
  struct Case {
    const char* archive;
    int code;
    std::vector<std::string> members;
  } cases[] = {
      {"plain.zip", 0, {"GAME.DSK", "SAVE.SNA"}},
      {"comment234.zip", 0, {"GAME.DSK", "SAVE.SNA"}},
      {"comment250.zip", 0, {"GAME.DSK", "SAVE.SNA"}},
      {"comment300.zip", 0, {"GAME.DSK", "SAVE.SNA"}},
      {"stored.zip", 0, {"GAME.DSK", "SAVE.SNA"}},
      {"tiny.zip", 0, {"T.SNA"}},
      {"longname.zip", 0, {"GAME.DSK"}},  // the member of a 300-byte name is skipped
      {"readme.zip", ERR_ZIP_NO_MEMBER, {}},
      {"GAME.DSK", ERR_ZIP_DIRECTORY, {}},
      {"missing.zip", ERR_FILE_OPEN, {}},
  };
  const std::set<std::string> before = TempFiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    zip_member_list list;
    std::memset(&list, 0, sizeof list);
    std::snprintf(list.path, sizeof list.path, "%s", Fixture(c.archive).c_str());
    std::snprintf(list.extensions, sizeof list.extensions, ".dsk.sna");
    EXPECT_EQ(c.code, zip_scan_directory(&list));
    EXPECT_EQ(c.members, Members(list));
    if (c.code == 0 && Members(list)[0] == "GAME.DSK") {
      char temp[TEXT_SIZE];
      ASSERT_EQ(0, zip_extract_to_temp(list.path, temp, OffsetOf(list, 0)));
      EXPECT_EQ(game, Read(temp)) << "the member's bytes, stored or inflated";
      std::remove(temp);
      // An offset that is no local header.
      EXPECT_EQ(ERR_ZIP_INFLATE, zip_extract_to_temp(list.path, temp, OffsetOf(list, 0) + 1));
    }
    zip_free_list(&list);
  }
  EXPECT_EQ(before, TempFiles()) << "no temporary file left";
}

// ---- mutations ---------------------------------------------------------------------------------

// A machine on made-up ROMs, as the readers of disks and snapshots need one.
void StartMachine() {
  testhost_reset();
  Bytes rom(0x8000, 0x11);
  for (const char* name : {"CPC464", "CPC664", "CPC6128"}) testhost_add_resource(name, "ROM", rom);
  Bytes amsdos(0x4000, 0x77);
  amsdos[0] = 1;
  testhost_add_resource("AMSDOS", "ROM", amsdos);
  ASSERT_EQ(emulator_init(), 0);
}

// ---- snapshots ---------------------------------------------------------------------------------

// The values snapshot_fixtures.py writes.
const uint8_t kSnaInks[17] = {1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 2, 5, 8, 11, 14, 17};
const uint8_t kSnaCrtc[14] = {63, 40, 46, 0x8E, 38, 0, 25, 30, 0, 7, 0, 0, 0x30, 0};
// The sound registers as the chip keeps them (fine tones of 4 bits, noise of 5, mixer of 6).
const uint8_t kSnaPsg[16] = {0x11, 0x02, 0x33, 0x04, 0x55, 0x06, 0x1A, 0x38,
                             0x0F, 0x0C, 0x10, 0x34, 0x12, 0x0E, 0xFF, 0x00};
uint8_t SnaByte(size_t a) { return static_cast<uint8_t>((a * 7 + ((a & 0xFFFF) >> 8)) & 0xFF) ^ (a >= 0x10000 ? 0xA5 : 0); }

void ExpectSnapshotState(int im, int kb) {
  EXPECT_EQ(0x1234, z80.af.w);
  EXPECT_EQ(0x5678, z80.bc.w);
  EXPECT_EQ(0x9ABC, z80.de.w);
  EXPECT_EQ(0xDEF0, z80.hl.w);
  EXPECT_EQ(0x05, z80.r);
  EXPECT_EQ(0x80, z80.r7);
  EXPECT_EQ(0x3F, z80.i);
  EXPECT_EQ(1, z80.iff1);
  EXPECT_EQ(1, z80.iff2);
  EXPECT_EQ(0x1357, z80.ix.w);
  EXPECT_EQ(0x2468, z80.iy.w);
  EXPECT_EQ(0xBFF0, z80.sp.w);
  EXPECT_EQ(0x4000, z80.pc.w);
  EXPECT_EQ(im, z80.im);
  EXPECT_EQ(0x1111, z80.af2.w);
  EXPECT_EQ(0x2222, z80.bc2.w);
  EXPECT_EQ(0x3333, z80.de2.w);
  EXPECT_EQ(0x4444, z80.hl2.w);
  for (int pen = 0; pen < 17; ++pen) EXPECT_EQ(kSnaInks[pen], GateArray.ink[pen]) << "pen " << pen;
  EXPECT_EQ(5, GateArray.pen);
  EXPECT_EQ(0x0D, GateArray.mode_rom & 0x0F) << "mode 1, both ROMs off";
  EXPECT_EQ(7, GateArray.upper_rom);
  for (int r = 0; r < 14; ++r) EXPECT_EQ(kSnaCrtc[r], CRTC.registers[r]) << "CRTC register " << r;
  EXPECT_EQ(12, CRTC.reg_select);
  EXPECT_EQ(0x12, PPI.portA);
  EXPECT_EQ(0x34, PPI.portB);
  EXPECT_EQ(0x56, PPI.portC) << "the control byte goes first: written after, it clears the ports";
  EXPECT_EQ(0x82, PPI.control);
  EXPECT_EQ(7, PSG.reg_select);
  for (int r = 0; r < 16; ++r) EXPECT_EQ(kSnaPsg[r], PSG.registers[r]) << "sound register " << r;
  int wrong = 0;
  for (size_t a = 0; a < static_cast<size_t>(solvind_config.ram_size) * 1024; ++a) {
    const uint8_t want = a < static_cast<size_t>(kb) * 1024 ? SnaByte(a) : 0;
    if (pbRAM[a] != want && ++wrong < 4) ADD_FAILURE() << "RAM " << std::hex << a;
  }
  EXPECT_EQ(0, wrong) << "the file's memory, the rest zeroed";
}

TEST(SnapshotReader, VersionsOneToThree) {
  const std::string fx = SOLVIND_SNAPSHOT_FIXTURES;
  // A version 1 snapshot ignores its machine byte (a 464's here) and keeps the 6128.
  StartMachine();
  std::memset(pbRAM, 0xEE, 128 * 1024);
  ASSERT_EQ(0, load_snapshot((fx + "/v1.sna").c_str()));
  ExpectSnapshotState(1, 64);
  EXPECT_EQ(2, solvind_config.model);
  emulator_free();

  // 128 KB into a machine of 64 takes a larger RAM first.
  StartMachine();
  emulator_free();
  solvind_config.ram_size = 64;
  ASSERT_EQ(0, emulator_init());
  ASSERT_EQ(0, load_snapshot((fx + "/v2_128k.sna").c_str()));
  EXPECT_EQ(128, solvind_config.ram_size);
  ExpectSnapshotState(1, 128);
  emulator_free();

  // A 464's snapshot on the 6128 needs cpc464.rom in the ROM folder: without it the machine is
  // reset and 10 given; with the real ROMs the model becomes the 464.
  StartMachine();
  std::snprintf(solvind_config.rom_path, sizeof solvind_config.rom_path, "no_such_rom_folder");
  EXPECT_EQ(ERR_SYSTEM_ROM, load_snapshot((fx + "/v2_464.sna").c_str()));
  EXPECT_EQ(0, z80.pc.w);
  EXPECT_EQ(2, solvind_config.model);
  Bytes os464;
  if (testhost_read_file(testhost_rom_folder() + "/cpc464.rom", &os464)) {
    std::snprintf(solvind_config.rom_path, sizeof solvind_config.rom_path, "%s", testhost_rom_folder().c_str());
    ASSERT_EQ(0, load_snapshot((fx + "/v2_464.sna").c_str()));
    EXPECT_EQ(0, solvind_config.model);
    EXPECT_EQ(0, std::memcmp(pbROMlo, os464.data(), 0x8000));
    ExpectSnapshotState(1, 64);
  }
  emulator_free();

  // Version 3: the floppy, printer and envelope, the CRTC's counters and the gate array's
  // interrupt state at the offsets other emulators write them, each masked.
  StartMachine();
  std::memset(pbRAM, 0xEE, 128 * 1024);
  ASSERT_EQ(0, load_snapshot((fx + "/v3.sna").c_str()));
  ExpectSnapshotState(0, 64);  // interrupt mode 3 is taken as 0
  EXPECT_EQ(1, FDC.motor);
  EXPECT_EQ(39, driveA.current_track);
  EXPECT_EQ(101, driveB.current_track) << "a track past the last is kept to the last";
  EXPECT_EQ(0xC1, solvind_config.printer_data);
  EXPECT_EQ(30, Psg.env_level);
  EXPECT_TRUE(Psg.env_running);
  EXPECT_EQ(17, CRTC.char_count);
  EXPECT_EQ(5, CRTC.line_count);
  EXPECT_EQ(3 << 3, CRTC.raster_count);
  EXPECT_EQ(0xC000 + 5 * 80, CRTC.addr) << "the line start of row 5";
  EXPECT_EQ(VS_flag | HS_flag, CRTC.flags & (VS_flag | HS_flag));
  EXPECT_EQ(3, CRTC.vsw_count);
  EXPECT_EQ(5, CRTC.hsw_count);
  EXPECT_TRUE(Monitor.adjust_running);
  EXPECT_EQ(3, CRTC.vt_adjust_count);
  EXPECT_EQ(1, GateArray.int_delay);
  EXPECT_EQ(40, GateArray.int_counter);
  EXPECT_EQ(1, z80.int_pending);
  emulator_free();
}

// A standard DSK of 2 tracks, 1 side, 2 sectors of 128 bytes a track.
Bytes SmallDsk() {
  Bytes d(256, 0);
  std::memcpy(d.data(), "MV - CPCEMU Disk-File\r\nDisk-Info\r\n", 34);
  d[0x30] = 2, d[0x31] = 1, d[0x32] = 0, d[0x33] = 2;  // 512 bytes a track with its header
  for (int t = 0; t < 2; ++t) {
    Bytes h(256, 0);
    std::memcpy(h.data(), "Track-Info\r\n", 12);
    h[0x10] = static_cast<uint8_t>(t), h[0x14] = 0, h[0x15] = 2, h[0x16] = 82, h[0x17] = 0xE5;
    for (int s = 0; s < 2; ++s) {
      h[0x18 + 8 * s] = static_cast<uint8_t>(t), h[0x1A + 8 * s] = static_cast<uint8_t>(0xC1 + s);
    }
    d.insert(d.end(), h.begin(), h.end());
    d.insert(d.end(), 256, static_cast<uint8_t>(0x40 + t));
  }
  return d;
}

// A version 3 snapshot of 64 KB.
Bytes SmallSna() {
  Bytes s(256 + 65536, 0);
  std::memcpy(s.data(), "MV - SNA", 8);
  s[0x10] = 3, s[0x6B] = 64, s[0x6D] = 2;
  s[0x23] = 0x00, s[0x24] = 0x40;
  return s;
}

Bytes SmallCdt() {
  Bytes f = CdtHeader();
  f.push_back(0x10), Add16(f, 10), Add16(f, 3), f.push_back(1), f.push_back(2), f.push_back(3);
  f.push_back(0x13), f.push_back(1), Add16(f, 500);
  f.push_back(0x14), Add16(f, 100), Add16(f, 200), f.push_back(3), Add16(f, 1), Add24(f, 1), f.push_back(0xA0);
  f.push_back(0x21), f.push_back(1), f.push_back('x');
  return f;
}

Bytes SmallVoc() {
  return Voc({{1, 6, 0, 0, 156, 0, 200, 50, 200, 50}, {3, 3, 0, 0, 4, 0, 156}, {2, 2, 0, 0, 10, 250}, {5, 1, 0, 0, 0}, {0}});
}

// Plays a loaded tape to its end, bounded, so the player walks whatever the reader kept.
void PlayOut() {
  solvind_config.tape_play_button = 0x10;
  for (int k = 0; k < 200000 && solvind_config.tape_play_button; ++k) tape_timer(1 << 20);
}

TEST(MediaMutations, EveryPrefixAndSeededMutationsGiveCodes) {
  StartMachine();
  const std::set<std::string> temps = TempFiles();
  struct Kind {
    const char* name;
    Bytes file;
    std::set<int> codes;
    int (*read)(const char*);
    size_t prefix_step;  // every prefix of the small files, a stride of the snapshot
    size_t mutate_span;  // mutations fall in the first bytes (the snapshot's header)
    int mutations;
  };
  Bytes zip = Read(Fixture("tiny.zip"));
  std::vector<Kind> kinds = {
      {"dsk", SmallDsk(), {0, ERR_FILE_OPEN, ERR_DSK_FORMAT, ERR_DSK_SIDES, ERR_DSK_SECTORS, ERR_MEMORY},
       [](const char* p) { return load_disk_image(p, 0); }, 1, 0, 1000},
      {"sna", SmallSna(), {0, ERR_SNA_SIGNATURE, ERR_SNA_NO_MEMORY, ERR_SNA_MODEL, ERR_SYSTEM_ROM, ERR_MEMORY},
       [](const char* p) { return load_snapshot(p); }, 4099, 256, 300},
      {"cdt", SmallCdt(), {0, ERR_CDT_FORMAT, ERR_CDT_BLOCK, ERR_MEMORY},
       [](const char* p) { int r = insert_cdt_tape(p); if (!r) PlayOut(); return r; }, 1, 0, 1000},
      {"voc", SmallVoc(), {0, ERR_VOC_FORMAT, ERR_MEMORY},
       [](const char* p) { int r = insert_voc_tape(p); if (!r) PlayOut(); return r; }, 1, 0, 1000},
      {"zip", zip, {0, ERR_FILE_OPEN, ERR_ZIP_DIRECTORY, ERR_ZIP_NO_MEMBER, ERR_ZIP_INFLATE, ERR_MEMORY},
       [](const char* p) {
         zip_member_list list;
         std::memset(&list, 0, sizeof list);
         std::snprintf(list.path, sizeof list.path, "%s", p);
         std::snprintf(list.extensions, sizeof list.extensions, ".dsk.sna");
         int r = zip_scan_directory(&list);
         for (int n = 0; !r && n < list.count; ++n) {
           char temp[TEXT_SIZE];
           r = zip_extract_to_temp(p, temp, OffsetOf(list, n));
           if (!r) std::remove(temp);
         }
         zip_free_list(&list);
         return r;
       },
       1, 0, 1000},
  };
  std::mt19937 random(20261216);
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    if (k.file.empty()) {
      ADD_FAILURE() << "no fixture";
      continue;
    }
    const std::string path = std::string("mutant.") + k.name;
    Put(path, k.file);
    EXPECT_EQ(0, k.read(path.c_str())) << "the unchanged file reads";
    for (size_t n = 0; n < k.file.size(); n += k.prefix_step) {
      Put(path, Bytes(k.file.begin(), k.file.begin() + static_cast<long>(n)));
      const int code = k.read(path.c_str());
      ASSERT_TRUE(k.codes.count(code)) << "prefix of " << n << " bytes gave " << code;
    }
    const size_t span = k.mutate_span ? k.mutate_span : k.file.size();
    for (int m = 0; m < k.mutations; ++m) {
      Bytes b = k.file;
      const int changes = 1 + static_cast<int>(random() % 4);
      for (int c = 0; c < changes; ++c) {
        const size_t at = random() % span;
        b[at] = (random() & 1) ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(b[at] ^ (1u << (random() % 8)));
      }
      Put(path, b);
      const int code = k.read(path.c_str());
      ASSERT_TRUE(k.codes.count(code)) << "mutation " << m << " gave " << code;
    }
    std::remove(path.c_str());
  }
  eject_disk_image(0);
  eject_tape();
  EXPECT_EQ(temps, TempFiles()) << "no temporary file left";
}

}  // namespace
