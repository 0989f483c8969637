// The disc drives and the uPD765 over the vexmoor test host, on images that cpmtools and
// libdsk-utils made at build time and on small images built here: the sector commands and
// their results (READ ID wrapping, a read ending at EOT, SEEK on drive B, write protection of
// archive members and read-only files), header byte 0x31, FORMAT's rewrite of the image
// (blank image, standard to extended, all 200 entries, a new image that cannot replace the old
// one), a table of malformed images and commands that must neither read nor write outside
// their place, and the real 6128 running and saving BASIC programs on the images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cpc_screen.h"
#include "files.h"
#include "hostlayer.h"
#include "machine.h"
#include "media.h"
#include "options.h"
#include "shared_testdata.h"
#include "testhost.h"
#include "text.h"
#include "vexmoor_testhost.h"

namespace {

std::vector<uint8_t> fixture(const std::string &name)
{
    std::vector<uint8_t> bytes;
    testhost_read_real_file(std::string(VEXMOOR_MEDIA_OUT) + "/" + name, &bytes);
    return bytes;
}

// Sends a command with its parameters; gives the result bytes (and the execution phase's
// bytes for reads in *data; writes and formats take theirs from out).
std::vector<uint8_t> command(std::vector<uint8_t> bytes, std::vector<uint8_t> *data = nullptr,
                             const std::vector<uint8_t> &out = {})
{
    for (uint8_t b : bytes)
        upd765_data_write(b);
    if (upd765_status() == 0xB0) {
        for (uint8_t b : out) {
            if (upd765_status() != 0xB0)
                break;
            upd765_data_write(b);
        }
    }
    while (upd765_status() == 0xF0) {
        uint8_t b = upd765_data_read();
        if (data)
            data->push_back(b);
    }
    std::vector<uint8_t> result;
    for (int guard = 0; upd765_status() == 0xD0 && guard < 16; ++guard)
        result.push_back(upd765_data_read());
    EXPECT_EQ(upd765_status(), 0x80) << "back in the command phase";
    return result;
}

void seek(int drive, int cylinder)
{
    command({0x0F, static_cast<uint8_t>(drive), static_cast<uint8_t>(cylinder)});
    command({0x08});
}

// A standard or extended image of tracks x sides with the sector list given per track.
struct sector_id {
    uint8_t c, h, r, n;
};
std::vector<uint8_t> image(int tracks, int sides, int sectors, uint8_t n, uint8_t first_r = 0xC1)
{
    std::vector<uint8_t> bytes(256, 0);
    memcpy(bytes.data(), "MV - CPC", 8);
    bytes[0x30] = static_cast<uint8_t>(tracks);
    bytes[0x31] = static_cast<uint8_t>(sides);
    uint32_t track_bytes = 256 + sectors * (128u << n);
    uint32_t units = (track_bytes + 255) / 256;
    bytes[0x33] = static_cast<uint8_t>(units);
    for (int t = 0; t < tracks * sides; ++t) {
        std::vector<uint8_t> track(units * 256, 0);
        memcpy(track.data(), "Track-Info\r\n", 12);
        track[0x10] = static_cast<uint8_t>(sides == 2 ? t / 2 : t);
        track[0x11] = static_cast<uint8_t>(sides == 2 ? t % 2 : 0);
        track[0x14] = n;
        track[0x15] = static_cast<uint8_t>(sectors);
        for (int s = 0; s < sectors; ++s) {
            uint8_t *e = track.data() + 0x18 + s * 8;
            e[0] = track[0x10];
            e[1] = track[0x11];
            e[2] = static_cast<uint8_t>(first_r + s);
            e[3] = n;
            memset(track.data() + 256 + s * (128 << n), static_cast<uint8_t>(t * 16 + s), 128u << n);
        }
        bytes.insert(bytes.end(), track.begin(), track.end());
    }
    return bytes;
}

class Fdc : public ::testing::Test {
protected:
    void SetUp() override
    {
        vexmoor_testhost_reset();
        g_option[OPT_REAL_SPEED] = 0;
        text_copy(option_text(TEXT_DISC_PATH), option_text_size(TEXT_DISC_PATH), "C:\\DISCS\\");
        testhost_make_folder("C:\\DISCS");
        testhost_make_folder("C:\\TEMP");
        temp_folder_take();
        ASSERT_TRUE(vexmoor_start());
        upd765_motor(1);
    }
    void TearDown() override { vexmoor_stop(); }
    const std::vector<uint8_t> &file(const std::string &path) { return *testhost_file(path); }
};

TEST_F(Fdc, ReadIdWalksTheSectorsAndWraps)
{
    std::vector<uint8_t> disc = fixture("data_dsk.dsk");
    ASSERT_FALSE(disc.empty());
    testhost_put_file("C:\\DISCS\\DATA.DSK", disc);
    ASSERT_TRUE(disc_open(0, "DATA"));  // DISC_PATH's folder, ".DSK" added
    EXPECT_STREQ(option_text(TEXT_DISC_PATH), "C:\\DISCS\\DATA.DSK");
    for (int i = 0; i < 11; ++i) {
        std::vector<uint8_t> r = command({0x4A, 0x00});
        ASSERT_EQ(r.size(), 7u);
        EXPECT_EQ(r[0], 0x00);
        EXPECT_EQ(r[5], 0xC1 + i % 9) << i;
        EXPECT_EQ(r[6], 2);
    }
}

TEST_F(Fdc, ReadEndingAtEotAndSeekOnDriveB)
{
    std::vector<uint8_t> disc = fixture("data_edsk.dsk");
    ASSERT_FALSE(disc.empty());
    testhost_put_file("C:\\DISCS\\A.DSK", disc);
    testhost_put_file("C:\\DISCS\\B.DSK", disc);
    ASSERT_TRUE(disc_open(0, "A.DSK"));
    ASSERT_TRUE(disc_open(1, "B.DSK"));
    std::vector<uint8_t> data;
    std::vector<uint8_t> r = command({0x46, 0x00, 0, 0, 0xC1, 2, 0xC3, 0x2A, 0xFF}, &data);
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0], 0x40);
    EXPECT_EQ(r[1], 0x80);
    EXPECT_EQ(r[5], 0xC3);
    ASSERT_EQ(data.size(), 3u * 512u);
    EXPECT_EQ(memcmp(data.data(), disc.data() + 512, data.size()), 0) << "sectors C1 to C3 of track 0";

    seek(0, 3);
    command({0x0F, 0x01, 7});
    r = command({0x08});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], 0x21);
    EXPECT_EQ(r[1], 7) << "drive B's cylinder";
    EXPECT_EQ(disc_info(0).cylinder, 3);
    // Motor off: not ready.
    upd765_motor(0);
    command({0x0F, 0x01, 2});
    r = command({0x08});
    EXPECT_EQ(r[0], 0xD9);
    r = command({0x46, 0x01, 2, 0, 0xC1, 2, 0xC1, 0x2A, 0xFF});
    EXPECT_EQ(r[0], 0xD9);
}

TEST_F(Fdc, SideCountFromHeaderByte)
{
    const struct {
        uint8_t byte;
        int sides;
    } kCases[] = {{0, 2}, {1, 1}, {2, 2}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.byte);
        std::vector<uint8_t> disc = image(2, 2, 2, 2);
        disc[0x31] = c.byte;
        testhost_put_file("C:\\DISCS\\S.DSK", disc);
        ASSERT_TRUE(disc_open(0, "S"));
        EXPECT_EQ(disc_info(0).sides, c.sides);
        disc_eject(0);
    }
    // Unknown kinds and more than 200 tracks stay out.
    std::vector<uint8_t> disc = image(1, 1, 1, 2);
    disc[0x30] = 101;
    disc[0x31] = 2;
    testhost_put_file("C:\\DISCS\\BIG.DSK", disc);
    EXPECT_FALSE(disc_open(0, "BIG"));
    testhost_put_text("C:\\DISCS\\TEXT.DSK", std::string(300, 'x'));
    EXPECT_FALSE(disc_open(0, "TEXT"));
    EXPECT_FALSE(drive_loaded(0));
}

// A host that opens one path for reading only, as a read-only file.
companion_host g_host_ro;
file_handle readonly_open(const char *path, int mode)
{
    if (mode != FILE_MODE_READ && text_equal_nocase(path, "C:\\DISCS\\RO.DSK"))
        return 0;
    return testhost_table()->file_open(path, mode);
}

TEST_F(Fdc, ArchiveMembersAndReadOnlyFilesAreNotWritable)
{
    std::vector<uint8_t> zip = fixture("discs.zip");
    ASSERT_FALSE(zip.empty());
    testhost_put_file("C:\\DISCS\\DISCS.ZIP", zip);
    testhost_put_file("C:\\DISCS\\RO.DSK", image(2, 1, 9, 2));
    g_host_ro = *testhost_table();
    g_host_ro.file_open = readonly_open;
    companion_use_host(&g_host_ro);
    const char *const kPaths[] = {"C:\\DISCS\\DISCS.ZIP\\*.DSK", "C:\\DISCS\\RO.DSK"};
    for (const char *path : kPaths) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(disc_open(0, path));
        EXPECT_EQ(disc_info(0).write_protected, 1);
        seek(0, 0);
        std::vector<uint8_t> before = file("C:\\DISCS\\RO.DSK");
        std::vector<uint8_t> r = command({0x45, 0x00, 0, 0, 0xC1, 2, 0xC1, 0x2A, 0xFF});
        ASSERT_EQ(r.size(), 7u);
        EXPECT_EQ(r[0], 0x80);
        EXPECT_EQ(r[1], 0x02) << "WRITE DATA";
        r = command({0x4D, 0x00, 2, 9, 0x52, 0xE5});
        EXPECT_EQ(r[1], 0x02) << "FORMAT TRACK";
        r = command({0x04, 0x00});
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0] & 0x40, 0x40) << "SENSE DRIVE STATUS: write protected";
        std::vector<uint8_t> data;
        r = command({0x46, 0x00, 0, 0, 0xC1, 2, 0xC1, 0x2A, 0xFF}, &data);
        EXPECT_EQ(data.size(), 512u) << "reading works";
        EXPECT_EQ(r[0], 0x40);
        EXPECT_EQ(file("C:\\DISCS\\RO.DSK"), before);
        disc_eject(0);
    }
    companion_use_host(testhost_table());
    EXPECT_EQ(testhost_open_handles(), 0);
}

std::vector<uint8_t> ids(int cylinder, int head, int sectors, uint8_t n, uint8_t first = 0xC1)
{
    std::vector<uint8_t> out;
    for (int s = 0; s < sectors; ++s) {
        out.push_back(static_cast<uint8_t>(cylinder));
        out.push_back(static_cast<uint8_t>(head));
        out.push_back(static_cast<uint8_t>(first + s));
        out.push_back(n);
    }
    return out;
}

std::vector<uint8_t> format(int drive_head, int cylinder, int sectors, uint8_t n)
{
    seek(drive_head & 1, cylinder);
    return command({0x4D, static_cast<uint8_t>(drive_head), n, static_cast<uint8_t>(sectors), 0x52, 0xE5}, nullptr,
                   ids(cylinder, (drive_head >> 2) & 1, sectors, n));
}

TEST_F(Fdc, FormatOfANewImageAndOfOneTrackToAnotherSize)
{
    // Open drive A with a new name: a blank image of 256 bytes and no tracks.
    ASSERT_TRUE(disc_insert(0, "NEW"));
    ASSERT_EQ(file("C:\\DISCS\\NEW.DSK").size(), 256u);
    EXPECT_EQ(memcmp(file("C:\\DISCS\\NEW.DSK").data(), "MV - CPC Disk-File\r\nVexmoor 1.40 for WIN32\r\n\x1A", 45), 0);
    EXPECT_EQ(disc_info(0).tracks, 0);
    for (int c = 0; c < 40; ++c) {
        std::vector<uint8_t> r = format(0, c, 9, 2);
        ASSERT_EQ(r.size(), 7u);
        ASSERT_EQ(r[0], 0x00) << "cylinder " << c;
    }
    const std::vector<uint8_t> &made = file("C:\\DISCS\\NEW.DSK");
    EXPECT_EQ(made.size(), 256u + 40u * (256u + 9u * 512u));
    EXPECT_EQ(memcmp(made.data(), "MV - CPC", 8), 0) << "equal tracks: a standard image";
    EXPECT_EQ(made[0x30], 40);
    EXPECT_EQ(made[0x33], 0x13);
    EXPECT_EQ(made[0x34], 0) << "no table in a standard image";
    EXPECT_EQ(testhost_files_in("C:\\DISCS\\"), std::vector<std::string>{"C:\\DISCS\\NEW.DSK"})
        << "no scratch file is left";
    {
        FILE *f = std::fopen((std::string(VEXMOOR_MEDIA_OUT) + "/formatted.dsk").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(made.data(), 1, made.size(), f);
        std::fclose(f);
    }

    // Track 5 to five sectors of 1024 bytes: an extended image, read back, and shorter.
    std::vector<uint8_t> r = format(0, 5, 5, 3);
    EXPECT_EQ(r[0], 0x00);
    const std::vector<uint8_t> &ext = file("C:\\DISCS\\NEW.DSK");
    EXPECT_EQ(memcmp(ext.data(), "EXTENDED", 8), 0);
    EXPECT_EQ(ext[0x34 + 5], 0x15);
    EXPECT_EQ(ext[0x34 + 4], 0x13);
    EXPECT_EQ(ext.size(), 256u + 39u * (256u + 9u * 512u) + 256u + 5u * 1024u);
    std::vector<uint8_t> data;
    seek(0, 5);
    r = command({0x46, 0x00, 5, 0, 0xC3, 3, 0xC3, 0x2A, 0xFF}, &data);
    EXPECT_EQ(r[0], 0x40);
    EXPECT_EQ(data, std::vector<uint8_t>(1024, 0xE5));
    {
        FILE *f = std::fopen((std::string(VEXMOOR_MEDIA_OUT) + "/extended.dsk").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(ext.data(), 1, ext.size(), f);
        std::fclose(f);
    }
}

// The Z80 formatter the window test runs: it waits for drive A to hold an image, then formats
// all 40 cylinders through the ports and prints its verdict.
TEST_F(Fdc, AZ80ProgramFormatsTheNewImageOfDriveA)
{
    std::vector<uint8_t> program;
    ASSERT_TRUE(testhost_read_real_file(std::string(VEXMOOR_TESTPROGS) + "/format.bin", &program));
    vexmoor_stop();
    g_option[OPT_PRINTER] = 1;
    ASSERT_TRUE(vexmoor_start());
    memcpy(g_machine.memory + MEM_MAIN_RAM, program.data(), program.size());
    cpc_port_out(0x7F00, 0x8C);
    vexmoor_frames(3);
    EXPECT_EQ(disc_info(0).loaded, 0);
    ASSERT_TRUE(disc_insert(0, "NEW"));
    vexmoor_frames(20);
    vexmoor_stop();
    const std::vector<uint8_t> *prn = testhost_file("C:\\VEXMOOR\\VEXMOOR.PRN");
    ASSERT_NE(prn, nullptr);
    EXPECT_EQ(std::string(prn->begin(), prn->end()), "FORMAT OK\r\n");
    EXPECT_EQ(file("C:\\DISCS\\NEW.DSK").size(), 256u + 40u * (256u + 9u * 512u));
    ASSERT_TRUE(vexmoor_start());
}

TEST_F(Fdc, FormatOfTheLastOfTwoHundredEntries)
{
    testhost_put_file("C:\\DISCS\\TWO.DSK", image(100, 2, 1, 2));
    ASSERT_TRUE(disc_open(0, "TWO"));
    std::vector<uint8_t> r = format(0x04, 99, 2, 2);  // head 1
    EXPECT_EQ(r[0], 0x04);
    const std::vector<uint8_t> &made = file("C:\\DISCS\\TWO.DSK");
    EXPECT_EQ(memcmp(made.data(), "EXTENDED", 8), 0);
    EXPECT_EQ(made[0x30], 100);
    EXPECT_EQ(made[0x34 + 198], 0x03);
    EXPECT_EQ(made[0x34 + 199], 0x05) << "cylinder 99 side 1 is in the header";
    disc_eject(0);
    ASSERT_TRUE(disc_open(0, "TWO"));
    seek(0, 99);
    r = command({0x4A, 0x04});
    EXPECT_EQ(r[0], 0x04);
    EXPECT_EQ(r[5], 0xC1);
    r = command({0x4A, 0x04});
    EXPECT_EQ(r[5], 0xC2);
    // Cylinder 100 cannot be formatted.
    r = format(0, 100, 1, 2);
    EXPECT_EQ(r[0], 0xD8);
}

// A format whose new image cannot replace the old one: its scratch file beside the image
// cannot be written whole (a full drive), cannot be closed, cannot be moved over the image
// (another program holds it), or the image became read-only after it was inserted.  Each
// reports a failed format, says so in one box, leaves the image whole and in the drive, and
// leaves no scratch file.
TEST_F(Fdc, AFailedFormatLeavesTheImageWholeAndSaysSo)
{
    const std::string kNotWritten =
        "The disc image C:\\DISCS\\F.DSK was not formatted: its new content could not be written beside it "
        "(the drive may be full). It is left as it was.";
    const std::vector<uint8_t> original = image(40, 1, 9, 2);
    const struct {
        const char *name;
        int64_t room;
        bool fail_close, fail_move, read_only;
        uint8_t st0, st1;
        std::string box;
    } kCases[] = {
        {"a full drive", 16384, false, false, false, 0x40, 0x02, kNotWritten},
        {"no room at all", 0, false, false, false, 0x40, 0x02, kNotWritten},
        {"the close fails", -1, true, false, false, 0x40, 0x02, kNotWritten},
        {"held by another program", -1, false, true, false, 0x40, 0x02,
         "The disc image C:\\DISCS\\F.DSK was not formatted: it could not be replaced (another program may hold "
         "it open). It is left as it was."},
        {"made read-only after it was inserted", -1, false, false, true, 0x80, 0x02,
         "The disc image C:\\DISCS\\F.DSK was not formatted: the file is read-only. It is left as it was."},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        testhost_put_file("C:\\DISCS\\F.DSK", original);
        ASSERT_TRUE(disc_open(0, "F"));
        ASSERT_EQ(disc_info(0).write_protected, 0);
        if (c.read_only)
            testhost_set_attributes("C:\\DISCS\\F.DSK", FILE_ATTR_READONLY | FILE_ATTR_ARCHIVE);
        testhost_set_room(c.room);
        testhost_fail_closes(c.fail_close);
        vexmoor_testhost_fail_moves(c.fail_move);
        size_t boxes = testhost_boxes().size();
        std::vector<uint8_t> r = format(0, 0, 5, 3);
        testhost_set_room(-1);
        testhost_fail_closes(false);
        vexmoor_testhost_fail_moves(false);
        ASSERT_EQ(r.size(), 7u);
        EXPECT_EQ(r[0], c.st0);
        EXPECT_EQ(r[1], c.st1);
        ASSERT_EQ(testhost_boxes().size(), boxes + 1);
        EXPECT_EQ(testhost_boxes().back().text, c.box);
        EXPECT_EQ(file("C:\\DISCS\\F.DSK"), original) << "the old image is whole";
        EXPECT_EQ(testhost_files_in("C:\\DISCS\\"), std::vector<std::string>{"C:\\DISCS\\F.DSK"})
            << "no scratch file is left";
        // The old image is still in the drive: track 0 reads as before.
        EXPECT_EQ(disc_info(0).loaded, 1);
        std::vector<uint8_t> data;
        seek(0, 0);
        r = command({0x46, 0x00, 0, 0, 0xC1, 2, 0xC1, 0x2A, 0xFF}, &data);
        EXPECT_EQ(data, std::vector<uint8_t>(original.begin() + 512, original.begin() + 1024));
        disc_eject(0);
        testhost_set_attributes("C:\\DISCS\\F.DSK", FILE_ATTR_ARCHIVE);
    }
    EXPECT_EQ(testhost_open_handles(), 0);
}

// A malformed image or command, and the image bytes it must leave alone.
struct malformed_case {
    const char *name;
    std::vector<uint8_t> disc;
    std::vector<uint8_t> command;
    std::vector<uint8_t> data;  // written in the execution phase
    uint8_t st0, st1;
};

TEST_F(Fdc, MalformedImagesAndCommandsStayInsideTheirPlace)
{
    std::vector<uint8_t> count_255 = image(2, 1, 2, 2);
    count_255[256 + 0x15] = 255;  // a sector count past the block's 29 entries
    std::vector<uint8_t> past_end = image(2, 1, 2, 2);
    past_end[256 + 0x18 + 3] = 5;  // the list says 4096 bytes for the first sector, so the
                                   // second starts past the track's end
    std::vector<uint8_t> block_n6 = image(1, 1, 2, 2);
    block_n6[256 + 0x14] = 6;  // the track's own size code 6: offsets start at 0
    std::vector<uint8_t> short_file = image(2, 1, 9, 2);
    short_file.resize(256 + 300);
    const std::vector<uint8_t> fine = image(2, 1, 9, 2);
    const malformed_case kCases[] = {
        {"sector count 255, sector not listed", count_255, {0x46, 0, 0, 0, 0xD0, 2, 0xD0, 0x2A, 0xFF}, {}, 0x80, 0x04},
        {"sector count 255, write past the list", count_255, {0x45, 0, 0, 0, 0xC9, 2, 0xC9, 0x2A, 0xFF},
         std::vector<uint8_t>(512, 0x77), 0x80, 0x04},
        {"a sector passing the track's end", past_end, {0x45, 0, 0, 0, 0xC2, 2, 0xC2, 0x2A, 0xFF},
         std::vector<uint8_t>(512, 0x77), 0x80, 0x04},
        {"the track's size code 6 or more", block_n6, {0x46, 0, 0, 0, 0xC2, 2, 0xC2, 0x2A, 0xFF}, {}, 0x40, 0x80},
        {"a CPU's N of 255", fine, {0x46, 0, 0, 0, 0xC1, 255, 0xC1, 0x2A, 0xFF}, {}, 0x80, 0x04},
        {"a CPU's N of 6 for a write", fine, {0x45, 0, 0, 0, 0xC1, 6, 0xC1, 0x2A, 0xFF}, {}, 0x80, 0x04},
        {"EOT below R for a write", fine, {0x45, 0, 0, 0, 0xC5, 2, 0xC1, 0x2A, 0xFF}, {}, 0x80, 0x04},
        {"EOT below R for a read", fine, {0x46, 0, 0, 0, 0xC5, 2, 0xC1, 0x2A, 0xFF}, {}, 0x80, 0x04},
        {"a write of 5632 bytes", fine, {0x45, 0, 0, 0, 0xC1, 2, 0xCB, 0x2A, 0xFF}, {}, 0x80, 0x04},
        {"FORMAT with 30 sectors", fine, {0x4D, 0, 2, 30, 0x52, 0xE5}, ids(0, 0, 30, 2), 0x80, 0x02},
        {"FORMAT of a track above 0xFF00 bytes", fine, {0x4D, 0, 5, 29, 0x52, 0xE5}, ids(0, 0, 29, 5), 0x80, 0x02},
        {"an image shorter than its table", short_file, {0x46, 0, 0, 0, 0xC3, 2, 0xC3, 0x2A, 0xFF}, {}, 0x40, 0x04},
        {"a cylinder past the tracks", fine, {0x46, 0, 5, 0, 0xC1, 2, 0xC1, 0x2A, 0xFF}, {}, 0x80, 0x01},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        testhost_put_file("C:\\DISCS\\M.DSK", c.disc);
        ASSERT_TRUE(disc_open(0, "M"));
        seek(0, c.command[2] == 5 && c.command[0] == 0x46 ? 5 : 0);
        std::vector<uint8_t> data;
        std::vector<uint8_t> r = command(c.command, &data, c.data);
        ASSERT_EQ(r.size(), 7u);
        EXPECT_EQ(r[0] & 0xC0, c.st0 & 0xC0);
        EXPECT_EQ(r[1], c.st1);
        EXPECT_LE(data.size(), 5632u);
        EXPECT_EQ(file("C:\\DISCS\\M.DSK"), c.disc) << "the image is unchanged";
        disc_eject(0);
    }

    // READ ID's index follows the track it reads: five IDs on a 9-sector track, then a track
    // of two sectors.
    std::vector<uint8_t> mixed = image(2, 1, 9, 2);
    mixed[256 + 0x13 * 256 + 0x15] = 2;
    testhost_put_file("C:\\DISCS\\M.DSK", mixed);
    ASSERT_TRUE(disc_open(0, "M"));
    for (int i = 0; i < 5; ++i)
        command({0x4A, 0x00});
    seek(0, 1);
    std::vector<uint8_t> r = command({0x4A, 0x00});
    EXPECT_EQ(r[0], 0x00);
    EXPECT_EQ(r[5], 0xC1) << "wrapped against the track's two sectors";
}

class FdcBasic : public Fdc {
protected:
    void SetUp() override {}
    bool boot(const std::string &disc)
    {
        vexmoor_testhost_reset();
        g_option[OPT_REAL_SPEED] = 0;
        if (!vexmoor_testhost_put_testdata("roms/cpc6128.rom", "C:\\VEXMOOR\\ROMS\\cpc6128.rom") ||
            !vexmoor_testhost_put_testdata("roms/amsdos.rom", "C:\\VEXMOOR\\ROMS\\amsdos.rom"))
            return false;
        vexmoor_testhost_rom_settings("cpc6128.rom", "amsdos.rom");
        std::vector<uint8_t> bytes = fixture(disc);
        EXPECT_FALSE(bytes.empty()) << disc;
        testhost_put_file("C:\\VEXMOOR\\" + disc, bytes);
        // The image is the command-line argument, as the frontend passes it.
        text_copy(argument_line(), ARGUMENT_LINE_SIZE, ("C:\\VEXMOOR\\" + disc).c_str());
        argument_line()[strlen(argument_line()) + 1] = 0;
        EXPECT_TRUE(vexmoor_start());
        vexmoor_frames(150);
        return true;
    }
};

TEST_F(FdcBasic, RunHelloFromEachImageAndSaveIntoOne)
{
    const char *const kDiscs[] = {"data_dsk.dsk", "data_edsk.dsk", "sys_dsk.dsk", "sys_edsk.dsk"};
    for (const char *disc : kDiscs) {
        SCOPED_TRACE(disc);
        if (!boot(disc))
            GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA << "/roms/cpc6128.rom";
        EXPECT_TRUE(drive_loaded(0));
        cpc_screen::type("RUN\"HELLO\n");
        vexmoor_frames(100);
        std::string screen = cpc_screen::screen_text();
        EXPECT_NE(screen.find("\n 42\n"), std::string::npos) << screen;
        if (std::string(disc) == "data_dsk.dsk") {
            cpc_screen::type("SAVE\"X\",A\n");
            vexmoor_frames(100);
            const std::vector<uint8_t> &saved = file("C:\\VEXMOOR\\data_dsk.dsk");
            FILE *f = std::fopen((std::string(VEXMOOR_MEDIA_OUT) + "/saved.dsk").c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(saved.data(), 1, saved.size(), f);
            std::fclose(f);
        }
        vexmoor_stop();
    }
}

// A read-only image on the real 6128: SAVE ends in AMSDOS's write-protect question (the
// controller answers not writable), Cancel gives Ready back, and the image keeps
// its bytes.
TEST_F(FdcBasic, SaveOnAReadOnlyImageSaysDiscIsWriteProtected)
{
    if (!boot("data_dsk.dsk"))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA << "/roms/cpc6128.rom";
    vexmoor_stop();
    const std::vector<uint8_t> before = file("C:\\VEXMOOR\\data_dsk.dsk");
    testhost_set_attributes("C:\\VEXMOOR\\data_dsk.dsk", FILE_ATTR_READONLY | FILE_ATTR_ARCHIVE);
    ASSERT_TRUE(vexmoor_start());
    vexmoor_frames(150);
    EXPECT_EQ(disc_info(0).write_protected, 1);
    cpc_screen::type("10 PRINT 42\nSAVE\"X\",A\n");
    vexmoor_frames(150);
    std::string screen = cpc_screen::screen_text();
    EXPECT_NE(screen.find("Drive A: disc is write protected"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Retry, Ignore or Cancel?"), std::string::npos) << screen;
    cpc_screen::type("C");
    vexmoor_frames(50);
    screen = cpc_screen::screen_text();
    EXPECT_NE(screen.rfind("Ready"), std::string::npos) << screen;
    EXPECT_EQ(file("C:\\VEXMOOR\\data_dsk.dsk"), before);
    EXPECT_TRUE(testhost_boxes().empty());
    vexmoor_stop();
}

}  // namespace
