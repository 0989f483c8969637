// Snapshots and ROM loading over the vexmoor test host: save, load and save again give the
// same bytes at both memory sizes; hostile header fields are held to the machine's ranges and
// the pens follow the loaded colours; fixture snapshots of versions 1 to 3 load and run; a
// snapshot the Orvane core saved of a running program runs on to Orvane's own later state, and
// its version 3 CRTC type and pending interrupt request are taken; a failed save (a full
// drive, a failed close or move, a read-only file) keeps the old snapshot and says so; Save
// snapshot asks before it replaces an existing file, Resave does not; a tape
// or disc on the command line never becomes the
// file that Resave writes over; ROM files with and without an AMSDOS header, ROM_PATH
// without its last backslash and a missing disc ROM.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dispatch.h"
#include "files.h"
#include "hostlayer.h"
#include "machine.h"
#include "media.h"
#include "options.h"
#include "render.h"
#include "shared_testdata.h"
#include "testhost.h"
#include "text.h"
#include "vexmoor_testhost.h"
#include "window.h"
#include "z80.h"

namespace {

std::vector<uint8_t> real_file(const std::string &path)
{
    std::vector<uint8_t> bytes;
    testhost_read_real_file(path, &bytes);
    return bytes;
}

class Snapshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        vexmoor_testhost_reset();
        g_option[OPT_REAL_SPEED] = 0;
        text_copy(option_text(TEXT_SNAP_PATH), option_text_size(TEXT_SNAP_PATH), "C:\\VEXMOOR\\SNAPS\\");
        testhost_make_folder("C:\\VEXMOOR\\SNAPS");
        ASSERT_TRUE(vexmoor_start());
    }
    void TearDown() override { vexmoor_stop(); }
    // A machine state with something in every block.
    void fill_state()
    {
        g_z80.af.w = 0x1234;
        g_z80.hl2.w = 0xBEEF;
        g_z80.pc.w = 0x4321;
        g_z80.im = 2;
        g_z80.r = 0x55;
        g_z80.r7 = 0x80;
        for (int pen = 0; pen < 17; ++pen) {
            cpc_port_out(0x7F00, static_cast<uint8_t>(pen));
            cpc_port_out(0x7F00, static_cast<uint8_t>(0x40 | (pen + 3)));
        }
        cpc_port_out(0xBC00, 7);
        cpc_port_out(0xBD00, 0x1E);
        psg_write_port(9, 3);
        psg_write_port(0x0D, 2);
        for (int i = 0; i < 0x10000; ++i)
            g_machine.memory[MEM_MAIN_RAM + i] = static_cast<uint8_t>(i * 7);
    }
    const std::vector<uint8_t> &file(const char *path)
    {
        const std::vector<uint8_t> *bytes = testhost_file(path);
        static const std::vector<uint8_t> kNone;
        return bytes ? *bytes : kNone;
    }
};

TEST_F(Snapshot, SaveLoadSaveGivesTheSameBytesAtBothSizes)
{
    const struct {
        const char *name;
        uint8_t config;  // written to the gate array before the save
        size_t size;
    } kCases[] = {
        {"64K", 0xC0, 256 + 65536},
        {"128K", 0xC4, 256 + 131072},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        fill_state();
        cpc_port_out(0x7F00, c.config);
        // A bare name goes to SNAP_PATH's folder with ".SNA" added.
        ASSERT_TRUE(snapshot_save("FIRST"));
        const std::vector<uint8_t> first = file("C:\\VEXMOOR\\SNAPS\\FIRST.SNA");
        ASSERT_EQ(first.size(), c.size);
        EXPECT_EQ(memcmp(first.data(), "MV - SNA", 8), 0);
        EXPECT_EQ(first[0x10], 2);
        EXPECT_EQ(first[0x11], 0x34);  // F first
        EXPECT_EQ(first[0x19], 0xD5);  // R with its bit 7
        EXPECT_STREQ(option_text(TEXT_SNAP_PATH), "C:\\VEXMOOR\\SNAPS\\FIRST.SNA");

        // Change everything, load, save again.
        memset(g_machine.memory + MEM_MAIN_RAM, 0, 0x10000);
        g_z80.af.w = 0;
        g_z80.im = 0;
        cpc_port_out(0x7F00, 0xC0);
        ASSERT_TRUE(snapshot_load_file("C:\\VEXMOOR\\SNAPS\\FIRST.SNA"));
        ASSERT_TRUE(snapshot_save("C:\\VEXMOOR\\SNAPS\\SECOND.SNA"));
        EXPECT_EQ(file("C:\\VEXMOOR\\SNAPS\\SECOND.SNA"), first);
        EXPECT_TRUE(testhost_files_in("C:\\VEXMOOR\\SNAPS\\VEX").empty()) << "no temp file stays";
        cpc_port_out(0x7F00, 0xC0);
        cpc_reset();
    }
}

TEST_F(Snapshot, HostileHeaderFieldsAreHeldToTheMachinesRanges)
{
    fill_state();
    ASSERT_TRUE(snapshot_save("GOOD.SNA"));
    std::vector<uint8_t> bad = file("C:\\VEXMOOR\\SNAPS\\GOOD.SNA");
    memset(bad.data() + 0x2E, 0xFF, 0x5A - 0x2E + 17);  // pen, colours, gate array, CRTC, PPI, AY
    bad[0x41] = 0x3F;  // a RAM configuration of 63
    bad[0x25] = 7;     // interrupt mode 7
    bad[0x6D] = 9;     // no such machine
    testhost_put_file("C:\\VEXMOOR\\SNAPS\\BAD.SNA", bad);
    g_option[OPT_ROM_TYPE] = 2;
    ASSERT_TRUE(snapshot_load_file("BAD"));
    const gate_array_state &ga = g_machine.ga;
    EXPECT_EQ(ga.pen, 16);
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(ga.colour[i], 0x1F) << i;
        EXPECT_EQ(ga.pixel[i], g_palette[0x1F]) << i;
    }
    EXPECT_EQ(g_machine.crtc.selected, 0x1F);
    EXPECT_EQ(g_machine.crtc.reg[4], 0x7F);
    EXPECT_EQ(g_machine.crtc.reg[8], 0x03);
    EXPECT_EQ(psg_selected(), 15);
    EXPECT_EQ(g_z80.im, 0);
    EXPECT_EQ(g_option[OPT_ROM_TYPE], 2) << "a machine type above 5 keeps ROM_TYPE";
    EXPECT_EQ(ga.ram_config, 0) << "configurations of 8 and more count as 0";
    vexmoor_frames(2);  // runs with the held values

    // A known machine type sets ROM_TYPE.
    bad[0x6D] = 1;
    testhost_put_file("C:\\VEXMOOR\\SNAPS\\BAD.SNA", bad);
    ASSERT_TRUE(snapshot_load_file("BAD"));
    EXPECT_EQ(g_option[OPT_ROM_TYPE], 1);

    // A file of the wrong kind and a missing one change nothing but load the ROMs.
    testhost_put_text("C:\\VEXMOOR\\SNAPS\\TEXT.SNA", std::string(300, 'x'));
    g_z80.pc.w = 0x1234;
    EXPECT_FALSE(snapshot_load_file("TEXT"));
    EXPECT_FALSE(snapshot_load_file("MISSING"));
    EXPECT_EQ(g_z80.pc.w, 0x1234);
}

TEST_F(Snapshot, FixtureVersionsLoadRunAndShowTheirColours)
{
    for (int version = 1; version <= 3; ++version) {
        SCOPED_TRACE(version);
        std::string name = "v" + std::to_string(version) + ".sna";
        std::vector<uint8_t> bytes = real_file(std::string(VEXMOOR_MEDIA_OUT) + "/" + name);
        ASSERT_FALSE(bytes.empty()) << name;
        testhost_put_file("C:\\VEXMOOR\\SNAPS\\" + name, bytes);
        memset(g_machine.memory + MEM_EXT_RAM, 0, 16);
        g_option[OPT_ROM_TYPE] = 1;
        ASSERT_TRUE(snapshot_load_file(name.c_str()));
        EXPECT_EQ(g_option[OPT_ROM_TYPE], version == 1 ? 0 : 2);
        EXPECT_EQ(g_z80.bc.w, 0x1234);
        EXPECT_EQ(g_z80.sp.w, 0xC000);
        EXPECT_EQ(g_z80.im, 1);
        EXPECT_EQ(g_machine.ga.mode_rom & 0x0F, 0x0D);
        vexmoor_frames(3);
        EXPECT_GT(g_machine.memory[MEM_MAIN_RAM + 0x8000], 0) << "the program counts";
        EXPECT_GE(g_z80.pc.w, 0x4000);
        EXPECT_LT(g_z80.pc.w, 0x4009);
        // The inks' colours are in the picture: the screen is all ink 0 (colour 0x0A).
        EXPECT_EQ(g_machine.ga.pixel[16], g_palette[0x0C]);
        EXPECT_EQ(g_machine.ga.pixel[3], g_palette[0x10]);
        const std::vector<uint8_t> &picture = vexmoor_picture();
        ASSERT_NE(g_palette[0x0A], g_palette[0]);
        EXPECT_EQ(std::count(picture.begin(), picture.end(), g_palette[0x0A]),
                  static_cast<long>(picture.size()));
        // Whatever follows the first 64 KB goes into the extension RAM as it stands.
        EXPECT_EQ(memcmp(g_machine.memory + MEM_EXT_RAM, "TEST", 4) == 0, version == 3);
    }
}

TEST_F(Snapshot, ATapeOrDiscOnTheCommandLineIsNotResavedOver)
{
    // The start offers its file to the drive, the tape and the snapshot reader in turn; only a
    // snapshot may become SNAP_PATH, which Resave (Ctrl+F2) writes over once the medium is
    // ejected.
    const char *const kMedia[] = {"game.cdt", "game.voc", "game.wav", "game.csw", "data_dsk.dsk"};
    testhost_make_folder("C:\\VEXMOOR\\MEDIA");
    for (const char *name : kMedia) {
        SCOPED_TRACE(name);
        vexmoor_stop();
        const std::vector<uint8_t> medium = real_file(std::string(VEXMOOR_MEDIA_OUT) + "/" + name);
        ASSERT_FALSE(medium.empty()) << name;
        const std::string path = std::string("C:\\VEXMOOR\\MEDIA\\") + name;
        testhost_put_file(path, medium);
        text_copy(argument_line(), ARGUMENT_LINE_SIZE, path.c_str());
        argument_line()[strlen(argument_line()) + 1] = 0;
        ASSERT_TRUE(vexmoor_start());
        EXPECT_TRUE(tape_playing() || drive_loaded(0));
        EXPECT_STREQ(option_text(TEXT_SNAP_PATH), "C:\\VEXMOOR\\SNAPS\\");
        tape_eject();
        disc_eject(0);
        command_dispatch(CMD_SNAP_RESAVE);
        EXPECT_TRUE(file(path.c_str()) == medium) << "the file was written over";
        EXPECT_TRUE(testhost_files_in("C:\\VEXMOOR\\MEDIA\\VEX").empty());
    }
    // A snapshot named there still becomes SNAP_PATH.
    vexmoor_stop();
    ASSERT_TRUE(vexmoor_start());
    ASSERT_TRUE(snapshot_save("C:\\VEXMOOR\\SNAPS\\ON.SNA"));
    text_copy(option_text(TEXT_SNAP_PATH), option_text_size(TEXT_SNAP_PATH), "C:\\VEXMOOR\\SNAPS\\");
    vexmoor_stop();
    text_copy(argument_line(), ARGUMENT_LINE_SIZE, "C:\\VEXMOOR\\SNAPS\\ON.SNA");
    argument_line()[strlen(argument_line()) + 1] = 0;
    ASSERT_TRUE(vexmoor_start());
    EXPECT_STREQ(option_text(TEXT_SNAP_PATH), "C:\\VEXMOOR\\SNAPS\\ON.SNA");
}

// Natively only (the saver runs at build time): a snapshot that the Orvane core saved of a
// program running in the lowest 16 KB with both ROMs off, in mode 0 with inks of its own, under
// its own interrupt handler at &38 (testprogs/romsoff.asm), and Orvane's own state 300 frames
// later, when the program has drawn its screen and stopped.  Loaded here, the program runs on
// to the same registers and memory, with the same inks, pen and mode.
#ifdef VEXMOOR_ORVANE_ROMSOFF
TEST_F(Snapshot, OrvanesSnapshotOfARunningProgramRunsOnAsInOrvane)
{
    const std::string folder = VEXMOOR_ORVANE_ROMSOFF;
    const std::vector<uint8_t> saved = real_file(folder + "/romsoff.sna");
    const std::vector<uint8_t> after = real_file(folder + "/romsoff_after.sna");
    if (saved.empty() || after.empty())
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA
                     << "/roms (the Orvane core saved no snapshots without them)";
    ASSERT_EQ(saved.size(), 256u + 65536u);
    ASSERT_EQ(after.size(), 256u + 65536u);
    auto word = [](const std::vector<uint8_t> &b, size_t at) { return b[at] | b[at + 1] << 8; };
    enum { RAM = 0x100, DRAWN = 0x3F02, LAST = 1900 };
    ASSERT_EQ(saved[0x10], 3);
    ASSERT_EQ(saved[0x40] & 0x0F, 0x0C) << "mode 0, both ROMs off";
    ASSERT_LT(word(saved, RAM + DRAWN), LAST) << "the program still ran when it was saved";
    ASSERT_EQ(word(after, RAM + DRAWN), LAST) << "and had stopped 300 frames later";

    testhost_put_file("C:\\VEXMOOR\\SNAPS\\ROMSOFF.SNA", saved);
    ASSERT_TRUE(snapshot_load_file("ROMSOFF"));
    vexmoor_frames(300);

    const z80_state &z = g_z80;
    const struct {
        const char *name;
        int offset, value;
    } kRegisters[] = {
        {"AF", 0x11, z.af.w},   {"BC", 0x13, z.bc.w},   {"DE", 0x15, z.de.w},   {"HL", 0x17, z.hl.w},
        {"IX", 0x1D, z.ix.w},   {"IY", 0x1F, z.iy.w},   {"SP", 0x21, z.sp.w},   {"PC", 0x23, z.pc.w},
        {"AF'", 0x26, z.af2.w}, {"BC'", 0x28, z.bc2.w}, {"DE'", 0x2A, z.de2.w}, {"HL'", 0x2C, z.hl2.w},
    };
    for (const auto &r : kRegisters)
        EXPECT_EQ(r.value, word(after, static_cast<size_t>(r.offset))) << r.name;
    EXPECT_EQ(z.i, after[0x1A]);
    EXPECT_EQ(z.iff, after[0x1B]);
    EXPECT_EQ(z.im, after[0x25]);
    const gate_array_state &ga = g_machine.ga;
    EXPECT_EQ(ga.pen, after[0x2E]);
    for (int pen = 0; pen < 17; ++pen)
        EXPECT_EQ(ga.colour[pen], after[0x2F + pen]) << "pen " << pen;
    EXPECT_EQ(ga.mode_rom & 0x0F, after[0x40] & 0x0F) << "mode and ROM enables";
    EXPECT_EQ(g_machine.ga.ram_config, after[0x41]);
    // All of the RAM but the stack, where the interrupts left return addresses of their own.
    const uint8_t *ram = g_machine.memory + MEM_MAIN_RAM;
    for (int address = 0; address < 0x10000; ++address) {
        if (address >= 0x3F80 && address < 0x3FF0)
            continue;
        if (ram[address] != after[RAM + static_cast<size_t>(address)]) {
            ADD_FAILURE() << "RAM differs from &" << std::hex << address;
            break;
        }
    }
    // The picture is in mode 0: every ink's colour shows, and nothing else but the border's.
    std::vector<uint8_t> colours;
    for (int pen = 0; pen < 16; ++pen)
        colours.push_back(g_palette[after[0x2F + pen] & 0x1F]);
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    std::vector<uint8_t> shown = vexmoor_picture();
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    shown.erase(std::remove(shown.begin(), shown.end(), g_palette[after[0x2F + 16] & 0x1F]), shown.end());
    EXPECT_EQ(shown, colours);
}

// Of the version 3 fields: the CRTC type sets CRTC_TYPE (a type this machine does not know
// keeps it), and a request the gate array had raised and the Z80 had not yet taken is taken
// as soon as interrupts are on.  Orvane's second snapshot is of the stopped program, with
// interrupts off and a request pending; here it is loaded with IFF set as well, as a snapshot
// saved between a request and its acceptance.
TEST_F(Snapshot, OrvanesVersion3CrtcTypeAndPendingRequestAreLoaded)
{
    std::vector<uint8_t> after = real_file(std::string(VEXMOOR_ORVANE_ROMSOFF) + "/romsoff_after.sna");
    if (after.empty())
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA
                     << "/roms (the Orvane core saved no snapshots without them)";
    ASSERT_EQ(after[0x10], 3);
    ASSERT_EQ(after[0xA4], 0) << "Orvane's CRTC type 0";
    ASSERT_EQ(after[0xB4], 1) << "a request pending";
    const struct {
        uint8_t crtc_in_file, crtc_before, crtc_after;
    } kTypes[] = {{0, 2, 0}, {1, 0, 1}, {4, 0, 4}, {5, 3, 3}, {0xFF, 1, 1}};
    for (const auto &c : kTypes) {
        SCOPED_TRACE(c.crtc_in_file);
        after[0xA4] = c.crtc_in_file;
        testhost_put_file("C:\\VEXMOOR\\SNAPS\\AFTER.SNA", after);
        g_option[OPT_CRTC_TYPE] = c.crtc_before;
        ASSERT_TRUE(snapshot_load_file("AFTER"));
        EXPECT_EQ(g_option[OPT_CRTC_TYPE], c.crtc_after);
    }
    after[0xA4] = 0;
    // The program loops at PC (a JR to itself); its interrupt handler starts at &38.
    auto pc_after_two_steps = [&](uint8_t pending) {
        std::vector<uint8_t> bytes = after;
        bytes[0x1B] = 1;
        bytes[0xB4] = pending;
        testhost_put_file("C:\\VEXMOOR\\SNAPS\\PENDING.SNA", bytes);
        EXPECT_TRUE(snapshot_load_file("PENDING"));
        const uint16_t pc = g_z80.pc.w;
        g_cycle_budget = 0;
        cpu_run();  // the program's loop, once
        EXPECT_EQ(g_z80.pc.w, pc);
        g_cycle_budget = 0;
        cpu_run();  // the request, when one is due, and the handler's first instruction
        return g_z80.pc.w;
    };
    EXPECT_EQ(pc_after_two_steps(0), after[0x23] | after[0x24] << 8) << "nothing due";
    EXPECT_EQ(pc_after_two_steps(1), 0x39) << "the pending request is taken at once";
}
#endif

// A save that cannot replace the old snapshot: its scratch file cannot be written whole (a
// full drive), cannot be closed, cannot be moved over the old file (another program holds
// it), or the old file is read-only (Resave writes over SNAP_PATH without a dialog that could
// refuse it).  Each says so in one box and leaves the old snapshot whole; only a failed move
// keeps the scratch file, named in the box, with the whole snapshot.
TEST_F(Snapshot, AFailedSaveKeepsTheOldSnapshotAndSaysSo)
{
    const std::string kNotWritten = "Unable to write the snapshot C:\\VEXMOOR\\SNAPS\\OLD.SNA; nothing was saved.";
    const std::vector<uint8_t> old(1000, 0xAA);
    const struct {
        const char *name;
        int64_t room;
        bool fail_close, fail_move, read_only;
        std::string box;
    } kCases[] = {
        {"a full drive", 1000, false, false, false, kNotWritten},
        {"the close fails", -1, true, false, false, kNotWritten},
        {"held by another program", -1, false, true, false,
         "Unable to replace the snapshot C:\\VEXMOOR\\SNAPS\\OLD.SNA; it is kept in "
         "C:\\VEXMOOR\\SNAPS\\VEX0000.TMP."},
        {"read-only", -1, false, false, true,
         "Unable to save the snapshot C:\\VEXMOOR\\SNAPS\\OLD.SNA: the file is read-only; nothing was saved."},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        testhost_put_file("C:\\VEXMOOR\\SNAPS\\OLD.SNA", old);
        testhost_set_attributes("C:\\VEXMOOR\\SNAPS\\OLD.SNA",
                                c.read_only ? FILE_ATTR_READONLY | FILE_ATTR_ARCHIVE : FILE_ATTR_ARCHIVE);
        for (const std::string &temp : testhost_files_in("C:\\VEXMOOR\\SNAPS\\VEX"))
            testhost_remove(temp);
        testhost_set_room(c.room);
        testhost_fail_closes(c.fail_close);
        vexmoor_testhost_fail_moves(c.fail_move);
        size_t boxes = testhost_boxes().size();
        EXPECT_FALSE(snapshot_save("OLD"));
        testhost_set_room(-1);
        testhost_fail_closes(false);
        vexmoor_testhost_fail_moves(false);
        ASSERT_EQ(testhost_boxes().size(), boxes + 1);
        EXPECT_EQ(testhost_boxes().back().text, c.box);
        EXPECT_EQ(file("C:\\VEXMOOR\\SNAPS\\OLD.SNA"), old) << "the old snapshot is whole";
        std::vector<std::string> temps = testhost_files_in("C:\\VEXMOOR\\SNAPS\\VEX");
        ASSERT_EQ(temps.size(), c.fail_move ? 1u : 0u);
        if (c.fail_move) {
            EXPECT_EQ(testhost_file(temps[0])->size(), 256u + 65536u);
        }
    }
    EXPECT_EQ(testhost_open_handles(), 0);
}

// Save snapshot (F2) names its file in an Open dialog, which does not ask, so the save asks
// before it replaces an existing KEEP.SNA: No saves nothing and leaves the file and SNAP_PATH
// as they were, Yes replaces it whole.  A new name is not asked about, nor is Resave's own
// file (snapshot_save), and a read-only file is refused in a box before anything is asked.
// No scratch file stays.
TEST_F(Snapshot, SaveSnapshotAsksBeforeReplacingAnExistingFile)
{
    const std::string kQuestion = "C:\\VEXMOOR\\SNAPS\\KEEP.SNA already exists. Replace it?";
    const std::vector<uint8_t> old(1000, 0xAA);
    const struct {
        const char *name;
        int (*save)(const char *);
        const char *argument, *saved_to;  // the file in SNAPS written when saved
        bool yes, read_only;
        bool asked, saved;
        const char *box;  // or null
    } kCases[] = {
        {"No", snapshot_save_asking, "KEEP", "KEEP.SNA", false, false, true, false, nullptr},
        {"Yes", snapshot_save_asking, "KEEP", "KEEP.SNA", true, false, true, true, nullptr},
        {"a new name", snapshot_save_asking, "NEW", "NEW.SNA", false, false, false, true, nullptr},
        {"Resave", snapshot_save, "C:\\VEXMOOR\\SNAPS\\KEEP.SNA", "KEEP.SNA", false, false, false, true, nullptr},
        {"read-only", snapshot_save_asking, "KEEP", "KEEP.SNA", true, true, false, false,
         "Unable to save the snapshot C:\\VEXMOOR\\SNAPS\\KEEP.SNA: the file is read-only; nothing was saved."},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        testhost_put_file("C:\\VEXMOOR\\SNAPS\\KEEP.SNA", old);
        testhost_set_attributes("C:\\VEXMOOR\\SNAPS\\KEEP.SNA",
                                c.read_only ? FILE_ATTR_READONLY | FILE_ATTR_ARCHIVE : FILE_ATTR_ARCHIVE);
        testhost_remove("C:\\VEXMOOR\\SNAPS\\NEW.SNA");
        text_copy(option_text(TEXT_SNAP_PATH), option_text_size(TEXT_SNAP_PATH), "C:\\VEXMOOR\\SNAPS\\");
        vexmoor_testhost_questions(c.yes);
        const size_t boxes = testhost_boxes().size();
        EXPECT_EQ(c.save(c.argument), c.saved ? 1 : 0);
        EXPECT_EQ(vexmoor_testhost_asked(),
                  c.asked ? std::vector<std::string>{kQuestion} : std::vector<std::string>{});
        ASSERT_EQ(testhost_boxes().size(), boxes + (c.box ? 1 : 0));
        if (c.box) {
            EXPECT_EQ(testhost_boxes().back().text, c.box);
        }
        const std::string path = std::string("C:\\VEXMOOR\\SNAPS\\") + c.saved_to;
        if (c.saved) {
            ASSERT_EQ(file(path.c_str()).size(), 256u + 65536u);
            EXPECT_EQ(memcmp(file(path.c_str()).data(), "MV - SNA", 8), 0);
            EXPECT_STREQ(option_text(TEXT_SNAP_PATH), path.c_str());
        } else {
            EXPECT_STREQ(option_text(TEXT_SNAP_PATH), "C:\\VEXMOOR\\SNAPS\\");
        }
        if (!c.saved || path != "C:\\VEXMOOR\\SNAPS\\KEEP.SNA") {
            EXPECT_EQ(file("C:\\VEXMOOR\\SNAPS\\KEEP.SNA"), old) << "KEEP.SNA was touched";
        }
        EXPECT_TRUE(testhost_files_in("C:\\VEXMOOR\\SNAPS\\VEX").empty()) << "a scratch file stays";
        EXPECT_EQ(testhost_open_handles(), 0);
    }
    window_use_ops(nullptr);
}

std::vector<uint8_t> rom_image(uint8_t first, bool header)
{
    std::vector<uint8_t> bytes(0x8000, first);
    bytes[0x4000] = static_cast<uint8_t>(first + 1);
    if (header) {
        std::vector<uint8_t> h(128, 0);
        h[18] = 2;
        h[1] = 'R';
        unsigned sum = 0;
        for (int i = 0; i < 67; ++i)
            sum += h[i];
        h[67] = static_cast<uint8_t>(sum);
        h[68] = static_cast<uint8_t>(sum >> 8);
        bytes.insert(bytes.begin(), h.begin(), h.end());
    }
    return bytes;
}

TEST_F(Snapshot, RomsLoadPastAnAmsdosHeaderAndWithoutTheLastBackslash)
{
    const struct {
        const char *name;
        const char *rom_path;
        bool header, amsdos_present;
    } kCases[] = {
        {"no header", "C:\\VEXMOOR\\ROMS\\", false, true},
        {"AMSDOS header", "C:\\VEXMOOR\\ROMS\\", true, true},
        {"folder without its backslash", "C:\\VEXMOOR\\ROMS", true, true},
        {"no disc ROM", "C:\\VEXMOOR\\ROMS\\", false, false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        testhost_remove("C:\\VEXMOOR\\ROMS\\DISC.ROM");
        testhost_put_file("C:\\VEXMOOR\\ROMS\\SYS.ROM", rom_image(0x10, c.header));
        std::vector<uint8_t> disc = rom_image(0x30, c.header);
        disc.resize(c.header ? 128 + 0x4000 : 0x4000);
        if (c.amsdos_present)
            testhost_put_file("C:\\VEXMOOR\\ROMS\\DISC.ROM", disc);
        text_copy(option_text(TEXT_ROM_PATH), option_text_size(TEXT_ROM_PATH), c.rom_path);
        text_copy(option_text(TEXT_ROM_TYPE0), option_text_size(TEXT_ROM_TYPE0), "SYS.ROM");
        text_copy(option_text(TEXT_ROM_AMSDOS), option_text_size(TEXT_ROM_AMSDOS), "DISC.ROM");
        g_option[OPT_ROM_TYPE] = 0;
        g_option[OPT_ROM_AMSDOS_DISABLE] = 0;
        memset(g_machine.memory + MEM_DISC_ROM, 0, 0x4000);
        ASSERT_TRUE(roms_load());
        EXPECT_EQ(g_machine.memory[MEM_LOWER_ROM], 0x10);
        EXPECT_EQ(g_machine.memory[MEM_BASIC], 0x11);
        EXPECT_EQ(g_option[OPT_ROM_AMSDOS_DISABLE], c.amsdos_present ? 0 : 1);
        // Upper ROM 7: the disc ROM, or BASIC after a failed disc-ROM load.
        cpc_port_out(0xDF00, 7);
        cpc_port_out(0x7F00, 0x80);
        EXPECT_EQ(cpc_peek(0xC000), c.amsdos_present ? 0x30 : 0x11);
    }
}

}  // namespace
