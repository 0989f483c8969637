// Interoperability with cpmtools and libdsk: reads the images that cpm_interop.sh made with
// dskform, mkfs.cpm, cpmcp and dsktrans at build time, and writes images of our own that the
// script's check step (vennkit_cpm_interop_check) then examines with fsck.cpm, cpmls, cpmcp
// and dskid.
#include <gtest/gtest.h>
#include <stdio.h>
#include <windows.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cpm_fs.h"
#include "vennkit.h"

#ifndef TARNBOX_INTEROP_DIR
#define TARNBOX_INTEROP_DIR "."
#endif

namespace {

// The C library's streams behind a stream_table (modes 1 read, 10 write and create).
void *f_open(void *, const void *name, int mode) {
  return fopen((const char *)name, (mode & 3) == 1 ? "rb" : "wb");
}
unsigned long f_read(void *, void *h, void *b, unsigned long n) { return (unsigned long)fread(b, 1, n, (FILE *)h); }
unsigned long f_write(void *, void *h, const void *b, unsigned long n) {
  return (unsigned long)fwrite(b, 1, n, (FILE *)h);
}
uint64_t f_tell(void *, void *h) { return (uint64_t)ftell((FILE *)h); }
long f_seek(void *, void *h, uint64_t o, int origin) { return fseek((FILE *)h, (long)o, origin) ? -1 : 0; }
int f_close(void *, void *h) { return fclose((FILE *)h); }
int f_error(void *, void *h) { return ferror((FILE *)h); }
stream_table stdio_files = {f_open, f_read, f_write, f_tell, f_seek, f_close, f_error, nullptr};

std::string path(const std::string &name) { return std::string(TARNBOX_INTEROP_DIR) + "/" + name; }

// What the check step reads is put in place whole: written under a fresh name of the same folder,
// then moved over the final name.  Two test runs in one build folder (one's check reading while
// the other's test writes) then only ever see complete files, which are the same in both runs.
std::string fresh_name() {
  char name[MAX_PATH];
  if (!GetTempFileNameA(TARNBOX_INTEROP_DIR, "vk", 0, name)) return std::string();
  return name;
}
bool publish(const std::string &fresh, const std::string &final_name) {
  if (MoveFileExA(fresh.c_str(), path(final_name).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileA(fresh.c_str());
  return false;
}
bool save_whole(cpm_directory *dir, const std::string &final_name, const stream_table *st) {
  std::string fresh = fresh_name();
  if (fresh.empty()) return false;
  if (cpm_save_stream(dir, fresh.c_str(), st) != 1) {
    DeleteFileA(fresh.c_str());
    return false;
  }
  return publish(fresh, final_name);
}

std::vector<uint8_t> slurp(const std::string &p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes bytes as a file of the interop folder, put in place whole.
bool write_whole(const std::string &final_name, const std::vector<uint8_t> &bytes) {
  std::string fresh = fresh_name();
  if (fresh.empty()) return false;
  FILE *f = fopen(fresh.c_str(), "wb");
  bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && fclose(f) != 0) ok = false;
  if (!ok) {
    DeleteFileA(fresh.c_str());
    return false;
  }
  return publish(fresh, final_name);
}

std::vector<uint8_t> numbered(size_t n, unsigned seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; i++) v[i] = (uint8_t)((i * 11 + seed * 17 + (i >> 10)) % 253);
  return v;
}

struct expected_file {
  std::string image, format;
  int user;
  std::string name;
  long size;
  int attrs;
  std::string source;
};

std::vector<expected_file> manifest() {
  std::vector<expected_file> v;
  std::ifstream in(path("manifest.txt"));
  expected_file e;
  while (in >> e.image >> e.format >> e.user >> e.name >> e.size >> e.attrs >> e.source) v.push_back(e);
  return v;
}

std::string listing_name(int user, const std::string &name) {
  return user ? std::to_string(user) + "/" + name : name;
}

std::vector<uint8_t> read_all(cpm_directory *dir, const std::string &name) {
  stream_table st;
  cpm_stream_table(dir, &st);
  std::vector<uint8_t> out;
  void *h = st.open(st.opaque, name.c_str(), 1);
  if (!h) return out;
  uint8_t buf[4096];
  unsigned long n;
  while ((n = st.read(st.opaque, h, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  st.close(st.opaque, h);
  return out;
}

TEST(CpmInterop, ImagesMadeByCpmtoolsListAndReadBack) {
  auto files = manifest();
  if (files.empty()) GTEST_SKIP() << "no fixtures in " << TARNBOX_INTEROP_DIR << " (cpmtools missing?)";
  std::map<std::string, std::vector<expected_file>> by_image;
  for (auto &f : files) by_image[f.image].push_back(f);
  EXPECT_EQ(5u, by_image.size());
  for (auto &img : by_image) {
    SCOPED_TRACE(img.first);
    cpm_directory *dir = cpm_open_stream(path(img.first).c_str(), &stdio_files, 0);
    ASSERT_TRUE(dir);
    std::set<std::string> want, got;
    for (auto &f : img.second) want.insert(listing_name(f.user, f.name));
    cpm_find_state fs;
    fs_info info;
    for (int r = cpm_find_first(&fs, dir, &info); r == 0; r = cpm_find_next(&fs, &info)) {
      if (std::string(info.name) == "SYSTEMTRACKS") continue;
      got.insert(info.name);
    }
    EXPECT_EQ(want, got);
    for (auto &f : img.second) {
      std::string n = listing_name(f.user, f.name);
      SCOPED_TRACE(n);
      cpm_file *cf = cpm_find_file(dir, n.c_str());
      ASSERT_TRUE(cf);
      // Sizes count whole 128-byte records.
      EXPECT_EQ((f.size + 127) / 128 * 128, cf->size);
      EXPECT_EQ(f.attrs, cf->attributes);
      auto data = read_all(dir, n);
      auto src = slurp(path(f.source));
      ASSERT_EQ((size_t)f.size, src.size());
      ASSERT_EQ((size_t)cf->size, data.size());
      EXPECT_TRUE(std::equal(src.begin(), src.end(), data.begin()));
    }
    EXPECT_EQ(0, cpm_check_integrity(dir) & (CPM_UNEVEN_TRACKS | CPM_BAD_NAMES));
    cpm_close(&dir);
  }
}

struct new_image {
  const char *file, *format;
  int tracks;
  const uint8_t *order;
};

void put(cpm_directory *dir, const std::string &name, const std::vector<uint8_t> &data, int attrs,
         size_t chunk) {
  stream_table st;
  cpm_stream_table(dir, &st);
  void *h = st.open(st.opaque, name.c_str(), 10);
  ASSERT_TRUE(h) << name;
  for (size_t done = 0; done < data.size(); done += chunk) {
    size_t n = std::min(chunk, data.size() - done);
    ASSERT_EQ(n, st.write(st.opaque, h, data.data() + done, (unsigned long)n));
  }
  if (attrs) cpm_set_attributes((cpm_stream *)h, attrs);
  st.close(st.opaque, h);
}

TEST(CpmInterop, WritesImagesForTheCheckStep) {
  auto files = manifest();
  if (files.empty()) GTEST_SKIP() << "no fixtures in " << TARNBOX_INTEROP_DIR << " (cpmtools missing?)";
  std::ostringstream written;
  const new_image images[] = {{"out_data.dsk", "cpcdata", 40, dsk_order_data},
                              {"out_sys.dsk", "cpcsys", 40, dsk_order_system},
                              {"out_sysseq.dsk", "cpcsys", 40, dsk_order_system_seq},
                              {"out_data42.dsk", "cpcdata42", 42, dsk_order_data}};
  std::vector<expected_file> set;
  for (auto &f : files)
    if (f.image == "in_cpcdata.dsk") set.push_back(f);
  ASSERT_FALSE(set.empty());
  for (auto &img : images) {
    cpm_directory *dir = cpm_open_directory(dsk_create(img.tracks, 9, 512, img.order), 0);
    ASSERT_TRUE(dir);
    for (auto &f : set) {
      // Different chunk sizes: whole files, copy-sized chunks, odd small ones.
      put(dir, listing_name(f.user, f.name), slurp(path(f.source)), f.attrs, f.size % 2 ? 1000 : 131072);
      written << img.file << ' ' << img.format << ' ' << f.user << ' ' << f.name << ' ' << f.size << ' '
              << f.attrs << ' ' << f.source << '\n';
    }
    ASSERT_TRUE(save_whole(dir, img.file, &stdio_files)) << img.file;
    cpm_close(&dir);
  }
  // An image of cpmtools changed by us: a file deleted, one renamed, one added in user 3.
  cpm_directory *dir = cpm_open_stream(path("in_cpcdata.dsk").c_str(), &stdio_files, 0);
  ASSERT_TRUE(dir);
  ASSERT_EQ(0, cpm_delete(dir, "S76800.BIN"));
  ASSERT_EQ(0, cpm_rename(dir, "S16384.BIN", "REN.BIN"));
  put(dir, "3/NEW.BIN", slurp(path("src/s76800")), 0, 131072);
  ASSERT_TRUE(save_whole(dir, "out_modified.dsk", &stdio_files));
  cpm_close(&dir);
  written << "out_modified.dsk cpcdata 0 REN.BIN 16384 0 src/s16384\n";
  written << "out_modified.dsk cpcdata 3 NEW.BIN 76800 0 src/s76800\n";
  // A 42-track data disk filled up: only the 40-track table's blocks are handed out, so
  // cpmtools' 40-track cpcdata format checks it clean and reads every file whole (the last
  // one as far as it was stored).  Files of at most 75K: cpmls -D lists no larger ones.
  {
    cpm_directory *full = cpm_open_directory(dsk_create(42, 9, 512, dsk_order_data), 0);
    ASSERT_TRUE(full);
    stream_table st;
    cpm_stream_table(full, &st);
    const size_t sizes[] = {76800, 76800, 40960};
    unsigned long total = 0;
    for (int i = 0; i < 3; i++) {
      std::vector<uint8_t> data = numbered(sizes[i], (unsigned)i + 1);
      std::string name = "FULL" + std::to_string(i) + ".BIN";
      void *h = st.open(st.opaque, name.c_str(), 10);
      ASSERT_TRUE(h) << name;
      unsigned long stored = st.write(st.opaque, h, data.data(), (unsigned long)data.size());
      st.close(st.opaque, h);
      total += stored;
      data.resize(stored);
      ASSERT_TRUE(write_whole("src/full42_" + std::to_string(i), data));
      written << "out_full42.dsk cpcdata 0 " << name << ' ' << stored << " 0 src/full42_" << i << '\n';
    }
    EXPECT_EQ(178u * 1024, total);
    ASSERT_TRUE(save_whole(full, "out_full42.dsk", &stdio_files));
    cpm_close(&full);
  }
  // A nearly full disk (3K free) whose 5K GAME.BIN is replaced by 7K through the copy routine,
  // the disk written back into the folder at release.
  {
    ASSERT_TRUE(write_whole("src/filler", numbered(170 * 1024, 2)));
    ASSERT_TRUE(write_whole("src/game5k", numbered(5 * 1024, 3)));
    ASSERT_TRUE(write_whole("src/game7k", numbered(7 * 1024, 4)));
    fs_context *ctx = fs_open_context(nullptr);
    ASSERT_TRUE(ctx);
    fs_system *folder = fs_native_ops.open(ctx, nullptr, (std::string("Z:") + TARNBOX_INTEROP_DIR).c_str(), 0, nullptr);
    ASSERT_TRUE(folder);
    fs_system *disk = fs_dsk_ops.open(ctx, folder, "out_replaced.dsk", 1, nullptr);
    ASSERT_TRUE(disk);
    EXPECT_TRUE(fs_copy_file(disk, folder, "FILLER.BIN", "src/filler", nullptr));
    EXPECT_TRUE(fs_copy_file(disk, folder, "GAME.BIN", "src/game5k", nullptr));
    EXPECT_TRUE(fs_copy_file(disk, folder, "GAME.BIN", "src/game7k", nullptr));
    const unsigned failures = fs_write_failures();
    disk->ops->release(&disk);
    EXPECT_EQ(failures, fs_write_failures());
    folder->ops->release(&folder);
    fs_close_context(&ctx);
    written << "out_replaced.dsk cpcdata 0 FILLER.BIN " << 170 * 1024 << " 0 src/filler\n";
    written << "out_replaced.dsk cpcdata 0 GAME.BIN " << 7 * 1024 << " 0 src/game7k\n";
  }
  // The list goes last, once every image it names is in place.
  std::string fresh = fresh_name();
  ASSERT_FALSE(fresh.empty());
  {
    std::ofstream out(fresh, std::ios::binary);
    out << written.str();
    ASSERT_TRUE(out.good());
  }
  ASSERT_TRUE(publish(fresh, "written.txt"));
}

// An image inside a zip archive opened for reading: readable through the chain, read-only,
// and nothing is written back into the archive.
TEST(CpmInterop, ImageInsideAZipOpenedForReading) {
  auto files = manifest();
  if (files.empty()) GTEST_SKIP() << "no fixtures in " << TARNBOX_INTEROP_DIR << " (cpmtools missing?)";
  fs_context *ctx = fs_open_context(nullptr);
  ASSERT_TRUE(ctx);
  fs_system *zip = fs_zip_ops.open(ctx, nullptr, path("game.zip").c_str(), 0, nullptr);
  ASSERT_TRUE(zip);
  fs_system *img = fs_dsk_ops.open(ctx, zip, "in_cpcdata.dsk", 0, nullptr);
  ASSERT_TRUE(img);
  EXPECT_NE(0, img->ops->is_readonly(img));
  EXPECT_EQ(nullptr, img->ops->open_file(img, "NEW.BIN", FS_MODE_MAKE, nullptr));
  EXPECT_EQ(-1, img->ops->make_dir(img, "3", -1));
  EXPECT_EQ(-1, img->ops->rename(img, "S1.BIN", "T1.BIN"));
  for (auto &f : files) {
    if (f.image != "in_cpcdata.dsk") continue;
    std::string n = listing_name(f.user, f.name);
    fs_file *file = img->ops->open_file(img, n.c_str(), FS_MODE_READ, nullptr);
    ASSERT_TRUE(file) << n;
    std::vector<uint8_t> data(200000);
    size_t got = file->ops->read(file, data.data(), data.size());
    file->ops->close(&file);
    auto src = slurp(path(f.source));
    EXPECT_EQ((src.size() + 127) / 128 * 128, got) << n;
    EXPECT_TRUE(std::equal(src.begin(), src.end(), data.begin())) << n;
  }
  img->ops->release(&img);
  zip->ops->release(&zip);
  fs_close_context(&ctx);
}

}  // namespace
