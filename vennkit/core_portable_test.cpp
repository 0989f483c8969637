/* core_portable_test.cpp - tests of the platform-free parts of vennkit's core: the position
 * rules of the bounded streams, the line reader, the wildcard matcher and the listing rules.
 * Runs under Wine and in the native sanitizer build. */
#include "vennkit.h"
#include "core_test_stream.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

/* ---- position rules ------------------------------------------------------------------------ */

TEST(SeekCalc, PositionRules)
{
    struct Case {
        int64_t offset;
        int origin;
        int64_t current, size, expect;
    } cases[] = {
        { 0, 2, 0, 0, 0 },        // end of an empty stream
        { 5, 0, 3, 10, 5 },
        { 50, 0, 3, 10, 50 },     // past the end from the start: allowed, reads give 0
        { -1, 0, 3, 10, -1 },     // before the start: refused
        { -4, 1, 3, 10, -1 },
        { 7, 1, 3, 10, 10 },
        { 8, 1, 3, 10, -1 },
        { -10, 2, 3, 10, 0 },
        { -11, 2, 3, 10, -1 },
        { 1, 2, 3, 10, -1 },
        { 0, 3, 3, 10, -1 },      // unknown origin
        { INT64_MAX, 1, 3, 10, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(fs_seek_calc(c.offset, c.origin, c.current, c.size), c.expect)
            << c.offset << " from " << c.origin;
}

/* ---- line reader --------------------------------------------------------------------------- */

TEST(ReadLine, Table)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
        bool utf16;
    } cases[] = {
        { "ab\r\ncd\n\nef", { "ab\n", "cd\n", "\n", "ef" }, false },
        { std::string("ab\0cd", 5), { "ab", "cd" }, false },   // NUL ends this line's text
        { std::string("ab\x1A" "cd\nef", 8), { "ab" }, false },     // 0x1A ends, to the end
        { std::string("\xFF\xFEH\0i\0\r\0\n\0x\0", 12), { "Hi\n", "x" }, true },
        { "A\xFE" "BC", { "A\xFE" "BC" }, false },             // FE without FF is text
        { "\xFF" "AB", { "\xFF" "AB" }, false },              // so is FF without FE
        { "\xFF", { "\xFF" }, false },
        { "\xFF\n\xFF\xFE", { "\xFF\n", "\xFF\xFE" }, false },   // the mark only at the start
        { "", {}, false },
    };
    for (const Case& c : cases) {
        MemStream* s = new MemStream;
        s->data = c.bytes;
        stream_table t = mem_table();
        int utf16 = 0;
        std::vector<std::string> got;
        char buf[64];
        while (fs_read_line(s, &t, buf, sizeof buf, &utf16))
            got.push_back(buf);
        EXPECT_EQ(got, c.lines) << c.bytes;
        EXPECT_EQ(utf16 != 0, c.utf16);
        if (c.bytes.find('\x1A') != std::string::npos) {
            EXPECT_EQ(s->pos, (int64_t)s->data.size());
        }
        ms_close(nullptr, s);
    }
}

TEST(ReadLine, LongLineIsSplitAtTheBufferSize)
{
    MemStream* s = new MemStream;
    s->data = "abcdefgh\n";
    stream_table t = mem_table();
    int utf16 = 0;
    char buf[4];
    ASSERT_NE(fs_read_line(s, &t, buf, sizeof buf, &utf16), nullptr);
    EXPECT_STREQ(buf, "abc");
    ASSERT_NE(fs_read_line(s, &t, buf, sizeof buf, &utf16), nullptr);
    EXPECT_STREQ(buf, "def");
    ms_close(nullptr, s);
}

/* ---- listings and wildcards ---------------------------------------------------------------- */

TEST(Wildcard, Table)
{
    struct Case {
        const char* name;
        const char* pattern;
        int fold;
        int expect;
    } cases[] = {
        { "README", "*.*", 1, 1 },       // "*.*" lists names without an extension too
        { "GAME.BAS", "*.*", 1, 1 },
        { "README", "*.", 1, 1 },        // "*." only names without a dot
        { "GAME.BAS", "*.", 1, 0 },
        { "ALPHA", "[!A-C]*", 1, 0 },
        { "CHESS", "[!A-C]*", 1, 0 },
        { "DUNE", "[!A-C]*", 1, 1 },
        { "dune", "[^a-c]*", 0, 1 },
        { "game.bas", "GAME.BAS", 1, 1 },
        { "game.bas", "GAME.BAS", 0, 0 },
        { "A/B.DSK", "*", 1, 0 },        // '*' stops at '/'
        { "A/B.DSK", "*/*.dsk", 1, 1 },
        { "A/B/C.DSK", "**.DSK", 1, 1 },
        { "A/B", "A?B", 1, 0 },
        { "AxB", "A?B", 1, 1 },
        { "A*B", "A\\*B", 1, 1 },
        { "AxB", "A\\*B", 1, 0 },
        { "A[", "A[", 1, 0 },            // unclosed set matches nothing
        { "A]", "A[]]", 1, 1 },
        { "", "*", 1, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(fs_wildcard_match(c.name, c.pattern, c.fold), c.expect)
            << c.name << " ~ " << c.pattern;
    EXPECT_EQ(fs_path_match("GAMES\\A.DSK", "games/*.dsk", 1), 1);
}

TEST(Wildcard, ManyStarsStayQuick)
{
    // Without remembering failed places this would take longer than any test may run.
    std::string name(250, 'a');
    EXPECT_EQ(fs_wildcard_match(name.c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a*b", 1), 0);
    EXPECT_EQ(fs_wildcard_match(name.c_str(), "**a**a**a**a**a**a**a**a**a**b", 1), 0);
    EXPECT_EQ(fs_wildcard_match(name.c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a", 1), 1);
    std::string too_long(FS_PATH_MAX * 2, 'a');
    EXPECT_EQ(fs_wildcard_match(too_long.c_str(), "*", 1), 0);
}

TEST(Listing, WholePathRuleForMemberLists)
{
    auto entry = [](const char* name, uint32_t attr) {
        fs_info i;
        memset(&i, 0, sizeof i);
        strcpy(i.name, name);
        i.attributes = attr;
        i.written = 1000;
        i.size = 5;
        return i;
    };
    std::vector<fs_info> entries = {
        entry("GAMES/A.DSK", 0x20), entry("GAMES/B.DSK", 0x20), entry("DOCS/.", 0x10),
        entry("README.TXT", 0x20), entry("GAMES/SUB/C.DSK", 0x20),
    };
    auto names = [](fs_array_listing* l) {
        std::vector<std::string> v;
        for (int i = 0; l && i < l->count; ++i)
            v.push_back(std::string(l->items[i].name) +
                        ((l->items[i].attributes & 0x10) ? "/" : ""));
        return v;
    };
    fs_array_listing* l = fs_collect_match(entries.data(), (int)entries.size(), "*", 0);
    EXPECT_EQ(names(l), (std::vector<std::string>{ "GAMES/", "DOCS/", "README.TXT" }));
    EXPECT_EQ(l->items[0].size, 0);
    EXPECT_EQ(l->items[0].written, 1000);
    fs_array_free(&l);
    EXPECT_EQ(l, nullptr);
    l = fs_collect_match(entries.data(), (int)entries.size(), "games\\*", 0);
    EXPECT_EQ(names(l), (std::vector<std::string>{ "A.DSK", "B.DSK", "SUB/" }));
    fs_array_free(&l);
    EXPECT_EQ(fs_collect_match(entries.data(), (int)entries.size(), "*.BAS", 0), nullptr);

    // As a listing handle: the first entry comes with it, next ends with non-zero.
    l = fs_collect_match(entries.data(), (int)entries.size(), "GAMES/*.DSK", 0);
    fs_info info;
    fs_find* find = fs_find_from_array(nullptr, "GAMES", l, &info);
    ASSERT_NE(find, nullptr);
    EXPECT_STREQ(find->folder, "GAMES");
    EXPECT_STREQ(info.name, "A.DSK");
    EXPECT_EQ(fs_find_next(find, &info), 0);
    EXPECT_STREQ(info.name, "B.DSK");
    EXPECT_NE(fs_find_next(find, &info), 0);
    fs_find_close(&find);
    EXPECT_EQ(find, nullptr);

    char folder[FS_PATH_MAX];
    EXPECT_STREQ(fs_pattern_folder("C:\\games/x\\*.dsk", folder, sizeof folder), "C:\\games/x");
    EXPECT_STREQ(fs_pattern_folder("*.dsk", folder, sizeof folder), "");
}
