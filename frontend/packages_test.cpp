// Tests of the package reader over packages made by cpmtools, zip, python zipfile and python
// dbf (packages_fixtures.sh): classification of every kind, disk lists, ExtractDisks into an
// output folder (the images it builds are checked afterwards by packages_fixtures.sh check with
// cpmls, fsck.cpm and cpmcp), "file_id.diz", and collections from the database to one game's
// images.
#include "packages.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dbkit.h"

#ifndef PACKAGES_FIXTURES
#define PACKAGES_FIXTURES "."
#endif

namespace {

fs_context* ctx() {
  static fs_context* c = fs_open_context(nullptr);
  return c;
}

// A Linux path of the fixture folder as Wine's Z: drive sees it.
std::string win(const std::string& linux_path) {
  std::string s = "Z:" + linux_path;
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}
std::string pk(const char* name) { return win(std::string(PACKAGES_FIXTURES) + "/pk/" + name); }
std::string out_folder() { return win(std::string(PACKAGES_FIXTURES) + "/out"); }

bool have_fixtures() {
  fs_info info;
  return ctx()->root->ops->stat(ctx()->root, pk("bare.dsk").c_str(), &info) == 0;
}

#define NEED_FIXTURES() \
  if (!have_fixtures()) GTEST_SKIP() << "no package fixtures in " PACKAGES_FIXTURES " (cpmtools or zip missing?)"

// Lines for the check after the test: "cpm IMAGE SOURCE-FOLDER" or "same IMAGE SOURCE-FILE",
// both relative to the fixture folder.
void note(const char* how, const std::string& image_name, const std::string& source) {
  std::string list = std::string(PACKAGES_FIXTURES) + "/out/written.txt";
  FILE* f = fopen(list.c_str(), "ab");
  ASSERT_NE(f, nullptr);
  fprintf(f, "%s\tout/%s\t%s\n", how, image_name.c_str(), source.c_str());
  fclose(f);
}

std::string disks_of(const CGamePackage& p) {
  std::string s;
  for (int i = 0; i < p.m_disks.GetSize(); i++) {
    if (i) s += ",";
    s += (LPCSTR)p.m_disks[i];
  }
  return s;
}

bool exists(const std::string& path) {
  fs_info info;
  return ctx()->root->ops->stat(ctx()->root, path.c_str(), &info) == 0;
}

// The names of the files on an image, through vennkit.
std::string image_files(const std::string& path) {
  std::vector<std::string> names;
  fs_system* img = fs_dsk_ops.open(ctx(), nullptr, path.c_str(), 0, nullptr);
  if (!img) return "(no image)";
  fs_info info;
  fs_find* find = img->ops->find_first(img, "*.*", &info);
  if (find) {
    do names.push_back(info.name);
    while (fs_find_next(find, &info) == 0);
    fs_find_close(&find);
  }
  img->ops->release(&img);
  std::sort(names.begin(), names.end());
  std::string s;
  for (auto& n : names) s += (s.empty() ? "" : ",") + n;
  return s;
}

class Packages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { dbk_start(10, 10, 12, 3000, 0xFC00); }
  static void TearDownTestSuite() { dbk_stop(); }
};

TEST_F(Packages, KindNames) {
  EXPECT_STREQ("-", kind_name(-1));
  EXPECT_STREQ("CP/M disk image", kind_name(0));
  EXPECT_STREQ("Classic", kind_name(1));
  EXPECT_STREQ("Tarnwick", kind_name(2));
  EXPECT_STREQ("Tarnwick Collection", kind_name(3));
  EXPECT_STREQ("-", kind_name(4));
}

TEST_F(Packages, DiskFolderNamesFollowOneRule) {
  struct Case {
    const char* name;
    int require_separator;
    int length;
  } cases[] = {
      {"DISK1", 0, 5},      {"Disk1", 0, 5},       {"disk10", 0, 6},   {"DISK", 0, 0},
      {"DISKS", 0, 0},      {"DISK1A", 0, 0},      {"XDISK1", 0, 0},   {"DISK1\\A.BAS", 1, 5},
      {"DISK10\\A.BAS", 1, 6}, {"disk2/B.BIN", 1, 5}, {"DISK1", 1, 0},  {"DISK1.DSK", 0, 0},
      {"DISK1_X\\A", 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.length, is_disk_folder_name(c.name, c.require_separator)) << c.name;
}

TEST_F(Packages, EveryFixtureClassifiesAsItsKind) {
  NEED_FIXTURES();
  struct Case {
    const char* name;
    int kind;
    const char* disks;
  } cases[] = {
      {"bare.dsk", 0, "bare.dsk"},
      {"classic", 1, "GAME.DSK"},
      {"classic.zip", 1, "GAME.DSK"},
      {"nodiz.zip", -1, ""},              // a disk image without file_id.diz: not a package
      {"tarnwick", 2, "DISK1,DISK2"},
      {"tarnwick.zip", 2, "DISK1,DISK2"},
      {"mixed", 2, "Disk1,disk2,DISK10"},  // any case, natural order
      {"loose", 2, ""},
      {"limit", 2, ""},                    // 204800 bytes of loose files
      {"limit.zip", 2, ""},
      {"over", -1, ""},                    // one byte more
      {"over.zip", -1, ""},
      {"cart", -1, ""},                    // a cartridge is no package
      {"cart.zip", -1, ""},
      {"sna", -1, ""},                     // nor a snapshot
      {"sna.zip", -1, ""},
      {"fakedsk", 2, "FAKE.DSK"},          // a .dsk without a signature counts by its size
      {"coll.zip", 3, ""},
      {"collfolder", 3, ""},
      {"nodb.zip", -1, ""},
      {"Alpha.zip", 2, "DISK1,DISK2"},
      {"missing.zip", -1, ""},
  };
  for (const Case& c : cases) {
    std::string path = pk(c.name);
    fs_system* fs = nullptr;
    int kind = detect_package_kind(ctx(), path.c_str(), nullptr, PACKAGE_SIZE_LIMIT, &fs);
    EXPECT_EQ(c.kind, kind) << c.name;
    EXPECT_EQ(c.kind != -1, fs != nullptr) << c.name;
    if (fs) fs->ops->release(&fs);
    EXPECT_EQ(c.kind, detect_package_kind(ctx(), path.c_str(), nullptr, PACKAGE_SIZE_LIMIT,
                                          nullptr)) << c.name;
    CGamePackage p;
    EXPECT_EQ(c.kind != -1, p.Open(ctx(), path.c_str(), nullptr, 0) != 0) << c.name;
    EXPECT_EQ(c.kind, p.m_nKind) << c.name;
    EXPECT_EQ(c.disks, disks_of(p)) << c.name;
    p.Close();
    EXPECT_EQ(-1, p.m_nKind);
    EXPECT_EQ(0, p.m_disks.GetSize());
  }
}

// A path longer than a path may be is no package: cut to fit, it would name another folder (here
// a package folder followed by a run of separators, which the folder open drops).
TEST_F(Packages, PathTooLongIsRefusedNotCut) {
  NEED_FIXTURES();
  std::string path = pk("tarnwick") + std::string(300, '\\') + "elsewhere";
  fs_system* fs = nullptr;
  EXPECT_EQ(PACKAGE_NONE, detect_package_kind(ctx(), path.c_str(), nullptr, PACKAGE_SIZE_LIMIT, &fs));
  EXPECT_EQ(nullptr, fs);
  if (fs) fs->ops->release(&fs);
}

TEST_F(Packages, ClassicAndBareImagesKeepTheirBytes) {
  NEED_FIXTURES();
  for (const char* name : {"classic", "classic.zip"}) {
    CGamePackage p;
    ASSERT_TRUE(p.Open(ctx(), pk(name).c_str(), nullptr, 0)) << name;
    CString a = p.ExtractDisks("Classic Game", out_folder().c_str(), nullptr);
    EXPECT_EQ(out_folder() + "\\classic 1.dsk", std::string(a)) << name;
    note("same", "classic 1.dsk", "src/game.dsk");
  }
  // A bare image is used where it is.
  CGamePackage bare;
  ASSERT_TRUE(bare.Open(ctx(), pk("bare.dsk").c_str(), nullptr, 0));
  EXPECT_EQ(pk("bare.dsk"), std::string(bare.ExtractDisks("x", out_folder().c_str(), "")));
}

// An image of the game's name that another program holds open (an indexer, a previewer) stays
// as it was: the extraction fails and its error says where the new copy was kept.
TEST_F(Packages, AnImageHeldOpenIsKeptAndTheErrorSaysWhereTheCopyIs) {
  NEED_FIXTURES();
  CGamePackage p;
  ASSERT_TRUE(p.Open(ctx(), pk("classic").c_str(), nullptr, 0));
  const std::string image = std::string(p.ExtractDisks("Classic Game", out_folder().c_str(), nullptr));
  ASSERT_EQ(out_folder() + "\\classic 1.dsk", image);
  note("same", "classic 1.dsk", "src/game.dsk");
  fs_info before;
  ASSERT_EQ(0, ctx()->root->ops->stat(ctx()->root, image.c_str(), &before));
  HANDLE held = CreateFileA(image.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  EXPECT_TRUE(p.ExtractDisks("Classic Game", out_folder().c_str(), nullptr).IsEmpty());
  const std::string error = std::string(p.GetError());
  CloseHandle(held);
  EXPECT_NE(std::string::npos, error.find("Failed to copy")) << error;
  const std::string kept = "the new file is kept as ";
  const size_t at = error.find(kept);
  ASSERT_NE(std::string::npos, at) << error;
  const std::string scratch = error.substr(at + kept.size());
  EXPECT_TRUE(exists(scratch)) << scratch;
  fs_info after;
  ASSERT_EQ(0, ctx()->root->ops->stat(ctx()->root, image.c_str(), &after));
  EXPECT_EQ(before.size, after.size);
  DeleteFileA(scratch.c_str());
}

TEST_F(Packages, ImageInsideAnotherFileSystemIsCopiedOut) {
  NEED_FIXTURES();
  fs_system* mem = fs_mem_ops.open(ctx(), nullptr, "HOLD", 0, nullptr);
  ASSERT_TRUE(fs_copy_file(mem, ctx()->root, "inner.dsk", pk("bare.dsk").c_str(), nullptr));
  {
    CGamePackage p;
    ASSERT_TRUE(p.Open(ctx(), "inner.dsk", mem, 0));
    EXPECT_EQ(PACKAGE_DISK_IMAGE, p.m_nKind);
    EXPECT_EQ(out_folder() + "\\inner.dsk",
              std::string(p.ExtractDisks("x", out_folder().c_str(), nullptr)));
    note("same", "inner.dsk", "src/game.dsk");
  }
  mem->ops->release(&mem);
}

TEST_F(Packages, DiskFoldersBecomeNumberedImages) {
  NEED_FIXTURES();
  for (const char* name : {"tarnwick", "tarnwick.zip"}) {
    CGamePackage p;
    ASSERT_TRUE(p.Open(ctx(), pk(name).c_str(), nullptr, 0)) << name;
    CString a = p.ExtractDisks("Tarnwick Game", out_folder().c_str(), nullptr);
    EXPECT_EQ(out_folder() + "\\tarnwick 1.dsk", std::string(a)) << p.GetError();
    // MY_GAME.BAS is a file like any other; file_id.diz never reaches a disk.
    EXPECT_EQ("A.BAS,MY_GAME.BAS", image_files(out_folder() + "\\tarnwick 1.dsk"));
    EXPECT_EQ("B.BIN", image_files(out_folder() + "\\tarnwick 2.dsk"));
    note("cpm", "tarnwick 1.dsk", "pk/tarnwick/DISK1");
    note("cpm", "tarnwick 2.dsk", "pk/tarnwick/DISK2");
  }
  // Folders in any case and with two digits lose their disk part on the image.
  CGamePackage m;
  ASSERT_TRUE(m.Open(ctx(), pk("mixed").c_str(), nullptr, 0));
  EXPECT_EQ(out_folder() + "\\mixed 1.dsk",
            std::string(m.ExtractDisks("Mixed", out_folder().c_str(), nullptr)));
  EXPECT_EQ("A.BAS", image_files(out_folder() + "\\mixed 1.dsk"));
  EXPECT_EQ("B.BIN", image_files(out_folder() + "\\mixed 2.dsk"));
  EXPECT_EQ("C.TXT", image_files(out_folder() + "\\mixed 3.dsk"));
  note("cpm", "mixed 3.dsk", "pk/mixed/DISK10");
}

TEST_F(Packages, LooseFilesMakeOneImageNamedAfterTheTitle) {
  NEED_FIXTURES();
  CGamePackage p;
  ASSERT_TRUE(p.Open(ctx(), pk("loose").c_str(), nullptr, 0));
  CString a = p.ExtractDisks("Loose: Game?", out_folder().c_str(), nullptr);
  EXPECT_EQ(out_folder() + "\\Loose_ Game_.dsk", std::string(a)) << p.GetError();
  note("cpm", "Loose_ Game_.dsk", "pk/loose");
  // Without a title the package's own name is used.
  EXPECT_EQ(out_folder() + "\\loose.dsk",
            std::string(p.ExtractDisks("", out_folder().c_str(), nullptr)));
}

TEST_F(Packages, FilesThatDoNotFitOnTheImageFailTheExtraction) {
  NEED_FIXTURES();
  // 200 KB of loose files classify as a package but exceed the 178 free blocks of a new image.
  CGamePackage p;
  ASSERT_TRUE(p.Open(ctx(), pk("limit").c_str(), nullptr, 0));
  CString a = p.ExtractDisks("Limit", out_folder().c_str(), nullptr);
  EXPECT_TRUE(a.IsEmpty()) << a;
  EXPECT_NE(-1, p.GetError().Find("L2.BIN")) << p.GetError();
  EXPECT_FALSE(exists(out_folder() + "\\Limit.dsk"));
}

TEST_F(Packages, ImagesThatCannotBeWrittenFailTheExtraction) {
  NEED_FIXTURES();
  const std::string missing = out_folder() + "\\no such folder";
  for (const char* name : {"classic.zip", "tarnwick", "loose"}) {
    CGamePackage p;
    ASSERT_TRUE(p.Open(ctx(), pk(name).c_str(), nullptr, 0)) << name;
    EXPECT_TRUE(p.ExtractDisks("Game", missing.c_str(), nullptr).IsEmpty()) << name;
    EXPECT_FALSE(p.GetError().IsEmpty()) << name;
  }
}

TEST_F(Packages, MemberNamesNeverLeaveTheOutputFolder) {
  NEED_FIXTURES();
  CGamePackage p;
  ASSERT_TRUE(p.Open(ctx(), pk("evil.zip").c_str(), nullptr, 0));
  for (int i = 0; i < p.m_disks.GetSize(); i++)
    EXPECT_EQ(-1, p.m_disks[i].FindOneOf("\\/:")) << p.m_disks[i];
  p.ExtractDisks("Evil", out_folder().c_str(), nullptr);
  EXPECT_EQ("A.BAS", image_files(out_folder() + "\\evil 1.dsk"));
  // The tree copy of the archive refuses the bad names and writes nothing outside.
  std::string tree = out_folder() + "\\evil_tree";
  ctx()->root->ops->make_dir(ctx()->root, tree.c_str(), (time_t)-1);
  EXPECT_EQ(0, fs_copy_files(ctx()->root, tree.c_str(), p.m_pFS, "*.*", nullptr));
  EXPECT_TRUE(exists(tree + "\\DISK1\\A.BAS"));
  EXPECT_FALSE(exists(out_folder() + "\\EVIL.BAS"));
  EXPECT_FALSE(exists(out_folder() + "\\EVIL.DSK"));
  EXPECT_FALSE(exists(win(std::string(PACKAGES_FIXTURES)) + "\\EVIL.BAS"));
  EXPECT_FALSE(exists("Z:\\ABS.DSK"));
}

TEST_F(Packages, DizIsReadAndParsed) {
  NEED_FIXTURES();
  CGamePackage p;
  ASSERT_TRUE(p.Open(ctx(), pk("classic.zip").c_str(), nullptr, 0));
  DizParsed d;
  ASSERT_TRUE(read_file_id_diz(&p, d.text));
  ASSERT_TRUE(parse_file_id_diz(&d));
  CGameRecord r;
  r.FromDiz(d.values);
  EXPECT_EQ("Classic Game", r.m_strTitle);
  EXPECT_EQ("Ocean", r.m_strCompany);
  EXPECT_EQ(1986, r.m_nYear);
  EXPECT_EQ("Arcade", r.m_strType);
  EXPECT_EQ(1, r.m_bCheat);
  EXPECT_STREQ("", d.values[9]);        // "?" is empty
  EXPECT_EQ(nullptr, d.values[3]);      // no LANGUAGE line
  CGamePackage bare;
  ASSERT_TRUE(bare.Open(ctx(), pk("bare.dsk").c_str(), nullptr, 0));
  CString none;
  EXPECT_FALSE(read_file_id_diz(&bare, none));
}

TEST_F(Packages, DizParsingRules) {
  struct Case {
    const char* text;
    const char* title;   // null: missing
    const char* year;
  } cases[] = {
      {"TITLE: First line\nYEAR: 1990\n", nullptr, "1990"},   // a label must follow a line end
      {"x\nTITLE:\t  Spaced  \t\r\nYEAR: ?\r\n", "Spaced", ""},
      {"x\nTitle: lower\nYEAR:1984", nullptr, "1984"},         // labels match with case
      {"x\nTITLE:\nYEAR: 2", "", "2"},
      {"x\nSUBTITLE: no\n", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    DizParsed d;
    d.text = c.text;
    ASSERT_TRUE(parse_file_id_diz(&d)) << c.text;
    if (c.title) EXPECT_STREQ(c.title, d.values[0]) << c.text;
    else EXPECT_EQ(nullptr, d.values[0]) << c.text;
    if (c.year) EXPECT_STREQ(c.year, d.values[2]) << c.text;
    else EXPECT_EQ(nullptr, d.values[2]) << c.text;
  }
  DizParsed empty;
  EXPECT_EQ(0, parse_file_id_diz(&empty));
  DizParsed unknown;
  unknown.text = "x\nYEAR: ?\n";
  ASSERT_TRUE(parse_file_id_diz(&unknown));
  CGameRecord r;
  r.FromDiz(unknown.values);
  EXPECT_EQ(0, r.m_nYear);
}

TEST_F(Packages, DizIsWrittenWithItsTimeAndReadBackWithinTheCap) {
  CGamePackage p;
  p.m_pFS = fs_mem_ops.open(ctx(), nullptr, "PKG", 0, nullptr);
  ASSERT_NE(nullptr, p.m_pFS);
  const time_t when = 1000000000;
  ASSERT_TRUE(write_file_id_diz("x\nTITLE: Written\n", &p, nullptr, when));
  fs_info info;
  ASSERT_EQ(0, p.m_pFS->ops->stat(p.m_pFS, "file_id.diz", &info));
  EXPECT_EQ(when, info.written);
  DizParsed d;
  ASSERT_TRUE(read_file_id_diz(&p, d.text));
  ASSERT_TRUE(parse_file_id_diz(&d));
  EXPECT_STREQ("Written", d.values[0]);
  // A description larger than the cap is read only up to it.
  std::string big(200000, 'a');
  ASSERT_TRUE(write_file_id_diz(big.c_str(), &p, nullptr, when));
  CString text;
  ASSERT_TRUE(read_file_id_diz(&p, text));
  EXPECT_EQ(DIZ_READ_LIMIT, text.GetLength());
}

// The main sheet's road: open the collection, read the chosen game's record, take out its
// disks with the record's title and type.
void extract_through_the_database(const char* collection, std::vector<std::string>* images) {
  CGameCollection c;
  ASSERT_TRUE(c.Open(ctx(), pk(collection).c_str(), nullptr, 0)) << collection;
  ASSERT_EQ(PACKAGE_COLLECTION, c.m_nKind);
  ASSERT_TRUE(c.m_table.IsOpen());
  ASSERT_EQ(2, c.m_table.BuildRecordList());
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(c.m_table.GoToIndex(i));
    const CGameRecord& r = c.m_table.m_record;
    CString a = c.ExtractDisks(r.m_strTitle, out_folder().c_str(), r.m_strType);
    EXPECT_FALSE(a.IsEmpty()) << r.m_strTitle << ": " << c.GetError();
    images->push_back(std::string(a));
  }
  ASSERT_TRUE(c.m_table.GoToIndex(0));
  EXPECT_EQ("Alpha", c.m_table.m_record.m_strTitle);
  EXPECT_EQ(0, c.m_table.m_record.m_strComments.Find("Memo text of Alpha"));  // from the memo
  c.Close();
  EXPECT_FALSE(c.m_table.IsOpen());
  EXPECT_EQ(nullptr, c.m_pMemFS);
}

TEST_F(Packages, CollectionZipToTheImagesOfOneGame) {
  NEED_FIXTURES();
  std::vector<std::string> images;
  extract_through_the_database("coll.zip", &images);
  ASSERT_EQ(2u, images.size());
  EXPECT_EQ(out_folder() + "\\Alpha 1.dsk", images[0]);
  EXPECT_EQ(out_folder() + "\\Beta 1.dsk", images[1]);
  EXPECT_EQ("A.BAS,MY_GAME.BAS", image_files(out_folder() + "\\Alpha 1.dsk"));
  EXPECT_EQ("B.BIN", image_files(out_folder() + "\\Alpha 2.dsk"));
  note("cpm", "Alpha 2.dsk", "pk/game_alpha/DISK2");
  note("same", "Beta 1.dsk", "src/game.dsk");
}

TEST_F(Packages, CollectionFolderToTheImagesOfOneGame) {
  NEED_FIXTURES();
  std::vector<std::string> images;
  extract_through_the_database("collfolder", &images);
  ASSERT_EQ(2u, images.size());
  EXPECT_EQ(out_folder() + "\\Alpha 1.dsk", images[0]);
  EXPECT_EQ(out_folder() + "\\Beta 1.dsk", images[1]);
  note("cpm", "Alpha 1.dsk", "pk/game_alpha/DISK1");
  note("same", "Beta 1.dsk", "src/game.dsk");
}

TEST_F(Packages, CollectionRefusesTitlesAndFoldersThatLeaveIt) {
  NEED_FIXTURES();
  for (const char* name : {"collfolder", "coll.zip"}) {
    CGameCollection c;
    ASSERT_TRUE(c.Open(ctx(), pk(name).c_str(), nullptr, 0));
    // No game chosen, or a title that names the collection or its parent: refused, and the
    // collection is never opened again inside itself.
    struct Case {
      const char* title;
      const char* folder;
    } refused[] = {{"", ""}, {"", "Arcade"}, {".", ""}, {"..", ""}, {"..", ".."},
                   {"collfolder", ".."}, {"pk", "..\\.."}};
    for (const Case& r : refused) {
      CString a = c.ExtractDisks(r.title, out_folder().c_str(), r.folder);
      EXPECT_TRUE(a.IsEmpty()) << name << ": \"" << r.title << "\" in \"" << r.folder << "\"";
      EXPECT_FALSE(c.GetError().IsEmpty());
    }
    if (std::string(name) == "collfolder") {
      // A folder collection finds a game only in its own type folder.
      for (const char* folder : {"", "Adventure"})
        EXPECT_TRUE(c.ExtractDisks("Alpha", out_folder().c_str(), folder).IsEmpty()) << folder;
      // Parts of the game folder that would leave the collection are dropped.
      for (const char* folder : {"..\\..\\Arcade", "C:\\Arcade", "/Arcade/", "./Arcade"}) {
        EXPECT_EQ(out_folder() + "\\Alpha 1.dsk",
                  std::string(c.ExtractDisks("Alpha", out_folder().c_str(), folder)))
            << folder << ": " << c.GetError();
      }
    }
  }
}

TEST_F(Packages, CreatedCollectionIsAZipOfKindThree) {
  NEED_FIXTURES();
  std::string path = out_folder() + "\\made.zip";
  {
    CGamePackage p;
    ASSERT_TRUE(p.Open(ctx(), path.c_str(), nullptr, 1));
    EXPECT_EQ(PACKAGE_COLLECTION, p.m_nKind);
    EXPECT_TRUE(write_file_id_diz("x\nTITLE: made\n", &p, nullptr, 1000000000));
  }
  CGamePackage back;
  // Without a database it is not a collection; with file_id.diz and nothing else it is an empty
  // Tarnwick package.
  ASSERT_TRUE(back.Open(ctx(), path.c_str(), nullptr, 0));
  EXPECT_EQ(PACKAGE_TARNWICK, back.m_nKind);
}

}  // namespace
