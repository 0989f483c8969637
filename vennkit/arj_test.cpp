// Tests of the ARJ file system (fs_arj_ops) over archives written by tools/arjpack: listings
// and stat, tree copies byte-identical to the packed files, a corrupt member failing its copy
// (also onto an existing file, which keeps its content), names leaving the target folder,
// names too long, archives from memory, and a disk image inside an ARJ inside a zip archive.
#include "vennkit.h"
#include "fs_test_util.h"
#include "test_text_util.h"

#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vktest::slurp;
using vktest::lines_of;
using vktest::capture;
using vktest::ctx;
using vktest::get;
using vktest::TempDir;

std::string fix(const std::string& name) { return std::string("Z:") + VENNKIT_ARJ_FIXTURES "/" + name; }
std::string chain(const std::string& name) { return std::string("Z:") + VENNKIT_ARJ_CHAIN "/" + name; }

fs_system* open_arj(const std::string& path) {
    return fs_arj_ops.open(ctx(), NULL, path.c_str(), 0, NULL);
}

std::vector<std::string> names(fs_system* fs, const char* pattern) {
    std::vector<std::string> v;
    fs_info info;
    fs_find* f = fs->ops->find_first(fs, pattern, &info);
    if (!f) return v;
    do
        if (!fs_is_dot(info.name))
            v.push_back(info.name + std::string((info.attributes & FS_ATTR_FOLDER) ? "/" : ""));
    while (fs_find_next(f, &info) == 0);
    fs_find_close(&f);
    std::sort(v.begin(), v.end());
    return v;
}

bool exists(const std::string& p) { return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

struct ManifestLine {
    std::string name;
    long long size;
};

std::vector<ManifestLine> manifest() {
    std::vector<ManifestLine> v;
    std::ifstream f(fix("manifest.txt"));
    ManifestLine l;
    unsigned long long time, crc;
    while (f >> l.name >> l.size >> time >> crc) v.push_back(l);
    return v;
}

}  // namespace

TEST(ArjFs, ListsStatsAndReadsThroughTheTables) {
    fs_system* fs = open_arj(fix("m1.arj"));
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(names(fs, "*"), (std::vector<std::string>{"EMPTY.BIN", "GAMES/", "ONE.BIN",
                                                        "README.TXT", "UTILS/"}));
    EXPECT_EQ(names(fs, "games/*.bin"), (std::vector<std::string>{"BIG.BIN", "NOISE.BIN"}));
    EXPECT_EQ(names(fs, "GAMES/ARCADE/*"), (std::vector<std::string>{"RUNS.BIN", "ZERO.BIN"}));
    fs_info info;
    ASSERT_EQ(fs->ops->stat(fs, "games\\arcade\\runs.bin", &info), 0);
    EXPECT_EQ(info.size, 70001);
    EXPECT_EQ(info.attributes, (uint32_t)FS_ATTR_ARCHIVE);
    ASSERT_EQ(fs->ops->stat(fs, "GAMES/", &info), 0);
    EXPECT_EQ(info.attributes, (uint32_t)FS_ATTR_FOLDER);
    ASSERT_EQ(fs->ops->stat(fs, "", &info), 0);   // the archive itself, as a folder
    EXPECT_EQ(info.attributes, (uint32_t)FS_ATTR_FOLDER);
    EXPECT_EQ(fs->ops->stat(fs, "GAMES/*", &info), -1);
    EXPECT_EQ(fs->ops->stat(fs, "NOPE", &info), -1);

    fs_file* f = fs->ops->open_file(fs, "games\\elite.bas", FS_MODE_READ, NULL);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fs->ops->open_file(fs, "README.TXT", FS_MODE_READ, NULL), nullptr);   // one at a time
    EXPECT_EQ(f->ops->length(f), 26624);
    char name[FS_PATH_MAX];
    f->ops->name(f, name, sizeof name);
    EXPECT_STREQ(name, "GAMES/ELITE.BAS");
    ASSERT_EQ(f->ops->stat(f, &info), 0);
    EXPECT_STREQ(info.name, "GAMES/ELITE.BAS");
    EXPECT_EQ(f->ops->write, nullptr);
    EXPECT_EQ(f->ops->copy_from, nullptr);
    std::string want = slurp(fix("tree/GAMES/ELITE.BAS"));
    ASSERT_EQ(f->ops->seek(f, 20000, FS_SEEK_SET), 0);
    int64_t at = 0;
    f->ops->tell(f, &at);
    EXPECT_EQ(at, 20000);
    std::string rest(7000, 0);
    ASSERT_EQ(f->ops->read(f, &rest[0], rest.size()), 6624u);
    EXPECT_EQ(rest.substr(0, 6624), want.substr(20000));
    EXPECT_TRUE(f->ops->eof(f));
    ASSERT_EQ(f->ops->seek(f, 0, FS_SEEK_SET), 0);
    char line[100];
    ASSERT_NE(f->ops->read_line(f, line, sizeof line), nullptr);
    std::string first = want.substr(0, want.find('\n') + 1);
    first.erase(std::remove(first.begin(), first.end(), '\r'), first.end());
    EXPECT_EQ(std::string(line), first.substr(0, sizeof line - 1));
    f->ops->close(&f);
    EXPECT_EQ(f, nullptr);

    EXPECT_EQ(fs->ops->is_readonly(fs), 1);
    EXPECT_EQ(fs->ops->check(fs), 1);
    EXPECT_EQ(fs->ops->make_dir(fs, "NEW", 0), -1);
    // Nothing is renamed or removed: each is a failure, and the member is as it was.
    EXPECT_EQ(fs->ops->rename(fs, "README.TXT", "X"), -1);
    EXPECT_NE(fs->ops->stat(fs, "X", NULL), 0);
    EXPECT_EQ(fs->ops->remove(fs, "README.TXT", 0), -1);
    EXPECT_EQ(get(fs, "README.TXT"), slurp(fix("tree/README.TXT")));
    EXPECT_EQ(fs->ops->set_time(fs, "README.TXT", 0), -1);
    EXPECT_EQ(fs->ops->set_attributes, nullptr);
    EXPECT_EQ(fs->ops->extract_all, nullptr);
    EXPECT_EQ(fs->ops->open_file(fs, "NOPE", FS_MODE_READ, NULL), nullptr);
    char vol[8];
    EXPECT_EQ(fs->ops->volume_name(fs, vol, sizeof vol), 3);
    EXPECT_STREQ(vol, "arj");
    int64_t total = 0, free_bytes = 1;
    EXPECT_EQ(fs->ops->free_space(fs, &total, &free_bytes), 0);
    EXPECT_EQ(total, (int64_t)slurp(fix("m1.arj")).size());
    EXPECT_EQ(free_bytes, 0);
    fs->ops->release(&fs);
    EXPECT_EQ(fs, nullptr);
    EXPECT_EQ(fs_arj_ops.open(ctx(), NULL, fix("m1.arj").c_str(), 1, NULL), nullptr);   // kind
}

// Every method's archive copied as a tree into a folder gives the packed files, byte for byte.
TEST(ArjFs, TreeCopiesAreByteIdentical) {
    std::vector<ManifestLine> files = manifest();
    ASSERT_EQ(files.size(), 9u);
    for (int method = 0; method <= 4; method++) {
        SCOPED_TRACE(method);
        fs_system* fs = open_arj(fix("m" + std::to_string(method) + ".arj"));
        ASSERT_NE(fs, nullptr);
        TempDir out;
        EXPECT_NE(fs_copy_files(out.fs, "", fs, "*", NULL), 0);
        for (const ManifestLine& l : files) {
            std::string native = l.name;
            std::replace(native.begin(), native.end(), '/', '\\');
            EXPECT_TRUE(slurp(out.at(native.c_str())) == slurp(fix("tree/" + l.name))) << l.name;
        }
        fs->ops->release(&fs);
    }
}

// A member with one flipped byte: its copy fails and leaves no file, the others copy; copied
// onto an existing file, that file keeps its content.
TEST(ArjFs, CorruptMemberFailsItsCopyOnly) {
    fs_system* fs = open_arj(fix("flipped.arj"));
    ASSERT_NE(fs, nullptr);
    TempDir out;
    std::string said;
    fs_copy_options o;
    memset(&o, 0, sizeof o);
    o.recursive = 1;
    o.overwrite_always = 1;
    o.message = capture;
    o.message_user = &said;
    EXPECT_EQ(fs_copy_files(out.fs, "", fs, "*", &o), 0);
    EXPECT_NE(said.find("BAD.TXT...failed"), std::string::npos) << said;
    EXPECT_FALSE(exists(out.at("BAD.TXT")));
    EXPECT_EQ(slurp(out.at("GOOD1.TXT")).size(), 5000u);
    EXPECT_EQ(slurp(out.at("GOOD2.TXT")).size(), 3000u);

    {
        std::ofstream keep(out.at("BAD.TXT"), std::ios::binary);
        keep << "the old content";
    }
    EXPECT_EQ(fs_copy_file(out.fs, fs, "BAD.TXT", "BAD.TXT", NULL), 0);
    EXPECT_EQ(slurp(out.at("BAD.TXT")), "the old content");
    std::vector<std::string> left = names(out.fs, "*");
    EXPECT_EQ(left, (std::vector<std::string>{"BAD.TXT", "GOOD1.TXT", "GOOD2.TXT"}));
    fs->ops->release(&fs);
}

TEST(ArjFs, GarbledMembersListButDoNotOpen) {
    fs_system* fs = open_arj(fix("garbled.arj"));
    ASSERT_NE(fs, nullptr);
    fs_info info;
    ASSERT_EQ(fs->ops->stat(fs, "SECRET.TXT", &info), 0);
    EXPECT_EQ(info.attributes, 0x120u);
    EXPECT_EQ(fs->ops->open_file(fs, "SECRET.TXT", FS_MODE_READ, NULL), nullptr);
    EXPECT_EQ(get(fs, "PLAIN.TXT"), "plain");
    fs->ops->release(&fs);
}

// Names that try to leave the folder: a tree copy writes only SAFE.TXT and answers failure.
TEST(ArjFs, TreeCopyKeepsNamesInsideTheTarget) {
    fs_system* fs = open_arj(fix("evil.arj"));
    ASSERT_NE(fs, nullptr);
    TempDir parent;
    fs_make_dirs(parent.fs, "OUT\\INNER");
    fs_system* out = fs_native_ops.open(ctx(), NULL, parent.at("OUT\\INNER").c_str(), 0, NULL);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(fs_copy_files(out, "", fs, "*", NULL), 0);
    EXPECT_EQ(names(out, "*"), (std::vector<std::string>{"DIR/", "SAFE.TXT"}));
    EXPECT_EQ(names(out, "DIR\\*"), (std::vector<std::string>{}));
    EXPECT_EQ(names(parent.fs, "*"), (std::vector<std::string>{"OUT/"}));
    EXPECT_EQ(names(parent.fs, "OUT\\*"), (std::vector<std::string>{"INNER/"}));
    EXPECT_FALSE(exists("C:\\EVIL.TXT"));
    EXPECT_FALSE(exists("C:\\ABS.TXT"));
    EXPECT_FALSE(exists("EVIL.TXT"));
    out->ops->release(&out);
    fs->ops->release(&fs);
}

// Names that do not fit a path are left out of the listing (never cut into other names).
TEST(ArjFs, NamesTooLongAreLeftOut) {
    fs_system* fs = open_arj(fix("longname.arj"));
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(names(fs, "*"), (std::vector<std::string>{"SHORT.TXT"}));
    EXPECT_EQ(fs->ops->open_file(fs, std::string(259, 'L').c_str(), FS_MODE_READ, NULL), nullptr);
    fs->ops->release(&fs);
}

// open_buffer: detach gives the bytes back; bytes that are not ARJ stay the caller's.
TEST(ArjFs, ArchivesFromMemory) {
    std::string bytes = slurp(fix("small_m4.arj"));
    void* heap = malloc(bytes.size());
    memcpy(heap, bytes.data(), bytes.size());
    fs_system* fs = fs_arj_ops.open_buffer(ctx(), heap, bytes.size());
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(get(fs, "A.TXT").size(), 3000u);
    char full[FS_PATH_MAX];
    fs_full_path(fs, full, sizeof full, '/', "A.TXT");
    EXPECT_STREQ(full, "ROOT/MEMFILE/A.TXT");
    fs_info info;
    EXPECT_EQ(fs->ops->stat(fs, "", &info), 0);
    void* back = fs->ops->detach(&fs);
    EXPECT_EQ(fs, nullptr);
    EXPECT_EQ(back, heap);
    EXPECT_EQ(memcmp(back, bytes.data(), bytes.size()), 0);

    // Release frees the bytes with the archive (ends without fault).
    fs = fs_arj_ops.open_buffer(ctx(), back, bytes.size());
    ASSERT_NE(fs, nullptr);
    fs->ops->release(&fs);
    EXPECT_EQ(fs, nullptr);

    char* text = (char*)malloc(64);
    memset(text, 'x', 64);
    EXPECT_EQ(fs_arj_ops.open_buffer(ctx(), text, 64), nullptr);
    EXPECT_EQ(text[63], 'x');
    free(text);
}

// folder -> zip -> ARJ -> disk image: the image's files read as cpmcp copied them out, and
// the image is read-only.
TEST(ArjFs, DiskImageInsideArjInsideZip) {
    std::vector<std::string> files = lines_of(chain("chain_names.txt"));
    ASSERT_EQ(files.size(), 4u);
    fs_system* folder = fs_native_ops.open(ctx(), NULL, chain("").c_str(), 0, NULL);
    ASSERT_NE(folder, nullptr);
    fs_system* zip = fs_zip_ops.open(ctx(), folder, "chain.zip", 0, NULL);
    ASSERT_NE(zip, nullptr);
    fs_system* arj = fs_arj_ops.open(ctx(), zip, "PACK/GAME.ARJ", 0, NULL);
    ASSERT_NE(arj, nullptr);
    fs_system* image = fs_dsk_ops.open(ctx(), arj, "GAME.DSK", 0, NULL);
    ASSERT_NE(image, nullptr);
    // CP/M keeps whole 128-byte records: the image's files are cpmcp's bytes and the rest of
    // their last record.
    for (const std::string& n : files) {
        std::string ours = get(image, n.c_str()), want = slurp(chain("chain_out/" + n));
        EXPECT_EQ(ours.size(), (want.size() + 127) / 128 * 128) << n;
        EXPECT_TRUE(ours.compare(0, want.size(), want) == 0) << n;
    }
    EXPECT_NE(image->ops->is_readonly(image), 0);
    char full[FS_PATH_MAX];
    fs_full_path(image, full, sizeof full, '/', "GAME.BIN");
    EXPECT_NE(strstr(full, "chain.zip/PACK/GAME.ARJ/GAME.DSK/GAME.BIN"), nullptr) << full;
    image->ops->release(&image);
    arj->ops->release(&arj);
    zip->ops->release(&zip);
    folder->ops->release(&folder);
}
