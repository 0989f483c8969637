// The application object and the emulator settings pages inside a test program: the command
// line parser's table of cases, the version folder, the end after a too old common-controls
// library, and the pages against a recording driver row put into emu_drivers (and the real
// WinAPE driver over an ini file).  Windows are real; scripts run on a thread timer, so they go
// on inside nested modal loops.  Screenshots of the pages are kept in the build folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "afx_test_util.h"
#include "afxres.h"
#include "app.h"
#include "app_test_util.h"
#include "basic_lister.h"
#include "dbkit.h"
#include "emu_pages.h"
#include "main_sheet.h"
#include "profile_store.h"
#include "resource.h"
#include "uihelpers.h"
#include "work_copies.h"
#ifdef TARNBOX_HAVE_ORVANE_DRIVERS
#include "orvane_win.h"
#endif

// Runs the application object and its pages inside one test process, with the static application
// object standing where app_main.cpp puts the real one. A page test first calls UseRecorder, which
// empties g_rec and puts the recording row into two driver slots, then works on a page and
// compares the calls left in g_rec. A test with windows hands RunScript a list of steps and a body
// that blocks in a modal loop; the timer runs the steps from inside that loop, and the last step
// must close the window so that the body returns. Message texts are read from theApp.boxes, which
// outlives a test, so tests that count boxes clear it first.
static CRecordingApp theApp;

namespace {

// The program's own profile folder comes from version_folder, for example V01.00.00 for version
// 1.3, so major number 99 keeps the settings written by these tests apart from those of real
// releases.
const char kTestProfile[] = "V99.00.00";

// The test program's main does not go through AfxWinMain, so the library start-up is done here,
// before the first test runs. The registry profile is named here too, because tests open section
// keys without a completed InitInstance, which would otherwise name it.
struct AppEnvironment : ::testing::Environment {
  void SetUp() override {
    AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW);
    SetRegistryKeyAndProfile(&theApp, "Dadavari", kTestProfile);
  }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// GetTempPathA returns a path that ends in a backslash, so the folder name is appended directly.
// Creating a folder that already exists simply fails, which is harmless. Nothing removes the
// folder, so a test has to delete or overwrite what an earlier run left. Temp("") gives the folder
// itself with a trailing backslash.
std::string Temp(const char* name) {
  char t[MAX_PATH];
  ::GetTempPathA(sizeof(t), t);
  std::string folder = std::string(t) + "tarnbox_app_test";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\" + name;
}

// Opened in binary mode so that \r\n reaches the ini tests as it stands in the file. A file that
// cannot be opened gives an empty string, the same result as an empty file.
std::string Slurp(const std::string& path) {
  std::string s;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return s;
  char b[4096];
  size_t n;
  while ((n = fread(b, 1, sizeof(b), f)) > 0) s.append(b, n);
  fclose(f);
  return s;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the expression so that the file is closed even after a short write. Its
  // result counts because buffered bytes may reach the disk only at that point.
  return fclose(f) == 0 && ok;
}

// ---------------------------------------------------------------------------------------------
// A driver row that records its calls.

struct Recorder {
  // Filled by the set functions alone, one text per call made of the operation and its arguments,
  // such as "set_drive 0 A.dsk". Reads leave no trace, so a page may query the driver without
  // disturbing the expected list.
  std::vector<std::string> calls;
  int video = 1;
  int fullscreen = 1;
  std::string roms[16];
  std::string folder3 = "";
  // Makes RecSetDrive answer 0; the refused call is still recorded.
  bool refuse_drive = false;
} g_rec;

// Declared ahead because the table below needs its address, while its body needs the address of
// the table.
emu_instance* RecCreate(const char*);
int RecGetName(emu_instance*, char* b, int n) { return snprintf(b, n, "Recorder"); }
// Slots 0 to 15 exist and others answer 0. A null buffer asks just whether the slot exists, so it
// answers 1 and writes nothing. lstrcpynA cuts a long path to n - 1 characters and terminates it.
int RecGetRom(emu_instance*, int slot, char* b, int n) {
  if (slot < 0 || slot > 15) return 0;
  if (!b) return 1;
  lstrcpynA(b, g_rec.roms[slot].c_str(), n);
  return 1;
}
// The call is recorded before the range check, so a slot outside 0 to 15 would still show up in
// the list. Unlike the folder and video setters, this one stores its value, and a later RecGetRom
// reads it back.
int RecSetRom(emu_instance*, int slot, const char* p) {
  g_rec.calls.push_back("set_rom " + std::to_string(slot) + " " + p);
  if (slot >= 0 && slot < 16) g_rec.roms[slot] = p;
  return 1;
}
int RecGetFolder(emu_instance*, int kind, char* b, int n) {
  if (kind != 3) return 0;
  lstrcpynA(b, g_rec.folder3.c_str(), n);
  return 1;
}
// Records the folder without storing it: folder3 keeps the value the test gave it, whatever a page
// applies.
int RecSetFolder(emu_instance*, int kind, const char* p) {
  g_rec.calls.push_back("set_folder " + std::to_string(kind) + " " + p);
  return 1;
}
int RecGetVideo(emu_instance*, int* mode) {
  *mode = g_rec.video;
  return 1;
}
int RecSetVideo(emu_instance*, int mode) {
  g_rec.calls.push_back("set_video_mode " + std::to_string(mode));
  return 1;
}
int RecGetFull(emu_instance*) { return g_rec.fullscreen; }
int RecSetFull(emu_instance*, int f) {
  g_rec.calls.push_back("set_fullscreen " + std::to_string(f));
  return 1;
}
int RecSetDrive(emu_instance*, int d, const char* p) {
  g_rec.calls.push_back("set_drive " + std::to_string(d) + " " + p);
  return g_rec.refuse_drive ? 0 : 1;
}
// The initialiser is positional, so the entries must stay in the order of emu_driver's fields. A
// null entry marks an operation this driver does not offer.
const emu_driver kRecorder = {RecCreate,  nullptr,      nullptr,      nullptr,     RecSetDrive, RecGetRom,
                              RecSetRom,  RecGetName,   nullptr,      RecGetFolder, RecSetFolder, RecGetVideo,
                              RecSetVideo, RecGetFull,  RecSetFull,   nullptr};
// calloc leaves the other fields of the instance zero; the driver pointer is what leads calls on
// this instance back to the table above.
emu_instance* RecCreate(const char*) {
  emu_instance* i = (emu_instance*)calloc(1, sizeof(emu_instance));
  i->driver = &kRecorder;
  return i;
}

// The recorder in the built-in slots, the frontend's own drivers in theirs.
void UseRecorder() {
  // The whole table is filled first and the two built-in slots are replaced afterwards. The other
  // slots keep their real drivers, which is why the WinAPE tests can work on real ini files.
  init_emulator_drivers();
  emu_drivers[EMU_SLOT_SOLVIND_BUILTIN] = &kRecorder;
  emu_drivers[EMU_SLOT_ORVANE_BUILTIN] = &kRecorder;
  // A fresh Recorder drops the calls, ROM paths and refusal flag of the previous test. The
  // emu_drivers entries themselves stay replaced after the test ends.
  g_rec = Recorder();
}

// ---------------------------------------------------------------------------------------------
// Scripts: steps run from a thread timer, each until it answers true; a step may wait for a
// window.  After the time limit every dialog of the thread is cancelled.

struct Script {
  std::vector<std::function<bool()>> steps;
  // Index of the step to run next, and so also the number of steps finished. RunScript compares it
  // with the size of the list at the end.
  size_t next = 0;
  DWORD start = 0;
  bool timedOut = false;
};
// A timer procedure gets no pointer of the caller's, so the running script is passed through this
// global. It is null outside RunScript, and ScriptTimer then does nothing.
Script* g_script;

// "#32770" is the window class of standard dialogs, property sheets included. The Cancel press is
// posted rather than sent, so no dialog closes while the thread's windows are still being
// enumerated.
BOOL CALLBACK CancelEach(HWND h, LPARAM) {
  char c[64];
  ::GetClassNameA(h, c, sizeof(c));
  if (strcmp(c, "#32770") == 0 && ::IsWindowVisible(h)) ::PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)::GetDlgItem(h, IDCANCEL));
  return TRUE;
}

// Called whenever a message loop of this thread dispatches the timer, nested modal loops included.
// One tick runs at most one step, and a step that answers false is tried again on the next tick.
// The index rises after the step has returned, so a step must not itself sit in a modal loop: the
// next tick would run the same step again inside it. That is why presses that open a dialog are
// posted.
void CALLBACK ScriptTimer(HWND, UINT, UINT_PTR, DWORD) {
  Script* s = g_script;
  if (!s) return;
  // The unsigned difference stays right when the tick count wraps: a start of 0xFFFFFF00 and a
  // present value of 0x100 give 0x200, or 512 ms. Past 20 seconds no further step runs, and later
  // ticks go on cancelling, which also closes dialogs nested one inside another.
  if (::GetTickCount() - s->start > 20000) {
    s->timedOut = true;
    ::EnumThreadWindows(::GetCurrentThreadId(), CancelEach, 0);
    return;
  }
  if (s->next < s->steps.size() && s->steps[s->next]()) s->next++;
}

// Runs body (which shows something modal) with the script's timer going.
void RunScript(Script& s, const std::function<void()>& body) {
  s.start = ::GetTickCount();
  g_script = &s;
  // With no window the system chooses the timer id, which has to be kept for KillTimer. A tick
  // every 40 ms allows about 500 attempts before the time limit.
  UINT_PTR timer = ::SetTimer(nullptr, 0, 40, ScriptTimer);
  body();
  ::KillTimer(nullptr, timer);
  g_script = nullptr;
  EXPECT_FALSE(s.timedOut) << "script stopped at step " << s.next;
  // Catches a body that returned early, for instance because its window closed by itself, with
  // steps still waiting. The timeout check above would not notice that.
  EXPECT_EQ(s.steps.size(), s.next);
}

struct FindTitle {
  std::string prefix;
  HWND found;
};
// Hidden windows are passed over. Enumeration goes on after a match, so when several titles fit,
// the window enumerated last is the one returned.
BOOL CALLBACK FindEach(HWND h, LPARAM lp) {
  FindTitle* f = (FindTitle*)lp;
  if (!::IsWindowVisible(h)) return TRUE;
  char t[256];
  ::GetWindowTextA(h, t, sizeof(t));
  // Compares the beginning of the title: "Options" matches "Options" and "Options - x", but a
  // title "Opt" is too short to match.
  if (std::string(t).compare(0, f->prefix.size(), f->prefix) == 0) f->found = h;
  return TRUE;
}
// Looks through the top-level windows of this thread and gives null when none fits. Steps use that
// null to wait for a window to appear or to see that it has gone.
HWND FindWindowTitled(const std::string& prefix) {
  FindTitle f = {prefix, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), FindEach, (LPARAM)&f);
  return f.found;
}

// A button press the way a click sends it (with the button's window, which sheets need to
// learn the result).
void PostButton(HWND dlg, int id) {
  ::PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dlg, id));
}

HWND ActivePage(HWND sheet) { return (HWND)::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0); }

// The picture is there to be looked at; no test compares it.
void Shot(HWND h, const char* name) { SaveWindowBitmap(h, (std::string(PAGES_OUT "/") + name).c_str()); }

}  // namespace

// ---------------------------------------------------------------------------------------------

TEST(AppCommandLine, ParametersSetFlagsOrStop) {
  // The texts come without their dash, as the library hands them to ParseParam. For "hx" the
  // letter h has already set the help flag when x ends the scan, so the flag stays 1 although the
  // option is refused. A second file name is refused because the library keeps the first and so
  // changes no field, and the "menu" after it is ignored because the stop flag is set. "Embedding"
  // sets none of the option flags but is accepted, since the library's own parser changes its
  // fields for it.
  struct Case {
    std::vector<std::pair<const char*, bool>> params;  // text, flag
    int help, tools, settings, menu, dunmere, max;
    const char* file;
    const char* message;  // null: none
  } cases[] = {
      {{{"TOOLS", true}}, 0, 1, 0, 0, 0, 0, "", nullptr},
      {{{"tools", true}}, 0, 1, 0, 0, 0, 0, "", nullptr},
      {{{"Tools", true}}, 0, 1, 0, 0, 0, 0, "", nullptr},
      {{{"?", true}}, 1, 0, 0, 0, 0, 0, "", nullptr},
      {{{"h", true}}, 1, 0, 0, 0, 0, 0, "", nullptr},
      {{{"H?H", true}}, 1, 0, 0, 0, 0, 0, "", nullptr},
      {{{"settings", true}, {"max", true}, {"Dunmere", true}}, 0, 0, 1, 0, 1, 1, "", nullptr},
      {{{"hx", true}}, 1, 0, 0, 0, 0, 0, "", "Bad command line option: -hx"},
      {{{"x", true}, {"tools", true}}, 0, 0, 0, 0, 0, 0, "", "Bad command line option: -x"},
      {{{"a.dsk", false}, {"b.dsk", false}, {"menu", true}}, 0, 0, 0, 0, 0, 0, "a.dsk",
       "Bad command line option: b.dsk"},
      {{{"C:\\Games\\coll.zip", false}, {"Embedding", true}}, 0, 0, 0, 0, 0, 0, "C:\\Games\\coll.zip", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params[0].first);
    theApp.boxes.clear();
    // Made anew for each case, because a set stop flag would make ParseParam ignore the parameters
    // of the cases that follow.
    CAppCommandLineInfo info;
    for (size_t i = 0; i < c.params.size(); i++)
      info.ParseParam(c.params[i].first, c.params[i].second, i + 1 == c.params.size());
    EXPECT_EQ(c.help, info.m_bHelp);
    EXPECT_EQ(c.tools, info.m_bTools);
    EXPECT_EQ(c.settings, info.m_bSettings);
    EXPECT_EQ(c.menu, info.m_bMenu);
    EXPECT_EQ(c.dunmere, info.m_bDunmere);
    EXPECT_EQ(c.max, info.m_bMax);
    EXPECT_STREQ(c.file, info.m_strFileName);
    EXPECT_EQ(c.message != nullptr, info.m_bStop != 0);
    if (c.message) {
      ASSERT_EQ(1u, theApp.boxes.size());
      EXPECT_EQ(c.message, theApp.boxes[0]);
    } else {
      EXPECT_TRUE(theApp.boxes.empty());
    }
  }
}

// The application's own commands: the sheet's Help and the browser's "Print Setup...".
TEST(AppCommands, HelpAndPrintSetupHaveHandlers) {
  for (UINT id : {(UINT)ID_HELP, (UINT)ID_FILE_PRINT_SETUP}) {
    AFX_CMDHANDLERINFO info;
    memset(&info, 0, sizeof info);
    // With a handler-info structure passed in, OnCmdMsg just looks the handler up and does not
    // call it, so neither the help pages nor a printer dialog opens here.
    EXPECT_TRUE(theApp.OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << id;
  }
}

TEST(AppVersion, MinorReleasesShareTheMajorFolder) {
  struct Case {
    WORD major, minor, build, revision;
    const char* folder;
  } cases[] = {{1, 3, 0, 0, "V01.00.00"}, {1, 7, 5, 2, "V01.00.00"}, {2, 0, 0, 0, "V02.00.00"}, {12, 99, 0, 0, "V12.00.00"}};
  for (const Case& c : cases) {
    VS_FIXEDFILEINFO info = {};
    // MAKELONG takes the low word first, so minor comes before major. Version 12.99 gives 12 in
    // the high word, the one part version_folder prints, hence V12.00.00.
    info.dwFileVersionMS = MAKELONG(c.minor, c.major);
    info.dwFileVersionLS = MAKELONG(c.revision, c.build);
    EXPECT_STREQ(c.folder, version_folder(info));
  }
}

TEST(AppWorkFolder, OnlyProcessNumbersNameAProcessFolder) {
  EXPECT_EQ(1234u, work_subfolder_pid(work_subfolder_name(1234)));
  EXPECT_EQ(4294967295u, work_subfolder_pid("4294967295"));
  // OpenWorkFolder skips a folder whose name gives 0, so these names are ones its clean-up must
  // leave alone. "4294967296" has the permitted ten digits but exceeds a DWORD by one;
  // "99999999999" is already refused for its eleven digits.
  for (const char* name : {"", "Help", "12a", "-5", "4294967296", "99999999999"}) EXPECT_EQ(0u, work_subfolder_pid(name)) << name;
}

// The copies of a run: only a changed content counts, and the files made since; a kept copy
// replaces the target whole or leaves it as it was (read-only, held open without delete
// sharing, the copy itself), with no scratch file left either way; the Save dialog starts in the output folder, else beside the
// original.
TEST(WorkCopies, ChangedContentKeptWholeOrNotAtAll) {
  const std::string folder = Temp("copies");
  ::CreateDirectoryA(folder.c_str(), nullptr);
  const std::string copy = folder + "\\game.dsk", same = folder + "\\same.dsk", gone = folder + "\\gone.dsk";
  for (const std::string& f : {copy, same, gone}) {
    ::SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(WriteBytes(f, "image"));
  }
  // These two are created later as the new files. Left over from an earlier run, they would be
  // noted as old ones, and the count of three below would be wrong.
  for (const char* name : {"snap.sna", "Blank.dsk"}) ::DeleteFileA((folder + "\\" + name).c_str());
  const std::vector<work_file_state> before = note_work_files(folder.c_str());
  // The subfolder "made" further down is not removed at the end, so from the second run on this
  // count also shows that folders are not noted.
  ASSERT_EQ(3u, before.size());
  ASSERT_TRUE(WriteBytes(copy, "image saved"));
  ASSERT_TRUE(WriteBytes(same, "image"));  // written again, the same bytes
  ::DeleteFileA(gone.c_str());
  const std::vector<CString> changed = changed_work_files(before);
  // One of the three noted files is reported: the one with new content. The file rewritten with
  // the same bytes and the deleted file are both left out.
  ASSERT_EQ(1u, changed.size());
  EXPECT_STREQ(copy.c_str(), changed[0]);
  // Files made since (in the order of their names), not the changed or the same ones, nor a folder.
  for (const char* name : {"snap.sna", "Blank.dsk"}) ASSERT_TRUE(WriteBytes(folder + "\\" + name, name));
  ::CreateDirectoryA((folder + "\\made").c_str(), nullptr);
  const std::vector<CString> made = new_work_files(folder.c_str(), before);
  ASSERT_EQ(2u, made.size());
  EXPECT_STREQ((folder + "\\Blank.dsk").c_str(), made[0]);
  EXPECT_STREQ((folder + "\\snap.sna").c_str(), made[1]);

  const std::string out = Temp("copies-out");
  ::CreateDirectoryA(out.c_str(), nullptr);
  const std::string target = out + "\\kept.dsk";
  ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(WriteBytes(target, "older"));
  CString error;
  ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(0, keep_work_copy(copy.c_str(), target.c_str(), &error));
  EXPECT_STREQ("File is read-only", error);
  ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ("older", Slurp(target));
  // The handle shares reading and writing but not deletion. Overwriting the target in place would
  // therefore be allowed, while replacing it as a whole is refused, and that refusal is what the
  // next call must report.
  HANDLE held = ::CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  EXPECT_EQ(0, keep_work_copy(copy.c_str(), target.c_str(), &error));
  EXPECT_FALSE(error.IsEmpty());
  ::CloseHandle(held);
  EXPECT_EQ("older", Slurp(target));
  // With the copy as its own target the call must fail before it touches the file, or the only
  // changed content would be lost.
  EXPECT_EQ(0, keep_work_copy(copy.c_str(), copy.c_str(), &error));
  EXPECT_EQ("image saved", Slurp(copy));
  EXPECT_EQ(1, keep_work_copy(copy.c_str(), target.c_str(), &error)) << (LPCSTR)error;
  EXPECT_EQ("image saved", Slurp(target));
  WIN32_FIND_DATAA fd;
  HANDLE find = ::FindFirstFileA((out + "\\*.tmp").c_str(), &fd);
  EXPECT_EQ(INVALID_HANDLE_VALUE, find) << "scratch file left: " << fd.cFileName;
  if (find != INVALID_HANDLE_VALUE) ::FindClose(find);

  const std::string work = Temp("copies-work");
  ::CreateDirectoryA(work.c_str(), nullptr);
  // The expected folder follows a fallback: an existing output folder other than the work folder,
  // without its trailing backslash; else the original's folder, or the original itself when it is
  // a folder; else an empty string when neither exists.
  struct Case {
    std::string output, original, start;
  } cases[] = {
      {out, copy, out},                   // the output folder named on the Settings page
      {out + "\\", copy, out},
      {work, copy, folder},               // the work folder is no place to keep it: beside the original
      {out + "\\missing", copy, folder},
      {"", folder, folder},               // a folder package or collection folder
      {"", "<BLANK>", ""},                // a built-in disk has no original
      {"", out + "\\missing\\x.zip", ""},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(c.start.c_str(), keep_start_folder(c.output.c_str(), work.c_str(), c.original.c_str()))
        << c.output << " " << c.original;
}

// A copy is offered under its own name and kind: only a .dsk is a disk image (in the box and in
// the Save dialog's title, filter and extension); a file without extension gets none added.
TEST(WorkCopies, EachIsOfferedUnderItsOwnNameAndKind) {
  const char kChanged[] = "\nwas changed during the run.  It is a copy in the work folder, which is emptied when the "
                          "program ends.\n\nDo you want to keep it?";
  const char kMade[] = "\nwas made during the run.  It is a new file in the work folder, which is emptied when the "
                       "program ends.\n\nDo you want to keep it?";
  // The text column is separate from what because the two can differ: a newly made BLANK.DSK is a
  // disk image for the Save dialog, while the question still calls it "The file". The extension
  // comes from the last dot of the file name and keeps its case, so GAME.DSK.BAK gives BAK and the
  // dot in the folder w.d does not count.
  struct Case {
    const char* path;
    int made;
    const char *what, *title, *extension, *name, *text;
  } cases[] = {
      {"C:\\w\\Zorblax 1.dsk", 0, "The disk image", "Keep Disk Image As", "dsk", "Zorblax 1.dsk", "The disk image"},
      {"C:\\w\\BLANK.DSK", 1, "The disk image", "Keep Disk Image As", "DSK", "BLANK.DSK", "The file"},
      {"C:\\w\\ZORBLAX.SNA", 0, "The file", "Keep File As", "SNA", "ZORBLAX.SNA", "The file"},
      {"C:\\w\\SAVEGAME", 1, "The file", "Keep File As", "", "SAVEGAME", "The file"},
      {"C:\\w\\SAVEGAME", 0, "The file", "Keep File As", "", "SAVEGAME", "The file"},
      {"C:\\w.d\\GAME.DSK.BAK", 0, "The file", "Keep File As", "BAK", "GAME.DSK.BAK", "The file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const keep_offer offer = keep_offer_for(c.path);
    EXPECT_STREQ(c.what, offer.what);
    EXPECT_STREQ(c.title, offer.title);
    EXPECT_STREQ(c.extension, offer.extension);
    EXPECT_STREQ(c.name, offer.name);
    // The filter must mention *.dsk for disk images and must not for other files, so both
    // directions are checked by comparing two truth values.
    EXPECT_EQ(std::string(c.title) == "Keep Disk Image As", strstr(offer.filter, "*.dsk") != nullptr) << offer.filter;
    EXPECT_EQ(std::string(c.text) + "\n" + c.path + (c.made ? kMade : kChanged),
              (LPCSTR)keep_offer_text(c.path, c.made));
  }
}

TEST(AppStart, OldCommonControlsEndStartUpAndTheEndStillRuns) {
  theApp.boxes.clear();
  // 470 stands for version 4.70, one step below the 471 that InitInstance asks for. Start-up then
  // ends after the work folder, the dBase engine and the drivers are ready but before the registry
  // key is named.
  SetComCtlVersionForTest(470);
  BOOL started = theApp.InitInstance();
  // Set back before the first ASSERT, because a failed ASSERT leaves the test at once and later
  // tests would still see 470.
  SetComCtlVersionForTest(0);
  EXPECT_FALSE(started);
  ASSERT_EQ(1u, theApp.boxes.size());
  CString box = theApp.boxes[0].c_str();
  box.MakeLower();
  EXPECT_NE(-1, box.Find("tarnwick requires later version of comctl32.dll")) << theApp.boxes[0];
  EXPECT_NE(std::string::npos, theApp.boxes[0].find("Installed version 4.70, required version 4.71")) << theApp.boxes[0];
  // Copied now because ExitInstance closes the work folder's context, after which GetWorkFolder
  // returns an empty string.
  const std::string work = (LPCSTR)theApp.GetWorkFolder();
  ASSERT_FALSE(work.empty());
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(work.c_str()));
  // A table open when the end comes is closed by it.
  const std::string table = work + "\\t.dbf";
  // Opened just to report a missing fixture by its path, rather than as an unexplained failure of
  // the copy below.
  FILE* f = fopen(TEST_DBF, "rb");
  ASSERT_TRUE(f) << TEST_DBF;
  fclose(f);
  ASSERT_TRUE(::CopyFileA(TEST_DBF, table.c_str(), FALSE));
  // Left open on purpose. ExitInstance stops the dBase engine before it closes the work folder; in
  // the opposite order the open table would make the folder count as in use, and it would stay
  // behind.
  int handle = dbk_open(table.c_str(), nullptr, 0);
  ASSERT_GE(handle, 0);
  theApp.ExitInstance();
  EXPECT_LT(dbk_select(handle), 0) << "dBase still running";
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(work.c_str())) << "work folder left behind";
  // WriteSharedSettings frees both roots and sets them to null, but ExitInstance calls it only
  // when the registry key was named. Here start-up ended earlier, so the initial text is still
  // there.
  EXPECT_STREQ("Orvane", orvane_settings_root) << "no registry key was set: the roots stay";
  // For the tests that follow: the registry of this test program.
  SetRegistryKeyAndProfile(&theApp, "Dadavari", kTestProfile);
}

// ---------------------------------------------------------------------------------------------
// Pages without windows.

TEST(EmulatorPage, DefaultsKeepEmptyAndBuiltInTextsAndCompleteRelativeOnes) {
  UseRecorder();
  const std::string ini = Temp("defaults.ini");
  ::DeleteFileA(ini.c_str());
  {
    FILE* f = fopen(ini.c_str(), "wb");
    // Slots 2, 3 and 4 cover a relative path, a built-in name and an absolute path. The other
    // slots are absent from the file and must come from the page's own defaults.
    fputs("[Default]\r\nEmulator2=cpcemu\\other.exe\r\nEmulator3=<TARNBOX>\r\nEmulator4=D:\\winape\\w.exe\r\n", f);
    fclose(f);
  }
  CEmulatorOptionsPage page;
  profile_store* s = profile_open_ini(ini.c_str(), "Default", nullptr);
  ASSERT_TRUE(s);
  page.LoadDefaults(s);
  s->close(&s);
  CString folder = GetModuleFolderStr(nullptr);
  TrimPathSlashes(folder);
  EXPECT_STREQ(folder + "\\orvane\\orvane.exe", page.m_programs[0].m_strText);
  EXPECT_STREQ(folder + "\\cpcemu\\other.exe", page.m_programs[2].m_strText);
  EXPECT_STREQ("<TARNBOX>", page.m_programs[3].m_strText);
  EXPECT_STREQ("D:\\winape\\w.exe", page.m_programs[4].m_strText);
  EXPECT_STREQ("", page.m_programs[6].m_strText) << "an empty text is not made the program folder";
  // Read after the store is closed. The file began with three entries and must now hold one for
  // each of the eight slots, so loading also writes the defaults that were missing.
  std::string text = Slurp(ini);
  for (int slot = 0; slot < 8; slot++)
    EXPECT_NE(std::string::npos, text.find("Emulator" + std::to_string(slot) + "=")) << slot;
}

TEST(EmulatorPage, OptionsNeverStoreTheExploreSlot) {
  UseRecorder();
  HKEY key = theApp.GetSectionKey("Settings");
  ASSERT_TRUE(key);
  // From here the store is responsible for the key: closing the store is enough, just as CApp
  // closes such a key by hand only when no store could be made for it.
  profile_store* s = profile_open_key(key);
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->set_section(s, "Run"));
  s->write_int(s, "Emulator", 5);
  CEmulatorOptionsPage page;
  page.Load();
  EXPECT_EQ(EMU_SLOT_SOLVIND_BUILTIN, page.m_nSelected) << "a stored 5 opens as the in-process slot";
  // A known value is stored first, so that the Save with the Explore slot selected can be seen to
  // leave it alone. Reading with default -1 tells a kept 2 from an entry that has been removed.
  s->write_int(s, "Emulator", 2);
  page.m_nSelected = EMU_SLOT_EXPLORE;
  page.Save();
  EXPECT_EQ(2, s->read_int(s, "Emulator", -1));
  page.m_nSelected = EMU_SLOT_WINAPE;
  page.Save();
  EXPECT_EQ(4, s->read_int(s, "Emulator", -1));
  // Clamped into the eight slots.
  s->write_int(s, "Emulator", 42);
  page.LoadSettings(s);
  // 42 lies above the last slot, so it becomes 7 rather than falling back to a default.
  EXPECT_EQ(7, page.m_nSelected);
  s->close(&s);
}

TEST(EmulatorPage, DriveFailuresNameTheConfigurationFile) {
  UseRecorder();
  const std::string folder = Temp("winape");
  ::CreateDirectoryA(folder.c_str(), nullptr);
  const std::string ini = folder + "\\winape32.ini";
  ::SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileA(ini.c_str());
  {
    FILE* f = fopen(ini.c_str(), "wb");
    fputs("[Drives]\r\nDrive(0)=old.dsk\r\n", f);
    fclose(f);
  }
  ::SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_READONLY);
  // The first program has its ini beside it, made read-only above; the second lies in a folder
  // that does not exist. The two causes must come out as different texts in the same kind of
  // message.
  struct Case {
    std::string program;
    const char* cause;
  } cases[] = {{folder + "\\winape32.exe", "File is read-only"}, {folder + "\\missing\\winape32.exe", "File not found"}};
  const int enable[2] = {1, 0};
  const CString images[2] = {"C:\\x\\a.dsk", ""};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    theApp.boxes.clear();
    CEmulatorPropertyPage page(IDD_OPTIONS_PAGE);
    page.m_nSelected = EMU_SLOT_WINAPE;
    ASSERT_TRUE(page.SetProgram(EMU_SLOT_WINAPE, c.program.c_str()));
    // Drops the three letters "exe" and adds "ini", so winape32.exe leads to winape32.ini in the
    // same folder.
    std::string config = c.program.substr(0, c.program.size() - 3) + "ini";
    EXPECT_STREQ(config.c_str(), page.GetConfigFile());
    EXPECT_EQ(0, page.SetDrives(enable, images));
    ASSERT_EQ(1u, theApp.boxes.size());
    EXPECT_EQ("Failed to update\n" + config + "\n" + c.cause, theApp.boxes[0]);
  }
  ::SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_NE(std::string::npos, Slurp(ini).find("Drive(0)=old.dsk")) << "the read-only file was changed";
  // Without a configuration file the image is named.
  theApp.boxes.clear();
  CEmulatorPropertyPage page(IDD_OPTIONS_PAGE);
  page.m_nSelected = EMU_SLOT_ORVANE_BUILTIN;
  g_rec.refuse_drive = true;
  EXPECT_EQ(0, page.SetDrives(enable, images));
  ASSERT_EQ(1u, theApp.boxes.size());
  EXPECT_EQ("Failed to set drive to\nC:\\x\\a.dsk", theApp.boxes[0]);
  // Only enabled drives are handed over.
  g_rec = Recorder();
  // The log was emptied just above, so the refused call is gone from it. The first SetDrives has
  // drive 1 switched off and adds one entry; the second adds two, which makes the three expected
  // below.
  const int both[2] = {1, 1};
  const CString two[2] = {"A.dsk", "B.dsk"};
  EXPECT_EQ(1, page.SetDrives(enable, images));
  EXPECT_EQ(1, page.SetDrives(both, two));
  EXPECT_EQ((std::vector<std::string>{"set_drive 0 C:\\x\\a.dsk", "set_drive 0 A.dsk", "set_drive 1 B.dsk"}), g_rec.calls);
}

TEST(RomPage, WinApeSlotsListChooseAndClearThroughItsIni) {
  UseRecorder();
  const std::string folder = Temp("winape-roms");
  ::CreateDirectoryA(folder.c_str(), nullptr);
  const std::string ini = folder + "\\winape32.ini";
  ::DeleteFileA(ini.c_str());
  {
    FILE* f = fopen(ini.c_str(), "wb");
    // The ini numbers its ROM slots from 1 and the page from 0: Upper(1) is item 0 and Upper(3) is
    // item 2. Upper(2) is missing and must show as an empty, unchecked item.
    fputs("[ROMS]\r\nUpper(1)=basic11.rom\r\nUpper(3)=C:\\roms\\x.rom\r\n", f);
    fclose(f);
  }
  CEmulatorPropertyPage emu(IDD_OPTIONS_PAGE);
  ASSERT_TRUE(emu.SetProgram(EMU_SLOT_WINAPE, (folder + "\\winape32.exe").c_str()));
  // The page gets a pointer into emu's instance array, so emu has to outlive it.
  CRomPropertyPage page(&emu.m_instances[EMU_SLOT_WINAPE], EMU_SLOT_WINAPE);
  page.FillList();
  // An item holds two lines, the file name to show and the full path to store. A bare name in the
  // ini is completed with the ROM folder beside the program.
  EXPECT_STREQ(("basic11.rom\n" + folder + "\\ROM\\basic11.rom").c_str(), page.m_items[0]);
  EXPECT_EQ(1, page.m_checks[0]);
  EXPECT_STREQ("x.rom\nC:\\roms\\x.rom", page.m_items[2]);
  EXPECT_STREQ("", page.m_items[1]);
  EXPECT_EQ(0, page.m_checks[1]);
  // Choose slot 1, clear slot 2.
  page.SetItem(1, "amsdos.rom", "C:\\roms\\amsdos.rom");
  page.m_checks[2] = 0;
  EXPECT_TRUE(page.ApplySettings());
  std::string text = Slurp(ini);
  EXPECT_NE(std::string::npos, text.find("Upper(2)=C:\\roms\\amsdos.rom\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find("Upper(3)=\r\n")) << text;
  // Applying writes the untouched slot too, now with its completed path instead of the bare name
  // that was read.
  EXPECT_NE(std::string::npos, text.find("Upper(1)=" + folder + "\\ROM\\basic11.rom\r\n")) << text;
}

TEST(RomPage, ProtextSuiteBuiltInNamesOrFilesFromTheResources) {
  UseRecorder();
  theApp.boxes.clear();
  CEmulatorPropertyPage emu(IDD_OPTIONS_PAGE);
  {
    CRomPropertyPage page(&emu.m_instances[EMU_SLOT_ORVANE_BUILTIN], EMU_SLOT_ORVANE_BUILTIN);
    page.InstallProtextSuite();
    EXPECT_EQ(1, page.m_bInstalled);
    EXPECT_STREQ("<protext.rom>\n<protext.rom>", page.m_items[0]);
    EXPECT_STREQ("<utopia.rom>\n<utopia.rom>", page.m_items[1]);
    EXPECT_TRUE(page.ApplySettings());
    EXPECT_EQ("set_rom 0 <protext.rom>", g_rec.calls.at(0));
    EXPECT_EQ("set_rom 1 <utopia.rom>", g_rec.calls.at(1));
    // The trailing space is part of the record: an empty path follows the slot number. Applying
    // sends all 14 slots, the empty ones included, so ROMs set earlier in the emulator are
    // cleared.
    EXPECT_EQ("set_rom 2 ", g_rec.calls.at(2));
    EXPECT_EQ(14u, g_rec.calls.size());
    EXPECT_TRUE(theApp.boxes.empty());
  }
  // WinAPE: the ROM folder is made and the files come from the resources of type "ROM".
  const std::string folder = Temp("winape-protext");
  const std::string romFolder = folder + "\\ROM";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ::DeleteFileA((romFolder + "\\protext.rom").c_str());
  ::DeleteFileA((romFolder + "\\utopia.rom").c_str());
  ::RemoveDirectoryA(romFolder.c_str());
  ASSERT_TRUE(emu.SetProgram(EMU_SLOT_WINAPE, (folder + "\\winape32.exe").c_str()));
  CRomPropertyPage page(&emu.m_instances[EMU_SLOT_WINAPE], EMU_SLOT_WINAPE);
  page.InstallProtextSuite();
  // The folder was removed above and exists before ApplySettings is called, so choosing the suite
  // makes it, while the ROM files are written on applying.
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(romFolder.c_str()));
  EXPECT_STREQ(("protext.rom\n" + romFolder + "\\protext.rom").c_str(), page.m_items[0]);
  // Whether the ROM resource is built in depends on the build, so the test asks for it and then
  // checks either success or one message with no partial file left behind.
  const bool haveProtext = ::FindResourceA(nullptr, "PROTEXT", "ROM") != nullptr;
  BOOL applied = page.ApplySettings();
  if (haveProtext) {
    EXPECT_TRUE(applied);
  } else {
    EXPECT_FALSE(applied) << "the build holds no PROTEXT resource";
    ASSERT_EQ(1u, theApp.boxes.size());
    EXPECT_EQ("Failed to create file " + romFolder + "\\protext.rom", theApp.boxes[0]);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((romFolder + "\\protext.rom").c_str()));
  }
}

TEST(BuiltInPages, SettingsPassThroughAndConsoleIsNoVideoMode) {
  UseRecorder();
  CEmulatorPropertyPage emu(IDD_OPTIONS_PAGE);
  g_rec.video = 1;
  g_rec.fullscreen = 1;
  // The page reads the driver's settings in its constructor, so the recorder's values have to be
  // set before this line.
  CSolvindSettingsPage solvind(&emu.m_instances[EMU_SLOT_SOLVIND_BUILTIN]);
  EXPECT_EQ(1, solvind.m_nVideo);
  EXPECT_EQ(1, solvind.m_bFullscreen);
  solvind.m_nVideo = 0;
  solvind.m_bFullscreen = 0;
  EXPECT_TRUE(solvind.ApplySettings());
  EXPECT_EQ((std::vector<std::string>{"set_video_mode 0", "set_fullscreen 0"}), g_rec.calls);

  g_rec = Recorder();
  g_rec.video = 2;
  g_rec.folder3 = "C:\\shots";
  lstrcpynA(screenshot_author, "Someone", sizeof(screenshot_author));
  COrvaneSettingsPage orvane(&emu.m_instances[EMU_SLOT_ORVANE_BUILTIN]);
  EXPECT_EQ(2, orvane.m_nVideo);
  EXPECT_STREQ("C:\\shots", orvane.m_folder.m_strText);
  EXPECT_STREQ("Someone", orvane.m_strAuthor);
  // 3 is the Console choice, which the driver does not know as a video mode. The list below must
  // therefore hold the folder call alone.
  orvane.m_nVideo = 3;
  orvane.m_strAuthor = CString('a', 100);
  orvane.m_bScreenShot = 1;
  EXPECT_TRUE(orvane.ApplySettings());
  EXPECT_EQ((std::vector<std::string>{"set_folder 3 C:\\shots"}), g_rec.calls) << "console set a video mode";
  // The page cuts the author to 80 characters, well below the 512 bytes of the buffer.
  EXPECT_EQ(80u, strlen(screenshot_author));
  EXPECT_EQ(1, theApp.m_bOrvaneScreenShot);
}

#ifdef TARNBOX_HAVE_ORVANE_DRIVERS
// The built-in Windows emulator's page shows the emulator's colour scheme and hands the scheme
// and the screenshot author to the emulator when it applies, not only at the next start.
TEST(BuiltInPages, OrvanePageHandsSchemeAndAuthorToTheEmulator) {
  UseRecorder();
  CEmulatorPropertyPage emu(IDD_OPTIONS_PAGE);
  // The first two cases switch the scheme in both directions. The third leaves it as it is and
  // applies an empty author, which must replace "Second Author" rather than count as nothing to
  // set.
  struct Case {
    int shown;    // the emulator's scheme when the page opens
    int chosen;   // the radio chosen on the page
    const char* author;
  } cases[] = {{1, 0, "First Author"}, {0, 1, "Second Author"}, {1, 1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.author);
    OrvaneSetColourScheme(c.shown);
    COrvaneSettingsPage page(&emu.m_instances[EMU_SLOT_ORVANE_BUILTIN]);
    EXPECT_EQ(c.shown, page.m_nColorScheme);
    page.m_nColorScheme = c.chosen;
    page.m_strAuthor = c.author;
    EXPECT_TRUE(page.ApplySettings());
    EXPECT_EQ(c.chosen, OrvaneGetColourScheme());
    EXPECT_STREQ(c.author, OrvaneGetScreenshotAuthor());
  }
  OrvaneSetColourScheme(1);
}
#endif

// Both drive fields' browse dialogs are titled for packages, also once the heap has moved on
// (texts of the same length, like the Tools page's folder title, take any block let go).
TEST(SetupPage, BothDriveDialogsAreTitledForPackages) {
  CSetupPropertyPage page(nullptr);
  std::vector<CString> churn;
  // Both texts have 20 characters, so these strings ask for blocks of the size a freed title would
  // leave. lpstrTitle is a bare pointer; if its string had been released, one of these copies
  // would probably show in its place.
  for (int i = 0; i < 64; i++) churn.push_back(CString("Select output folder"));
  for (int d = 0; d < 2; d++) EXPECT_STREQ("Open zip or dsk file", page.m_drives[d].m_pFileDlg->m_ofn.lpstrTitle) << d;
}

// ---------------------------------------------------------------------------------------------
// Pages in windows.

TEST(EmulatorPageWindow, NamesMissingProgramAndConsoleThroughSetup) {
  UseRecorder();
  theApp.boxes.clear();
  CEmulatorSetupSheet sheet("Options");
  CEmulatorOptionsPage page;
  page.m_nSelected = EMU_SLOT_CPCEMU;
  page.m_programs[EMU_SLOT_CPCEMU].m_strText = Temp("missing\\cpcemu.exe").c_str();
  page.m_bScreenShot = 0;
  sheet.AddPage(&page);
  Script s;
  // Declared outside the steps because the first finds the page and the second uses it. The steps
  // capture by reference, which is sound because RunScript returns before these variables go.
  HWND pageWnd = nullptr;
  int videoSetups = 0;
  s.steps = {
      [&] {
        HWND h = FindWindowTitled("Options");
        // Answers false until both the sheet and its active page exist, so the checks below never
        // work on a null window.
        if (!h || !(pageWnd = ActivePage(h))) return false;
        EXPECT_EQ("CPCEMU", std::string(GetWindowTextStr(::GetDlgItem(pageWnd, 1172))));
        EXPECT_EQ("Recorder", std::string(GetWindowTextStr(::GetDlgItem(pageWnd, 1137))));
        EXPECT_EQ("Internal", std::string(GetWindowTextStr(::GetDlgItem(pageWnd, 1177))));
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(pageWnd, 1175))) << "no Explore slot on Options";
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(pageWnd, 1132)));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(pageWnd, 1136)));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(pageWnd, 1149))) << "CPCEMU has no ROM setup";
        Shot(h, "emulator-page.bmp");
        PostButton(h, ID_WIZFINISH);
        return true;
      },
      [&] {
        if (theApp.boxes.empty()) return false;
        EXPECT_EQ("Bad path", theApp.boxes[0]);
        HWND focus = ::GetFocus();
        HWND combo = ::GetDlgItem(pageWnd, 1132);
        // The program field is a combo box, whose inner edit control takes the keyboard focus, so
        // a child of it counts as well.
        EXPECT_TRUE(focus == combo || ::IsChild(combo, focus)) << "focus is not on the program field";
        // The in-process Windows emulator and its Setup sheet.
        ::SendMessageA(::GetDlgItem(pageWnd, 1177), BM_CLICK, 0, 0);
        // The Setup press that follows is posted: sent, it would keep this step inside the Setup
        // sheet's modal loop, and the timer would run the step a second time there.
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(pageWnd, 1155)));
        ::PostMessageA(pageWnd, WM_COMMAND, MAKEWPARAM(1155, BN_CLICKED), (LPARAM)::GetDlgItem(pageWnd, 1155));
        return true;
      },
      [&] {
        HWND h = FindWindowTitled("Recorder");
        if (!h) return false;
        HWND settings = ActivePage(h);
        if (!settings) return false;
        Shot(h, "orvane-page.bmp");
        ::SendMessageA(::GetDlgItem(settings, 40139), BM_CLICK, 0, 0);  // Console
        ::SendMessageA(::GetDlgItem(settings, 1011), BM_CLICK, 0, 0);   // flag off
        PostButton(h, ID_WIZFINISH);
        return true;
      },
      [&] {
        // Waits until the Setup sheet has gone, because its settings are applied on the way out;
        // counting the calls earlier could miss one.
        if (FindWindowTitled("Recorder")) return false;
        for (const std::string& c : g_rec.calls) videoSetups += c.compare(0, 14, "set_video_mode") == 0;
        PostButton(FindWindowTitled("Options"), IDCANCEL);
        return true;
      },
  };
  RunScript(s, [&] { sheet.DoModal(); });
  EXPECT_EQ(1, page.m_bConsole) << "the Console choice sets the console flag";
  EXPECT_EQ(0, videoSetups) << "set_video_mode was called for Console";
}

TEST(RomPageWindow, ListShowsEachItemsFileNameAndAClickChoosesARom) {
  UseRecorder();
  g_rec.roms[0] = "C:\\roms\\amsdos.rom";
  g_rec.roms[3] = "<protext.rom>";
  CEmulatorPropertyPage emu(IDD_OPTIONS_PAGE);
  CEmulatorSetupSheet sheet("Recorder");
  CRomPropertyPage page(&emu.m_instances[EMU_SLOT_ORVANE_BUILTIN], EMU_SLOT_ORVANE_BUILTIN);
  sheet.AddPage(&page);
  HWND h = nullptr, list = nullptr;
  Script s;
  s.steps = {[&] {
               h = FindWindowTitled("Recorder");
               if (!h || !ActivePage(h)) return false;
               list = ::GetDlgItem(ActivePage(h), IDC_ROM_LIST);
               // The recorder answers for 16 slots, but the list offers 14, the same number that
               // applying the page writes.
               EXPECT_EQ(14, (int)::SendMessageA(list, LB_GETCOUNT, 0, 0));
               // Each entry is numbered from 1 and shows its item's first line, the file name.
               EXPECT_STREQ("1  amsdos.rom", page.m_list.GetItemLabel(0));
               EXPECT_STREQ("2", page.m_list.GetItemLabel(1));
               EXPECT_STREQ("4  <protext.rom>", page.m_list.GetItemLabel(3));
               EXPECT_STREQ("C:\\roms\\amsdos.rom", page.m_list.GetItemPart(0, 1));
               Shot(h, "rom-page.bmp");
               // A click on the text of the empty second entry opens its file dialog.
               RECT r;
               ::SendMessageA(list, LB_GETITEMRECT, 1, (LPARAM)&r);
               LPARAM at = MAKELPARAM(r.right - 20, (r.top + r.bottom) / 2);
               ::PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
               ::PostMessageA(list, WM_LBUTTONUP, 0, at);
               return true;
             },
             [&] {
               // The dialog's title counts from 1 like the list, so entry index 1 opens "Choose
               // ROM 2".
               HWND choose = FindWindowTitled("Choose ROM 2");
               if (!choose) return false;
               PostButton(choose, IDCANCEL);
               return true;
             },
             [&] {
               if (FindWindowTitled("Choose ROM 2")) return false;
               EXPECT_EQ(0, page.m_list.GetCheck(1)) << "a cancelled choice leaves the slot empty";
               PostButton(h, IDCANCEL);
               return true;
             }};
  RunScript(s, [&] { sheet.DoModal(); });
  EXPECT_TRUE(g_rec.calls.empty()) << "Cancel changed ROM slots";
}

TEST(SettingsPageWindow, OwnFolderMustExist) {
  theApp.boxes.clear();
  int useWork = 1;
  CString output;
  CxPropertySheet sheet("Tarnwick");
  // Wizard mode gives the sheet its Finish button, whose id is what DoModal returns at the end.
  sheet.m_psh.dwFlags |= PSH_WIZARD;
  sheet.m_bWizardCaptions = TRUE;
  // The page is given pointers to the caller's two values and writes them when it validates, so
  // the test can look at them while the sheet is still open.
  CTarnwickPropertyPage_Settings page(&useWork, &output);
  sheet.AddPage(&page);
  const std::string real = Temp("output");
  ::CreateDirectoryA(real.c_str(), nullptr);
  Script s;
  HWND pageWnd = nullptr;
  INT_PTR result = 0;
  s.steps = {
      [&] {
        HWND h = FindWindowTitled("Tarnwick");
        if (!h || !(pageWnd = ActivePage(h))) return false;
        EXPECT_EQ("<temp>\\Tarnwick", std::string(GetWindowTextStr(::GetDlgItem(pageWnd, IDC_RADIO_FIRST))));
        EXPECT_EQ("DSK output folder", std::string(GetWindowTextStr(::GetDlgItem(pageWnd, IDC_LABEL_OUTPUT))));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(pageWnd, IDC_FOLDER)));
        ::SendMessageA(::GetDlgItem(pageWnd, IDC_RADIO_SECOND), BM_CLICK, 0, 0);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(pageWnd, IDC_FOLDER)));
        ::SetDlgItemTextA(pageWnd, IDC_FOLDER, Temp("no-such-folder").c_str());
        Shot(h, "settings-page.bmp");
        PostButton(h, ID_WIZFINISH);
        return true;
      },
      [&] {
        if (theApp.boxes.empty()) return false;
        EXPECT_EQ("Bad path", theApp.boxes[0]);
        EXPECT_EQ(::GetDlgItem(pageWnd, IDC_FOLDER), ::GetFocus());
        // Nothing changes until the page validates: Back now would keep the work folder.
        EXPECT_EQ(1, useWork) << "the failed page cleared the work-folder choice";
        EXPECT_STREQ("", output);
        ::SetDlgItemTextA(pageWnd, IDC_FOLDER, real.c_str());
        PostButton(FindWindowTitled("Tarnwick"), ID_WIZFINISH);
        return true;
      },
  };
  RunScript(s, [&] { result = sheet.DoModal(); });
  EXPECT_EQ(ID_WIZFINISH, result);
  EXPECT_EQ(0, useWork);
  EXPECT_STREQ(real.c_str(), output);
  // Still the one message of the first attempt: the second Finish, with an existing folder, adds
  // none.
  EXPECT_EQ(1u, theApp.boxes.size());
}

// The file property sheet in process with its run-file page, as the browser opens it for the
// built-in Windows emulator: the chosen file's run line is the startup command; Cancel gives none.
TEST(RunPackageDialog, TheChosenFilesRunLineIsTheStartupCommand) {
  char full[MAX_PATH];
  ::GetFullPathNameA(ROAD_FIXTURES "/run/intro.dsk", sizeof full, full, nullptr);
  // Skips before the application's work folder is exchanged, so nothing has to be put back on this
  // way out.
  if (::GetFileAttributesA(full) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no disk image " << full;
  struct Case {
    int pick;  // the file chosen in the list (-1: the first, as shown)
    int button;
    int result;
    const char* command;
  } cases[] = {{1, IDOK, 1, "RUN\"GAME"}, {-1, IDOK, 1, "RUN\"INTRO"}, {1, IDCANCEL, 0, "unchanged"}};
  // The run line's word comes from the application's keyword copy, which start-up fills; the
  // image opens in the application's work folder context.
  memcpy(theApp.m_pKeywords, basic_keywords, sizeof(basic_keywords));
  fs_context* work = fs_open_context(Temp("").c_str());
  ASSERT_TRUE(work);
  // The application's context is exchanged for the length of the loop and put back before the
  // temporary one is closed, so the application is not left pointing at a closed context. An
  // ASSERT in between would leave the test without restoring it; EXPECT lets it run on.
  fs_context* kept = theApp.m_pWorkFolder;
  theApp.m_pWorkFolder = work;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pick);
    // A value no run line produces: after Cancel it must still be there, which shows that the
    // dialog left the caller's text alone.
    CString command = "unchanged";
    int result = -1;
    Script s;
    s.steps = {[&] {
      HWND sheet = FindWindowTitled("Intro");
      HWND page = sheet ? ActivePage(sheet) : nullptr;
      HWND list = page ? ::GetDlgItem(page, IDC_RUN_FILES) : nullptr;
      // The fixture holds two files to run, so a count of 2 means the list is complete; until then
      // the step is tried again.
      if (!list || ::SendMessageA(list, LB_GETCOUNT, 0, 0) != 2) return false;
      EXPECT_EQ("RUN\"INTRO", std::string(GetWindowTextStr(::GetDlgItem(page, IDC_RUN_COMMAND))));
      // LB_SETCURSEL does not notify the parent window, so the selection change is sent by hand;
      // without it the page would keep the run line of the first file.
      if (c.pick >= 0) {
        ::SendMessageA(list, LB_SETCURSEL, c.pick, 0);
        ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_RUN_FILES, LBN_SELCHANGE), (LPARAM)list);
      }
      PostButton(sheet, c.button);
      return true;
    }};
    RunScript(s, [&] { result = run_package_dialog(nullptr, full, nullptr, "Intro", &command); });
    EXPECT_EQ(c.result, result);
    EXPECT_STREQ(c.command, command);
  }
  theApp.m_pWorkFolder = kept;
  fs_close_context(&work);
}
