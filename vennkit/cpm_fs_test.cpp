// Tests of the CP/M layer over dsk_image: capacity, extents and record counts, sequential
// writes, full disks, user areas, names, rename/delete rules, integrity flags and the report.
#include "cpm_fs.h"

#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dsk_test_util.h"

namespace {

struct disk {
  cpm_directory *dir = nullptr;
  stream_table st;
  explicit disk(const uint8_t *order, int tracks = 40) {
    dir = cpm_open_directory(dsk_create(tracks, 9, 512, order), 1000);
    cpm_stream_table(dir, &st);
  }
  ~disk() { cpm_close(&dir); }
  // Writes the data with chunked write calls; returns the bytes stored.
  long put(const char *name, const std::vector<uint8_t> &data, size_t chunk = 0) {
    void *h = st.open(st.opaque, name, 10);
    if (!h) return -1;
    size_t done = 0;
    if (chunk == 0) chunk = data.size() ? data.size() : 1;
    while (done < data.size()) {
      size_t n = std::min(chunk, data.size() - done);
      unsigned long w = st.write(st.opaque, h, data.data() + done, (unsigned long)n);
      done += w;
      if (w < n) break;
    }
    st.close(st.opaque, h);
    return (long)done;
  }
  bool get(const char *name, std::vector<uint8_t> *out) {
    void *h = st.open(st.opaque, name, 1);
    if (!h) return false;
    out->clear();
    uint8_t buf[3000];
    unsigned long n;
    while ((n = st.read(st.opaque, h, buf, sizeof buf)) > 0) out->insert(out->end(), buf, buf + n);
    st.close(st.opaque, h);
    return true;
  }
  std::vector<std::string> names() {
    std::vector<std::string> v;
    cpm_find_state fs;
    fs_info info;
    for (int r = cpm_find_first(&fs, dir, &info); r == 0; r = cpm_find_next(&fs, &info))
      v.push_back(info.name);
    return v;
  }
  uint8_t *entry(int k) { return dir->entries[k]; }
};

std::vector<uint8_t> pattern(size_t n, unsigned seed = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; i++) v[i] = (uint8_t)((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
  return v;
}

cpm_directory *rescan(disk &d) {
  // Reopens the directory of the same image (the old directory gives up the image).
  dsk_image *img = d.dir->image;
  d.dir->image = dsk_create(1, 9, 512, dsk_order_data);
  cpm_close(&d.dir);
  d.dir = cpm_open_directory(img, 5);
  cpm_stream_table(d.dir, &d.st);
  return d.dir;
}

TEST(CpmCapacity, EmptyDataAndSystemDisks) {
  disk data(dsk_order_data);
  int64_t cap;
  EXPECT_EQ(178 * 1024, cpm_free_space(data.dir, &cap));
  EXPECT_EQ(178 * 1024, cap);
  EXPECT_EQ(64, data.dir->entry_count);
  EXPECT_TRUE(data.names().empty());

  disk sys(dsk_order_system);
  EXPECT_EQ(169 * 1024, cpm_free_space(sys.dir, &cap));
  EXPECT_EQ(169 * 1024, cap);
  ASSERT_EQ(std::vector<std::string>{"SYSTEMTRACKS"}, sys.names());
  EXPECT_EQ(9216, sys.dir->files->size);
  EXPECT_EQ(7, sys.dir->files->attributes);
  // The pseudo file reads the raw system tracks.
  dsk_track(sys.dir->image, 1)->sectors[8][511] = 0x77;
  std::vector<uint8_t> raw;
  ASSERT_TRUE(sys.get("SYSTEMTRACKS", &raw));
  ASSERT_EQ(9216u, raw.size());
  EXPECT_EQ(0x77, raw[9215]);
  EXPECT_EQ(0xE5, raw[0]);
}

TEST(CpmExtents, RecordCountsAndEntriesBySize) {
  struct {
    size_t size;
    int entries;
    int last_rc;
    int last_blocks;
  } cases[] = {{0, 1, 0, 0},        {1, 1, 1, 1},        {128, 1, 1, 1},       {15500, 1, 122, 16},
               {16384, 1, 0x80, 16}, {16385, 2, 1, 1},   {76800, 5, 0x58, 11}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.size);
    disk d(dsk_order_data);
    auto data = pattern(c.size);
    ASSERT_EQ((long)c.size, d.put("FILE.BIN", data));
    int used = 0;
    for (int k = 0; k < 64; k++) used += d.entry(k)[0] != 0xE5;
    ASSERT_EQ(c.entries, used);
    uint8_t *last = d.entry(c.entries - 1);
    EXPECT_EQ(c.entries - 1, last[12]);
    EXPECT_EQ(0, last[13]);
    EXPECT_EQ(c.last_rc, last[15]);
    int blocks = 0;
    for (int i = 0; i < 16; i++) blocks += last[16 + i] != 0;
    EXPECT_EQ(c.last_blocks, blocks);
    std::vector<uint8_t> back;
    ASSERT_TRUE(d.get("FILE.BIN", &back));
    size_t rounded = (c.size + 127) / 128 * 128;
    ASSERT_EQ(rounded, back.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
    for (size_t i = c.size; i < rounded; i++) EXPECT_EQ(0x1A, back[i]);
  }
}

TEST(CpmWrite, ChunkedWritesAreSequentialAndReopenedFilesReadTheSame) {
  for (size_t chunk : {size_t(131072), size_t(1000), size_t(1), size_t(100)}) {
    SCOPED_TRACE(chunk);
    disk d(dsk_order_data);
    size_t size = chunk == 1 ? 5000 : 150000;
    auto data = pattern(size, (unsigned)chunk);
    ASSERT_EQ((long)size, d.put("BIG.DAT", data, chunk));
    std::vector<uint8_t> back;
    ASSERT_TRUE(d.get("BIG.DAT", &back));
    ASSERT_EQ((size + 127) / 128 * 128, back.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
    // The directory and bitmap of a fresh scan agree with the written state.
    int64_t cap;
    int64_t free_before = cpm_free_space(d.dir, &cap);
    rescan(d);
    EXPECT_EQ(free_before, cpm_free_space(d.dir, &cap));
    ASSERT_TRUE(d.get("BIG.DAT", &back));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
  }
}

TEST(CpmWrite, UpdateOverwritesInPlaceAndCreateEmpties) {
  disk d(dsk_order_data);
  ASSERT_EQ(3000, d.put("A.BIN", pattern(3000)));
  void *h = d.st.open(d.st.opaque, "A.BIN", 4 | 2);
  ASSERT_TRUE(h);
  EXPECT_EQ(0, d.st.seek(d.st.opaque, h, 1000, 0));
  uint8_t x[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(10u, d.st.write(d.st.opaque, h, x, 10));
  EXPECT_EQ(0, d.st.seek(d.st.opaque, h, 5000, 0));  // origin 0 takes any value ...
  EXPECT_EQ(0u, d.st.write(d.st.opaque, h, x, 10));  // ... but a CP/M file has no holes
  d.st.close(d.st.opaque, h);
  std::vector<uint8_t> back;
  ASSERT_TRUE(d.get("A.BIN", &back));
  ASSERT_EQ(3072u, back.size());
  EXPECT_EQ(1, back[1000]);
  EXPECT_EQ(pattern(3000)[999], back[999]);
  ASSERT_EQ(20, d.put("A.BIN", pattern(20)));
  ASSERT_TRUE(d.get("A.BIN", &back));
  EXPECT_EQ(128u, back.size());
  int64_t cap;
  EXPECT_EQ(177 * 1024, cpm_free_space(d.dir, &cap));
}

TEST(CpmWrite, FullDiskAndFullDirectoryStopCleanly) {
  disk d(dsk_order_data);
  auto data = pattern(200000);
  EXPECT_EQ(178 * 1024, d.put("HUGE.BIN", data, 131072));
  int64_t cap;
  EXPECT_EQ(0, cpm_free_space(d.dir, &cap));
  std::vector<uint8_t> back;
  ASSERT_TRUE(d.get("HUGE.BIN", &back));
  ASSERT_EQ(178u * 1024, back.size());
  EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin()));
  EXPECT_EQ(0, d.put("MORE.BIN", pattern(10)));  // an entry, but no block
  EXPECT_EQ(0, cpm_delete(d.dir, "MORE.BIN"));

  disk e(dsk_order_data);
  for (int i = 0; i < 64; i++) {
    char n[16];
    snprintf(n, sizeof n, "F%02d", i);
    ASSERT_EQ(1, e.put(n, pattern(1)));
  }
  EXPECT_EQ(-1, e.put("ONEMORE", pattern(1)));  // no free entry: the open fails
  EXPECT_EQ(64u, e.names().size());
  // A file that needs a second entry when none is left keeps its first 16K.
  ASSERT_EQ(0, cpm_delete(e.dir, "F00"));
  EXPECT_EQ(16384, e.put("TWO", pattern(20000)));
}

// A disk of 42 tracks hands out and counts only the blocks of its format's table (data 0-179,
// system 0-170), as AMSDOS and cpmtools do; a file that a foreign writer put beyond still reads.
TEST(CpmCapacity, FortyTwoTrackDisksAllocateOnlyTheFormatsBlocks) {
  const struct {
    const uint8_t *order;
    int blocks;  // of the format's table
  } cases[] = {{dsk_order_data, 180}, {dsk_order_system, 171}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.blocks);
    disk d(c.order, 42);
    int64_t cap;
    EXPECT_EQ((c.blocks - 2) * 1024, cpm_free_space(d.dir, &cap));
    EXPECT_EQ((c.blocks - 2) * 1024, cap);
    EXPECT_EQ((c.blocks - 2) * 1024, d.put("HUGE.BIN", pattern(200000), 131072));
    EXPECT_EQ(0, cpm_free_space(d.dir, &cap));
    int highest = 0;
    for (int k = 0; k < d.dir->entry_count; k++) {
      if (d.entry(k)[0] == 0xE5) continue;
      for (int s = 0; s < 16; s++) highest = std::max(highest, (int)d.entry(k)[16 + s]);
    }
    EXPECT_EQ(c.blocks - 1, highest);
  }
  // FAR.BIN moved onto blocks 185 and 186 of the data disk's tracks 41 and 42.
  disk d(dsk_order_data, 42);
  ASSERT_EQ(2048, d.put("FAR.BIN", pattern(2048)));
  auto far = pattern(2048, 9);
  for (int i = 0; i < 2048; i++) {
    int o = 185 * 1024 + i;
    dsk_track(d.dir->image, o / 4608)->sectors[o % 4608 / 512][o % 512] = far[(size_t)i];
  }
  d.entry(0)[16] = 185;
  d.entry(0)[17] = 186;
  rescan(d);
  std::vector<uint8_t> back;
  ASSERT_TRUE(d.get("FAR.BIN", &back));
  EXPECT_EQ(far, back);
  int64_t cap;
  EXPECT_EQ(178 * 1024, cpm_free_space(d.dir, &cap));
}

// A disk of more than 256 blocks (18 sectors a track: 360) holds what one-byte block numbers
// can name; files filling it read back whole and nothing lands on another file's blocks.
TEST(CpmWrite, DisksLargerThanByteBlockNumbersStayConsistent) {
  const uint8_t order[18] = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9,
                             0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2};
  cpm_directory *dir = cpm_open_directory(dsk_create(40, 18, 512, order), 0);
  ASSERT_TRUE(dir);
  int64_t cap;
  EXPECT_EQ(254 * 1024, cpm_free_space(dir, &cap));
  EXPECT_EQ(254 * 1024, cap);
  stream_table st;
  cpm_stream_table(dir, &st);
  std::vector<std::vector<uint8_t>> files;
  for (int i = 0; i < 4; i++) {
    files.push_back(pattern(80000, (unsigned)i + 2));
    char n[16];
    snprintf(n, sizeof n, "F%d.BIN", i);
    void *h = st.open(st.opaque, n, 10);
    ASSERT_TRUE(h);
    unsigned long w = st.write(st.opaque, h, files[i].data(), 80000);
    st.close(st.opaque, h);
    EXPECT_EQ(i < 3 ? 80000u : 254u * 1024 - 3 * 80896, w) << n;
    files[i].resize(w);
  }
  for (int i = 0; i < 4; i++) {
    char n[16];
    snprintf(n, sizeof n, "F%d.BIN", i);
    void *h = st.open(st.opaque, n, 1);
    ASSERT_TRUE(h);
    std::vector<uint8_t> back(90000);
    back.resize(st.read(st.opaque, h, back.data(), 90000));
    st.close(st.opaque, h);
    ASSERT_GE(back.size(), files[i].size()) << n;
    EXPECT_TRUE(std::equal(files[i].begin(), files[i].end(), back.begin())) << n;
  }
  cpm_close(&dir);
}

TEST(CpmUsers, OtherUsersAreListedAndOpenedWithTheirPrefix) {
  disk d(dsk_order_data);
  ASSERT_EQ(100, d.put("3/GAME.BAS", pattern(100, 3)));
  ASSERT_EQ(100, d.put("GAME.BAS", pattern(100, 0)));
  ASSERT_EQ(100, d.put("15\\X", pattern(100, 15)));
  EXPECT_EQ(-1, d.put("16/X", pattern(1)));
  EXPECT_EQ((std::vector<std::string>{"3/GAME.BAS", "GAME.BAS", "15/X"}), d.names());
  EXPECT_EQ(3, d.entry(0)[0]);
  std::vector<uint8_t> u3, u0;
  ASSERT_TRUE(d.get("3/game.bas", &u3));
  ASSERT_TRUE(d.get("GAME.BAS", &u0));
  EXPECT_EQ(pattern(100, 3)[5], u3[5]);
  EXPECT_EQ(pattern(100, 0)[5], u0[5]);
  EXPECT_FALSE(d.get("X", &u0));
  EXPECT_TRUE(d.get("/3/GAME.BAS", &u3));  // relative to the root
  // A name that merely begins with digits is a user 0 name.
  ASSERT_EQ(5, d.put("123.BIN", pattern(5)));
  EXPECT_EQ(0, cpm_find_file(d.dir, "123.BIN")->user);
}

TEST(CpmNames, PackingAndPackedComparison) {
  struct {
    const char *in;
    const char *packed;
  } cases[] = {{"game.bas", "GAME    BAS"},  {"MUSICDATA1.BIN", "MUSICDATBIN"},
               {".profile", "        PRO"}, {"a b.c d", "AXB     CXD"},
               {"X..YZW.Q", "X       YZW"}, {"NOEXT", "NOEXT      "}};
  for (auto &c : cases) {
    uint8_t out[11];
    cpm_pack_name(c.in, 0, out);
    EXPECT_EQ(std::string(c.packed), std::string((char *)out, 11)) << c.in;
  }
  uint8_t out[11];
  cpm_pack_name("A.BAS", 1 | 2, out);
  EXPECT_EQ(('B' | 0x80), out[8]);
  EXPECT_EQ(('A' | 0x80), out[9]);

  // Two long names that pack alike are one file: the second write replaces the first instead
  // of leaving two entries of one name.
  disk d(dsk_order_data);
  ASSERT_EQ(10, d.put("MUSICDATA1.BIN", pattern(10, 1)));
  ASSERT_TRUE(cpm_find_file(d.dir, "MUSICDATA2.BIN"));
  ASSERT_EQ(20, d.put("MUSICDATA2.BIN", pattern(20, 2)));
  EXPECT_EQ(std::vector<std::string>{"MUSICDAT.BIN"}, d.names());
  int used = 0;
  for (int k = 0; k < 64; k++) used += d.entry(k)[0] != 0xE5;
  EXPECT_EQ(1, used);
}

TEST(CpmRename, RefusesExistingWildcardsAndSystemTracks) {
  disk d(dsk_order_system);
  ASSERT_EQ(10, d.put("A.BIN", pattern(10)));
  ASSERT_EQ(10, d.put("B.BIN", pattern(10)));
  EXPECT_EQ(-1, cpm_rename(d.dir, "A.BIN", "B.BIN"));
  EXPECT_EQ(-1, cpm_rename(d.dir, "A.BIN", "b.bin"));
  EXPECT_EQ(-1, cpm_rename(d.dir, "A.BIN", "C*.BIN"));
  EXPECT_EQ(-1, cpm_rename(d.dir, "A.BIN", "C?.BIN"));
  EXPECT_EQ(-1, cpm_rename(d.dir, "A.BIN", "X/C.BIN"));
  EXPECT_EQ(-1, cpm_rename(d.dir, "A.BIN", "16/C.BIN"));
  EXPECT_EQ(-1, cpm_rename(d.dir, "NONE.BIN", "C.BIN"));
  EXPECT_EQ(-1, cpm_rename(d.dir, "SYSTEMTRACKS", "C.BIN"));
  EXPECT_EQ(-1, cpm_delete(d.dir, "SYSTEMTRACKS"));
  EXPECT_EQ(nullptr, d.st.open(d.st.opaque, "SYSTEMTRACKS", 10));
  EXPECT_EQ(nullptr, d.st.open(d.st.opaque, "SYSTEMTRACKS", 4 | 2));
  EXPECT_FALSE(d.dir->dirty);
  EXPECT_EQ(0, cpm_rename(d.dir, "A.BIN", "a.bin"));  // same file, new case
  EXPECT_EQ(0, cpm_rename(d.dir, "A.BIN", "2/C.TXT"));
  EXPECT_TRUE(d.dir->dirty);
  EXPECT_EQ((std::vector<std::string>{"SYSTEMTRACKS", "2/C.TXT", "B.BIN"}), d.names());
  d.dir->read_only = 1;
  EXPECT_EQ(-1, cpm_rename(d.dir, "B.BIN", "D.BIN"));
  EXPECT_EQ(-1, cpm_delete(d.dir, "B.BIN"));
  EXPECT_EQ(nullptr, d.st.open(d.st.opaque, "B.BIN", 10));
  std::vector<uint8_t> back;
  EXPECT_TRUE(d.get("B.BIN", &back));
}

// Writes a raw directory entry into a fresh data disk.
void raw_entry(disk &d, int k, int user, const char *name11, int ex, int rc,
               std::vector<int> blocks) {
  uint8_t *e = d.entry(k);
  memset(e, 0, 32);
  e[0] = (uint8_t)user;
  memcpy(e + 1, name11, 11);
  e[12] = (uint8_t)ex;
  e[15] = (uint8_t)rc;
  for (size_t i = 0; i < blocks.size(); i++) e[16 + i] = (uint8_t)blocks[i];
}

TEST(CpmForeign, BadNamesStayRawEntriesOrderedAndRcZeroBlocksKept) {
  disk d(dsk_order_data);
  raw_entry(d, 0, 0, "FO*O    BIN", 0, 8, {2});
  raw_entry(d, 1, 0, "SPLIT   DAT", 1, 8, {4});      // second extent first in the directory
  raw_entry(d, 2, 0, "SPLIT   DAT", 0, 0x80, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
  raw_entry(d, 3, 0, "EMPTY   RC0", 0, 0, {3});       // RC 0, but block 3 is in use
  raw_entry(d, 4, 0x20, "LABEL      ", 0, 0, {30, 31}); // a label: its bytes are no blocks
  // Contents: block n holds the byte n.
  for (int b = 2; b < 32; b++) {
    std::vector<uint8_t> blk(1024, (uint8_t)b);
    int64_t off = (int64_t)b * 1024;
    for (int i = 0; i < 1024; i += 512) {
      int64_t o = off + i;
      memcpy(dsk_sector(dsk_track(d.dir->image, (int)(o / 4608)), (int)(o % 4608) / 512), blk.data(), 512);
    }
  }
  uint8_t before[32];
  memcpy(before, d.entry(0), 32);
  rescan(d);
  EXPECT_EQ((std::vector<std::string>{"FO_O.BIN", "SPLIT.DAT", "EMPTY.RC0"}), d.names());
  EXPECT_EQ(0, memcmp(before, d.entry(0), 32));  // raw bytes stay on disk
  std::vector<uint8_t> back;
  ASSERT_TRUE(d.get("FO_O.BIN", &back));
  EXPECT_EQ(1024u, back.size());
  ASSERT_TRUE(d.get("SPLIT.DAT", &back));
  ASSERT_EQ(16384u + 1024u, back.size());
  EXPECT_EQ(5, back[0]);
  EXPECT_EQ(4, back[16384]);
  EXPECT_TRUE(cpm_check_integrity(d.dir) & CPM_BAD_NAMES);
  // Block 3 (RC 0 entry) is not handed out again; 30 and 31 (label bytes) are free.
  ASSERT_EQ(10, d.put("NEW.BIN", pattern(10)));
  EXPECT_EQ(21, cpm_find_file(d.dir, "NEW.BIN")->extents[0][16]);
  int64_t cap;
  EXPECT_EQ((178 - 20) * 1024, cpm_free_space(d.dir, &cap));
}

TEST(CpmIntegrity, FlagsAndTexts) {
  struct {
    const char *name;
    bool bad;
  } names[] = {{"COM1.BAS", true}, {"COM10.BAS", false}, {"lpt2", true},   {"CON.TXT", true},
               {"PRN", true},      {"AUX.X", true},      {"NUL.BIN", true}, {"CONX.BIN", false},
               {"GAME.BAS", false}};
  for (auto &n : names) {
    disk d(dsk_order_data);
    ASSERT_EQ(1, d.put(n.name, pattern(1)));
    EXPECT_EQ(n.bad, (cpm_check_integrity(d.dir) & CPM_BAD_NAMES) != 0) << n.name;
  }
  disk big(dsk_order_data);
  ASSERT_EQ(76800, big.put("BIG", pattern(76800)));
  EXPECT_EQ(CPM_LARGE_FILES, cpm_check_integrity(big.dir));
  char text[96];
  cpm_integrity_text(7, text);
  EXPECT_STREQ("uneven tracksizes,bad/incompatible filename(s),large files", text);
  cpm_integrity_text(0, text);
  EXPECT_STREQ("", text);
  cpm_integrity_text(4, text);
  EXPECT_STREQ("large files", text);
}

std::string g_out;
int capture(void *, const char *fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  g_out += buf;
  return n;
}

TEST(CpmInfo, ReportTexts) {
  disk d(dsk_order_system);
  ASSERT_EQ(1000, d.put("A.BIN", pattern(1000)));
  ASSERT_EQ(10, d.put("4/LONGNAME.TXT", pattern(10)));
  g_out.clear();
  EXPECT_EQ(1, cpm_print_info(d.dir, nullptr, capture, nullptr));
  EXPECT_EQ("CP/M disk info:\n"
            "Tracks      : 40\n"
            "Systemtracks: 2\n"
            "Integrity   : \n"
            "Capacity    : 173056 bytes (169K)\n"
            "Bytes free  : 171008 bytes (167K)\n"
            "Files       : 3\n"
            "Track 0..39 : 0x1300 bytes\n",
            g_out);
  g_out.clear();
  EXPECT_EQ(1, cpm_print_info(d.dir, "*.*", capture, nullptr));
  EXPECT_EQ("CP/M Info:\n"
            "SYSTEMTRACKS    : Length =  9216\n"
            "A.BIN           : Length =  1024\n"
            "4/LONGNAME.TXT  : Length =   128\n",
            g_out);
  // Uneven tracks list every track.
  d.dir->image->tracks[3].size = 0x1200;
  g_out.clear();
  cpm_print_info(d.dir, nullptr, capture, nullptr);
  EXPECT_NE(std::string::npos, g_out.find("Integrity   : uneven tracksizes\n"));
  EXPECT_NE(std::string::npos, g_out.find("Track  3: 0x1200 bytes\nTrack  4: 0x1300 bytes\n"));
  d.dir->image->tracks[3].size = 0x1300;
}

TEST(CpmWrite, AbsentSectorGivesAShortCount) {
  disk d(dsk_order_data);
  // Block 2 is sectors 4 and 5 of track 0 (ids C5, C6); take sector 5 away.
  struct dsk_track *t0 = dsk_track(d.dir->image, 0);
  t0->sectors[5] = nullptr;
  EXPECT_EQ(512, d.put("A.BIN", pattern(3000)));
  std::vector<uint8_t> back;
  ASSERT_TRUE(d.get("A.BIN", &back));
  EXPECT_EQ(0u, back.size());  // only whole blocks are delivered
}

TEST(CpmAttributes, SetAndClearInEveryEntry) {
  disk d(dsk_order_data);
  ASSERT_EQ(20000, d.put("A.BIN", pattern(20000)));
  void *h = d.st.open(d.st.opaque, "A.BIN", 1);
  ASSERT_EQ(0, cpm_set_attributes((cpm_stream *)h, 1 | 4));
  EXPECT_EQ(7, cpm_find_file(d.dir, "A.BIN")->attributes);
  for (int k = 0; k < 2; k++) {
    EXPECT_TRUE(d.entry(k)[9] & 0x80);
    EXPECT_TRUE(d.entry(k)[10] & 0x80);
  }
  ASSERT_EQ(0, cpm_set_attributes((cpm_stream *)h, 0));
  EXPECT_EQ(0, d.entry(1)[9] & 0x80);
  d.st.close(d.st.opaque, h);
  EXPECT_TRUE(d.dir->dirty);
}

TEST(CpmStream, SeekBounds) {
  disk d(dsk_order_data);
  ASSERT_EQ(300, d.put("A", pattern(300)));
  void *h = d.st.open(d.st.opaque, "A", 1);
  EXPECT_EQ(0, d.st.seek(d.st.opaque, h, 0, 2));
  EXPECT_EQ(384u, d.st.tell(d.st.opaque, h));
  EXPECT_EQ(-1, d.st.seek(d.st.opaque, h, 1, 1));
  EXPECT_EQ(-1, d.st.seek(d.st.opaque, h, (uint64_t)-1000, 1));
  EXPECT_EQ(384u, d.st.tell(d.st.opaque, h));
  EXPECT_EQ(-1, d.st.seek(d.st.opaque, h, 0, 3));
  EXPECT_EQ(-1, d.st.seek(d.st.opaque, h, (uint64_t)-1, 0));
  EXPECT_EQ(384u, d.st.tell(d.st.opaque, h));
  EXPECT_EQ(0, d.st.seek(d.st.opaque, h, 10000, 0));
  uint8_t b[4];
  EXPECT_EQ(0u, d.st.read(d.st.opaque, h, b, 4));
  d.st.close(d.st.opaque, h);
  // A file open for writing: a position before the start is refused and the next write lands
  // where the stream was, leaving the directory as it should be.
  h = d.st.open(d.st.opaque, "A", 2);
  ASSERT_TRUE(h);
  EXPECT_EQ(-1, d.st.seek(d.st.opaque, h, (uint64_t)-20000, 0));
  EXPECT_EQ(0u, d.st.tell(d.st.opaque, h));
  EXPECT_EQ(4u, d.st.write(d.st.opaque, h, "WXYZ", 4));
  d.st.close(d.st.opaque, h);
  std::vector<uint8_t> back;
  ASSERT_TRUE(d.get("A", &back));
  ASSERT_EQ(384u, back.size());
  EXPECT_EQ(0, memcmp(back.data(), "WXYZ", 4));
  EXPECT_EQ(std::vector<std::string>{"A"}, d.names());
}

// A damaged entry may name block 1, the directory's second block (entries 32-63).  No file owns
// a directory block: reading skips it like block 0, and a write through such an entry takes a
// free block instead of putting file data over the directory.
TEST(CpmBlocks, EntryNamingADirectoryBlockNeitherReadsNorWritesTheDirectory) {
  disk d(dsk_order_data);
  ASSERT_EQ(2048, d.put("A.BIN", pattern(2048)));
  uint8_t *e = d.entry(0);
  ASSERT_EQ(0, e[0]);
  // Name block 1 in the first slot, in front of the file's two real blocks.
  ASSERT_NE(0, e[16]);
  ASSERT_NE(0, e[17]);
  ASSERT_EQ(0, e[18]);
  e[18] = e[17];
  e[17] = e[16];
  e[16] = 1;
  // Entries 32-63 are free; mark one so a write over them shows.
  uint8_t *marked = d.entry(40);
  ASSERT_EQ(0xE5, marked[0]);
  memset(marked + 1, 'Z', 11);

  std::vector<uint8_t> back;
  ASSERT_TRUE(d.get("A.BIN", &back));
  ASSERT_GE(back.size(), 2048u);
  EXPECT_TRUE(std::equal(back.begin(), back.begin() + 2048, pattern(2048).begin()))
      << "the read delivered directory bytes";

  void *h = d.st.open(d.st.opaque, "A.BIN", 4 | 2);
  ASSERT_TRUE(h);
  std::vector<uint8_t> x(1024, 0x77);
  EXPECT_EQ(1024u, d.st.write(d.st.opaque, h, x.data(), 1024));
  d.st.close(d.st.opaque, h);
  EXPECT_EQ(0xE5, marked[0]);
  for (int i = 1; i < 12; i++) EXPECT_EQ('Z', marked[i]) << "directory entry 40 byte " << i;
  EXPECT_NE(1, e[16]) << "the slot still names the directory block";
  EXPECT_GE(e[16], 2);
  for (int k = 32; k < 64; k++) {
    if (k == 40) continue;
    EXPECT_EQ(0xE5, d.entry(k)[0]) << "entry " << k;
  }
}

// An open stream points at its file's record: deleting the file, or creating it anew (which
// frees its entries and may drop the record), is refused until the stream is closed.
TEST(CpmOpenFiles, DeleteAndReplaceWaitForTheOpenStream) {
  disk d(dsk_order_data);
  ASSERT_EQ(3000, d.put("A.BIN", pattern(3000)));
  void *h = d.st.open(d.st.opaque, "A.BIN", 1);
  ASSERT_TRUE(h);
  EXPECT_EQ(-1, cpm_delete(d.dir, "A.BIN"));
  EXPECT_EQ(nullptr, d.st.open(d.st.opaque, "a.bin", 10));
  // The stream still reads the whole file.
  std::vector<uint8_t> buf(4000);
  EXPECT_EQ(3072u, d.st.read(d.st.opaque, h, buf.data(), 4000));
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 3000, pattern(3000).begin()));
  d.st.close(d.st.opaque, h);

  // Closed, the file can be replaced and then deleted; other files never were in the way.
  ASSERT_EQ(100, d.put("A.BIN", pattern(100, 2)));
  h = d.st.open(d.st.opaque, "B.BIN", 10);
  ASSERT_TRUE(h);
  EXPECT_EQ(0, cpm_delete(d.dir, "A.BIN"));
  d.st.close(d.st.opaque, h);
  EXPECT_EQ(std::vector<std::string>{"B.BIN"}, d.names());
}

}  // namespace
