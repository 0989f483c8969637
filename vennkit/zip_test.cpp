// Tests of the zip file system against archives made by Info-ZIP zip (built at build time by
// testdata/make_zip_fixtures.sh): listings as zipinfo shows them, contents as unzip extracts
// them, member seeks, encrypted and corrupt members, check, nested archives, archives from
// memory, writing (checked again by unzip -t and zipinfo -v in zip_written_check.sh),
// extraction with unsafe member names, and a tree carried native -> zip -> memory -> native.
#include "vennkit.h"
#include "fs_test_util.h"
#include "test_text_util.h"

#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <set>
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

// Fixture paths are Linux paths; under wine Z: reaches them.
std::string fix(const char* name) { return std::string("Z:") + VENNKIT_ZIP_FIXTURES "/" + name; }
// Archives made here stay after the run, so the check script can open them with Info-ZIP's own
// tools; work that needs no such second look goes to a TempDir or a memory file system.
std::string out_dir() { return std::string("Z:") + VENNKIT_ZIP_OUT; }

// Reads in pieces of up to 3000 bytes until a read gives 0. End of file and a read that breaks off
// look the same from here, so a caller that must tell them apart compares the size of the result
// with the file's length.
std::string read_all(fs_file* f) {
    std::string s;
    char buf[3000];
    size_t n;
    while ((n = f->ops->read(f, buf, sizeof buf)) > 0) s.append(buf, n);
    return s;
}

// The ASSERT macros return from put alone, not from the test that called it, and they need a
// function returning void. A null info leaves the member's time and attributes to the file system.
void put(fs_system* fs, const char* name, const std::string& bytes, const fs_info* info = NULL) {
    fs_file* f = fs->ops->open_file(fs, name, FS_MODE_MAKE, info);
    ASSERT_NE(f, nullptr) << name;
    // Empty contents make no write call, so the file is opened and closed untouched and must still
    // come into being.
    if (!bytes.empty()) {
        ASSERT_EQ(f->ops->write(f, bytes.data(), bytes.size()), bytes.size());
    }
    f->ops->close(&f);
}

// The fourth argument chooses the direction: 0 opens an existing archive for reading, 1 starts a
// new one. With no parent file system the path is a host path. The result is null when the file is
// not an archive.
fs_system* open_zip(const std::string& path) {
    return fs_zip_ops.open(ctx(), NULL, path.c_str(), 0, NULL);
}

// Every file and folder below a folder, as "dir/name" ('/' joined, folders with a trailing
// '/').
void walk(fs_system* fs, const std::string& folder, std::vector<std::string>& out) {
    std::string pattern = folder.empty() ? "*" : folder + "/*";
    fs_info info;
    fs_find* f = fs->ops->find_first(fs, pattern.c_str(), &info);
    // A null find adds nothing, so an empty folder and a listing that fails give the same result
    // here.
    if (!f) return;
    // Subfolders are gathered first and walked after the find is closed, so one find is open at a
    // time however deep the tree is. The entries of a folder therefore come before the contents of
    // its subfolders.
    std::vector<std::string> subs;
    do {
        // Without this, a listing that holds "." would send the walk into the same folder again
        // without end.
        if (fs_is_dot(info.name)) continue;
        std::string name = folder.empty() ? info.name : folder + "/" + info.name;
        if (info.attributes & FS_ATTR_FOLDER) {
            out.push_back(name + "/");
            subs.push_back(name);
        } else {
            out.push_back(name);
        }
    } while (fs_find_next(f, &info) == 0);
    fs_find_close(&f);
    for (auto& s : subs) walk(fs, s, out);
}

// Takes its argument by value, so the caller's list keeps its order. Listings are compared through
// this because each file system may give its entries in another order.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

bool exists(const std::string& p) { return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A memory file system whose files stop taking bytes once the budget is spent (a full disk,
// a failing device): minizip's writes of an archive inside it then fail where the test says.
long g_write_budget = -1;   // bytes still taken; below 0 without limit
// The table the memory file came with, kept by limited_open_file so that limited_write can pass on
// the bytes it lets through.
const fs_file_ops* g_mem_file_ops;
// This table and the next are static because open files and file systems point at them. All
// limited files share them, and the one budget too.
fs_file_ops g_limited_file_ops;
fs_system_ops g_limited_ops;

// A write is taken whole or not at all. With 1000 left, a write of 40 passes and leaves 960; a
// following one of 65536 gives 0 and still leaves 960, so a later small write could pass. A budget
// of 0 refuses any write that has bytes.
size_t limited_write(fs_file* f, const void* bytes, size_t count) {
    if (g_write_budget >= 0) {
        if ((long)count > g_write_budget) return 0;
        g_write_budget -= (long)count;
    }
    return g_mem_file_ops->write(f, bytes, count);
}

// Opens through fs_mem_ops itself, since fs->ops leads back to this function and would recurse.
fs_file* limited_open_file(fs_system* fs, const char* name, int mode, const fs_info* info) {
    fs_file* f = fs_mem_ops.open_file(fs, name, mode, info);
    if (f) {
        g_mem_file_ops = f->ops;
        // The whole table is copied and one entry changed, so reading, seeking and closing stay
        // the memory file's own. The original pointer must be saved before f->ops is redirected,
        // or limited_write would end up calling itself.
        g_limited_file_ops = *f->ops;
        g_limited_file_ops.write = limited_write;
        f->ops = &g_limited_file_ops;
    }
    return f;
}

// The memory file system is opened the usual way and then given the changed table, so files opened
// through its ops get the limited write. The budget starts without limit; a test sets it once the
// step that should fail is next.
fs_system* limited_memory() {
    g_limited_ops = fs_mem_ops;
    g_limited_ops.open_file = limited_open_file;
    fs_system* m = fs_mem_ops.open(ctx(), NULL, "limited", 0, NULL);
    if (m) m->ops = &g_limited_ops;
    g_write_budget = -1;
    return m;
}

}  // namespace

TEST(ZipRead, ListsAndReadsAsInfoZipDoes) {
    // All three archives are held to the same extracted tree, plain.out, and to the same two
    // folders.
    for (const char* z : {"plain", "nofolders", "stored"}) {
        SCOPED_TRACE(z);
        fs_system* fs = open_zip(fix((std::string(z) + ".zip").c_str()));
        ASSERT_NE(fs, nullptr);
        std::vector<std::string> ours;
        walk(fs, "", ours);
        // The folders are spelled out here and the entries ending in '/' are dropped from the
        // names list, so an archive without folder entries must still show the folders that its
        // members' paths imply.
        std::set<std::string> want_files, want_folders = {"GAMES/", "GAMES/SUB/"};
        for (auto& n : lines_of(fix((std::string(z) + ".names").c_str())))
            if (n.back() != '/') want_files.insert(n);
        std::set<std::string> files, folders;
        // The trailing '/' that walk adds is what tells folders from files.
        for (auto& n : ours) (n.back() == '/' ? folders : files).insert(n);
        EXPECT_EQ(files, want_files);
        EXPECT_EQ(folders, want_folders);
        for (auto& n : want_files)
            EXPECT_EQ(get(fs, n.c_str()), slurp(fix(("plain.out/" + n).c_str()))) << n;
        EXPECT_EQ(fs->ops->check(fs), 1);
        // Release takes the address of the pointer and sets it to null, which the next line holds
        // it to.
        fs->ops->release(&fs);
        EXPECT_EQ(fs, nullptr);
    }
}

TEST(ZipRead, ListsImpliedFoldersFindsNamesWithoutCaseAndRefusesWrites) {
    fs_system* fs = open_zip(fix("plain.zip"));
    ASSERT_NE(fs, nullptr);
    fs_info info;
    std::vector<std::string> top, games;
    // find_first already fills info with the first entry, so the loops here test fs_find_next at
    // their end; a plain while loop would lose that entry.
    fs_find* f = fs->ops->find_first(fs, "*", &info);
    ASSERT_NE(f, nullptr);
    do top.push_back(info.name + std::string((info.attributes & FS_ATTR_FOLDER) ? "/" : ""));
    while (fs_find_next(f, &info) == 0);
    fs_find_close(&f);
    EXPECT_EQ(sorted(top), (std::vector<std::string>{"EMPTY.TXT", "GAMES/", "README.TXT"}));
    // Lower case in the pattern matches the archive's upper case names. The find keeps the folder
    // as the caller typed it, while the entries come back in the archive's own spelling.
    f = fs->ops->find_first(fs, "games/*.dsk", &info);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->folder, "games");
    do games.push_back(info.name);
    while (fs_find_next(f, &info) == 0);
    fs_find_close(&f);
    EXPECT_EQ(sorted(games), (std::vector<std::string>{"A.DSK", "B.DSK"}));

    ASSERT_EQ(fs->ops->stat(fs, "games/a.dsk", &info), 0);
    EXPECT_EQ(info.size, 5000);
    // DOS times count in steps of two seconds, so a time that comes through both conversions
    // unchanged is one the archive can hold exactly.
    EXPECT_EQ(info.written, fs_dos_to_time(fs_time_to_dos(info.written, 0)));
    for (const char* n : {"GAMES", "games/", "GAMES/SUB"}) {
        ASSERT_EQ(fs->ops->stat(fs, n, &info), 0) << n;
        EXPECT_TRUE(info.attributes & FS_ATTR_FOLDER) << n;
    }
    // stat takes a name, not a pattern, so a wildcard finds nothing even though the folder has
    // files.
    EXPECT_EQ(fs->ops->stat(fs, "GAMES/*", &info), -1);
    EXPECT_EQ(fs->ops->stat(fs, "NOPE", &info), -1);
    ASSERT_EQ(fs->ops->stat(fs, "", &info), 0);   // the archive itself, as a folder
    EXPECT_EQ(info.attributes, (uint32_t)FS_ATTR_FOLDER);

    fs_file* m = fs->ops->open_file(fs, "games/a.dsk", FS_MODE_READ, NULL);
    ASSERT_NE(m, nullptr);
    // Opened as "games/a.dsk", the member reports the name stored in the archive.
    char name[FS_PATH_MAX];
    m->ops->name(m, name, sizeof name);
    EXPECT_STREQ(name, "GAMES/A.DSK");
    EXPECT_EQ(fs->ops->open_file(fs, "README.TXT", FS_MODE_READ, NULL), nullptr);  // one at a time
    m->ops->close(&m);
    EXPECT_EQ(fs->ops->open_file(fs, "README.TXT", FS_MODE_MAKE, NULL), nullptr);  // a reader
    EXPECT_EQ(fs->ops->open_file(fs, "GAMES", FS_MODE_READ, NULL), nullptr);       // a folder
    EXPECT_TRUE(fs->ops->is_readonly(fs));
    EXPECT_EQ(fs->ops->make_dir(fs, "X", -1), -1);
    char vol[8];
    // The return value is the length of the name, 3 for "zip", without its closing zero.
    EXPECT_EQ(fs->ops->volume_name(fs, vol, sizeof vol), 3);
    EXPECT_STREQ(vol, "zip");
    // free_bytes starts at 1 so that the 0 expected below can only come from the call. The total
    // is the size of the archive file, not of its unpacked members.
    int64_t total = 0, free_bytes = 1;
    EXPECT_EQ(fs->ops->free_space(fs, &total, &free_bytes), 0);
    EXPECT_EQ(total, (int64_t)slurp(fix("plain.zip")).size());
    EXPECT_EQ(free_bytes, 0);
    fs->ops->release(&fs);
}

TEST(ZipRead, MemberSeeksAndLines) {
    fs_system* fs = open_zip(fix("plain.zip"));
    ASSERT_NE(fs, nullptr);
    std::string want = slurp(fix("plain.out/GAMES/B.DSK"));
    fs_file* m = fs->ops->open_file(fs, "GAMES/B.DSK", FS_MODE_READ, NULL);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ops->length(m), (int64_t)want.size());
    char buf[64];
    ASSERT_EQ(m->ops->read(m, buf, 10), 10u);
    // Going back to a place already read must give the same ten bytes again, although deflated
    // data can only be unpacked from front to back.
    EXPECT_EQ(m->ops->seek(m, 0, FS_SEEK_SET), 0);
    ASSERT_EQ(m->ops->read(m, buf, 10), 10u);
    EXPECT_EQ(std::string(buf, 10), want.substr(0, 10));
    EXPECT_EQ(m->ops->seek(m, 1000, FS_SEEK_SET), 0);
    int64_t pos = 0;
    m->ops->tell(m, &pos);
    EXPECT_EQ(pos, 1000);
    ASSERT_EQ(m->ops->read(m, buf, 16), 16u);
    EXPECT_EQ(std::string(buf, 16), want.substr(1000, 16));
    // Ten bytes are left after this seek, so a read that asks for 64 gives 10 and leaves the
    // member at its end.
    EXPECT_EQ(m->ops->seek(m, -10, FS_SEEK_END), 0);
    ASSERT_EQ(m->ops->read(m, buf, 64), 10u);
    EXPECT_EQ(std::string(buf, 10), want.substr(want.size() - 10));
    EXPECT_TRUE(m->ops->eof(m));
    // A target before the start is refused and moves nothing: the position stays at the end, where
    // the last read left it.
    EXPECT_EQ(m->ops->seek(m, -100000, FS_SEEK_CUR), -1);
    m->ops->tell(m, &pos);
    EXPECT_EQ(pos, (int64_t)want.size());
    EXPECT_EQ(m->ops->seek(m, 1 << 20, FS_SEEK_SET), 0);   // past the end: reads give 0
    EXPECT_EQ(m->ops->read(m, buf, 8), 0u);
    // Coming back from beyond the end must make the member readable again, and read_line then
    // starts at the first byte and keeps the newline in its result.
    EXPECT_EQ(m->ops->seek(m, 0, FS_SEEK_SET), 0);
    char line[64];
    ASSERT_NE(m->ops->read_line(m, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "MV - CPCEMU Disk-File\n");
    m->ops->close(&m);
    fs->ops->release(&fs);
}

TEST(ZipRead, EncryptedMembersAreListedButNotRead) {
    fs_system* fs = open_zip(fix("enc.zip"));
    ASSERT_NE(fs, nullptr);
    fs_info info;
    ASSERT_EQ(fs->ops->stat(fs, "README.TXT", &info), 0);
    EXPECT_TRUE(info.attributes & FS_ATTR_ENCRYPTED);
    ASSERT_EQ(fs->ops->stat(fs, "GAMES/A.DSK", &info), 0);
    EXPECT_FALSE(info.attributes & FS_ATTR_ENCRYPTED);
    // The refused open must not count as the one member that may be open, or the read of the plain
    // member below would fail.
    EXPECT_EQ(fs->ops->open_file(fs, "README.TXT", FS_MODE_READ, NULL), nullptr);
    EXPECT_EQ(get(fs, "GAMES/A.DSK"), slurp(fix("plain.out/GAMES/A.DSK")));

    // Extraction takes the plain member and stops at the encrypted one.
    TempDir dir;
    std::string msgs;
    fs_copy_options o = {};
    o.overwrite_always = 1;
    // capture adds each message to the string that message_user points to, so the test can look
    // for the name of the member that stopped the extraction.
    o.message = capture;
    o.message_user = &msgs;
    EXPECT_EQ(fs->ops->extract_all(fs, dir.fs, "", &o), -1);
    EXPECT_EQ(get(dir.fs, "GAMES\\A.DSK"), slurp(fix("plain.out/GAMES/A.DSK")));
    EXPECT_FALSE(exists(std::string(dir.path) + "\\README.TXT"));
    EXPECT_NE(msgs.find("README.TXT"), std::string::npos);
    fs->ops->release(&fs);
}

TEST(ZipRead, CorruptDataFailsTheCopyAndDamagedHeaderFailsCheck) {
    fs_system* fs = open_zip(fix("crc.zip"));
    ASSERT_NE(fs, nullptr);
    fs_system* mem = fs_mem_ops.open(ctx(), NULL, "m", 0, NULL);
    // fs_copy_file answers true or false, unlike the ops calls, where 0 is success and -1 failure.
    EXPECT_FALSE(fs_copy_file(mem, fs, "B.DSK", "GAMES/B.DSK", NULL));
    EXPECT_EQ(mem->ops->stat(mem, "B.DSK", NULL), -1);   // the failed target is removed
    EXPECT_TRUE(fs_copy_file(mem, fs, "A.DSK", "GAMES/A.DSK", NULL));
    fs_file* m = fs->ops->open_file(fs, "GAMES/B.DSK", FS_MODE_READ, NULL);
    ASSERT_NE(m, nullptr);
    // Bad data shows up as a short read: the member stops giving bytes before the length that its
    // header promises.
    EXPECT_LT(read_all(m).size(), (size_t)m->ops->length(m));
    m->ops->close(&m);
    EXPECT_EQ(fs->ops->check(fs), 1);   // headers are sound; check does not read data
    fs->ops->release(&fs);
    mem->ops->release(&mem);

    fs = open_zip(fix("damaged.zip"));
    ASSERT_NE(fs, nullptr);
    // Here the damage is in a header, which check does read, so it gives 0 where the archive with
    // bad data above gave 1.
    EXPECT_EQ(fs->ops->check(fs), 0);
    // Extraction takes every sound member but does not report success.
    TempDir dir;
    EXPECT_EQ(fs->ops->extract_all(fs, dir.fs, "", NULL), -1);
    EXPECT_EQ(get(dir.fs, "GAMES\\B.DSK"), slurp(fix("plain.out/GAMES/B.DSK")));
    EXPECT_FALSE(exists(std::string(dir.path) + "\\GAMES\\A.DSK"));
    fs->ops->release(&fs);
    EXPECT_EQ(open_zip(fix("README.TXT")), nullptr);   // not an archive at all
    EXPECT_EQ(open_zip(fix("tree/README.TXT")), nullptr);
}

TEST(ZipRead, NestedArchivesAndArchivesFromMemory) {
    fs_system* outer = open_zip(fix("nested.zip"));
    ASSERT_NE(outer, nullptr);
    // The inner archive reads its bytes through the outer one, so the outer must stay open until
    // the inner is released.
    fs_system* inner = fs_zip_ops.open(ctx(), outer, "inner.zip", 0, NULL);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(get(inner, "GAMES/SUB/C.BAS"), slurp(fix("plain.out/GAMES/SUB/C.BAS")));
    char full[FS_PATH_MAX];
    // The path runs through the whole chain of containers: the outer archive, the inner one as a
    // member of it, then the member asked for.
    fs_full_path(inner, full, sizeof full, '/', "GAMES/A.DSK");
    EXPECT_NE(strstr(full, "nested.zip/inner.zip/GAMES/A.DSK"), nullptr) << full;
    inner->ops->release(&inner);
    outer->ops->release(&outer);

    std::string bytes = slurp(fix("plain.zip"));
    // The buffer must come from malloc: a successful open_buffer takes it over, and release frees
    // it.
    void* heap = malloc(bytes.size());
    memcpy(heap, bytes.data(), bytes.size());
    fs_system* fs = fs_zip_ops.open_buffer(ctx(), heap, bytes.size());
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(get(fs, "README.TXT"), slurp(fix("plain.out/README.TXT")));
    // detach ends the file system without freeing the bytes and hands them back to the caller, so
    // the same block can be opened a second time below.
    EXPECT_EQ(fs->ops->detach(&fs), heap);   // handed back untouched
    EXPECT_EQ(fs, nullptr);
    EXPECT_EQ(memcmp(heap, bytes.data(), bytes.size()), 0);
    fs = fs_zip_ops.open_buffer(ctx(), heap, bytes.size());
    ASSERT_NE(fs, nullptr);
    fs->ops->release(&fs);   // frees the bytes
    // An array on the stack proves the ownership rule for a failed open: freeing it there would be
    // an error, so the bytes must stay with the caller.
    char junk[] = "this is not a zip archive, not at all";
    EXPECT_EQ(fs_zip_ops.open_buffer(ctx(), junk, sizeof junk), nullptr);
    EXPECT_STREQ(junk, "this is not a zip archive, not at all");   // the caller keeps it
}

TEST(ZipWrite, WritesAnArchiveThatReadsBack) {
    TempDir scratch;
    fs_system* dir = fs_native_ops.open(ctx(), NULL, out_dir().c_str(), 0, NULL);
    ASSERT_NE(dir, nullptr);
    fs_system* w = fs_zip_ops.open(ctx(), dir, "written.zip", 1, NULL);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->ops->is_readonly(w));
    EXPECT_EQ(w->ops->check(w), 1);
    // The seconds are even on purpose: a DOS time has steps of two seconds, and an odd value could
    // not come back equal.
    const time_t fixed = 1612325106;   // 2021-02-03 04:05:06
    time_t before = time(NULL);
    EXPECT_EQ(w->ops->make_dir(w, "DIR", fixed), 0);
    // The trailing '/' is accepted and is not part of the name: the folder is found as "NOW"
    // further down.
    EXPECT_EQ(w->ops->make_dir(w, "NOW/", -1), 0);
    EXPECT_EQ(w->ops->make_dir(w, "", -1), -1);
    fs_info info = {};
    info.attributes = FS_ATTR_READONLY | FS_ATTR_ARCHIVE;
    info.written = fixed;
    std::string text;
    for (int i = 0; i < 500; i++) text += "10 PRINT \"TARNWICK\"\r\n";
    fs_file* f = w->ops->open_file(w, "DIR/FILE.TXT", FS_MODE_MAKE, &info);
    ASSERT_NE(f, nullptr);
    // Members are written one after another into a single stream, so while one is open neither a
    // second member nor a folder can be started.
    EXPECT_EQ(w->ops->open_file(w, "OTHER", FS_MODE_MAKE, NULL), nullptr);   // one at a time
    EXPECT_EQ(w->ops->make_dir(w, "LATE", -1), -1);
    EXPECT_EQ(f->ops->write(f, text.data(), text.size()), text.size());
    char buf[4];
    EXPECT_EQ(f->ops->read(f, buf, 4), 0u);
    // "END 42" and the line end make 6 + 2 = 8 bytes. They follow the 500 lines of 21 bytes, so
    // the member ends up with 10508.
    EXPECT_EQ(fs_printf(f, "%s %d\r\n", "END", 42), 8);
    f->ops->close(&f);
    // A writer opens members with FS_MODE_MAKE alone; reading one or changing one in place is
    // refused.
    EXPECT_EQ(w->ops->open_file(w, "X", FS_MODE_READ, NULL), nullptr);
    EXPECT_EQ(w->ops->open_file(w, "X", FS_MODE_WRITE, NULL), nullptr);
    f = w->ops->open_file(w, "UNWRITTEN.TXT", FS_MODE_MAKE, NULL);   // closed unwritten: empty
    ASSERT_NE(f, nullptr);
    f->ops->close(&f);
    // An empty file copied in still gets its entry.
    fs_system* mem = fs_mem_ops.open(ctx(), NULL, "m", 0, NULL);
    put(mem, "EMPTY.TXT", "");
    EXPECT_TRUE(fs_copy_file(w, mem, "EMPTY.TXT", "EMPTY.TXT", NULL));
    mem->ops->release(&mem);
    // An archive being written cannot be listed, asked about its members or asked for free space.
    // They can be looked up only after release, by opening the file again.
    EXPECT_EQ(w->ops->find_first(w, "*", &info), nullptr);
    EXPECT_EQ(w->ops->stat(w, "DIR/FILE.TXT", &info), -1);
    int64_t t, fr;
    EXPECT_EQ(w->ops->free_space(w, &t, &fr), -1);
    w->ops->release(&w);   // writes the central directory

    fs_system* r = fs_zip_ops.open(ctx(), dir, "written.zip", 0, NULL);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ops->check(r), 1);
    EXPECT_EQ(get(r, "DIR/FILE.TXT"), text + "END 42\r\n");
    ASSERT_EQ(r->ops->stat(r, "DIR/FILE.TXT", &info), 0);
    EXPECT_EQ(info.written, fixed);
    EXPECT_EQ(info.attributes, (uint32_t)(FS_ATTR_READONLY | FS_ATTR_ARCHIVE));
    ASSERT_EQ(r->ops->stat(r, "NOW", &info), 0);
    EXPECT_TRUE(info.attributes & FS_ATTR_FOLDER);
    // Storing as a DOS time can lose up to a second: 101 may be kept as 100, and 100 + 2 is still
    // not below 101.
    EXPECT_GE(info.written + 2, before);   // -1 means now
    EXPECT_EQ(r->ops->stat(r, "EMPTY.TXT", &info), 0);
    ASSERT_EQ(r->ops->stat(r, "UNWRITTEN.TXT", &info), 0);
    EXPECT_EQ(info.size, 0);
    r->ops->release(&r);
    dir->ops->release(&dir);
}

// An archive written over an old one goes to a scratch file beside it, which replaces the old
// archive at release only when the new one closed whole: until then, and when the new one
// fails (a full disk under its scratch file), the old archive stays as it was.  When another
// program holds the old archive open the replacement fails: the failure is counted and the new
// archive is kept beside the old one, under the name the note gives.  A read-only archive is
// not written over at all.
TEST(ZipWrite, AnArchiveWrittenOverAnOldOneReplacesItOnlyWhenWhole) {
    // The values serve as indexes into what[], so both lists must keep the same order.
    enum Kind { whole, full_disk, held, read_only };
    const char* what[] = {"closed whole", "a full disk under the scratch file",
                          "the old archive held open by another program", "a read-only archive"};
    std::string noise(200000, 0);
    uint32_t x = 99;
    // The top byte of this generator hardly compresses, so close to 200000 bytes have to reach the
    // scratch file instead of resting in a buffer. The fixed seed gives the same bytes in each
    // run.
    for (char& c : noise) c = (char)((x = x * 1103515245u + 12345u) >> 24);
    for (Kind k : {whole, full_disk, held, read_only}) {
        SCOPED_TRACE(what[k]);
        TempDir dir;
        const std::string path = dir.at("games.zip");
        fs_system* w = fs_zip_ops.open(ctx(), dir.fs, "games.zip", 1, NULL);
        ASSERT_NE(w, nullptr);
        put(w, "OLD.TXT", "old");
        w->ops->release(&w);
        const std::string old = vktest::file_bytes(path);
        ASSERT_NE(old, "<missing>");
        if (k == read_only) {
            ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        // The link must stand under the name the scratch file will get before the archive is
        // opened, so that what is written there goes to the full device.
        const std::string link = k == full_disk ? vktest::next_scratch_name(path) : std::string();
        if (k == full_disk) {
            ASSERT_TRUE(vktest::link_to_full_device(link)) << "no link to the full device";
        }
        w = fs_zip_ops.open(ctx(), dir.fs, "games.zip", 1, NULL);
        if (k == read_only) {
            EXPECT_EQ(w, nullptr);
            // Windows refuses to delete a read-only file, so the attribute is taken off again
            // before the temporary folder goes away.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            EXPECT_EQ(vktest::file_bytes(path), old);
            EXPECT_EQ(vktest::names_in(dir.at("*")), std::vector<std::string>{"games.zip"});
            continue;
        }
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(vktest::file_bytes(path), old) << "the old archive is gone at the open";
        fs_file* f = w->ops->open_file(w, "NEW.BIN", FS_MODE_MAKE, NULL);
        ASSERT_NE(f, nullptr);
        // The result is not tested, because with the full device the write itself may already fall
        // short. What counts is the failure count at release and the state of the old archive.
        f->ops->write(f, noise.data(), noise.size());
        f->ops->close(&f);
        EXPECT_EQ(vktest::file_bytes(path), old);
        // Read just before the release, so the comparison below sees only what the release itself
        // adds.
        unsigned failures = fs_write_failures();
        {
            // With an empty path the holder holds nothing, as the assertion on held() confirms for
            // the other cases. The block keeps the old archive open exactly across the release and
            // lets go of it before the folder is looked at.
            vktest::Holder holder(k == held ? path : std::string(),
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
            ASSERT_EQ(k == held, holder.held());
            w->ops->release(&w);
        }
        // Both sides are truth values: the count must stay the same for the whole archive and must
        // change in the other cases.
        EXPECT_EQ(k != whole, fs_write_failures() != failures);
        if (k == full_disk) {
            // The link is removed before the folder is listed, since it would otherwise appear
            // beside games.zip.
            EXPECT_TRUE(vktest::remove_host_file(link));
        }
        const std::vector<std::string> names = vktest::names_in(dir.at("*"));
        std::string fresh = "games.zip";
        if (k == held) {
            ASSERT_EQ(names.size(), 2u);
            // Relies on names_in giving games.zip first, so the second name is the new archive
            // that was kept.
            fresh = names[1];
            EXPECT_EQ(std::string(fs_replace_note()),
                      path + " is not replaced; the new file is kept as " + dir.at(fresh.c_str()));
            EXPECT_EQ(vktest::file_bytes(path), old);
        } else {
            EXPECT_EQ(names, std::vector<std::string>{"games.zip"});
        }
        if (k == full_disk) {
            EXPECT_EQ(vktest::file_bytes(path), old);
            continue;
        }
        // Reached by the whole and held cases. Either way the new archive must be complete and
        // hold NEW.BIN alone: nothing is carried over from the old one.
        fs_system* r = fs_zip_ops.open(ctx(), dir.fs, fresh.c_str(), 0, NULL);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->ops->check(r), 1);
        std::vector<std::string> members;
        walk(r, "", members);
        EXPECT_EQ(members, std::vector<std::string>{"NEW.BIN"});
        EXPECT_EQ(get(r, "NEW.BIN"), noise);
        r->ops->release(&r);
    }
}

TEST(ZipExtract, ExtractsTreeAndRefusesNamesLeavingTheFolder) {
    fs_system* fs = open_zip(fix("plain.zip"));
    ASSERT_NE(fs, nullptr);
    TempDir dir;
    // The folder "x" does not exist yet; extract_all makes it.
    EXPECT_EQ(fs->ops->extract_all(fs, dir.fs, "x", NULL), 0);
    for (auto& n : lines_of(fix("plain.names"))) {
        if (n.back() == '/') {
            EXPECT_TRUE(exists(std::string(dir.path) + "\\x\\" + n)) << n;
            continue;
        }
        EXPECT_EQ(get(dir.fs, ("x/" + n).c_str()), slurp(fix(("plain.out/" + n).c_str()))) << n;
        fs_info zi, ni;
        ASSERT_EQ(fs->ops->stat(fs, n.c_str(), &zi), 0);
        ASSERT_EQ(dir.fs->ops->stat(dir.fs, ("x\\" + n).c_str(), &ni), 0);
        // The extracted file gets the time of its member, not the time of the extraction.
        EXPECT_EQ(ni.written, zi.written) << n;
    }
    // The overwrite question: 0 ends the extraction, other answers skip.
    fs_copy_options o = {};
    // The overwrite routine is a lambda without captures, as a plain function pointer needs, so it
    // reaches this counter through message_user.
    int asked = 0;
    o.message_user = &asked;
    o.overwrite = [](fs_system*, const char*, const fs_info*, fs_copy_options* op) {
        ++*static_cast<int*>(op->message_user);
        return 2;
    };
    EXPECT_EQ(fs->ops->extract_all(fs, dir.fs, "x", &o), 0);
    // Five files exist already: README.TXT, EMPTY.TXT, A.DSK, B.DSK and C.BAS. Folders that exist
    // raise no question. Skipping all five still counts as success, while the answer 0 below makes
    // the call return -1.
    EXPECT_EQ(asked, 5);
    o.overwrite = [](fs_system*, const char*, const fs_info*, fs_copy_options*) { return 0; };
    EXPECT_EQ(fs->ops->extract_all(fs, dir.fs, "x", &o), -1);
    fs->ops->release(&fs);

    // Member names that would leave the target folder are skipped and reported.
    fs_system* w = fs_zip_ops.open(ctx(), dir.fs, "evil.zip", 1, NULL);
    ASSERT_NE(w, nullptr);
    // Covers climbing with "..", also after a harmless first part, a leading slash of either kind,
    // and drive letters with and without a slash; "c:evil6.txt" means the current folder of drive
    // C. Each member holds its own name as its contents.
    for (const char* n : {"../../evil1.txt", "/evil2.txt", "C:/evil3.txt", "a/../../evil4.txt",
                          "\\evil5.txt", "ok/fine.txt", "c:evil6.txt"})
        put(w, n, n);
    w->ops->release(&w);
    fs = fs_zip_ops.open(ctx(), dir.fs, "evil.zip", 0, NULL);
    ASSERT_NE(fs, nullptr);
    ASSERT_EQ(dir.fs->ops->make_dir(dir.fs, "t", -1), 0);
    // The target lies two levels down so that an escape would land where the test looks:
    // "../../evil1.txt" would end in the temporary folder itself, and "a/../../evil4.txt" in "t",
    // which the walk below lists.
    ASSERT_EQ(dir.fs->ops->make_dir(dir.fs, "t\\in", -1), 0);
    std::string msgs;
    fs_copy_options q = {};
    q.overwrite_always = 1;
    q.message = capture;
    q.message_user = &msgs;
    // Refused names are reported through the message routine but do not make the extraction fail,
    // unlike an encrypted member or a name too long to hold.
    EXPECT_EQ(fs->ops->extract_all(fs, dir.fs, "t\\in", &q), 0);
    EXPECT_EQ(get(dir.fs, "t\\in\\ok\\fine.txt"), "ok/fine.txt");
    std::vector<std::string> all;
    walk(dir.fs, "t", all);
    EXPECT_EQ(sorted(all), (std::vector<std::string>{"t/in/", "t/in/ok/", "t/in/ok/fine.txt"}));
    for (const char* e : {"evil1.txt", "evil2.txt", "evil3.txt", "evil4.txt", "evil5.txt"}) {
        EXPECT_FALSE(exists(std::string(dir.path) + "\\" + e)) << e;
        EXPECT_NE(msgs.find(e), std::string::npos) << msgs;
    }
    EXPECT_FALSE(exists("C:\\evil3.txt"));
    fs->ops->release(&fs);
}

TEST(ZipTree, NativeToZipToMemoryToNativeKeepsEveryByte) {
    fs_system* src = fs_native_ops.open(ctx(), NULL, fix("tree").c_str(), 0, NULL);
    ASSERT_NE(src, nullptr);
    TempDir work;
    fs_system* w = fs_zip_ops.open(ctx(), work.fs, "tree.zip", 1, NULL);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(fs_copy_files(w, "", src, "*.*", NULL));
    // The central directory is written at release, so the archive can be opened for reading only
    // after this.
    w->ops->release(&w);

    fs_system* z = fs_zip_ops.open(ctx(), work.fs, "tree.zip", 0, NULL);
    ASSERT_NE(z, nullptr);
    std::vector<std::string> in_zip, in_src;
    walk(z, "", in_zip);
    walk(src, "", in_src);
    EXPECT_EQ(sorted(in_zip), sorted(in_src));
    for (auto& n : in_src) {
        fs_info a, b;
        // walk marks folders with a trailing '/', which is taken off before the name is looked up.
        std::string plain = n.back() == '/' ? n.substr(0, n.size() - 1) : n;
        ASSERT_EQ(src->ops->stat(src, plain.c_str(), &a), 0) << n;
        ASSERT_EQ(z->ops->stat(z, plain.c_str(), &b), 0) << n;
        EXPECT_EQ(b.written, a.written) << n;   // even seconds survive the DOS time
        if (n.back() != '/') {
            EXPECT_EQ(b.attributes, a.attributes) << n;
        }
    }
    fs_system* mem = fs_mem_ops.open(ctx(), NULL, "mem", 0, NULL);
    time_t copied = time(NULL);
    EXPECT_TRUE(fs_copy_files(mem, "", z, "*.*", NULL));
    z->ops->release(&z);

    fs_system* out = fs_native_ops.open(ctx(), NULL, out_dir().c_str(), 0, NULL);
    ASSERT_NE(out, nullptr);
    // The output folder outlives the run, so a tree left by an earlier one is cleared first;
    // leftover files would show up in the final listing.
    fs_delete_tree(out, "roundtrip", 1, 0, NULL, NULL, NULL);
    ASSERT_EQ(out->ops->make_dir(out, "roundtrip", -1), 0);
    EXPECT_TRUE(fs_copy_files(out, "roundtrip", mem, "*.*", NULL));
    std::vector<std::string> final_tree;
    // Opened as a root of its own, so the names come out without "roundtrip/" and can be compared
    // directly with the source's.
    fs_system* rt = fs_native_ops.open(ctx(), NULL, (out_dir() + "/roundtrip").c_str(), 0, NULL);
    ASSERT_NE(rt, nullptr);
    walk(rt, "", final_tree);
    EXPECT_EQ(sorted(final_tree), sorted(in_src));
    for (auto& n : in_src) {
        if (n.back() == '/') continue;
        EXPECT_EQ(get(rt, n.c_str()), get(src, n.c_str())) << n;
        // Memory files keep only the time of their last write, which the copy carries on.
        fs_info i;
        ASSERT_EQ(rt->ops->stat(rt, n.c_str(), &i), 0);
        EXPECT_GE(i.written + 2, copied) << n;
    }
    rt->ops->release(&rt);
    out->ops->release(&out);
    mem->ops->release(&mem);
    src->ops->release(&src);
}

TEST(ZipWrite, ArchiveInsideAMemoryFileSystem) {
    fs_system* mem = fs_mem_ops.open(ctx(), NULL, "m", 0, NULL);
    fs_system* w = fs_zip_ops.open(ctx(), mem, "pack.zip", 1, NULL);
    ASSERT_NE(w, nullptr);
    std::string big(300000, 'x');
    // Changing each seventh byte breaks up the long run of 'x', so the contents are not one
    // repeated byte and a misplaced block would show.
    for (size_t i = 0; i < big.size(); i += 7) big[i] = (char)(i >> 3);
    put(w, "a/big.bin", big);
    put(w, "b.txt", "bee");
    w->ops->release(&w);
    fs_system* r = fs_zip_ops.open(ctx(), mem, "pack.zip", 0, NULL);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ops->check(r), 1);
    // Written as "a/big.bin" and read as "A/BIG.BIN": members are found without regard to case in
    // an archive kept in memory too.
    EXPECT_EQ(get(r, "A/BIG.BIN"), big);
    EXPECT_EQ(get(r, "b.txt"), "bee");
    fs_info info;
    ASSERT_EQ(r->ops->stat(r, "", &info), 0);
    EXPECT_EQ(info.attributes, (uint32_t)FS_ATTR_FOLDER);
    // Asked about the empty name, stat gives the size of the archive file itself, the same figure
    // as container_length.
    EXPECT_EQ(r->container_length, info.size);
    r->ops->release(&r);
    mem->ops->release(&mem);
}

// Finishing a member (its compressed bytes go out at its close) and finishing the archive (the
// central directory goes out at release) are writes too: when they fail, the copy into the
// archive is not a success and the release is counted as failed.
TEST(ZipWrite, FailuresFinishingAMemberOrTheDirectoryAreReported) {
    fs_system* mem = limited_memory();
    ASSERT_NE(mem, nullptr);
    fs_system* w = fs_zip_ops.open(ctx(), mem, "A.ZIP", 1, NULL);
    ASSERT_NE(w, nullptr);
    unsigned failures = fs_write_failures();
    put(w, "A.TXT", "hello");
    EXPECT_EQ(failures, fs_write_failures());
    // The member is closed and counted as good by now, so the central directory is what is left to
    // write, and it meets a budget of 0.
    g_write_budget = 0;
    w->ops->release(&w);
    EXPECT_NE(failures, fs_write_failures()) << "the central directory was never written";
    g_write_budget = -1;

    fs_system* src = fs_mem_ops.open(ctx(), NULL, "src", 0, NULL);
    // 3000 equal bytes shrink to very few, so they stay in minizip's buffer and the copy first
    // meets the full container when the member is closed.
    put(src, "SRC.TXT", std::string(3000, 'x'));
    w = fs_zip_ops.open(ctx(), mem, "B.ZIP", 1, NULL);
    ASSERT_NE(w, nullptr);
    fs_transfer_options o = {};
    // Once the bytes are handed over (still in minizip's buffer), the container fills up.
    o.progress = [](int64_t, int64_t, void*) { g_write_budget = 0; return 1; };
    // Taken again, because the failed release above has already raised the count.
    failures = fs_write_failures();
    EXPECT_FALSE(fs_copy_file(w, src, "SRC.TXT", "SRC.TXT", &o));
    EXPECT_NE(failures, fs_write_failures());
    g_write_budget = -1;
    w->ops->release(&w);
    src->ops->release(&src);
    mem->ops->release(&mem);
}

// A copy whose source fails part-way (a member with bad data) adds no member: the archive
// holds only what was copied whole (zip_written_check.sh tests cut.zip with unzip -t).  A
// member that loses bytes once started (the container fails under it) fails the whole
// archive: nothing more is written, and it never gets a central directory.
TEST(ZipWrite, ACopyFailingPartWayLeavesNoCutMember) {
    fs_system* dir = fs_native_ops.open(ctx(), NULL, out_dir().c_str(), 0, NULL);
    ASSERT_NE(dir, nullptr);
    fs_system* src = open_zip(fix("crc.zip"));
    ASSERT_NE(src, nullptr);
    fs_system* w = fs_zip_ops.open(ctx(), dir, "cut.zip", 1, NULL);
    ASSERT_NE(w, nullptr);
    unsigned failures = fs_write_failures();
    EXPECT_FALSE(fs_copy_file(w, src, "B.DSK", "GAMES/B.DSK", NULL));
    EXPECT_TRUE(fs_copy_file(w, src, "A.DSK", "GAMES/A.DSK", NULL));
    w->ops->release(&w);
    // A source that cannot be read is not a failed write: the copy answers false, but the archive
    // is sound and the count stays where it was.
    EXPECT_EQ(failures, fs_write_failures());
    src->ops->release(&src);
    fs_system* r = fs_zip_ops.open(ctx(), dir, "cut.zip", 0, NULL);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::vector<std::string>{"A.DSK"}, sorted([&] {
                  std::vector<std::string> v;
                  walk(r, "", v);
                  return v;
              }()));
    EXPECT_EQ(get(r, "A.DSK"), slurp(fix("plain.out/GAMES/A.DSK")));
    r->ops->release(&r);
    dir->ops->release(&dir);

    fs_system* mem = limited_memory();
    ASSERT_NE(mem, nullptr);
    w = fs_zip_ops.open(ctx(), mem, "C.ZIP", 1, NULL);
    ASSERT_NE(w, nullptr);
    // Large and hard to compress, so the compressed bytes overflow minizip's buffer during the
    // write and the failure shows there, not first at the close.
    std::string noise(300000, 0);
    uint32_t x = 12345;
    for (char& c : noise) c = (char)((x = x * 1103515245u + 12345u) >> 24);
    fs_file* f = w->ops->open_file(w, "NOISE.BIN", FS_MODE_MAKE, NULL);
    ASSERT_NE(f, nullptr);
    g_write_budget = 1000;   // the local header goes out, the first block of data does not
    EXPECT_LT(f->ops->write(f, noise.data(), noise.size()), noise.size());
    // With the limit lifted the container would take bytes again. The failures from here on
    // therefore come from the archive remembering that a member was cut, not from the container.
    g_write_budget = -1;
    // Read after the short write, so the close has to report a failure of its own.
    failures = fs_write_failures();
    f->ops->close(&f);
    EXPECT_NE(failures, fs_write_failures());
    // Opening a further member still succeeds; the refusal shows when its write takes 0 bytes.
    f = w->ops->open_file(w, "NEXT.TXT", FS_MODE_MAKE, NULL);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ops->write(f, "next", 4), 0u);   // the archive takes nothing more
    f->ops->close(&f);
    failures = fs_write_failures();
    w->ops->release(&w);
    EXPECT_NE(failures, fs_write_failures());
    // Without a central directory the file is not an archive to the reader, although some of its
    // bytes were written.
    EXPECT_EQ(fs_zip_ops.open(ctx(), mem, "C.ZIP", 0, NULL), nullptr);
    mem->ops->release(&mem);
}

// The walk through the central directory must end at its end: a damaged entry header is an
// error, not the end of the list, so listing, extraction and check fail instead of passing
// with the members after it missing.
TEST(ZipRead, DamagedCentralDirectoryFailsListingExtractionAndCheck) {
    fs_system* mem = fs_mem_ops.open(ctx(), NULL, "cd", 0, NULL);
    fs_system* w = fs_zip_ops.open(ctx(), mem, "TWO.ZIP", 1, NULL);
    ASSERT_NE(w, nullptr);
    put(w, "ONE.TXT", "one");
    put(w, "TWO.TXT", "two");
    w->ops->release(&w);
    // Taken after the release, when the archive is complete, and copied out so that each round can
    // change its own bytes.
    std::string bytes = get(mem, "TWO.ZIP");
    mem->ops->release(&mem);
    // These four bytes begin each entry of the central directory, so the first match belongs to
    // ONE.TXT and the next one, searched from just behind it, to TWO.TXT.
    size_t first = bytes.find("PK\x01\x02");
    ASSERT_NE(first, std::string::npos);
    size_t second = bytes.find("PK\x01\x02", first + 4);
    ASSERT_NE(second, std::string::npos);

    for (bool damaged : {false, true}) {
        std::string b = bytes;
        // Changes the last byte of the second entry's signature from 2 to 9. The end record is
        // untouched, so the archive still opens and the damage is met only when the entries are
        // walked.
        if (damaged) b[second + 3] = 9;   // no longer a central directory header
        void* heap = malloc(b.size());
        memcpy(heap, b.data(), b.size());
        fs_system* fs = fs_zip_ops.open_buffer(ctx(), heap, b.size());
        ASSERT_NE(fs, nullptr) << damaged;
        fs_info info;
        fs_find* find = fs->ops->find_first(fs, "*", &info);
        EXPECT_EQ(find != nullptr, !damaged);
        if (find) fs_find_close(&find);
        // ONE.TXT stands before the damage and its own entry is sound, yet looking it up fails as
        // well, because the directory as a whole cannot be relied on.
        EXPECT_EQ(fs->ops->stat(fs, "ONE.TXT", &info), damaged ? -1 : 0);
        EXPECT_EQ(fs->ops->check(fs), damaged ? 0 : 1);
        TempDir target;
        EXPECT_EQ(fs->ops->extract_all(fs, target.fs, "", NULL), damaged ? -1 : 0);
        EXPECT_EQ(exists(target.at("TWO.TXT")), !damaged);
        fs->ops->release(&fs);
    }
}

// A member name too long for a path is left out of the listing (cut, it could name another
// file); extraction reports it through the message routine and does not pass for complete.
TEST(ZipExtract, NamesTooLongToHoldAreReported) {
    fs_system* mem = fs_mem_ops.open(ctx(), NULL, "long", 0, NULL);
    // The archive is built with minizip directly, which stores the name as given. The stream table
    // makes minizip's file calls work on the memory file system.
    stream_table st;
    fs_stream_table(&st, mem);
    zipFile z = zipOpen2_64("LONG.ZIP", APPEND_STATUS_CREATE, NULL,
                            reinterpret_cast<zlib_filefunc64_def*>(&st));
    ASSERT_NE(z, nullptr);
    // The name has 150 + 1 + 150 + 4 = 305 characters. Each part alone is short enough for a file
    // name; only the whole path is too long.
    const std::string long_name = std::string(150, 'a') + "/" + std::string(150, 'b') + ".TXT";
    // The long name comes first, so the listing and the extraction must get past it to reach
    // SHORT.TXT.
    for (const std::string& n : {long_name, std::string("SHORT.TXT")}) {
        ASSERT_EQ(zipOpenNewFileInZip(z, n.c_str(), NULL, NULL, 0, NULL, 0, NULL, Z_DEFLATED, 6),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(z, "x", 1), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(z), ZIP_OK);
    }
    ASSERT_EQ(zipClose(z, NULL), ZIP_OK);

    fs_system* fs = fs_zip_ops.open(ctx(), mem, "LONG.ZIP", 0, NULL);
    ASSERT_NE(fs, nullptr);
    fs_info info;
    fs_find* find = fs->ops->find_first(fs, "*", &info);
    ASSERT_NE(find, nullptr);
    EXPECT_STREQ(info.name, "SHORT.TXT");
    // Any answer but 0 means there is no further entry: the long name is left out altogether, not
    // given in a shortened form.
    EXPECT_NE(fs_find_next(find, &info), 0);
    fs_find_close(&find);
    TempDir target;
    std::string messages;
    fs_copy_options o = {};
    o.recursive = 1;
    o.overwrite_always = 1;
    o.message = capture;
    o.message_user = &messages;
    // The short member is still extracted, as the last check shows, but the result is -1 because
    // one member is missing from the target.
    EXPECT_EQ(fs->ops->extract_all(fs, target.fs, "", &o), -1);
    EXPECT_NE(messages.find("too long"), std::string::npos) << messages;
    // Looks for 100 of the 150 letters, so the message may cut the name as long as it can still be
    // recognised.
    EXPECT_NE(messages.find(std::string(100, 'a')), std::string::npos) << messages;
    EXPECT_TRUE(exists(target.at("SHORT.TXT")));
    fs->ops->release(&fs);
    mem->ops->release(&mem);
}
