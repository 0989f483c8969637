// The road of one request driven from outside: tarnbox.exe started on a collection, its game
// list, the run page, the stand-in emulator started with the game's extracted disk and the
// sheet back on the game list; the settings a run leaves; the copies a run changes or makes in
// the work folder offered for keeping; in a chosen output folder, a saved image asked about
// before it is replaced, a newer package's copy told apart from it, a built-in disk kept as it
// was saved and a file of its name that is no disk image asked about; and a table of other roads (drives, emulators, failures); the built-in
// emulators in tarnbox's own process (Orvane from the run-file page, its startup command typed
// by the emulator, Solvind32 from the run page with the game's disk in its settings) and both as
// programs of their own (orvane\orvane.exe, solvind\solvind32.exe); and, in the run command's
// folder from a first start, the Orvane, Solvind32 and Vexmoor programs the build made, at their
// slots' default paths.  Screenshots of the pages along the road and of the emulators' windows
// are kept beside the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "afx_test_util.h"
#include "full_drive.h"
#include "tbdrive.h"

using namespace tbdrive;

namespace {

const char kProfile[] = "Software\\Dadavari\\Tarnwick\\V01.00.00";

std::string Here() { return WinPath(TBDRIVE_OUT); }
std::string Fixtures() { return WinPath(ROAD_FIXTURES); }
std::string Collection() { return Fixtures() + "\\road.zip"; }

bool IsSheet(HWND h) { return ::GetDlgItem(h, 0x3020) != nullptr; }

HWND WaitSheet(Program& p) {
  // The first start in a fresh prefix on a busy machine can take a while.
  return p.WaitWindow([](HWND h) { return IsSheet(h) && Text(h).compare(0, 8, "Tarnwick") == 0; }, 45000);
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

// Waits for the program's next message box, answers it and waits until it is gone: its text
// (empty: no box came).
std::string AnswerBox(Program& p, UINT answer, const char* shot = nullptr) {
  HWND box = p.WaitBox(15000);
  if (!box) return std::string();
  const std::string text = BoxText(box);
  if (shot) Shot(box, shot);
  Post(box, answer);
  WaitFor([&] { return !::IsWindow(box); }, 10000);
  return text;
}

// The box after a Save dialog for a copy was cancelled or its save failed: the copy (how it is
// called, its path) is lost unless kept.
std::string NotKept(const std::string& what, const std::string& path) {
  return what + "\n" + path + "\nhas not been kept.  It is lost when the program ends and empties the work folder.";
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

// The emulator saves onto the game's disc: the disc is a copy in the work folder, which the
// program empties at its end.  Back from the run the program says so and offers to keep it; the
// copy kept is the changed one, whole.  A run that changes nothing asks nothing.
TEST(RoadCollection, AChangedCopyInTheWorkFolderIsOfferedForKeeping) {
  Road r("keep-changed");
  const std::string kept = r.program.Folder() + "\\Zorblax saved.dsk";
  auto onlySheet = [&](HWND sheet) {
    const std::vector<HWND> shown = r.program.Dialogs();
    return shown.size() == 1 && shown[0] == sheet;
  };
  for (const char* change : {"", "SAVED BY THE EMULATOR"}) {
    SCOPED_TRACE(*change ? "changed" : "unchanged");
    ::DeleteFileA(r.release.c_str());
    ::SetEnvironmentVariableA("FAKE_EMU_CHANGE", change);
    ASSERT_TRUE(r.Start("\"" + Collection() + "\""));
    ::SetEnvironmentVariableA("FAKE_EMU_CHANGE", nullptr);
    HWND sheet = WaitSheet(r.program);
    ASSERT_TRUE(sheet);
    Click(CurrentPage(sheet), 1172);  // CPCEMU
    Post(sheet, 12325);
    ASSERT_TRUE(WaitFor([&] { return TitleHas(sheet, "Drive A: ["); }, 10000)) << Text(sheet);
    HWND list = PageList(sheet);
    PostKey(list, VK_DOWN);
    ASSERT_TRUE(WaitFor([&] { return ListSelected(list) == 1; }, 5000));
    ASSERT_EQ("Zorblax", ListItemText(list, 1, 0));
    Post(sheet, 12325);
    ASSERT_TRUE(WaitFor([&] { return TitleHas(sheet, "- Zorblax"); }, 10000)) << Text(sheet);
    Post(sheet, 12325);
    const std::string report = r.program.Folder() + "\\cpcemu\\cpcemu.report";
    ASSERT_TRUE(WaitFor([&] { return ReportDone(report); }, 15000));
    const std::string image = r.program.WorkFolder() + "\\Zorblax 1.dsk";
    EXPECT_EQ(image, ReportValue(ReadLines(report), "arg1"));
    const std::string before = ReadFile(image);
    WriteFile(r.release, "");
    if (!*change) {
      ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(sheet) != FALSE; }, 15000));
      ::Sleep(500);
      EXPECT_TRUE(onlySheet(sheet)) << "a box for a copy that did not change";
      Post(sheet, IDCANCEL);
      EXPECT_EQ(0, r.program.WaitExit());
      ::DeleteFileA(report.c_str());
      continue;
    }
    HWND box = r.program.WaitBox(15000);
    ASSERT_TRUE(box) << "no word of the changed copy";
    EXPECT_EQ("The disk image\n" + image +
                  "\nwas changed during the run.  It is a copy in the work folder, which is emptied when the "
                  "program ends.\n\nDo you want to keep it?",
              BoxText(box));
    Shot(box, "road-keep-offer");
    const std::string changed = ReadFile(image);
    EXPECT_EQ(before + change, changed);
    Post(box, IDYES);
    HWND save = r.program.WaitDialog("Keep Disk Image As", 10000);
    ASSERT_TRUE(save) << "no Save dialog";
    Shot(save, "road-keep-save");
    // Cancelled, the dialog is not the end of the copy: the program asks again.
    Post(save, IDCANCEL);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(save); }, 10000));
    EXPECT_EQ(NotKept("The disk image", image) + "\n\nDo you want to keep it?",
              AnswerBox(r.program, IDYES, "road-keep-again"));
    save = r.program.WaitDialog("Keep Disk Image As", 10000);
    ASSERT_TRUE(save) << "no Save dialog after Yes again";
    EXPECT_EQ("Zorblax 1.dsk", ItemText(save, 1148));
    SetItemText(save, 1148, kept);
    Post(save, IDOK);
    ASSERT_TRUE(WaitFor([&] { return FileExists(kept); }, 10000)) << "nothing kept";
    EXPECT_EQ(changed, ReadFile(kept));
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(sheet) != FALSE && onlySheet(sheet); }, 10000));
    Post(sheet, IDCANCEL);
    EXPECT_EQ(0, r.program.WaitExit());
    EXPECT_FALSE(IsFolder(r.program.WorkFolder()));
    EXPECT_EQ(changed, ReadFile(kept)) << "the kept copy outlives the work folder";
    for (const std::string& f : ListFiles(r.program.Folder()))
      EXPECT_TRUE(f.find(".tmp") == std::string::npos) << "a scratch file left: " << f;
  }
}

namespace {

// Images go to the folder named on the Settings page, not to the work folder.
void UseOutputFolder(const std::string& folder) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kProfile) + "\\Settings").c_str(), 0,
                                             nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
  const DWORD work = 0;
  ::RegSetValueExA(key, "EnableTempOutput", 0, REG_DWORD, (const BYTE*)&work, sizeof work);
  ::RegSetValueExA(key, "OutputFolder", 0, REG_SZ, (const BYTE*)folder.c_str(), (DWORD)folder.size() + 1);
  ::RegCloseKey(key);
}

// The folder "out" beside the program, made and named on the Settings page as the output folder.
std::string ChosenOutputFolder(Road& r) {
  const std::string out = r.program.Folder() + "\\out";
  ::CreateDirectoryA(out.c_str(), nullptr);
  UseOutputFolder(out);
  return out;
}

// Starts the program on the collection with the stand-in CPCEMU, and presses Go on Zorblax in
// its game list: the next thing is the run page, or a box before it.
HWND GoOnZorblax(Road& r) {
  if (!r.Start("\"" + Collection() + "\"")) return nullptr;
  HWND sheet = WaitSheet(r.program);
  if (!sheet) return nullptr;
  Click(CurrentPage(sheet), 1172);  // CPCEMU
  Post(sheet, 12325);
  if (!WaitFor([&] { return TitleHas(sheet, "Drive A: ["); }, 10000)) return nullptr;
  HWND list = PageList(sheet);
  PostKey(list, VK_DOWN);
  if (!WaitFor([&] { return ListSelected(list) == 1; }, 5000) || ListItemText(list, 1, 0) != "Zorblax") return nullptr;
  Post(sheet, 12325);
  return sheet;
}

// Runs Zorblax with the stand-in making the files named (';' between them) beside its disc in
// the work folder, and lets it end: *sheet is the sheet then (null when the road failed).
void RunMaking(Road& r, const char* files, HWND* sheet) {
  ::DeleteFileA(r.release.c_str());
  ::SetEnvironmentVariableA("FAKE_EMU_NEW", files);
  *sheet = GoOnZorblax(r);
  ::SetEnvironmentVariableA("FAKE_EMU_NEW", nullptr);
  ASSERT_TRUE(*sheet);
  HWND s = *sheet;
  *sheet = nullptr;
  ASSERT_TRUE(WaitFor([&] { return TitleHas(s, "- Zorblax"); }, 10000)) << Text(s);
  Post(s, 12325);
  const std::string report = r.program.Folder() + "\\cpcemu\\cpcemu.report";
  ASSERT_TRUE(WaitFor([&] { return ReportDone(report); }, 15000));
  EXPECT_EQ(r.program.WorkFolder() + "\\Zorblax 1.dsk", ReportValue(ReadLines(report), "arg1"));
  WriteFile(r.release, "");
  *sheet = s;
}

// The question's text for an image in a chosen output folder, by what changed, with what each
// answer does there.
std::string ChangedImageBox(const std::string& image, const std::string& why, const std::string& answers) {
  return "The disk image\n" + image + "\n" + why + "\n\n" + answers + "\n\nRun it as it is?";
}
const char kImageChanged[] = "has changed since it was taken out of the package (a game may have saved into it).";
const char kCopyChanged[] =
    "is as it was taken out of the package, but the package's copy of it has changed since (a newer version of the "
    "package?).";
const char kBothChanged[] =
    "has changed since it was taken out of the package (a game may have saved into it), and so has the package's "
    "copy of it (a newer version of the package?).";
const char kKeepsChanges[] =
    "Yes runs the image as it is and keeps its changes.\nNo replaces it with the package's copy: any changes in the "
    "image are lost.";
const char kOlderOrNewer[] = "Yes runs the older image as it is.\nNo replaces it with the package's newer copy.";

// One run with images in a chosen output folder: the program started on drive A (Zorblax picked
// from the list of a collection, else the entry as it is), the stand-in CPCEMU, which saves
// `change` into its disc.  With `box` set, a question comes before the run page: its text must
// be that, nothing but the image may lie in the folder meanwhile, and `answer` answers it;
// else no box may come.  *given: the bytes the emulator was given (the stand-in copies its disc
// as it starts).  Afterwards the image stays in the folder as the run left it.
// Starts the program with the stand-in CPCEMU and `drive` as drive A's entry, and presses Go on
// the Setup page: the sheet, null when none came.
HWND GoOnDrive(Road& r, const std::string& drive) {
  if (!r.Start("")) return nullptr;
  HWND sheet = WaitSheet(r.program);
  if (HWND setup = sheet ? CurrentPage(sheet) : nullptr) {
    Click(setup, 1172);  // CPCEMU
    if (!::IsDlgButtonChecked(setup, 1020)) Click(setup, 1020);
    SetItemText(setup, 1100, drive);
    Post(sheet, 12325);
  }
  return sheet;
}

void RunInOutputFolder(Road& r, const std::string& drive, bool collection, const std::string& image,
                       const std::string& title, const std::string& box, int answer, const char* change,
                       std::string* given, const char* shot = nullptr) {
  ::DeleteFileA(r.release.c_str());
  const std::string report = r.program.Folder() + "\\cpcemu\\cpcemu.report";
  ::DeleteFileA(report.c_str());
  const std::string name = image.substr(image.rfind('\\') + 1);
  ::DeleteFileA((r.keep + "\\" + name).c_str());
  ::SetEnvironmentVariableA("FAKE_EMU_CHANGE", change);
  HWND sheet = collection ? GoOnZorblax(r) : GoOnDrive(r, drive);
  ::SetEnvironmentVariableA("FAKE_EMU_CHANGE", nullptr);
  ASSERT_TRUE(sheet);
  if (!box.empty()) {
    HWND shown = r.program.WaitBox(15000);
    ASSERT_TRUE(shown) << "no question before the image is replaced";
    EXPECT_EQ(box, BoxText(shown));
    const std::string folder = image.substr(0, image.rfind('\\'));
    EXPECT_EQ(std::vector<std::string>{name}, ListFiles(folder)) << "a file beside the image while the box waits";
    if (answer == IDYES) Shot(shown, shot ? shot : collection ? "road-keep-output" : "road-keep-newer");
    Post(shown, answer);
  }
  ASSERT_TRUE(WaitFor([&] { return TitleHas(sheet, "- " + title); }, 10000)) << Text(sheet);
  for (HWND h : r.program.Dialogs())
    if (IsMessageBox(h)) ADD_FAILURE() << "a box: " << BoxText(h);
  Post(sheet, 12325);
  ASSERT_TRUE(WaitFor([&] { return ReportDone(report); }, 15000));
  EXPECT_EQ(image, ReportValue(ReadLines(report), "arg1"));
  *given = ReadFile(r.keep + "\\" + name);
  WriteFile(r.release, "");
  ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(sheet) != FALSE; }, 15000));
  ::Sleep(500);
  for (HWND h : r.program.Dialogs())
    if (IsMessageBox(h)) ADD_FAILURE() << "a box after the run: " << BoxText(h);
  Post(sheet, IDCANCEL);
  EXPECT_EQ(0, r.program.WaitExit());
  EXPECT_TRUE(*given + change == ReadFile(image)) << "the image stays in the chosen folder as the game left it";
}

}  // namespace

// The output folder is one the user chose: the game's image stays there after the run, and the
// emulator saves into it.  The next run of the game asks before the package's copy replaces
// it, saying that the image changed and what each answer does: No replaces it with the
// package's copy; Yes runs the saved image, and is remembered: the run after it asks nothing,
// although the game saved again.
TEST(RoadCollection, ASavedImageInTheChosenOutputFolderIsAskedAboutBeforeItIsReplaced) {
  Road r("keep-output");
  const std::string out = ChosenOutputFolder(r);
  const std::string image = out + "\\Zorblax 1.dsk";
  struct Run {
    const char* what;
    const char* change;  // what the emulator saves into its disc
    int answer;          // the answer to the box before the run page, 0: no box
    bool pristine;       // the emulator is given the package's copy, else the image as it was
  } runs[] = {
      {"first run, the game saves", "SAVED BY THE GAME", 0, true},
      {"No: the package's copy, the game saves again", "SAVED AGAIN", IDNO, true},
      {"Yes: run it as it is, the game saves once more", "SAVED ONCE MORE", IDYES, false},
      {"the Yes remembered", "", 0, false},
  };
  std::string pristine;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    const std::string before = ReadFile(image);
    std::string given;
    RunInOutputFolder(r, Collection(), true, image, "Zorblax",
                      run.answer ? ChangedImageBox(image, kImageChanged, kKeepsChanges) : "",
                      run.answer, run.change, &given);
    if (HasFatalFailure()) return;
    if (pristine.empty()) pristine = given;
    ASSERT_FALSE(pristine.empty());
    EXPECT_TRUE(given == (run.pristine ? pristine : before))
        << (run.pristine ? "not the package's copy" : "not the image as it was") << ", " << given.size() << " bytes";
  }
  EXPECT_EQ(std::vector<std::string>{"Zorblax 1.dsk"}, ListFiles(out));
}

// A newer version of a package (its image of the same name holding other bytes) over an image
// in the chosen output folder that no game touched: the question says that the package's copy
// changed, and that Yes runs the older image and No takes the newer copy.  Yes keeps the image
// the user has, and is remembered with what the game then saves; a package changed again is
// asked about again, now as an image that changed too (it holds the game's saves), and No puts
// the package's copy in the image's place.
TEST(RoadCollection, ANewerPackageOverAnImageInTheChosenOutputFolderIsToldAsSuch) {
  Road r("keep-newer");
  const std::string out = ChosenOutputFolder(r);
  const std::string package = r.program.Folder() + "\\Alpha Mine.zip";
  const std::string older = Fixtures() + "\\src\\Alpha Mine.zip", newer = Fixtures() + "\\src\\newer\\Alpha Mine.zip";
  const std::string image = out + "\\Alpha Mine 1.dsk";
  struct Run {
    const char* what;
    const std::string* version;  // the package's version for this run
    const char* change;          // what the emulator saves into its disc
    int answer;                  // 0: no box
    const char* why;             // the box's cause and answer lines
    const char* answers;
    const std::string* given;    // the version whose copy the emulator is given, null: the image as it was
  } runs[] = {
      {"the older package", &older, "", 0, "", "", &older},
      {"the newer package, Yes, the game saves", &newer, "SAVED BY THE GAME", IDYES, kCopyChanged, kOlderOrNewer,
       nullptr},
      {"the Yes remembered", &newer, "", 0, "", "", nullptr},
      {"the package changed again, No", &older, "", IDNO, kBothChanged, kKeepsChanges, &older},
  };
  std::string copy_of_older;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    ASSERT_TRUE(::CopyFileA(run.version->c_str(), package.c_str(), FALSE));
    const std::string before = ReadFile(image);
    std::string given;
    RunInOutputFolder(r, package, false, image, "Alpha Mine",
                      run.answer ? ChangedImageBox(image, run.why, run.answers) : "",
                      run.answer, run.change, &given);
    if (HasFatalFailure()) return;
    if (copy_of_older.empty()) copy_of_older = given;
    EXPECT_TRUE(given == (run.given ? copy_of_older : before)) << given.size() << " bytes";
  }
  EXPECT_EQ(std::vector<std::string>{"Alpha Mine 1.dsk"}, ListFiles(out));
}

// A built-in disk in the chosen output folder: the emulator saves onto it, and the next run
// gives it the disk as it was saved, not a new one.
TEST(RoadCollection, ABuiltinDiskInTheChosenOutputFolderKeepsWhatWasSaved) {
  Road r("keep-builtin");
  const std::string out = ChosenOutputFolder(r);
  const std::string image = out + "\\TARNBOX.dsk";
  std::string first, second;
  RunInOutputFolder(r, "<tarnbox>", false, image, "Tarnbox", "", 0, "SAVED BY THE GAME", &first);
  if (HasFatalFailure()) return;
  ASSERT_FALSE(first.empty());
  RunInOutputFolder(r, "<tarnbox>", false, image, "Tarnbox", "", 0, "", &second);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(second == first + "SAVED BY THE GAME") << second.size() << " bytes given, " << first.size() << " made";
  EXPECT_EQ(std::vector<std::string>{"TARNBOX.dsk"}, ListFiles(out));
}

// A file of the built-in disk's name in the chosen output folder that is no disk image (empty,
// another program's, cut short): before anything starts a question names it and why, and says
// what each answer does.  No starts nothing, with no other box, and leaves the file's bytes as
// they were; Yes makes the disk anew in its place (the emulator is given a new disk, which it
// saves into).
TEST(RoadCollection, ABuiltinDiskFileThatIsNoDiskImageIsAskedAbout) {
  Road r("remake-builtin");
  const std::string out = ChosenOutputFolder(r);
  const std::string image = out + "\\TARNBOX.dsk";
  const std::string report = r.program.Folder() + "\\cpcemu\\cpcemu.report";
  std::string fresh;
  RunInOutputFolder(r, "<tarnbox>", false, image, "Tarnbox", "", 0, "", &fresh);
  if (HasFatalFailure()) return;
  ASSERT_GT(fresh.size(), 20000u) << "no new disk made";
  struct Run {
    const char* what;
    std::string bytes;  // the file in the folder before the run
    const char* why;    // the reason the box gives
    int answer;
  } runs[] = {
      {"0 bytes, No", "", "0 bytes", IDNO},
      {"another program's file, No", "MZ another program's file of that name", "not a disk image", IDNO},
      {"another program's file, Yes", "MZ another program's file of that name", "not a disk image", IDYES},
      {"cut short, Yes", fresh.substr(0, 20000), "cut short", IDYES},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    ASSERT_TRUE(WriteFile(image, run.bytes));
    const std::string box = "The file\n" + image + "\nis no usable disk image (" + run.why +
                            ").\n\nYes makes the built-in disk anew in its place: the file's present bytes are "
                            "lost.\nNo starts nothing and leaves the file as it is.\n\nMake the built-in disk anew?";
    if (run.answer == IDYES) {
      std::string given;
      RunInOutputFolder(r, "<tarnbox>", false, image, "Tarnbox", box, IDYES, "SAVED BY THE GAME", &given,
                        "road-remake-builtin");
      if (HasFatalFailure()) return;
      EXPECT_TRUE(given == fresh) << "not a new disk: " << given.size() << " bytes";
      continue;
    }
    ::DeleteFileA(report.c_str());
    HWND sheet = GoOnDrive(r, "<tarnbox>");
    ASSERT_TRUE(sheet);
    HWND setup = CurrentPage(sheet);
    EXPECT_EQ(box, AnswerBox(r.program, IDNO));
    ::Sleep(500);
    for (HWND h : r.program.Dialogs())
      if (IsMessageBox(h)) ADD_FAILURE() << "a box after the No: " << BoxText(h);
    EXPECT_EQ(setup, CurrentPage(sheet)) << "the Setup page stays";
    Post(sheet, IDCANCEL);
    EXPECT_EQ(0, r.program.WaitExit());
    EXPECT_FALSE(FileExists(report)) << "an emulator started";
    EXPECT_TRUE(run.bytes == ReadFile(image)) << "the file changed: " << ReadFile(image).size() << " bytes";
    EXPECT_EQ(std::vector<std::string>{"TARNBOX.dsk"}, ListFiles(out));
  }
}

// The emulator makes new files beside its disc in the work folder (a blank disc saved from its
// Save dialog, a file without extension, a snapshot): back from the run each is offered for
// keeping, as a changed copy is, in the order of their names, under its own name and kind; the
// files kept are the emulator's, whole.  A cancelled Save dialog, or a save that fails (the
// file chosen is read-only), asks again: Yes opens the dialog again, No lets the file go.
TEST(RoadCollection, AFileMadeInTheWorkFolderIsOfferedForKeeping) {
  Road r("keep-new");
  HWND sheet = nullptr;
  RunMaking(r, "ZORBLAX.SNA;BLANK.DSK;SAVEGAME", &sheet);
  ASSERT_TRUE(sheet);
  const std::string work = r.program.WorkFolder();
  enum Way { CANCEL_THEN_SAVE, READ_ONLY_THEN_SAVE, CANCEL_THEN_NO };
  struct Made {
    const char* name;
    const char* dialog;  // the Save dialog's title
    const char* what;    // how the boxes call it
    Way road;
    const char* shot;
  } made[] = {
      {"BLANK.DSK", "Keep Disk Image As", "The disk image", CANCEL_THEN_SAVE, "road-keep-new"},
      {"SAVEGAME", "Keep File As", "The file", READ_ONLY_THEN_SAVE, "road-keep-failed"},
      {"ZORBLAX.SNA", "Keep File As", "The file", CANCEL_THEN_NO, nullptr},
  };
  const std::string readOnly = r.program.Folder() + "\\read-only SAVEGAME";
  for (const Made& m : made) {
    SCOPED_TRACE(m.name);
    const std::string path = work + "\\" + m.name;
    const std::string kept = r.program.Folder() + "\\kept " + m.name;
    EXPECT_EQ("The file\n" + path +
                  "\nwas made during the run.  It is a new file in the work folder, which is emptied when the "
                  "program ends.\n\nDo you want to keep it?",
              AnswerBox(r.program, IDYES, m.road == CANCEL_THEN_SAVE ? m.shot : nullptr));
    const std::string bytes = ReadFile(path);
    EXPECT_EQ(std::string("made by the emulator: ") + m.name, bytes);
    HWND save = r.program.WaitDialog(m.dialog, 10000);
    ASSERT_TRUE(save) << "no Save dialog " << m.dialog;
    EXPECT_EQ(m.name, ItemText(save, 1148));
    if (m.road == CANCEL_THEN_SAVE || m.road == CANCEL_THEN_NO) {
      Post(save, IDCANCEL);
      ASSERT_TRUE(WaitFor([&] { return !::IsWindow(save); }, 10000));
      const UINT again = m.road == CANCEL_THEN_NO ? IDNO : IDYES;
      EXPECT_EQ(NotKept(m.what, path) + "\n\nDo you want to keep it?", AnswerBox(r.program, again));
      if (again == IDNO) {
        ::Sleep(500);
        EXPECT_FALSE(FileExists(kept));
        continue;
      }
      save = r.program.WaitDialog(m.dialog, 10000);
      ASSERT_TRUE(save) << "no Save dialog after Yes again";
      EXPECT_EQ(m.name, ItemText(save, 1148));
    }
    if (m.road == READ_ONLY_THEN_SAVE) {
      ::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
      ASSERT_TRUE(WriteFile(readOnly, "older"));
      ::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
      SetItemText(save, 1148, readOnly);
      Post(save, IDOK);
      std::string text = AnswerBox(r.program, IDYES);  // the dialog's own question: replace it?
      if (text.find("exists") != std::string::npos) text = AnswerBox(r.program, IDYES, m.shot);
      EXPECT_EQ("Failed to save\n" + readOnly + "\nFile is read-only\n\n" + NotKept(m.what, path) +
                    "\n\nDo you want to keep it under another name?",
                text);
      EXPECT_EQ("older", ReadFile(readOnly));
      save = r.program.WaitDialog(m.dialog, 10000);
      ASSERT_TRUE(save) << "no Save dialog after the failed save";
      EXPECT_EQ("read-only SAVEGAME", ItemText(save, 1148)) << "the dialog starts on the name chosen";
    }
    SetItemText(save, 1148, kept);
    Post(save, IDOK);
    ASSERT_TRUE(WaitFor([&] { return FileExists(kept); }, 10000)) << "nothing kept";
    EXPECT_EQ(bytes, ReadFile(kept));
    EXPECT_FALSE(FileExists(kept + ".dsk")) << "an extension given to a file without one";
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(save); }, 10000));
  }
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<HWND> shown = r.program.Dialogs();
    return ::IsWindowVisible(sheet) != FALSE && shown.size() == 1 && shown[0] == sheet;
  }, 10000)) << "a box for a file that was not made";
  Post(sheet, IDCANCEL);
  EXPECT_EQ(0, r.program.WaitExit());
  EXPECT_FALSE(IsFolder(work));
  ::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  for (const Made& m : made) {
    if (m.road == CANCEL_THEN_NO) continue;
    EXPECT_EQ(std::string("made by the emulator: ") + m.name, ReadFile(r.program.Folder() + "\\kept " + m.name))
        << "the kept file outlives the work folder";
  }
  for (const std::string& f : ListFiles(r.program.Folder()))
    EXPECT_TRUE(f.find(".tmp") == std::string::npos) << "a scratch file left: " << f;
}

// Typing on the game list opens the search field below it and selects the first title that
// begins with what was typed; Enter in the field closes it and runs the game found.
TEST(RoadCollection, TypingFindsAGameAndEnterRunsIt) {
  Road r("quickfind");
  ASSERT_TRUE(r.Start("\"" + Collection() + "\""));
  HWND sheet = WaitSheet(r.program);
  ASSERT_TRUE(sheet);
  Click(CurrentPage(sheet), 1172);  // CPCEMU
  Post(sheet, 12325);
  ASSERT_TRUE(WaitFor([&] { return TitleHas(sheet, "Drive A: ["); }, 10000)) << Text(sheet);
  HWND list = PageList(sheet);
  ASSERT_TRUE(list);
  EXPECT_EQ(0, ListSelected(list));
  const std::vector<HWND> before = r.program.Dialogs();
  ::PostMessageA(list, WM_CHAR, 'z', 1);
  HWND field = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    for (HWND h : r.program.Dialogs())
      if (h != sheet && std::find(before.begin(), before.end(), h) == before.end())
        field = ::FindWindowExA(h, nullptr, "Edit", nullptr);
    return field != nullptr;
  }, 5000)) << "no search field";
  ASSERT_TRUE(WaitFor([&] { return ListSelected(list) == 1; }, 5000)) << ListSelected(list);
  EXPECT_EQ("z", Text(field));
  ::PostMessageA(field, WM_CHAR, 'o', 1);
  ASSERT_TRUE(WaitFor([&] { return Text(field) == "zo"; }, 5000)) << Text(field);
  EXPECT_EQ(1, ListSelected(list));
  PostKey(field, VK_RETURN);
  ASSERT_TRUE(WaitFor([&] { return TitleHas(sheet, "- Zorblax"); }, 10000)) << Text(sheet);
  EXPECT_TRUE(WaitFor([&] { return !::IsWindow(field); }, 5000)) << "the search field stays open";
  Post(sheet, IDCANCEL);
  EXPECT_EQ(0, r.program.WaitExit());
}

namespace {

// One road of the table: what the Setup page is given, which Go presses follow, and what the
// stand-in reports (its program's subfolder and expectations) or the message box shown.
struct RoadRow {
  const char* name;
  int slot;                 // radio 1170 + slot
  std::string driveA;       // empty: drive A unchecked
  std::string driveB;       // empty: drive B unchecked
  int presses;              // Go presses until the emulator starts (or the message shows)
  UINT command;             // 12325 Go or 12324 Next
  const char* emulator;     // subfolder of the stand-in that reports, or null
  std::string arg1;         // its first argument ("" when it has none), relative to the work folder
                            // when it starts with '*'
  const char* message;      // the message box expected instead, or null
  int focus;                // the control that has the focus with the message (0: not checked)
};

std::string Resolve(const std::string& arg, const std::string& work) {
  return !arg.empty() && arg[0] == '*' ? work + "\\" + arg.substr(1) : arg;
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info;
  memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
  return ::GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

}  // namespace

TEST(RoadTable, DrivesEmulatorsAndFailures) {
  const std::string bare = Fixtures() + "\\bare.dsk";
  const RoadRow rows[] = {
      {"vexmoor", 3, bare, "", 2, 12325, "vexmoor", bare, nullptr, 0},
      {"next", 2, bare, "", 2, 12324, "cpcemu", bare, nullptr, 0},
      // Drive B a bare image: Go on Browse A goes straight to the run page.
      {"drive-b-bare", 4, Collection(), bare, 3, 12325, "winape", "*Beta Quest 1.dsk", nullptr, 0},
      {"no-drives", 2, "", "", 1, 12325, "cpcemu", "", nullptr, 0},
      {"builtin", 2, "<tarnbox>", "", 2, 12325, "cpcemu", "*TARNBOX.dsk", nullptr, 0},
      {"missing", 2, Fixtures() + "\\missing.zip", "", 1, 12325, nullptr, "", "Bad path", 1100},
      {"explore-plain", 5, bare, "", 1, 12325, nullptr, "", "Dunmere requires Tarnwick Collection", 1100},
      {"winape", 4, bare, "", 2, 12325, "winape", bare, nullptr, 0},
      // A package and a collection as folders, as the browse dialog picks them.
      {"folder-package", 2, Fixtures() + "\\Zorblax", "", 2, 12325, "cpcemu", "*Zorblax 1.dsk", nullptr, 0},
      {"folder-collection", 2, Fixtures() + "\\collection", "", 3, 12325, "cpcemu", "*Beta Quest 1.dsk", nullptr, 0},
  };
  for (const RoadRow& row : rows) {
    SCOPED_TRACE(row.name);
    Road r(row.name);
    ASSERT_TRUE(r.Start(""));
    HWND sheet = WaitSheet(r.program);
    ASSERT_TRUE(sheet);
    HWND setup = CurrentPage(sheet);
    Click(setup, 1170 + row.slot);
    const bool a = !row.driveA.empty(), b = !row.driveB.empty();
    if (::IsDlgButtonChecked(setup, 1020) != (a ? 1u : 0u)) Click(setup, 1020);
    if (a) SetItemText(setup, 1100, row.driveA);
    if (b) {
      ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(setup, 1021))) << "drive B offered";
      if (!::IsDlgButtonChecked(setup, 1021)) Click(setup, 1021);
      SetItemText(setup, 1101, row.driveB);
    }
    for (int i = 0; i < row.presses; i++) {
      HWND before = CurrentPage(sheet);
      Post(sheet, row.command);
      if (i + 1 < row.presses) {
        ASSERT_TRUE(WaitFor([&] { return CurrentPage(sheet) != before; }, 10000)) << "press " << i;
      }
    }
    const std::string work = r.program.WorkFolder();
    if (row.message) {
      HWND box = r.program.WaitBox();
      ASSERT_TRUE(box);
      EXPECT_EQ(row.message, BoxText(box));
      Post(box, IDOK);
      ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box); }, 5000));
      if (row.focus) {
        HWND field = ::GetDlgItem(CurrentPage(sheet), row.focus);
        EXPECT_TRUE(WaitFor([&] { HWND f = FocusOf(sheet); return f == field || ::GetParent(f) == field; }, 5000));
      }
      EXPECT_EQ(setup, CurrentPage(sheet)) << "the Setup page stays";
    } else {
      const std::string report = r.program.Folder() + "\\" + row.emulator + "\\" +
                                 (std::string(row.emulator) == "winape" ? "winape32" : std::string(row.emulator) == "vexmoor" ? "vexmoor95" : "cpcemu") +
                                 ".report";
      ASSERT_TRUE(WaitFor([&] { return ReportDone(report); }, 15000)) << report;
      std::vector<std::string> lines = ReadLines(report);
      const std::string want = Resolve(row.arg1, work);
      if (std::string(row.emulator) == "winape") {
        EXPECT_EQ("1", ReportValue(lines, "argc"));
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "ini=Drive(0)=" + want));
        if (b) {
          EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "ini=Drive(1)=" + row.driveB));
        }
      } else if (want.empty()) {
        EXPECT_EQ("1", ReportValue(lines, "argc"));
      } else {
        EXPECT_EQ(want, ReportValue(lines, "arg1"));
        EXPECT_NE(std::string::npos, ReportValue(lines, "cmdline").find("\"" + want + "\""));
      }
      if (std::string(row.emulator) == "vexmoor") {
        EXPECT_EQ(r.program.Folder() + "\\vexmoor", ReportValue(lines, "cwd"));
      }
      WriteFile(r.release, "");
      ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(sheet) != FALSE; }, 15000));
    }
    Post(sheet, IDCANCEL);
    EXPECT_EQ(0, r.program.WaitExit());
  }
}

// What the Setup page takes and how the run page names the game: a package folder is accepted
// (its title from its file_id.diz), so are zip packages; the drive's browse dialog is titled
// for packages.  Screenshots show the folder on the Setup page and the run page it leads to.
TEST(RoadSetup, FoldersAndZipsGiveTheirGamesTitle) {
  struct Case {
    const char* name;
    std::string driveA;
    const char* title;  // the run page's game title
  } cases[] = {
      {"folder", Fixtures() + "\\Zorblax", "Zorblax"},
      {"zip-tarnwick", Fixtures() + "\\src\\Zorblax.zip", "Zorblax"},
      {"zip-classic", Fixtures() + "\\src\\Alpha Mine.zip", "Alpha Mine"},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Road r(c.name);
    ASSERT_TRUE(r.Start(""));
    HWND sheet = WaitSheet(r.program);
    ASSERT_TRUE(sheet);
    HWND setup = CurrentPage(sheet);
    Click(setup, 1172);  // CPCEMU
    if (first) {
      // The drive's browse dialog.
      Click(setup, 1070);
      HWND dialog = r.program.WaitDialog("Open zip or dsk file", 10000);
      EXPECT_TRUE(dialog) << "no dialog titled for packages";
      for (HWND h : r.program.Dialogs())
        if (h != sheet) Post(h, IDCANCEL);
      ASSERT_TRUE(WaitFor([&] { return r.program.Dialogs().size() <= 1; }, 5000));
    }
    SetItemText(setup, 1100, c.driveA);
    if (first) {
      // The end of the path (the package's folder) in view.
      if (HWND edit = ::FindWindowExA(::GetDlgItem(setup, 1100), nullptr, "Edit", nullptr)) {
        ::SendMessageA(edit, EM_SETSEL, (WPARAM)c.driveA.size(), (LPARAM)c.driveA.size());
        ::SendMessageA(edit, EM_SCROLLCARET, 0, 0);
      }
      Shot(sheet, "road-folder-setup");
    }
    Post(sheet, 12325);
    bool boxed = false;
    ASSERT_TRUE(WaitFor([&] {
      for (HWND h : r.program.Dialogs())
        if (IsMessageBox(h)) boxed = true;
      return CurrentPage(sheet) != setup || boxed;
    }, 10000));
    for (HWND h : r.program.Dialogs())
      if (IsMessageBox(h)) {
        if (first) Shot(h, "road-folder-refused");
        ADD_FAILURE() << "message: " << BoxText(h);
        Post(h, IDOK);
      }
    ASSERT_TRUE(WaitFor([&] { return TitleHas(sheet, std::string("- ") + c.title); }, 10000)) << Text(sheet);
    EXPECT_NE(std::string::npos, ItemText(CurrentPage(sheet), 1001).find(std::string("To run \"") + c.title + "\","))
        << ItemText(CurrentPage(sheet), 1001);
    if (first) Shot(sheet, "road-folder-run");
    first = false;
    Post(sheet, IDCANCEL);
    EXPECT_EQ(0, r.program.WaitExit());
  }
}

namespace {

// The built-in Windows emulator's settings sheet ("Setup..." of slot 7), on its first page.
// The Setup page validates first: drive A gets the bare image when it has nothing.
HWND OpenOrvaneSettings(Program& p, HWND sheet) {
  HWND setup = CurrentPage(sheet);
  Click(setup, 1177);
  if (ItemText(setup, 1100).empty()) SetItemText(setup, 1100, Fixtures() + "\\bare.dsk");
  ::PostMessageA(setup, WM_COMMAND, MAKEWPARAM(1155, BN_CLICKED), (LPARAM)::GetDlgItem(setup, 1155));
  return p.WaitWindow([&](HWND h) { return h != sheet && IsSheet(h); }, 10000);
}

}  // namespace

// Settings that stick: the built-in Windows emulator's video choice across a restart, its
// colour scheme read from and given to the emulator, and a Settings page whose validation
// failed changes nothing.
TEST(RoadSettings, OrvaneChoicesAndAFailedSettingsPage) {
  const std::string orvane = std::string(kProfile) + "\\Orvane";
  {
    Road r("settings-orvane");
    ASSERT_TRUE(r.Start(""));
    HWND sheet = WaitSheet(r.program);
    ASSERT_TRUE(sheet);
    HWND dialog = OpenOrvaneSettings(r.program, sheet);
    ASSERT_TRUE(dialog) << "no settings sheet";
    HWND page = CurrentPage(dialog);
    // The emulator starts with the application's colours.
    EXPECT_TRUE(WaitFor([&] { return ::IsDlgButtonChecked(page, 2011) == BST_CHECKED; }, 5000));
    EXPECT_NE((UINT)BST_CHECKED, ::IsDlgButtonChecked(page, 2010));
    Click(page, 40138);  // Higher
    Click(page, 2010);   // the emulator's own colours
    Shot(dialog, "road-orvane-settings");
    Post(dialog, 12325);  // OK, the sheet's Finish
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(dialog); }, 5000));
    // Opened again in the same run: the emulator now has its own colours.
    dialog = OpenOrvaneSettings(r.program, sheet);
    ASSERT_TRUE(dialog);
    page = CurrentPage(dialog);
    EXPECT_TRUE(WaitFor([&] { return ::IsDlgButtonChecked(page, 2010) == BST_CHECKED; }, 5000));
    EXPECT_EQ((UINT)BST_CHECKED, ::IsDlgButtonChecked(page, 40138));
    Post(dialog, IDCANCEL);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(dialog); }, 5000));
    Post(sheet, IDCANCEL);
    EXPECT_EQ(0, r.program.WaitExit());
  }
  DWORD value = 0;
  EXPECT_TRUE(RegDword(orvane, "RenderingAccuracy", &value));
  EXPECT_EQ(4u, value) << "the end wrote its start-up copy over the page's choice";
  {
    // A restart shows the choice (the settings are not cleared this time).
    Program p(Here() + "\\run\\settings-restart", TARNBOX_EXE, FAKE_EMU_EXE);
    ASSERT_TRUE(p.Start(""));
    HWND sheet = WaitSheet(p);
    ASSERT_TRUE(sheet);
    HWND dialog = OpenOrvaneSettings(p, sheet);
    ASSERT_TRUE(dialog);
    HWND page = CurrentPage(dialog);
    EXPECT_TRUE(WaitFor([&] { return ::IsDlgButtonChecked(page, 40138) == BST_CHECKED; }, 5000)) << "Higher lost";
    Post(dialog, IDCANCEL);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(dialog); }, 5000));
    Post(sheet, IDCANCEL);
    EXPECT_EQ(0, p.WaitExit());
  }
  {
    // The Settings page: an own folder that does not exist is refused, and Back then keeps
    // the work folder as the output.
    Road r("settings-page");
    ASSERT_TRUE(r.Start("-settings"));
    HWND sheet = WaitSheet(r.program);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(WaitFor([&] { return TitleHas(sheet, "Settings"); }, 5000)) << Text(sheet);
    HWND page = CurrentPage(sheet);
    Click(page, 2011);
    SetItemText(page, 1001, r.program.Folder() + "\\no such folder");
    Post(sheet, 12325);
    HWND box = r.program.WaitBox();
    ASSERT_TRUE(box);
    EXPECT_EQ("Bad path", BoxText(box));
    Post(box, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box); }, 5000));
    Post(sheet, 12323);  // Back
    ASSERT_TRUE(WaitFor([&] { return TitleHas(sheet, "Setup") || r.program.WaitBox(0); }, 5000)) << Text(sheet);
    if (HWND again = r.program.WaitBox(0)) {
      ADD_FAILURE() << "Back: " << BoxText(again);
      Post(again, IDOK);
    }
    Post(sheet, IDCANCEL);
    EXPECT_EQ(0, r.program.WaitExit());
    EXPECT_TRUE(RegDword(std::string(kProfile) + "\\Settings", "EnableTempOutput", &value));
    EXPECT_EQ(1u, value) << "the refused page cleared the work-folder choice";
  }
}

TEST(RoadTable, ReadOnlyWinapeIniAndAnEmulatorThatCannotStart) {
  const std::string bare = Fixtures() + "\\bare.dsk";
  struct Case {
    const char* name;
    int slot;
    const char* message;  // the start of the message
  } cases[] = {{"winape-readonly", 4, "Failed to update\n"}, {"cannot-start", 2, "Failed to run CPCEMU"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Road r(c.name);
    std::string ini = r.program.Folder() + "\\winape\\winape32.ini";
    if (c.slot == 4) {
      ASSERT_TRUE(WriteFile(ini, "[Drives]\r\nDrive(0)=\r\n"));
      ::SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_READONLY);
    } else {
      // A program file that is no program: the shell cannot start it.
      ASSERT_TRUE(WriteFile(r.program.Folder() + "\\cpcemu\\cpcemu.exe", "not a program"));
    }
    ASSERT_TRUE(r.Start(""));
    HWND sheet = WaitSheet(r.program);
    ASSERT_TRUE(sheet);
    HWND setup = CurrentPage(sheet);
    Click(setup, 1170 + c.slot);
    SetItemText(setup, 1100, bare);
    Post(sheet, 12325);
    ASSERT_TRUE(WaitFor([&] { return CurrentPage(sheet) != setup; }, 10000));
    HWND run = CurrentPage(sheet);
    Post(sheet, 12325);
    HWND box = r.program.WaitBox();
    ASSERT_TRUE(box);
    std::string text = BoxText(box);
    EXPECT_EQ(0u, text.find(c.message)) << text;
    if (c.slot == 4) {
      EXPECT_NE(std::string::npos, text.find("File is read-only")) << text;
    }
    Post(box, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box); }, 5000));
    EXPECT_EQ(run, CurrentPage(sheet)) << "the sheet stays on the run page";
    EXPECT_FALSE(FileExists(r.program.Folder() + "\\winape\\winape32.report"));
    ::SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
    Post(sheet, IDCANCEL);
    EXPECT_EQ(0, r.program.WaitExit());
  }
}

namespace {

// The CPC's text on an emulator's window as shown on the screen: cells of 8 x 8 pixels of the
// firmware's bright yellow pen matched against the character set of the OS ROM (at &3800 of
// cpc6128.rom), at one or two screen pixels per CPC pixel and per line.
bool ScreenShows(HWND window, const std::string& text) {
  static const std::string rom = ReadFile(WinPath(ROAD_ROMS "/cpc6128.rom"));
  RECT r;
  if (rom.size() < 0x4000 || text.empty() || !::GetClientRect(window, &r) || r.right <= 0 || r.bottom <= 0)
    return false;
  const int w = r.right, h = r.bottom;
  POINT origin = {0, 0};
  ::ClientToScreen(window, &origin);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<unsigned char> ink;
  if (dib && bits) {
    HGDIOBJ old = ::SelectObject(mem, dib);
    if (::BitBlt(mem, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY)) {
      ::GdiFlush();
      const unsigned* p = static_cast<const unsigned*>(bits);
      ink.resize((size_t)w * h);
      for (size_t i = 0; i < ink.size(); i++) {
        const unsigned red = (p[i] >> 16) & 255, green = (p[i] >> 8) & 255, blue = p[i] & 255;
        ink[i] = red > 0x80 && green > 0x80 && blue < 0x80;
      }
    }
    ::SelectObject(mem, old);
  }
  if (dib) ::DeleteObject(dib);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  if (ink.empty()) return false;
  auto cell = [&](int x, int y, int pw, int ls, unsigned char ch) {
    if (x + 8 * pw > w || y + 8 * ls > h) return false;
    for (int row = 0; row < 8; row++) {
      unsigned char byte = 0;
      for (int b = 0; b < 8; b++)
        if (ink[(size_t)(y + row * ls) * w + x + b * pw]) byte |= (unsigned char)(0x80 >> b);
      if (byte != (unsigned char)rom[0x3800 + ch * 8 + row]) return false;
    }
    return true;
  };
  for (int pw = 1; pw <= 2; pw++)
    for (int ls = 1; ls <= 2; ls++)
      for (int y = 0; y + 8 * ls <= h; y++)
        for (int x = 0; x + 8 * pw * (int)text.size() <= w; x++) {
          size_t i = 0;
          while (i < text.size() && cell(x + (int)i * 8 * pw, y, pw, ls, (unsigned char)text[i])) i++;
          if (i == text.size()) return true;
        }
  return false;
}

}  // namespace

TEST(RoadBuiltIn, OrvaneRunsInProcessFromTheRunFilePage) {
  if (!FileExists(WinPath(ROAD_ROMS "/cpc6128.rom"))) GTEST_SKIP() << "no ROM images in " << ROAD_ROMS;
  Road r("orvane");
  ASSERT_TRUE(r.Start("\"" + Collection() + "\""));
  HWND sheet = WaitSheet(r.program);
  ASSERT_TRUE(sheet);
  HWND setup = CurrentPage(sheet);
  Click(setup, 1177);
  Post(sheet, 12325);
  ASSERT_TRUE(WaitFor([&] { return TitleHas(sheet, "Drive A: ["); }, 10000)) << Text(sheet);
  HWND list = PageList(sheet);
  PostKey(list, VK_DOWN);
  ASSERT_TRUE(WaitFor([&] { return ListSelected(list) == 1; }, 5000));
  Post(sheet, 12325);
  // The run-file page: the runnable files and the startup command of the first one.
  ASSERT_TRUE(WaitFor([&] { return TitleHas(sheet, "- Zorblax"); }, 10000)) << Text(sheet);
  HWND page = CurrentPage(sheet);
  HWND files = ::GetDlgItem(page, 1000);
  ASSERT_TRUE(files);
  EXPECT_EQ(2, (int)::SendMessageA(files, LB_GETCOUNT, 0, 0));
  EXPECT_EQ("RUN\"GAME", ItemText(page, 1001));
  EXPECT_EQ("Zorblax &files:", ItemText(page, 1020));
  Shot(sheet, "road-run-file");
  Post(sheet, 12325);
  // The emulator's own window in tarnbox's process; the sheet hidden meanwhile.
  HWND emulator = r.program.WaitWindow([&](HWND h) { return h != sheet && !IsMessageBox(h); }, 20000);
  ASSERT_TRUE(emulator) << "no emulator window";
  EXPECT_FALSE(::IsWindowVisible(sheet));
  // The emulator types the startup command itself; the game prints its line.
  EXPECT_TRUE(WaitFor([&] { return ScreenShows(emulator, "HELLO"); }, 60000)) << "the game did not run";
  for (HWND box : r.program.Dialogs()) {
    ADD_FAILURE() << "message while the emulator runs: " << BoxText(box) << " (" << Text(box) << ")";
    Post(box, IDOK);
  }
  Shot(emulator, "road-orvane");
  ::PostMessageA(emulator, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(sheet) != FALSE; }, 15000));
  EXPECT_TRUE(WaitFor([&] { return TitleHas(sheet, "Drive A: ["); }, 5000)) << Text(sheet);
  Post(sheet, IDCANCEL);
  EXPECT_EQ(0, r.program.WaitExit());
}

namespace {

// The text of a PNG file's tEXt chunk of that keyword; "<none>" without one.
std::string PngText(const std::string& png, const std::string& keyword) {
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const size_t length = ((size_t)(unsigned char)png[at] << 24) | ((size_t)(unsigned char)png[at + 1] << 16) |
                          ((size_t)(unsigned char)png[at + 2] << 8) | (size_t)(unsigned char)png[at + 3];
    if (at + 12 + length > png.size()) break;
    const std::string type = png.substr(at + 4, 4), data = png.substr(at + 8, length);
    if (type == "tEXt" && data.compare(0, keyword.size() + 1, keyword + std::string(1, '\0')) == 0)
      return data.substr(keyword.size() + 1);
    at += 12 + length;
  }
  return "<none>";
}

}  // namespace

// A screenshot author set on the emulator's settings page reaches the emulator at once: the
// PNG screenshot of the same run carries it.
TEST(RoadBuiltIn, OrvaneScreenshotCarriesTheAuthorJustSet) {
  if (!FileExists(WinPath(ROAD_ROMS "/cpc6128.rom"))) GTEST_SKIP() << "no ROM images in " << ROAD_ROMS;
  Road r("orvane-author");
  ASSERT_TRUE(r.Start(""));
  HWND sheet = WaitSheet(r.program);
  ASSERT_TRUE(sheet);
  HWND setup = CurrentPage(sheet);
  SetItemText(setup, 1100, Fixtures() + "\\bare.dsk");
  HWND dialog = OpenOrvaneSettings(r.program, sheet);
  ASSERT_TRUE(dialog);
  HWND page = CurrentPage(dialog);
  if (::IsDlgButtonChecked(page, 1011) != BST_CHECKED) Click(page, 1011);
  SetItemText(page, 1001, r.program.Folder());
  SetItemText(page, 1028, "Driven Author");
  Post(dialog, 12325);  // OK, the sheet's Finish
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(dialog); }, 5000)) << "the settings sheet stays";
  for (int press = 0; press < 2; press++) {
    HWND before = CurrentPage(sheet);
    Post(sheet, 12325);
    if (press == 0) {
      ASSERT_TRUE(WaitFor([&] { return CurrentPage(sheet) != before; }, 10000));
    }
  }
  HWND emulator = r.program.WaitWindow([&](HWND h) { return h != sheet && !IsMessageBox(h) && !IsSheet(h); }, 20000);
  ASSERT_TRUE(emulator) << "no emulator window";
  ::Sleep(1000);
  const std::string shot = r.program.Folder() + "\\author.png";
  ::PostMessageA(emulator, WM_COMMAND, 40057, 0);
  HWND save = r.program.WaitDialog("Save Screen Snapshot As", 10000);
  ASSERT_TRUE(save) << "no save dialog";
  SetItemText(save, 1148, shot);
  Post(save, IDOK);
  EXPECT_TRUE(WaitFor([&] { return FileExists(shot) && ReadFile(shot).size() > 100; }, 10000)) << "no screenshot";
  ::Sleep(300);
  EXPECT_EQ("Driven Author", PngText(ReadFile(shot), "Author"));
  ::PostMessageA(emulator, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(sheet) != FALSE; }, 15000));
  Post(sheet, IDCANCEL);
  EXPECT_EQ(0, r.program.WaitExit());
}

namespace {

const char kSolvindCaption[] = "Solvind32 v4.1.0";

// Pixels of a window's client area as shown on the screen, counted by how they look: the
// firmware's start-up screen is blue paper and border with bright yellow text.
struct ScreenColours {
  int blue = 0, yellow = 0, total = 0;
};

ScreenColours ClientColours(HWND window) {
  ScreenColours out;
  RECT r;
  if (!::GetClientRect(window, &r) || r.right <= 0 || r.bottom <= 0) return out;
  POINT origin = {0, 0};
  ::ClientToScreen(window, &origin);
  HDC screen = ::GetDC(nullptr);
  for (int y = 0; y < r.bottom; y += 2)
    for (int x = 0; x < r.right; x += 2) {
      COLORREF c = ::GetPixel(screen, origin.x + x, origin.y + y);
      if (c == CLR_INVALID) continue;
      const int red = GetRValue(c), green = GetGValue(c), blue = GetBValue(c);
      ++out.total;
      if (blue >= 64 && red < 48 && green < 48) ++out.blue;
      if (red >= 160 && green >= 160 && blue < 96) ++out.yellow;
    }
  ::ReleaseDC(nullptr, screen);
  return out;
}

// Waits until the emulator's window shows the start-up screen: mostly blue, with text.
bool WaitStartupScreen(HWND window, ScreenColours* seen) {
  return WaitFor(
      [&] {
        *seen = ClientColours(window);
        return seen->total > 0 && seen->blue * 2 > seen->total && seen->yellow > 20;
      },
      20000);
}

// Posts a key press (down and up) with its scan code in the message, as the keyboard gives it.
void PostSystemKey(HWND h, UINT vk, bool system) {
  const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyA(vk, 0)) << 16;
  ::PostMessageA(h, system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 1 | scan);
  ::Sleep(100);
  ::PostMessageA(h, system ? WM_SYSKEYUP : WM_KEYUP, vk, 1 | scan | (LPARAM(3) << 30));
}

// Types CPC keys as a PC keyboard gives them: letters, '"' as Shift+2, '\n' as Return, '\b' as
// Backspace (the CPC's DEL).
void TypeKeys(HWND h, const std::string& line) {
  for (char c : line) {
    const bool quote = c == '"';
    const UINT vk = quote ? '2'
                    : c == '\n' ? VK_RETURN
                    : c == '\b' ? VK_BACK
                                : static_cast<UINT>(::toupper(static_cast<unsigned char>(c)));
    const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyA(vk, 0)) << 16;
    if (quote) ::PostMessageA(h, WM_KEYDOWN, VK_SHIFT, 1 | (LPARAM(0x2A) << 16));
    ::PostMessageA(h, WM_KEYDOWN, vk, 1 | scan);
    ::Sleep(100);
    ::PostMessageA(h, WM_KEYUP, vk, 1 | scan | (LPARAM(3) << 30));
    if (quote) ::PostMessageA(h, WM_KEYUP, VK_SHIFT, 1 | (LPARAM(0x2A) << 16) | (LPARAM(3) << 30));
    ::Sleep(100);
  }
}

// A visible top-level window with this caption in any process but tarnbox's own.
struct FindOther {
  DWORD tarnbox;
  const char* caption;
  HWND found;
};

BOOL CALLBACK FindOtherProc(HWND h, LPARAM lp) {
  FindOther* f = reinterpret_cast<FindOther*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  if (pid == f->tarnbox || !::IsWindowVisible(h) || Text(h) != f->caption) return TRUE;
  f->found = h;
  return FALSE;
}

HWND OtherProcessWindow(DWORD tarnbox, const char* caption) {
  FindOther find = {tarnbox, caption, nullptr};
  ::EnumWindows(FindOtherProc, reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// From the Setup page with the collection on drive A to the run page of Zorblax, for the
// emulator of a slot; the sheet is then one Go away from the emulator.
void ToZorblaxRunPage(HWND sheet, int slot) {
  HWND setup = CurrentPage(sheet);
  Click(setup, 1170 + slot);
  Post(sheet, 12325);
  ASSERT_TRUE(WaitFor([&] { return TitleHas(sheet, "Drive A: ["); }, 10000)) << Text(sheet);
  HWND list = PageList(sheet);
  PostKey(list, VK_DOWN);
  ASSERT_TRUE(WaitFor([&] { return ListSelected(list) == 1; }, 5000));
  Post(sheet, 12325);
  ASSERT_TRUE(WaitFor([&] { return TitleHas(sheet, "- Zorblax"); }, 10000)) << Text(sheet);
}

}  // namespace

TEST(RoadBuiltIn, SolvindRunsInProcessWithTheGamesDisk) {
  if (!FileExists(WinPath(ROAD_ROMS "/cpc6128.rom"))) GTEST_SKIP() << "no ROM images in " << ROAD_ROMS;
  Road r("solvind-builtin");
  ASSERT_TRUE(r.Start("\"" + Collection() + "\""));
  HWND sheet = WaitSheet(r.program);
  ASSERT_TRUE(sheet);
  ToZorblaxRunPage(sheet, 6);
  if (HasFatalFailure()) return;
  const std::string work = r.program.WorkFolder();
  Post(sheet, 12325);
  // Solvind32's SDL window in tarnbox's own process, the sheet hidden meanwhile.
  HWND emulator = r.program.WaitWindow([&](HWND h) { return Text(h) == kSolvindCaption; }, 20000);
  ASSERT_TRUE(emulator) << "no Solvind32 window";
  EXPECT_FALSE(::IsWindowVisible(sheet));
  ScreenColours seen;
  EXPECT_TRUE(WaitStartupScreen(emulator, &seen))
      << "blue " << seen.blue << " yellow " << seen.yellow << " of " << seen.total;
  for (HWND box : r.program.Dialogs()) {
    ADD_FAILURE() << "message while the emulator runs: " << BoxText(box);
    Post(box, IDOK);
  }
  // '"' typed as Shift+2 reaches the CPC: the line echoes with its quotes and prints ok.  When
  // another test's window takes the focus, SDL lets go of the keys held, Shift too: a line that
  // did not come out as typed is rubbed out and typed again.
  bool typed = false;
  for (int attempt = 0; attempt < 3 && !typed; ++attempt) {
    TypeKeys(emulator, "print\"ok\"");
    typed = WaitFor([&] { return ScreenShows(emulator, "print\"ok\""); }, 10000);
    TypeKeys(emulator, typed ? "\n" : "\b\b\b\b\b\b\b\b\b\b\b");
  }
  EXPECT_TRUE(typed) << "no quotes typed";
  Shot(emulator, "road-solvind-builtin");
  // The drive went to the emulator's settings, folder and file apart.
  const std::string file_key = std::string(kProfile) + "\\Solvind32\\file";
  std::string folder, file;
  EXPECT_TRUE(RegString(file_key, "drvA_path", &folder));
  EXPECT_TRUE(RegString(file_key, "drvA_file", &file));
  EXPECT_EQ(work + "\\", folder);
  EXPECT_EQ("Zorblax 1.dsk", file);
  // F10 leaves the emulator; the sheet comes back on the game list.
  PostSystemKey(emulator, VK_F10, true);
  ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(sheet) != FALSE; }, 15000));
  EXPECT_FALSE(::IsWindow(emulator));
  EXPECT_TRUE(WaitFor([&] { return TitleHas(sheet, "Drive A: ["); }, 5000)) << Text(sheet);
  Post(sheet, IDCANCEL);
  EXPECT_EQ(0, r.program.WaitExit());
}

TEST(RoadExternal, SolvindRunsAsItsOwnProgram) {
  if (!FileExists(WinPath(ROAD_ROMS "/cpc6128.rom"))) GTEST_SKIP() << "no ROM images in " << ROAD_ROMS;
  Road r("solvind-external");
  // The installed copy in its own folder with its settings file: a window, 32 bits, AMSDOS.
  const std::string folder = r.program.Folder() + "\\solvind";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA(WinPath(SOLVIND32_EXE).c_str(), (folder + "\\solvind32.exe").c_str(), FALSE));
  const std::string cfg = folder + "\\solv32.cfg";
  ASSERT_TRUE(WriteFile(cfg, "[video]\r\nscr_window=1\r\nscr_bpp=32\r\n[rom]\r\nslot07=<amsdos.rom>\r\n"));
  ASSERT_TRUE(r.Start("\"" + Collection() + "\""));
  HWND sheet = WaitSheet(r.program);
  ASSERT_TRUE(sheet);
  ToZorblaxRunPage(sheet, 1);
  if (HasFatalFailure()) return;
  const std::string work = r.program.WorkFolder();
  Post(sheet, 12325);
  HWND emulator = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (emulator = OtherProcessWindow(r.program.Pid(), kSolvindCaption)) != nullptr; }, 20000))
      << "no Solvind32 window";
  EXPECT_FALSE(::IsWindowVisible(sheet)) << "the sheet stays hidden while the program runs";
  // The drive was written into the program's settings file before the start.
  const std::string settings = ReadFile(cfg);
  EXPECT_NE(std::string::npos, settings.find("drvA_path=" + work + "\\")) << settings;
  EXPECT_NE(std::string::npos, settings.find("drvA_file=Zorblax 1.dsk")) << settings;
  ScreenColours seen;
  EXPECT_TRUE(WaitStartupScreen(emulator, &seen))
      << "blue " << seen.blue << " yellow " << seen.yellow << " of " << seen.total;
  Shot(emulator, "road-solvind-external");
  ::PostMessageA(emulator, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(sheet) != FALSE; }, 15000));
  EXPECT_TRUE(WaitFor([&] { return TitleHas(sheet, "Drive A: ["); }, 5000)) << Text(sheet);
  Post(sheet, IDCANCEL);
  EXPECT_EQ(0, r.program.WaitExit());
}

TEST(RoadExternal, OrvaneRunsAsItsOwnProgram) {
  if (!FileExists(WinPath(ROAD_ROMS "/cpc6128.rom"))) GTEST_SKIP() << "no ROM images in " << ROAD_ROMS;
  const char kOrvaneKey[] = "Software\\Orvane";
  ::RegDeleteTreeA(HKEY_CURRENT_USER, kOrvaneKey);
  Road r("orvane-external");
  // The installed copy in its own folder; its settings are the emulator's own registry key.
  const std::string folder = r.program.Folder() + "\\orvane";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA(WinPath(ORVANE_EXE).c_str(), (folder + "\\orvane.exe").c_str(), FALSE));
  ASSERT_TRUE(r.Start("\"" + Collection() + "\""));
  HWND sheet = WaitSheet(r.program);
  ASSERT_TRUE(sheet);
  ToZorblaxRunPage(sheet, 0);
  if (HasFatalFailure()) return;
  const std::string work = r.program.WorkFolder();
  Post(sheet, 12325);
  HWND emulator = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (emulator = OtherProcessWindow(r.program.Pid(), "Orvane")) != nullptr; }, 20000))
      << "no Orvane window";
  EXPECT_FALSE(::IsWindowVisible(sheet)) << "the sheet stays hidden while the program runs";
  // The drive went to the program's settings before the start; the program reads it there.
  std::string drive;
  EXPECT_TRUE(RegString(kOrvaneKey, "sDriveADiskImage", &drive));
  EXPECT_EQ(work + "\\Zorblax 1.dsk", drive);
  EXPECT_TRUE(WaitFor([&] { return ScreenShows(emulator, "Ready"); }, 30000)) << "no start-up screen";
  Shot(emulator, "road-orvane-external");
  ::PostMessageA(emulator, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(sheet) != FALSE; }, 15000));
  // The program saves what its drive held at the end: the image loaded (a drive left empty
  // saves "").
  drive.clear();
  EXPECT_TRUE(RegString(kOrvaneKey, "sDriveADiskImage", &drive));
  EXPECT_EQ(work + "\\Zorblax 1.dsk", drive);
  EXPECT_TRUE(WaitFor([&] { return TitleHas(sheet, "Drive A: ["); }, 5000)) << Text(sheet);
  Post(sheet, IDCANCEL);
  EXPECT_EQ(0, r.program.WaitExit());
  ::RegDeleteTreeA(HKEY_CURRENT_USER, kOrvaneKey);
}

// The run command's folder (laid out by tools/run-folder.sh before this test) from a first
// start, no settings anywhere: the Orvane, Solvind32 and Vexmoor slots' default paths name the
// programs the build made, and Go on the run page starts each of them with the game's disk.
TEST(RoadFirstStart, EachBuiltEmulatorRunsFromItsDefaultPath) {
  if (!FileExists(WinPath(ROAD_ROMS "/cpc6128.rom"))) GTEST_SKIP() << "no ROM images in " << ROAD_ROMS;
  const std::string folder = WinPath(RUN_FOLDER_FIRST_START);
  ASSERT_TRUE(FileExists(folder + "\\tarnbox.exe")) << "the run folder was not laid out";
  const struct {
    int slot, field;  // the slot and its program field
    const char* caption;
    const char* program;
    bool ready;  // the start-up screen is read as text ("Ready"), else judged by its colours
  } rows[] = {{0, 1130, "Orvane", "orvane\\orvane.exe", true},
              {1, 1131, kSolvindCaption, "solvind\\solvind32.exe", false},
              {3, 1133, "Vexmoor 1.40 for WIN32", "vexmoor\\vexmoor95.exe", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.program);
    ClearSettings();
    ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Orvane");
    ::DeleteFileA((folder + "\\tarnbox.ini").c_str());
    ::DeleteFileA((folder + "\\solvind\\solv32.cfg").c_str());
    Program program(folder);
    ASSERT_TRUE(program.Start("\"" + Collection() + "\""));
    HWND sheet = WaitSheet(program);
    ASSERT_TRUE(sheet);
    HWND setup = CurrentPage(sheet);
    EXPECT_EQ(folder + "\\" + row.program, ItemText(setup, row.field)) << "the slot's default path";
    ToZorblaxRunPage(sheet, row.slot);
    if (HasFatalFailure()) return;
    Post(sheet, 12325);
    HWND emulator = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (emulator = OtherProcessWindow(program.Pid(), row.caption)) != nullptr; }, 30000))
        << "no window of " << row.program;
    if (row.ready) {
      EXPECT_TRUE(WaitFor([&] { return ScreenShows(emulator, "Ready"); }, 30000)) << "no start-up screen";
    } else {
      ScreenColours seen;
      EXPECT_TRUE(WaitStartupScreen(emulator, &seen))
          << "blue " << seen.blue << " yellow " << seen.yellow << " of " << seen.total;
    }
    Shot(emulator, (std::string("road-first-start-") + std::to_string(row.slot)).c_str());
    ::PostMessageA(emulator, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(sheet) != FALSE; }, 15000));
    EXPECT_TRUE(WaitFor([&] { return TitleHas(sheet, "Drive A: ["); }, 5000)) << Text(sheet);
    Post(sheet, IDCANCEL);
    EXPECT_EQ(0, program.WaitExit());
  }
  ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Orvane");
}

// The output folder on a full drive (tools/full-drive.sh mounts one): the built-in disk, which
// is not there yet, cannot be written; the message names it, no emulator starts and no image
// is left there (the next run would take one found there as the user's, as it is).
TEST(RoadFullDrive, ABuiltinDiskThatCannotBeWrittenStartsNothing) {
  const std::string drive = full_drive_folder();
  if (drive.empty()) GTEST_SKIP() << "no full drive (run through tools/full-drive.sh)";
  const std::string image = drive + "\\TARNBOX.dsk";
  ::DeleteFileA(image.c_str());
  fill_drive(drive);
  Road r("full-drive");
  // The images go to the output folder on that drive, not to the work folder.
  UseOutputFolder(drive);
  ASSERT_TRUE(r.Start(""));
  HWND sheet = WaitSheet(r.program);
  ASSERT_TRUE(sheet);
  HWND setup = CurrentPage(sheet);
  Click(setup, 1172);  // CPCEMU
  if (!::IsDlgButtonChecked(setup, 1020)) Click(setup, 1020);
  SetItemText(setup, 1100, "<tarnbox>");
  Post(sheet, 12325);
  HWND box = r.program.WaitBox();
  ASSERT_TRUE(box);
  EXPECT_EQ("Failed to write " + image, BoxText(box));
  Shot(box, "road-full-drive");
  Post(box, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box); }, 5000));
  box = r.program.WaitBox();
  ASSERT_TRUE(box);
  EXPECT_EQ("Failed to open <tarnbox>", BoxText(box));
  Post(box, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box); }, 5000));
  EXPECT_EQ(setup, CurrentPage(sheet)) << "the Setup page stays";
  EXPECT_FALSE(FileExists(r.program.Folder() + "\\cpcemu\\cpcemu.report")) << "an emulator started";
  EXPECT_FALSE(FileExists(image)) << "a part of the image left in the output folder";
  Post(sheet, IDCANCEL);
  EXPECT_EQ(0, r.program.WaitExit());
}

// A file made during the run and kept on a drive that is full: the save fails, says why and asks
// again, and the file is then kept elsewhere, whole; nothing is left on the full drive.
TEST(RoadFullDrive, AFileKeptOnAFullDriveIsAskedAboutAgain) {
  const std::string drive = full_drive_folder();
  if (drive.empty()) GTEST_SKIP() << "no full drive (run through tools/full-drive.sh)";
  fill_drive(drive);
  Road r("full-drive-keep");
  HWND sheet = nullptr;
  RunMaking(r, "BLANK.DSK", &sheet);
  ASSERT_TRUE(sheet);
  const std::string path = r.program.WorkFolder() + "\\BLANK.DSK";
  const std::string full = drive + "\\BLANK.DSK", kept = r.program.Folder() + "\\kept BLANK.DSK";
  EXPECT_EQ(0u, AnswerBox(r.program, IDYES).find("The file\n" + path + "\nwas made during the run."));
  HWND save = r.program.WaitDialog("Keep Disk Image As", 10000);
  ASSERT_TRUE(save) << "no Save dialog";
  SetItemText(save, 1148, full);
  Post(save, IDOK);
  const std::string failed = AnswerBox(r.program, IDYES, "road-full-drive-keep");
  const std::string lead = "Failed to save\n" + full + "\n";
  const std::string tail = "\n\n" + NotKept("The disk image", path) + "\n\nDo you want to keep it under another name?";
  EXPECT_EQ(0u, failed.find(lead)) << failed;
  ASSERT_GT(failed.size(), lead.size() + tail.size()) << "no reason given: " << failed;
  EXPECT_EQ(tail, failed.substr(failed.size() - tail.size())) << failed;
  save = r.program.WaitDialog("Keep Disk Image As", 10000);
  ASSERT_TRUE(save) << "no Save dialog after the failed save";
  SetItemText(save, 1148, kept);
  Post(save, IDOK);
  ASSERT_TRUE(WaitFor([&] { return FileExists(kept); }, 10000)) << "nothing kept";
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(save); }, 10000));
  Post(sheet, IDCANCEL);
  EXPECT_EQ(0, r.program.WaitExit());
  EXPECT_EQ("made by the emulator: BLANK.DSK", ReadFile(kept));
  EXPECT_FALSE(FileExists(full));
  for (const std::string& f : ListFiles(drive))
    EXPECT_TRUE(f.find(".tmp") == std::string::npos) << "a scratch file left on the full drive: " << f;
}
