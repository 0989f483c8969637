// Paths, numbered and temp names, directory searches and the text routines of the companion
// programs, over the test host.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "files.h"
#include "hostlayer.h"
#include "testhost.h"
#include "text.h"

namespace {

// Pins down the file and text routines by comparing exact results with short literal expectations.
// SetUp gives each test a reset test host and reset host layer, so files or folders put down by
// one test are not seen by the next. The temp folder is taken last because it is read from the
// host that testhost_reset has just put back. The tests then place files through the testhost_
// calls, run the routine and look at the returned text, count or handle.
class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        testhost_reset();
        host_layer_reset(0);
        temp_folder_take();
    }
};

TEST_F(Files, PathJoin)
{
    struct join_case {
        const char *current, *path, *full;
    } cases[] = {
        {"C:\\A\\B\\", "d:\\X\\Y.DSK", "D:\\X\\Y.DSK"},
        {"C:\\A\\B\\", "d:X", "D:\\X"},
        {"C:\\A\\B\\", "D:", "D:\\"},
        {"C:\\A\\B\\", "\\\\SERVER\\SHARE\\G.DSK", "\\\\SERVER\\SHARE\\G.DSK"},
        {"C:\\A\\B\\", "\\\\SERVER\\SHARE\\..\\..\\G.DSK", "\\\\SERVER\\G.DSK"},
        {"C:\\A\\B\\", "\\ROOT\\F", "C:\\ROOT\\F"},
        {"C:\\A\\B\\", "GAME.DSK", "C:\\A\\B\\GAME.DSK"},
        {"C:\\A\\B\\", "", "C:\\A\\B\\"},
        {"C:\\A\\B\\", "..\\X", "C:\\A\\X"},
        {"C:\\A\\B\\", ".\\X\\.\\Y", "C:\\A\\B\\X\\Y"},
        {"C:\\A\\B\\", "..\\..\\..\\..\\X", "C:\\X"},
        {"C:\\A\\B\\", "..\\..", "C:\\"},
        {"C:\\", "..", "C:\\"},
        {"C:\\A\\B\\", "SNAPS\\", "C:\\A\\B\\SNAPS\\"},
    };
    for (const join_case &c : cases) {
        SCOPED_TRACE(c.path);
        char out[PATH_SIZE];
        ASSERT_TRUE(path_join_from(c.current, c.path, out, sizeof out));
        EXPECT_STREQ(out, c.full);
    }
    // The current folder of the host, and a result too long for its buffer.
    char out[PATH_SIZE];
    // The full result is 19 characters and needs 20 bytes with its terminator, so the 12-byte
    // buffer below must be refused rather than filled with a cut path.
    ASSERT_TRUE(path_join("GAME.DSK", out, sizeof out));
    EXPECT_STREQ(out, "C:\\VEXMOOR\\GAME.DSK");
    char small[12];
    EXPECT_FALSE(path_join("GAME.DSK", small, sizeof small));
    EXPECT_FALSE(path_join(std::string(300, 'x').c_str(), out, sizeof out));
}

TEST_F(Files, NormaliseAndParts)
{
    char setting[256] = "..\\DISCS\\GAME.DSK";
    ASSERT_TRUE(path_normalise(setting, sizeof setting));
    EXPECT_STREQ(setting, "C:\\DISCS\\GAME.DSK");
    // The offset is that of the first character after the last backslash or colon, so it is also
    // the length of the folder part.
    EXPECT_EQ(path_name_offset("C:\\DISCS\\GAME.DSK"), 9u);
    EXPECT_EQ(path_name_offset("A:GAME"), 2u);
    EXPECT_EQ(path_name_offset("GAME"), 0u);
    char part[PATH_SIZE];
    ASSERT_TRUE(path_folder("C:\\DISCS\\GAME.DSK", part, sizeof part));
    EXPECT_STREQ(part, "C:\\DISCS\\");
    ASSERT_TRUE(path_name("C:\\DISCS\\GAME.DSK", part, sizeof part));
    EXPECT_STREQ(part, "GAME.DSK");
    char tiny[4];
    EXPECT_FALSE(path_folder("C:\\DISCS\\GAME.DSK", tiny, sizeof tiny));
}

TEST_F(Files, NumberedNames)
{
    testhost_put_text("0001.WAV", "");
    char name[] = "0000.WAV";
    ASSERT_TRUE(numbered_name_next(name));
    EXPECT_STREQ(name, "0002.WAV");  // 0001 exists
    for (int n = 3; n <= 5; ++n)
        testhost_put_text("000" + std::to_string(n) + ".WAV", "");
    ASSERT_TRUE(numbered_name_next(name));
    EXPECT_STREQ(name, "0006.WAV");  // numbers keep rising within a run
    // The number carries across digits and keeps its four-digit width.
    char carry[] = "0099.PCX";
    ASSERT_TRUE(numbered_name_next(carry));
    EXPECT_STREQ(carry, "0100.PCX");
    // The search does not wrap round: 0000.PCX is free here, yet the call fails.
    char last[] = "9998.PCX";
    testhost_put_text("9999.PCX", "");
    EXPECT_FALSE(numbered_name_next(last));  // all names after 9998 taken
    char bare[] = "0009";
    ASSERT_TRUE(numbered_name_next(bare));
    EXPECT_STREQ(bare, "0010");
}

TEST_F(Files, TempNames)
{
    char name[PATH_SIZE];
    ASSERT_TRUE(temp_name(10, name, sizeof name));
    EXPECT_STREQ(name, "C:\\TEMP\\000A");
    ASSERT_TRUE(temp_name(0xBEEF, name, sizeof name));
    EXPECT_STREQ(name, "C:\\TEMP\\BEEF");
    // The folder is a held copy, so a changed host path takes effect after the next
    // temp_folder_take.
    testhost_set_temp_path("");
    temp_folder_take();
    ASSERT_TRUE(temp_name(1, name, sizeof name));
    EXPECT_STREQ(name, "0001");  // no temp folder: the current folder
    testhost_set_temp_path("C:\\" + std::string(300, 'T') + "\\");
    temp_folder_take();
    EXPECT_STREQ(temp_folder(), "");  // too long to hold: as if there were none
}

TEST_F(Files, DirectorySearchSkipsAttributesOutsideTheMask)
{
    // OLD.DSK matches the pattern by name but is a folder, an attribute the first mask leaves out.
    testhost_make_folder("C:\\DISCS");
    testhost_make_folder("C:\\DISCS\\OLD.DSK");
    testhost_put_text("C:\\DISCS\\A.DSK", "a");
    testhost_put_text("C:\\DISCS\\B.DSK", "b");
    testhost_put_text("C:\\DISCS\\C.SNA", "c");
    std::vector<std::string> names;
    for (int ok = find_first("C:\\DISCS\\*.DSK", FILE_ATTR_ARCHIVE | FILE_ATTR_READONLY); ok;
         ok = find_next())
        names.push_back(find_record()->name);
    find_close();
    EXPECT_EQ(names, (std::vector<std::string>{"A.DSK", "B.DSK"}));
    names.clear();
    // With no archive in the path this is a plain directory search, and the full mask lets the
    // folder through: OLD.DSK and the three files make four.
    for (int ok = zip_find_first("C:\\DISCS\\*.*", 0xFFFF); ok; ok = zip_find_next())
        names.push_back(find_record()->name);
    EXPECT_EQ(names.size(), 4u);
    EXPECT_FALSE(find_first("C:\\NONE\\*.*", 0xFFFF));
}

TEST_F(Files, FileModes)
{
    testhost_put_text("DATA.BIN", "12345");
    file_handle f = file_open("DATA.BIN", FILE_MODE_READ);
    ASSERT_NE(f, 0u);
    uint32_t done;
    // The refused write must leave the handle usable; the next read still gives the first byte.
    EXPECT_FALSE(file_write(f, "x", 1, &done));  // read mode
    uint8_t b;
    int end;
    ASSERT_TRUE(file_read_byte(f, &b, &end));
    EXPECT_EQ(b, '1');
    uint32_t where;
    // Origin 2 counts from the end, so distance 0 gives the length, 5.
    ASSERT_TRUE(file_seek(f, 0, 2, &where));
    EXPECT_EQ(where, 5u);
    // Reading at the end succeeds and sets end, because a failed return is kept for read errors.
    ASSERT_TRUE(file_read_byte(f, &b, &end));
    EXPECT_TRUE(end);
    file_close(f);
    EXPECT_EQ(file_open("MISSING.BIN", FILE_MODE_READ_WRITE), 0u);
    f = file_create("NEW.BIN");
    ASSERT_NE(f, 0u);
    EXPECT_TRUE(file_write_byte(f, 'z'));
    file_close(f);
    EXPECT_EQ(testhost_file("NEW.BIN")->size(), 1u);
    EXPECT_EQ(file_open("NEW.BIN", FILE_MODE_CREATE_NEW), 0u);  // exists
    // Failed opens must not leave a handle behind either.
    EXPECT_EQ(testhost_open_handles(), 0);
}

TEST_F(Files, TextRoutines)
{
    // Eight bytes hold seven characters and the terminator, the limit the copies and appends below
    // are tried against.
    char buffer[8];
    EXPECT_TRUE(text_copy(buffer, sizeof buffer, "1234567"));
    EXPECT_FALSE(text_copy(buffer, sizeof buffer, "12345678"));
    EXPECT_STREQ(buffer, "1234567");  // unchanged, never cut
    EXPECT_TRUE(text_copy(buffer, sizeof buffer, "abc"));
    EXPECT_TRUE(text_append(buffer, sizeof buffer, "defg"));
    EXPECT_FALSE(text_append(buffer, sizeof buffer, "h"));
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_TRUE(text_join(buffer, sizeof buffer, "ab", "cd"));
    EXPECT_STREQ(buffer, "abcd");
    // Destination and first part are the same buffer, so the routine may not clear the destination
    // before reading.
    EXPECT_TRUE(text_join(buffer, sizeof buffer, buffer, "!"));  // onto itself
    EXPECT_STREQ(buffer, "abcd!");
    EXPECT_FALSE(text_join(buffer, sizeof buffer, "abcd", "efgh"));
    EXPECT_TRUE(text_equal_nocase("Game.Dsk", "GAME.DSK"));
    EXPECT_FALSE(text_equal_nocase("GAME.DS", "GAME.DSK"));
    EXPECT_FALSE(text_equal("a", "A"));
    EXPECT_EQ(char_upper('q'), 'Q');
    EXPECT_EQ(char_upper('\xE4'), '\xE4');  // ASCII letters only

    uint32_t value;
    // The return value counts the digits taken: parsing stops at g after four. With no digit at
    // all the value is still stored, as 0.
    EXPECT_EQ(hex_parse("1aF0g", &value), 4);
    EXPECT_EQ(value, 0x1AF0u);
    EXPECT_EQ(hex_parse("x", &value), 0);
    EXPECT_EQ(value, 0u);
    char hex[5];
    hex_format_byte(hex, 0x0C);
    EXPECT_STREQ(hex, "0C");
    hex_format_word(hex, 0xBEEF);
    EXPECT_STREQ(hex, "BEEF");
    char dec[11];
    // The width is exact: short numbers are padded with blanks on the left, and long ones lose
    // their high digits, so 123456 in width 4 becomes 3456.
    decimal_format(dec, 100, 5);
    EXPECT_STREQ(dec, "  100");
    decimal_format(dec, 0, 5);
    EXPECT_STREQ(dec, "    0");
    decimal_format(dec, 123456, 4);
    EXPECT_STREQ(dec, "3456");
}

TEST_F(Files, WildcardMatch)
{
    struct match_case {
        const char *pattern, *name;
        bool match;
    } cases[] = {
        {"*", "ANY\\THING", true},
        {"*.*", "NODOT", true},
        {"*.DSK", "game.dsk", true},
        {"*.DSK", "GAME.DSKX", false},
        {"*.DSK", "SUB\\GAME.DSK", false},  // a star never takes a backslash
        {"SUB\\*.DSK", "SUB\\GAME.DSK", true},
        {"SUB\\*.DSK", "SUB\\DEEP\\GAME.DSK", false},
        {"G?ME.DSK", "GAME.DSK", true},
        {"G?ME.DSK", "GME.DSK", false},
        {"GAME.DSK?", "GAME.DSK", false},  // '?' does not match the end
        {"*A*B", "XAYAZB", true},
        {"*A*B", "XAYAZBC", false},
        {"A**B", "AB", true},
        {"", "", true},
        {"", "A", false},
        {"*", "", true},
        {"*.Z*", "A.ZIP", true},
    };
    for (const match_case &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(wildcard_match(c.pattern, c.name) != 0, c.match);
    }
    // Many stars against a long name that almost matches: linear, not exponential.
    std::string pattern;
    // A matcher that went back to each earlier star would try a huge number of ways to place 30
    // letters among 2000 before finding that there is no B.
    for (int i = 0; i < 30; ++i)
        pattern += "*A";
    pattern += "*B";
    std::string name(2000, 'A');
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(wildcard_match(pattern.c_str(), name.c_str()));
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(), 500);
}

}  // namespace
