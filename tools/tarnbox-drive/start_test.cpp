// Start-up of tarnbox.exe driven from outside: the command line (options text, bad options),
// the registry after a run, the menu mode (missing ini, a program waited for, the main window
// and back), help unpacked and opened through the .htm verb, the work folder of each process
// (and one left while a file in it is held), the defaults a fresh install writes, a screenshot
// of the main window, and its About box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_test_util.h"
#include "tbdrive.h"

using namespace tbdrive;

namespace {

const char kOptionsText[] =
    "Optional command line options:\n-tools\tTools page\n-help\tThis text\n-menu\tMenu (reflects .ini "
    "file)\n-dunmere\tDunmere\n-?\tHelp\n";
const char kProfile[] = "Software\\Dadavari\\Tarnwick\\V01.00.00";

std::string Here() { return WinPath(TBDRIVE_OUT); }

std::string ProgramFolder(const char* name) { return Here() + "\\run\\" + name; }

struct Fresh {
  explicit Fresh(const char* name) : program(ProgramFolder(name), TARNBOX_EXE, FAKE_EMU_EXE) { ClearSettings(); }
  Program program;
};

bool IsSheet(HWND h) { return ::GetDlgItem(h, 0x3020) != nullptr; }

HWND WaitSheet(Program& p) {
  return p.WaitWindow([](HWND h) { return IsSheet(h) && Text(h).compare(0, 8, "Tarnwick") == 0; });
}

// Ends a run that shows the stand-in main sheet: Cancel, then the exit code.
int CancelSheet(Program& p, HWND sheet) {
  Post(sheet, IDCANCEL);
  return p.WaitExit();
}

std::string ReportValue(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& l : lines)
    if (l.compare(0, key.size() + 1, key + "=") == 0) return l.substr(key.size() + 1);
  return "<missing " + key + ">";
}

bool ReportDone(const std::string& path) {
  std::vector<std::string> lines = ReadLines(path);
  return !lines.empty() && lines.back() == "end";
}

}  // namespace

TEST(StartCommandLine, HelpOptionsShowTheTextAndEnd) {
  for (const char* option : {"-?", "/h", "-help", "-H?H"}) {
    SCOPED_TRACE(option);
    Fresh f("help");
    ASSERT_TRUE(f.program.Start(option));
    HWND box = f.program.WaitBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(kOptionsText, BoxText(box));
    Post(box, IDOK);
    EXPECT_EQ(0, f.program.WaitExit());
  }
}

TEST(StartCommandLine, BadOptionIsReportedAndTheMainWindowOpens) {
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"-x", "Bad command line option: -x"},
      {"/x", "Bad command line option: -x"},
      {"first.dsk second.dsk", "Bad command line option: second.dsk"},
      // Everything after the first bad parameter is ignored: -? asks for nothing.
      {"-tool -?", "Bad command line option: -tool"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Fresh f("bad");
    ASSERT_TRUE(f.program.Start(c.args));
    HWND box = f.program.WaitBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(c.message, BoxText(box));
    Post(box, IDOK);
    HWND sheet = WaitSheet(f.program);
    ASSERT_TRUE(sheet) << "no main window after the message";
    EXPECT_EQ(0, CancelSheet(f.program, sheet));
  }
}

TEST(StartRegistry, ARunLeavesTheProfileAndTheSharedSettings) {
  Fresh f("registry");
  ASSERT_TRUE(f.program.Start("-?"));
  HWND box = f.program.WaitBox();
  ASSERT_TRUE(box);
  Post(box, IDOK);
  ASSERT_EQ(0, f.program.WaitExit());
  std::string path;
  ASSERT_TRUE(RegString(kProfile, nullptr, &path));
  EXPECT_EQ(f.program.Exe(), path);
  const std::string orvane = std::string(kProfile) + "\\Orvane";
  for (const char* name : {"ScreenShotAuthor", "ScreenShotEnable", "RenderingAccuracy"})
    EXPECT_TRUE(RegHasValue(orvane, name)) << name;
  DWORD accuracy = 0, enable = 7;
  EXPECT_TRUE(RegDword(orvane, "RenderingAccuracy", &accuracy));
  EXPECT_EQ(1u, accuracy);
  EXPECT_TRUE(RegDword(orvane, "ScreenShotEnable", &enable));
  EXPECT_EQ(0u, enable);
  const std::string settings = std::string(kProfile) + "\\Settings";
  std::string folder = "x";
  EXPECT_TRUE(RegString(settings, "ScreenShotFolder", &folder));
  EXPECT_EQ("", folder);
  EXPECT_TRUE(RegDword(settings, "ScreenShotEnable", &enable));
  EXPECT_EQ(1u, enable);
}

TEST(StartWorkFolder, FoldersOfEndedProcessesGoOthersStay) {
  Fresh f("work");
  // A process that has ended, and one that runs (this test).
  Program done(ProgramFolder("work-done"), TARNBOX_EXE, FAKE_EMU_EXE);
  ASSERT_TRUE(done.Start("-?"));
  HWND box = done.WaitBox();
  ASSERT_TRUE(box);
  Post(box, IDOK);
  ASSERT_EQ(0, done.WaitExit());
  EXPECT_FALSE(IsFolder(done.WorkFolder())) << "its own folder is removed at its end";
  const std::string dead = done.WorkFolder();
  const std::string alive = dead.substr(0, dead.rfind('\\')) + "\\" + std::to_string(::GetCurrentProcessId());
  const std::string other = dead.substr(0, dead.rfind('\\')) + "\\notes";
  for (const std::string& d : {dead, alive, other}) {
    ::CreateDirectoryA(d.c_str(), nullptr);
    ASSERT_TRUE(WriteFile(d + "\\disk.dsk", "image"));
  }
  ASSERT_TRUE(f.program.Start("-?"));
  box = f.program.WaitBox();
  ASSERT_TRUE(box);
  EXPECT_TRUE(IsFolder(f.program.WorkFolder())) << "the running process has its folder";
  Post(box, IDOK);
  ASSERT_EQ(0, f.program.WaitExit());
  EXPECT_FALSE(IsFolder(dead));
  EXPECT_TRUE(FileExists(alive + "\\disk.dsk")) << "a running process keeps its images";
  EXPECT_TRUE(FileExists(other + "\\disk.dsk")) << "a folder of no process is not ours";
  EXPECT_FALSE(IsFolder(f.program.WorkFolder()));
  RemoveTree(alive);
  RemoveTree(other);
}

// A work folder still in use at the end (a file in it held open, as an emulator that still
// runs holds its disc) is left whole: nothing the emulator saved there goes.  A later start
// leaves it too while it is held, and removes it once nothing holds it.
TEST(StartWorkFolder, AFolderStillInUseIsLeftWholeAndGoesOnceFree) {
  Fresh f("work-held");
  ASSERT_TRUE(f.program.Start("-?"));
  HWND box = f.program.WaitBox();
  ASSERT_TRUE(box);
  const std::string work = f.program.WorkFolder();
  ASSERT_TRUE(IsFolder(work));
  ASSERT_TRUE(WriteFile(work + "\\game.dsk", "image"));
  ASSERT_TRUE(WriteFile(work + "\\saved.dsk", "saved"));
  HANDLE held = ::CreateFileA((work + "\\game.dsk").c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  Post(box, IDOK);
  ASSERT_EQ(0, f.program.WaitExit());
  EXPECT_EQ("saved", ReadFile(work + "\\saved.dsk")) << "the folder was emptied under the running emulator";
  EXPECT_EQ("image", ReadFile(work + "\\game.dsk"));
  Program later(ProgramFolder("work-held-later"), TARNBOX_EXE, FAKE_EMU_EXE);
  for (int free = 0; free < 2; free++) {
    if (free) ::CloseHandle(held);
    ASSERT_TRUE(later.Start("-?"));
    box = later.WaitBox();
    ASSERT_TRUE(box);
    Post(box, IDOK);
    ASSERT_EQ(0, later.WaitExit());
    if (!free)
      EXPECT_EQ("saved", ReadFile(work + "\\saved.dsk")) << "removed by a later start while held";
    else
      EXPECT_FALSE(IsFolder(work)) << "left by a later start once free";
  }
}

TEST(StartMenu, MissingIniGivesErrorAndLeavesTheSection) {
  Fresh f("menu-missing");
  ASSERT_TRUE(f.program.Start("-menu"));
  HWND box = f.program.WaitBox();
  ASSERT_TRUE(box);
  EXPECT_EQ("Error in " + f.program.IniPath(), BoxText(box));
  Post(box, IDOK);
  EXPECT_EQ(0, f.program.WaitExit());
  EXPECT_EQ("[Menu]\r\n0=\r\nCaption=Tarnwick\r\n", ReadFile(f.program.IniPath()));
}

TEST(StartMenu, ProgramIsWaitedForThenMainWindowThenCancel) {
  Fresh f("menu");
  ASSERT_TRUE(WriteFile(f.program.IniPath(),
                        "[Menu]\r\n0=Stand-in,cpcemu\\cpcemu.exe\r\n1=Main window,Tarnwick\r\nCaption=Test menu\r\n"));
  const std::string release = f.program.Folder() + "\\release";
  const std::string report = f.program.Folder() + "\\cpcemu\\cpcemu.report";
  ::SetEnvironmentVariableA("FAKE_EMU_HOLD", release.c_str());
  ASSERT_TRUE(f.program.Start("-menu"));
  ::SetEnvironmentVariableA("FAKE_EMU_HOLD", nullptr);
  HWND menu = f.program.WaitDialog("Test menu");
  ASSERT_TRUE(menu);
  Post(menu, IDOK);  // the first entry is preselected
  ASSERT_TRUE(WaitFor([&] { return ReportDone(report); }, 15000));
  std::vector<std::string> lines = ReadLines(report);
  EXPECT_EQ(f.program.Folder() + "\\cpcemu", ReportValue(lines, "cwd"));
  // While the program runs the menu stays away.
  ::Sleep(300);
  EXPECT_TRUE(f.program.Dialogs().empty());
  ASSERT_TRUE(WriteFile(release, ""));
  menu = f.program.WaitDialog("Test menu");
  ASSERT_TRUE(menu) << "the menu comes back after the program ended";
  HWND list = ::GetDlgItem(menu, 1000);
  ASSERT_TRUE(list);
  ::PostMessageA(list, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessageA(list, WM_KEYUP, VK_DOWN, 0);
  ::Sleep(200);
  Post(menu, IDOK);
  HWND sheet = WaitSheet(f.program);
  ASSERT_TRUE(sheet);
  Post(sheet, IDCANCEL);
  menu = f.program.WaitDialog("Test menu");
  ASSERT_TRUE(menu) << "cancelling the main window brings the menu back";
  Post(menu, IDCANCEL);
  EXPECT_EQ(0, f.program.WaitExit());
  // The first missing key is written back empty.
  std::string ini = ReadFile(f.program.IniPath());
  EXPECT_NE(std::string::npos, ini.find("2=\r\n")) << ini;
}

TEST(StartHelp, HelpPagesUnpackedAndIndexOpened) {
  Fresh f("help-pages");
  ASSERT_TRUE(f.program.AddStandIn("viewer\\helpview.exe"));
  const std::string viewer = f.program.Folder() + "\\viewer\\helpview.exe";
  // The stand-in as the open verb of .htm (kept as it was afterwards).
  HKEY ext;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyA(HKEY_CLASSES_ROOT, ".htm", &ext));
  char old[256] = "";
  LONG oldSize = sizeof(old);
  bool hadOld = ::RegQueryValueA(ext, nullptr, old, &oldSize) == ERROR_SUCCESS;
  ::RegSetValueA(ext, nullptr, REG_SZ, "TarnboxTest.htm", 15);
  const std::string command = "\"" + viewer + "\" \"%1\"";
  ::RegSetValueA(HKEY_CLASSES_ROOT, "TarnboxTest.htm\\shell\\open\\command", REG_SZ, command.c_str(),
                 (DWORD)command.size());
  const std::string release = f.program.Folder() + "\\release";
  ::SetEnvironmentVariableA("FAKE_EMU_HOLD", release.c_str());
  ASSERT_TRUE(f.program.Start());
  ::SetEnvironmentVariableA("FAKE_EMU_HOLD", nullptr);
  HWND sheet = WaitSheet(f.program);
  ASSERT_TRUE(sheet);
  Post(sheet, 0xE146);  // ID_HELP
  const std::string report = f.program.Folder() + "\\viewer\\helpview.report";
  bool opened = WaitFor([&] { return ReportDone(report); }, 15000);
  if (hadOld)
    ::RegSetValueA(ext, nullptr, REG_SZ, old, (DWORD)strlen(old));
  ::RegCloseKey(ext);
  ::RegDeleteTreeA(HKEY_CLASSES_ROOT, "TarnboxTest.htm");
  ASSERT_TRUE(opened) << "the .htm verb was not run";
  const std::string help = f.program.WorkFolder() + "\\Help";
  EXPECT_EQ(help + "\\index.htm", ReportValue(ReadLines(report), "arg1"));
  EXPECT_EQ(ListFiles(WinPath(TARNBOX_SOURCE_DIR "/resources/help")), ListFiles(help));
  WriteFile(release, "");
  // The viewer runs in the Help folder, which holds the folder while it runs; tarnbox does not
  // wait for it, so the test does before ending tarnbox (a folder left by a viewer still open is
  // removed at the next start, as StartWorkFolder shows).
  EXPECT_TRUE(WaitProcessesGone("helpview.exe", 15000)) << "the viewer did not end";
  EXPECT_EQ(0, CancelSheet(f.program, sheet));
  EXPECT_FALSE(IsFolder(f.program.WorkFolder()));
}

TEST(StartSheet, FreshInstallWritesTheDefaultsAndShowsTheEmulatorPage) {
  Fresh f("fresh");
  ASSERT_TRUE(f.program.Start());
  HWND sheet = WaitSheet(f.program);
  ASSERT_TRUE(sheet);
  ::Sleep(500);
  std::string shot = Here() + "\\tarnbox-start.bmp";
  EXPECT_GT(SaveWindowBitmap(sheet, shot.c_str()), 8) << "the window looks blank";
  HWND page = (HWND)::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
  ASSERT_TRUE(page);
  EXPECT_EQ("CPCEMU", ItemText(page, 1172));
  EXPECT_EQ("Vexmoor", ItemText(page, 1173));
  EXPECT_EQ("WinAPE", ItemText(page, 1174));
  EXPECT_EQ(f.program.Folder() + "\\cpcemu\\cpcemu.exe", ItemText(page, 1132));
  EXPECT_EQ(0, CancelSheet(f.program, sheet));
  std::vector<std::string> lines = ReadLines(f.program.IniPath());
  std::vector<std::string> expected = {"[Default]"};
  const char* paths[] = {"orvane\\orvane.exe", "solvind\\solvind32.exe", "cpcemu\\cpcemu.exe",
                         "vexmoor\\vexmoor95.exe", "winape\\winape32.exe"};
  for (int s = 0; s < 8; s++)
    expected.push_back("Emulator" + std::to_string(s) + "=" + (s < 5 ? f.program.Folder() + "\\" + paths[s] : ""));
  expected.push_back("Drive0=");
  expected.push_back("Drive1=");
  EXPECT_EQ(expected, lines);
}

TEST(StartSheet, SettingsOptionOpensOnTheSettingsPage) {
  struct Case {
    const char* args;
    const char* title;
  } cases[] = {{"-settings", "Tarnwick 1.0 - Settings"}, {"-Tools", "Tarnwick 1.0 - Tools"}, {"", "Tarnwick 1.0 - Setup"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Fresh f("pages");
    ASSERT_TRUE(f.program.Start(c.args));
    HWND sheet = WaitSheet(f.program);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(WaitFor([&] { return Text(sheet) == c.title; }, 5000)) << Text(sheet);
    EXPECT_EQ(0, CancelSheet(f.program, sheet));
  }
}

// About from the system menu and as the menu command: each opens one about box of the program
// (its own sheet titled "About"), over the main sheet, and closing it leaves the sheet.
TEST(StartSheet, AboutOpensTheAboutBoxOnce) {
  Fresh f("about");
  ASSERT_TRUE(f.program.Start());
  HWND sheet = WaitSheet(f.program);
  ASSERT_TRUE(sheet);
  const struct {
    const char* how;
    UINT msg;
    WPARAM wp;
  } ways[] = {{"system menu", WM_SYSCOMMAND, 0xE140}, {"command 57664", WM_COMMAND, 57664}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.how);
    ::PostMessageA(sheet, w.msg, w.wp, 0);
    HWND about = f.program.WaitDialog("About");
    ASSERT_TRUE(about);
    ::Sleep(500);
    int boxes = 0;
    for (HWND h : f.program.Dialogs())
      if (Text(h).compare(0, 5, "About") == 0) boxes++;
    EXPECT_EQ(1, boxes);
    EXPECT_FALSE(::IsWindowEnabled(sheet)) << "the box is modal over the sheet";
    Post(about, IDCANCEL);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(about); }, 5000));
    EXPECT_TRUE(WaitFor([&] { return ::IsWindowEnabled(sheet) != FALSE; }, 5000));
  }
  EXPECT_EQ(0, CancelSheet(f.program, sheet));
}
