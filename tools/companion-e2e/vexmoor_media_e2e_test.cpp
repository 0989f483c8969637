// vexmoor95's media as a process in its window: the disc image of the command line runs its
// BASIC program, typed into the window, with VEXMOOR.PRN as the oracle; a tape's 0x31 block
// shows "Tape Message"; a snapshot of a Z80 program giving the cassette traps hostile names
// leaves the folder tree as it was but for the two good files; Ctrl+F2 and Ctrl+F3 save and
// load SNAP_PATH without a dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e.h"
#include "shared_testdata.h"

namespace {

const DWORD kWait = 10000;

std::string media(const std::string &name)
{
    return e2e::windows_path(VEXMOOR_MEDIA_OUT) + "\\" + name;
}

// Every file below folder (full paths), and the folder's own files when deep is false.
void files_below(const std::string &folder, bool deep, std::vector<std::string> *out)
{
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = data.cFileName;
        if (name == "." || name == "..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (deep)
                files_below(folder + name + "\\", true, out);
        } else {
            out->push_back(folder + name);
        }
    } while (FindNextFileA(h, &data));
    FindClose(h);
    std::sort(out->begin(), out->end());
}

class VexmoorMedia : public ::testing::Test {
protected:
    void TearDown() override { e2e::finish(&p); }
    bool roms(std::string *folder)
    {
        *folder = e2e::windows_path(TARNBOX_TESTDATA) + "\\roms\\";
        return GetFileAttributesA((*folder + "cpc6128.rom").c_str()) != INVALID_FILE_ATTRIBUTES &&
               GetFileAttributesA((*folder + "cpc464.rom").c_str()) != INVALID_FILE_ATTRIBUTES &&
               GetFileAttributesA((*folder + "amsdos.rom").c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // Copies a fixture into the program's folder.
    std::string put(const std::string &fixture, const std::string &name)
    {
        std::string to = p.folder + name;
        EXPECT_TRUE(CopyFileA(media(fixture).c_str(), to.c_str(), FALSE)) << fixture;
        return to;
    }
    HWND window()
    {
        HWND w = e2e::wait_window(p, "OS95", kWait);
        Sleep(300);
        return w;
    }
    // Types into the window through the PC keys' scan codes, Shift for the quote.
    void type(HWND w, const std::string &text)
    {
        static const char kRows[][12] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        static const int kFirst[] = {0x02, 0x10, 0x1E, 0x2C};
        for (char c : text) {
            int scan = 0, vk = 0;
            bool shift = false;
            if (c == '\n') {
                scan = 0x1C;
                vk = VK_RETURN;
            } else if (c == ' ') {
                scan = 0x39;
                vk = VK_SPACE;
            } else if (c == '"') {
                scan = 0x03;
                vk = '2';
                shift = true;
            } else {
                for (int r = 0; r < 4 && !scan; ++r) {
                    const char *at = strchr(kRows[r], c);
                    if (at) {
                        scan = kFirst[r] + static_cast<int>(at - kRows[r]);
                        vk = c;
                    }
                }
            }
            ASSERT_NE(scan, 0) << "no key for " << c;
            if (shift)
                e2e::post_key(w, WM_KEYDOWN, VK_SHIFT, 0x2A, false, false);
            e2e::post_key(w, WM_KEYDOWN, static_cast<WPARAM>(vk), scan, false, false);
            Sleep(80);
            e2e::post_key(w, WM_KEYUP, static_cast<WPARAM>(vk), scan, false, false);
            if (shift)
                e2e::post_key(w, WM_KEYUP, VK_SHIFT, 0x2A, false, false);
            Sleep(80);
        }
    }
    e2e::program p;
};

TEST_F(VexmoorMedia, DiscImageOfTheCommandLineRunsItsProgram)
{
    std::string folder;
    if (!roms(&folder))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << folder;
    const std::string ini = "SOUND=0\r\nPRINTER=1\r\nROM_PATH=" + folder +
                            "\r\nROM_TYPE=1\r\nROM_TYPE1=cpc6128.rom\r\nROM_AMSDOS=amsdos.rom\r\n"
                            "ROM_AMSDOS_DISABLE=0\r\n";
    ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(VEXMOOR95_EXE), ini.c_str()));
    std::string image = put("data_dsk.dsk", "GAME.DSK");
    ASSERT_TRUE(e2e::start(&p, " \"" + image + "\""));
    HWND w = window();
    ASSERT_NE(w, nullptr);
    Sleep(2500);  // the banner and Ready
    type(w, "RUN\"HELLO\n");
    Sleep(3000);
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
    std::string printed;
    ASSERT_TRUE(e2e::read_file(p.folder + "VEXMOOR.PRN", &printed));
    EXPECT_NE(printed.find(" 42"), std::string::npos) << printed;
}

TEST_F(VexmoorMedia, TapeBlock0x31ShowsTapeMessage)
{
    std::string folder;
    if (!roms(&folder))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << folder;
    const std::string ini = "SOUND=0\r\nDIRECT_TAPE=1\r\nROM_PATH=" + folder +
                            "\r\nROM_TYPE=0\r\nROM_TYPE0=cpc464.rom\r\nROM_AMSDOS=\r\nROM_AMSDOS_DISABLE=1\r\n";
    ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(VEXMOOR95_EXE), ini.c_str()));
    std::string tape = put("game_msg.cdt", "GAME.CDT");
    ASSERT_TRUE(e2e::start(&p, " \"" + tape + "\""));
    HWND w = window();
    ASSERT_NE(w, nullptr);
    Sleep(2500);
    type(w, "RUN\"\n");
    Sleep(500);
    type(w, " ");  // "Press PLAY then any key:"
    HWND box = e2e::wait_box(p, 15000);
    ASSERT_NE(box, nullptr) << "no Tape Message";
    EXPECT_EQ(e2e::window_text(box), "Tape Message");
    EXPECT_EQ(e2e::box_text(box), "Press PLAY now");
    e2e::press(box, IDOK);
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
}

TEST_F(VexmoorMedia, HostileTapeNamesLeaveTheFolderTreeAlone)
{
    const char *const kTapePaths[] = {"", "TAPES\\"};
    for (const char *tape_path : kTapePaths) {
        SCOPED_TRACE(tape_path);
        ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(VEXMOOR95_EXE), nullptr));
        const std::string where = p.folder + tape_path;
        CreateDirectoryA((p.folder + "TAPES").c_str(), nullptr);
        CreateDirectoryA((p.folder + "SUB").c_str(), nullptr);
        const std::string ini = "SOUND=0\r\nROM_PATH=" + p.folder + "NOROMS\\\r\nTAPE_PATH=" +
                                (tape_path[0] ? where : std::string()) + "\r\n";
        HANDLE f = CreateFileA((p.folder + "VEXMOOR.INI").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD done = 0;
        WriteFile(f, ini.data(), static_cast<DWORD>(ini.size()), &done, nullptr);
        CloseHandle(f);
        std::string snapshot = put("tapenames.sna", "NAMES.SNA");
        const std::string parent = p.folder.substr(0, p.folder.find_last_of('\\', p.folder.size() - 2) + 1);
        std::vector<std::string> before, parent_before;
        files_below(p.folder, true, &before);
        files_below(parent, false, &parent_before);
        ASSERT_TRUE(e2e::start(&p, " \"" + snapshot + "\""));
        HWND w = window();
        ASSERT_NE(w, nullptr);
        Sleep(1500);
        EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
        std::vector<std::string> after, parent_after, added;
        files_below(p.folder, true, &after);
        files_below(parent, false, &parent_after);
        for (const std::string &path : after) {
            if (!std::binary_search(before.begin(), before.end(), path) && path != p.folder + "VEXMOOR.INI")
                added.push_back(path);
        }
        EXPECT_EQ(added, (std::vector<std::string>{where + "GOOD", where + "MYGAME"}));
        EXPECT_EQ(parent_after, parent_before) << "nothing beside the program's folder";
        e2e::finish(&p);
    }
}

TEST_F(VexmoorMedia, ResaveAndReloadUseSnapPathWithoutADialog)
{
    std::string folder;
    if (!roms(&folder))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << folder;
    ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(VEXMOOR95_EXE), nullptr));
    CreateDirectoryA((p.folder + "SNAPS").c_str(), nullptr);
    const std::string saved = p.folder + "SNAPS\\SAVED.SNA";
    const std::string ini = "SOUND=0\r\nROM_PATH=" + folder +
                            "\r\nROM_TYPE=1\r\nROM_TYPE1=cpc6128.rom\r\nROM_AMSDOS=amsdos.rom\r\n"
                            "ROM_AMSDOS_DISABLE=0\r\nSNAP_PATH=" + saved + "\r\n";
    HANDLE f = CreateFileA((p.folder + "VEXMOOR.INI").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    WriteFile(f, ini.data(), static_cast<DWORD>(ini.size()), &done, nullptr);
    CloseHandle(f);
    std::string image = put("data_dsk.dsk", "GAME.DSK");
    ASSERT_TRUE(e2e::start(&p, " \"" + image + "\""));
    HWND w = window();
    ASSERT_NE(w, nullptr);
    Sleep(2000);
    e2e::post_command(w, 0x13C);  // Resave snapshot
    Sleep(1000);
    std::string bytes;
    ASSERT_TRUE(e2e::read_file(saved, &bytes));
    EXPECT_TRUE(bytes.size() == 256u + 65536u || bytes.size() == 256u + 131072u) << bytes.size();
    EXPECT_EQ(bytes.compare(0, 8, "MV - SNA"), 0);
    EXPECT_TRUE(e2e::windows_of(p, "#32770").empty()) << "no dialog";
    e2e::post_command(w, 0x13D);  // Reload snapshot
    Sleep(1000);
    EXPECT_TRUE(e2e::windows_of(p, "#32770").empty()) << "no dialog";
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
}

}  // namespace
