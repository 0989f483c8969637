// The companion programs as processes in real windows: settings and switch errors with their
// boxes and exit codes, the window with and without a file argument, the About box first, the
// real ROMs booting in the window, BASIC typed into it printing through the printer port with
// F12's picture of it equal to the window, the HI-RES picture moving with CRTC register 2,
// the breakpoint stopping BASIC on the debugger view, the client area with and without
// doubling, full screen by the right button and Alt+Enter, the Help and About texts, the
// Breakpoint dialog, a PCX of the window with the performance read-out equal to its
// screenshot, Alt+F4, WAV recording without a wave device and with Wine's null device, and the
// player without and with a device.
// Screenshots, pictures and WAV files are kept in the build folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e.h"
#include "picture.h"
#include "shared_testdata.h"

namespace {

const char kVexmoorTitle[] = "Vexmoor 1.40 for WIN32";
const char kLuteboxTitle[] = "Lutebox 1.10 for WIN32";
const DWORD kWait = 10000;

std::string artifact(const std::string &name)
{
    std::string folder = e2e::windows_path(COMPANION_ARTIFACTS);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\" + name;
}

class Companion : public ::testing::Test {
protected:
    void TearDown() override { e2e::finish(&p); }
    void run(const char *exe, const char *ini, const std::string &arguments)
    {
        ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(exe), ini));
        ASSERT_TRUE(e2e::start(&p, arguments));
    }
    // The only box that comes up: its caption and text, then OK.
    void expect_box(const std::string &caption, const std::string &text)
    {
        HWND box = e2e::wait_box(p, kWait);
        ASSERT_NE(box, nullptr) << "no message box";
        EXPECT_EQ(e2e::window_text(box), caption);
        EXPECT_EQ(e2e::box_text(box), text);
        e2e::press(box, IDOK);
    }
    bool temp_folder_empty()
    {
        WIN32_FIND_DATAA data;
        HANDLE h = FindFirstFileA((p.folder + "temp\\*").c_str(), &data);
        bool empty = true;
        if (h != INVALID_HANDLE_VALUE) {
            do {
                if (strcmp(data.cFileName, ".") && strcmp(data.cFileName, ".."))
                    empty = false;
            } while (FindNextFileA(h, &data));
            FindClose(h);
        }
        return empty;
    }
    HWND window_of_program()
    {
        HWND window = e2e::wait_window(p, "OS95", kWait);
        Sleep(300);  // the first frames have run
        return window;
    }
    // vexmoor95 on the real 6128 ROMs with the arguments given: past its About box, *window
    // shows BASIC's "Ready".
    void start_at_ready(const std::string &roms, const std::string &font, const std::string &arguments,
                        HWND *window);
    void key(HWND window, int vk, int scan, bool alt = false)
    {
        e2e::post_key(window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk), scan, false, alt);
        e2e::post_key(window, alt ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(vk), scan, false, alt);
    }
    // The data bytes of a WAV the program wrote; the file is kept for the readers' check,
    // named by its format and sample count.
    uint32_t wav_data(const std::string &name, int channels, int bits, const std::string &tag)
    {
        std::string bytes;
        if (!e2e::read_file(p.folder + name, &bytes) || bytes.size() < 44)
            return 0;
        const uint8_t *b = reinterpret_cast<const uint8_t *>(bytes.data());
        uint32_t data = static_cast<uint32_t>(b[40] | (b[41] << 8) | (b[42] << 16) | (b[43] << 24));
        EXPECT_EQ(bytes.size(), 44u + data);
        std::string folder = artifact("wav");
        CreateDirectoryA(folder.c_str(), nullptr);
        char kept[96];
        snprintf(kept, sizeof kept, "\\q2_c%d_b%d_n%u_%s.wav", channels, bits,
                 data / static_cast<uint32_t>(channels * bits / 8), tag.c_str());
        CopyFileA((p.folder + name).c_str(), (folder + kept).c_str(), FALSE);
        return data;
    }
    e2e::program p;
};

TEST_F(Companion, NoSettingsFileIsAConfigurationError)
{
    run(VEXMOOR95_EXE, nullptr, " \"A.DSK\"");
    HWND box = e2e::wait_box(p, kWait);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(e2e::window_text(box).rfind(std::string(kVexmoorTitle) + " - ", 0), 0u);
    EXPECT_EQ(e2e::box_text(box), "Configuration error!\r\n");
    EXPECT_TRUE(e2e::windows_of(p, "OS95").empty());
    e2e::press(box, IDOK);
    EXPECT_EQ(e2e::wait_exit(&p, kWait), 254);
}

TEST_F(Companion, WrongSwitchesGiveTheSyntax)
{
    run(VEXMOOR95_EXE, "SOUND=0\r\n", " /t6 \"A.DSK\"");
    HWND box = e2e::wait_box(p, kWait);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(e2e::box_text(box),
              "Syntax: VEXMOOR95 [/b3c[4]defg[4]h[3]jkmpqr[9]s[2]t[2]v[3]wxy[3]z] [file]\r\n");
    EXPECT_TRUE(e2e::windows_of(p, "OS95").empty());
    e2e::press(box, IDOK);
    EXPECT_EQ(e2e::wait_exit(&p, kWait), 254);
    e2e::finish(&p);

    run(LUTEBOX95_EXE, nullptr, " /t song.ym");
    box = e2e::wait_box(p, kWait);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(e2e::window_text(box).rfind(std::string(kLuteboxTitle) + " - ", 0), 0u);
    EXPECT_EQ(e2e::box_text(box), "Syntax: LUTEBOX95 [/efqr9s2t3wy3] [file]\r\n");
    e2e::press(box, IDOK);
    EXPECT_EQ(e2e::wait_exit(&p, kWait), 254);
}

TEST_F(Companion, WindowWithAFileArgumentEndsWithZero)
{
    run(VEXMOOR95_EXE, "REAL_SPEED=1\r\nSOUND=1\r\n", " \"" + std::string(80, 'd') + " x.dsk\"");
    HWND window = e2e::wait_window(p, "OS95", kWait);
    ASSERT_NE(window, nullptr);
    Sleep(300);  // found while being made: its styles are complete once it shows
    EXPECT_EQ(e2e::window_text(window), kVexmoorTitle);
    LONG_PTR style = e2e::window_style(window);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_FALSE(style & WS_THICKFRAME);
    Sleep(300);
    for (HWND box : e2e::windows_of(p, "#32770"))  // no box: no About, silent sound
        ADD_FAILURE() << e2e::window_text(box) << ": " << e2e::box_text(box);
    EXPECT_TRUE(e2e::screenshot(window, artifact("vexmoor95-window.bmp")));
    EXPECT_EQ(e2e::close_and_wait(&p, window, kWait), 0);
    EXPECT_TRUE(temp_folder_empty());
}

TEST_F(Companion, WithoutAFileTheAboutBoxComesFirst)
{
    run(VEXMOOR95_EXE, "SOUND=0\r\n", "");
    HWND box = e2e::wait_box(p, kWait);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(e2e::window_text(box), "About");
    EXPECT_EQ(e2e::box_text(box).rfind(std::string(kVexmoorTitle) + " - ", 0), 0u);
    HWND window = e2e::wait_window(p, "OS95", kWait);
    ASSERT_NE(window, nullptr);
    e2e::press(box, IDOK);
    // The menu command Exit (0xFFF) ends the program as well.
    Sleep(200);
    e2e::post_command(window, 0xFFF);
    EXPECT_EQ(e2e::wait_exit(&p, kWait), 0);
}

TEST_F(Companion, PlayerWithoutAWaveDeviceEndsWithOne)
{
    run(LUTEBOX95_EXE, nullptr, " song.ym");
    HWND box = e2e::wait_box(p, kWait);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(e2e::window_text(box), kLuteboxTitle);
    EXPECT_EQ(e2e::box_text(box), "No sound device.");
    HWND window = e2e::wait_window(p, "OS95", kWait);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(e2e::window_text(window), kLuteboxTitle);
    EXPECT_TRUE(e2e::screenshot(window, artifact("lutebox95-window.bmp")));
    e2e::press(box, IDOK);
    EXPECT_EQ(e2e::wait_exit(&p, kWait), 1);
}

// With the real 6128 and AMSDOS ROMs the machine boots in the window: after the About box the
// client area is the firmware's blue paper with its yellow banner and "Ready" (the screenshot
// is kept; the text itself is read by the core's own boot test).
TEST_F(Companion, RealRomsBootToTheBannerInTheWindow)
{
    const std::string roms = e2e::windows_path(TARNBOX_TESTDATA) + "\\roms\\";
    if (GetFileAttributesA((roms + "cpc6128.rom").c_str()) == INVALID_FILE_ATTRIBUTES ||
        GetFileAttributesA((roms + "amsdos.rom").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << roms << "cpc6128.rom, amsdos.rom";
    const std::string ini = "SOUND=0\r\nROM_PATH=" + roms +
                            "\r\nROM_TYPE=1\r\nROM_TYPE1=cpc6128.rom\r\nROM_AMSDOS=amsdos.rom\r\n"
                            "ROM_AMSDOS_DISABLE=0\r\n";
    run(VEXMOOR95_EXE, ini.c_str(), "");
    HWND box = e2e::wait_box(p, kWait);
    ASSERT_NE(box, nullptr) << "the About box comes first";
    e2e::press(box, IDOK);
    HWND window = window_of_program();
    ASSERT_NE(window, nullptr);
    int width = 0, height = 0, blue = 0, yellow = 0;
    std::vector<uint32_t> pixels;
    // The firmware clears the screen and prints its banner within about two seconds.
    for (int tries = 0; tries < 50; ++tries) {
        Sleep(200);
        pixels = e2e::client_pixels(window, &width, &height);
        blue = yellow = 0;
        for (uint32_t c : pixels) {
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            blue += b >= 0x60 && r < 0x40 && g < 0x40;
            yellow += r >= 0xC0 && g >= 0xC0 && b < 0x60;
        }
        if (width * height > 0 && yellow * 200 > width * height)
            break;
    }
    ASSERT_GT(width * height, 0);
    EXPECT_GT(blue * 2, width * height) << "the paper is blue";
    EXPECT_GT(yellow * 200, width * height) << "the banner is yellow";
    Sleep(1500);  // "Ready" follows the banner
    EXPECT_TRUE(e2e::screenshot(window, artifact("vexmoor95-ready.bmp")));
    EXPECT_EQ(e2e::close_and_wait(&p, window, kWait), 0);
}

const char kRealRomsIni[] = "SOUND=0\r\nREAL_SPEED=1\r\nROM_TYPE=1\r\nROM_TYPE0=cpc464.rom\r\n"
                            "ROM_TYPE1=cpc6128.rom\r\nROM_TYPE2=cpc664.rom\r\nROM_AMSDOS=amsdos.rom\r\n"
                            "ROM_AMSDOS_DISABLE=0\r\nROM_PATH=";

void Companion::start_at_ready(const std::string &roms, const std::string &font, const std::string &arguments,
                               HWND *window)
{
    run(VEXMOOR95_EXE, (kRealRomsIni + roms + "\r\n").c_str(), arguments);
    HWND box = e2e::wait_box(p, kWait);
    ASSERT_NE(box, nullptr) << "the About box comes first";
    e2e::press(box, IDOK);
    *window = window_of_program();
    ASSERT_NE(*window, nullptr);
    ASSERT_TRUE(e2e::wait_text(*window, font, "Ready", kWait));
}

// BASIC typed into the window prints through the printer port into VEXMOOR.PRN (/p); F12's
// picture of the Ready screen (kept, with its palette indices for Pillow and ImageMagick)
// equals the window pixel for pixel.
TEST_F(Companion, TypedBasicPrintsAndF12EqualsTheWindow)
{
    std::string roms, font;
    if (!e2e::rom_6128_with_amsdos(TARNBOX_TESTDATA, &roms, &font))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << roms << "cpc6128.rom, amsdos.rom";
    HWND window = nullptr;
    ASSERT_NO_FATAL_FAILURE(start_at_ready(roms, font, " /p", &window));
    ASSERT_TRUE(e2e::type_cpc_line(window, font, "PRINT #8,6*7"));
    EXPECT_TRUE(e2e::wait_text(window, font, "print #8,6*7", kWait)) << "echoed as typed, without Caps Lock";
    Sleep(500);
    key(window, VK_F12, 0x58);
    DWORD start = GetTickCount();
    while (!e2e::file_exists(p.folder + "0001.PCX") && GetTickCount() - start < kWait)
        Sleep(5);
    Sleep(100);
    int width = 0, height = 0;
    std::vector<uint32_t> shot = e2e::client_pixels(window, &width, &height);
    EXPECT_TRUE(e2e::screenshot(window, artifact("vexmoor95-printed.bmp")));
    EXPECT_EQ(e2e::close_and_wait(&p, window, kWait), 0);

    std::string printed;
    ASSERT_TRUE(e2e::read_file(p.folder + "VEXMOOR.PRN", &printed));
    EXPECT_NE(printed.find(" 42"), std::string::npos) << printed;
    std::string bytes;
    ASSERT_TRUE(e2e::read_file(p.folder + "0001.PCX", &bytes));
    e2e::pcx_picture pcx;
    ASSERT_TRUE(e2e::pcx_decode(bytes, &pcx));
    ASSERT_EQ(pcx.width, width);
    ASSERT_EQ(pcx.height, height);
    EXPECT_TRUE(e2e::pcx_colours(pcx) == shot) << "the picture equals the window";
    EXPECT_TRUE(e2e::screen_shows(e2e::pcx_colours(pcx), pcx.width, pcx.height, e2e::glyphs(font), "Ready"));
    // Kept for the readers' check: NAME_WxH.pcx with its indices in NAME_WxH.raw.
    std::string folder = artifact("pcx");
    CreateDirectoryA(folder.c_str(), nullptr);
    CopyFileA((p.folder + "0001.PCX").c_str(), (folder + "\\ready_320x200.pcx").c_str(), FALSE);
    HANDLE raw = CreateFileA((folder + "\\ready_320x200.raw").c_str(), GENERIC_WRITE, 0, nullptr,
                             CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(raw, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    WriteFile(raw, pcx.pixels.data(), static_cast<DWORD>(pcx.pixels.size()), &done, nullptr);
    CloseHandle(raw);
}

// HI-RES on (/h): BASIC's OUTs to CRTC register 2 typed into the window move its picture as
// a CPC does, from the standard place at 46 by 8 pixels to the right at 45, 8 to the left at
// 47 and 32 at 50 (the line's first bytes cut at the left edge); F12's picture at 50 shows
// the same and equals the window.
TEST_F(Companion, HiResPictureMovesWithRegister2)
{
    std::string roms, font;
    if (!e2e::rom_6128_with_amsdos(TARNBOX_TESTDATA, &roms, &font))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << roms << "cpc6128.rom, amsdos.rom";
    HWND window = nullptr;
    ASSERT_NO_FATAL_FAILURE(start_at_ready(roms, font, " /h", &window));
    const struct {
        int r2;
        int moved;  // pixels to the right
    } kCases[] = {{46, 0}, {45, 8}, {47, -8}, {50, -32}};
    int width = 0, height = 0;
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.r2);
        const std::string n = std::to_string(c.r2);
        e2e::type_cpc(window, "OUT 48128,2:OUT 48384," + n + "\n");
        // The typed line "out 48128,2:out 48384,N": its "2:out" stands at column 10.
        const int want = 10 * 8 + c.moved;
        int x = -1;
        DWORD start = GetTickCount();
        do {
            Sleep(100);
            std::vector<uint32_t> pixels = e2e::client_pixels(window, &width, &height);
            x = e2e::text_x(pixels, width, height, e2e::glyphs(font), "2:out 48384," + n);
        } while (x != want && GetTickCount() - start < kWait);
        EXPECT_EQ(x, want);
    }
    key(window, VK_F12, 0x58);
    DWORD start = GetTickCount();
    while (!e2e::file_exists(p.folder + "0001.PCX") && GetTickCount() - start < kWait)
        Sleep(5);
    Sleep(100);
    std::vector<uint32_t> shot = e2e::client_pixels(window, &width, &height);
    EXPECT_TRUE(e2e::screenshot(window, artifact("vexmoor95-hires-r2-50.bmp")));
    EXPECT_EQ(e2e::close_and_wait(&p, window, kWait), 0);
    std::string bytes;
    ASSERT_TRUE(e2e::read_file(p.folder + "0001.PCX", &bytes));
    e2e::pcx_picture pcx;
    ASSERT_TRUE(e2e::pcx_decode(bytes, &pcx));
    ASSERT_EQ(pcx.width, width);
    ASSERT_EQ(pcx.height, height);
    EXPECT_TRUE(e2e::pcx_colours(pcx) == shot) << "the picture equals the window";
    EXPECT_EQ(e2e::text_x(e2e::pcx_colours(pcx), pcx.width, pcx.height, e2e::glyphs(font), "2:out 48384,50"),
              10 * 8 - 32);
}

// The companion programs' own 8x8 text, as the debugger view draws it.
std::string view_font()
{
    std::string font;
    for (int code = 0; code < 256; ++code)
        font.append(reinterpret_cast<const char *>(font_glyph(static_cast<uint8_t>(code))), 8);
    return font;
}

// Sets the breakpoint through Ctrl+F9's dialog (an empty text turns it off).
void set_breakpoint(const e2e::program &p, HWND window, const char *text)
{
    e2e::post_key(window, WM_KEYDOWN, VK_CONTROL, 0x1D, false, false);
    e2e::post_key(window, WM_KEYDOWN, VK_F9, 0x43, false, false);
    e2e::post_key(window, WM_KEYUP, VK_F9, 0x43, false, false);
    e2e::post_key(window, WM_KEYUP, VK_CONTROL, 0x1D, false, false);
    HWND dialog = e2e::wait_dialog(p, "Breakpoint", kWait);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(e2e::set_dialog_text(dialog, 9, text));
    e2e::press(dialog, IDOK);
    DWORD start = GetTickCount();
    while (IsWindow(dialog) && GetTickCount() - start < kWait)
        Sleep(20);
    EXPECT_FALSE(IsWindow(dialog));
}

// Ctrl+F9 "BB5A" (TXT OUTPUT): a typed line's output from BASIC stops there with PC=BB5A on
// the debugger view (the firmware's line editor echoes the keys through its own routines,
// so typing alone does not pass the entry); with the breakpoint cleared F9 runs on and BASIC
// prints the rest.
TEST_F(Companion, BreakpointStopsBasicsOutputAndF9RunsOn)
{
    std::string roms, font;
    if (!e2e::rom_6128_with_amsdos(TARNBOX_TESTDATA, &roms, &font))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << roms << "cpc6128.rom, amsdos.rom";
    run(VEXMOOR95_EXE, (kRealRomsIni + roms + "\r\n").c_str(), " \"x.dsk\"");
    HWND window = window_of_program();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(e2e::wait_text(window, font, "Ready", kWait));
    set_breakpoint(p, window, "BB5A");
    Sleep(300);
    e2e::type_cpc(window, "PRINT 6*7\n");
    const std::string view = view_font();
    EXPECT_TRUE(e2e::wait_text(window, view, "PC=BB5A", kWait)) << "the debugger view";
    EXPECT_TRUE(e2e::screenshot(window, artifact("vexmoor95-breakpoint-view.bmp")));
    set_breakpoint(p, window, "");
    key(window, VK_F9, 0x43);
    EXPECT_TRUE(e2e::wait_text(window, font, " 42", kWait)) << "BASIC ran on";
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = e2e::client_pixels(window, &width, &height);
    EXPECT_FALSE(e2e::screen_shows(pixels, width, height, e2e::glyphs(view), "PC=BB5A"));
    EXPECT_TRUE(e2e::screenshot(window, artifact("vexmoor95-breakpoint-run-on.bmp")));
    EXPECT_EQ(e2e::close_and_wait(&p, window, kWait), 0);
}

SIZE client_size(HWND window)
{
    RECT r;
    GetClientRect(window, &r);
    return {r.right, r.bottom};
}

TEST_F(Companion, ClientAreaIsThePictureWithAndWithoutDoubling)
{
    run(VEXMOOR95_EXE, "SOUND=0\r\n", " \"x.dsk\"");
    HWND window = window_of_program();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(client_size(window).cx, 320);
    EXPECT_EQ(client_size(window).cy, 200);
    EXPECT_NE(GetMenu(window), nullptr);
    EXPECT_TRUE(e2e::screenshot(window, artifact("vexmoor95-window2.bmp")));
    EXPECT_EQ(e2e::close_and_wait(&p, window, kWait), 0);
    e2e::finish(&p);

    run(VEXMOOR95_EXE, "SOUND=0\r\nIMAGE_WIDTH=3\r\nIMAGE_HEIGHT=3\r\n", " /v \"x.dsk\"");
    window = window_of_program();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(client_size(window).cx, 768);  // 384 x 256, doubled
    EXPECT_EQ(client_size(window).cy, 512);
    EXPECT_TRUE(e2e::screenshot(window, artifact("vexmoor95-doubled.bmp")));
    EXPECT_EQ(e2e::close_and_wait(&p, window, kWait), 0);
}

TEST_F(Companion, RightButtonAndAltEnterSwitchFullScreen)
{
    run(VEXMOOR95_EXE, "SOUND=0\r\n", " \"x.dsk\"");
    HWND window = window_of_program();
    ASSERT_NE(window, nullptr);
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        for (int turn = 0; turn < 2; ++turn) {
            if (way == 0)
                PostMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
            else
                e2e::post_key(window, WM_SYSKEYDOWN, VK_RETURN, 0x1C, false, true);
            Sleep(400);
            LONG_PTR style = e2e::window_style(window);
            if (turn == 0) {
                EXPECT_TRUE(style & WS_POPUP);
                EXPECT_FALSE(style & WS_CAPTION);
                EXPECT_EQ(GetMenu(window), nullptr);
                if (way == 0) {
                    EXPECT_TRUE(e2e::screenshot(window, artifact("vexmoor95-fullscreen.bmp")));
                }
            } else {
                EXPECT_FALSE(style & WS_POPUP);
                EXPECT_TRUE(style & WS_CAPTION);
                EXPECT_NE(GetMenu(window), nullptr);
                EXPECT_EQ(client_size(window).cx, 320);
                EXPECT_EQ(client_size(window).cy, 200);
            }
        }
    }
    EXPECT_EQ(e2e::close_and_wait(&p, window, kWait), 0);
}

TEST_F(Companion, HelpAboutAndBreakpoint)
{
    run(VEXMOOR95_EXE, "SOUND=0\r\n", " \"x.dsk\"");
    HWND window = window_of_program();
    ASSERT_NE(window, nullptr);
    key(window, VK_F1, 0x3B);
    HWND box = e2e::wait_box(p, kWait);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(e2e::window_text(box), "Help");
    std::string help = e2e::box_text(box);
    EXPECT_EQ(help.rfind("Key\tNormal\t\tCtrl\t\tAlt\t\t\r\n\r\nF1\tHelp..\t\tAbout..\t\tEject tape\r\n", 0), 0u);
    EXPECT_NE(help.find("F12\tSave PCX image\tSave WAV sound\tSave YM3 sound\r\n"), std::string::npos);
    EXPECT_TRUE(e2e::screenshot(box, artifact("vexmoor95-help.bmp")));
    e2e::press(box, IDOK);
    Sleep(200);
    e2e::post_command(window, 0x13B);
    box = e2e::wait_box(p, kWait);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(e2e::window_text(box), "About");
    EXPECT_EQ(e2e::box_text(box).rfind(std::string(kVexmoorTitle) + " - ", 0), 0u);
    e2e::press(box, IDOK);
    Sleep(200);

    // Ctrl+F9: the Breakpoint dialog, whose edit 9 takes a text and OK.
    e2e::post_key(window, WM_KEYDOWN, VK_CONTROL, 0x1D, false, false);
    e2e::post_key(window, WM_KEYDOWN, VK_F9, 0x43, false, false);
    e2e::post_key(window, WM_KEYUP, VK_F9, 0x43, false, false);
    e2e::post_key(window, WM_KEYUP, VK_CONTROL, 0x1D, false, false);
    HWND dialog = e2e::wait_dialog(p, "Breakpoint", kWait);
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(GetDlgItem(dialog, 9), nullptr);
    EXPECT_EQ(SendDlgItemMessageA(dialog, 9, EM_GETLIMITTEXT, 0, 0), 4);
    EXPECT_EQ(e2e::window_text(GetDlgItem(dialog, 1)), "OK");
    EXPECT_EQ(e2e::window_text(GetDlgItem(dialog, 2)), "Cancel");
    EXPECT_TRUE(e2e::set_dialog_text(dialog, 9, "BB5A"));
    Sleep(200);
    EXPECT_TRUE(e2e::screenshot(dialog, artifact("vexmoor95-breakpoint.bmp")));
    e2e::press(dialog, IDOK);
    DWORD start = GetTickCount();
    while (IsWindow(dialog) && GetTickCount() - start < kWait)
        Sleep(20);
    EXPECT_FALSE(IsWindow(dialog));
    // Alt+F4 closes the window through the system: exit code 0.
    Sleep(200);
    e2e::post_key(window, WM_SYSKEYDOWN, VK_F4, 0x3E, false, true);
    EXPECT_EQ(e2e::wait_exit(&p, kWait), 0);
}

TEST_F(Companion, PcxWithThePerformanceReadOutEqualsTheScreenshot)
{
    run(VEXMOOR95_EXE, "SOUND=0\r\nPERFORMANCE=1\r\n", " \"x.dsk\"");
    HWND window = window_of_program();
    ASSERT_NE(window, nullptr);
    Sleep(1200);  // the read-out shows its first rates
    // The read-out may change between the picture and the screenshot: a few tries, each
    // with its own numbered picture.
    bool equal = false;
    for (int attempt = 1; attempt <= 4 && !equal; ++attempt) {
        char name[16];
        snprintf(name, sizeof name, "%04d.PCX", attempt);
        key(window, VK_F12, 0x58);
        DWORD start = GetTickCount();
        while (!e2e::file_exists(p.folder + name) && GetTickCount() - start < kWait)
            Sleep(5);
        Sleep(30);
        int width = 0, height = 0;
        std::vector<uint32_t> shot = e2e::client_pixels(window, &width, &height);
        std::string bytes;
        ASSERT_TRUE(e2e::read_file(p.folder + name, &bytes)) << name;
        e2e::pcx_picture pcx;
        ASSERT_TRUE(e2e::pcx_decode(bytes, &pcx)) << name;
        ASSERT_EQ(pcx.width, 320);
        ASSERT_EQ(pcx.height, 200);
        ASSERT_EQ(width, 320);
        ASSERT_EQ(height, 200);
        int differ = 0, lit = 0;
        for (size_t i = 0; i < shot.size(); ++i) {
            uint32_t colour = pcx.palette[pcx.pixels[i]];
            if (colour != shot[i])
                ++differ;
            if (pcx.pixels[i])
                ++lit;
        }
        EXPECT_GT(lit, 0) << "the read-out is drawn";
        equal = differ == 0;
        CopyFileA((p.folder + name).c_str(), artifact(std::string("vexmoor95-") + name).c_str(), FALSE);
        if (equal) {
            EXPECT_TRUE(e2e::screenshot(window, artifact("vexmoor95-performance.bmp")));
        }
    }
    EXPECT_TRUE(equal) << "no picture equalled the window";
    EXPECT_EQ(e2e::close_and_wait(&p, window, kWait), 0);
}

TEST_F(Companion, WavWithoutAWaveDeviceHolds882SamplesAFrame)
{
    run(VEXMOOR95_EXE, "SOUND=1\r\n", " /w \"x.dsk\"");
    HWND window = window_of_program();
    ASSERT_NE(window, nullptr);
    Sleep(700);
    EXPECT_TRUE(e2e::windows_of(p, "#32770").empty());
    EXPECT_EQ(e2e::close_and_wait(&p, window, kWait), 0);
    uint32_t data = wav_data("0001.WAV", 2, 8, "silent");
    EXPECT_GT(data, 10u * 1764);
    EXPECT_EQ(data % 1764, 0u);  // 882 stereo 8-bit samples per frame
}

// The cases below run in a ctest entry of their own whose HOME holds an ALSA configuration
// with the null device as default, so Wine offers one wave-out device (faster than real
// time: function, never timing).
typedef Companion CompanionSound;

TEST_F(CompanionSound, WavWithTheNullDeviceHolds884SamplesAFrame)
{
    run(VEXMOOR95_EXE, "SOUND=1\r\n", " /w /q \"x.dsk\"");
    HWND window = window_of_program();
    ASSERT_NE(window, nullptr);
    Sleep(1000);
    EXPECT_TRUE(e2e::windows_of(p, "#32770").empty());
    EXPECT_EQ(e2e::close_and_wait(&p, window, kWait), 0);
    uint32_t data = wav_data("0001.WAV", 2, 16, "device");
    EXPECT_GT(data, 16u * 3536);  // more frames than the ring holds: buffers came back
    EXPECT_EQ(data % 3536, 0u);   // 884 stereo 16-bit samples per frame
}

TEST_F(CompanionSound, PlayerStartsWithTheNullDevice)
{
    run(LUTEBOX95_EXE, nullptr, " song.ym");
    HWND window = window_of_program();
    ASSERT_NE(window, nullptr);
    // The one box is the loader's: there is no song.ym (and no "No sound device.").
    expect_box(kLuteboxTitle, "File not found.");
    EXPECT_EQ(client_size(window).cx, 256);
    EXPECT_EQ(client_size(window).cy, 32);
    EXPECT_FALSE(e2e::window_style(window) & WS_MAXIMIZEBOX);
    EXPECT_EQ(e2e::close_and_wait(&p, window, kWait), 0);
}

}  // namespace
