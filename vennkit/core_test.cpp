/* core_test.cpp - tests of vennkit's core on Windows: the C library and file-system stream
 * tables, full names of chains, reference counts with release and detach, the shared file
 * routines, formatting, the context and the time conversions.  The platform-free rules are
 * in core_portable_test.cpp. */
#include "vennkit.h"

#include <gtest/gtest.h>
#include <ioapi.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <windows.h>

#include "core_test_stream.h"

// The stream table is handed to minizip as its 64-bit file-function table.
static_assert(sizeof(stream_table) == sizeof(zlib_filefunc64_def), "table size");
static_assert(offsetof(stream_table, open) == offsetof(zlib_filefunc64_def, zopen64_file), "");
static_assert(offsetof(stream_table, read) == offsetof(zlib_filefunc64_def, zread_file), "");
static_assert(offsetof(stream_table, write) == offsetof(zlib_filefunc64_def, zwrite_file), "");
static_assert(offsetof(stream_table, tell) == offsetof(zlib_filefunc64_def, ztell64_file), "");
static_assert(offsetof(stream_table, seek) == offsetof(zlib_filefunc64_def, zseek64_file), "");
static_assert(offsetof(stream_table, close) == offsetof(zlib_filefunc64_def, zclose_file), "");
static_assert(offsetof(stream_table, error) == offsetof(zlib_filefunc64_def, zerror_file), "");
static_assert(offsetof(stream_table, opaque) == offsetof(zlib_filefunc64_def, opaque), "");

namespace {

std::string temp_dir(const char* tag)
{
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    std::string dir = std::string(base) + "vk_core_" + tag + "_" +
                      std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

void write_file(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::string read_file(const std::string& path)
{
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return "<missing>";
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    fclose(f);
    return s;
}
/* ---- a tiny buffer backend, enough to exercise the core's records and shared routines ------ */

struct Buf {
    void* bytes;
    size_t size;
};

fs_system* buf_open_buffer(fs_context* ctx, void* bytes, size_t size);
void buf_release(fs_system** fs);
void* buf_detach(fs_system** fs);

fs_file* buf_open_file(fs_system* fs, const char* name, int, const fs_info*)
{
    Buf* b = (Buf*)fs->data;
    MemStream* s = new MemStream;
    s->data.assign((const char*)b->bytes, b->size);
    stream_table t = mem_table();
    static const fs_file_ops ops = {
        fs_shared_close, fs_shared_read, fs_shared_write, fs_shared_seek, fs_shared_read_line,
        fs_shared_tell, fs_shared_printf, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return fs_file_new(fs, &ops, &t, s, name);
}

const fs_system_ops buf_ops = {
    nullptr, buf_release, buf_open_buffer, buf_detach, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    buf_open_file,
};

fs_system* buf_open_buffer(fs_context* ctx, void* bytes, size_t size)
{
    fs_system* fs = fs_system_new();
    Buf* b = (Buf*)malloc(sizeof(Buf));
    b->bytes = bytes;
    b->size = size;
    fs->context = ctx;
    fs->ops = &buf_ops;
    fs->separator = '/';
    fs->data = b;
    strcpy(fs->path, "MEMORY");
    return fs;
}

int g_freed = 0;

void buf_release(fs_system** fs)
{
    fs_system* s = fs_drop_ref(fs);
    if (!s)
        return;
    Buf* b = (Buf*)s->data;
    free(b->bytes);
    ++g_freed;
    free(b);
    free(s);
}

void* buf_detach(fs_system** fs)
{
    if (!fs || !*fs)
        return nullptr;
    Buf* b = (Buf*)(*fs)->data;
    void* bytes = b->bytes;
    free(b);
    free(*fs);
    *fs = nullptr;
    return bytes;
}

}  // namespace
/* ---- C library streams --------------------------------------------------------------------- */

TEST(StdioTable, ModesSeekAndLength)
{
    std::string dir = temp_dir("stdio");
    std::string name = dir + "\\s.bin";
    write_file(name, "0123456789");
    stream_table t;
    fs_fill_stdio_table(&t);
    EXPECT_EQ(t.opaque, nullptr);
    // Our filler links beside minizip's own C library fillers (same program, no clash).
    zlib_filefunc64_def minizip_def;
    fill_fopen64_filefunc(&minizip_def);
    EXPECT_NE(minizip_def.zopen64_file, nullptr);

    // Mode 2 alone opens nothing; 5 is read-only; 10 empties.
    EXPECT_EQ(t.open(nullptr, name.c_str(), 2), nullptr);
    void* h = t.open(nullptr, name.c_str(), 5);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(t.write(nullptr, h, "x", 1), 0u);
    char buf[4] = {};
    t.seek(nullptr, h, 4, 0);
    EXPECT_EQ(t.read(nullptr, h, buf, 3), 3u);
    EXPECT_STREQ(buf, "456");
    // Origin 1 before the start fails and keeps the position.
    EXPECT_EQ(t.seek(nullptr, h, (uint64_t)-100, 1), -1);
    EXPECT_EQ(t.tell(nullptr, h), 7u);
    EXPECT_EQ(fs_stream_length(h, &t), 10);
    EXPECT_EQ(t.tell(nullptr, h), 7u);
    EXPECT_EQ(t.seek(nullptr, h, (uint64_t)-2, 2), 0);
    EXPECT_EQ(t.tell(nullptr, h), 8u);
    EXPECT_EQ(t.seek(nullptr, h, 0, 7), -1);
    t.close(nullptr, h);

    h = t.open(nullptr, name.c_str(), 10);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(fs_stream_length(h, &t), 0);
    EXPECT_EQ(t.seek(nullptr, h, 0, 2), 0);
    EXPECT_EQ(t.tell(nullptr, h), 0u);
    EXPECT_EQ(t.write(nullptr, h, "abc", 3), 3u);
    EXPECT_EQ(fs_stream_length(h, &t), 3);   // buffered bytes count
    EXPECT_EQ(t.tell(nullptr, h), 3u);
    t.close(nullptr, h);
    EXPECT_EQ(read_file(name), "abc");

    h = t.open(nullptr, name.c_str(), 6);    // write + existing: update in place
    ASSERT_NE(h, nullptr);
    t.seek(nullptr, h, 1, 0);
    t.write(nullptr, h, "Z", 1);
    t.close(nullptr, h);
    EXPECT_EQ(read_file(name), "aZc");
    EXPECT_EQ(t.open(nullptr, (dir + "\\missing").c_str(), 1), nullptr);
}
/* ---- full names ---------------------------------------------------------------------------- */

TEST(FullPath, ChainsAndSeparators)
{
    fs_system* root = fs_system_new();        // all drives: empty path
    fs_system* zip = fs_system_new();
    strcpy(zip->path, "C:\\games\\pack.zip");
    zip->container = root;
    fs_system* dsk = fs_system_new();
    strcpy(dsk->path, "disks/DISK1.DSK");
    dsk->container = zip;
    fs_system* folder = fs_system_new();
    strcpy(folder->path, "C:\\");

    struct Case {
        fs_system* fs;
        char sep;
        const char* name;
        const char* expect;
    } cases[] = {
        { root, '\\', "C:\\x\\y.txt", "C:\\x\\y.txt" },       // the root adds nothing
        { root, 0, "C:\\x/y.txt", "C:!x!y.txt" },
        { zip, '/', "GAMES/A.DSK", "C:/games/pack.zip/GAMES/A.DSK" },
        { dsk, '\\', "RUN.BAS", "C:\\games\\pack.zip\\disks\\DISK1.DSK\\RUN.BAS" },
        { dsk, 0, "RUN.BAS", "C:!games!pack.zip!disks!DISK1.DSK!RUN.BAS" },
        { dsk, '/', "", "C:/games/pack.zip/disks/DISK1.DSK" },
        { folder, '\\', "a.txt", "C:\\a.txt" },                 // no doubled separator
    };
    char buf[FS_PATH_MAX];
    for (const Case& c : cases)
        EXPECT_STREQ(fs_full_path(c.fs, buf, sizeof buf, c.sep, c.name), c.expect);
    EXPECT_STREQ(fs_system_path(dsk, buf, sizeof buf, '/'), "C:/games/pack.zip/disks/DISK1.DSK");
    EXPECT_STREQ(fs_system_path(root, buf, sizeof buf, '/'), "");

    char small[8];
    EXPECT_STREQ(fs_full_path(zip, small, sizeof small, '/', "X"), "C:/game");   // cut, ended
    for (fs_system* s : { root, zip, dsk, folder })
        free(s);
}

/* ---- reference counts, release, detach ----------------------------------------------------- */

TEST(Ownership, ReleaseFreesTheBufferDetachGivesItBack)
{
    g_freed = 0;
    void* bytes = malloc(16);
    memcpy(bytes, "hello, world!\n", 15);
    fs_system* fs = buf_ops.open_buffer(nullptr, bytes, 15);
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(fs->refs, 1);
    fs_system* copy = fs;
    fs->ops->release(&fs);
    EXPECT_EQ(fs, nullptr);
    EXPECT_EQ(g_freed, 1);
    fs = nullptr;
    buf_ops.release(&fs);       // a cleared handle: nothing happens
    EXPECT_EQ(g_freed, 1);
    (void)copy;

    void* mine = malloc(4);
    fs = buf_ops.open_buffer(nullptr, mine, 4);
    fs->refs = 2;               // a second holder: release only drops the count
    fs_system* other = fs;
    fs->ops->release(&fs);
    EXPECT_EQ(fs, nullptr);
    EXPECT_EQ(g_freed, 1);
    EXPECT_EQ(other->refs, 1);
    void* back = other->ops->detach(&other);   // detach ends it whatever the count
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(back, mine);
    EXPECT_EQ(g_freed, 1);
    free(back);
}

TEST(SharedRoutines, StreamFileReadSeekLinesAndHook)
{
    void* bytes = malloc(32);
    memcpy(bytes, "line one\r\nline two\n", 19);
    fs_system* fs = buf_ops.open_buffer(nullptr, bytes, 19);
    std::vector<std::string> changes;
    fs->change_user = &changes;
    fs->on_change = [](fs_system*, const char* name, void* user) {
        ((std::vector<std::string>*)user)->push_back(name);
    };
    fs_file* f = fs->ops->open_file(fs, "NOTE.TXT", 1, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->stream->open, nullptr);   // the file's stream copy is already open
    EXPECT_STREQ(f->name, "NOTE.TXT");
    char line[32];
    ASSERT_NE(f->ops->read_line(f, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "line one\n");
    int64_t pos = -1;
    EXPECT_EQ(f->ops->tell(f, &pos), 0);
    EXPECT_EQ(pos, 10);
    EXPECT_EQ(f->ops->seek(f, -3, 2), 0);
    EXPECT_EQ(f->ops->read(f, line, sizeof line), 3u);
    EXPECT_EQ(f->ops->seek(f, -1, 0), -1);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(f->ops->write(f, "+", 1), 1u);
    EXPECT_EQ(changes, std::vector<std::string>{ "NOTE.TXT" });

    // printf formats into 512 bytes: longer output is cut, never overrun.
    f->ops->seek(f, 0, 0);
    std::string big(2000, 'x');
    EXPECT_EQ(fs_printf(f, "%s%d", big.c_str(), 42), 511);
    f->ops->close(&f);
    EXPECT_EQ(f, nullptr);
    fs->ops->release(&fs);
}

TEST(Format, AlwaysTerminated)
{
    char buf[8];
    memset(buf, 'Z', sizeof buf);
    auto fmt = [&](const char* f, ...) {
        va_list a;
        va_start(a, f);
        int n = fs_vformat(buf, sizeof buf, f, a);
        va_end(a);
        return n;
    };
    EXPECT_EQ(fmt("%s", "abcdefghijkl"), 7);
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_EQ(fmt("%d", 12), 2);
    EXPECT_STREQ(buf, "12");
    EXPECT_EQ(fs_debug_printf("%s", std::string(1000, 'd').c_str()), 255);
}
/* ---- context ------------------------------------------------------------------------------- */

TEST(Context, OpenMakesTheWorkFolderAndConsoleFiles)
{
    std::string base = temp_dir("ctx");
    std::string work = base + "\\work";
    RemoveDirectoryA(work.c_str());
    fs_context* ctx = fs_open_context(work.c_str());
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->separator, '\\');
    EXPECT_STREQ(ctx->work_folder, work.c_str());
    EXPECT_EQ(GetFileAttributesA(work.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    ASSERT_NE(ctx->root, nullptr);
    EXPECT_STREQ(ctx->root->path, "");
    EXPECT_EQ(ctx->root->ops, &fs_native_ops);
    ASSERT_NE(ctx->console_in, nullptr);
    ASSERT_NE(ctx->console_out, nullptr);
    EXPECT_STREQ(ctx->console_out->name, "$CONOUT");
    ASSERT_NE(ctx->debug_out, nullptr);
    EXPECT_EQ(ctx->debug_out->owner, nullptr);
    EXPECT_EQ(ctx->debug_out->ops->write, nullptr);
    EXPECT_EQ(fs_printf(ctx->debug_out, "debug %d\n", 1), 8);
    EXPECT_EQ(fs_context_open_console(ctx), 0);   // reopening closes the old files first
    fs_close_context(&ctx);
    EXPECT_EQ(ctx, nullptr);

    // An existing folder is kept; a folder that cannot be made fails the open.
    ctx = fs_open_context(work.c_str());
    ASSERT_NE(ctx, nullptr);
    fs_close_context(&ctx);
    EXPECT_EQ(fs_open_context((base + "\\no\\such\\parent").c_str()), nullptr);
    fs_context* none = fs_open_context(nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->work_folder, nullptr);
    fs_close_context(&none);
    RemoveDirectoryA(work.c_str());
    RemoveDirectoryA(base.c_str());
}

/* ---- stream over a file system ------------------------------------------------------------- */

TEST(FsStreamTable, OpensThroughTheFileSystem)
{
    std::string dir = temp_dir("fst");
    write_file(dir + "\\data.bin", "abcdef");
    fs_system* fs = fs_native_ops.open(nullptr, nullptr, dir.c_str(), 0, nullptr);
    ASSERT_NE(fs, nullptr);
    stream_table t;
    fs_stream_table(&t, fs);
    EXPECT_EQ(t.opaque, fs);
    void* h = t.open(t.opaque, "data.bin", 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(fs_stream_length(h, &t), 6);
    EXPECT_EQ(t.seek(t.opaque, h, 2, 0), 0);
    EXPECT_EQ(t.seek(t.opaque, h, 0, 9), -1);    // origins other than 0, 1, 2
    char buf[8] = {};
    EXPECT_EQ(t.read(t.opaque, h, buf, 8), 4u);
    EXPECT_STREQ(buf, "cdef");
    EXPECT_EQ(t.tell(t.opaque, h), 6u);
    EXPECT_EQ(t.error(t.opaque, h), 0);
    EXPECT_EQ(t.close(t.opaque, h), 0);
    EXPECT_EQ(t.open(t.opaque, "missing.bin", 1), nullptr);

    // The archive-file instance records the name and the length in the archive's record.
    fs_system* arc = fs_system_new();
    arc->container = fs;
    fs_archive_stream_table(&t, arc);
    h = t.open(t.opaque, "data.bin", 1);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(arc->path, "data.bin");
    EXPECT_EQ(arc->container_length, 6);
    t.close(t.opaque, h);
    free(arc);
    fs->ops->release(&fs);
    DeleteFileA((dir + "\\data.bin").c_str());
    RemoveDirectoryA(dir.c_str());
}

/* ---- a close that cannot complete the file -------------------------------------------------- */

/* The full device takes writes into the C library's buffer and fails when the close writes
 * them out, as a full disk does with a small file.  The C library table returns fclose's
 * answer; a native file's close counts the failure, which the stream over a file system turns
 * into its close result (and a copy into its own failure).  The device is opened for update
 * only: creating would remove it. */
TEST(CloseFailure, FullDeviceFailsAtTheClose)
{
    const char* full = "Z:\\dev\\full";
    stream_table t;
    fs_fill_stdio_table(&t);
    void* h = t.open(nullptr, full, FS_MODE_WRITE | FS_MODE_EXISTING);
    ASSERT_NE(h, nullptr) << "the full device is missing";
    EXPECT_EQ(t.write(nullptr, h, "0123456789", 10), 10u);
    EXPECT_EQ(t.error(nullptr, h), 0);
    EXPECT_NE(t.close(nullptr, h), 0);

    fs_system* root = fs_native_ops.open(nullptr, nullptr, "", 0, nullptr);
    ASSERT_NE(root, nullptr);
    fs_stream_table(&t, root);
    h = t.open(t.opaque, full, FS_MODE_WRITE | FS_MODE_EXISTING);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(t.write(t.opaque, h, "0123456789", 10), 10u);
    unsigned failures = fs_write_failures();
    EXPECT_EQ(t.close(t.opaque, h), -1);
    EXPECT_NE(fs_write_failures(), failures);

    std::string dir = temp_dir("full");
    write_file(dir + "\\src.bin", "0123456789");
    fs_system* src = fs_native_ops.open(nullptr, nullptr, dir.c_str(), 0, nullptr);
    ASSERT_NE(src, nullptr);
    fs_file* out = root->ops->open_file(root, full, FS_MODE_WRITE | FS_MODE_EXISTING, nullptr);
    ASSERT_NE(out, nullptr);
    fs_file* in = src->ops->open_file(src, "src.bin", FS_MODE_READ, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(fs_copy_data(out, in, nullptr, nullptr));   /* all of it in the buffer */
    failures = fs_write_failures();
    out->ops->close(&out);
    EXPECT_NE(fs_write_failures(), failures);
    in->ops->close(&in);
    src->ops->release(&src);
    root->ops->release(&root);
    DeleteFileA((dir + "\\src.bin").c_str());
    RemoveDirectoryA(dir.c_str());
}

/* ---- times --------------------------------------------------------------------------------- */

TEST(Times, DosAndFileTimes)
{
    time_t t = 1000000000;   // 2001-09-09 01:46:40 UTC (the tests run in UTC)
    uint32_t dos = fs_time_to_dos(t, 1);
    EXPECT_EQ(dos >> 25, 21u);
    EXPECT_EQ(dos >> 21 & 15, 9u);
    EXPECT_EQ(dos >> 16 & 31, 9u);
    EXPECT_EQ(dos >> 11 & 31, 1u);
    EXPECT_EQ(dos >> 5 & 63, 46u);
    EXPECT_EQ(dos & 31, 20u);
    EXPECT_EQ(fs_dos_to_time(fs_time_to_dos(t, 0)), t);
    EXPECT_EQ(fs_time_to_dos(0, 1), 0u);             // before 1980
    EXPECT_EQ(fs_dos_to_time(0), (time_t)-1);        // month 0
    uint64_t ft;
    fs_time_to_filetime(t, &ft);
    EXPECT_EQ(ft, (uint64_t)t * 10000000ull + 116444736000000000ull);
    time_t back = 5;
    fs_filetime_to_time(&back, ft);
    EXPECT_EQ(back, t);
    back = 5;
    fs_filetime_to_time(&back, 0xFFFFFFFFFFFFFFFFull);   // invalid: unchanged
    EXPECT_EQ(back, 5);
}
