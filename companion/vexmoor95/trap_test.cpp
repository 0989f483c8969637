// The cassette traps over the vexmoor test host: the routines called directly through their
// jumpblock entries (ASCII files with their soft end, RETURN and TEST EOF, protected files
// through OUT DIRECT and IN DIRECT, second opens); a Z80 program giving OUT OPEN hostile
// names, which create nothing outside the tape folder; saves that fail on a full disc, a failed
// close, a held or read-only target; and BASIC on the real ROMs: SAVE and
// RUN, SAVE on a full disc ending in "Break", LOAD of a name with a blank trying three names,
// the header buffer of each firmware, and the file selectors for empty names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cpc_screen.h"
#include "files.h"
#include "machine.h"
#include "media.h"
#include "options.h"
#include "shared_testdata.h"
#include "testhost.h"
#include "text.h"
#include "vexmoor_testhost.h"
#include "window.h"
#include "z80.h"

namespace {

enum : uint16_t {
    IN_OPEN = 0xBC77, IN_CLOSE = 0xBC7A, IN_CHAR = 0xBC80, IN_DIRECT = 0xBC83, RETURN = 0xBC86,
    TEST_EOF = 0xBC89, OUT_OPEN = 0xBC8C, OUT_CLOSE = 0xBC8F, OUT_CHAR = 0xBC95, OUT_DIRECT = 0xBC98,
};

uint8_t *ram(void)
{
    return g_machine.memory + MEM_MAIN_RAM;
}

// Runs the RST 08h of a jumpblock entry as if called from 0x1000; gives the flags.
uint8_t call(uint16_t entry)
{
    g_z80.sp.w = 0xC000;
    g_z80.sp.w = static_cast<uint16_t>(g_z80.sp.w - 2);
    ram()[g_z80.sp.w] = 0x00;
    ram()[g_z80.sp.w + 1] = 0x10;
    g_z80.pc.w = static_cast<uint16_t>(entry + 1);
    EXPECT_EQ(cassette_trap(), 1);
    EXPECT_EQ(g_z80.pc.w, 0x1000) << "returns as a RET";
    EXPECT_EQ(g_z80.sp.w, 0xC000);
    return g_z80.af.b.l;
}

// Puts a name into RAM at 0x9000 for the next open.
void name(const char *text)
{
    memcpy(ram() + 0x9000, text, strlen(text));
    g_z80.hl.w = 0x9000;
    g_z80.bc.b.h = static_cast<uint8_t>(strlen(text));
}

// The file selector's answers, captions and dialogs (open or save).
struct selector_fake {
    std::vector<std::string> captions, dialogs;
    std::string answer;  // empty: Cancel
} g_selector;
int fake_file(const char *dialog, const char *caption, char *path, size_t size)
{
    g_selector.captions.push_back(caption);
    g_selector.dialogs.push_back(dialog);
    if (g_selector.answer.empty())
        return 0;
    return text_copy(path, size, g_selector.answer.c_str());
}
int fake_open_file(const char *caption, const char *, const char *, const char *, char *path, size_t size)
{
    return fake_file("open", caption, path, size);
}
int fake_save_file(const char *caption, const char *, const char *, const char *, char *path, size_t size)
{
    return fake_file("save", caption, path, size);
}
const window_ops kWindowOps = {nullptr, nullptr, nullptr, nullptr, nullptr, fake_open_file, nullptr, nullptr,
                               fake_save_file, nullptr};

class Trap : public ::testing::Test {
protected:
    void SetUp() override
    {
        vexmoor_testhost_reset();
        g_option[OPT_REAL_SPEED] = 0;
        g_option[OPT_DIRECT_TAPE] = 0;
        window_use_ops(&kWindowOps);
        g_selector = selector_fake();
    }
    void TearDown() override
    {
        vexmoor_stop();
        window_use_ops(nullptr);
    }
    bool boot(const char *rom, int rom_type)
    {
        bool have = vexmoor_testhost_put_testdata(std::string("roms/") + rom,
                                                  std::string("C:\\VEXMOOR\\ROMS\\") + rom);
        // The 464 runs without the disc ROM, so its BASIC reaches the cassette routines.
        bool disc = rom_type != 0;
        if (disc)
            vexmoor_testhost_put_testdata("roms/amsdos.rom", "C:\\VEXMOOR\\ROMS\\amsdos.rom");
        if (!have)
            return false;
        vexmoor_testhost_rom_settings(rom, disc ? "amsdos.rom" : "");
        text_copy(option_text(static_cast<text_id>(TEXT_ROM_TYPE0 + rom_type)), ROM_NAME_SIZE, rom);
        g_option[OPT_ROM_TYPE] = static_cast<uint8_t>(rom_type);
        EXPECT_TRUE(vexmoor_start());
        vexmoor_frames(150);
        return true;
    }
};

TEST_F(Trap, AsciiFileServedByteByByteWithItsSoftEnd)
{
    ASSERT_TRUE(vexmoor_start());
    testhost_put_text("C:\\VEXMOOR\\PLAIN", "AB\x1A");
    name("PLAIN");
    ASSERT_EQ(call(IN_OPEN), 0x01);
    EXPECT_EQ(g_z80.af.b.h, 0x16) << "no header: an ASCII file";
    EXPECT_EQ(g_z80.hl.w, 0xB88C) << "the 464 firmware's header buffer";
    EXPECT_EQ(call(IN_OPEN), 0x00) << "a second open";

    const struct {
        uint16_t entry;
        uint8_t flags, a;
    } kSteps[] = {
        {IN_CHAR, 0x01, 'A'}, {TEST_EOF, 0x01, 'B'}, {IN_CHAR, 0x01, 'B'}, {RETURN, 0xFF, 0},
        {IN_CHAR, 0x01, 'B'}, {IN_CHAR, 0x00, 0x1A}, {IN_CHAR, 0x04, 0x0F}, {IN_CHAR, 0x04, 0x0F},
        {IN_CLOSE, 0x01, 0}, {IN_CLOSE, 0x00, 0}, {IN_CHAR, 0x00, 0x0E},
    };
    for (size_t i = 0; i < sizeof kSteps / sizeof kSteps[0]; ++i) {
        SCOPED_TRACE(i);
        g_z80.af.b.l = 0xFF;
        uint8_t flags = call(kSteps[i].entry);
        if (kSteps[i].flags != 0xFF) {
            EXPECT_EQ(flags, kSteps[i].flags);
        }
        if (kSteps[i].a) {
            EXPECT_EQ(g_z80.af.b.h, kSteps[i].a);
        }
    }
    EXPECT_EQ(testhost_open_handles(), 0);
}

TEST_F(Trap, ProtectedFileRoundTripsThroughDirectTransfers)
{
    ASSERT_TRUE(vexmoor_start());
    const uint8_t data[] = {0x00, 0x11, 0x22, 0xFF, 0x1A};
    memcpy(ram() + 0x4000, data, sizeof data);
    name("SECRET");
    ASSERT_EQ(call(OUT_OPEN), 0x01);
    EXPECT_EQ(call(OUT_OPEN), 0x00) << "a second open";
    g_z80.af.b.h = 1;  // protected BASIC
    g_z80.hl.w = 0x4000;
    g_z80.de.w = sizeof data;
    g_z80.bc.w = 0x4321;
    ASSERT_EQ(call(OUT_DIRECT), 0x01);
    EXPECT_EQ(call(OUT_DIRECT), 0x00) << "bytes are already in the block";
    ASSERT_EQ(call(OUT_CLOSE), 0x01);
    EXPECT_EQ(call(OUT_CLOSE), 0x00);

    const std::vector<uint8_t> *file = testhost_file("C:\\VEXMOOR\\SECRET");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->size(), 128 + sizeof data);
    EXPECT_EQ((*file)[18], 1);
    EXPECT_EQ((*file)[1], 0) << "the header holds no name";
    EXPECT_EQ((*file)[64], sizeof data);
    EXPECT_NE(memcmp(file->data() + 128, data, sizeof data), 0) << "stored through the table";

    name("SECRET");
    ASSERT_EQ(call(IN_OPEN), 0x01);
    EXPECT_EQ(g_z80.af.b.h, 1);
    EXPECT_EQ(g_z80.bc.w, sizeof data);
    EXPECT_EQ(g_z80.de.w, 0x4000);
    EXPECT_EQ(ram()[0xB88C + 18], 1) << "the header in the firmware's buffer";
    g_z80.hl.w = 0x6000;
    ASSERT_EQ(call(IN_DIRECT), 0x01);
    EXPECT_EQ(g_z80.hl.w, 0x4321) << "the entry address";
    EXPECT_EQ(memcmp(ram() + 0x6000, data, sizeof data), 0);
}

// A save whose bytes do not all reach the file: a full disc (room for the header block only,
// for nothing, for part of the header), a close that fails, a target held open by another
// program (the move over it fails) and a read-only target.  Each answers the firmware with a
// failure (OUT CLOSE with the zero flag, the one failure of a close that BASIC reports), tells
// it in one box and leaves the old file of that name whole; with room, the old file is
// replaced whole and no scratch file is left.
TEST_F(Trap, AFailedSaveAnswersFailureAndKeepsTheOldFile)
{
    const std::string kWrite = "Unable to write the tape file C:\\VEXMOOR\\GAME; nothing was saved.";
    const struct {
        const char *name;
        int64_t room;
        bool fail_close, fail_move, read_only;
        uint8_t direct, close;
        std::string box;  // empty: none, the file saved
    } kCases[] = {
        {"room for the header only", 128, false, false, false, 0x01, 0x40, kWrite},
        {"a full disc", 0, false, false, false, 0x00, 0x40, kWrite},
        {"a short write of the header", 100, false, false, false, 0x00, 0x40, kWrite},
        {"the close fails", -1, true, false, false, 0x01, 0x40, kWrite},
        {"held by another program", -1, false, true, false, 0x01, 0x40,
         "Unable to replace the tape file C:\\VEXMOOR\\GAME; it is kept in C:\\VEXMOOR\\VEX0000.TMP."},
        {"read-only", -1, false, false, true, 0x40, 0x40,
         "Unable to create the tape file C:\\VEXMOOR\\GAME; nothing was saved."},
        {"room enough", 133, false, false, false, 0x01, 0x01, ""},
    };
    const uint8_t data[] = {1, 2, 3, 4, 5};
    const std::vector<uint8_t> old_file(300, 'o');
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_TRUE(vexmoor_start());
        testhost_put_file("C:\\VEXMOOR\\GAME", old_file);
        if (c.read_only)
            testhost_set_attributes("C:\\VEXMOOR\\GAME", FILE_ATTR_READONLY | FILE_ATTR_ARCHIVE);
        const std::vector<std::string> before = testhost_files_in("C:\\VEXMOOR\\");
        testhost_set_room(c.room);
        testhost_fail_closes(c.fail_close);
        vexmoor_testhost_fail_moves(c.fail_move);
        memcpy(ram() + 0x4000, data, sizeof data);
        name("GAME");
        ASSERT_EQ(call(OUT_OPEN), 0x01);
        g_z80.af.b.h = 2;  // binary
        g_z80.hl.w = 0x4000;
        g_z80.de.w = sizeof data;
        g_z80.bc.w = 0x4000;
        EXPECT_EQ(call(OUT_DIRECT), c.direct);
        EXPECT_EQ(call(OUT_CLOSE), c.close);
        EXPECT_FALSE(trap_output_open());

        const std::vector<uint8_t> *file = testhost_file("C:\\VEXMOOR\\GAME");
        ASSERT_NE(file, nullptr);
        std::vector<std::string> after = testhost_files_in("C:\\VEXMOOR\\");
        if (c.box.empty()) {
            EXPECT_TRUE(testhost_boxes().empty()) << testhost_boxes()[0].text;
            ASSERT_EQ(file->size(), 128 + sizeof data);
            EXPECT_TRUE(amsdos_header_valid(file->data()));
            EXPECT_EQ(memcmp(file->data() + 128, data, sizeof data), 0);
            EXPECT_EQ(after, before) << "no scratch file is left";
        } else {
            EXPECT_EQ(*file, old_file) << "the old file is whole";
            ASSERT_EQ(testhost_boxes().size(), 1u);
            EXPECT_EQ(testhost_boxes()[0].text, c.box);
            if (c.fail_move) {
                const std::vector<uint8_t> *kept = testhost_file("C:\\VEXMOOR\\VEX0000.TMP");
                ASSERT_NE(kept, nullptr);
                EXPECT_EQ(kept->size(), 128 + sizeof data) << "the saved bytes are kept beside it";
            } else {
                EXPECT_EQ(after, before) << "no scratch file is left";
            }
        }
        // The next save starts afresh.
        testhost_set_room(-1);
        testhost_fail_closes(false);
        vexmoor_testhost_fail_moves(false);
        name("NEXT");
        EXPECT_EQ(call(OUT_OPEN), 0x01);
        EXPECT_EQ(call(OUT_CHAR), 0x01);
        EXPECT_EQ(call(OUT_CLOSE), 0x01);
        EXPECT_NE(testhost_file("C:\\VEXMOOR\\NEXT"), nullptr);
        vexmoor_stop();
    }
    // A tape folder where nothing can be made: the first byte fails at once, told once.
    SetUp();
    ASSERT_TRUE(vexmoor_start());
    text_copy(option_text(TEXT_TAPE_PATH), option_text_size(TEXT_TAPE_PATH), "C:\\GONE\\");
    name("GAME");
    ASSERT_EQ(call(OUT_OPEN), 0x01);
    EXPECT_EQ(call(OUT_CHAR), 0x40);
    EXPECT_EQ(call(OUT_CHAR), 0x00);
    EXPECT_EQ(call(OUT_CLOSE), 0x40);
    ASSERT_EQ(testhost_boxes().size(), 1u);
    EXPECT_EQ(testhost_boxes()[0].text, "Unable to create the tape file C:\\GONE\\GAME; nothing was saved.");
    EXPECT_TRUE(testhost_files_in("C:\\GONE").empty());
}

std::vector<uint8_t> program(const char *name)
{
    std::vector<uint8_t> bytes;
    testhost_read_real_file(std::string(VEXMOOR_TESTPROGS) + "/" + name + ".bin", &bytes);
    return bytes;
}

TEST_F(Trap, HostileNamesCreateNothingOutsideTheTapeFolder)
{
    const char *const kFolders[] = {"", "C:\\VEXMOOR\\TAPES\\"};
    for (const char *folder : kFolders) {
        SCOPED_TRACE(folder);
        SetUp();
        testhost_make_folder("C:\\VEXMOOR\\TAPES");
        testhost_make_folder("C:\\VEXMOOR\\SUB");
        testhost_put_text("C:\\EVIL", "keep");
        text_copy(option_text(TEXT_TAPE_PATH), option_text_size(TEXT_TAPE_PATH), folder);
        std::vector<std::string> before = testhost_files_in("C:\\");
        ASSERT_TRUE(vexmoor_start());
        std::vector<uint8_t> bytes = program("tapenames");
        ASSERT_FALSE(bytes.empty());
        memcpy(ram(), bytes.data(), bytes.size());
        cpc_port_out(0x7F00, 0x8C);
        vexmoor_frames(5);
        const int count = ram()[0x8080];
        ASSERT_EQ(count, 22);
        for (int i = 0; i < count; ++i) {
            bool good = i >= 20;
            EXPECT_EQ(ram()[0x8000 + i], good ? 0x01 : 0x40) << "OUT OPEN of name " << i;
            EXPECT_EQ(ram()[0x8040 + i], good ? 0x01 : 0x00) << "OUT CHAR of name " << i;
        }
        std::string where = folder[0] ? folder : "C:\\VEXMOOR\\";
        std::vector<std::string> after = testhost_files_in("C:\\");
        std::vector<std::string> added;
        for (const std::string &path : after) {
            if (std::find(before.begin(), before.end(), path) == before.end())
                added.push_back(path);
        }
        std::sort(added.begin(), added.end());
        EXPECT_EQ(added, (std::vector<std::string>{where + "GOOD", where + "MYGAME"}));
        EXPECT_EQ(*testhost_file("C:\\EVIL"), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
        EXPECT_EQ(*testhost_file(where + "GOOD"), std::vector<uint8_t>({'X'}));
        vexmoor_stop();
    }
}

std::string screen_after(const std::string &typed, int frames = 60)
{
    cpc_screen::type(typed);
    vexmoor_frames(frames);
    return cpc_screen::screen_text();
}

TEST_F(Trap, BasicSavesAndRunsAFileWithANamelessHeader)
{
    if (!boot("cpc464.rom", 0))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA << "/roms/cpc464.rom";
    screen_after("10 PRINT 6*7\nSAVE\"GAME\"\n");
    const std::vector<uint8_t> *file = testhost_file("C:\\VEXMOOR\\GAME");
    ASSERT_NE(file, nullptr);
    ASSERT_GT(file->size(), 128u);
    std::vector<uint8_t> header(file->begin(), file->begin() + 128);
    EXPECT_TRUE(amsdos_header_valid(header.data()));
    EXPECT_EQ(header[18], 0) << "a BASIC program";
    EXPECT_EQ(std::count(header.begin() + 1, header.begin() + 12, 0), 11) << "no name";
    std::string screen = screen_after("NEW\nRUN\"GAME\"\n");
    EXPECT_NE(screen.find("\n 42\n"), std::string::npos) << screen;
}

// BASIC's SAVE on a full disc: the failed close (room for the header only) and the failed
// transfer (no room) both end in "Break", the old file stays whole, one box each, and the
// next SAVE with room replaces it.
TEST_F(Trap, BasicShowsBreakWhenASaveFails)
{
    if (!boot("cpc464.rom", 0))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA << "/roms/cpc464.rom";
    const std::vector<uint8_t> old_file(300, 'o');
    testhost_put_file("C:\\VEXMOOR\\GAME", old_file);
    screen_after("10 PRINT 6*7\n");
    const int64_t kRooms[] = {128, 0};
    for (int64_t room : kRooms) {
        SCOPED_TRACE(room);
        testhost_set_room(room);
        const std::string screen = screen_after("CLS\nSAVE\"GAME\"\n");
        EXPECT_NE(screen.find("save\"game\"\nBreak\nReady"), std::string::npos) << screen;
        EXPECT_EQ(*testhost_file("C:\\VEXMOOR\\GAME"), old_file);
    }
    ASSERT_EQ(testhost_boxes().size(), 2u);
    EXPECT_EQ(testhost_boxes()[1].text, "Unable to write the tape file C:\\VEXMOOR\\game; nothing was saved.");
    testhost_set_room(-1);
    const std::string screen = screen_after("CLS\nSAVE\"GAME\"\n");
    EXPECT_EQ(screen.find("Break"), std::string::npos) << screen;
    EXPECT_NE(*testhost_file("C:\\VEXMOOR\\GAME"), old_file);
    EXPECT_EQ(testhost_files_in("C:\\VEXMOOR\\VEX").size(), 0u);
}

TEST_F(Trap, LoadOfANameWithABlankTriesThreeNames)
{
    const struct {
        const char *name;
        std::vector<std::string> files;
        const char *answer;
    } kCases[] = {
        {"no extension first", {"MYGAME", "MYGAME.BAS"}, " 42"},
        {".BAS next", {"MYGAME.BAS", "MYGAME.BIN"}, " 25"},
        {".BIN last", {"MYGAME.BIN"}, " 9"},
    };
    const std::string kPrograms[] = {"10 PRINT 6*7\r\n", "10 PRINT 5*5\r\n", "10 PRINT 3*3\r\n"};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (!boot("cpc464.rom", 0))
            GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA << "/roms/cpc464.rom";
        for (const std::string &f : c.files) {
            int which = f == "MYGAME" ? 0 : f == "MYGAME.BAS" ? 1 : 2;
            // ASCII, with the soft end before bytes that are no program.
            testhost_put_text("C:\\VEXMOOR\\" + f, kPrograms[which] + "\x1A" + "20 GARBAGE\r\n");
        }
        std::string screen = screen_after("LOAD\"MY GAME\"\nLIST\nRUN\n");
        EXPECT_NE(screen.find(std::string("\n") + c.answer + "\n"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("garbage"), std::string::npos) << screen;
        vexmoor_stop();
    }
}

TEST_F(Trap, HeaderGoesToTheBufferOfEachFirmware)
{
    const struct {
        const char *rom;
        int rom_type;
        const char *before;
        uint16_t buffer;
    } kCases[] = {
        {"cpc464.rom", 0, "", 0xB88C},
        {"cpc6128.rom", 2, "|TAPE\n", 0xB1A4},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.rom);
        SetUp();
        if (!boot(c.rom, c.rom_type))
            GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA << "/roms/" << c.rom;
        std::vector<uint8_t> file(128, 0);
        memcpy(file.data() + 1, "HEADNAMEBAS", 11);
        const std::string text = "10 PRINT 6*7\r\n";
        file[18] = 0x16 - 0x16;  // BASIC, but ASCII text: the firmware takes what it is told
        file[64] = 0;
        unsigned sum = 0;
        for (int i = 0; i < 67; ++i)
            sum += file[i];
        file[67] = static_cast<uint8_t>(sum);
        file[68] = static_cast<uint8_t>(sum >> 8);
        testhost_put_file("C:\\VEXMOOR\\HEAD", file);
        screen_after(c.before + std::string("LOAD\"HEAD\"\n"));
        EXPECT_EQ(memcmp(ram() + c.buffer + 1, "HEADNAMEBAS", 11), 0) << std::hex << c.buffer;
        vexmoor_stop();
    }
}

TEST_F(Trap, EmptyNamesOpenTheFileSelector)
{
    if (!boot("cpc464.rom", 0))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA << "/roms/cpc464.rom";
    screen_after("LOAD\"\"\n", 20);
    screen_after("SAVE\"\"\n", 20);
    ASSERT_EQ(g_selector.captions.size(), 2u);
    EXPECT_EQ(g_selector.captions[0], "Read tape file");
    EXPECT_EQ(g_selector.captions[1], "Write tape file");
    // Writing chooses in the save dialog, which asks before it replaces a file.
    EXPECT_EQ(g_selector.dialogs, (std::vector<std::string>{"open", "save"}));
    // A file chosen for writing gets the program and gives its folder to TAPE_PATH.
    testhost_make_folder("C:\\OUT");
    g_selector.answer = "C:\\OUT\\CHOSEN.BAS";
    screen_after("10 PRINT 1\nSAVE\"\"\n");
    EXPECT_NE(testhost_file("C:\\OUT\\CHOSEN.BAS"), nullptr);
    EXPECT_STREQ(option_text(TEXT_TAPE_PATH), "C:\\OUT\\");
    EXPECT_FALSE(trap_output_open());
}

}  // namespace
