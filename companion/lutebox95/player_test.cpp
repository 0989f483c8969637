// The player in process over the test host and a fake wave device: the loader over every
// fixture (frames, loop frame, layout, texts, clock and the message of each failure), memory
// failure, the 60 Hz song's 6 frames for every 5, the clock commands and their bounds, F7
// below F5, the position commands, the mute mask, pause silence in both widths, the progress
// mark inside the picture, and the archiver: its command line, hostile member names, exit
// codes, files of the member's name left alone, a nested archive and the removal of the
// extracted copy and of the fresh folder it was extracted into.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ay.h"
#include "files.h"
#include "hostlayer.h"
#include "options.h"
#include "player.h"
#include "testhost.h"
#include "wave.h"
#include "window.h"

namespace {

// ---- Fake wave device: keeps every buffer written ---------------------------------------------

struct fake_header {
    uint8_t *data;
    uint32_t bytes;
};
std::vector<std::vector<uint8_t>> g_written;
uint32_t f_count(void) { return 1; }
uint32_t f_open(uint32_t, const wave_format *, uintptr_t *handle) { *handle = 0x77; return 0; }
void f_init(void *h) { *static_cast<fake_header *>(h) = fake_header(); }
uint32_t f_prepare(uintptr_t, void *h, void *data, uint32_t bytes)
{
    *static_cast<fake_header *>(h) = fake_header{static_cast<uint8_t *>(data), bytes};
    return 0;
}
uint32_t f_ok(uintptr_t, void *) { return 0; }
uint32_t f_write(uintptr_t, void *h)
{
    fake_header *f = static_cast<fake_header *>(h);
    g_written.emplace_back(f->data, f->data + f->bytes);
    return 0;
}
uint32_t f_plain(uintptr_t) { return 0; }
const wave_out_ops kDevice = {f_count, f_open, f_init, f_prepare, f_ok, f_write, f_plain, f_plain, f_plain, f_plain};

std::vector<std::pair<int, int>> g_checks;
void record_check(uint16_t id, int on) { g_checks.push_back({id, on}); }
const window_ops kWindow = {nullptr, record_check, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr};

int last_check(uint16_t id)
{
    for (auto it = g_checks.rbegin(); it != g_checks.rend(); ++it) {
        if (it->first == id)
            return it->second;
    }
    return -1;
}

// ---- Archiver seam ------------------------------------------------------------------------------

struct archiver {
    std::vector<std::string> lines;
    uint32_t exit_code = 0;
    bool starts = true;
    // What it writes: into the folder of its command line under the member's name, or (a
    // nested archive) under another name there; nothing when bytes is empty.
    std::string write_as;
    std::vector<uint8_t> bytes;
    std::string wrote;  // the full path written
    std::vector<std::string> folders_made, folders_removed;
} g_lha;
std::string g_short_temp;  // the short form the seam gives for the temp folder ("" fails)

// The arguments of a command line by the C run-time's rules for the lines the loader makes.
std::vector<std::string> arguments(const std::string &line)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < line.size();) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        std::string a;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            a = line.substr(i + 1, end - i - 1);
            if (a.size() >= 2 && a.compare(a.size() - 2, 2, "\\\\") == 0)
                a.pop_back();  // the doubled backslash before the closing quote
            i = end + 1;
        } else {
            size_t end = line.find(' ', i);
            a = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? line.size() : end;
        }
        out.push_back(a);
    }
    return out;
}

// The long form of a short folder the fake gave out (C:\MYTEMP~1\... is C:\MY TEMP\...).
std::string long_form(const std::string &path)
{
    if (!g_short_temp.empty() && path.rfind(g_short_temp, 0) == 0 && g_short_temp != "C:\\TEMP\\")
        return "C:\\MY TEMP\\" + path.substr(g_short_temp.size());
    return path;
}

int fake_run(const char *line, uint32_t *code)
{
    g_lha.lines.push_back(line);
    if (!g_lha.starts)
        return 0;
    std::vector<std::string> a = arguments(line);
    if (!g_lha.bytes.empty() && a.size() == 5) {
        g_lha.wrote = long_form(a[3]) + (g_lha.write_as.empty() ? a[4] : g_lha.write_as);
        testhost_put_file(g_lha.wrote, g_lha.bytes);
    }
    *code = g_lha.exit_code;
    return 1;
}

uint32_t fake_short(const char *path, char *out, uint32_t size)
{
    std::string p = path;
    std::string s;
    for (const char *temp : {"C:\\TEMP\\", "C:\\MY TEMP\\"}) {
        if (p.rfind(temp, 0) == 0 && !g_short_temp.empty())
            s = g_short_temp + p.substr(strlen(temp));
    }
    if (p.size() > 4 && p.compare(p.size() - 4, 4, ".LZH") == 0)
        s = "C:\\SONGS\\ARCHIV~1.LZH";
    if (s.empty())
        return 0;
    if (s.size() + 1 > size)
        return static_cast<uint32_t>(s.size() + 1);
    memcpy(out, s.c_str(), s.size() + 1);
    return static_cast<uint32_t>(s.size());
}

// As CreateDirectory and RemoveDirectory: nothing of the name may exist and its parent must,
// the folder removed must be empty.
int fake_make_folder(const char *path)
{
    uint32_t attributes;
    const std::string parent = std::string(path).substr(0, std::string(path).find_last_of('\\'));
    if (testhost_table()->file_attributes(path, &attributes) ||
        !testhost_table()->file_attributes((parent.size() == 2 ? parent + "\\" : parent).c_str(), &attributes))
        return 0;
    testhost_make_folder(path);
    g_lha.folders_made.push_back(path);
    return 1;
}
int fake_remove_folder(const char *path)
{
    uint32_t attributes;
    if (!testhost_table()->file_attributes(path, &attributes) || !(attributes & FILE_ATTR_FOLDER) ||
        !testhost_files_in(std::string(path) + "\\").empty())
        return 0;
    testhost_remove(path);
    g_lha.folders_removed.push_back(path);
    return 1;
}
const player_seams kSeams = {fake_run, fake_short, fake_make_folder, fake_remove_folder};

std::vector<uint8_t> fixture(const std::string &name)
{
    std::vector<uint8_t> bytes;
    testhost_read_real_file(std::string(LUTEBOX_FIXTURES) + "/" + name, &bytes);
    return bytes;
}

class Player : public ::testing::Test {
protected:
    void SetUp() override
    {
        testhost_reset();
        host_layer_reset(1);
        window_reset();
        window_use_ops(&kWindow);
        wave_reset();
        player_reset();
        ay_reset();
        player_use_seams(&kSeams);
        g_lha = archiver();
        g_short_temp = "C:\\TEMP\\";
        g_checks.clear();
        g_written.clear();
        testhost_make_folder("C:\\SONGS");
        testhost_set_current_folder("C:\\SONGS");
        g_option[OPT_SOUND_STEREO] = 0;
        g_option[OPT_SOUND_16BITS] = 0;
        g_option[OPT_SOUND_QUALITY] = 2;
        temp_folder_take();
    }
    void TearDown() override
    {
        player_reset();
        wave_stop();
        wave_reset();
        window_reset();
    }
    // Puts the fixture into the host's files under its own name (or another) and loads it.
    bool load(const std::string &name, const std::string &as = "")
    {
        std::vector<uint8_t> bytes = fixture(name);
        EXPECT_FALSE(bytes.empty()) << name;
        std::string path = "C:\\SONGS\\" + (as.empty() ? name : as);
        testhost_put_file(path, bytes);
        return load_path(path);
    }
    static bool load_path(const std::string &path)
    {
        char *line = argument_line();
        memset(line, 0, ARGUMENT_LINE_SIZE);
        strncpy(line, path.c_str(), ARGUMENT_LINE_SIZE - 2);
        return ym_load() != 0;
    }
    static std::string last_box()
    {
        return testhost_boxes().empty() ? std::string() : testhost_boxes().back().text;
    }
    void start_sound()
    {
        wave_use_device(&kDevice);
        wave_start();
        ASSERT_TRUE(wave_device_open());
    }
};

TEST_F(Player, LoaderOverEveryFixture)
{
    struct expect {
        const char *file;
        const char *message;  // null: loads
        uint32_t frames, loop;
        int interleaved;
        const char *name;
        uint32_t clock;  // 0: the preset's, unchanged
    } kCases[] = {
        {"song2.ym", nullptr, 100, 0, 1, "", 0},
        {"song3.ym", nullptr, 100, 0, 1, "", 0},  // 1,404 bytes
        {"loop3.ym", nullptr, 100, 40, 1, "", 0},
        {"loop3_past.ym", nullptr, 100, 0, 1, "", 0},
        {"streams5.ym", nullptr, 100, 10, 1, "Song", 200},
        {"records5.ym", nullptr, 100, 20, 0, "Song", 200},
        {"rate60.ym", nullptr, 300, 0, 1, "Song", 200},
        {"clock_zero5.ym", nullptr, 100, 0, 1, "Song", YM_CLOCK_MIN},
        {"clock_huge5.ym", nullptr, 100, 0, 1, "Song", YM_CLOCK_MAX},
        {"loop_past5.ym", nullptr, 100, 0, 1, "Song", 200},
        {"song6.ym", "Unknown file type.", 0, 0, 0, "", 0},
        {"text.ym", "Unknown file type.", 0, 0, 0, "", 0},
        {"short.ym", "File cannot be read.", 0, 0, 0, "", 0},
        {"tiny3.ym", "File cannot be read.", 0, 0, 0, "", 0},
        {"tiny3b.ym", "File cannot be read.", 0, 0, 0, "", 0},
        {"zero5.ym", "File cannot be read.", 0, 0, 0, "", 0},
        {"count_huge5.ym", "File cannot be read.", 0, 0, 0, "", 0},
        {"count_wrap5.ym", "File cannot be read.", 0, 0, 0, "", 0},
        {"count_more5.ym", "File cannot be read.", 0, 0, 0, "", 0},
        {"records_short5.ym", "File cannot be read.", 0, 0, 0, "", 0},
        {"drum_huge5.ym", "File cannot be read.", 0, 0, 0, "", 0},
        {"extra_huge5.ym", "File cannot be read.", 0, 0, 0, "", 0},
        {"no_text_end5.ym", "File cannot be read.", 0, 0, 0, "", 0},
        {"level2_fake.lzh", "Unknown file type.", 0, 0, 0, "", 0},
        {"lh5_2.lzh", "Unknown file type.", 0, 0, 0, "", 0},
        {"lh0_2.lzh", "Unknown file type.", 0, 0, 0, "", 0},
    };
    for (const expect &c : kCases) {
        SetUp();
        SCOPED_TRACE(c.file);
        const bool loaded = load(c.file);
        EXPECT_EQ(loaded, c.message == nullptr) << last_box();
        if (c.message) {
            ASSERT_EQ(testhost_boxes().size(), 1u);
            EXPECT_EQ(testhost_boxes()[0].caption, "Lutebox 1.10 for WIN32");
            EXPECT_EQ(last_box(), c.message);
            EXPECT_EQ(g_song.data, nullptr);
            EXPECT_EQ(g_song.frames, 0u);
        } else {
            EXPECT_TRUE(testhost_boxes().empty()) << last_box();
            EXPECT_EQ(g_song.frames, c.frames);
            EXPECT_EQ(g_song.loop_frame, c.loop);
            EXPECT_EQ(g_song.interleaved, c.interleaved);
            EXPECT_STREQ(g_song.name, c.name);
            if (c.clock) {
                EXPECT_EQ(g_play.clock, c.clock);
            }
            // Every frame in its place: register 2 holds the frame number, 9 its low bits.
            for (uint32_t f = 0; f < g_song.frames; ++f) {
                ASSERT_EQ(ym_register(f, 2), f & 0xFF) << "frame " << f;
                ASSERT_EQ(ym_register(f, 9), f & 15) << "frame " << f;
                ASSERT_EQ(ym_register(f, 13), 0xFF);
            }
        }
        TearDown();
    }
}

TEST_F(Player, TextsAreCutAt255AndReadOnToTheirEnd)
{
    ASSERT_TRUE(load("long_texts5.ym")) << last_box();
    EXPECT_EQ(std::string(g_song.name), std::string(255, 'N'));
    EXPECT_STREQ(g_song.author, "");
    EXPECT_EQ(std::string(g_song.comment), std::string(255, 'C'));
    EXPECT_EQ(ym_register(99, 2), 99);  // the frames after the long text are where they belong
}

TEST_F(Player, MissingFilesAndMemory)
{
    EXPECT_FALSE(load_path("C:\\SONGS\\NOWHERE"));
    EXPECT_EQ(last_box(), "File not found.");
    // A name without its extension is found with ".YM" added, which becomes the current file.
    testhost_put_file("C:\\SONGS\\TUNE.YM", fixture("song3.ym"));
    EXPECT_TRUE(load_path("C:\\SONGS\\TUNE"));
    EXPECT_STREQ(g_song.path, "C:\\SONGS\\TUNE.YM");
    testhost_fail_memory(true);
    EXPECT_FALSE(load("song3.ym"));
    testhost_fail_memory(false);
    EXPECT_EQ(last_box(), "Not enough memory.");
    EXPECT_EQ(testhost_memory_blocks(), 0);
}

TEST_F(Player, ASixtyHertzSongPlaysSixFramesForEveryFive)
{
    ASSERT_TRUE(load("rate60.ym"));
    EXPECT_EQ(g_play.rate, 60);
    for (int i = 0; i < 5; ++i)
        player_frame();
    EXPECT_EQ(g_play.position, 6u);
    for (int i = 0; i < 45; ++i)
        player_frame();
    EXPECT_EQ(g_play.position, 60u);  // one second
    EXPECT_EQ(ym_register(59, 2), g_ay.reg[2]);
}

TEST_F(Player, ClockCommandsAndTheirBounds)
{
    player_command(0x03F);
    EXPECT_EQ(g_play.clock, 200u);
    for (int i = 0; i < 100; ++i)
        player_command(0x049);  // Page Up
    EXPECT_EQ(g_play.clock, 300u);  // + 1 MHz
    for (int i = 0; i < 1000; ++i)
        player_command(0x049);
    EXPECT_EQ(g_play.clock, 800u);
    for (int i = 0; i < 1000; ++i)
        player_command(0x051);
    EXPECT_EQ(g_play.clock, 1u);
    for (int i = 0; i < 100; ++i)
        player_command(0x04F);
    EXPECT_EQ(g_play.rate, 1);
    const struct {
        uint16_t id, rate, clock;
    } kPresets[] = {{0x03F, 50, 200}, {0x040, 60, 200}, {0x041, 50, 177}, {0x042, 50, 100}};
    for (const auto &p : kPresets) {
        g_checks.clear();
        player_command(p.id);
        EXPECT_EQ(g_play.rate, p.rate);
        EXPECT_EQ(g_play.clock, p.clock);
        for (uint16_t id = 0x03F; id <= 0x042; ++id)
            EXPECT_EQ(last_check(id), id == p.id) << std::hex << id;
    }
}

// The tone of the song counted in what the device got, at a preset.
int flips_at(uint16_t preset)
{
    g_written.clear();
    player_command(preset);
    for (int i = 0; i < 10; ++i) {
        player_frame();
        wave_buffer_done();  // the device played one
    }
    int flips = 0;
    for (const auto &buffer : g_written) {
        for (size_t i = 1; i < buffer.size(); ++i)
            flips += buffer[i] != buffer[i - 1];  // only tone A moves within a frame
    }
    return flips;
}

TEST_F(Player, F7PlaysA2MHzSongLowerThanF5AndAHugeClockStillPlays)
{
    start_sound();
    ASSERT_TRUE(load("song3.ym"));
    const int f5 = flips_at(0x03F);
    const int f7 = flips_at(0x041);
    EXPECT_GT(f5, 0);
    EXPECT_NEAR(double(f7) / f5, 177.0 / 200.0, 0.03);
    // 8 MHz with an envelope period of 1: the frames still come at once.
    ASSERT_TRUE(load("clock_huge5.ym"));
    ay_write_register(11, 0);
    ay_write_register(12, 0);
    for (int i = 0; i < 50; ++i)
        player_frame();
    EXPECT_EQ(g_play.clock, 800u);
}

TEST_F(Player, PositionCommands)
{
    ASSERT_TRUE(load("loop3.ym"));  // 100 frames, loop at 40
    const struct {
        uint32_t from;
        uint16_t id;
        uint32_t to;
    } kCases[] = {
        {70, 0x052, 0},  {70, 0x053, 40},  {70, 0x04B, 20}, {30, 0x04B, 0},  {30, 0x04D, 80},
        {60, 0x04D, 40}, {99, 0x050, 0},   {5, 0x048, 40},  {49, 0x04D, 99},
    };
    for (const auto &c : kCases) {
        g_play.position = c.from;
        player_command(c.id);
        EXPECT_EQ(g_play.position, c.to) << std::hex << c.id << std::dec << " from " << c.from;
    }
    // The end of the song wraps to the loop frame.
    g_play.position = 99;
    g_play.phase = 0;
    player_frame();
    EXPECT_EQ(g_play.position, 40u);
}

TEST_F(Player, TheMuteMaskGoesIntoRegister7)
{
    ASSERT_TRUE(load("song3.ym"));  // register 7 is 0x3E
    const struct {
        uint16_t id;
        uint8_t mask;
    } kSteps[] = {{0x03B, 0x09}, {0x03D, 0x2D}, {0x03B, 0x24}, {0x03C, 0x36}, {0x03E, 0x00}};
    for (const auto &s : kSteps) {
        player_command(s.id);
        EXPECT_EQ(g_play.mute, s.mask);
        player_frame();
        EXPECT_EQ(g_ay.reg[7], 0x3E | s.mask);
    }
    EXPECT_EQ(last_check(0x03B), 0);
    EXPECT_EQ(last_check(0x03C), 0);
    EXPECT_EQ(last_check(0x03D), 0);
}

TEST_F(Player, PauseGivesDeviceSilenceInBothWidths)
{
    for (int bits16 = 0; bits16 < 2; ++bits16) {
        SetUp();
        g_option[OPT_SOUND_16BITS] = static_cast<uint8_t>(bits16);
        g_option[OPT_SOUND_STEREO] = 1;
        start_sound();
        ASSERT_TRUE(load("song3.ym"));
        player_frame();
        player_command(0x039);  // Space
        g_written.clear();
        player_frame();
        ASSERT_EQ(g_written.size(), 1u);
        for (size_t i = 0; i < g_written[0].size(); ++i) {
            const uint8_t want = bits16 ? 0x00 : 0x80;  // signed 0 after the flip, or the middle
            ASSERT_EQ(g_written[0][i], want) << "byte " << i;
        }
        TearDown();
    }
}

TEST_F(Player, TheProgressMarkStaysInsideThePicture)
{
    std::vector<uint8_t> pixels(256 * 32 + 64, 0x55);  // guard bytes after the picture
    picture_size size = {64, 4, 256, 32, 32};
    video_set_buffer(pixels.data(), size);
    start_sound();
    ASSERT_TRUE(load("song3.ym"));
    for (uint32_t position : {0u, 1u, 50u, 99u}) {
        g_play.position = position;
        g_play.paused = 1;
        player_frame();
        for (size_t i = 256 * 32; i < pixels.size(); ++i)
            ASSERT_EQ(pixels[i], 0x55) << "position " << position;
        // The mark's bar: its pixels are red or cyan (the texts are drawn over the top rows).
        const int bar = 127 - static_cast<int>(position * 128 / 100);
        const uint8_t v = pixels[16 * 256 + bar * 2];
        EXPECT_TRUE(v == 0xE0 || v == 0x1F) << "position " << position << " pixel " << int(v);
    }
    video_set_buffer(nullptr, size);
}

// ---- The archiver --------------------------------------------------------------------------------

TEST_F(Player, ArchivesRunTheArchiverWithItsCommandLine)
{
    struct line_case {
        const char *archive;  // fixture
        const char *temp;     // the temp folder the host gives
        const char *short_temp;
        const char *line;     // expected command line, null: refused without running
        const char *target;   // where the copy goes: a fresh folder of the temp folder
    } kCases[] = {
        {"plain0.lzh", "C:\\TEMP\\", "C:\\TEMP\\", "LHA E C:\\SONGS\\ARCHIV~1.LZH C:\\TEMP\\LUTE0000\\ PLAIN.YM",
         "C:\\TEMP\\LUTE0000\\PLAIN.YM"},
        {"lh5_1.lzh", "C:\\MY TEMP\\", "C:\\MYTEMP~1\\",
         "LHA E C:\\SONGS\\ARCHIV~1.LZH C:\\MYTEMP~1\\LUTE0000\\ SONG.YM", "C:\\MY TEMP\\LUTE0000\\SONG.YM"},
        {"lh0_0.lzh", "C:\\MY TEMP\\", "",
         "LHA E C:\\SONGS\\ARCHIV~1.LZH \"C:\\MY TEMP\\LUTE0000\\\\\" SONG.YM", "C:\\MY TEMP\\LUTE0000\\SONG.YM"},
        // Without a temp folder: a fresh folder of the current folder.
        {"lh5_0.lzh", "", "", "LHA E C:\\SONGS\\ARCHIV~1.LZH C:\\SONGS\\LUTE0000\\ SONG.YM",
         "C:\\SONGS\\LUTE0000\\SONG.YM"},
        {"blank.lzh", "C:\\TEMP\\", "C:\\TEMP\\",
         "LHA E C:\\SONGS\\ARCHIV~1.LZH C:\\TEMP\\LUTE0000\\ \"MY SONG.YM\"", "C:\\TEMP\\LUTE0000\\MY SONG.YM"},
        {"folder.lzh", "C:\\TEMP\\", "C:\\TEMP\\",
         "LHA E C:\\SONGS\\ARCHIV~1.LZH C:\\TEMP\\LUTE0000\\ \"IN FOLDER.YM\"", "C:\\TEMP\\LUTE0000\\IN FOLDER.YM"},
        {"dotdot.lzh", "C:\\TEMP\\", "C:\\TEMP\\", "LHA E C:\\SONGS\\ARCHIV~1.LZH C:\\TEMP\\LUTE0000\\ ESCAPED.YM",
         "C:\\TEMP\\LUTE0000\\ESCAPED.YM"},
        {"slashes.lzh", "C:\\TEMP\\", "C:\\TEMP\\", "LHA E C:\\SONGS\\ARCHIV~1.LZH C:\\TEMP\\LUTE0000\\ ESCAPED.YM",
         "C:\\TEMP\\LUTE0000\\ESCAPED.YM"},
        {"drive.lzh", "C:\\TEMP\\", "C:\\TEMP\\", "LHA E C:\\SONGS\\ARCHIV~1.LZH C:\\TEMP\\LUTE0000\\ ESCAPED.YM",
         "C:\\TEMP\\LUTE0000\\ESCAPED.YM"},
        {"option.lzh", "C:\\TEMP\\", "C:\\TEMP\\", nullptr, nullptr},
        {"quote.lzh", "C:\\TEMP\\", "C:\\TEMP\\", nullptr, nullptr},
        {"control.lzh", "C:\\TEMP\\", "C:\\TEMP\\", nullptr, nullptr},
        {"wild.lzh", "C:\\TEMP\\", "C:\\TEMP\\", nullptr, nullptr},
        {"empty.lzh", "C:\\TEMP\\", "C:\\TEMP\\", nullptr, nullptr},
        {"dots.lzh", "C:\\TEMP\\", "C:\\TEMP\\", nullptr, nullptr},
        {"trailing.lzh", "C:\\TEMP\\", "C:\\TEMP\\", nullptr, nullptr},
    };
    for (const line_case &c : kCases) {
        SetUp();
        SCOPED_TRACE(c.archive);
        testhost_make_folder("C:\\MY TEMP");
        testhost_set_temp_path(c.temp);
        temp_folder_take();
        g_short_temp = c.short_temp;
        if (c.target)
            g_lha.bytes = fixture("song3.ym");
        const bool loaded = load(c.archive, "ARCHIVE.LZH");
        if (!c.line) {
            EXPECT_FALSE(loaded);
            EXPECT_TRUE(g_lha.lines.empty()) << g_lha.lines[0];
            EXPECT_EQ(last_box(), "File cannot be read.");
            EXPECT_TRUE(g_lha.folders_made.empty()) << "no folder for a refused name";
        } else {
            EXPECT_TRUE(loaded) << last_box();
            ASSERT_EQ(g_lha.lines.size(), 1u);
            EXPECT_EQ(g_lha.lines[0], c.line);
            EXPECT_EQ(g_lha.wrote, c.target);
            EXPECT_EQ(g_song.frames, 100u);
            EXPECT_EQ(testhost_file(c.target), nullptr) << "the extracted copy is deleted";
            EXPECT_EQ(g_lha.folders_removed, g_lha.folders_made) << "and its folder";
            EXPECT_STREQ(g_song.path, "C:\\SONGS\\ARCHIVE.LZH");
        }
        // Nothing outside the temp folder and the songs was made.
        for (const std::string &f : testhost_files_in("C:\\"))
            EXPECT_TRUE(f.rfind("C:\\SONGS\\", 0) == 0) << f;
        TearDown();
    }
}

TEST_F(Player, ArchiverFailuresFilesOfTheMembersNameAndNestedArchives)
{
    // Exit code 1, STILL_ACTIVE (259) and a program that does not start: "File cannot be read."
    const struct {
        uint32_t code;
        bool starts;
    } kFailures[] = {{1, true}, {259, true}, {0, false}};
    for (const auto &f : kFailures) {
        SetUp();
        g_lha.exit_code = f.code;
        g_lha.starts = f.starts;
        g_lha.bytes = fixture("song3.ym");  // a failing archiver may still leave a file
        EXPECT_FALSE(load("lh5_1.lzh"));
        EXPECT_EQ(last_box(), "File cannot be read.");
        EXPECT_EQ(g_lha.lines.size(), 1u);
        EXPECT_EQ(testhost_file("C:\\TEMP\\LUTE0000\\SONG.YM"), nullptr);
        EXPECT_EQ(g_lha.folders_removed, (std::vector<std::string>{"C:\\TEMP\\LUTE0000"}));
        TearDown();
    }
    // A file of the member's name in the temp folder, and with no temp folder in the current
    // folder, is the user's or another program's: it stays as it was, and a folder of the
    // fresh folder's name is passed over.
    const struct {
        const char *temp, *user_file, *taken, *copy;
    } kNames[] = {
        {"C:\\TEMP\\", "C:\\TEMP\\SONG.YM", "C:\\TEMP\\LUTE0000", "C:\\TEMP\\LUTE0001\\SONG.YM"},
        {"", "C:\\SONGS\\SONG.YM", "C:\\SONGS\\LUTE0000", "C:\\SONGS\\LUTE0001\\SONG.YM"},
    };
    for (const auto &n : kNames) {
        SCOPED_TRACE(n.user_file);
        SetUp();
        testhost_set_temp_path(n.temp);
        temp_folder_take();
        testhost_put_file(n.user_file, {1, 2, 3});
        testhost_make_folder(n.taken);
        testhost_put_file(std::string(n.taken) + "\\SONG.YM", {4, 5});
        g_lha.bytes = fixture("song3.ym");
        EXPECT_TRUE(load("lh5_1.lzh")) << last_box();
        EXPECT_EQ(g_lha.wrote, n.copy);
        const std::vector<uint8_t> *kept = testhost_file(n.user_file);
        ASSERT_NE(kept, nullptr) << "the file of the member's name is kept";
        EXPECT_EQ(*kept, (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(*testhost_file(std::string(n.taken) + "\\SONG.YM"), (std::vector<uint8_t>{4, 5}));
        EXPECT_EQ(testhost_file(n.copy), nullptr);
        EXPECT_EQ(g_lha.folders_removed, g_lha.folders_made);
        TearDown();
    }
    // A temp folder where no folder can be made: the archiver does not run.
    SetUp();
    testhost_set_temp_path("C:\\GONE\\");
    temp_folder_take();
    EXPECT_FALSE(load("lh5_1.lzh"));
    EXPECT_EQ(last_box(), "File cannot be read.");
    EXPECT_TRUE(g_lha.lines.empty());
    TearDown();
    // The archiver says it worked but left nothing of that name: the copy is not looked for
    // under ".YM", and what it left is not the player's to delete.
    SetUp();
    g_lha.write_as = "SONG.YM.YM";
    g_lha.bytes = fixture("song3.ym");
    EXPECT_FALSE(load("lh5_1.lzh"));
    EXPECT_EQ(last_box(), "File cannot be read.");
    EXPECT_NE(testhost_file("C:\\TEMP\\LUTE0000\\SONG.YM.YM"), nullptr);
    TearDown();
    // An archive inside the archive is not opened in turn.
    SetUp();
    g_lha.write_as = "INNER.LZH";
    g_lha.bytes = fixture("plain0.lzh");
    EXPECT_FALSE(load("nested.lzh"));
    EXPECT_EQ(last_box(), "Unknown file type.");
    EXPECT_EQ(g_lha.lines.size(), 1u);
    EXPECT_EQ(testhost_file("C:\\TEMP\\LUTE0000\\INNER.LZH"), nullptr);
}

TEST_F(Player, StartWithoutADeviceFailsAndWithOneQueuesTheSelector)
{
    EXPECT_FALSE(player_sound_start());
    EXPECT_EQ(last_box(), "No sound device.");
    testhost_boxes();
    start_sound();
    g_option[OPT_PRESET] = 2;
    g_option[OPT_YM2149_TYPE] = 3;
    EXPECT_TRUE(player_sound_start());
    EXPECT_EQ(command_peek(), 0x001);
    EXPECT_EQ(g_play.clock, 177u);
    EXPECT_EQ(last_check(0x041), 1);
    EXPECT_EQ(last_check(0x043), 1);
    EXPECT_EQ(last_check(0x143), 1);
    EXPECT_EQ(g_ay.volume, kAyVolumeLinear);
}

}  // namespace
