// The road of one request driven from outside: tarnbox.exe started on a collection, its game
// list, the run page, the stand-in emulator started with the game's extracted disk and the
// sheet back on the game list; the settings a run leaves; and a table of other roads (drives,
// emulators, failures).  Screenshots of the pages along the road are kept beside the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "afx_test_util.h"
#include "tbdrive.h"

using namespace tbdrive;

namespace {

const char kProfile[] = "Software\\Dadavari\\Tarnwick\\V01.00.00";

std::string Here() { return WinPath(TBDRIVE_OUT); }
std::string Fixtures() { return WinPath(ROAD_FIXTURES); }
std::string Collection() { return Fixtures() + "\\road.zip"; }

bool IsSheet(HWND h) { return ::GetDlgItem(h, 0x3020) != nullptr; }

HWND WaitSheet(Program& p) {
  return p.WaitWindow([](HWND h) { return IsSheet(h) && Text(h).compare(0, 8, "Tarnwick") == 0; });
}

bool TitleHas(HWND sheet, const std::string& part) { return Text(sheet).find(part) != std::string::npos; }

HWND PageList(HWND sheet) { return ::GetDlgItem(CurrentPage(sheet), 1000); }

std::string ReportValue(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& l : lines)
    if (l.compare(0, key.size() + 1, key + "=") == 0) return l.substr(key.size() + 1);
  return "<missing " + key + ">";
}

bool ReportDone(const std::string& path) {
  std::vector<std::string> lines = ReadLines(path);
  return !lines.empty() && lines.back() == "end";
}

void Shot(HWND window, const char* name) {
  ::Sleep(300);
  std::string path = Here() + "\\" + name + ".bmp";
  SaveWindowBitmap(window, path.c_str());
}

struct Road {
  explicit Road(const char* name)
      : program(Here() + "\\run\\" + name, TARNBOX_EXE, FAKE_EMU_EXE),
        release(program.Folder() + "\\release"),
        keep(program.Folder() + "\\kept") {
    ClearSettings();
    ::CreateDirectoryA(keep.c_str(), nullptr);
  }
  // Starts with the stand-in holding until release exists and keeping its argument files.
  bool Start(const std::string& args) {
    ::SetEnvironmentVariableA("FAKE_EMU_HOLD", release.c_str());
    ::SetEnvironmentVariableA("FAKE_EMU_KEEP", keep.c_str());
    bool ok = program.Start(args);
    ::SetEnvironmentVariableA("FAKE_EMU_HOLD", nullptr);
    ::SetEnvironmentVariableA("FAKE_EMU_KEEP", nullptr);
    return ok;
  }
  Program program;
  std::string release, keep;
};

}  // namespace

TEST(RoadCollection, FromTheGameListToTheEmulatorAndBack) {
  Road r("collection");
  ASSERT_TRUE(r.Start("\"" + Collection() + "\""));
  HWND sheet = WaitSheet(r.program);
  ASSERT_TRUE(sheet);
  HWND setup = CurrentPage(sheet);
  ASSERT_TRUE(setup);
  EXPECT_EQ(Collection(), ItemText(setup, 1100)) << "the command line's file is drive A";
  Click(setup, 1172);  // CPCEMU
  EXPECT_EQ("CPCEMU", ItemText(setup, 1172));
  Shot(sheet, "road-setup");
  Post(sheet, 12325);

  // 1. Browse A: the collection's games, captioned with the collection's path.
  ASSERT_TRUE(WaitFor([&] { return TitleHas(sheet, "Drive A: [" + Collection() + "]"); }, 10000)) << Text(sheet);
  HWND list = PageList(sheet);
  ASSERT_TRUE(list);
  ASSERT_EQ(3, ListCount(list));
  EXPECT_EQ(0, ListSelected(list));
  std::vector<std::string> titles;
  for (int i = 0; i < 3; i++) titles.push_back(ListItemText(list, i, 0));
  EXPECT_EQ((std::vector<std::string>{"Beta Quest", "Zorblax", "Alpha Mine"}), titles);
  EXPECT_EQ("1986", ListItemText(list, 1, 1));
  EXPECT_EQ("Ocean", ListItemText(list, 1, 3));
  PostKey(list, VK_DOWN);
  ASSERT_TRUE(WaitFor([&] { return ListSelected(list) == 1; }, 5000));
  // Sorting by Year (1985, 1986, 1987) keeps Zorblax selected, now in the middle.
  ClickHeader(list, 0.35);
  ASSERT_TRUE(WaitFor([&] { return ListItemText(list, 0, 0) == "Alpha Mine"; }, 5000)) << ListItemText(list, 0, 0);
  EXPECT_EQ("Beta Quest", ListItemText(list, 2, 0));
  EXPECT_EQ(1, ListSelected(list));
  EXPECT_EQ("Zorblax", ListItemText(list, ListSelected(list), 0));
  Shot(sheet, "road-browse");

  // 2. The run page: the title and what to type.
  Post(sheet, 12325);
  ASSERT_TRUE(WaitFor([&] { return TitleHas(sheet, "- Zorblax"); }, 10000)) << Text(sheet);
  HWND run = CurrentPage(sheet);
  std::string text = ItemText(run, 1001);
  EXPECT_NE(std::string::npos, text.find("To run \"Zorblax\",")) << text;
  EXPECT_NE(std::string::npos, text.find("RUN\"GAME <enter>")) << text;
  EXPECT_EQ(std::string::npos, text.find("README")) << text;
  Shot(sheet, "road-run");
  // "All Files..." lists the disk; "Info..." shows the record.
  Click(run, 1);
  HWND files = r.program.WaitDialog(r.program.WorkFolder());
  ASSERT_TRUE(files) << "no All Files sheet";
  HWND filesList = PageList(files);
  ASSERT_TRUE(WaitFor([&] { return ListCount(filesList) == 3; }, 5000)) << ListCount(filesList);
  std::vector<std::string> names;
  for (int i = 0; i < 3; i++) names.push_back(ListItemText(filesList, i, 0));
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "GAME.BAS"));
  Shot(files, "road-all-files");
  Post(files, IDCANCEL);
  ASSERT_TRUE(WaitFor([&] { return r.program.Dialogs().size() == 0 || !::IsWindow(files); }, 5000));
  Click(run, 25361);
  HWND info = r.program.WaitDialog("Zorblax");
  ASSERT_TRUE(info) << "no Info sheet";
  HWND infoList = PageList(info);
  ASSERT_TRUE(WaitFor([&] { return ListCount(infoList) == 16; }, 5000));
  EXPECT_EQ("Title:", ListItemText(infoList, 0, 0));
  EXPECT_EQ("Zorblax", ListItemText(infoList, 0, 1));
  EXPECT_EQ("1986", ListItemText(infoList, 2, 1));
  Post(info, IDCANCEL);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(info); }, 5000));

  // 3. Go: the stand-in gets drive A's extracted image, quoted; the sheet hides meanwhile.
  Post(sheet, 12325);
  const std::string report = r.program.Folder() + "\\cpcemu\\cpcemu.report";
  ASSERT_TRUE(WaitFor([&] { return ReportDone(report); }, 15000));
  std::vector<std::string> lines = ReadLines(report);
  const std::string image = r.program.WorkFolder() + "\\Zorblax 1.dsk";
  EXPECT_EQ(image, ReportValue(lines, "arg1"));
  EXPECT_NE(std::string::npos, ReportValue(lines, "cmdline").find("\"" + image + "\"")) << ReportValue(lines, "cmdline");
  EXPECT_EQ("2", ReportValue(lines, "argc"));
  ::Sleep(300);
  EXPECT_FALSE(::IsWindowVisible(sheet)) << "the sheet stays hidden while the emulator runs";
  EXPECT_TRUE(FileExists(r.keep + "\\Zorblax 1.dsk"));
  // The check after this test reads the kept image with cpmtools.
  ::CreateDirectoryA((Fixtures() + "\\kept").c_str(), nullptr);
  ::CopyFileA((r.keep + "\\Zorblax 1.dsk").c_str(), (Fixtures() + "\\kept\\Zorblax 1.dsk").c_str(), FALSE);
  WriteFile(r.release, "");
  ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(sheet) != FALSE; }, 15000));
  ASSERT_TRUE(WaitFor([&] { return TitleHas(sheet, "Drive A: ["); }, 5000)) << Text(sheet);
  EXPECT_EQ("Zorblax", ListItemText(PageList(sheet), ListSelected(PageList(sheet)), 0));

  // 4. Cancel: the end, the work folder gone, the settings written.
  const std::string work = r.program.WorkFolder();
  Post(sheet, IDCANCEL);
  EXPECT_EQ(0, r.program.WaitExit());
  EXPECT_FALSE(IsFolder(work));
  const std::string settings = std::string(kProfile) + "\\Settings";
  const std::string run_key = settings + "\\Run";
  DWORD value = 99;
  EXPECT_TRUE(RegDword(run_key, "Emulator", &value));
  EXPECT_EQ(2u, value);
  EXPECT_TRUE(RegDword(run_key, "Emulator_Page0", &value));
  EXPECT_EQ(2u, value);
  EXPECT_TRUE(RegDword(run_key, "EnableDrive0", &value));
  EXPECT_EQ(1u, value);
  std::string drive;
  EXPECT_TRUE(RegString(run_key, "Drive0", &drive));
  EXPECT_EQ(Collection(), drive);
  std::string history;
  EXPECT_TRUE(RegString(std::string(kProfile) + "\\History", "Drive0", &history));
  EXPECT_NE(std::string::npos, history.find(Collection())) << history;
  EXPECT_TRUE(RegDword(settings, "Mode", &value));
  EXPECT_EQ(0u, value);
  EXPECT_TRUE(RegDword(settings, "EnableTempOutput", &value));
  EXPECT_EQ(1u, value);
  std::string ini = ReadFile(r.program.IniPath());
  EXPECT_EQ(0u, ini.find("[Default]\r\n")) << ini;
  for (int s = 0; s < 8; s++) EXPECT_NE(std::string::npos, ini.find("\r\nEmulator" + std::to_string(s) + "=")) << s;
  EXPECT_NE(std::string::npos, ini.find("\r\nDrive0=\r\nDrive1=\r\n")) << ini;
  EXPECT_EQ(std::string::npos, ini.find("\n\n"));
  for (const std::string& f : ListFiles(r.program.Folder()))
    EXPECT_TRUE(f.find(".tmp") == std::string::npos && f.find('~') == std::string::npos) << f;
}
