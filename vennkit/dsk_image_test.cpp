// Tests of the DSK image layer: both readers, the writer's two forms, dsk_create, and a table
// of malformed images that must open without touching bytes outside any buffer.
#include "dsk_image.h"

#include <gtest/gtest.h>

#include "cpm_fs.h"
#include "dsk_test_util.h"

namespace {

dsk_image *load_bytes(const std::vector<uint8_t> &bytes) {
  static mem_files m;
  m.files["img"] = bytes;
  stream_table st = mem_table(&m);
  return dsk_load("img", &st);
}

std::vector<uint8_t> save_bytes(const dsk_image *img) {
  mem_files m;
  stream_table st = mem_table(&m);
  EXPECT_EQ(1, dsk_save(img, "out", &st));
  return m.files["out"];
}

std::vector<std::vector<uint8_t>> cpc_tracks(int count, int first_id) {
  std::vector<std::vector<uint8_t>> t;
  for (int i = 0; i < count; i++) t.push_back(make_track(i, cpc_sectors(first_id, i)));
  return t;
}

TEST(DskHeader, ClassifiesByFirstEightBytesAndStrictGeometry) {
  auto std_img = make_image(false, 40, {});
  auto ext_img = make_image(true, 40, {});
  EXPECT_EQ(0, dsk_check_header(std_img.data(), 1));
  EXPECT_EQ(1, dsk_check_header(ext_img.data(), 1));
  memcpy(std_img.data() + 8, "XXXX", 4);  // only the first eight bytes are compared
  EXPECT_EQ(0, dsk_check_header(std_img.data(), 1));
  auto two_sided = make_image(false, 40, {}, 2);
  EXPECT_EQ(-1, dsk_check_header(two_sided.data(), 1));
  EXPECT_EQ(0, dsk_check_header(two_sided.data(), 0));
  auto eighty = make_image(true, 80, {});
  EXPECT_EQ(-1, dsk_check_header(eighty.data(), 1));
  std::vector<uint8_t> junk(256, 'x');
  EXPECT_EQ(-1, dsk_check_header(junk.data(), 0));
}

TEST(DskRead, RefusesTwoSidedAndEightyTracksInBothReaders) {
  for (auto bytes : {make_image(false, 40, cpc_tracks(2, 0xC1), 2),
                     make_image(false, 80, cpc_tracks(2, 0xC1))}) {
    EXPECT_EQ(nullptr, load_bytes(bytes));
    EXPECT_EQ(nullptr, dsk_parse_buffer(bytes.data(), (int)bytes.size()));
  }
  std::vector<uint8_t> header_only = make_image(false, 40, {});
  EXPECT_EQ(nullptr, dsk_parse_buffer(header_only.data(), 256));  // 256 bytes or less
  header_only.resize(100);
  EXPECT_EQ(nullptr, load_bytes(header_only));
}

TEST(DskRead, ExtendedTrailingUnformattedTracksShortenTheCount) {
  auto tracks = cpc_tracks(3, 0xC1);
  auto bytes = make_image(true, 6, tracks, 1, -1, {0x13, 0x13, 0x13, 0, 0, 0});
  dsk_image *a = load_bytes(bytes);
  dsk_image *b = dsk_parse_buffer(bytes.data(), (int)bytes.size());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(3, a->track_count);
  EXPECT_EQ(3, b->track_count);
  dsk_free(a);
  EXPECT_EQ(bytes.data(), dsk_free(b));
}

TEST(DskRead, FirstSectorIdDecidesTheFormatDifferentlyPerReader) {
  // Track 0 lists 0xC6 first: the stream reader looks at the high nibble (data format), the
  // buffer parser at the whole id (no CP/M area).
  std::vector<test_sector> s;
  for (uint8_t id : dsk_order_data) s.push_back({id == 0xC1 ? 0xC6 : id == 0xC6 ? 0xC1 : id, 2, 0});
  std::vector<std::vector<uint8_t>> tracks = {make_track(0, s), make_track(1, cpc_sectors(0xC1, 0))};
  auto bytes = make_image(false, 2, tracks);
  dsk_image *a = load_bytes(bytes);
  dsk_image *b = dsk_parse_buffer(bytes.data(), (int)bytes.size());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(0, a->system_tracks);
  EXPECT_EQ(2, a->directory_blocks);
  EXPECT_EQ(2, b->system_tracks);  // every track is a system track
  EXPECT_EQ(0, b->directory_blocks);
  EXPECT_EQ(9, b->system_blocks);
  dsk_free(a);
  dsk_free(b);

  auto sys = make_image(false, 3, cpc_tracks(3, 0x41));
  dsk_image *c = dsk_parse_buffer(sys.data(), (int)sys.size());
  ASSERT_TRUE(c);
  EXPECT_EQ(2, c->system_tracks);
  EXPECT_EQ(9, c->system_blocks);
  dsk_free(c);
}

TEST(DskRead, TrackNumbersPlaceBlocksAndOutOfOrderBlocksAreDropped) {
  // Second block names track 5: stored as track 5.  A block beyond the count, one naming a
  // passed track and a repeat of a stored one are dropped.
  std::vector<std::vector<uint8_t>> tracks = {
      make_track(0, cpc_sectors(0xC1, 0x10)), make_track(5, cpc_sectors(0xC1, 0x15)),
      make_track(40, cpc_sectors(0xC1, 0x40)), make_track(2, cpc_sectors(0xC1, 0x12)),
      make_track(5, cpc_sectors(0xC1, 0x55)), make_track(9, cpc_sectors(0xC1, 0x19))};
  auto bytes = make_image(false, 10, tracks);
  dsk_image *img = load_bytes(bytes);
  ASSERT_TRUE(img);
  EXPECT_EQ(10, img->track_count);
  ASSERT_TRUE(dsk_track(img, 5)->data);
  EXPECT_EQ(0x15, dsk_sector(dsk_track(img, 5), 0)[0]);
  EXPECT_EQ(nullptr, dsk_track(img, 1)->data);
  EXPECT_EQ(nullptr, dsk_track(img, 2)->data);  // named a passed track
  // After track 5 the file's later blocks count from 6: "40" (beyond the count), "2" (passed)
  // and the repeated "5" are dropped, "9" is stored.
  ASSERT_TRUE(dsk_track(img, 9)->data);
  EXPECT_EQ(0x19, dsk_sector(dsk_track(img, 9), 8)[511]);
  EXPECT_EQ(nullptr, dsk_track(img, 8)->data);
  EXPECT_EQ(nullptr, dsk_track(img, 10));
  dsk_free(img);
}

TEST(DskCreate, DataFormatIsEmptyAndIndexedById) {
  dsk_image *img = dsk_create(40, 9, 512, dsk_order_data);
  ASSERT_TRUE(img);
  EXPECT_EQ(0, img->system_tracks);
  EXPECT_EQ(0, img->system_blocks);
  EXPECT_EQ(2, img->directory_blocks);
  EXPECT_EQ(1024, img->block_size);
  for (int t = 0; t < 40; t++) {
    struct dsk_track *tr = dsk_track(img, t);
    ASSERT_EQ(256 + 9 * 512, tr->size);
    EXPECT_EQ(t, tr->data[0x10]);
    EXPECT_EQ(2, tr->data[0x14]);
    EXPECT_EQ(9, tr->data[0x15]);
    EXPECT_EQ(0x4E, tr->data[0x16]);
    EXPECT_EQ(0xE5, tr->data[0x17]);
    for (int i = 256; i < tr->size; i++) ASSERT_EQ(0xE5, tr->data[i]);
    // Physical order C1 C6 C2 ...: sector pointer (id & 0x0F) - 1.
    for (int k = 0; k < 9; k++) {
      int id = dsk_order_data[k];
      EXPECT_EQ(tr->data + 256 + k * 512, dsk_sector(tr, (id & 0x0F) - 1));
    }
  }
  dsk_free(img);
  dsk_image *sys = dsk_create(40, 9, 512, dsk_order_system);
  ASSERT_TRUE(sys);
  EXPECT_EQ(2, sys->system_tracks);
  EXPECT_EQ(9, sys->system_blocks);
  dsk_free(sys);
  EXPECT_EQ(nullptr, dsk_create(40, 30, 512, dsk_order_data));
  EXPECT_EQ(nullptr, dsk_create(40, 9, 500, dsk_order_data));
}

TEST(DskWrite, UniformImagesUseTheStandardFormAndReadBackIdentically) {
  dsk_image *img = dsk_create(40, 9, 512, dsk_order_system_seq);
  dsk_track(img, 3)->data[300] = 0x42;
  auto bytes = save_bytes(img);
  ASSERT_EQ(256u + 40u * (256 + 4608), bytes.size());
  EXPECT_EQ(0, memcmp(bytes.data(), "MV - CPCEMU Disk-File\r\nDisk-Info\r\n", 34));
  EXPECT_EQ(40, bytes[0x30]);
  EXPECT_EQ(1, bytes[0x31]);
  EXPECT_EQ(0x00, bytes[0x32]);
  EXPECT_EQ(0x13, bytes[0x33]);
  dsk_image *back = load_bytes(bytes);
  ASSERT_TRUE(back);
  for (int t = 0; t < 40; t++)
    ASSERT_EQ(0, memcmp(img->tracks[t].data, back->tracks[t].data, (size_t)img->tracks[t].size));
  dsk_free(back);
  dsk_free(img);

  // An extended image with equal tracks becomes standard: only the header differs.
  auto ext = make_image(true, 3, cpc_tracks(3, 0xC1));
  dsk_image *e = load_bytes(ext);
  auto std_bytes = save_bytes(e);
  ASSERT_EQ(ext.size(), std_bytes.size());
  EXPECT_EQ(0, memcmp(ext.data() + 256, std_bytes.data() + 256, ext.size() - 256));
  EXPECT_EQ(0, dsk_check_header(std_bytes.data(), 1));
  dsk_free(e);
}

TEST(DskWrite, UnevenOrAbsentTracksUseTheExtendedForm) {
  std::vector<std::vector<uint8_t>> tracks = {make_track(0, cpc_sectors(0xC1, 1)),
                                              make_track(1, cpc_sectors(0xC1, 2)),
                                              make_track(2, {{0xC1, 2, 3}, {0xC2, 2, 3}})};
  // Block 2 of the file is stored as track 2; track 1 is unformatted, track 3 missing.
  dsk_image *img = load_bytes(make_image(true, 4, {tracks[0], tracks[2]}, 1, -1, {0x13, 0, 0x05}));
  ASSERT_TRUE(img);
  ASSERT_EQ(3, img->track_count);
  ASSERT_TRUE(img->tracks[2].data);
  auto out = save_bytes(img);
  EXPECT_EQ(1, dsk_check_header(out.data(), 1));
  EXPECT_EQ(0x13, out[0x34]);
  EXPECT_EQ(0, out[0x35]);
  EXPECT_EQ(0x05, out[0x36]);
  dsk_image *back = load_bytes(out);
  ASSERT_TRUE(back);
  EXPECT_EQ(nullptr, back->tracks[1].data);
  ASSERT_TRUE(back->tracks[2].data);
  EXPECT_EQ(3, dsk_sector(&back->tracks[2], 1)[0]);
  EXPECT_EQ(0, memcmp(img->tracks[0].data + 256, back->tracks[0].data + 256, 4608));
  dsk_free(back);

  // A stream that refuses bytes makes the save fail.
  mem_files m;
  m.short_writes_after = 1000;
  stream_table st = mem_table(&m);
  EXPECT_EQ(0, dsk_save(img, "out", &st));
  dsk_free(img);
}

// The close is where a buffered stream writes its last bytes (on a full disk a whole small
// image fails only there): a save whose close fails is not a save.
TEST(DskWrite, SaveFailsWhenTheCloseFails) {
  dsk_image *img = dsk_create(40, 9, 512, dsk_order_data);
  ASSERT_TRUE(img);
  mem_files m;
  stream_table st = mem_table(&m);
  EXPECT_EQ(1, dsk_save(img, "out", &st));
  m.fail_close = true;
  EXPECT_EQ(0, dsk_save(img, "out", &st));
  dsk_free(img);
}

// Malformed images: each must open (or be refused) without reading outside the bytes, keep what
// is sound and leave the rest absent.  Run under the native sanitizer build too.
struct malformed_case {
  const char *what;
  std::vector<uint8_t> bytes;
  int sound_track;    // a track that must still be present (-1: none)
  int absent_track;   // a track that must be absent (-1: none)
};

std::vector<malformed_case> malformed_cases() {
  std::vector<malformed_case> c;
  auto good = [](int n) { return make_track(n, cpc_sectors(0xC1, 0x11 * (n + 1))); };
  {
    // Sector count 40: only 29 list entries exist, and the block holds data for 9 sectors.
    std::vector<test_sector> s;
    for (int k = 0; k < 29; k++) s.push_back({0xC1 + k, 2, 7});
    auto t = make_track(1, s, 40);
    t.resize(256 + 9 * 512);
    c.push_back({"sector count over 29", make_image(true, 2, {good(0), t}, 1, -1, {0x13, 0x13}), 0, -1});
  }
  {
    std::vector<test_sector> s = cpc_sectors(0xC1, 7);
    s[3].n = 8;
    s[4].n = 255;
    c.push_back({"size codes 8 and 255", make_image(true, 2, {good(0), make_track(1, s)}), 0, -1});
  }
  {
    // The header says 0x1000 bytes per track, the sectors need 0x1300.
    auto t0 = good(0), t1 = good(1);
    t0.resize(0x1000);
    t1.resize(0x1000);
    c.push_back({"track blocks shorter than their sectors", make_image(false, 2, {t0, t1}), -1, -1});
  }
  {
    auto t1 = good(1);
    t1.resize(100);
    c.push_back({"extended track holding only its Track-Info",
                 make_image(true, 3, {good(0), t1, good(2)}, 1, -1, {0x13, 0x01, 0x13}), 2, -1});
  }
  {
    c.push_back({"standard track size below 256", make_image(false, 2, {good(0)}, 1, 100), -1, 0});
  }
  {
    c.push_back({"repeated and backward track numbers",
                 make_image(false, 4, {good(0), good(0), good(2), good(1)}), 2, -1});
  }
  {
    auto img = make_image(false, 3, {good(0), good(1), good(2)});
    img.resize(256 + 0x1300 + 0x1300 + 700);
    c.push_back({"buffer cut in mid-track", img, 1, 2});
  }
  {
    auto img = make_image(true, 3, {good(0), good(1), good(2)});
    img.resize(256 + 0x1300 + 10);
    c.push_back({"cut just after a track", img, 0, 1});
  }
  {
    std::vector<test_sector> s;
    for (int k = 0; k < 9; k++) s.push_back({0xC1 + k, 6, k});  // 8192-byte sectors
    c.push_back({"sectors far larger than the track",
                 make_image(true, 2, {good(0), make_track(1, s)}, 1, -1, {0x13, 0x13}), 0, -1});
  }
  {
    // Track 0 claims 128-byte sectors while track 1 holds 512-byte ones: the CP/M layer reads
    // with track 0's size and must not run past track 1's shorter sectors either way round.
    std::vector<test_sector> s;
    for (int k = 0; k < 9; k++) s.push_back({0xC1 + k, 0, 0});
    c.push_back({"mixed sector sizes", make_image(true, 2, {make_track(0, s, -1, 3), good(1)}), -1, -1});
  }
  return c;
}

int discard(void *, const char *, ...) { return 0; }

void exercise(dsk_image *img, const char *what) {
  // Touch every indexed byte and read every file through the CP/M layer.
  for (int t = 0; t < img->track_count; t++) {
    struct dsk_track *tr = dsk_track(img, t);
    for (int k = 0; k < DSK_MAX_SECTORS; k++) {
      uint8_t *p = dsk_sector(tr, k);
      if (!p) continue;
      unsigned sum = 0;
      for (int i = 0; i < tr->sector_bytes[k]; i++) sum += p[i];
      (void)sum;
      EXPECT_LE(p + tr->sector_bytes[k], tr->data + tr->size) << what;
    }
  }
}

TEST(DskMalformed, OpenWithoutOverrunsKeepingWhatIsSound) {
  for (auto &c : malformed_cases()) {
    SCOPED_TRACE(c.what);
    for (int reader = 0; reader < 2; reader++) {
      // The buffer reader gets an exact-size heap copy so that any overrun is caught.
      std::vector<uint8_t> copy = c.bytes;
      dsk_image *img = reader ? dsk_parse_buffer(copy.data(), (int)copy.size()) : load_bytes(c.bytes);
      ASSERT_TRUE(img) << "reader " << reader;
      exercise(img, c.what);
      if (c.sound_track >= 0) {
        ASSERT_TRUE(dsk_track(img, c.sound_track) && dsk_track(img, c.sound_track)->data);
        EXPECT_TRUE(dsk_sector(dsk_track(img, c.sound_track), 8));
      }
      if (c.absent_track >= 0 && dsk_track(img, c.absent_track)) {
        EXPECT_EQ(nullptr, dsk_track(img, c.absent_track)->data) << "reader " << reader;
      }
      cpm_directory *dir = cpm_open_directory(img, 0);
      ASSERT_TRUE(dir);
      stream_table st;
      cpm_stream_table(dir, &st);
      cpm_find_state fs;
      fs_info info;
      for (int r = cpm_find_first(&fs, dir, &info); r == 0; r = cpm_find_next(&fs, &info)) {
        void *h = st.open(st.opaque, info.name, 1);
        ASSERT_TRUE(h);
        uint8_t buf[4096];
        while (st.read(st.opaque, h, buf, sizeof buf) > 0) {
        }
        st.close(st.opaque, h);
      }
      // Writing a file into a damaged disk stays inside the bytes too.
      void *h = st.open(st.opaque, "NEW.BIN", 10);
      if (h) {
        std::vector<uint8_t> data(20000, 0x33);
        st.write(st.opaque, h, data.data(), (unsigned long)data.size());
        st.close(st.opaque, h);
      }
      cpm_print_info(dir, nullptr, discard, nullptr);
      auto out = save_bytes(img);
      EXPECT_GE(out.size(), 256u);
      if (reader)
        EXPECT_EQ(copy.data(), cpm_close_detach(&dir));
      else
        cpm_close(&dir);
    }
  }
}

TEST(DskMalformed, SectorCountIsClampedAndLargeCodesAreAbsent) {
  auto cases = malformed_cases();
  dsk_image *img = dsk_parse_buffer(cases[0].bytes.data(), (int)cases[0].bytes.size());
  ASSERT_TRUE(img);
  for (int k = 0; k < 9; k++) EXPECT_TRUE(dsk_sector(dsk_track(img, 1), k));
  for (int k = 9; k < 29; k++) EXPECT_EQ(nullptr, dsk_sector(dsk_track(img, 1), k));
  dsk_free(img);
  img = dsk_parse_buffer(cases[1].bytes.data(), (int)cases[1].bytes.size());
  ASSERT_TRUE(img);
  EXPECT_TRUE(dsk_sector(dsk_track(img, 1), 2));
  EXPECT_EQ(nullptr, dsk_sector(dsk_track(img, 1), 3));
  EXPECT_EQ(nullptr, dsk_sector(dsk_track(img, 1), 8));
  dsk_free(img);
  // Short blocks: the sectors that fit are there, the rest absent.
  img = dsk_parse_buffer(cases[2].bytes.data(), (int)cases[2].bytes.size());
  ASSERT_TRUE(img);
  EXPECT_TRUE(dsk_sector(dsk_track(img, 0), 6));  // 256 + 7 * 512 = 0xF00 fits in 0x1000
  EXPECT_EQ(nullptr, dsk_sector(dsk_track(img, 0), 7));
  dsk_free(img);
}

}  // namespace
