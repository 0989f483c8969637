// The sound chip and the player as processes under wine64, in a HOME whose ALSA default is
// the null device (one wave-out device): lutebox95 playing a YM5 into a WAV of the format of
// its switches, Space pausing into silence, the 8-bit and 16-bit recordings of one song
// holding the same levels, Load file opening at once without an argument,
// an LHA archive run through LHA.EXE (its log shows the exact command line; the copy is gone
// afterwards), exit code 1 of the archiver, hostile member names with the folder tree listed
// before and after, and a screenshot of the display.  With the real ROMs: BASIC's
// SOUND 1,284,200 typed into vexmoor95 with /y and /w gives a "YM3!" file and a WAV near
// 220 Hz, and lutebox95 plays that file at F5 into a WAV of the same pitch.  The tone parts
// of these WAVs are kept for check_tones.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "e2e.h"
#include "shared_testdata.h"

namespace {

const char kTitle[] = "Lutebox 1.10 for WIN32";
const DWORD kWait = 10000;

std::string artifact(const std::string &sub, const std::string &name)
{
    std::string folder = e2e::windows_path(COMPANION_ARTIFACTS);
    CreateDirectoryA(folder.c_str(), nullptr);
    folder += "\\" + sub;
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\" + name;
}

std::string fixture(const std::string &name)
{
    return e2e::windows_path(LUTEBOX_FIXTURES) + "\\" + name;
}

struct wav {
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    std::vector<int> left;  // the first channel, 8-bit values or signed 16-bit ones
    std::string bytes;
};

bool wav_read(const std::string &path, wav *w)
{
    if (!e2e::read_file(path, &w->bytes) || w->bytes.size() < 44)
        return false;
    const uint8_t *b = reinterpret_cast<const uint8_t *>(w->bytes.data());
    w->channels = b[22];
    w->rate = static_cast<uint32_t>(b[24] | b[25] << 8 | b[26] << 16);
    w->bits = b[34];
    const size_t size = static_cast<size_t>(w->channels * w->bits / 8);
    if (!size)
        return false;
    for (size_t at = 44; at + size <= w->bytes.size(); at += size)
        w->left.push_back(w->bits == 16 ? static_cast<int16_t>(b[at] | b[at + 1] << 8) : b[at]);
    return true;
}

// The part of the first channel where the tone plays (from its first to its last change,
// a tenth of a second in from each end), written as a mono WAV named for check_tones.sh.
bool keep_tone(const wav &w, const std::string &name, size_t *samples)
{
    size_t first = 0, last = 0;
    for (size_t i = 1; i < w.left.size(); ++i) {
        if (w.left[i] != w.left[i - 1]) {
            if (!first)
                first = i;
            last = i;
        }
    }
    const size_t margin = w.rate / 10;
    if (!first || last < first + 3 * margin)
        return false;
    std::vector<int> part(w.left.begin() + static_cast<long>(first + margin),
                          w.left.begin() + static_cast<long>(last - margin));
    *samples = part.size();
    const uint32_t bytes = static_cast<uint32_t>(part.size() * static_cast<size_t>(w.bits / 8));
    std::string out = "RIFF";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(v >> (8 * i));
    };
    auto put16 = [&](uint32_t v) {
        out += static_cast<char>(v);
        out += static_cast<char>(v >> 8);
    };
    put32(36 + bytes);
    out += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(w.rate);
    put32(w.rate * static_cast<uint32_t>(w.bits / 8));
    put16(static_cast<uint32_t>(w.bits / 8));
    put16(static_cast<uint32_t>(w.bits));
    out += "data";
    put32(bytes);
    for (int v : part) {
        if (w.bits == 16)
            put16(static_cast<uint32_t>(v) & 0xFFFF);
        else
            out += static_cast<char>(v);
    }
    FILE *f = fopen(artifact("tones", name).c_str(), "wb");
    if (!f)
        return false;
    fwrite(out.data(), 1, out.size(), f);
    fclose(f);
    return true;
}

// Rising crossings of the middle level per second.
double pitch_of(const std::vector<int> &v, uint32_t rate)
{
    if (v.empty())
        return 0;
    const auto range = std::minmax_element(v.begin(), v.end());
    const double mid = (*range.first + *range.second) / 2.0;
    size_t first = 0, last = 0, rises = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        if (v[i - 1] < mid && v[i] >= mid) {
            if (!rises)
                first = i;
            last = i;
            ++rises;
        }
    }
    return rises > 1 ? (rises - 1) * double(rate) / double(last - first) : 0;
}

// Every path under folder (files and folders), relative to it.
void list_tree(const std::string &folder, const std::string &prefix, std::set<std::string> *out)
{
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..")
            continue;
        out->insert(prefix + name);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            list_tree(folder + name + "\\", prefix + name + "\\", out);
    } while (FindNextFileA(h, &data));
    FindClose(h);
}

// Starts the program as e2e::start does (its environment with TMP, TEMP and HOME of the
// program's folder), but in its own folder as the current one: the player keeps the current
// folder it is given, and writes its numbered WAV files there.
bool start_in_folder(e2e::program *p, const std::string &arguments)
{
    std::string block;
    char *env = GetEnvironmentStringsA();
    for (const char *e = env; *e; e += strlen(e) + 1) {
        if (_strnicmp(e, "TMP=", 4) == 0 || _strnicmp(e, "TEMP=", 5) == 0 || _strnicmp(e, "HOME=", 5) == 0)
            continue;
        block += e;
        block += '\0';
    }
    FreeEnvironmentStringsA(env);
    const std::string temp = p->folder + "temp";
    block += "TMP=" + temp + '\0' + "TEMP=" + temp + '\0' + "HOME=" + p->folder + "home" + '\0' + '\0';
    std::string line = "\"" + p->exe + "\"" + arguments;
    std::vector<char> command(line.begin(), line.end());
    command.push_back(0);
    return e2e::create_process(&command, &block[0], p->folder.c_str(), &p->process);
}

class Sound : public ::testing::Test {
protected:
    void TearDown() override
    {
        e2e::finish(&p);
        SetEnvironmentVariableA("LHA_STANDIN_LOG", nullptr);
        SetEnvironmentVariableA("LHA_STANDIN_EXIT", nullptr);
        SetEnvironmentVariableA("LHA_STANDIN_ASK", nullptr);
    }
    void prepare(const char *exe, const char *ini = nullptr)
    {
        ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(exe), ini));
    }
    void copy_in(const std::string &fixture_name, const std::string &as)
    {
        ASSERT_TRUE(CopyFileA(fixture(fixture_name).c_str(), (p.folder + as).c_str(), FALSE)) << fixture_name;
    }
    void with_archiver()
    {
        const std::string exe = e2e::windows_path(LUTEBOX95_EXE);
        const std::string lha = exe.substr(0, exe.find_last_of("\\/") + 1) + "LHA.EXE";
        ASSERT_TRUE(CopyFileA(lha.c_str(), (p.folder + "LHA.EXE").c_str(), FALSE)) << lha;
        SetEnvironmentVariableA("LHA_STANDIN_LOG", (p.folder + "lha.log").c_str());
    }
    HWND window(void)
    {
        HWND w = e2e::wait_window(p, "OS95", kWait);
        Sleep(300);
        return w;
    }
    void key(HWND w, int vk, int scan)
    {
        e2e::post_key(w, WM_KEYDOWN, static_cast<WPARAM>(vk), scan, false, false);
        e2e::post_key(w, WM_KEYUP, static_cast<WPARAM>(vk), scan, false, false);
    }
    std::vector<HWND> boxes(void) { return e2e::windows_of(p, "#32770"); }
    // The archiver's log, its line ends made plain.
    std::string log(void)
    {
        std::string text, plain;
        e2e::read_file(p.folder + "lha.log", &text);
        for (char c : text) {
            if (c != '\r')
                plain += c;
        }
        return plain;
    }
    // Waits until the archiver has ended or a box has come up.
    void wait_archiver_or_box(void)
    {
        DWORD start = GetTickCount();
        while (log().find("exit: ") == std::string::npos && boxes().empty() && GetTickCount() - start < kWait)
            Sleep(50);
        Sleep(300);  // the player loads what the archiver left
    }
    e2e::program p;
};

TEST_F(Sound, PlayerWritesTheWavOfItsSwitchesAndSpacePausesIntoSilence)
{
    prepare(LUTEBOX95_EXE);
    copy_in("streams5.ym", "SONG.YM");
    ASSERT_TRUE(start_in_folder(&p, " /s1 /q /w " + p.folder + "SONG.YM"));
    HWND w = window();
    ASSERT_NE(w, nullptr);
    Sleep(1500);
    for (HWND box : boxes())
        ADD_FAILURE() << e2e::window_text(box) << ": " << e2e::box_text(box);
    EXPECT_TRUE(e2e::screenshot(w, artifact("shots", "lutebox95-playing.bmp")));
    key(w, VK_SPACE, 0x39);
    Sleep(1200);
    EXPECT_TRUE(e2e::screenshot(w, artifact("shots", "lutebox95-paused.bmp")));
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
    wav out;
    ASSERT_TRUE(wav_read(p.folder + "0001.WAV", &out));
    EXPECT_EQ(out.rate, 22050u);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.bits, 16);
    const uint32_t frame_bytes = 444 * 4;
    const size_t data = out.bytes.size() - 44;
    EXPECT_EQ(data % frame_bytes, 0u);
    char kept[64];
    snprintf(kept, sizeof kept, "q1_c2_b16_n%u_lutebox.wav", static_cast<unsigned>(data / 4));
    CopyFileA((p.folder + "0001.WAV").c_str(), artifact("wav", kept).c_str(), FALSE);
    // The tone while playing; signed 0 in both channels for the last half second.
    ASSERT_GT(out.left.size(), 22050u);
    const auto *b = reinterpret_cast<const uint8_t *>(out.bytes.data());
    size_t tail = out.bytes.size() - 22050u / 2 * 4;
    for (size_t i = tail; i < out.bytes.size(); ++i)
        ASSERT_EQ(b[i], 0) << "byte " << i << " of " << out.bytes.size();
    int moves = 0;
    for (size_t i = 1; i < 22050u / 2; ++i)
        moves += out.left[i] != out.left[i - 1];
    EXPECT_GT(moves, 50) << "the song played first";
}

// The same song recorded with 8-bit and with 16-bit samples: every 8-bit sample (unsigned) is
// the high byte of its 16-bit one (signed) with bit 7 flipped, so both formats put silence and
// every level at the same place.  Both files are kept for soxi and sox.
TEST_F(Sound, EightAndSixteenBitRecordingsOfASongHoldTheSameLevels)
{
    const struct {
        const char *switches;
        int bits;
    } kRuns[] = {{" /s1 /w ", 8}, {" /s1 /q /w ", 16}};
    wav out[2];
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(kRuns[r].switches);
        prepare(LUTEBOX95_EXE);
        copy_in("streams5.ym", "SONG.YM");
        ASSERT_TRUE(start_in_folder(&p, kRuns[r].switches + p.folder + "SONG.YM"));
        HWND w = window();
        ASSERT_NE(w, nullptr);
        Sleep(1500);
        EXPECT_TRUE(boxes().empty());
        EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
        ASSERT_TRUE(wav_read(p.folder + "0001.WAV", &out[r]));
        EXPECT_EQ(out[r].bits, kRuns[r].bits);
        EXPECT_EQ(out[r].channels, 2);
        const size_t frames = (out[r].bytes.size() - 44) / static_cast<size_t>(2 * kRuns[r].bits / 8);
        char kept[64];
        snprintf(kept, sizeof kept, "q1_c2_b%d_n%u_lutebox_levels.wav", kRuns[r].bits, static_cast<unsigned>(frames));
        CopyFileA((p.folder + "0001.WAV").c_str(), artifact("wav", kept).c_str(), FALSE);
        e2e::finish(&p);
    }
    const size_t common = std::min(out[0].left.size(), out[1].left.size());
    ASSERT_GT(common, 22050u / 2) << "half a second of both";
    size_t differ = 0;
    for (size_t i = 0; i < common; ++i) {
        const int high = ((static_cast<uint16_t>(out[1].left[i]) >> 8) ^ 0x80);
        if (out[0].left[i] != high && ++differ < 5)
            ADD_FAILURE() << "sample " << i << ": 8-bit " << out[0].left[i] << ", 16-bit " << out[1].left[i];
    }
    EXPECT_EQ(differ, 0u);
}

TEST_F(Sound, WithoutAnArgumentLoadFileOpensAtOnce)
{
    prepare(LUTEBOX95_EXE);
    ASSERT_TRUE(start_in_folder(&p, ""));
    HWND dialog = e2e::wait_dialog(p, "Load file", kWait);
    ASSERT_NE(dialog, nullptr);
    e2e::press(dialog, IDCANCEL);
    HWND w = window();
    ASSERT_NE(w, nullptr);
    Sleep(300);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
}

TEST_F(Sound, AnArchivePlaysThroughTheArchiverAndItsCopyIsGone)
{
    prepare(LUTEBOX95_EXE);
    with_archiver();
    copy_in("lh5_1.lzh", "SONG.LZH");
    // A file of the member's name in the temp folder is another program's: it stays.
    const std::string theirs = p.folder + "temp\\SONG.YM";
    HANDLE f = CreateFileA(theirs.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    WriteFile(f, "theirs", 6, &done, nullptr);
    CloseHandle(f);
    ASSERT_TRUE(start_in_folder(&p, " " + p.folder + "SONG.LZH"));
    HWND w = window();
    ASSERT_NE(w, nullptr);
    wait_archiver_or_box();
    Sleep(500);
    for (HWND box : boxes())
        ADD_FAILURE() << e2e::window_text(box) << ": " << e2e::box_text(box);
    EXPECT_TRUE(e2e::screenshot(w, artifact("shots", "lutebox95-archive.bmp")));
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
    const std::string text = log();
    // The short paths of the archive and of the player's fresh folder in the temp folder,
    // and the member.
    char short_archive[MAX_PATH], short_temp[MAX_PATH];
    ASSERT_GT(GetShortPathNameA((p.folder + "SONG.LZH").c_str(), short_archive, sizeof short_archive), 0u);
    ASSERT_GT(GetShortPathNameA((p.folder + "temp\\").c_str(), short_temp, sizeof short_temp), 0u);
    const std::string line = "command line: LHA E " + std::string(short_archive) + " " +
                             std::string(short_temp) + "LUTE0000\\ SONG.YM\n";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_NE(text.find("argument 4: [SONG.YM]"), std::string::npos) << text;
    EXPECT_NE(text.find("exit: 0"), std::string::npos) << text;
    EXPECT_FALSE(e2e::file_exists(p.folder + "temp\\LUTE0000")) << "the copy and its folder are gone";
    std::string bytes;
    ASSERT_TRUE(e2e::read_file(theirs, &bytes));
    EXPECT_EQ(bytes, "theirs");
}

TEST_F(Sound, ExitCodeOneOfTheArchiverCannotBeRead)
{
    prepare(LUTEBOX95_EXE);
    with_archiver();
    SetEnvironmentVariableA("LHA_STANDIN_EXIT", "1");
    copy_in("lh0_0.lzh", "SONG.LZH");
    ASSERT_TRUE(start_in_folder(&p, " " + p.folder + "SONG.LZH"));
    HWND box = e2e::wait_box(p, kWait);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(e2e::window_text(box), kTitle);
    EXPECT_EQ(e2e::box_text(box), "File cannot be read.");
    e2e::press(box, IDOK);
    HWND w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
    EXPECT_NE(log().find("exit: 1"), std::string::npos) << log();
}

// Hostile names: those cut to their base name play from the temp folder, the others are
// refused before the archiver runs; a name with a blank arrives quoted.  Nothing is made or
// removed outside the temp folder (the tree two levels above the program is listed before
// and after), and the temp folder is empty again.
TEST_F(Sound, HostileMemberNamesStayInTheTempFolder)
{
    const struct {
        const char *archive;
        const char *argument;  // the member as the archiver's log shows it, null: refused
    } kCases[] = {
        {"dotdot.lzh", "argument 4: [ESCAPED.YM]"},  {"slashes.lzh", "argument 4: [ESCAPED.YM]"},
        {"drive.lzh", "argument 4: [ESCAPED.YM]"},   {"folder.lzh", "argument 4: [IN FOLDER.YM]"},
        {"blank.lzh", "argument 4: [MY SONG.YM]"},   {"option.lzh", nullptr},
        {"quote.lzh", nullptr},                      {"control.lzh", nullptr},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.archive);
        prepare(LUTEBOX95_EXE);
        with_archiver();
        copy_in(c.archive, "HOSTILE.LZH");
        // The program's folder lies in the Wine temp folder: list that, two levels deep.
        std::string top = p.folder.substr(0, p.folder.find_last_of('\\', p.folder.size() - 2) + 1);
        std::set<std::string> before, after;
        list_tree(top, "", &before);
        ASSERT_TRUE(start_in_folder(&p, " " + p.folder + "HOSTILE.LZH"));
        HWND w = window();
        ASSERT_NE(w, nullptr);
        wait_archiver_or_box();
        std::vector<HWND> shown = boxes();
        if (c.argument) {
            EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : e2e::box_text(shown[0]));
            EXPECT_NE(log().find(c.argument), std::string::npos) << log();
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(e2e::box_text(shown[0]), "File cannot be read.");
            e2e::press(shown[0], IDOK);
            EXPECT_EQ(log(), "") << "the archiver never ran";
        }
        if (std::string(c.archive) == "blank.lzh") {
            EXPECT_NE(log().find(" \"MY SONG.YM\"\n"), std::string::npos) << log();
        }
        Sleep(200);
        EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
        list_tree(top, "", &after);
        // Within the program's folder every change is known; elsewhere in the shared temp
        // folder other programs come and go, so only the names the archive carries count.
        const std::string mine = p.folder.substr(top.size());
        const char *const kForeign[] = {"ESCAPED.YM", "IN FOLDER.YM", "MY SONG.YM", "-rf.YM", "up", "music"};
        for (const std::string &path : after) {
            if (before.count(path))
                continue;
            const std::string last = path.substr(path.find_last_of('\\') + 1);
            if (path.rfind(mine, 0) == 0) {
                if (path != mine + "lha.log" && path.rfind(mine + "home\\", 0) != 0)
                    ADD_FAILURE() << "made: " << path;
            } else {
                for (const char *name : kForeign)
                    EXPECT_STRCASENE(last.c_str(), name) << "made: " << path;
            }
        }
        for (const std::string &path : before) {
            if (path.rfind(mine, 0) == 0 && !after.count(path))
                ADD_FAILURE() << "removed: " << path;
        }
        std::set<std::string> temp;
        list_tree(p.folder + "temp\\", "", &temp);
        EXPECT_TRUE(temp.empty()) << *temp.begin();
        e2e::finish(&p);
    }
}

// BASIC plays a tone of period 284 (220 Hz) on channel A for two seconds.
TEST_F(Sound, BasicSoundIsLoggedAsYm3AndPlaysAtTheSamePitchInThePlayer)
{
    const std::string roms = e2e::windows_path(TARNBOX_TESTDATA) + "\\roms\\";
    if (GetFileAttributesA((roms + "cpc6128.rom").c_str()) == INVALID_FILE_ATTRIBUTES ||
        GetFileAttributesA((roms + "amsdos.rom").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << roms << "cpc6128.rom, amsdos.rom";
    const std::string ini = "SOUND=1\r\nROM_PATH=" + roms +
                            "\r\nROM_TYPE=1\r\nROM_TYPE1=cpc6128.rom\r\nROM_AMSDOS=amsdos.rom\r\n";
    prepare(VEXMOOR95_EXE, ini.c_str());
    ASSERT_TRUE(e2e::start(&p, " /y /w"));  // the emulator makes its own folder current
    HWND box = e2e::wait_box(p, kWait);  // About comes first without a file
    ASSERT_NE(box, nullptr);
    e2e::press(box, IDOK);
    HWND w = window();
    ASSERT_NE(w, nullptr);
    Sleep(2500);  // the firmware's Ready
    const struct {
        int vk, scan;
    } kLine[] = {{'S', 0x1F}, {'O', 0x18}, {'U', 0x16}, {'N', 0x31}, {'D', 0x20}, {VK_SPACE, 0x39},
                 {'1', 0x02}, {VK_OEM_COMMA, 0x33}, {'2', 0x03}, {'8', 0x09}, {'4', 0x05},
                 {VK_OEM_COMMA, 0x33}, {'2', 0x03}, {'0', 0x0B}, {'0', 0x0B}, {VK_RETURN, 0x1C}};
    for (const auto &k : kLine) {
        e2e::post_key(w, WM_KEYDOWN, static_cast<WPARAM>(k.vk), k.scan, false, false);
        Sleep(80);
        e2e::post_key(w, WM_KEYUP, static_cast<WPARAM>(k.vk), k.scan, false, false);
        Sleep(80);
    }
    Sleep(3000);  // two seconds of tone
    EXPECT_TRUE(e2e::screenshot(w, artifact("shots", "vexmoor95-sound.bmp")));
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
    std::string ym;
    ASSERT_TRUE(e2e::read_file(p.folder + "0001.YM", &ym));
    ASSERT_GE(ym.size(), 4u + 14u * 100u);
    EXPECT_EQ(ym.substr(0, 4), "YM3!");
    EXPECT_EQ((ym.size() - 4) % 14, 0u);
    EXPECT_FALSE(e2e::file_exists(p.folder + "0001.YM!"));
    const size_t frames = (ym.size() - 4) / 14;
    // Somewhere register 0 and 1 hold the doubled period 568 (0x238).
    bool doubled = false;
    for (size_t f = 0; f < frames && !doubled; ++f)
        doubled = static_cast<uint8_t>(ym[4 + f]) == 0x38 && static_cast<uint8_t>(ym[4 + frames + f]) == 0x02;
    EXPECT_TRUE(doubled) << "the tone period is logged doubled";
    wav emulator;
    ASSERT_TRUE(wav_read(p.folder + "0001.WAV", &emulator));
    size_t samples = 0;
    ASSERT_TRUE(keep_tone(emulator, "q2_v0_vexmoor_218.4.wav", &samples));
    // 1 MHz / (16 x 284) = 220 Hz of chip time, 218.4 Hz of the file's (the chip runs 45
    // half-microseconds per sample of 22.7 microseconds).
    const uint32_t rate = emulator.rate;
    wav emulator_tone;
    ASSERT_TRUE(wav_read(artifact("tones", "q2_v0_vexmoor_218.4.wav"), &emulator_tone));
    const double vexmoor_pitch = pitch_of(emulator_tone.left, rate);
    EXPECT_NEAR(vexmoor_pitch, 218.4, 218.4 * 0.01);
    const std::string recorded = p.folder + "0001.YM";
    std::string ym_copy = artifact("ym", "basic-sound.ym");
    CopyFileA(recorded.c_str(), ym_copy.c_str(), FALSE);
    e2e::finish(&p);

    // The player at F5 (2 MHz, 50 Hz): the doubled periods give the same pitch.
    prepare(LUTEBOX95_EXE);
    ASSERT_TRUE(CopyFileA(ym_copy.c_str(), (p.folder + "BASIC.YM").c_str(), FALSE));
    ASSERT_TRUE(start_in_folder(&p, " /w " + p.folder + "BASIC.YM"));
    w = window();
    ASSERT_NE(w, nullptr);
    key(w, VK_F5, 0x3F);
    Sleep(static_cast<DWORD>(frames * 20 + 1000));
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(e2e::screenshot(w, artifact("shots", "lutebox95-basic.bmp")));
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
    wav player;
    ASSERT_TRUE(wav_read(p.folder + "0001.WAV", &player));
    ASSERT_TRUE(keep_tone(player, "q2_v0_lutebox_218.4.wav", &samples));
    wav player_tone;
    ASSERT_TRUE(wav_read(artifact("tones", "q2_v0_lutebox_218.4.wav"), &player_tone));
    EXPECT_NEAR(pitch_of(player_tone.left, player.rate), vexmoor_pitch, vexmoor_pitch * 0.01);
}

}  // namespace
