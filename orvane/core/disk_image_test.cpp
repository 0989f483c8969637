// The core's disc images: standard and extended DSK files converted into the in-memory model,
// the extended writer, blank discs and "newdisk.dsk", the modified flag, and files cut short or
// holding counts and lengths past their blocks (a clean refusal or absent tracks, never a read
// outside the file; the native build runs this under the address and undefined-behaviour
// sanitizers).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "disk_image.h"
#include "testhost.h"

namespace {

struct Sector {
  uint8_t c, h, r, n, st1, st2;
  std::vector<uint8_t> data;  // extended: the stored bytes
};
typedef std::vector<Sector> Track;

void PutText(std::vector<uint8_t>& f, size_t at, const char* text) {
  memcpy(f.data() + at, text, strlen(text));
}

// A standard image: every track block `track_size` bytes, sectors at 256 + j x 128 << N.
std::vector<uint8_t> Standard(const std::vector<Track>& tracks, int sides, uint32_t track_size) {
  std::vector<uint8_t> f(256 + tracks.size() * track_size, 0);
  PutText(f, 0, "MV - CPCEMU Disk-File\r\nDisk-Info\r\n");
  f[0x30] = (uint8_t)(tracks.size() / sides);
  f[0x31] = (uint8_t)sides;
  f[0x32] = (uint8_t)track_size;
  f[0x33] = (uint8_t)(track_size >> 8);
  for (size_t i = 0; i < tracks.size(); i++) {
    const size_t at = 256 + i * track_size;
    PutText(f, at, "Track-Info\r\n");
    f[at + 0x14] = tracks[i].empty() ? 2 : tracks[i][0].n;
    f[at + 0x15] = (uint8_t)tracks[i].size();
    f[at + 0x17] = 0xE5;
    for (size_t j = 0; j < tracks[i].size(); j++) {
      const Sector& s = tracks[i][j];
      uint8_t* r = &f[at + 0x18 + 8 * j];
      r[0] = s.c, r[1] = s.h, r[2] = s.r, r[3] = s.n, r[4] = s.st1, r[5] = s.st2;
      const size_t size = 128u << s.n;
      for (size_t k = 0; k < s.data.size() && k < size; k++)
        if (at + 256 + j * size + k < at + track_size) f[at + 256 + j * size + k] = s.data[k];
    }
  }
  return f;
}

// An extended image; a track given as `absent` has a size byte of 0.
std::vector<uint8_t> Extended(const std::vector<Track>& tracks, int sides, int absent = -1) {
  std::vector<uint8_t> f(256, 0);
  PutText(f, 0, "EXTENDED CPC DSK File\r\nDisk-Info\r\n");
  f[0x30] = (uint8_t)(tracks.size() / sides);
  f[0x31] = (uint8_t)sides;
  for (size_t i = 0; i < tracks.size(); i++) {
    if ((int)i == absent) continue;
    std::vector<uint8_t> b(256, 0);
    PutText(b, 0, "Track-Info\r\n");
    b[0x10] = (uint8_t)(i / sides);
    b[0x15] = (uint8_t)tracks[i].size();
    b[0x17] = 0xE5;
    for (size_t j = 0; j < tracks[i].size(); j++) {
      const Sector& s = tracks[i][j];
      uint8_t* r = &b[0x18 + 8 * j];
      r[0] = s.c, r[1] = s.h, r[2] = s.r, r[3] = s.n, r[4] = s.st1, r[5] = s.st2;
      r[6] = (uint8_t)s.data.size(), r[7] = (uint8_t)(s.data.size() >> 8);
    }
    for (const Sector& s : tracks[i]) b.insert(b.end(), s.data.begin(), s.data.end());
    b.resize((b.size() + 255) & ~size_t(255));
    f[0x34 + i] = (uint8_t)(b.size() / 256);
    f.insert(f.end(), b.begin(), b.end());
  }
  return f;
}

Track NineSectors(int c, int n = 2) {
  Track t;
  for (int r = 0xC1; r <= 0xC9; r++)
    t.push_back({(uint8_t)c, 0, (uint8_t)r, (uint8_t)n, 0, 0,
                 std::vector<uint8_t>(128u << n, (uint8_t)(c + r))});
  return t;
}

class DiskImage : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostReset();
    FreeDriveSlots();
  }
  void TearDown() override {
    FreeDriveSlots();
    TestHostFailFileOpen(false);
  }
  int Insert(const std::vector<uint8_t>& file, int drive = 0) {
    TestHostPutFile("disc.dsk", file);
    return DriveSlotInsert(drive, 0, "disc.dsk");
  }
};

TEST_F(DiskImage, LayoutsAcceptedAndRefused) {
  std::vector<Track> two = {NineSectors(0), NineSectors(1)};
  std::vector<uint8_t> cut_track = Standard(two, 1, 0x1300);
  cut_track[256 + 0x1300] = 'X';  // the second block is not a track
  std::vector<uint8_t> bad_sides = Extended(two, 1);
  bad_sides[0x31] = 3;
  std::vector<uint8_t> short_sum = Extended(two, 1);
  short_sum[0x35]++;  // one more 256-byte unit than the file holds
  std::vector<uint8_t> too_small = Standard(two, 1, 0x1100);  // nine 512-byte sectors need 0x1300
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int ok;
  } cases[] = {
      {"standard, 2 tracks", Standard(two, 1, 0x1300), 1},
      {"standard, 1 track", Standard({NineSectors(0)}, 1, 0x1300), 0},
      {"extended, 1 track", Extended({NineSectors(0)}, 1), 1},
      {"extended, 2 sides", Extended(two, 2), 1},
      {"standard block not a track", cut_track, 0},
      {"three sides", bad_sides, 0},
      {"sizes past the file", short_sum, 0},
      {"standard block too small for its sectors", too_small, 0},
      {"neither signature", std::vector<uint8_t>(1024, 'M'), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Insert(c.file), c.ok) << c.what;
    EXPECT_EQ(GetDriveSlot(0)->flags & DRIVE_SLOT_IN_USE, (uint32_t)c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(GetDriveSlot(0)->kind, (uint32_t)DRIVE_KIND_MEMORY) << c.what;
    }
  }
  EXPECT_EQ(DriveSlotInsert(0, 0, "no such file.dsk"), 0);
}

TEST_F(DiskImage, ConversionPlacesSectorsAndSides) {
  // Double-sided standard: blocks alternate sides.
  std::vector<Track> t = {NineSectors(0), NineSectors(0), NineSectors(1), NineSectors(1)};
  for (Sector& s : t[1]) s.h = 1, s.data.assign(512, 0x55);
  ASSERT_EQ(Insert(Standard(t, 2, 0x1300)), 1);
  EXPECT_EQ(DriveSectorCount(0, 0, 1), 9);
  EXPECT_EQ(DriveSectorCount(0, 1, 0), 9);
  EXPECT_EQ(DriveSectorCount(0, 2, 0), 0);
  uint8_t buffer[8192];
  EXPECT_EQ(DriveReadSector(0, 0, 1, 3, buffer, 8192), 512u);
  EXPECT_EQ(buffer[0], 0x55);
  EXPECT_EQ(DriveReadSector(0, 1, 0, 8, buffer, 8192), 512u);
  EXPECT_EQ(buffer[511], (uint8_t)(1 + 0xC9));
  SectorId id;
  DriveSectorId(0, 1, 0, 9 + 2, &id);  // taken modulo the count
  EXPECT_EQ(id.r, 0xC3);
  EXPECT_EQ(id.c, 1);
  // Reading sector index 9 of a 9-sector track copies nothing.
  memset(buffer, 0xAA, 16);
  EXPECT_EQ(DriveReadSector(0, 1, 0, 9, buffer, 8192), 0u);
  EXPECT_EQ(buffer[0], 0xAA);
  EXPECT_EQ(DriveImageModified(0), 0);
  // Out-of-range tracks and sides read as empty.
  EXPECT_EQ(DriveSectorCount(0, 85, 0), 0);
  EXPECT_EQ(DriveSectorCount(0, -1, 0), 0);
  EXPECT_EQ(DriveSectorCount(0, 0, 2), 0);
  EXPECT_EQ(DriveSectorCount(1, 0, 0), 0);
}

TEST_F(DiskImage, StoredLengthsBoundEveryCopy) {
  // A weak sector stored three times (1536 bytes for N = 2) and a 10000-byte record of N = 6,
  // kept as the 8192 bytes of the largest sector.
  Track t;
  std::vector<uint8_t> weak(1536);
  for (size_t i = 0; i < weak.size(); i++) weak[i] = (uint8_t)(i / 512 + 1);
  t.push_back({0, 0, 1, 2, 0x20, 0x20, weak});
  t.push_back({0, 0, 2, 6, 0, 0, std::vector<uint8_t>(10000, 9)});
  t.push_back({0, 0, 3, 2, 0, 0, std::vector<uint8_t>(100, 7)});  // shorter than its size
  ASSERT_EQ(Insert(Extended({t}, 1)), 1);
  std::vector<uint8_t> buffer(8192 + 16, 0xEE);
  EXPECT_EQ(DriveReadSector(0, 0, 0, 0, buffer.data(), 512), 512u);
  EXPECT_EQ(buffer[511], 1);
  EXPECT_EQ(buffer[512], 0xEE);
  EXPECT_EQ(DriveReadSector(0, 0, 0, 1, buffer.data(), 8192), 8192u);
  EXPECT_EQ(buffer[8192], 0xEE);
  EXPECT_EQ(DriveReadSector(0, 0, 0, 2, buffer.data(), 512), 100u);
  std::vector<uint8_t> in(8192, 3);
  EXPECT_EQ(DriveWriteSector(0, 0, 0, 2, in.data(), 512), 100u);
  EXPECT_EQ(DriveImageModified(0), 1);
  // Saved again the stored lengths and status bytes come back as they were.
  ASSERT_EQ(DriveSaveImage(0), 1);
  const std::vector<uint8_t>* saved = TestHostGetFile("disc.dsk");
  ASSERT_NE(saved, nullptr);
  const uint8_t* r = saved->data() + 256 + 0x18;
  EXPECT_EQ(r[4], 0x20);
  EXPECT_EQ(r[6] | r[7] << 8, 1536);
  EXPECT_EQ(r[8 + 6] | r[8 + 7] << 8, 8192);
  EXPECT_EQ(r[16 + 6] | r[16 + 7] << 8, 100);
  EXPECT_EQ((*saved)[256 + 256 + 1536 + 8192], 3);
}

// A record's declared length is capped at its block's data area and at 8192 bytes: a file of
// 43 KB whose 29 records per track all declare 65535 bytes holds 29 x 768 bytes per track, not
// the 1.9 MB per track (306 MB in all) the words declare.
TEST_F(DiskImage, DeclaredLengthsAreCappedByTheBlock) {
  std::vector<Track> tracks;
  for (int c = 0; c < 42; c++) {
    Track t;
    for (int j = 0; j < 29; j++)
      t.push_back({(uint8_t)c, 0, (uint8_t)(0xC1 + j), 2, 0, 0, std::vector<uint8_t>()});
    t[0].data.assign(768, (uint8_t)c);  // a block of 256 + 768 bytes (size byte 4)
    tracks.push_back(t);
  }
  std::vector<uint8_t> file = Extended(tracks, 1);
  ASSERT_EQ(file.size(), 256u + 42 * 1024);
  for (int c = 0; c < 42; c++)
    for (int j = 0; j < 29; j++) {
      uint8_t* r = &file[256 + 1024 * c + 0x18 + 8 * j];
      r[6] = r[7] = 0xFF;
    }
  ASSERT_EQ(Insert(file), 1);
  std::vector<uint8_t> buffer(0x10000);
  uint64_t total = 0;
  for (int c = 0; c < 42; c++)
    for (int j = 0; j < 29; j++) total += DriveReadSector(0, c, 0, j, buffer.data(), 0x10000);
  EXPECT_EQ(total, 42u * 29 * 768);
  EXPECT_EQ(DriveReadSector(0, 41, 0, 0, buffer.data(), 0x10000), 768u);
  EXPECT_EQ(buffer[767], 41);

  // Declared lengths against one block's 12800-byte data area.
  const struct {
    uint32_t declared, stored;
  } cases[] = {{100, 100}, {6144, 6144}, {8192, 8192}, {8193, 8192}, {12800, 8192},
               {65535, 8192}};
  for (const auto& c : cases) {
    Track t = {{0, 0, 0xC1, 6, 0, 0, std::vector<uint8_t>(12800, 5)}};
    std::vector<uint8_t> one = Extended({t}, 1);
    one[256 + 0x18 + 6] = (uint8_t)c.declared, one[256 + 0x18 + 7] = (uint8_t)(c.declared >> 8);
    ASSERT_EQ(Insert(one), 1) << c.declared;
    EXPECT_EQ(DriveReadSector(0, 0, 0, 0, buffer.data(), 0x10000), c.stored) << c.declared;
  }
}

TEST_F(DiskImage, WriterEdgeCases) {
  // A track of nine 128-byte sectors is a block of 256 + 1280 bytes (size byte 6).
  ASSERT_EQ(DriveSlotInsert(0, 1, nullptr), 1);
  for (int r = 1; r <= 9; r++) DriveFormatSector(0, 0, 0, 0, 0, r, 0, 0xE5);
  EXPECT_EQ(DriveImageModified(0), 1);
  // Forty sectors formatted on track 1: 29 records and their data are written.
  for (int r = 0; r < 40; r++) DriveFormatSector(0, 1, 0, 1, 0, r, 0, r);
  EXPECT_EQ(DriveSectorCount(0, 1, 0), 40);
  ASSERT_EQ(DriveSaveImage(0), 1);
  const std::vector<uint8_t>* f = TestHostGetFile("newdisk.dsk");
  ASSERT_NE(f, nullptr) << "a blank disc without a name is saved as newdisk.dsk";
  EXPECT_EQ(memcmp(f->data(), "EXTENDED CPC DSK File\r\nDisk-Info\r\n", 34), 0);
  EXPECT_EQ(memcmp(f->data() + 0x22, "Orvane", 7), 0);
  EXPECT_EQ((*f)[0x30], 2);
  EXPECT_EQ((*f)[0x31], 1);
  EXPECT_EQ((*f)[0x34], 6);
  const size_t t1 = 256 + 6 * 256;
  EXPECT_EQ((*f)[0x35], (256 + 29 * 128 + 255) / 256);
  EXPECT_EQ((*f)[t1 + 0x15], 29);
  EXPECT_EQ((*f)[t1 + 0x10], 1);
  EXPECT_EQ((*f)[t1 + 0x16], 0x4A);
  EXPECT_EQ((*f)[t1 + 256 + 28 * 128], 28);
  EXPECT_EQ(f->size(), t1 + 256u * (*f)[0x35]);
  // A 64-sector format keeps 63.
  for (int r = 0; r < 70; r++) DriveFormatSector(0, 2, 1, 2, 1, r, 0, 0);
  EXPECT_EQ(DriveSectorCount(0, 2, 1), 63);
  // A track whose block does not fit the one-byte size (16 sectors of 4 KB): the save fails
  // and the file saved before stays as it was.
  const std::vector<uint8_t> before = *f;
  for (int r = 0; r < 16; r++) DriveFormatSector(0, 3, 0, 3, 0, r, 5, 0);
  EXPECT_EQ(DriveSaveImage(0), 0);
  EXPECT_EQ(*TestHostGetFile("newdisk.dsk"), before);
  // A clear empties the track; the save works again (side 1 now exists: two sides).
  DriveClearTrack(0, 3, 0);
  EXPECT_EQ(DriveSectorCount(0, 3, 0), 0);
  ASSERT_EQ(DriveSaveImage(0), 1);
  EXPECT_EQ((*TestHostGetFile("newdisk.dsk"))[0x31], 2);
  // A file that cannot be saved: 0, and the image stays in memory.
  TestHostFailFileOpen(true);
  EXPECT_EQ(DriveSaveImage(0), 0);
  EXPECT_EQ(DriveSectorCount(0, 1, 0), 40);
}

TEST_F(DiskImage, AbsentTrackStaysAbsent) {
  std::vector<Track> t;
  for (int i = 0; i < 10; i++) t.push_back(NineSectors(i));
  ASSERT_EQ(Insert(Extended(t, 1, 5)), 1);
  EXPECT_EQ(DriveSectorCount(0, 5, 0), 0);
  EXPECT_EQ(DriveSectorCount(0, 6, 0), 9);
  ASSERT_EQ(DriveSaveImage(0), 1);
  const std::vector<uint8_t>& f = *TestHostGetFile("disc.dsk");
  EXPECT_EQ(f[0x30], 10);
  EXPECT_EQ(f[0x34 + 5], 0);
  EXPECT_EQ(f[0x34 + 6], 19);
  EXPECT_EQ(f[0x34 + 9], 19);
  EXPECT_EQ(f.size(), 256u + 9 * 19 * 256);
  // The saved file loads again with the same contents.
  ASSERT_EQ(Insert(f, 1), 1);
  uint8_t buffer[512];
  DriveReadSector(1, 9, 0, 8, buffer, 512);
  EXPECT_EQ(buffer[0], (uint8_t)(9 + 0xC9));
  EXPECT_EQ(DriveSectorCount(1, 5, 0), 0);
}

// Counts past the 29 records of a header, lengths past the block and the file, and every
// truncation of small images: a refusal or absent data, never a read outside the file.
TEST_F(DiskImage, HostileCountsAndTruncations) {
  std::vector<Track> two = {NineSectors(0, 1), NineSectors(1, 1)};
  std::vector<uint8_t> std_file = Standard(two, 1, 0x0B00);
  std::vector<uint8_t> ext_file = Extended(two, 1);
  for (const std::vector<uint8_t>* file : {&std_file, &ext_file}) {
    for (size_t n = 0; n <= file->size(); n++) {
      std::vector<uint8_t> cut(file->begin(), file->begin() + n);
      uint8_t* exact = (uint8_t*)malloc(n ? n : 1);
      if (n) memcpy(exact, cut.data(), n);
      int kind = 0;
      BlankDiskImage* image = ConvertDiskFile(exact, (uint32_t)n, &kind);
      EXPECT_EQ(image != nullptr, n == file->size()) << n;
      FreeDiskImage(image);
      free(exact);
    }
  }
  // Sector count 255 in both layouts: at most 29 records are read.
  std::vector<uint8_t> many = Extended(two, 1);
  many[256 + 0x15] = 255;
  for (size_t j = 9; j < 29; j++) many[256 + 0x18 + 8 * j + 6] = 0xFF, many[256 + 0x18 + 8 * j + 7] = 0xFF;
  ASSERT_EQ(Insert(many), 1);
  EXPECT_EQ(DriveSectorCount(0, 0, 0), 29);
  std::vector<uint8_t> buffer(8192);
  // Declared 65535: the block's 2304-byte data area, the rest of it or the filler.
  EXPECT_EQ(DriveReadSector(0, 0, 0, 28, buffer.data(), 8192), 2304u);
  std::vector<uint8_t> many_std = Standard(two, 1, 0x0B00);
  many_std[256 + 0x15] = 255;
  many_std[256 + 0x14] = 0;  // 255 x 128 bytes is more than the block: refused
  EXPECT_EQ(Insert(many_std), 0);
  // The last block's stored lengths reach past the end of the file: data stops at the file.
  std::vector<uint8_t> long_last = Extended(two, 1);
  long_last[256 + 0x1300 + 0x18 + 8 * 8 + 7] = 0x40;
  ASSERT_EQ(Insert(long_last), 1);
  EXPECT_EQ(DriveSectorCount(0, 1, 0), 9);
  // Sector records of a standard image whose N is past the table: 6144 stored bytes each,
  // filled from the file only as far as it goes.
  std::vector<uint8_t> big_n = Standard(two, 1, 0x0B00);
  for (int j = 0; j < 9; j++) big_n[256 + 0x0B00 + 0x18 + 8 * j + 3] = 200;
  ASSERT_EQ(Insert(big_n), 1);
  EXPECT_EQ(DriveReadSector(0, 1, 0, 0, buffer.data(), 8192), 6144u);
  EXPECT_EQ(buffer[0], (uint8_t)(1 + 0xC1));
  EXPECT_EQ(buffer[0x0900 - 1], (uint8_t)(1 + 0xC9));
  EXPECT_EQ(buffer[0x0A00], 0xE5);  // past the end of the file: the filler
  EXPECT_EQ(DriveReadSector(0, 1, 0, 8, buffer.data(), 8192), 6144u);
  EXPECT_EQ(buffer[0], 0xE5);
  std::vector<uint8_t> zero_size = Standard(two, 1, 0x0B00);
  zero_size[0x32] = zero_size[0x33] = 0;
  EXPECT_EQ(Insert(zero_size), 0);
}

}  // namespace
