// The tape player and recorder over the vexmoor test host: generated TZX blocks give the
// levels and pulse lengths of their timing (16-microsecond entries of 56 T-states), including
// pulses and pauses past 16 bits, pulses of length 0 and a pause that starts with the edge
// ending the last pulse; the format choice refuses a TZX of major version 2 and a VOC with a
// 32-byte header; CSW's flags bit 0 starts high; a 44,100 Hz WAV advances 44,239 samples a
// second and skips the pad byte after an odd chunk; recording writes one VOC block a frame and
// never the level that marks unwritten entries, and stops with a message when the disc is
// full; a recording over an existing file asks first and replaces it only when ejected and
// only when it holds a frame, and a recording that cannot replace its file says so; every TZX
// of the shared test data plays without hanging; a game's turbo loader reads its blocks
// byte-exact through the emulated signal.
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "companion_host.h"
#include "cpc_screen.h"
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

typedef std::vector<uint8_t> bytes;

void le(bytes &b, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        b.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bytes tzx(const bytes &blocks, uint8_t major = 1)
{
    bytes b = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, major, 20};
    b.insert(b.end(), blocks.begin(), blocks.end());
    return b;
}

// Plays the tape until it ejects (at most frames frames); gives the level of every entry.
std::vector<uint8_t> play(const bytes &file, const char *name = "T.TZX", int frames = 400)
{
    testhost_put_file(std::string("C:\\TAPES\\") + name, file);
    std::vector<uint8_t> levels;
    if (!tape_open(name))
        return levels;
    for (int f = 0; f < frames && tape_mode() >= 0; ++f) {
        tape_signal_frame();
        levels.insert(levels.end(), g_pulse_buffer, g_pulse_buffer + PULSE_ENTRIES);
    }
    return levels;
}

// Expected signal: segments of a level and a length in T-states.
struct segment {
    uint8_t level;
    uint32_t t;
};

// Checks the middle entry of every segment of 3 entries or more and gives how many there were.
int check(const std::vector<uint8_t> &levels, const std::vector<segment> &expected, uint32_t start_t)
{
    uint64_t at = start_t;
    int checked = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const segment &s = expected[i];
        if (s.t >= 3 * 56) {
            uint64_t middle = (at + s.t / 2) / 56;
            EXPECT_LT(middle, levels.size()) << "segment " << i;
            if (middle < levels.size()) {
                EXPECT_EQ(levels[middle], s.level) << "segment " << i << " at entry " << middle;
            }
            ++checked;
        }
        at += s.t;
    }
    return checked;
}

// The pulses of a list of lengths, each flipping the level, from low.
void pulses(std::vector<segment> &out, uint8_t &level, uint32_t length, uint32_t count = 1)
{
    for (uint32_t i = 0; i < count; ++i) {
        level = static_cast<uint8_t>(~level);
        out.push_back({level, length});
    }
}
void data_bits(std::vector<segment> &out, uint8_t &level, const bytes &data, uint32_t zero, uint32_t one,
               int last_bits = 8)
{
    for (size_t i = 0; i < data.size(); ++i) {
        int bits = i + 1 == data.size() ? last_bits : 8;
        for (int b = 0; b < bits; ++b)
            pulses(out, level, (data[i] << b) & 0x80 ? one : zero, 2);
    }
}

const uint32_t kStart = 1000 * 3500;  // the second of low level before the first block

class Tape : public ::testing::Test {
protected:
    void SetUp() override
    {
        vexmoor_testhost_reset();
        testhost_make_folder("C:\\TAPES");
        text_copy(option_text(TEXT_VOC_PATH), option_text_size(TEXT_VOC_PATH), "C:\\TAPES\\");
    }
    void TearDown() override { tape_eject(); }
};

TEST_F(Tape, GeneratedBlocksGiveTheirTiming)
{
    struct block_case {
        const char *name;
        bytes blocks;
        std::vector<segment> signal;
    };
    std::vector<block_case> cases;
    {
        // 0x10: the standard timing, then its pause.
        block_case c{"0x10", {0x10}, {}};
        le(c.blocks, 5, 2);  // pause 5 ms
        le(c.blocks, 2, 2);
        c.blocks.push_back(0x80);
        c.blocks.push_back(0x00);
        uint8_t level = 0;
        pulses(c.signal, level, 2168, 3220);
        pulses(c.signal, level, 667);
        pulses(c.signal, level, 735);
        data_bits(c.signal, level, {0x80, 0x00}, 855, 1710);
        // The last pulse (low) ends with an edge: a millisecond high, then low.
        c.signal.push_back({0xFF, 3500});
        c.signal.push_back({0, 4 * 3500});
        cases.push_back(c);
    }
    {
        // 0x11: its own lengths, an odd pilot count rounded up, 4 bits of the last byte.
        block_case c{"0x11", {0x11}, {}};
        for (uint32_t v : {1000u, 500u, 600u, 300u, 700u, 3u})
            le(c.blocks, v, 2);
        c.blocks.push_back(4);
        le(c.blocks, 0, 2);
        le(c.blocks, 2, 3);
        c.blocks.push_back(0x0F);
        c.blocks.push_back(0xAF);
        uint8_t level = 0;
        pulses(c.signal, level, 1000, 4);
        pulses(c.signal, level, 500);
        pulses(c.signal, level, 600);
        data_bits(c.signal, level, {0x0F, 0xAF}, 300, 700, 4);
        cases.push_back(c);
    }
    {
        // 0x12 with pulses past 16 bits of T-states, 0x13, 0x14 (its pause is not played).
        block_case c{"0x12 0x13 0x14", {0x12}, {}};
        le(c.blocks, 65535, 2);
        le(c.blocks, 1, 2);  // rounded up to 2
        c.blocks.push_back(0x13);
        c.blocks.push_back(3);
        for (uint32_t v : {300u, 2000u, 3000u})
            le(c.blocks, v, 2);
        c.blocks.push_back(0x14);
        le(c.blocks, 400, 2);
        le(c.blocks, 800, 2);
        c.blocks.push_back(8);
        le(c.blocks, 1000, 2);
        le(c.blocks, 1, 3);
        c.blocks.push_back(0x01);
        uint8_t level = 0;
        pulses(c.signal, level, 65535, 2);
        for (uint32_t v : {300u, 2000u, 3000u})
            pulses(c.signal, level, v);
        data_bits(c.signal, level, {0x01}, 400, 800);
        cases.push_back(c);
    }
    {
        // 0x15: each bit the level of one sample; 0x20 pauses of 10 ms and 0 ms.
        block_case c{"0x15 0x20", {0x15}, {}};
        le(c.blocks, 224, 2);  // 4 entries a sample
        le(c.blocks, 0, 2);
        c.blocks.push_back(8);
        le(c.blocks, 1, 3);
        c.blocks.push_back(0xF0);
        c.blocks.push_back(0x20);
        le(c.blocks, 10, 2);
        c.blocks.push_back(0x20);
        le(c.blocks, 0, 2);
        c.blocks.push_back(0x12);
        le(c.blocks, 2000, 2);
        le(c.blocks, 2, 2);
        c.signal = {{0xFF, 4 * 224}, {0x00, 4 * 224}, {0x00, 10 * 3500}};
        uint8_t level = 0;
        pulses(c.signal, level, 2000, 2);
        cases.push_back(c);
    }
    {
        // Skipped blocks, among them 0x35, then pulses of length 0 and a standard block.
        block_case c{"skipped ids", {}, {}};
        bytes &b = c.blocks;
        b.insert(b.end(), {0x30, 3, 'a', 'b', 'c'});
        b.insert(b.end(), {0x21, 1, 'g', 0x22, 0x25, 0x27});
        b.insert(b.end(), {0x23, 1, 0, 0x24, 2, 0, 0x26, 1, 0, 5, 0});
        b.insert(b.end(), {0x28, 2, 0, 9, 9, 0x32, 1, 0, 7, 0x33, 1, 1, 2, 3});
        b.insert(b.end(), {0x34, 1, 2, 3, 4, 5, 6, 7, 8});
        // 0x35: a 16-character identification (blank-padded), a 4-byte length and the data.
        b.push_back(0x35);
        for (char ch : std::string("POKEs           "))
            b.push_back(static_cast<uint8_t>(ch));
        b.insert(b.end(), {2, 0, 0, 0, 1, 2});
        b.insert(b.end(), {0x40, 0, 1, 0, 0, 0xAA, 0x5A, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        b.insert(b.end(), {0x4B, 2, 0, 0, 0, 1, 2, 0x05, 1, 0, 0, 0, 9});
        b.insert(b.end(), {0x12, 0, 0, 10, 0});  // ten pulses of length 0
        b.insert(b.end(), {0x10, 0, 0, 1, 0, 0xFF});
        uint8_t level = 0;
        pulses(c.signal, level, 2168, 3220);
        pulses(c.signal, level, 667);
        pulses(c.signal, level, 735);
        data_bits(c.signal, level, {0xFF}, 855, 1710);
        cases.push_back(c);
    }
    for (const block_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> levels = play(tzx(c.blocks));
        ASSERT_FALSE(levels.empty());
        EXPECT_EQ(levels[10], 0) << "a second of low level first";
        EXPECT_GT(check(levels, c.signal, kStart), 0);
        // After the last block: a second of low level, then the tape ejects.
        uint64_t end = kStart;
        for (const segment &s : c.signal)
            end += s.t;
        end += 1000 * 3500;
        EXPECT_EQ(tape_mode(), -1);
        EXPECT_NEAR(static_cast<double>(levels.size()), static_cast<double>(end / 56), 1300.0);
    }
}

TEST_F(Tape, APauseOf65535MsAndTheEndOfTheFile)
{
    bytes blocks = {0x20};
    le(blocks, 65535, 2);
    blocks.insert(blocks.end(), {0x12, 0xD0, 0x07, 2, 0});
    std::vector<uint8_t> levels = play(tzx(blocks), "LONG.TZX", 4000);
    uint64_t pulse_at = (kStart + 65535ull * 3500) / 56;
    ASSERT_GT(levels.size(), pulse_at + 100);
    EXPECT_EQ(levels[pulse_at - 10], 0);
    EXPECT_EQ(levels[pulse_at + 10], 0xFF);
    EXPECT_EQ(tape_mode(), -1);
}

TEST_F(Tape, FormatChoice)
{
    bytes voc = {'C', 'r', 'e', 'a', 't', 'i', 'v', 'e', ' ', 'V', 'o', 'i', 'c', 'e', ' ', 'F', 'i', 'l', 'e',
                 0x1A, 0x1A, 0x00, 0x0A, 0x01, 0x29, 0x11, 1, 4, 0, 0, 0xE0, 0, 0xF0, 0xF0, 0};
    bytes voc32 = voc;
    voc32[20] = 0x20;
    voc32.insert(voc32.begin() + 26, 6, 0);
    bytes csw(32, 0);
    memcpy(csw.data(), "Compressed Square Wave\x1A", 23);
    csw[23] = 1;
    csw[25] = 0x44;
    csw[26] = 0xAC;
    csw[27] = 1;
    csw[28] = 1;
    csw.insert(csw.end(), {100, 100, 0, 0x10, 0x27, 0, 0});
    bytes csw_rle2 = csw;
    csw_rle2[27] = 2;
    const struct {
        const char *name;
        bytes file;
        int mode;
    } kCases[] = {
        {"TZX 1.20", tzx({0x12, 0xD0, 0x07, 2, 0}), 4},
        {"TZX major version 2", tzx({0x12, 0xD0, 0x07, 2, 0}, 2), -1},
        {"VOC", voc, 2},
        {"VOC with a 32-byte header", voc32, -1},
        {"CSW", csw, 3},
        {"CSW of another compression", csw_rle2, -1},
        {"text", bytes(64, 'x'), -1},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        testhost_put_file("C:\\TAPES\\F.BIN", c.file);
        EXPECT_EQ(tape_open("F.BIN") ? tape_mode() : -1, c.mode);
        tape_eject();
    }
    // A name without its extension finds the file with one of the five.
    testhost_put_file("C:\\TAPES\\GAME.CDT", tzx({0x12, 0xD0, 0x07, 2, 0}));
    ASSERT_TRUE(tape_open("GAME"));
    EXPECT_STREQ(option_text(TEXT_VOC_PATH), "C:\\TAPES\\GAME.CDT");
    tape_eject();

    // CSW flags bit 0: the first run is high.
    testhost_put_file("C:\\TAPES\\C.CSW", csw);
    ASSERT_TRUE(tape_open("C.CSW"));
    tape_signal_frame();
    EXPECT_GE(g_pulse_buffer[5], 0x80);
    tape_eject();
}

bytes wav(uint32_t rate, const bytes &samples, bool odd_chunk)
{
    bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    le(b, 16, 4);
    le(b, 1, 2);
    le(b, 1, 2);
    le(b, rate, 4);
    le(b, rate, 4);
    le(b, 1, 2);
    le(b, 8, 2);
    if (odd_chunk) {
        b.insert(b.end(), {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0});  // and its pad byte
    }
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    le(b, static_cast<uint32_t>(samples.size()), 4);
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

TEST_F(Tape, WavAt44100HzAndAnOddChunk)
{
    bytes samples(60000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i & 1) ? 0xFF : 0x00;
    for (bool odd : {false, true}) {
        SCOPED_TRACE(odd ? "with an odd chunk" : "plain");
        testhost_put_file("C:\\TAPES\\W.WAV", wav(44100, samples, odd));
        ASSERT_TRUE(tape_open("W.WAV"));
        EXPECT_EQ(tape_mode(), 1);
        std::vector<uint8_t> levels;
        for (int f = 0; f < 51; ++f) {
            tape_signal_frame();
            levels.insert(levels.end(), g_pulse_buffer, g_pulse_buffer + PULSE_ENTRIES);
        }
        // One second is 62,500 entries; every sample is a run of its own.
        int runs = 1;
        for (size_t i = 1; i < 62500; ++i)
            runs += levels[i] != levels[i - 1];
        EXPECT_NEAR(runs, 44239, 3);
        tape_eject();
    }
}

TEST_F(Tape, RecordingWritesOneBlockAFrame)
{
    ASSERT_TRUE(voc_record_open("REC"));
    EXPECT_EQ(tape_mode(), 0);
    EXPECT_EQ(g_pulse_buffer[100], 1) << "unwritten entries are marked";
    // First frame: high from entry 100 to 599; second frame: nothing written.
    for (int i = 100; i < 600; ++i)
        g_pulse_buffer[i] = 0xFF;
    tape_signal_frame();
    tape_signal_frame();
    tape_eject();
    const std::vector<uint8_t> *file = testhost_file("C:\\TAPES\\REC.VOC");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->size(), 26u + 2u * 630u + 1u);
    EXPECT_EQ(memcmp(file->data(), "Creative Voice File\x1A\x1A\x00\x0A\x01\x29\x11", 26), 0);
    const uint8_t *block = file->data() + 26;
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[1] | block[2] << 8 | block[3] << 16, 626);
    EXPECT_EQ(block[4], 0xE0);
    EXPECT_EQ(block[6 + 10], 0x00);
    EXPECT_EQ(block[6 + 100], 0xFF);
    EXPECT_EQ(block[6 + 400], 0xFF) << "the last level carries on";
    EXPECT_EQ(block[630 + 6 + 10], 0xFF) << "into the next frame";
    for (size_t i = 26; i + 1 < file->size(); ++i)
        ASSERT_NE((*file)[i] == 1 && (i - 26) % 630 >= 6, true) << "a level of 1 at " << i;
    EXPECT_EQ(file->back(), 0);
    EXPECT_STREQ(option_text(TEXT_VOC_PATH), "C:\\TAPES\\REC.VOC");
}

// Record tape onto an existing KEEP.VOC: the question comes first; No records nothing and
// leaves the file as it was; Yes records, with the old file whole until the eject replaces it
// (no scratch file is left), but a recording that holds no sound (ejected before a frame)
// leaves the old file as it was; a read-only file is refused in a box without a question.
TEST_F(Tape, RecordingOverAnExistingFileAsksBeforeReplacingIt)
{
    const struct {
        const char *name;
        bool yes, read_only, sound;
    } kCases[] = {{"No", false, false, true},
                  {"Yes", true, false, true},
                  {"Yes, then no sound", true, false, false},
                  {"read-only", true, true, true}};
    const bytes old_bytes(5000, 0x5A);
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        vexmoor_testhost_questions(c.yes);
        testhost_put_file("C:\\TAPES\\KEEP.VOC", old_bytes);
        if (c.read_only)
            testhost_set_attributes("C:\\TAPES\\KEEP.VOC", FILE_ATTR_READONLY);
        const bool recording = voc_record_open("KEEP");
        EXPECT_EQ(recording, c.yes && !c.read_only);
        if (c.read_only) {
            EXPECT_TRUE(vexmoor_testhost_asked().empty());
            ASSERT_EQ(testhost_boxes().size(), 1u);
            EXPECT_EQ(testhost_boxes()[0].text, "Unable to create the tape recording C:\\TAPES\\KEEP.VOC: the file "
                                                "is read-only; nothing is recorded.");
        } else {
            EXPECT_EQ(vexmoor_testhost_asked(),
                      std::vector<std::string>{"C:\\TAPES\\KEEP.VOC already exists. Replace it?"});
            EXPECT_TRUE(testhost_boxes().empty());
        }
        if (recording) {
            if (c.sound)
                tape_signal_frame();
            ASSERT_NE(testhost_file("C:\\TAPES\\KEEP.VOC"), nullptr);
            EXPECT_TRUE(*testhost_file("C:\\TAPES\\KEEP.VOC") == old_bytes) << "replaced before the eject";
            tape_eject();
        }
        EXPECT_EQ(tape_mode(), -1);
        const std::vector<uint8_t> *file = testhost_file("C:\\TAPES\\KEEP.VOC");
        ASSERT_NE(file, nullptr);
        if (recording && c.sound) {
            ASSERT_EQ(file->size(), 26u + 630u + 1u);
            EXPECT_EQ(memcmp(file->data(), "Creative Voice File\x1A", 20), 0);
        } else {
            EXPECT_TRUE(*file == old_bytes) << "the file was touched";
        }
        EXPECT_EQ(testhost_files_in("C:\\TAPES\\"), std::vector<std::string>{"C:\\TAPES\\KEEP.VOC"});
        EXPECT_EQ(testhost_open_handles(), 0);
        window_use_ops(nullptr);
    }
}

// A recording whose scratch file cannot be closed, or cannot be moved over the old file,
// leaves the old file whole and says so.
TEST_F(Tape, RecordingThatCannotReplaceItsFileSaysSo)
{
    const struct {
        const char *name;
        bool fail_close;
        const char *box;
        const char *kept;  // the scratch file left with the recording, or null
    } kCases[] = {
        {"the close fails", true, "Unable to write the tape recording C:\\TAPES\\OLD.VOC; the recording is lost.",
         nullptr},
        {"the move fails", false,
         "Unable to replace the tape recording C:\\TAPES\\OLD.VOC; it is kept in C:\\TAPES\\VEX0000.TMP.",
         "C:\\TAPES\\VEX0000.TMP"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        vexmoor_testhost_questions(true);
        testhost_put_text("C:\\TAPES\\OLD.VOC", "old");
        ASSERT_TRUE(voc_record_open("OLD.VOC"));
        tape_signal_frame();
        testhost_fail_closes(c.fail_close);
        vexmoor_testhost_fail_moves(!c.fail_close);
        tape_eject();
        testhost_fail_closes(false);
        vexmoor_testhost_fail_moves(false);
        ASSERT_EQ(testhost_boxes().size(), 1u);
        EXPECT_EQ(testhost_boxes()[0].text, c.box);
        const std::vector<uint8_t> *file = testhost_file("C:\\TAPES\\OLD.VOC");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(std::string(file->begin(), file->end()), "old");
        if (c.kept) {
            ASSERT_NE(testhost_file(c.kept), nullptr);
            EXPECT_EQ(testhost_file(c.kept)->size(), 26u + 630u + 1u);
        }
        EXPECT_EQ(testhost_files_in("C:\\TAPES\\").size(), c.kept ? 2u : 1u);
        window_use_ops(nullptr);
    }
}

// A disc that holds g_disc_bytes bytes per file: a write past them puts in what fits and fails.
companion_host g_full_disc;
uint32_t g_disc_bytes;
int full_disc_write(file_handle file, const void *buffer, uint32_t count, uint32_t *done)
{
    uint32_t position = 0;
    testhost_table()->file_seek(file, 0, 1, &position);
    uint32_t room = position < g_disc_bytes ? g_disc_bytes - position : 0;
    if (count <= room)
        return testhost_table()->file_write(file, buffer, count, done);
    testhost_table()->file_write(file, buffer, room, done);
    return 0;
}

TEST_F(Tape, RecordingStopsAndSaysSoWhenTheDiscIsFull)
{
    const struct {
        const char *name;
        uint32_t room;  // bytes of the third block that fit
    } kCases[] = {{"nothing of the third block fits", 0}, {"part of it fits", 100}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a new FULL.VOC each time
        g_full_disc = *testhost_table();
        g_full_disc.file_write = full_disc_write;
        g_disc_bytes = 26 + 2 * 630 + c.room;
        companion_use_host(&g_full_disc);
        ASSERT_TRUE(voc_record_open("FULL"));
        size_t boxes = testhost_boxes().size();
        for (int f = 0; f < 2; ++f)
            tape_signal_frame();
        EXPECT_TRUE(tape_recording());
        tape_signal_frame();  // the disc is full
        companion_use_host(testhost_table());
        EXPECT_FALSE(tape_recording()) << "the recording stopped";
        EXPECT_EQ(tape_mode(), -1);
        ASSERT_EQ(testhost_boxes().size(), boxes + 1);
        EXPECT_EQ(testhost_boxes().back().text, "Unable to write the tape recording; it has been stopped.");
        EXPECT_EQ(testhost_open_handles(), 0);
        // The two whole frames stay: the file ends after them, or a terminator follows them
        // over the start of the cut block.
        const std::vector<uint8_t> *file = testhost_file("C:\\TAPES\\FULL.VOC");
        ASSERT_NE(file, nullptr);
        ASSERT_GE(file->size(), 26u + 2u * 630u);
        if (c.room)
            EXPECT_EQ((*file)[26 + 2 * 630], 0);
        else
            EXPECT_EQ(file->size(), 26u + 2u * 630u);
        tape_signal_frame();  // nothing more is written
        EXPECT_EQ(testhost_boxes().size(), boxes + 1);
    }
}

TEST_F(Tape, SharedTzxFilesPlayWithoutHanging)
{
    const std::string folder = std::string(TARNBOX_TESTDATA) + "/tzx";
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << folder;
    std::vector<std::string> names;
    while (dirent *e = readdir(dir)) {
        std::string n = e->d_name;
        if (n.size() > 4 && n.substr(n.size() - 4) == ".tzx")
            names.push_back(n);
    }
    closedir(dir);
    EXPECT_FALSE(names.empty());
    for (const std::string &n : names) {
        SCOPED_TRACE(n);
        bytes file;
        ASSERT_TRUE(testhost_read_real_file(folder + "/" + n, &file));
        testhost_put_file("C:\\TAPES\\" + n, file);
        if (!tape_open(n.c_str()))
            continue;  // not a tape this player takes
        for (int f = 0; f < 300 && tape_mode() >= 0; ++f)
            tape_signal_frame();
        tape_eject();
    }
    EXPECT_EQ(testhost_open_handles(), 0);
}

// The 464 with DIRECT_TAPE on: the firmware reads the emulated signal.
class TapeBasic : public Tape {
protected:
    bool boot()
    {
        if (!vexmoor_testhost_put_testdata("roms/cpc464.rom", "C:\\VEXMOOR\\ROMS\\cpc464.rom"))
            return false;
        vexmoor_testhost_rom_settings("cpc464.rom", "");
        g_option[OPT_REAL_SPEED] = 0;
        g_option[OPT_DIRECT_TAPE] = 1;
        EXPECT_TRUE(vexmoor_start());
        vexmoor_frames(150);
        return true;
    }
    void TearDown() override
    {
        tape_eject();
        vexmoor_stop();
    }
    // Frames until the screen shows text (at most frames).
    std::string until(const std::string &text, int frames)
    {
        std::string screen;
        for (int f = 0; f < frames; f += 25) {
            vexmoor_frames(25);
            screen = cpc_screen::screen_text();
            if (screen.find(text) != std::string::npos)
                break;
        }
        return screen;
    }
};

TEST_F(TapeBasic, FirmwareLoadsTheSameRecordingFromEachFormat)
{
    const char *const kFiles[] = {"game.cdt", "game.wav", "game.voc", "game.csw"};
    for (const char *name : kFiles) {
        SCOPED_TRACE(name);
        SetUp();
        if (!boot())
            GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA << "/roms/cpc464.rom";
        bytes file;
        ASSERT_TRUE(testhost_read_real_file(std::string(VEXMOOR_MEDIA_OUT) + "/" + name, &file)) << name;
        testhost_put_file(std::string("C:\\TAPES\\") + name, file);
        ASSERT_TRUE(tape_open(name));
        cpc_screen::type("RUN\"\n");
        vexmoor_frames(20);
        cpc_screen::type(" ");  // "Press PLAY then any key:"
        std::string screen = until("TAPE OK", 1500);
        EXPECT_NE(screen.find("Loading GAME"), std::string::npos) << screen;
        EXPECT_NE(screen.find("\nTAPE OK\n"), std::string::npos) << screen;
        TearDown();
    }
}

TEST_F(TapeBasic, RecordedSaveLoadsBackThroughPlayTape)
{
    if (!boot())
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA << "/roms/cpc464.rom";
    cpc_screen::type("10 PRINT 6*7\n");
    ASSERT_TRUE(voc_record_open("R"));
    cpc_screen::type("SAVE\"R\"\n");
    vexmoor_frames(20);
    cpc_screen::type(" ");  // "Press REC and PLAY then any key:"
    std::string screen = until("Saving R block 1\nReady\n", 1500);
    ASSERT_NE(screen.find("Saving R block 1\nReady\n"), std::string::npos) << screen;
    tape_eject();
    const std::vector<uint8_t> *voc = testhost_file("C:\\TAPES\\R.VOC");
    ASSERT_NE(voc, nullptr);
    ASSERT_GT(voc->size(), 26u + 630u);
    EXPECT_EQ((voc->size() - 27) % 630, 0u) << voc->size();
    FILE *f = std::fopen((std::string(VEXMOOR_MEDIA_OUT) + "/recorded.voc").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(voc->data(), 1, voc->size(), f);
    std::fclose(f);

    cpc_screen::type("NEW\n");
    ASSERT_TRUE(tape_open("R.VOC"));
    cpc_screen::type("RUN\"\n");
    vexmoor_frames(20);
    cpc_screen::type(" ");
    screen = until("\n 42\n", 1500);
    EXPECT_NE(screen.find("\n 42\n"), std::string::npos) << screen;
}

// A game's turbo loader (tools/cpc-tape/turbo_loader.asm), loaded by RUN" from the firmware's
// records, reads the two turbo blocks that follow with interrupts off, timing the edges of
// port B bit 7 in its own loop: every byte must arrive as the block holds it.
TEST_F(TapeBasic, TurboLoaderReadsItsBlocksByteExact)
{
    if (!boot())
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA << "/roms/cpc464.rom";
    const std::string dir = std::string(VEXMOOR_MEDIA_OUT) + "/turbo/";
    bytes tape, screen, block;
    ASSERT_TRUE(testhost_read_real_file(dir + "turbo_game.cdt", &tape));
    ASSERT_TRUE(testhost_read_real_file(dir + "screen.bin", &screen));
    ASSERT_TRUE(testhost_read_real_file(dir + "block.bin", &block));
    testhost_put_file("C:\\TAPES\\TURBO.CDT", tape);
    ASSERT_TRUE(tape_open("TURBO.CDT"));
    cpc_screen::type("RUN\"\n");
    vexmoor_frames(20);
    cpc_screen::type(" ");
    const uint8_t *ram = g_machine.memory + MEM_MAIN_RAM;
    const uint8_t &result = ram[0xA002];  // the loader's result byte: 1 loaded, 2 failed
    int frames = 0;
    for (; frames < 2000 && result == 0; frames += 10)
        vexmoor_frames(10);
    ASSERT_EQ(result, 1) << "after " << frames << " frames, PC " << std::hex << g_z80.pc.w;
    EXPECT_EQ(bytes(ram + 0xC000, ram + 0xC000 + screen.size()), screen);
    EXPECT_EQ(bytes(ram + 0x4000, ram + 0x4000 + block.size()), block);
}

}  // namespace
