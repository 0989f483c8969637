// Tests of the memory file system and of archives stored as program resources (the zip
// fixture is linked into this program by windres as resource "TESTZIP" of type "zip").
#include "vennkit.h"
#include "fs_test_util.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

using vktest::ctx;
using vktest::get;

std::vector<std::string> listing(fs_system* fs, const char* pattern) {
    std::vector<std::string> v;
    fs_info info;
    fs_find* f = fs->ops->find_first(fs, pattern, &info);
    if (!f) return v;
    do v.push_back(info.name);
    while (fs_find_next(f, &info) == 0);
    fs_find_close(&f);
    return v;
}

}  // namespace

TEST(Memory, FilesAreMadeFoundAndRemoved) {
    fs_system* fs = fs_mem_ops.open(ctx(), NULL, "DB", 0, NULL);
    ASSERT_NE(fs, nullptr);
    EXPECT_STREQ(fs->path, "DB");
    EXPECT_EQ(fs->separator, '/');
    EXPECT_EQ(fs->ops->find_first(fs, NULL, NULL), nullptr);

    // A missing name opened for reading is made, empty, and then listed.
    fs_file* f = fs->ops->open_file(fs, "new.txt", FS_MODE_READ, NULL);
    ASSERT_NE(f, nullptr);
    char b[4];
    EXPECT_EQ(f->ops->read(f, b, 4), 0u);
    EXPECT_TRUE(f->ops->eof(f));
    f->ops->close(&f);
    EXPECT_EQ(listing(fs, NULL), (std::vector<std::string>{"new.txt"}));

    // Ten bytes written at 100 of an empty file: 110 bytes, the first 100 zeros.
    f = fs->ops->open_file(fs, "Dir/Gap.bin", FS_MODE_MAKE, NULL);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ops->seek(f, 100, FS_SEEK_SET), 0);
    EXPECT_EQ(f->ops->write(f, "0123456789", 10), 10u);
    EXPECT_EQ(f->ops->length(f), 110);
    int64_t pos;
    f->ops->tell(f, &pos);
    EXPECT_EQ(pos, 110);
    EXPECT_EQ(f->ops->seek(f, -111, FS_SEEK_END), -1);
    EXPECT_EQ(f->ops->seek(f, 1, FS_SEEK_END), -1);
    fs_info info;
    ASSERT_EQ(f->ops->stat(f, &info), 0);
    EXPECT_EQ(info.attributes, (uint32_t)FS_ATTR_ARCHIVE);
    EXPECT_EQ(info.written, 0);
    EXPECT_EQ(fs_printf(f, "%03d", 7), 3);
    f->ops->close(&f);
    std::string gap = get(fs, "dir\\gap.bin");   // without case, '\\' equal to '/'
    EXPECT_EQ(gap, std::string(100, '\0') + "0123456789007");

    EXPECT_EQ(fs->ops->stat(fs, "missing", &info), -1);
    ASSERT_EQ(fs->ops->stat(fs, "DIR/GAP.BIN", &info), 0);
    EXPECT_EQ(info.size, 113);
    EXPECT_EQ(info.attributes, 0u);
    EXPECT_STREQ(info.name, "Dir/Gap.bin");
    EXPECT_EQ(fs->ops->set_time(fs, "dir/gap.bin", 1000000000), 0);
    ASSERT_EQ(fs->ops->stat(fs, "Dir/Gap.bin", &info), 0);
    EXPECT_EQ(info.written, 1000000000);
    EXPECT_EQ(fs->ops->set_time(fs, "nope", 1), -1);

    // Listing everything in list order; with a pattern, folders are implied by names.
    EXPECT_EQ(listing(fs, NULL), (std::vector<std::string>{"new.txt", "Dir/Gap.bin"}));
    EXPECT_EQ(listing(fs, "dir/*"), (std::vector<std::string>{"Gap.bin"}));

    // Mode 8 empties; remove compares the exact text without case.
    f = fs->ops->open_file(fs, "NEW.TXT", FS_MODE_MAKE, NULL);
    f->ops->close(&f);
    EXPECT_EQ(fs->ops->remove(fs, "dir\\gap.bin", 0), -1);
    EXPECT_EQ(fs->ops->remove(fs, "DIR/GAP.BIN", 0), 0);
    EXPECT_EQ(fs->ops->remove(fs, "DIR/GAP.BIN", 0), -1);
    EXPECT_EQ(fs->ops->rename(fs, "new.txt", "x"), 0);
    EXPECT_EQ(fs->ops->stat(fs, "new.txt", NULL), 0);   // rename changes nothing
    EXPECT_EQ(fs->ops->make_dir(fs, "d", -1), -1);
    EXPECT_EQ(fs->ops->check(fs), 1);
    EXPECT_EQ(fs->ops->is_readonly(fs), 0);
    EXPECT_EQ(fs->ops->detach(&fs), nullptr);
    ASSERT_NE(fs, nullptr);
    char vol[8];
    EXPECT_EQ(fs->ops->volume_name(fs, vol, sizeof vol), 3);
    EXPECT_STREQ(vol, "mem");
    fs->ops->release(&fs);
    EXPECT_EQ(fs, nullptr);
}

TEST(Memory, StreamTableAndBufferHandOver) {
    fs_system* fs = fs_mem_ops.open(ctx(), NULL, NULL, 0, NULL);
    ASSERT_NE(fs, nullptr);
    EXPECT_STREQ(fs->path, "");
    stream_table t;
    fs_stream_table(&t, fs);
    void* h = t.open(t.opaque, "table.dbf", FS_MODE_MAKE);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(t.write(t.opaque, h, "ABCDEF", 6), 6u);
    EXPECT_EQ(fs_stream_length(h, &t), 6);
    EXPECT_EQ(t.seek(t.opaque, h, 2, FS_SEEK_SET), 0);
    char b[8] = {};
    EXPECT_EQ(t.read(t.opaque, h, b, 8), 4u);
    EXPECT_STREQ(b, "CDEF");
    t.close(t.opaque, h);

    char* bytes = (char*)malloc(5);
    memcpy(bytes, "hello", 5);
    fs_file* f = fs_mem_add_buffer(fs, "MEMFILE", bytes, 5);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(get(fs, "memfile"), "hello");
    EXPECT_EQ(fs_mem_take_buffer(&f), bytes);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(fs->ops->stat(fs, "MEMFILE", NULL), -1);
    free(bytes);
    fs->ops->release(&fs);
}

// A seek from the start takes any position; a write there must neither wrap position + count
// (which scribbled before the buffer) nor grow the buffer by doubling past the largest size
// (which overflowed and never ended).  Such writes store nothing and leave the file as it was.
TEST(Memory, WritesFarPastTheEndAreRefusedAtOnce) {
    fs_system* fs = fs_mem_ops.open(ctx(), NULL, "M", 0, NULL);
    ASSERT_NE(fs, nullptr);
    fs_file* f = fs->ops->open_file(fs, "far.bin", FS_MODE_MAKE, NULL);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->ops->write(f, "abc", 3), 3u);
    const int64_t distant[] = {INT64_MAX - 4, INT64_MAX / 2 + 1, (int64_t)1 << 40,
                           (int64_t)0x7FFFFFFF};
    for (int64_t at : distant) {
        ASSERT_EQ(f->ops->seek(f, at, FS_SEEK_SET), 0) << at;
        EXPECT_EQ(f->ops->write(f, "0123456789", 10), 0u) << at;
        EXPECT_EQ(f->ops->length(f), 3) << at;
    }
    // Near the end of a file the same writes still work.
    ASSERT_EQ(f->ops->seek(f, 1000, FS_SEEK_SET), 0);
    EXPECT_EQ(f->ops->write(f, "0123456789", 10), 10u);
    EXPECT_EQ(f->ops->length(f), 1010);
    f->ops->close(&f);
    fs->ops->release(&fs);
}

TEST(Resource, ZipResourceOpensInPlaceAndCanBeOpenedAgain) {
    HRSRC r = FindResourceA(NULL, "TESTZIP", "zip");
    ASSERT_NE(r, nullptr);
    const void* image = LockResource(LoadResource(NULL, r));
    DWORD size = SizeofResource(NULL, r);
    std::vector<char> before((const char*)image, (const char*)image + size);

    EXPECT_EQ(fs_open_resource(ctx(), &fs_zip_ops, "MISSING", "zip", NULL), nullptr);
    EXPECT_EQ(fs_open_resource(ctx(), &fs_native_ops, "TESTZIP", "zip", NULL), nullptr);
    for (int round = 0; round < 3; round++) {
        fs_system* fs = fs_open_resource(ctx(), &fs_zip_ops, "TESTZIP", "zip", NULL);
        ASSERT_NE(fs, nullptr) << round;
        EXPECT_EQ(get(fs, "GAMES/SUB/C.BAS").substr(0, 16), "10 PRINT \"HELLO\"");
        // The help pages' way: copy everything out, then detach.
        fs_system* mem = fs_mem_ops.open(ctx(), NULL, "help", 0, NULL);
        EXPECT_TRUE(fs_copy_files(mem, "", fs, "*.*", NULL));
        EXPECT_EQ(get(mem, "README.TXT"), "Tarnwick test archive\r\nSecond line\r\n");
        mem->ops->release(&mem);
        if (round == 0) {
            EXPECT_EQ(fs->ops->detach(&fs), image);
        } else {
            fs->ops->release(&fs);   // ends it as detach does: the image is not freed
        }
        EXPECT_EQ(fs, nullptr);
    }
    EXPECT_EQ(memcmp(before.data(), image, size), 0);
}
