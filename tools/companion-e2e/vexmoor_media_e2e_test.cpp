// vexmoor95's media as a process in its window: the disc image of the command line runs its
// BASIC program, typed into the window, with VEXMOOR.PRN as the oracle, and SAVE"X",A writes
// into it, while a read-only image is write-protected; F5 "Select ROM" switches between the three firmwares; Open drive A with a new name
// in the file dialog gives a blank image that a Z80 program formats; a tape's 0x31 block
// shows "Tape Message"; a snapshot of a Z80 program giving the cassette traps hostile names
// leaves the folder tree as it was but for the two good files; SAVE"" asks in the save dialog
// before it replaces a tape file, and a SAVE over a held file tells it; Ctrl+F2 and Ctrl+F3 save and
// load SNAP_PATH without a dialog, and Ctrl+F2 refuses a read-only one in a box; Record tape
// asks before it replaces an existing file, and No leaves it alone, and a recording without
// sound leaves it as it was; F2 Save snapshot asks before it replaces a file; a tape of
// the command line, ejected, is left alone by Ctrl+F2; a format on a full drive leaves the
// image whole and says so.  The discs are kept for cpmtools and libdsk-utils.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "e2e.h"
#include "full_drive.h"
// The file dialog's control ids (after windows.h, which e2e.h brings).
#include <dlgs.h>
#include "shared_testdata.h"

namespace {

const DWORD kWait = 10000;

std::string artifact(const std::string &name)
{
    std::string folder = e2e::windows_path(COMPANION_ARTIFACTS);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\" + name;
}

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

bool write_file(const std::string &path, const std::string &bytes)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD done = 0;
    bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
    return CloseHandle(f) && ok;
}

// The two answers to "... already exists. Replace it?", No first.
const struct {
    const char *name;
    int answer;
} kReplaceAnswers[] = {{"No", IDNO}, {"Yes", IDYES}};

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
    // Starts the program without arguments, which shows the About box first, and answers it;
    // its window, or null.
    HWND start_past_about()
    {
        if (!e2e::start(&p, "")) {
            ADD_FAILURE() << "not started";
            return nullptr;
        }
        HWND about = e2e::wait_box(p, kWait);
        if (!about) {
            ADD_FAILURE() << "the About box comes first";
            return nullptr;
        }
        e2e::press(about, IDOK);
        return window();
    }
    void type(HWND w, const std::string &text) { e2e::type_cpc(w, text); }
    // Types each line of text (each ending in '\n') and its Enter once the screen shows it.
    void type_lines(HWND w, const std::string &font, const std::string &text)
    {
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            if (!e2e::type_cpc_line(w, font, text.substr(at, end - at)))
                ADD_FAILURE() << "the screen never showed " << text.substr(at, end - at);
    }
    // Writes VEXMOOR.INI beside the program's copy.
    void settings(const std::string &ini) { ASSERT_TRUE(write_file(p.folder + "VEXMOOR.INI", ini)); }
    // The prepared copy on the 464's ROMs from `folder`, without sound or AMSDOS and with the
    // settings in `more` besides: started past its About box, its window once it shows
    // "Ready", or null.
    HWND start_464_at_ready(const std::string &folder, const std::string &font, const std::string &more)
    {
        if (!write_file(p.folder + "VEXMOOR.INI", "SOUND=0\r\nROM_PATH=" + folder +
                                                      "\r\nROM_TYPE=0\r\nROM_TYPE0=cpc464.rom\r\n"
                                                      "ROM_AMSDOS_DISABLE=1\r\n" + more)) {
            ADD_FAILURE() << "VEXMOOR.INI not written";
            return nullptr;
        }
        HWND w = start_past_about();
        if (w && !e2e::wait_text(w, font, "Ready", kWait)) {
            ADD_FAILURE() << "no Ready";
            return nullptr;
        }
        return w;
    }
    // F7 "Open drive A" through the real file dialog, its file name set to image (a screenshot
    // of the dialog first, when shot is not empty); the dialog, closed, or null.
    HWND open_drive_a(HWND w, const std::string &image, const std::string &shot)
    {
        e2e::post_key(w, WM_KEYDOWN, VK_F7, 0x41, false, false);
        e2e::post_key(w, WM_KEYUP, VK_F7, 0x41, false, false);
        HWND dialog = e2e::wait_dialog(p, "Open drive A", kWait);
        if (!dialog)
            return nullptr;
        Sleep(500);
        if (!shot.empty()) {
            EXPECT_TRUE(e2e::screenshot(dialog, artifact(shot)));
        }
        choose(dialog, image);
        return dialog;
    }
    // Alt+F2 "Record tape" through the real file dialog (an Open dialog), its file name set to
    // path; the dialog, closed, or null.
    HWND record_tape(HWND w, const std::string &path)
    {
        e2e::post_command(w, 0x23C);
        HWND dialog = e2e::wait_dialog(p, "Record tape", kWait);
        if (!dialog)
            return nullptr;
        Sleep(500);
        choose(dialog, path);
        return dialog;
    }
    // F2 "Save snapshot" through the real file dialog (an Open dialog), its file name set to
    // path; the dialog, closed, or null.
    HWND save_snapshot(HWND w, const std::string &path)
    {
        e2e::post_key(w, WM_KEYDOWN, VK_F2, 0x3C, false, false);
        e2e::post_key(w, WM_KEYUP, VK_F2, 0x3C, false, false);
        HWND dialog = e2e::wait_dialog(p, "Save snapshot", kWait);
        if (!dialog)
            return nullptr;
        Sleep(500);
        choose(dialog, path);
        return dialog;
    }
    // Sets a file dialog's file name box (a combo box in the explorer style, an edit in the old
    // one) to path and presses OK.
    void choose(HWND dialog, const std::string &path)
    {
        EXPECT_TRUE(e2e::set_dialog_text(dialog, GetDlgItem(dialog, cmb13) ? cmb13 : edt1, path));
        e2e::press(dialog, IDOK);
    }
    // Waits up to timeout_ms for a visible box with text other than the dialog.
    HWND wait_box_besides(HWND dialog, DWORD timeout_ms)
    {
        DWORD start = GetTickCount();
        do {
            for (HWND box : e2e::windows_of(p, "#32770")) {
                if (box != dialog && IsWindowVisible(box) && !e2e::box_text(box).empty())
                    return box;
            }
            Sleep(20);
        } while (GetTickCount() - start < timeout_ms);
        return nullptr;
    }
    // The question that comes before a file named in an Open dialog is replaced: waits for it,
    // checks its caption, its text and that No is its default button, shoots it (when shot is
    // not empty) and gives it the answer; false when none came.
    bool answer_replace(HWND dialog, const std::string &path, int answer, const std::string &shot)
    {
        HWND ask = wait_box_besides(dialog, kWait);
        if (!ask)
            return false;
        EXPECT_EQ(e2e::window_text(ask), "Vexmoor 1.40 for WIN32");
        EXPECT_EQ(e2e::box_text(ask), path + " already exists. Replace it?");
        EXPECT_EQ(e2e::window_style(GetDlgItem(ask, IDNO)) & BS_TYPEMASK, BS_DEFPUSHBUTTON)
            << "No is the default";
        if (!shot.empty()) {
            EXPECT_TRUE(e2e::screenshot(ask, artifact(shot)));
        }
        e2e::press(ask, answer);
        return true;
    }
    // Writes count bytes of a pattern (byte i is i times step) to path; the bytes written.
    std::string put_pattern(const std::string &path, size_t count, int step)
    {
        std::string bytes(count, 0);
        for (size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<char>(i * static_cast<size_t>(step));
        EXPECT_TRUE(write_file(path, bytes)) << path;
        return bytes;
    }
    // The names of the folder's files.
    std::vector<std::string> names_in(const std::string &folder)
    {
        std::vector<std::string> paths, names;
        files_below(folder, false, &paths);
        for (const std::string &path : paths)
            names.push_back(path.substr(folder.size()));
        return names;
    }
    e2e::program p;
};

// The disc of the command line runs its program, and SAVE"X",A writes into it: the image is
// kept for cpmtools' check.
TEST_F(VexmoorMedia, DiscImageOfTheCommandLineRunsItsProgramAndSavesIntoIt)
{
    const std::string kept = artifact("window_saved.dsk");
    DeleteFileA(kept.c_str());
    std::string folder, font;
    if (!roms(&folder) || !e2e::rom_font(folder + "cpc6128.rom", &font))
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
    type_lines(w, font, "RUN\"HELLO\n");
    Sleep(3000);
    type_lines(w, font, "SAVE\"X\",A\n");
    Sleep(3000);
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
    std::string printed;
    ASSERT_TRUE(e2e::read_file(p.folder + "VEXMOOR.PRN", &printed));
    EXPECT_NE(printed.find(" 42"), std::string::npos) << printed;
    EXPECT_TRUE(CopyFileA(image.c_str(), kept.c_str(), FALSE));
}

// A disc image whose file is read-only is write-protected, also when Wine runs as root (which
// may open it for writing): SAVE ends in AMSDOS's "disc is write protected", no box, and the
// file keeps its bytes and its attribute.
TEST_F(VexmoorMedia, ReadOnlyDiscIsWriteProtected)
{
    std::string folder, font;
    if (!roms(&folder) || !e2e::rom_font(folder + "cpc6128.rom", &font))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << folder;
    const std::string ini = "SOUND=0\r\nROM_PATH=" + folder +
                            "\r\nROM_TYPE=1\r\nROM_TYPE1=cpc6128.rom\r\nROM_AMSDOS=amsdos.rom\r\n"
                            "ROM_AMSDOS_DISABLE=0\r\n";
    ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(VEXMOOR95_EXE), ini.c_str()));
    const std::string image = put("data_dsk.dsk", "LOCKED.DSK");
    std::string before;
    ASSERT_TRUE(e2e::read_file(image, &before));
    ASSERT_TRUE(SetFileAttributesA(image.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(e2e::start(&p, " \"" + image + "\""));
    HWND w = window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(e2e::wait_text(w, font, "Ready", kWait));
    type_lines(w, font, "10 PRINT 42\nSAVE\"X\",A\n");
    EXPECT_TRUE(e2e::wait_text(w, font, "Drive A: disc is write protected", kWait));
    EXPECT_TRUE(e2e::wait_text(w, font, "Retry, Ignore or Cancel?", kWait));
    EXPECT_TRUE(e2e::screenshot(w, artifact("vexmoor95-write-protected.bmp")));
    for (HWND box : e2e::windows_of(p, "#32770"))
        ADD_FAILURE() << e2e::window_text(box) << ": " << e2e::box_text(box);
    type(w, "C");  // Cancel
    Sleep(1000);
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
    std::string after;
    ASSERT_TRUE(e2e::read_file(image, &after));
    EXPECT_TRUE(after == before) << "the read-only image was written into";
    EXPECT_TRUE(GetFileAttributesA(image.c_str()) & FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA(image.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// F5 "Select ROM": the list of ROM_TYPE0 to ROM_TYPE2, a choice and OK reset the machine into
// that firmware, whose banner F12's picture shows (read against the ROM's own font).
TEST_F(VexmoorMedia, SelectRomSwitchesBetweenTheThreeMachines)
{
    std::string folder;
    std::string font;
    if (!roms(&folder) || !e2e::rom_font(folder + "cpc664.rom", &font))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << folder << "cpc664.rom";
    const std::string ini = "SOUND=0\r\nROM_PATH=" + folder +
                            "\r\nROM_TYPE=1\r\nROM_TYPE0=cpc464.rom\r\nROM_TYPE1=cpc6128.rom\r\n"
                            "ROM_TYPE2=cpc664.rom\r\nROM_TYPE3=\r\nROM_AMSDOS=amsdos.rom\r\nROM_AMSDOS_DISABLE=0\r\n";
    ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(VEXMOOR95_EXE), ini.c_str()));
    ASSERT_TRUE(e2e::start(&p, " \"x.dsk\""));
    HWND w = window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(e2e::wait_text(w, font, "128K Microcomputer  (v3)", kWait));
    const struct {
        int index;
        const char *banner;
    } kChoices[] = {{0, "64K Microcomputer  (v1)"}, {2, "64K Microcomputer  (v2)"}, {1, "128K Microcomputer  (v3)"}};
    int picture = 0;
    for (const auto &c : kChoices) {
        SCOPED_TRACE(c.banner);
        e2e::post_key(w, WM_KEYDOWN, VK_F5, 0x3F, false, false);
        e2e::post_key(w, WM_KEYUP, VK_F5, 0x3F, false, false);
        HWND dialog = e2e::wait_dialog(p, "Select ROM", kWait);
        ASSERT_NE(dialog, nullptr);
        HWND list = GetDlgItem(dialog, 9);
        ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3) << "ROM_TYPE0 to the first empty one";
        wchar_t text[64] = L"";  // the dialog's list is a Unicode window
        if (SendMessageW(list, LB_GETTEXTLEN, 0, 0) < 64)
            SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, L"cpc464.rom");
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(c.index), 0);
        e2e::press(dialog, IDOK);
        ASSERT_TRUE(e2e::wait_text(w, font, c.banner, kWait));
        Sleep(1500);  // "Ready"
        char name[16];
        snprintf(name, sizeof name, "%04d.PCX", ++picture);
        e2e::post_key(w, WM_KEYDOWN, VK_F12, 0x58, false, false);
        e2e::post_key(w, WM_KEYUP, VK_F12, 0x58, false, false);
        DWORD start = GetTickCount();
        while (!e2e::file_exists(p.folder + name) && GetTickCount() - start < kWait)
            Sleep(5);
        Sleep(100);
        std::string bytes;
        e2e::pcx_picture pcx;
        ASSERT_TRUE(e2e::read_file(p.folder + name, &bytes) && e2e::pcx_decode(bytes, &pcx)) << name;
        EXPECT_TRUE(e2e::screen_shows(e2e::pcx_colours(pcx), pcx.width, pcx.height, e2e::glyphs(font), c.banner));
        EXPECT_TRUE(e2e::screen_shows(e2e::pcx_colours(pcx), pcx.width, pcx.height, e2e::glyphs(font), "Ready"));
        CopyFileA((p.folder + name).c_str(), artifact(std::string("select-rom-") + name).c_str(), FALSE);
    }
    EXPECT_TRUE(e2e::screenshot(w, artifact("vexmoor95-select-rom.bmp")));
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
}

// F7 "Open drive A" through the real file dialog with a new name: a blank image that the
// formatter of the snapshot (waiting for the drive) formats in full.  The image is kept for
// the libdsk-utils and cpmtools check.  No ROMs: the program runs with both of them off.
TEST_F(VexmoorMedia, OpenDriveAWithANewNameThenTheCpcFormatsIt)
{
    const std::string kept = artifact("window_formatted.dsk");
    DeleteFileA(kept.c_str());
    ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(VEXMOOR95_EXE), nullptr));
    const std::string ini = "SOUND=0\r\nPRINTER=1\r\nROM_PATH=" + p.folder + "NOROMS\\\r\nDISC_PATH=" +
                            p.folder + "\r\n";
    settings(ini);
    std::string snapshot = put("format.sna", "FORMAT.SNA");
    ASSERT_TRUE(e2e::start(&p, " \"" + snapshot + "\""));
    HWND w = window();
    ASSERT_NE(w, nullptr);
    const std::string image = p.folder + "NEW.DSK";
    HWND dialog = open_drive_a(w, image, "vexmoor95-open-drive-a.bmp");
    ASSERT_NE(dialog, nullptr) << "the file dialog";
    DWORD start = GetTickCount();
    while (IsWindow(dialog) && GetTickCount() - start < kWait)
        Sleep(20);
    ASSERT_FALSE(IsWindow(dialog));
    std::string printed;
    start = GetTickCount();
    while (GetTickCount() - start < 15000) {
        Sleep(200);
        if (e2e::read_file(p.folder + "VEXMOOR.PRN", &printed) && printed.find("\n") != std::string::npos)
            break;
    }
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
    ASSERT_TRUE(e2e::read_file(p.folder + "VEXMOOR.PRN", &printed));
    EXPECT_EQ(printed, "FORMAT OK\r\n");
    std::string bytes;
    ASSERT_TRUE(e2e::read_file(image, &bytes));
    EXPECT_EQ(bytes.size(), 256u + 40u * (256u + 9u * 512u));
    EXPECT_TRUE(CopyFileA(image.c_str(), kept.c_str(), FALSE));
}

TEST_F(VexmoorMedia, TapeBlock0x31ShowsTapeMessage)
{
    std::string folder, font;
    if (!roms(&folder) || !e2e::rom_font(folder + "cpc464.rom", &font))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << folder;
    const std::string ini = "SOUND=0\r\nDIRECT_TAPE=1\r\nROM_PATH=" + folder +
                            "\r\nROM_TYPE=0\r\nROM_TYPE0=cpc464.rom\r\nROM_AMSDOS=\r\nROM_AMSDOS_DISABLE=1\r\n";
    ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(VEXMOOR95_EXE), ini.c_str()));
    std::string tape = put("game_msg.cdt", "GAME.CDT");
    ASSERT_TRUE(e2e::start(&p, " \"" + tape + "\""));
    HWND w = window();
    ASSERT_NE(w, nullptr);
    Sleep(2500);
    type_lines(w, font, "RUN\"\n");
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
        settings(ini);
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

// BASIC's SAVE through the cassette traps: an empty name opens the save dialog, which asks
// before it replaces the existing GAME (answered No, then cancelled); SAVE"GAME" while
// another program holds GAME open (without delete sharing) cannot replace it: a box says so
// and names the scratch file that keeps the bytes, BASIC shows Break, and GAME is whole.
TEST_F(VexmoorMedia, TapeSaveAsksBeforeReplacingAndTellsAFailedReplace)
{
    std::string folder, font;
    if (!roms(&folder) || !e2e::rom_font(folder + "cpc464.rom", &font))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << folder;
    ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(VEXMOOR95_EXE), nullptr));
    const std::string tapes = p.folder + "TAPES\\";
    CreateDirectoryA(tapes.c_str(), nullptr);
    const std::string game = tapes + "GAME";
    const std::string old_bytes(300, 'o');
    ASSERT_TRUE(write_file(game, old_bytes));
    HWND w = start_464_at_ready(folder, font, "TAPE_PATH=" + tapes + "\r\n");
    ASSERT_NE(w, nullptr);
    type_lines(w, font, "10 PRINT 6*7\nSAVE\"\"\n");
    HWND dialog = e2e::wait_dialog(p, "Write tape file", kWait);
    ASSERT_NE(dialog, nullptr) << "the save dialog";
    Sleep(300);
    char ok[64] = {0};
    GetDlgItemTextA(dialog, IDOK, ok, sizeof ok);
    EXPECT_STREQ(ok, "&Save");
    choose(dialog, game);
    HWND ask = wait_box_besides(dialog, kWait);
    ASSERT_NE(ask, nullptr) << "the question before replacing";
    EXPECT_NE(e2e::box_text(ask).find("already exists"), std::string::npos) << e2e::box_text(ask);
    EXPECT_TRUE(e2e::screenshot(ask, artifact("vexmoor95-tape-replace-question.bmp")));
    e2e::press(ask, IDNO);
    Sleep(300);
    e2e::press(dialog, IDCANCEL);
    ASSERT_TRUE(e2e::wait_text(w, font, "Break", kWait)) << "a cancelled save";

    // Held open by another program, as an editor or a viewer holds it.
    HANDLE held = CreateFileA(game.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    type_lines(w, font, "CLS\nSAVE\"GAME\"\n");
    HWND box = e2e::wait_box(p, kWait);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(e2e::window_text(box), "Vexmoor 1.40 for WIN32");
    EXPECT_EQ(e2e::box_text(box), "Unable to replace the tape file " + tapes + "game; it is kept in " + tapes + "VEX0000.TMP.");
    EXPECT_TRUE(e2e::screenshot(box, artifact("vexmoor95-tape-held.bmp")));
    e2e::press(box, IDOK);
    EXPECT_TRUE(e2e::wait_text(w, font, "Break", kWait));
    CloseHandle(held);
    std::string bytes;
    ASSERT_TRUE(e2e::read_file(game, &bytes));
    EXPECT_EQ(bytes, old_bytes) << "the old file is whole";
    ASSERT_TRUE(e2e::read_file(tapes + "VEX0000.TMP", &bytes));
    EXPECT_GT(bytes.size(), 128u) << "the saved program is kept beside it";
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
}

// Alt+F2 "Record tape" onto an existing KEEP.VOC picked in the (Open) dialog: a box asks
// before it is replaced.  No records nothing and leaves the file byte for byte; Yes records
// BASIC's SAVE (DIRECT_TAPE on), the old file whole until the program ends, when the recording
// replaces it; no scratch file is left.
TEST_F(VexmoorMedia, RecordTapeAsksBeforeReplacingAnExistingFile)
{
    std::string folder, font;
    if (!roms(&folder) || !e2e::rom_font(folder + "cpc464.rom", &font))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << folder;
    ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(VEXMOOR95_EXE), nullptr));
    const std::string keep = p.folder + "KEEP.VOC";
    const std::string old_bytes = put_pattern(keep, 5000, 7);
    HWND w = start_464_at_ready(folder, font, "DIRECT_TAPE=1\r\nVOC_PATH=" + p.folder + "\r\n");
    ASSERT_NE(w, nullptr);
    for (const auto &a : kReplaceAnswers) {
        SCOPED_TRACE(a.name);
        HWND dialog = record_tape(w, keep);
        ASSERT_NE(dialog, nullptr) << "the file dialog";
        const char *shot = a.answer == IDNO ? "vexmoor95-record-tape-question.bmp" : "";
        ASSERT_TRUE(answer_replace(dialog, keep, a.answer, shot)) << "the question before replacing";
        Sleep(500);
        std::string bytes;
        ASSERT_TRUE(e2e::read_file(keep, &bytes));
        EXPECT_TRUE(bytes == old_bytes) << "KEEP.VOC is " << bytes.size() << " bytes after " << a.name;
    }
    type_lines(w, font, "10 PRINT 6*7\nCLS:SAVE\"R\"\n");
    ASSERT_TRUE(e2e::wait_text(w, font, "Press REC and PLAY then any key:", kWait));
    type(w, " ");
    ASSERT_TRUE(e2e::wait_text(w, font, "Saving R block 1", kWait));
    EXPECT_TRUE(e2e::wait_text(w, font, "Ready", 30000)) << "the save ends";
    for (HWND box : e2e::windows_of(p, "#32770"))
        ADD_FAILURE() << e2e::window_text(box) << ": " << e2e::box_text(box);
    std::string bytes;
    ASSERT_TRUE(e2e::read_file(keep, &bytes));
    EXPECT_TRUE(bytes == old_bytes) << "replaced while recording";
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
    ASSERT_TRUE(e2e::read_file(keep, &bytes));
    EXPECT_EQ(bytes.compare(0, 26, std::string("Creative Voice File\x1A\x1A\x00\x0A\x01\x29\x11", 26)), 0);
    EXPECT_GT(bytes.size(), 27u + 100u * 630u) << "the SAVE was recorded";
    EXPECT_EQ((bytes.size() - 27) % 630, 0u) << bytes.size();
    EXPECT_EQ(bytes.back(), 0) << "the terminator";
    EXPECT_EQ(names_in(p.folder), (std::vector<std::string>{"KEEP.VOC", "VEXMOOR.INI", "vexmoor95.exe"}));
}

// Alt+F2 "Record tape" onto an existing KEEP.VOC, answered Yes, then BASIC's SAVE in the
// default tape mode, which serves it as a file: nothing reaches the tape, so Eject tape leaves
// KEEP.VOC byte for byte as it was and no scratch file behind; the SAVE is the file R.
TEST_F(VexmoorMedia, RecordTapeWithoutSoundLeavesTheOldFile)
{
    std::string folder, font;
    if (!roms(&folder) || !e2e::rom_font(folder + "cpc464.rom", &font))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << folder;
    ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(VEXMOOR95_EXE), nullptr));
    const std::string tapes = p.folder + "TAPES\\";
    CreateDirectoryA(tapes.c_str(), nullptr);
    const std::string keep = p.folder + "KEEP.VOC";
    const std::string old_bytes = put_pattern(keep, 5000, 7);
    HWND w = start_464_at_ready(folder, font, "TAPE_PATH=" + tapes + "\r\nVOC_PATH=" + p.folder + "\r\n");
    ASSERT_NE(w, nullptr);
    HWND dialog = record_tape(w, keep);
    ASSERT_NE(dialog, nullptr) << "the file dialog";
    ASSERT_TRUE(answer_replace(dialog, keep, IDYES, "")) << "the question before replacing";
    Sleep(500);
    type_lines(w, font, "10 PRINT 6*7\nSAVE\"R\"\n");
    ASSERT_TRUE(e2e::wait_text(w, font, "Ready", kWait));
    DWORD start = GetTickCount();
    while (!e2e::file_exists(tapes + "R") && GetTickCount() - start < kWait)
        Sleep(20);
    EXPECT_TRUE(e2e::file_exists(tapes + "R")) << "the SAVE was served as a file";
    e2e::post_command(w, 0x23B);  // Eject tape
    Sleep(500);
    for (HWND box : e2e::windows_of(p, "#32770"))
        ADD_FAILURE() << e2e::window_text(box) << ": " << e2e::box_text(box);
    std::string bytes;
    ASSERT_TRUE(e2e::read_file(keep, &bytes));
    EXPECT_TRUE(bytes == old_bytes) << "KEEP.VOC is " << bytes.size() << " bytes after the eject";
    EXPECT_EQ(names_in(p.folder), (std::vector<std::string>{"KEEP.VOC", "VEXMOOR.INI", "vexmoor95.exe"}));
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
    ASSERT_TRUE(e2e::read_file(keep, &bytes));
    EXPECT_TRUE(bytes == old_bytes) << "KEEP.VOC is " << bytes.size() << " bytes after the end";
}

// F2 "Save snapshot" onto an existing KEEP.SNA picked in its selector (an Open dialog, which
// does not ask): a box asks before it is replaced, No the default.  No saves nothing and leaves
// the file byte for byte; Yes writes the snapshot over it.  No scratch file is left.  No ROMs:
// the snapshot holds whatever the machine runs.
TEST_F(VexmoorMedia, SaveSnapshotAsksBeforeReplacingAnExistingFile)
{
    ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(VEXMOOR95_EXE), nullptr));
    const std::string snaps = p.folder + "SNAPS\\";
    CreateDirectoryA(snaps.c_str(), nullptr);
    settings("SOUND=0\r\nROM_PATH=" + p.folder + "NOROMS\\\r\nSNAP_PATH=" + snaps + "\r\n");
    const std::string keep = snaps + "KEEP.SNA";
    const std::string old_bytes = put_pattern(keep, 3000, 11);
    HWND w = start_past_about();
    ASSERT_NE(w, nullptr);
    for (const auto &a : kReplaceAnswers) {
        SCOPED_TRACE(a.name);
        HWND dialog = save_snapshot(w, keep);
        ASSERT_NE(dialog, nullptr) << "the file dialog";
        // Without the question the bytes are still compared below, to show what the save did.
        const char *shot = a.answer == IDNO ? "vexmoor95-save-snapshot-question.bmp" : "";
        EXPECT_TRUE(answer_replace(dialog, keep, a.answer, shot)) << "the question before replacing";
        std::string bytes;
        DWORD start = GetTickCount();
        do {
            Sleep(100);
            ASSERT_TRUE(e2e::read_file(keep, &bytes));
        } while (a.answer == IDYES && bytes == old_bytes && GetTickCount() - start < kWait);
        if (a.answer == IDNO) {
            Sleep(500);
            ASSERT_TRUE(e2e::read_file(keep, &bytes));
            EXPECT_TRUE(bytes == old_bytes) << "KEEP.SNA is " << bytes.size() << " bytes after No";
        } else {
            EXPECT_TRUE(bytes.size() == 256u + 65536u || bytes.size() == 256u + 131072u) << bytes.size();
            EXPECT_EQ(bytes.compare(0, 8, "MV - SNA"), 0);
        }
        for (HWND box : e2e::windows_of(p, "#32770"))
            ADD_FAILURE() << e2e::window_text(box) << ": " << e2e::box_text(box);
        EXPECT_EQ(names_in(snaps), std::vector<std::string>{"KEEP.SNA"});
    }
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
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
    settings(ini);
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

// Resave (Ctrl+F2) onto a read-only SNAP_PATH: no dialog could refuse it, so the save does,
// in a box that names the file and the reason; the file keeps its bytes and no scratch file is
// left beside it.
TEST_F(VexmoorMedia, ResaveRefusesAReadOnlySnapshot)
{
    ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(VEXMOOR95_EXE), nullptr));
    const std::string snaps = p.folder + "SNAPS\\";
    CreateDirectoryA(snaps.c_str(), nullptr);
    const std::string saved = snaps + "SAVED.SNA";
    settings("SOUND=0\r\nROM_PATH=" + p.folder + "NOROMS\\\r\nSNAP_PATH=" + saved + "\r\n");
    ASSERT_TRUE(CopyFileA(media("v2.sna").c_str(), saved.c_str(), FALSE));
    std::string before;
    ASSERT_TRUE(e2e::read_file(saved, &before));
    ASSERT_TRUE(SetFileAttributesA(saved.c_str(), FILE_ATTRIBUTE_READONLY));
    HWND w = start_past_about();
    ASSERT_NE(w, nullptr);
    e2e::post_command(w, 0x13C);  // Resave snapshot
    HWND box = e2e::wait_box(p, kWait);
    ASSERT_NE(box, nullptr) << "no box";
    EXPECT_EQ(e2e::window_text(box), "Vexmoor 1.40 for WIN32");
    EXPECT_EQ(e2e::box_text(box),
              "Unable to save the snapshot " + saved + ": the file is read-only; nothing was saved.");
    EXPECT_TRUE(e2e::screenshot(box, artifact("vexmoor95-resave-read-only.bmp")));
    e2e::press(box, IDOK);
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
    std::string after;
    ASSERT_TRUE(e2e::read_file(saved, &after));
    EXPECT_TRUE(after == before) << "the read-only snapshot was replaced";
    EXPECT_TRUE(GetFileAttributesA(saved.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(names_in(snaps), std::vector<std::string>{"SAVED.SNA"});
    SetFileAttributesA(saved.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// FORMAT TRACK onto an image on a full drive (an entry of its own, tools/full-drive.sh): the
// new image cannot be written beside the old one, so the format fails, a box says so, and the
// image is left byte for byte as it was, in the drive, with no scratch file beside it.
TEST_F(VexmoorMedia, FullDriveFormatLeavesTheImageWhole)
{
    const std::string drive = full_drive_folder();
    if (drive.empty())
        GTEST_SKIP() << "runs in the entry that mounts a small full drive";
    ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(VEXMOOR95_EXE), nullptr));
    settings("SOUND=0\r\nPRINTER=1\r\nROM_PATH=" + p.folder + "NOROMS\\\r\nDISC_PATH=" + p.folder + "\r\n");
    const std::string image = drive + "\\GAME.DSK";
    ASSERT_TRUE(CopyFileA(media("data_dsk.dsk").c_str(), image.c_str(), FALSE));
    std::string before;
    ASSERT_TRUE(e2e::read_file(image, &before));
    fill_drive(drive);
    const std::string snapshot = put("format.sna", "FORMAT.SNA");
    ASSERT_TRUE(e2e::start(&p, " \"" + snapshot + "\""));
    HWND w = window();
    ASSERT_NE(w, nullptr);
    HWND dialog = open_drive_a(w, image, "");
    ASSERT_NE(dialog, nullptr) << "the file dialog";
    HWND box = wait_box_besides(dialog, 15000);
    EXPECT_NE(box, nullptr) << "no box";
    if (box) {
        EXPECT_EQ(e2e::window_text(box), "Vexmoor 1.40 for WIN32");
        EXPECT_EQ(e2e::box_text(box), "The disc image " + image +
                                          " was not formatted: its new content could not be written beside it "
                                          "(the drive may be full). It is left as it was.");
        EXPECT_TRUE(e2e::screenshot(box, artifact("vexmoor95-format-full-drive.bmp")));
        e2e::press(box, IDOK);
    }
    Sleep(1000);  // the formatter's verdict
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
    std::string printed;
    ASSERT_TRUE(e2e::read_file(p.folder + "VEXMOOR.PRN", &printed));
    EXPECT_EQ(printed, "FORMAT FAILED AT 00\r\n");
    std::string after;
    ASSERT_TRUE(e2e::read_file(image, &after));
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == before) << "the image was cut or changed";
    EXPECT_EQ(names_in(drive + "\\"), (std::vector<std::string>{"GAME.DSK", "fill"})) << "no scratch file is left";
    DeleteFileA((drive + "\\fill").c_str());
    DeleteFileA(image.c_str());
}

// The command line's file is offered to the drive, the tape and the snapshot reader in turn:
// a tape is no snapshot, so Resave (Ctrl+F2) after Eject tape (Alt+F1) has nothing to write
// over, and the tape stays as it was.
TEST_F(VexmoorMedia, ResaveLeavesATapeOfTheCommandLineAlone)
{
    // The ROMs, when there, only give the screenshot BASIC's banner.
    std::string folder;
    const std::string ini = roms(&folder) ? "SOUND=0\r\nROM_PATH=" + folder +
                                                "\r\nROM_TYPE=0\r\nROM_TYPE0=cpc464.rom\r\nROM_AMSDOS_DISABLE=1\r\n"
                                          : std::string("SOUND=0\r\n");
    const char *const kTapes[] = {"game.cdt", "game.voc", "game.wav"};
    for (const char *name : kTapes) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(VEXMOOR95_EXE), ini.c_str()));
        const std::string tape = put(name, std::string("TAPE") + strrchr(name, '.'));
        std::string before;
        ASSERT_TRUE(e2e::read_file(tape, &before));
        ASSERT_TRUE(e2e::start(&p, " \"" + tape + "\""));
        HWND w = window();
        ASSERT_NE(w, nullptr);
        Sleep(1000);
        e2e::post_command(w, 0x23B);  // Eject tape
        Sleep(300);
        e2e::post_command(w, 0x13C);  // Resave snapshot
        Sleep(1000);
        std::vector<HWND> boxes = e2e::windows_of(p, "#32770");
        for (HWND box : boxes)
            ADD_FAILURE() << e2e::window_text(box) << ": " << e2e::box_text(box);
        if (std::string(name) == "game.cdt") {
            EXPECT_TRUE(e2e::screenshot(w, artifact("vexmoor95-tape-resave.bmp")));
        }
        for (HWND box : boxes)
            e2e::press(box, IDOK);
        EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
        std::string after;
        ASSERT_TRUE(e2e::read_file(tape, &after));
        EXPECT_EQ(after.size(), before.size());
        EXPECT_TRUE(after == before) << "the tape was written over (it begins " << after.substr(0, 8) << ")";
        std::vector<std::string> files;
        files_below(p.folder, false, &files);
        for (const std::string &f : files)
            EXPECT_EQ(f.find(".TMP"), std::string::npos) << f;
        e2e::finish(&p);
    }
}

}  // namespace
