// The game of the shared test data (a turbo-loading tape and a version 3 snapshot) run in the
// machine over the test host, its screen memory compared byte for byte with the Orvane core's at
// the same places (tools/orvane_screens/game_screens.h): the snapshot's title and the first room
// after Return, and the title after the tape has loaded through |TAPE:RUN" on a 464 with the direct
// tape signal.  The game passes a return address through AF (POP AF ... PUSH AF), so a Z80
// that changes F on POP AF sends it into its data.  Orvane's screens are written when the tests
// run (the ctest fixture orvane_game_screens).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cpc_screen.h"
#include "game_screens.h"
#include "machine.h"
#include "media.h"
#include "options.h"
#include "shared_testdata.h"
#include "testhost.h"
#include "text.h"
#include "vexmoor_testhost.h"
#include "z80.h"

namespace {

namespace gs = game_screens;
using bytes = std::vector<uint8_t>;

const std::string kGames = std::string(TARNBOX_TESTDATA) + "/games";

bytes screen()
{
    const uint8_t *start = g_machine.memory + MEM_MAIN_RAM + gs::screen_start(g_machine.crtc.reg[12]);
    return bytes(start, start + gs::kScreenBytes);
}

// Frames until screen memory has stayed the same for kStillFrames; empty when it never does.
bytes settle()
{
    bytes last = screen();
    int still = 0;
    for (int frame = 0; frame < gs::kSettleLimit; ++frame) {
        vexmoor_frames(1);
        bytes now = screen();
        still = now == last ? still + 1 : 0;
        if (still == gs::kStillFrames)
            return now;
        last = std::move(now);
    }
    return bytes();
}

// How many bytes differ, and where the first one is.
std::string differences(const bytes &ours, const bytes &orvane)
{
    if (orvane.size() != static_cast<size_t>(gs::kScreenBytes))
        return "no screen of Orvane's to compare with";
    if (ours.size() != orvane.size())
        return "the screen did not settle";
    size_t count = 0, first = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        if (ours[i] != orvane[i] && count++ == 0)
            first = i;
    if (count == 0)
        return std::string();
    std::ostringstream text;
    text << count << " bytes differ from Orvane's, the first at offset &" << std::hex << first
         << "; PC &" << g_z80.pc.w;
    return text.str();
}

class Game : public ::testing::Test {
protected:
    void SetUp() override
    {
        vexmoor_testhost_reset();
        if (!testhost_read_real_file(kGames + "/" + gs::kSnapshot, &snapshot_) ||
            !testhost_read_real_file(kGames + "/" + gs::kTape, &tape_))
            GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << kGames;
        if (!vexmoor_testhost_put_testdata("roms/cpc464.rom", "C:\\VEXMOOR\\ROMS\\cpc464.rom") ||
            !vexmoor_testhost_put_testdata("roms/cpc6128.rom", "C:\\VEXMOOR\\ROMS\\cpc6128.rom") ||
            !vexmoor_testhost_put_testdata("roms/amsdos.rom", "C:\\VEXMOOR\\ROMS\\amsdos.rom"))
            GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA << "/roms";
        text_copy(option_text(TEXT_SNAP_PATH), option_text_size(TEXT_SNAP_PATH), "C:\\VEXMOOR\\SNAPS\\");
        testhost_make_folder("C:\\VEXMOOR\\SNAPS");
        text_copy(option_text(TEXT_VOC_PATH), option_text_size(TEXT_VOC_PATH), "C:\\TAPES\\");
        testhost_make_folder("C:\\TAPES");
        g_option[OPT_REAL_SPEED] = 0;
        g_option[OPT_DIRECT_TAPE] = 1;
    }
    // The machine of ROM_TYPE 0 (the 6128 of ROM_TYPE 2 for the snapshot) with the disc ROM
    // or without it.
    bool start(const char *rom, const char *amsdos)
    {
        vexmoor_testhost_rom_settings(rom, amsdos);
        text_copy(option_text(static_cast<text_id>(TEXT_ROM_TYPE0 + 2)),
                  option_text_size(static_cast<text_id>(TEXT_ROM_TYPE0 + 2)), "cpc6128.rom");
        started_ = vexmoor_start();
        return started_;
    }
    void TearDown() override
    {
        g_breakpoint = {0, 0};
        if (started_) {
            tape_eject();
            vexmoor_stop();
        }
    }
    // Orvane's screen memory at a place (written by the fixture before this test).
    static bytes orvane(const char *name)
    {
        bytes b;
        const std::string path = std::string(ORVANE_GAME_SCREENS) + "/" + name;
        EXPECT_TRUE(testhost_read_real_file(path, &b)) << "the Orvane core wrote no " << path;
        return b;
    }
    bytes snapshot_, tape_;
    bool started_ = false;
};

TEST_F(Game, SnapshotTitleAndFirstRoomAreOrvanes)
{
    const bytes title = orvane(gs::kSnapshotTitle), room = orvane(gs::kSnapshotRoom);
    ASSERT_TRUE(start("cpc6128.rom", "amsdos.rom"));
    testhost_put_file("C:\\VEXMOOR\\SNAPS\\LUZAZUL.SNA", snapshot_);
    ASSERT_TRUE(snapshot_load_file("LUZAZUL"));
    ASSERT_EQ(g_z80.pc.w, gs::kEntry);
    EXPECT_EQ(differences(settle(), title), "") << "at the title";
    key_matrix[2] |= 0x04;  // Return
    vexmoor_frames(gs::kKeyFrames);
    key_matrix[2] = static_cast<uint8_t>(key_matrix[2] & ~0x04);
    vexmoor_frames(gs::kKeyFrames);
    EXPECT_EQ(differences(settle(), room), "") << "in the first room";
}

TEST_F(Game, TapeLoadedThroughRunReachesOrvanesTitle)
{
    const bytes title = orvane(gs::kTapeTitle);
    ASSERT_TRUE(start("cpc464.rom", "amsdos.rom"));
    vexmoor_frames(gs::kBootFrames);
    testhost_put_file("C:\\TAPES\\LUZAZUL.CDT", tape_);
    ASSERT_TRUE(tape_open("LUZAZUL.CDT"));
    // The loader's jump to the entry point stops the machine at the breakpoint.
    g_breakpoint = {gs::kEntry, 1};
    cpc_screen::type("|TAPE:RUN\"\n", 4);
    cpc_screen::type(" ", 4);  // "Press PLAY then any key:"
    int frames = 0;
    for (; frames < gs::kLoadLimit && !option_on(OPT_DEBUG); ++frames)
        vexmoor_frames(1);
    ASSERT_TRUE(option_on(OPT_DEBUG)) << "the loader did not reach the entry point in " << frames
                                      << " frames; PC &" << std::hex << g_z80.pc.w;
    ASSERT_EQ(g_z80.pc.w, gs::kEntry);
    g_breakpoint = {0, 0};
    g_option[OPT_DEBUG] = 0;
    EXPECT_EQ(differences(settle(), title), "") << "at the title";
}

}  // namespace
