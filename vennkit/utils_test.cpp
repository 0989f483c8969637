// Tests of the file-system utilities: path texts, wildcards, copies and tree copies (with
// their failure rules), tree removal, folders, dump and text listing formats, CRC, block
// reads and the bit array.  Memory file systems serve as fixtures where a folder is not
// needed; native temporary folders where attributes and trees matter.
#include "vennkit.h"
#include "fs_test_util.h"
#include "test_text_util.h"

#include <gtest/gtest.h>
#include <io.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vktest::capture;
using vktest::ctx;
using vktest::get;
using vktest::TempDir;

// Opens an empty memory file system with no container, under the path "t", the name the tree
// copy's log prints as "File t:". Two calls give two separate file systems with that same path;
// the caller ends the result with release.
fs_system* new_mem() { return fs_mem_ops.open(ctx(), NULL, "t", 0, NULL); }

// Makes name hold exactly these bytes: FS_MODE_MAKE empties a file that already exists, so tests
// can reuse one name from case to case. An ASSERT that fails here leaves only this helper, and the
// calling test runs on.
void put(fs_system* fs, const char* name, const std::string& bytes) {
    fs_file* f = fs->ops->open_file(fs, name, FS_MODE_MAKE, NULL);
    ASSERT_NE(f, nullptr);
    // An empty string makes an empty file without a write call, whose result of 0 could not be
    // told from a failure.
    if (!bytes.empty()) {
        ASSERT_EQ(f->ops->write(f, bytes.data(), bytes.size()), bytes.size());
    }
    f->ops->close(&f);
}

bool exists(const std::string& p) { return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

TEST(PathTexts, SplitArgs) {
    char text[] = "  dir  \"My Games\"   *.dsk \"\" last";
    char* w[8];
    // Five pieces of text give four words: the quotes keep "My Games" together, and the empty pair
    // of quotes yields no word.
    ASSERT_EQ(fs_split_args(text, w, 8), 4);
    EXPECT_STREQ(w[0], "dir");
    EXPECT_STREQ(w[1], "My Games");
    EXPECT_STREQ(w[2], "*.dsk");
    EXPECT_STREQ(w[3], "last");
    char t2[] = "a b c d";
    // With room for two pointers the count stops at 2, although the text holds four words.
    EXPECT_EQ(fs_split_args(t2, w, 2), 2);
}

TEST(PathTexts, TableOfHelpers) {
    char t[64];
    strcpy(t, "NAME. \t..");
    // The set is taken as single characters, so the whole mixed run of dots, blank and tab goes,
    // and the result is the new length, 4.
    EXPECT_EQ(fs_trim_right(t, ". \t"), 4);
    EXPECT_STREQ(t, "NAME");

    strcpy(t, "a/b\\c");
    EXPECT_STREQ(fs_set_separators(t, '\\'), "a\\b\\c");
    // Works on the text the call before has already changed, so the '!' for separator 0 replaces
    // backslashes only.
    EXPECT_STREQ(fs_set_separators(t, 0), "a!b!c");

    char p[FS_PATH_MAX];
    // The drive's colon and the extension's dot are added when they are missing, and the folder's
    // own backslash becomes the separator asked for. In the next call "a/" and ".c" already bring
    // theirs, and neither is doubled.
    EXPECT_STREQ(fs_make_path(p, "C", "\\GAMES", "ELITE", "DSK", '/'), "C:/GAMES/ELITE.DSK");
    EXPECT_STREQ(fs_make_path(p, NULL, "a/", "b", ".c", 0), "a/b.c");
    // fs_split_path is given no buffer sizes, so each buffer must be large enough for its part.
    // The parts keep their colon, separators and dot, so joining the four gives the path again.
    char d[8], f[64], n[64], e[16];
    fs_split_path("C:\\GAMES\\ELITE.DSK", d, f, n, e);
    EXPECT_STREQ(d, "C:");
    EXPECT_STREQ(f, "\\GAMES\\");
    EXPECT_STREQ(n, "ELITE");
    EXPECT_STREQ(e, ".DSK");

    // The result is an index: the match starts after "C:\", at 3, with case ignored and both
    // separators counted as equal. An empty text is not found (-1) rather than found at 0.
    EXPECT_EQ(fs_find_text("C:\\Games/Disk\\A", "games\\disk/"), 3);
    EXPECT_EQ(fs_find_text("abc", ""), -1);
    EXPECT_EQ(fs_find_text("abc", "x"), -1);

    // Equal although one name has a leading dot and the other does not; case is ignored too.
    EXPECT_EQ(fs_compare_names(".profile", "PROFILE"), 0);
    EXPECT_NE(fs_compare_names("a", "b"), 0);
    EXPECT_TRUE(fs_is_dot("."));
    EXPECT_TRUE(fs_is_dot(".."));
    EXPECT_FALSE(fs_is_dot("..."));

    const char* s = "a/b\\c/d";
    EXPECT_EQ(fs_last_of(s, "\\/"), s + 3);   // the first character of the set that occurs
    // 'x' does not occur, so the search moves on to '/', whose last place is 5. In the call above,
    // the backslash at 3 wins although a '/' stands further right, because the order of the set
    // decides.
    EXPECT_EQ(fs_last_of(s, "x/"), s + 5);
    EXPECT_EQ(fs_last_of(s, "xy"), nullptr);

    EXPECT_EQ(fs_compare_path("GAMES/A.DSK", "games\\a.dsk", 0), 0);
    EXPECT_NE(fs_compare_path("GAMES/A.DSK", "games\\a.dsk", 1), 0);
    // One trailing dot does not count, on whichever side it stands.
    EXPECT_EQ(fs_compare_path("NAME.", "name", 0), 0);
    EXPECT_EQ(fs_compare_path("name", "NAME.", 0), 0);
    EXPECT_LT(fs_compare_path("a", "b", 0), 0);
    EXPECT_GT(fs_compare_path("b", "A", 0), 0);
    // Eight characters cover "C:/GAMES" and leave "/X" out of the comparison; with -1 the whole
    // texts are compared and "/X" makes them differ.
    EXPECT_EQ(fs_compare_prefix("C:/GAMES/X", "c:\\games", 8), 0);
    EXPECT_NE(fs_compare_prefix("C:/GAMES/X", "c:\\games", -1), 0);
}

TEST(Wildcards, ExtensionsSetsQuestionMarksAndSeparators) {
    // "*.*" also takes names without a dot, while "*." takes only those. '*' stops at a '/', which
    // "**" crosses, and a set that is never closed matches nothing. The match is made with case
    // folded, so "game.dsk" fits "GAME.D?K".
    struct { const char* name; const char* pattern; int match; } cases[] = {
        {"README", "*.*", 1},   {"GAME.DSK", "*.*", 1}, {"README", "*.", 1},
        {"GAME.DSK", "*.", 0},  {"ALPHA", "[!A-C]*", 0}, {"CHUCK", "[!A-C]*", 0},
        {"DELTA", "[!A-C]*", 1}, {"a/b", "*", 0},       {"a/b", "**", 1},
        {"game.dsk", "GAME.D?K", 1}, {"x", "[ab", 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(fs_wildcard_match(c.name, c.pattern, 1), c.match) << c.name << " " << c.pattern;
}

TEST(Copy, DataWithAnnouncedTotalZeroStillCopies) {
    fs_system* m = new_mem();
    put(m, "src", "0123456789");
    fs_file* s = m->ops->open_file(m, "src", FS_MODE_READ, NULL);
    fs_file* t = m->ops->open_file(m, "dst", FS_MODE_MAKE, NULL);
    fs_info info = {};
    // The source holds ten bytes while its information announces none, so the copy has to go by
    // what it reads and not by the announced size.
    info.size = 0;   // the header knew nothing
    EXPECT_TRUE(fs_copy_data(t, s, NULL, &info));
    s->ops->close(&s);
    t->ops->close(&t);
    EXPECT_EQ(get(m, "dst"), "0123456789");

    // A progress routine that says stop makes the copy fail.
    s = m->ops->open_file(m, "src", FS_MODE_READ, NULL);
    t = m->ops->open_file(m, "dst2", FS_MODE_MAKE, NULL);
    fs_transfer_options o = {};
    // Pieces of four bytes let the stop come in the middle: when done reaches 8, the routine
    // returns 0 with two of the ten bytes still to copy.
    o.buffer_size = 4;
    o.progress = [](int64_t done, int64_t, void*) { return done < 8 ? 1 : 0; };
    EXPECT_FALSE(fs_copy_data(t, s, &o, NULL));
    s->ops->close(&s);
    t->ops->close(&t);
    m->ops->release(&m);
}

TEST(Copy, FailedSourceStatLeavesTargetAlone) {
    fs_system* m = new_mem();
    put(m, "keep", "precious");
    put(m, "src", "new");
    fs_file* s = m->ops->open_file(m, "src", FS_MODE_READ, NULL);
    // A copy of the whole table with one entry replaced keeps the file's other operations working.
    // Only this one handle is pointed at it, so other files of m are not affected.
    fs_file_ops broken = *s->ops;
    broken.stat = [](fs_file*, fs_info*) { return -1; };
    const fs_file_ops* saved = s->ops;
    s->ops = &broken;
    // The source comes already open and the target does not, so the routine must open "keep"
    // itself. Opening it for making would empty it, which is why the source's stat has to succeed
    // first.
    EXPECT_FALSE(fs_copy_file_ex(m, m, "keep", "src", NULL, s, NULL));
    s->ops = saved;
    s->ops->close(&s);
    EXPECT_EQ(get(m, "keep"), "precious");
    m->ops->release(&m);
}

TEST(Copy, FileCopyHooksAndFailureHook) {
    fs_system* m = new_mem();
    put(m, "a", "abc");
    fs_transfer_options o = {};
    std::string log;
    // The hooks are plain function pointers, so their lambdas cannot capture anything; the log
    // reaches them through the user pointer.
    o.user = &log;
    o.after_target = [](fs_system*, const char* n, void* u) {
        *static_cast<std::string*>(u) += std::string("T:") + n;
        return 1;
    };
    o.after_source = [](fs_system*, const char* n, void* u) {
        *static_cast<std::string*>(u) += std::string(" S:") + n;
        return 1;
    };
    EXPECT_TRUE(fs_copy_file(m, m, "b", "a", &o));
    // The target's hook runs before the source's, each with the name on its own side.
    EXPECT_EQ(log, "T:b S:a");
    EXPECT_EQ(get(m, "b"), "abc");
    // The names differ only in case and still count as one file. Opening the target for making
    // would empty the source before it was read.
    EXPECT_FALSE(fs_copy_file(m, m, "B", "b", NULL));   // onto itself: refused, kept
    EXPECT_EQ(get(m, "b"), "abc");
    // Copying from a zip writer (which cannot be read) calls the failure hook.
    o.failure = [](fs_system*, const char*, fs_transfer_options*) { return 7; };
    TempDir dir;
    fs_system* w = fs_zip_ops.open(ctx(), dir.fs, "w.zip", 1, NULL);
    ASSERT_NE(w, nullptr);
    // The hook's own result becomes the result of the copy, so a hook that returns non-zero makes
    // a failed copy look like a success to a caller that tests for non-zero.
    EXPECT_EQ(fs_copy_file(m, w, "c", "nothing", &o), 7);
    w->ops->release(&w);
    m->ops->release(&m);
}

// A copy over an existing file in a native folder writes a fresh file beside it, which takes
// the target's place in one move, whatever the volume's free space says (on a volume that
// reports none, as Wine's view of /proc does, the file was once rewritten in place).  Another
// program holding the target open, even with delete sharing, makes the move fail: the copy
// fails, the old file is whole once the holder lets go, and the new one is kept beside it
// under the name the note gives (and the tree copy's log prints).  A read-only target is not
// replaced.
TEST(Copy, OntoAHeldOrReadOnlyFileKeepsTheOldFileWhole) {
    const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const struct {
        const char* what;
        const char* volume;   // the target's file system, when not its own folder
        DWORD share;          // held with this sharing, or not held (0)
        bool read_only;
        bool copied;
    } cases[] = {
        {"not held", NULL, 0, false, true},
        {"held with read, write and delete sharing", NULL, all, false, false},
        {"held with read and write sharing", NULL, FILE_SHARE_READ | FILE_SHARE_WRITE, false, false},
        {"not held, on a volume that reports no free space", "Z:\\proc", 0, false, true},
        {"held, on a volume that reports no free space", "Z:\\proc", all, false, false},
        {"read-only", NULL, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps a scratch file left by one case out of the next one's
        // list of names.
        TempDir dir;
        fs_system* src = new_mem();
        put(src, "new.dsk", "NEW BYTES");
        put(dir.fs, "game.dsk", "OLD");
        const std::string target = dir.at("game.dsk");
        if (c.read_only) SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
        // Either a file system opened here, which is released at the end of the case, or dir.fs,
        // which belongs to dir and must not be released. The opened one lies elsewhere, so it is
        // given the target as a full path.
        fs_system* volume = c.volume ? fs_native_ops.open(ctx(), NULL, c.volume, 0, NULL) : dir.fs;
        ASSERT_NE(volume, nullptr);
        {
            // An empty name holds nothing, which the ASSERT confirms. The inner block ends the
            // hold before the target's bytes are read and its attributes are changed.
            vktest::Holder holder(c.share ? target : std::string(), c.share);
            ASSERT_EQ(c.share != 0, holder.held());
            EXPECT_EQ(c.copied, fs_copy_file(volume, src, c.volume ? target.c_str() : "game.dsk",
                                             "new.dsk", NULL) != 0);
        }
        // Copied into a string at once, because the library's note tells only of the last
        // replacement.
        const std::string note = fs_replace_note();
        EXPECT_EQ(vktest::file_bytes(target), c.copied ? "NEW BYTES" : "OLD");
        const std::vector<std::string> names = vktest::names_in(dir.at("*"));
        // A read-only target is refused without a trace: there is no second file beside it and no
        // note, unlike a held one.
        if (c.copied || c.read_only) {
            EXPECT_EQ(names, std::vector<std::string>{"game.dsk"});
            EXPECT_EQ(note, "");
        } else {
            EXPECT_EQ(names.size(), 2u);
            // The scratch name is the target's name with more text after it, so it follows
            // "game.dsk" in name order and is taken as the second entry.
            const std::string kept = names.size() == 2 ? dir.at(names[1].c_str()) : std::string();
            EXPECT_EQ(vktest::file_bytes(kept), "NEW BYTES");
            EXPECT_EQ(note, target + " is not replaced; the new file is kept as " + kept);
        }
        if (c.volume) volume->ops->release(&volume);
        // Windows refuses to delete a read-only file, so the flag is cleared before dir goes out
        // of scope.
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        src->ops->release(&src);
    }

    TempDir dir;
    fs_system* src = new_mem();
    put(src, "game.dsk", "NEW BYTES");
    put(dir.fs, "game.dsk", "OLD");
    std::string msgs;
    fs_copy_options o = {};
    o.overwrite_always = 1;
    o.message = capture;
    o.message_user = &msgs;
    {
        // The same held target, now reached through a tree copy, which must report the failure in
        // its result and print the note after the file's "failed" line.
        vktest::Holder holder(dir.at("game.dsk"), all);
        EXPECT_FALSE(fs_copy_files(dir.fs, "", src, "*.*", &o));
    }
    const std::vector<std::string> names = vktest::names_in(dir.at("*"));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(msgs.find("1: game.dsk...failed\n" + dir.at("game.dsk") +
                        " is not replaced; the new file is kept as " + dir.at(names[1].c_str()) + "\n"),
              std::string::npos) << msgs;
    src->ops->release(&src);
}

TEST(TreeCopy, IntoOwnSubfolderFailsBeforeCopying) {
    TempDir dir;
    put(dir.fs, "a.txt", "a");
    ASSERT_EQ(dir.fs->ops->make_dir(dir.fs, "sub", -1), 0);
    // Clears the thread's error code, so that the 1001 below can only come from the calls in
    // between.
    SetLastError(0);
    // The result reads like a comparison: 0 means that the target does lie inside the source,
    // non-zero that it does not.
    EXPECT_EQ(fs_is_inside(dir.fs, "sub", dir.fs, "*.*"), 0);
    EXPECT_FALSE(fs_copy_files(dir.fs, "sub", dir.fs, "*.*", NULL));
    EXPECT_EQ(GetLastError(), 1001u);
    EXPECT_FALSE(exists(dir.at("sub\\a.txt")));
    // The same folder reached through the root, and a sibling whose name only starts alike.
    EXPECT_EQ(fs_is_inside(ctx()->root, dir.at("sub").c_str(), dir.fs, "*"), 0);
    EXPECT_NE(fs_is_inside(ctx()->root, (std::string(dir.path) + "x").c_str(), dir.fs, "*"), 0);
    // Two memory file systems of the same name are two places; one is one place.
    fs_system* m1 = new_mem();
    fs_system* m2 = new_mem();
    put(m1, "f", "1");
    EXPECT_TRUE(fs_copy_files(m2, "", m1, "*.*", NULL));
    EXPECT_EQ(get(m2, "f"), "1");
    // m1 holds only "f", so the check must give its answer for a target folder that does not exist
    // yet.
    EXPECT_EQ(fs_is_inside(m1, "sub", m1, "*.*"), 0);
    m1->ops->release(&m1);
    m2->ops->release(&m2);
}

TEST(TreeCopy, CopiesTreeOverReadOnlyAndReportsFailedFiles) {
    fs_system* m = new_mem();
    put(m, "one.txt", "1");
    // The memory file system takes a name with folders in it without a make_dir first; the copy
    // has to create those folders on the native side.
    put(m, "sub/two.txt", "22");
    put(m, "sub/deeper/three.txt", "333");
    TempDir dir;
    put(dir.fs, "one.txt", "old");
    // With overwrite_always set, the tree copy is expected to replace a read-only file, which the
    // single fs_copy_file in the test above leaves alone.
    SetFileAttributesA(dir.at("one.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    std::string msgs;
    fs_copy_options o = {};
    o.recursive = 1;
    o.overwrite_always = 1;
    o.message = capture;
    o.message_user = &msgs;
    EXPECT_TRUE(fs_copy_files(dir.fs, "", m, "*.*", &o)) << msgs;
    EXPECT_EQ(get(dir.fs, "one.txt"), "1");
    EXPECT_EQ(get(dir.fs, "sub\\two.txt"), "22");
    EXPECT_EQ(get(dir.fs, "sub\\deeper\\three.txt"), "333");
    EXPECT_NE(msgs.find("File t:\n"), std::string::npos) << msgs;
    EXPECT_NE(msgs.find("1: one.txt...\n"), std::string::npos) << msgs;

    // A name that cannot be joined to a folder fails that file; the rest is still copied.
    put(m, "bad:name", "x");
    put(m, "zlast.txt", "z");
    // Empties the log, so that "failed" can only come from the second run.
    msgs.clear();
    EXPECT_FALSE(fs_copy_files(dir.fs, "", m, "*.*", &o));
    EXPECT_EQ(get(dir.fs, "zlast.txt"), "z");
    EXPECT_NE(msgs.find("failed"), std::string::npos) << msgs;

    // Not recursive: folders are not entered; the overwrite question can skip a file.
    TempDir flat;
    o.recursive = 0;
    o.overwrite_always = 0;
    o.overwrite = [](fs_system*, const char*, const fs_info*, fs_copy_options*) { return 0; };
    put(flat.fs, "one.txt", "mine");
    // m still holds "bad:name", which no native folder takes, so the result would say nothing
    // about the skipped file and is not compared.
    fs_copy_files(flat.fs, "", m, "*.*", &o);
    EXPECT_EQ(get(flat.fs, "one.txt"), "mine");
    EXPECT_FALSE(exists(flat.at("sub")));
    // The continue hook saying 0 stops the copy before the first file.
    TempDir stop;
    // Overwriting is allowed again, so the continue hook alone can be what stops this copy.
    o.overwrite_always = 1;
    o.keep_going = [](fs_system*, fs_copy_options*) { return 0; };
    EXPECT_FALSE(fs_copy_files(stop.fs, "", m, "*.*", &o));
    EXPECT_FALSE(exists(stop.at("one.txt")));
    m->ops->release(&m);
}

TEST(TreeRemoval, EmptiesFolderWithReadOnlyFilesAndSubfolders) {
    TempDir dir;
    ASSERT_EQ(fs_make_dirs(dir.fs, "a\\b\\c"), 0);
    put(dir.fs, "a\\b\\c\\ro.txt", "r");
    put(dir.fs, "a\\top.txt", "t");
    // Windows does not delete read-only files, so the removal has to lift the flag, at the bottom
    // of the tree as well as near its top.
    SetFileAttributesA(dir.at("a\\b\\c\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA(dir.at("a\\top.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    std::string target = dir.at("a");
    // The pattern names the folder itself, through the root and by its full path, so the folder
    // goes together with its contents while its parent stays.
    EXPECT_TRUE(fs_delete_tree(ctx()->root, target.c_str(), 1, 0, NULL, NULL, NULL));
    EXPECT_FALSE(exists(target));
    EXPECT_TRUE(exists(dir.path));

    // The before hook can keep entries.
    put(dir.fs, "x.txt", "x");
    put(dir.fs, "y.txt", "y");
    // Returning 0 keeps an entry and 1 lets it go. strstr finds the name even when a folder stands
    // before it.
    auto keep_x = [](const char* name, const fs_info*, void*) {
        return strstr(name, "x.txt") ? 0 : 1;
    };
    // A kept entry is not a failure: the result is still true.
    EXPECT_TRUE(fs_delete_tree(dir.fs, "*", 1, 0, keep_x, NULL, NULL));
    EXPECT_TRUE(exists(dir.at("x.txt")));
    EXPECT_FALSE(exists(dir.at("y.txt")));
}

TEST(Folders, MakeDirsAndChangeDir) {
    TempDir dir;
    std::string deep = dir.at("p\\q\\r");
    EXPECT_EQ(fs_make_dirs(ctx()->root, deep.c_str()), 0);
    EXPECT_TRUE(exists(deep));
    EXPECT_EQ(fs_make_dirs(ctx()->root, deep.c_str()), 0);   // already there

    // The buffer is both input and output, so each call starts from where the last successful one
    // ended. It is passed without a size, hence the full FS_PATH_MAX. An empty text stands for the
    // root.
    char cur[FS_PATH_MAX] = "";
    EXPECT_EQ(fs_change_dir(dir.fs, cur, "P\\q"), 1);
    EXPECT_STREQ(cur, "p\\q");                                  // as the folder spells it
    // Worked out part by part: from p\q up to p, then down to q and r.
    EXPECT_EQ(fs_change_dir(dir.fs, cur, "..\\q\\r"), 1);
    EXPECT_STREQ(cur, "p\\q\\r");
    // A failed change leaves the current folder as it was.
    EXPECT_EQ(fs_change_dir(dir.fs, cur, "missing"), 0);
    EXPECT_STREQ(cur, "p\\q\\r");
    EXPECT_EQ(fs_change_dir(dir.fs, cur, "\\"), 1);
    EXPECT_STREQ(cur, "");
    EXPECT_EQ(fs_change_dir(dir.fs, cur, ".."), 0);             // nothing above the root
    EXPECT_STREQ(cur, "");
    EXPECT_EQ(fs_change_dir(NULL, cur, "any/where"), 1);        // unchecked without a file system
    EXPECT_STREQ(cur, "any/where");
}

TEST(Dump, Format) {
    fs_system* m = new_mem();
    std::string bytes;
    // Each byte equals its own offset, so the expected hex columns can be computed from the
    // address.
    for (int i = 0; i < 64; i++) bytes += (char)i;
    // A percent sign among the data shows whether the text column is ever used as a format string.
    // It replaces the byte 22, so the second row reads 20 21 25 23.
    bytes[0x22] = '%';
    put(m, "b", bytes);
    fs_file* f = m->ops->open_file(m, "b", FS_MODE_READ, NULL);
    std::string out;
    // Twenty bytes from offset 16 give one full row and a second one of four bytes, which needs
    // padding.
    fs_dump(f, 16, 20, capture, &out, -1);
    std::string hex1, hex2;
    for (int c = 0; c < 16; c++) {
        char h[8];
        snprintf(h, sizeof h, "%02X ", 0x10 + c);
        hex1 += h;
        // Two more blanks part the row after its eighth column; the padded row below keeps the
        // same gap, so the text columns line up.
        if (c == 7) hex1 += "  ";
    }
    hex2 = "20 21 25 23 ";
    for (int c = 4; c < 16; c++) {
        hex2 += "   ";
        if (c == 7) hex2 += "  ";
    }
    std::string expect = "00000010  " + hex1 + "  " + std::string(16, '.') + "\n" +
                         "00000020  " + hex2 + "  " + " !%#" + "\n";
    EXPECT_EQ(out, expect);
    out.clear();
    // Four bytes are left from offset 60, so one row comes out. Its address is the offset asked
    // for, 3C, not one rounded down to a multiple of 16.
    fs_dump(f, 60, -1, capture, &out, -1);   // to the end
    EXPECT_EQ(out.substr(0, 10), "0000003C  ");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    f->ops->close(&f);

    // Short runs pad their hex columns; below 32 shows as '.'; nothing for an empty file.
    struct { std::string in; std::string out; } cases[] = {
        {"", ""},
        {"AB\r\n", "00000000  41 42 0D 0A " + std::string(4 * 3 + 2 + 8 * 3, ' ') + "  AB..\n"},
        {std::string("\0\xFF", 2), "00000000  00 FF " + std::string(6 * 3 + 2 + 8 * 3, ' ') +
                                         "  .\xFF\n"},
    };
    // For the four-byte case the padding is four missing columns of three blanks, the gap of two
    // and eight more columns: 12 + 2 + 24 = 38 blanks. The two-byte text is built with an explicit
    // length because it begins with a NUL.
    for (auto& c : cases) {
        put(m, "c", c.in);
        f = m->ops->open_file(m, "c", FS_MODE_READ, NULL);
        out.clear();
        fs_dump(f, 0, -1, capture, &out, -1);
        f->ops->close(&f);
        EXPECT_EQ(out, c.out);
    }
    m->ops->release(&m);
}

TEST(Type, TableOfInputs) {
    // Every printed line ends in CR LF, even a last one that had no line end. A lone CR is dropped
    // and does not end a line, and 0x1A ends the text, so "CD" does not appear. Inputs with zero
    // bytes or an end mark carry their length. The literal "\xFE" "B" is split because B would
    // otherwise be read as another hex digit.
    struct { const char* what; std::string in; std::string out; } cases[] = {
        {"CRLF", "A\r\nB\r\n", "A\r\nB\r\n"},
        {"LF", "A\nB", "A\r\nB\r\n"},
        {"CR", "A\rB\r", "AB\r\n"},
        {"trailing blanks", "X \t\r\nY", "X\r\nY\r\n"},
        {"binary with end mark", std::string("AB\x01\x80\x1A\r\nCD", 9), "AB\x01\x80\r\n"},
        {"UTF-16 with mark", std::string("\xFF\xFEH\0i\0\r\0\n\0x\0", 12), "Hi\r\nx\r\n"},
        {"0xFE second without 0xFF", "A\xFE" "B\n", "A\xFE" "B\r\n"},
        {"empty", "", ""},
    };
    fs_system* m = new_mem();
    for (auto& c : cases) {
        put(m, "t", c.in);
        // A UTF-16 mark is remembered in the file record (line_state), so each case reads through
        // a handle of its own.
        fs_file* f = m->ops->open_file(m, "t", FS_MODE_READ, NULL);
        std::string out;
        fs_type(f, capture, &out, -1);
        f->ops->close(&f);
        EXPECT_EQ(out, c.out) << c.what;
    }
    m->ops->release(&m);
}

TEST(FileHelpers, CrcStartsWithAndBlockRead) {
    fs_system* m = new_mem();
    std::string data(30000, 0);
    for (size_t i = 0; i < data.size(); i++) data[i] = (char)(i * 7);
    put(m, "d", data);
    fs_file* f = m->ops->open_file(m, "d", FS_MODE_READ, NULL);
    // A position away from the start shows that the CRC covers the whole file all the same and
    // puts the position back afterwards.
    f->ops->seek(f, 123, FS_SEEK_SET);
    uint32_t want = (uint32_t)crc32(0, (const Bytef*)data.data(), (uInt)data.size());
    EXPECT_EQ(fs_crc_of_file(f, NULL, 0), want);
    char small[100];
    // The caller's buffer is far smaller than the file, so the CRC has to be carried over 300
    // pieces of 100 bytes.
    EXPECT_EQ(fs_crc_of_file(f, small, sizeof small), want);
    int64_t pos = 0;
    f->ops->tell(f, &pos);
    EXPECT_EQ(pos, 123);
    // Compares from the start of the file, not from the position: the byte at 123 is 861 mod 256 =
    // 93, while the data begins with 0.
    EXPECT_TRUE(fs_file_starts_with(f, data.data(), 10));
    EXPECT_FALSE(fs_file_starts_with(f, "xyz", 3));
    EXPECT_TRUE(fs_bytes_equal("abc", "abc", 3));
    f->ops->close(&f);
    m->ops->release(&m);

    // Blocks of 128 bytes from a reader that fails at block 3.
    struct Src { std::string bytes; int reads = 0; } src;
    src.bytes = data.substr(0, 1000);
    uint8_t block[128];
    fs_block_reader r = {};
    r.size = 1000;
    r.block_size = 128;
    r.buffer = block;
    // -1 marks the buffer as empty. The zero left by the initialiser would claim that block 0 had
    // already been read.
    r.buffered = -1;
    r.owner = &src;
    r.read_block = [](void* o, int64_t b, uint8_t* buf, int size) {
        Src* s = static_cast<Src*>(o);
        s->reads++;
        // Returning 0 instead of the block size is how a reader reports that it could not deliver
        // the block.
        if (b == 3) return 0;
        memcpy(buf, s->bytes.data() + b * size, (size_t)size);
        return size;
    };
    char out[1000];
    EXPECT_EQ(fs_block_read(&r, out, 100), 100u);
    // Bytes 100 to 127 come from block 0, still in the buffer, and 128 to 199 from block 1, so
    // both calls together need two block reads.
    EXPECT_EQ(fs_block_read(&r, out + 100, 100), 100u);
    EXPECT_EQ(memcmp(out, data.data(), 200), 0);
    EXPECT_EQ(src.reads, 2);   // the buffered block is not read again
    // From position 200, 56 bytes remain in block 1 and block 2 adds 128, which makes 184 and ends
    // at 384, where block 3 begins. Bytes already delivered are counted, not discarded.
    EXPECT_EQ(fs_block_read(&r, out, 500), 184u);   // stops before the failing block
}

TEST(BitArray, ResizeClearsNewBits) {
    bitarray* a = bitarray_new(10);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(bitarray_size(a), 10);
    EXPECT_EQ(a->bytes[0] | a->bytes[1], 0);
    // Sets all ten bits, so that bits which should vanish on shrinking would show up again after
    // growing.
    a->bytes[0] = 0xFF;
    a->bytes[1] = 0x03;
    ASSERT_EQ(bitarray_resize(a, 4), 0);
    ASSERT_EQ(bitarray_resize(a, 4000), 0);
    EXPECT_EQ(a->bytes[0], 0x0F);   // bits 4-7 were past the count
    // 4000 bits take 500 bytes. Byte 1 held 0x03 before the array shrank to four bits, so it must
    // have been cleared as well as the newly added bytes.
    for (int i = 1; i < 500; i++) ASSERT_EQ(a->bytes[i], 0) << i;
    a->bytes[7] = 0x55;
    bitarray_clear(a);
    EXPECT_EQ(a->bytes[7], 0);
    // Resizing to no bits drops the storage but keeps the record, which still has to be ended with
    // bitarray_free.
    ASSERT_EQ(bitarray_resize(a, 0), 0);
    EXPECT_EQ(a->bytes, nullptr);
    bitarray_free(&a);
    EXPECT_EQ(a, nullptr);
}
