// The companion programs as processes in real windows: settings and switch errors with their
// boxes and exit codes, the window with and without a file argument, the About box first,
// and the player without a wave device.  Screenshots are kept in the build folder.
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"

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
    EXPECT_EQ(e2e::window_text(window), kVexmoorTitle);
    LONG_PTR style = e2e::window_style(window);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_FALSE(style & WS_THICKFRAME);
    Sleep(300);
    EXPECT_TRUE(e2e::windows_of(p, "#32770").empty());  // no box: no About, silent sound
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

}  // namespace
