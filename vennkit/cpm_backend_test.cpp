// Tests of the disk-image backend (fs_dsk_ops) over a memory file system as its container:
// new images and write-back at release, user folders in listings and tree copies, chunked
// copies of large files, read-only containers, images over a buffer, and the report.
#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "cpm_fs.h"
#include "fs_test_util.h"
#include "vennkit.h"

namespace {

// Memory file systems with distinct names (a copy refuses a target whose full name lies
// inside the source's).
fs_system *mem_fs() {
  static int n;
  std::string name = "mem" + std::to_string(++n);
  return fs_mem_ops.open(nullptr, nullptr, name.c_str(), 0, nullptr);
}

bool put(fs_system *fs, const char *name, const std::vector<uint8_t> &data) {
  fs_file *f = fs->ops->open_file(fs, name, FS_MODE_MAKE, nullptr);
  if (!f) return false;
  size_t n = data.empty() ? 0 : f->ops->write(f, data.data(), data.size());
  f->ops->close(&f);
  return n == data.size();
}

bool get(fs_system *fs, const char *name, std::vector<uint8_t> *out) {
  fs_file *f = fs->ops->open_file(fs, name, FS_MODE_READ, nullptr);
  if (!f) return false;
  out->clear();
  uint8_t buf[5000];
  size_t n;
  while ((n = f->ops->read(f, buf, sizeof buf)) > 0) out->insert(out->end(), buf, buf + n);
  f->ops->close(&f);
  return true;
}

std::vector<uint8_t> pattern(size_t n, int seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; i++) v[i] = (uint8_t)(i * 13 + seed + (i >> 9));
  return v;
}

// A new image `image` of format `format` in the container holding one file of those bytes,
// written back as it is released; the image's own bytes in *bytes.
bool image_with_file(fs_system *container, const char *image, int format, const char *name,
                     const std::vector<uint8_t> &data, std::vector<uint8_t> *bytes) {
  fs_system *fs = fs_dsk_ops.open(nullptr, container, image, format, nullptr);
  if (!fs) return false;
  const bool put_ok = put(fs, name, data);
  fs->ops->release(&fs);
  return put_ok && get(container, image, bytes);
}

std::set<std::string> listing(fs_system *fs, const char *pattern_text) {
  std::set<std::string> names;
  fs_info info;
  fs_find *find = fs->ops->find_first(fs, pattern_text, &info);
  if (!find) return names;
  do {
    names.insert(std::string(info.name) + ((info.attributes & FS_ATTR_FOLDER) ? "/" : ""));
  } while (fs_find_next(find, &info) == 0);
  fs_find_close(&find);
  return names;
}

bool padded_equal(const std::vector<uint8_t> &data, const std::vector<uint8_t> &back) {
  return back.size() == (data.size() + 127) / 128 * 128 && std::equal(data.begin(), data.end(), back.begin());
}

TEST(DskBackend, NewImagesAreWrittenBackOnlyWhenChanged) {
  fs_system *mem = mem_fs();
  ASSERT_TRUE(mem);
  for (int kind = 1; kind <= 4; kind++) {
    std::string name = "new" + std::to_string(kind) + ".dsk";
    fs_system *fs = fs_dsk_ops.open(nullptr, mem, (name + "/ ").c_str(), kind, nullptr);
    ASSERT_TRUE(fs) << kind;
    EXPECT_STREQ(name.c_str(), fs->path);  // trailing separators and blanks removed
    EXPECT_EQ('/', fs->separator);
    fs->ops->release(&fs);
    EXPECT_EQ(nullptr, fs);
    EXPECT_EQ(-1, mem->ops->stat(mem, name.c_str(), nullptr)) << kind;
  }
  EXPECT_EQ(nullptr, fs_dsk_ops.open(nullptr, mem, "x.dsk", 5, nullptr));
  EXPECT_EQ(nullptr, fs_dsk_ops.open(nullptr, mem, "missing.dsk", 0, nullptr));

  fs_system *fs = fs_dsk_ops.open(nullptr, mem, "game.dsk", 2, nullptr);
  ASSERT_TRUE(fs);
  ASSERT_TRUE(put(fs, "GAME.BAS", pattern(3000, 1)));
  char vol[8];
  EXPECT_EQ(3, fs->ops->volume_name(fs, vol, sizeof vol));
  EXPECT_STREQ("dsk", vol);
  EXPECT_EQ(-1, fs->ops->free_space(fs, nullptr, nullptr));
  EXPECT_EQ(1, fs->ops->check(fs));
  fs->ops->release(&fs);
  fs_info info;
  ASSERT_EQ(0, mem->ops->stat(mem, "game.dsk", &info));
  EXPECT_EQ(256 + 42 * (256 + 9 * 512), info.size);

  fs = fs_dsk_ops.open(nullptr, mem, "game.dsk", 0, nullptr);
  ASSERT_TRUE(fs);
  std::vector<uint8_t> back;
  ASSERT_TRUE(get(fs, "game.bas", &back));
  EXPECT_TRUE(padded_equal(pattern(3000, 1), back));
  fs_file *f = fs->ops->open_file(fs, "GAME.BAS", FS_MODE_READ, nullptr);
  ASSERT_TRUE(f);
  char n[32];
  EXPECT_EQ(8, f->ops->name(f, n, sizeof n));
  EXPECT_STREQ("GAME.BAS", n);
  EXPECT_EQ(3072, f->ops->length(f));
  EXPECT_EQ(0, f->ops->eof(f));
  EXPECT_EQ(0, f->ops->stat(f, &info));
  EXPECT_EQ(3072, info.size);
  f->ops->close(&f);
  fs->ops->release(&fs);
  mem->ops->release(&mem);
}

TEST(DskBackend, UserAreasAreFoldersAndRoundTripThroughTreeCopies) {
  fs_system *mem = mem_fs();
  fs_system *fs = fs_dsk_ops.open(nullptr, mem, "a.dsk", 1, nullptr);
  ASSERT_TRUE(fs);
  EXPECT_EQ(0, fs->ops->make_dir(fs, "3", -1));
  EXPECT_EQ(0, fs->ops->make_dir(fs, "15/", -1));
  EXPECT_EQ(-1, fs->ops->make_dir(fs, "16", -1));
  EXPECT_EQ(-1, fs->ops->make_dir(fs, "abc", -1));
  ASSERT_TRUE(put(fs, "3/GAME.BAS", pattern(500, 3)));
  ASSERT_TRUE(put(fs, "GAME.BAS", pattern(700, 0)));
  ASSERT_TRUE(put(fs, "3/LOADER.BIN", pattern(20, 4)));
  EXPECT_EQ((std::set<std::string>{"3/", "GAME.BAS"}), listing(fs, "*.*"));
  EXPECT_EQ((std::set<std::string>{"GAME.BAS", "LOADER.BIN"}), listing(fs, "3/*.*"));
  fs_info info;
  ASSERT_EQ(0, fs->ops->stat(fs, "3", &info));
  EXPECT_TRUE(info.attributes & FS_ATTR_FOLDER);
  ASSERT_EQ(0, fs->ops->stat(fs, "", &info));
  EXPECT_EQ((uint32_t)FS_ATTR_FOLDER, info.attributes);
  ASSERT_EQ(0, fs->ops->stat(fs, "3/game.bas", &info));
  EXPECT_EQ(512, info.size);
  EXPECT_EQ(-1, fs->ops->stat(fs, "4", &info));

  // Out to a memory file system and back into a new image: user 3 survives.
  fs_system *out = mem_fs();
  ASSERT_TRUE(fs_copy_files(out, "", fs, "*.*", nullptr));
  std::vector<uint8_t> back;
  ASSERT_TRUE(get(out, "3/GAME.BAS", &back));
  EXPECT_TRUE(padded_equal(pattern(500, 3), back));
  fs_system *copy = fs_dsk_ops.open(nullptr, mem, "b.dsk", 1, nullptr);
  ASSERT_TRUE(fs_copy_files(copy, "", out, "*.*", nullptr));
  EXPECT_EQ((std::set<std::string>{"3/", "GAME.BAS"}), listing(copy, "*.*"));
  ASSERT_TRUE(get(copy, "3/LOADER.BIN", &back));
  EXPECT_EQ(128u, back.size());
  EXPECT_EQ(pattern(20, 4)[19], back[19]);
  copy->ops->release(&copy);
  out->ops->release(&out);
  fs->ops->release(&fs);
  mem->ops->release(&mem);
}

TEST(DskBackend, LargeFilesCopyInChunksWhole) {
  fs_system *mem = mem_fs();
  auto data = pattern(150000, 9);
  ASSERT_TRUE(put(mem, "BIG.DAT", data));
  fs_system *fs = fs_dsk_ops.open(nullptr, mem, "big.dsk", 1, nullptr);
  fs_transfer_options t;
  memset(&t, 0, sizeof t);
  t.buffer_size = 131072;
  ASSERT_TRUE(fs_copy_file(fs, mem, "BIG.DAT", "BIG.DAT", &t));
  std::vector<uint8_t> back;
  ASSERT_TRUE(get(fs, "BIG.DAT", &back));
  EXPECT_TRUE(padded_equal(data, back));
  fs->ops->release(&fs);
  mem->ops->release(&mem);
}

TEST(DskBackend, RenameRemoveAndTheChangeHook) {
  fs_system *mem = mem_fs();
  fs_system *fs = fs_dsk_ops.open(nullptr, mem, "c.dsk", 3, nullptr);
  std::vector<std::string> changes;
  fs->change_user = &changes;
  fs->on_change = [](fs_system *, const char *name, void *user) {
    ((std::vector<std::string> *)user)->push_back(name);
  };
  ASSERT_TRUE(put(fs, "A.BIN", pattern(10, 1)));
  ASSERT_TRUE(put(fs, "B.BIN", pattern(10, 2)));
  changes.clear();
  EXPECT_EQ(-1, fs->ops->rename(fs, "A.BIN", "B.BIN"));
  EXPECT_EQ(-1, fs->ops->rename(fs, "SYSTEMTRACKS", "C.BIN"));
  EXPECT_EQ(-1, fs->ops->remove(fs, "SYSTEMTRACKS", 0));
  EXPECT_EQ(nullptr, fs->ops->open_file(fs, "SYSTEMTRACKS", FS_MODE_MAKE, nullptr));
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(0, fs->ops->rename(fs, "A.BIN", "C.BIN"));
  EXPECT_EQ(0, fs->ops->remove(fs, "B.BIN", 0));
  EXPECT_EQ((std::vector<std::string>{"A.BIN", "C.BIN", "B.BIN"}), changes);
  EXPECT_EQ((std::set<std::string>{"SYSTEMTRACKS", "C.BIN"}), listing(fs, "*.*"));
  fs->ops->release(&fs);
  // Rename and delete alone (no file opened for writing) still write the image back.
  fs = fs_dsk_ops.open(nullptr, mem, "c.dsk", 0, nullptr);
  ASSERT_TRUE(fs);
  EXPECT_EQ(0, fs->ops->rename(fs, "C.BIN", "D.BIN"));
  fs->ops->release(&fs);
  fs = fs_dsk_ops.open(nullptr, mem, "c.dsk", 0, nullptr);
  EXPECT_EQ((std::set<std::string>{"SYSTEMTRACKS", "D.BIN"}), listing(fs, "*.*"));
  fs->ops->release(&fs);
  mem->ops->release(&mem);
}

// A container that answers read-only and otherwise behaves as the memory file system.
fs_system_ops readonly_mem_ops;
int always_readonly(fs_system *) { return 1; }

TEST(DskBackend, ReadOnlyContainersRefuseWrites) {
  fs_system *mem = mem_fs();
  std::vector<uint8_t> before;
  ASSERT_TRUE(image_with_file(mem, "d.dsk", 1, "KEEP.BIN", pattern(100, 5), &before));

  readonly_mem_ops = fs_mem_ops;
  readonly_mem_ops.is_readonly = always_readonly;
  const fs_system_ops *saved = mem->ops;
  mem->ops = &readonly_mem_ops;
  fs_system *fs = fs_dsk_ops.open(nullptr, mem, "d.dsk", 0, nullptr);
  ASSERT_TRUE(fs);
  EXPECT_NE(0, fs->ops->is_readonly(fs));
  EXPECT_EQ(nullptr, fs->ops->open_file(fs, "NEW.BIN", FS_MODE_MAKE, nullptr));
  EXPECT_EQ(nullptr, fs->ops->open_file(fs, "KEEP.BIN", FS_MODE_WRITE | FS_MODE_EXISTING, nullptr));
  EXPECT_EQ(-1, fs->ops->make_dir(fs, "3", -1));
  EXPECT_EQ(-1, fs->ops->rename(fs, "KEEP.BIN", "X.BIN"));
  EXPECT_EQ(-1, fs->ops->remove(fs, "KEEP.BIN", 0));
  std::vector<uint8_t> back;
  EXPECT_TRUE(get(fs, "KEEP.BIN", &back));
  fs->ops->release(&fs);
  mem->ops = saved;
  std::vector<uint8_t> after;
  ASSERT_TRUE(get(mem, "d.dsk", &after));
  EXPECT_EQ(before, after);
  mem->ops->release(&mem);
}

TEST(DskBackend, ImagesOverABufferStayWritableAndDetachGivesTheBytesBack) {
  fs_system *mem = mem_fs();
  std::vector<uint8_t> image;
  ASSERT_TRUE(image_with_file(mem, "e.dsk", 4, "X.BIN", pattern(1000, 7), &image));
  mem->ops->release(&mem);

  uint8_t *bytes = (uint8_t *)malloc(image.size());
  memcpy(bytes, image.data(), image.size());
  fs_system *fs = fs_dsk_ops.open_buffer(nullptr, bytes, image.size());
  ASSERT_TRUE(fs);
  EXPECT_STREQ("MEMORY", fs->path);
  EXPECT_EQ(nullptr, fs->container);
  EXPECT_EQ(0, fs->ops->is_readonly(fs));
  ASSERT_TRUE(put(fs, "Y.BIN", pattern(10, 8)));
  EXPECT_EQ((std::set<std::string>{"SYSTEMTRACKS", "X.BIN", "Y.BIN"}), listing(fs, "*.*"));
  EXPECT_EQ(bytes, fs->ops->detach(&fs));
  EXPECT_EQ(nullptr, fs);
  free(bytes);

  std::vector<uint8_t> junk(300, 'x');
  EXPECT_EQ(nullptr, fs_dsk_ops.open_buffer(nullptr, junk.data(), junk.size()));
}

// An image whose bytes end before every track its header lists (a write that broke off) still
// opens, with the tracks past the end absent, and says it was cut short; a whole image, with
// bytes after its tracks or not, does not.  Read from a container and from a buffer alike.
TEST(DskBackend, AnImageCutShortSaysSo) {
  fs_system *mem = mem_fs();
  std::vector<uint8_t> whole;
  ASSERT_TRUE(image_with_file(mem, "whole.dsk", 1, "GAME.BAS", pattern(3000, 2), &whole));
  ASSERT_EQ(256u + 40 * (256 + 9 * 512), whole.size());
  std::vector<uint8_t> longer = whole;
  longer.push_back('x');
  const struct {
    const char *what;
    size_t size;  // the first bytes of the whole image, or more
    int cut;
  } cases[] = {
      {"whole", whole.size(), 0},
      {"a byte more", longer.size(), 0},
      {"a byte short", whole.size() - 1, 1},
      {"at a track's end", 256 + 3 * (256 + 9 * 512), 1},
      {"inside a track", 20000, 1},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    const std::vector<uint8_t> bytes(longer.begin(), longer.begin() + k.size);
    ASSERT_TRUE(put(mem, "image.dsk", bytes));
    fs_system *fs = fs_dsk_ops.open(nullptr, mem, "image.dsk", 0, nullptr);
    ASSERT_TRUE(fs);
    EXPECT_EQ(k.cut, fs_dsk_cut_short(fs));
    fs->ops->release(&fs);
    uint8_t *copy = (uint8_t *)malloc(bytes.size());
    memcpy(copy, bytes.data(), bytes.size());
    fs = fs_dsk_ops.open_buffer(nullptr, copy, bytes.size());
    ASSERT_TRUE(fs);
    EXPECT_EQ(k.cut, fs_dsk_cut_short(fs)) << "over a buffer";
    EXPECT_EQ(copy, fs->ops->detach(&fs));
    free(copy);
  }
  EXPECT_EQ(-1, fs_dsk_cut_short(mem)) << "no disk image";
  EXPECT_EQ(-1, fs_dsk_cut_short(nullptr));
  mem->ops->release(&mem);
}

TEST(DskBackend, PrintInfoGoesToTheOutputFile) {
  fs_system *mem = mem_fs();
  fs_system *fs = fs_dsk_ops.open(nullptr, mem, "f.dsk", 1, nullptr);
  ASSERT_TRUE(put(fs, "A.BIN", pattern(10, 1)));
  fs_file *out = mem->ops->open_file(mem, "report.txt", FS_MODE_MAKE, nullptr);
  ASSERT_TRUE(out);
  EXPECT_EQ(1, fs->ops->print_info(fs, nullptr, out));
  EXPECT_EQ(1, fs->ops->print_info(fs, "*.*", out));
  out->ops->close(&out);
  std::vector<uint8_t> text;
  ASSERT_TRUE(get(mem, "report.txt", &text));
  std::string s(text.begin(), text.end());
  EXPECT_EQ(0u, s.find("CP/M disk info:\nTracks      : 40\nSystemtracks: 0\n"));
  EXPECT_NE(std::string::npos, s.find("Capacity    : 182272 bytes (178K)\n"));
  EXPECT_NE(std::string::npos, s.find("CP/M Info:\nA.BIN           : Length =   128\n"));
  fs->ops->release(&fs);
  mem->ops->release(&mem);
}

}  // namespace

namespace {

// A name too long for a path is refused rather than cut: the cut name is another file, which
// release would overwrite with the new image.
TEST(DskBackend, NamesTooLongForAPathAreRefused) {
  fs_system *mem = mem_fs();
  ASSERT_TRUE(mem);
  std::string cut(FS_PATH_MAX - 1, 'a');
  ASSERT_TRUE(put(mem, cut.c_str(), pattern(100, 3)));
  std::string longer = cut + "b.dsk";
  for (int kind : {0, 1, 3}) EXPECT_EQ(nullptr, fs_dsk_ops.open(nullptr, mem, longer.c_str(), kind, nullptr)) << kind;
  std::vector<uint8_t> back;
  ASSERT_TRUE(get(mem, cut.c_str(), &back));
  EXPECT_EQ(pattern(100, 3), back);
  mem->ops->release(&mem);
}

TEST(DskBackend, ReadOnlyImageFileInANativeFolder) {
  fs_context *ctx = fs_open_context(nullptr);
  ASSERT_TRUE(ctx);
  fs_system *root = ctx->root;
  const char *name = "dsk_backend_readonly.dsk";
  fs_system *fs = fs_dsk_ops.open(ctx, nullptr, name, 1, nullptr);
  ASSERT_TRUE(fs);
  EXPECT_EQ(root, fs->container);
  ASSERT_TRUE(put(fs, "A.BIN", pattern(300, 1)));
  fs->ops->release(&fs);
  fs_info info;
  ASSERT_EQ(0, root->ops->stat(root, name, &info));
  ASSERT_EQ(0, root->ops->set_attributes(root, name, FS_ATTR_READONLY));

  fs = fs_dsk_ops.open(ctx, nullptr, name, 0, nullptr);
  ASSERT_TRUE(fs);
  EXPECT_NE(0, fs->ops->is_readonly(fs));
  EXPECT_EQ(nullptr, fs->ops->open_file(fs, "B.BIN", FS_MODE_MAKE, nullptr));
  EXPECT_EQ(-1, fs->ops->remove(fs, "A.BIN", 0));
  fs_info a;
  ASSERT_EQ(0, fs->ops->stat(fs, "A.BIN", &a));
  EXPECT_EQ(info.written, a.written);  // every file carries the image file's write time
  std::vector<uint8_t> back;
  ASSERT_TRUE(get(fs, "A.BIN", &back));
  EXPECT_TRUE(padded_equal(pattern(300, 1), back));
  fs->ops->release(&fs);

  EXPECT_EQ(0, root->ops->set_attributes(root, name, FS_ATTR_NORMAL));
  EXPECT_EQ(0, root->ops->remove(root, name, 0));
  fs_close_context(&ctx);
}

// In a native folder the image is written to a scratch file beside it (a name of its own: a
// user's GAME.DSK.tmp is left alone), which then replaces it.  A write-back that cannot
// complete leaves the old image whole and no scratch file, and is counted for whoever released
// the image; one whose replacement fails (another program holds the image open) keeps the new
// image beside the old one, under the name the note gives.
TEST(DskBackend, WriteBackInAFolderReplacesTheImageWholeOrReportsTheFailure) {
  vktest::TempDir dir;
  ASSERT_TRUE(dir.fs);
  fs_system *folder = dir.fs;
  const std::string image = dir.at("GAME.DSK");
  const std::string user_tmp = dir.at("GAME.DSK.tmp");
  fs_system *fs = fs_dsk_ops.open(vktest::ctx(), folder, "GAME.DSK", 1, nullptr);
  ASSERT_TRUE(fs);
  ASSERT_TRUE(put(fs, "A.BIN", pattern(3000, 1)));
  FILE *mine = fopen(user_tmp.c_str(), "wb");
  ASSERT_TRUE(mine);
  fputs("the user's own file", mine);
  fclose(mine);
  unsigned failures = fs_write_failures();
  fs->ops->release(&fs);
  EXPECT_EQ(failures, fs_write_failures());
  EXPECT_EQ("the user's own file", vktest::file_bytes(user_tmp));
  ASSERT_TRUE(DeleteFileA(user_tmp.c_str()));
  EXPECT_EQ(std::vector<std::string>{"GAME.DSK"}, vktest::names_in(dir.at("*")));

  enum { full_disk, read_only, held } blockers[] = {full_disk, read_only, held};
  const char *what[] = {"a full disk where the scratch file goes", "an image made read-only while it is open",
                        "the image held open by another program"};
  for (auto b : blockers) {
    SCOPED_TRACE(what[b]);
    fs = fs_dsk_ops.open(vktest::ctx(), folder, "GAME.DSK", 0, nullptr);
    ASSERT_TRUE(fs);
    ASSERT_TRUE(put(fs, "B.BIN", pattern(500, 2)));
    const std::string link = b == full_disk ? vktest::next_scratch_name(image) : std::string();
    if (b == full_disk) {
      ASSERT_TRUE(vktest::link_to_full_device(link)) << "no link to the full device";
    }
    if (b == read_only) SetFileAttributesA(image.c_str(), FILE_ATTRIBUTE_READONLY);
    failures = fs_write_failures();
    {
      vktest::Holder holder(b == held ? image : std::string(), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
      ASSERT_EQ(b == held, holder.held());
      fs->ops->release(&fs);
    }
    EXPECT_NE(failures, fs_write_failures());
    SetFileAttributesA(image.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (b == full_disk) {
      EXPECT_TRUE(vktest::remove_host_file(link));
    }
    std::vector<std::string> names = vktest::names_in(dir.at("*"));
    if (b == held) {
      ASSERT_EQ(2u, names.size());
      EXPECT_EQ(image + " is not replaced; the new file is kept as " + dir.at(names[1].c_str()),
                std::string(fs_replace_note()));
      fs_system *kept = fs_dsk_ops.open(vktest::ctx(), folder, names[1].c_str(), 0, nullptr);
      ASSERT_TRUE(kept);
      EXPECT_EQ((std::set<std::string>{"A.BIN", "B.BIN"}), listing(kept, "*"));
      kept->ops->release(&kept);
      ASSERT_TRUE(DeleteFileA(dir.at(names[1].c_str()).c_str()));
    } else {
      EXPECT_EQ(std::vector<std::string>{"GAME.DSK"}, names);
    }
    fs = fs_dsk_ops.open(vktest::ctx(), folder, "GAME.DSK", 0, nullptr);
    ASSERT_TRUE(fs);
    EXPECT_EQ(std::set<std::string>{"A.BIN"}, listing(fs, "*"));
    std::vector<uint8_t> back;
    ASSERT_TRUE(get(fs, "A.BIN", &back));
    EXPECT_TRUE(padded_equal(pattern(3000, 1), back));
    fs->ops->release(&fs);
  }
}

// An image that another program changed after a session opened it is not written over at
// that session's release: the write-back fails (counted, the note says why and where the
// session's image is kept) and the file keeps the other program's bytes, whether a second
// session wrote its B.TXT back (a new file moved into place, the same size) or a program
// rewrote the file in place, also within one step of the file system's clock (the same size
// and, put back, the same write time: only the bytes differ).
TEST(DskBackend, WriteBackKeepsAnImageChangedSinceItWasOpened) {
  const struct {
    const char *what;
    bool in_place, same_time;
  } kCases[] = {{"a second session wrote B.TXT back", false, false},
                {"another program rewrote the file in place", true, false},
                {"another program rewrote the file within one clock step", true, true}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    vktest::TempDir dir;
    ASSERT_TRUE(dir.fs);
    const std::string image = dir.at("GAME.DSK");
    fs_system *fs = fs_dsk_ops.open(vktest::ctx(), dir.fs, "GAME.DSK", 1, nullptr);
    ASSERT_TRUE(fs);
    ASSERT_TRUE(put(fs, "A.TXT", pattern(3000, 1)));
    fs->ops->release(&fs);

    fs_system *first = fs_dsk_ops.open(vktest::ctx(), dir.fs, "GAME.DSK", 0, nullptr);
    ASSERT_TRUE(first);
    unsigned failures = fs_write_failures();
    if (c.in_place) {
      // The other image is made beside it and its bytes written over the image's own.
      fs_system *other = fs_dsk_ops.open(vktest::ctx(), dir.fs, "OTHER.DSK", 1, nullptr);
      ASSERT_TRUE(other);
      ASSERT_TRUE(put(other, "A.TXT", pattern(3000, 1)));
      ASSERT_TRUE(put(other, "B.TXT", pattern(700, 2)));
      other->ops->release(&other);
      const std::string bytes = vktest::file_bytes(dir.at("OTHER.DSK"));
      ASSERT_TRUE(DeleteFileA(dir.at("OTHER.DSK").c_str()));
      ASSERT_EQ(vktest::file_bytes(image).size(), bytes.size());
      FILETIME was;
      HANDLE h = CreateFileA(image.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, h);
      ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &was));
      CloseHandle(h);
      Sleep(50);  // past the file system's clock step
      FILE *f = fopen(image.c_str(), "r+b");
      ASSERT_TRUE(f);
      ASSERT_EQ(bytes.size(), fwrite(bytes.data(), 1, bytes.size(), f));
      ASSERT_EQ(0, fclose(f));
      if (c.same_time) {
        h = CreateFileA(image.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &was));
        CloseHandle(h);
      }
    } else {
      fs_system *second = fs_dsk_ops.open(vktest::ctx(), dir.fs, "GAME.DSK", 0, nullptr);
      ASSERT_TRUE(second);
      ASSERT_TRUE(put(second, "B.TXT", pattern(700, 2)));
      second->ops->release(&second);
    }
    ASSERT_EQ(failures, fs_write_failures());
    const std::string theirs = vktest::file_bytes(image);

    ASSERT_TRUE(put(first, "C.TXT", pattern(900, 3)));
    first->ops->release(&first);
    EXPECT_EQ(failures + 1, fs_write_failures());
    EXPECT_TRUE(theirs == vktest::file_bytes(image)) << "the other program's image byte for byte";
    std::vector<std::string> names = vktest::names_in(dir.at("*"));
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ(image + " was changed by another program since it was opened and is not replaced; the new file is kept as " +
                  dir.at(names[1].c_str()),
              std::string(fs_replace_note()));
    fs_system *kept = fs_dsk_ops.open(vktest::ctx(), dir.fs, names[1].c_str(), 0, nullptr);
    ASSERT_TRUE(kept);
    EXPECT_EQ((std::set<std::string>{"A.TXT", "C.TXT"}), listing(kept, "*"));
    kept->ops->release(&kept);
    fs = fs_dsk_ops.open(vktest::ctx(), dir.fs, "GAME.DSK", 0, nullptr);
    ASSERT_TRUE(fs);
    EXPECT_EQ((std::set<std::string>{"A.TXT", "B.TXT"}), listing(fs, "*"));
    std::vector<uint8_t> back;
    ASSERT_TRUE(get(fs, "B.TXT", &back));
    EXPECT_TRUE(padded_equal(pattern(700, 2), back));
    fs->ops->release(&fs);
  }
}

// Removing a file that is open would free the record its stream reads through.
TEST(DskBackend, RemoveWaitsForTheOpenFile) {
  fs_system *mem = mem_fs();
  fs_system *fs = fs_dsk_ops.open(nullptr, mem, "game.dsk", 1, nullptr);
  ASSERT_TRUE(fs);
  ASSERT_TRUE(put(fs, "A.BIN", pattern(2000, 4)));
  fs_file *f = fs->ops->open_file(fs, "A.BIN", FS_MODE_READ, nullptr);
  ASSERT_TRUE(f);
  EXPECT_EQ(-1, fs->ops->remove(fs, "A.BIN", 0));
  EXPECT_EQ(nullptr, fs->ops->open_file(fs, "A.BIN", FS_MODE_MAKE, nullptr));
  std::vector<uint8_t> buf(3000);
  EXPECT_EQ(2048u, f->ops->read(f, buf.data(), buf.size()));
  f->ops->close(&f);
  EXPECT_EQ(0, fs->ops->remove(fs, "A.BIN", 0));
  EXPECT_EQ(-1, fs->ops->stat(fs, "A.BIN", nullptr));
  fs->ops->release(&fs);
  mem->ops->release(&mem);
}

}  // namespace

namespace {

std::string g_log;
int log_to_string(void *, const char *format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(line, sizeof line, format, args);
  va_end(args);
  g_log += line;
  return n;
}

}  // namespace

// LONGFILE1.BAS and LONGFILE2.BAS are both LONGFILE.BAS on the disk: the second is reported and
// the first one's copy stays.  A later copy of the same file still replaces it.
TEST(DskBackend, TwoFilesPackingToOneNameKeepTheFirst) {
  fs_system *src = mem_fs();
  ASSERT_TRUE(put(src, "LONGFILE1.BAS", pattern(300, 1)));
  ASSERT_TRUE(put(src, "LONGFILE2.BAS", pattern(300, 2)));
  fs_system *mem = mem_fs();
  fs_system *fs = fs_dsk_ops.open(nullptr, mem, "c.dsk", 1, nullptr);
  ASSERT_TRUE(fs);
  fs_copy_options o;
  memset(&o, 0, sizeof o);
  o.overwrite_always = 1;
  o.message = log_to_string;
  g_log.clear();
  EXPECT_FALSE(fs_copy_files(fs, "", src, "*.*", &o));
  EXPECT_NE(std::string::npos, g_log.find("LONGFILE1.BAS and LONGFILE2.BAS have the same name on the disc\n")) << g_log;
  EXPECT_EQ((std::set<std::string>{"LONGFILE.BAS"}), listing(fs, "*.*"));
  std::vector<uint8_t> back;
  ASSERT_TRUE(get(fs, "LONGFILE.BAS", &back));
  EXPECT_TRUE(padded_equal(pattern(300, 1), back));
  ASSERT_TRUE(put(src, "LONGFILE1.BAS", pattern(400, 3)));
  EXPECT_TRUE(fs_copy_files(fs, "", src, "LONGFILE1.BAS", &o)) << g_log;
  ASSERT_TRUE(get(fs, "LONGFILE.BAS", &back));
  EXPECT_TRUE(padded_equal(pattern(400, 3), back));
  fs->ops->release(&fs);
  mem->ops->release(&mem);
  src->ops->release(&src);
}

namespace {

// A source file that gives out at most g_short_budget bytes, then reads as ended.
long g_short_budget;
const fs_file_ops *g_short_inner;
fs_file_ops g_short_ops;
size_t short_read(fs_file *f, void *buffer, size_t count) {
  if ((long)count > g_short_budget) count = (size_t)(g_short_budget > 0 ? g_short_budget : 0);
  size_t n = count ? g_short_inner->read(f, buffer, count) : 0;
  g_short_budget -= (long)n;
  return n;
}

}  // namespace

// A disk with 3K free: GAME.BIN (5K) replaced by 7K fits only in its own place and is replaced
// there; 9K fits nowhere, and a source failing part-way is not written: both keep the old file.
TEST(DskBackend, ReplacingOnAFullDiskGoesInPlaceAndKeepsTheOldFileOnFailure) {
  const struct {
    const char *name;
    size_t size;
    long budget;  // bytes the source delivers, -1 all
    bool ok;
  } cases[] = {{"fits in place", 7 * 1024, -1, true},
               {"too large", 9 * 1024, -1, false},
               {"source fails", 7 * 1024, 3000, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    fs_system *mem = mem_fs();
    fs_system *fs = fs_dsk_ops.open(nullptr, mem, "full.dsk", 1, nullptr);
    ASSERT_TRUE(fs);
    ASSERT_TRUE(put(fs, "FILLER.BIN", pattern(170 * 1024, 5)));
    ASSERT_TRUE(put(fs, "GAME.BIN", pattern(5 * 1024, 6)));
    fs_system *src = mem_fs();
    auto fresh = pattern(c.size, 7);
    ASSERT_TRUE(put(src, "GAME.BIN", fresh));
    fs_file *in = src->ops->open_file(src, "GAME.BIN", FS_MODE_READ, nullptr);
    ASSERT_TRUE(in);
    g_short_inner = in->ops;
    g_short_ops = *in->ops;
    g_short_ops.read = short_read;
    in->ops = &g_short_ops;
    g_short_budget = c.budget < 0 ? 1 << 30 : c.budget;
    EXPECT_EQ(c.ok, fs_copy_file_ex(fs, src, "GAME.BIN", "GAME.BIN", nullptr, in, nullptr) != 0);
    in->ops = g_short_inner;
    in->ops->close(&in);
    std::vector<uint8_t> back;
    ASSERT_TRUE(get(fs, "GAME.BIN", &back));
    EXPECT_TRUE(padded_equal(c.ok ? fresh : pattern(5 * 1024, 6), back));
    ASSERT_TRUE(get(fs, "FILLER.BIN", &back));
    EXPECT_TRUE(padded_equal(pattern(170 * 1024, 5), back));
    EXPECT_EQ((std::set<std::string>{"FILLER.BIN", "GAME.BIN"}), listing(fs, "*.*"));
    fs->ops->release(&fs);
    src->ops->release(&src);
    mem->ops->release(&mem);
  }
}
