// The batch tools driven from outside: tarnbox.exe on its Tools page, the options list
// following the conversion's output, each tool's validation message with the focus on its
// field, the "Tools" settings after Go; tool 0 extracting a cpmtools image (files and BASIC
// listings, nothing outside the folder for a name holding ".."), tool 1 making images from a
// pattern and from quoted names (the check after this test reads them with cpmtools).
#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "afx_test_util.h"
#include "basic_lister.h"
#include "full_drive.h"
#include "tbdrive.h"

using namespace tbdrive;

namespace {

const char kProfile[] = "Software\\Dadavari\\Tarnwick\\V01.00.00";
const UINT kGo = 12325;

std::string Here() { return WinPath(TBDRIVE_OUT); }
std::string Fixtures() { return WinPath(CONSOLE_FIXTURES); }

bool IsSheet(HWND h) { return ::GetDlgItem(h, 0x3020) != nullptr; }

HWND WaitSheet(Program& p) {
  return p.WaitWindow([](HWND h) { return IsSheet(h) && Text(h).compare(0, 8, "Tarnwick") == 0; }, 45000);
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info;
  memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
  return ::GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

void Shot(HWND window, const char* name) {
  ::Sleep(300);
  std::string path = Here() + "\\" + name + ".bmp";
  SaveWindowBitmap(window, path.c_str());
}

// An entry's text of the program's list box.
std::string ListBoxText(HWND list, int index) {
  wchar_t text[256] = L"";
  ::SendMessageW(list, LB_GETTEXT, (WPARAM)index, (LPARAM)text);
  char narrow[256] = "";
  ::WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
  return narrow;
}

// A started program on its Tools page.
struct ToolsRun {
  explicit ToolsRun(const char* name) : program(Here() + "\\run\\tools-" + name, TARNBOX_EXE, FAKE_EMU_EXE) {
    ClearSettings();
  }
  bool Open(DWORD flags = 0, HANDLE input = nullptr, HANDLE output = nullptr) {
    if (!program.Start("", flags, input, output)) return false;
    sheet = WaitSheet(program);
    if (!sheet) return false;
    HWND setup = CurrentPage(sheet);
    Click(setup, 2012);  // the tool mode
    Post(sheet, kGo);
    if (!WaitFor([&] { return CurrentPage(sheet) != setup; }, 10000)) return false;
    page = CurrentPage(sheet);
    return page != nullptr;
  }
  // Chooses the tool, fills fields (id, text) and presses Go.
  void Go(int tool, const std::vector<std::pair<int, std::string>>& fields) {
    Click(page, 2010 + tool);
    for (const auto& f : fields) SetItemText(page, f.first, f.second);
    Post(sheet, kGo);
  }
  // The log page's text once it holds want (or after ms).
  std::string LogHaving(const std::string& want, DWORD ms = 15000) {
    std::string text;
    WaitFor(
        [&] {
          HWND current = CurrentPage(sheet);
          text = current && current != page ? ItemText(current, 1001) : "";
          return text.find(want) != std::string::npos;
        },
        ms);
    return text;
  }
  void Close() {
    Post(sheet, IDCANCEL);
    EXPECT_EQ(0, program.WaitExit());
  }
  Program program;
  HWND sheet = nullptr;
  HWND page = nullptr;
};

// A fresh folder for a test's output (beside the program folders).
std::string Fresh(const std::string& name) {
  std::string folder = Here() + "\\run\\out-" + name;
  RemoveTree(folder);
  ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// printf-style output appended to a std::string.
int AppendTo(void* target, const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(line, sizeof line, format, args);
  va_end(args);
  static_cast<std::string*>(target)->append(line);
  return n;
}

bool FixturesPresent() { return FileExists(Fixtures() + "\\user.dsk"); }

#define REQUIRE_FIXTURES() \
  if (!FixturesPresent()) GTEST_SKIP() << "console fixtures missing in " << Fixtures()

}  // namespace

// Which tool's fields are enabled, and the options' texts.  (Whether "Folders/recursive"
// follows the output is seen in what the converter makes: ToolsConvert.)
TEST(ToolsPage, EachToolEnablesItsOwnFields) {
  REQUIRE_FIXTURES();
  ToolsRun r("options");
  ASSERT_TRUE(r.Open());
  HWND list = ::GetDlgItem(r.page, 1000);
  ASSERT_TRUE(list);
  const int fields[4][2] = {{1080, 1090}, {1081, 1091}, {1082, 1092}, {1083, 1083}};
  for (int tool = 0; tool < 4; tool++) {
    SCOPED_TRACE(tool);
    Click(r.page, 2010 + tool);
    for (int other = 0; other < 4; other++) {
      EXPECT_EQ(other == tool, ::IsDlgButtonChecked(r.page, 2010 + other) == BST_CHECKED) << other;
      for (int id : fields[other]) EXPECT_EQ(other == tool, ::IsWindowEnabled(::GetDlgItem(r.page, id)) != FALSE) << id;
    }
    EXPECT_EQ(tool == 2, ::IsWindowEnabled(list) != FALSE) << "the options belong to tool 2";
  }
  ASSERT_EQ(3, (int)::SendMessageA(list, LB_GETCOUNT, 0, 0));
  EXPECT_EQ("Extract dsk contents", ListBoxText(list, 0));
  EXPECT_EQ("Extract system disks", ListBoxText(list, 1));
  EXPECT_EQ("Folders/recursive", ListBoxText(list, 2));
  EXPECT_EQ("Folder of packages *.ZIP -> Tarnwick Collection", ItemText(r.page, 2012));
  EXPECT_EQ("Extract DSK file", ItemText(r.page, 2010));
  Click(r.page, 2012);
  Shot(r.sheet, "tools-page");
  r.Close();
}

TEST(ToolsPage, ValidationMessagesKeepTheFocusOnTheField) {
  REQUIRE_FIXTURES();
  const std::string fx = Fixtures();
  const std::string existing = Fresh("validate") + "\\made.dsk";
  WriteFile(existing, "x");
  struct Row {
    const char* name;
    int tool;
    std::vector<std::pair<int, std::string>> fields;
    const char* message;
    int focus;
  } rows[] = {
      {"tool 0 input", 0, {{1080, fx + "\\missing.dsk"}, {1090, fx}}, "Bad path", 1080},
      {"tool 0 input is a folder", 0, {{1080, fx}, {1090, fx}}, "Bad path", 1080},
      {"tool 0 output", 0, {{1080, fx + "\\user.dsk"}, {1090, fx + "\\nowhere"}}, "Bad path", 1090},
      {"tool 1 pattern matches nothing", 1, {{1081, fx + "\\*.nothing"}, {1091, fx + "\\x.dsk"}}, "Bad path", 1081},
      {"tool 1 a quoted name missing", 1,
       {{1081, "\"" + fx + "\\lines.txt\" \"" + fx + "\\gone.txt\""}, {1091, fx + "\\x.dsk"}}, "Bad path", 1081},
      {"tool 1 output a folder", 1, {{1081, fx + "\\lines.txt"}, {1091, fx}}, "Bad file name", 1091},
      {"tool 1 output folder missing", 1, {{1081, fx + "\\lines.txt"}, {1091, fx + "\\no\\x.dsk"}}, "Bad path", 1091},
      {"tool 1 output exists", 1, {{1081, fx + "\\lines.txt"}, {1091, existing}},
       nullptr, 1091},  // the question, answered No
      {"tool 2 input", 2, {{1082, fx + "\\lines.txt"}, {1092, fx}}, "Bad path", 1082},
      {"tool 2 output kind", 2, {{1082, fx}, {1092, fx + "\\out.txt"}}, "Bad file", 1092},
      {"tool 2 database's folder missing", 2, {{1082, fx}, {1092, fx + "\\no\\other.dbf"}}, "Bad path", 1092},
      {"tool 3 path", 3, {{1083, fx + "\\missing.zip"}}, "Bad path", 1083},
  };
  ToolsRun r("validate");
  ASSERT_TRUE(r.Open());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    r.Go(row.tool, row.fields);
    HWND box = r.program.WaitBox();
    ASSERT_TRUE(box);
    if (row.message) {
      EXPECT_EQ(row.message, BoxText(box));
      Post(box, IDOK);
    } else {
      EXPECT_EQ("File " + existing + " exists\nOverwrite ?", BoxText(box));
      Post(box, IDNO);
    }
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box); }, 5000));
    HWND field = ::GetDlgItem(r.page, row.focus);
    EXPECT_TRUE(WaitFor([&] { HWND f = FocusOf(r.sheet); return f == field || ::GetParent(f) == field; }, 5000));
    EXPECT_EQ(r.page, CurrentPage(r.sheet)) << "the Tools page stays";
  }
  r.Close();
}

TEST(ToolsExtract, FilesListingsAndNothingOutside) {
  REQUIRE_FIXTURES();
  const std::string out = Fresh("extract");
  ToolsRun r("extract");
  ASSERT_TRUE(r.Open());
  r.Go(0, {{1080, Fixtures() + "\\user.dsk"}, {1090, out}});
  std::string log = r.LogHaving("SECRET.TXT");
  EXPECT_NE(std::string::npos, log.find("GAME.BAS")) << log;
  EXPECT_NE(std::string::npos, log.find("\r\n")) << "lines end in CR LF";
  // The settings of the run, written when Go took the page's data.
  const std::string tools = std::string(kProfile) + "\\Settings\\Tools";
  DWORD mode = 99;
  EXPECT_TRUE(RegDword(tools, "Mode", &mode));
  EXPECT_EQ(0u, mode);
  std::string value;
  EXPECT_TRUE(RegString(tools, "Input0", &value));
  EXPECT_EQ(Fixtures() + "\\user.dsk", value);
  EXPECT_TRUE(RegString(tools, "Output0", &value));
  EXPECT_EQ(out, value);
  for (const char* key : {"Input1", "Output1", "Input2", "Output2", "Input3"})
    EXPECT_TRUE(RegHasValue(tools, key)) << key;

  // The image whose directory names a file "../ESCAP.TXT": nothing lands beside the output
  // folder.
  const std::string evil = Fresh("extract-evil");
  const std::string inner = evil + "\\out";
  ::CreateDirectoryA(inner.c_str(), nullptr);
  Post(r.sheet, 12323);  // Back to the Tools page
  ASSERT_TRUE(WaitFor([&] { return CurrentPage(r.sheet) == r.page; }, 5000));
  r.Go(0, {{1080, Fixtures() + "\\evil.dsk"}, {1090, inner}});
  log = r.LogHaving("SAFE.TXT");
  EXPECT_NE(std::string::npos, log.find("SAFE.TXT")) << log;
  r.Close();

  std::vector<std::string> files = ListFiles(out);
  EXPECT_EQ((std::vector<std::string>{"3\\SECRET.TXT", "DATA.BIN", "GAME.BAS", "GAME.BAS.txt", "README.TXT"}), files);
  // The listing is the lister's own listing of the program behind the header.
  std::string game = ReadFile(out + "\\GAME.BAS");
  ASSERT_GT(game.size(), 128u);
  const uint8_t* bytes = (const uint8_t*)game.data();
  size_t length = bytes[24] | (bytes[25] << 8);
  if (length > game.size() - 128) length = game.size() - 128;
  std::string want;
  basic_list_program(bytes + 128, length, basic_keywords, AppendTo, &want);
  EXPECT_NE(std::string::npos, want.find("10 PRINT \"HELLO\"")) << want;
  EXPECT_EQ(want, ReadFile(out + "\\GAME.BAS.txt"));
  const std::vector<std::string> written = ListFiles(evil);
  EXPECT_NE(written.end(), std::find(written.begin(), written.end(), "out\\SAFE.TXT"));
  for (const std::string& f : written) EXPECT_EQ(0u, f.find("out\\")) << f;
  EXPECT_FALSE(FileExists(evil + "\\ESCAP.TXT"));
  // The check after this test compares the files with cpmtools' copies.
  WriteFile(Fixtures() + "\\extracted.txt", out + "\n");
}

// Extracting onto a file that another program holds open (with delete sharing, as indexers and
// virus scanners do): the file cannot be replaced, so its copy fails, the old file is whole
// once the holder lets go, and the log says where the new copy was kept beside it.
TEST(ToolsExtract, OntoAFileHeldOpenTheLogSaysWhereTheNewCopyIs) {
  REQUIRE_FIXTURES();
  const std::string out = Fresh("extract-held");
  const std::string game = out + "\\GAME.BAS";
  ASSERT_TRUE(WriteFile(game, "the old file"));
  HANDLE holder = ::CreateFileA(game.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  ToolsRun r("extract-held");
  ASSERT_TRUE(r.Open());
  r.Go(0, {{1080, Fixtures() + "\\user.dsk"}, {1090, out}});
  const std::string kept_text = game + " is not replaced; the new file is kept as ";
  std::string log = r.LogHaving("SECRET.TXT");
  Shot(r.sheet, "tools-extract-held");
  r.Close();
  ::CloseHandle(holder);
  EXPECT_NE(std::string::npos, log.find("GAME.BAS...failed\r\n" + kept_text)) << log;
  EXPECT_EQ("the old file", ReadFile(game));
  const size_t at = log.find(kept_text);
  ASSERT_NE(std::string::npos, at) << log;
  const size_t from = at + kept_text.size();
  const std::string kept = log.substr(from, log.find("\r\n", from) - from);
  EXPECT_EQ(out + "\\", kept.substr(0, out.size() + 1));
  const std::string bytes = ReadFile(kept);
  EXPECT_GT(bytes.size(), 128u);  // the program with its header
  EXPECT_EQ(0, bytes.compare(1, 8, "GAME    ")) << "the header names the file";
  std::vector<std::string> files = ListFiles(out);
  EXPECT_EQ(5u, files.size()) << ::testing::PrintToString(files);  // the others extracted, the new copy beside
}

TEST(ToolsCreate, FromAPatternAndFromQuotedNames) {
  REQUIRE_FIXTURES();
  const std::string out = Fresh("create");
  const std::string fx = Fixtures();
  ToolsRun r("create");
  ASSERT_TRUE(r.Open());
  r.Go(1, {{1081, fx + "\\bas\\*.bas"}, {1091, out + "\\pattern.dsk"}});
  std::string log = r.LogHaving("TWO.BAS");
  EXPECT_NE(std::string::npos, log.find("TWO.BAS")) << log;
  EXPECT_NE(std::string::npos, log.find("ONE.BAS")) << log;
  EXPECT_EQ(std::string::npos, log.find("OTHER.TXT")) << log;
  Post(r.sheet, 12323);
  ASSERT_TRUE(WaitFor([&] { return CurrentPage(r.sheet) == r.page; }, 5000));
  r.Go(1, {{1081, "\"" + fx + "\\bas\\OTHER.TXT\" \"" + fx + "\\lines.txt\""}, {1091, out + "\\quoted.dsk"}});
  log = r.LogHaving("lines.txt -> ");
  EXPECT_NE(std::string::npos, log.find("OTHER.TXT -> " + out + "\\quoted.dsk ...\r\n")) << log;
  // Two files that the disk packs to one name: the second is reported and the first one kept
  // (the check after this test reads collide.dsk with cpmtools).
  ASSERT_TRUE(WriteFile(out + "\\LONGFILE1.BAS", "10 REM FIRST\r\n"));
  ASSERT_TRUE(WriteFile(out + "\\LONGFILE2.BAS", "10 REM SECOND\r\n"));
  Post(r.sheet, 12323);
  ASSERT_TRUE(WaitFor([&] { return CurrentPage(r.sheet) == r.page; }, 5000));
  r.Go(1, {{1081, "\"" + out + "\\LONGFILE1.BAS\" \"" + out + "\\LONGFILE2.BAS\""}, {1091, out + "\\collide.dsk"}});
  log = r.LogHaving("have the same name on the disc");
  EXPECT_NE(std::string::npos, log.find("LONGFILE2.BAS -> " + out + "\\collide.dsk ...LONGFILE1.BAS and LONGFILE2.BAS "
                                        "have the same name on the disc\r\n"))
      << log;
  Shot(r.sheet, "tools-create-collision");
  // A second run on the same output asks first; Yes makes it anew.
  Post(r.sheet, 12323);
  ASSERT_TRUE(WaitFor([&] { return CurrentPage(r.sheet) == r.page; }, 5000));
  r.Go(1, {{1081, fx + "\\bas\\ONE.BAS"}, {1091, out + "\\pattern.dsk"}});
  HWND box = r.program.WaitBox();
  ASSERT_TRUE(box);
  EXPECT_EQ("File " + out + "\\pattern.dsk exists\nOverwrite ?", BoxText(box));
  Post(box, IDNO);
  r.Close();
  EXPECT_TRUE(FileExists(out + "\\pattern.dsk"));
  EXPECT_TRUE(FileExists(out + "\\quoted.dsk"));
  EXPECT_TRUE(FileExists(out + "\\collide.dsk"));
  WriteFile(fx + "\\created.txt", out + "\n");
}

// Tool 1 onto a full drive (tools/full-drive.sh mounts one): every file reaches the image in
// memory, the image cannot be written, and the log's last line says so; no image is left.
namespace {

}  // namespace

TEST(ToolsFullDrive, CreateSaysTheImageWasNotWritten) {
  REQUIRE_FIXTURES();
  const std::string drive = full_drive_folder();
  if (drive.empty()) GTEST_SKIP() << "no full drive (run through tools/full-drive.sh)";
  fill_drive(drive);
  const std::string bas = Fixtures() + "\\bas";
  ToolsRun r("create-full");
  ASSERT_TRUE(r.Open());
  struct Run {
    const char* name;
    std::string input;
    std::string image;
  } runs[] = {
      {"pattern", bas + "\\*.bas", drive + "\\pattern.dsk"},
      {"quoted names", "\"" + bas + "\\ONE.BAS\" \"" + bas + "\\OTHER.TXT\"", drive + "\\quoted.dsk"},
  };
  std::string log;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    if (CurrentPage(r.sheet) != r.page) {
      Post(r.sheet, 12323);
      ASSERT_TRUE(WaitFor([&] { return CurrentPage(r.sheet) == r.page; }, 5000));
    }
    r.Go(1, {{1081, run.input}, {1091, run.image}});
    const std::string last = "Failed to write " + run.image + "\r\n";
    log = r.LogHaving(last);
    EXPECT_NE(std::string::npos, log.find("ONE.BAS")) << log;
    ASSERT_GE(log.size(), last.size()) << log;
    EXPECT_EQ(last, log.substr(log.size() - last.size())) << "the log's last line: " << log;
    EXPECT_FALSE(FileExists(run.image));
  }
  Shot(r.sheet, "tools-create-full-drive");
  r.Close();
}

namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) n++;
  return n;
}

// Frees `bytes` of the full drive again by cutting the end of fill_drive's file.
void FreeRoom(const std::string& drive, LONGLONG bytes) {
  HANDLE h = ::CreateFileA((drive + "\\fill").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  LARGE_INTEGER size, at;
  ASSERT_TRUE(::GetFileSizeEx(h, &size));
  at.QuadPart = size.QuadPart > bytes ? size.QuadPart - bytes : 0;
  EXPECT_TRUE(::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(h));
  ::CloseHandle(h);
}

}  // namespace

// Tool 0 onto a drive with room for the files up to GAME.BAS but not for its listing: the
// program is extracted whole, the log says the listing could not be written, and no listing
// is left looking whole (none at all, or the older one as it was).
TEST(ToolsFullDrive, ExtractLeavesNoListingThatCouldNotBeWritten) {
  REQUIRE_FIXTURES();
  const std::string drive = full_drive_folder();
  if (drive.empty()) GTEST_SKIP() << "no full drive (run through tools/full-drive.sh)";
  const std::string image = Fixtures() + "\\user.dsk";
  const std::string reference = Fresh("extract-full-reference");
  ToolsRun r("extract-full");
  ASSERT_TRUE(r.Open());
  r.Go(0, {{1080, image}, {1090, reference}});
  std::string log = r.LogHaving("SECRET.TXT...\r\n");
  // The room that the files copied before and with GAME.BAS take on the drive (whole pages of
  // 4096 bytes), in the order the log lists them ("n: name...").
  LONGLONG room = 0;
  bool reached = false;
  for (size_t at = log.find("..."); !reached && at != std::string::npos; at = log.find("...", at + 3)) {
    const size_t from = log.rfind(": ", at) + 2;
    std::string name = log.substr(from, at - from);
    std::replace(name.begin(), name.end(), '/', '\\');
    const LONGLONG size = (LONGLONG)ReadFile(reference + "\\" + name).size();
    room += (size + 4095) / 4096 * 4096;
    reached = name == "GAME.BAS";
  }
  ASSERT_TRUE(reached) << log;
  const std::string program = ReadFile(reference + "\\GAME.BAS");
  ASSERT_GT(program.size(), 128u);
  const std::string old_listing = "10 REM THE OLDER LISTING\r\n";
  const struct {
    const char* name;
    bool older;
  } cases[] = {{"no listing before", false}, {"an older listing there", true}};
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    SCOPED_TRACE(cases[i].name);
    const std::string out = drive + "\\out" + std::to_string(i);
    ::CreateDirectoryA(out.c_str(), nullptr);
    const std::string listing = out + "\\GAME.BAS.txt";
    if (cases[i].older) {
      ASSERT_TRUE(WriteFile(listing, old_listing));
    }
    fill_drive(drive);
    FreeRoom(drive, room);
    Post(r.sheet, 12323);  // Back to the Tools page
    ASSERT_TRUE(WaitFor([&] { return CurrentPage(r.sheet) == r.page; }, 5000));
    r.Go(0, {{1080, image}, {1090, out}});
    // This run's part of the log, once its last file is through.
    const size_t start = log.size();
    WaitFor(
        [&] {
          log = r.LogHaving("");
          return Count(log, "SECRET.TXT...") == i + 2 && log.substr(log.size() - 2) == "\r\n";
        },
        20000);
    const std::string part = log.size() > start ? log.substr(start) : log;
    EXPECT_NE(std::string::npos,
              part.find("GAME.BAS...failed\r\nthe listing " + listing + " could not be written\r\n"))
        << part;
    EXPECT_EQ(program, ReadFile(out + "\\GAME.BAS")) << "the program is extracted whole";
    if (cases[i].older) {
      EXPECT_EQ(old_listing, ReadFile(listing)) << "the older listing changed";
    } else {
      EXPECT_FALSE(FileExists(listing)) << "a listing of " << ReadFile(listing).size() << " bytes is left";
    }
    for (const std::string& f : ListFiles(out))
      EXPECT_EQ(std::string::npos, f.find(".tmp")) << "a scratch file is left: " << f;
    if (i == 0) Shot(r.sheet, "tools-extract-full-drive");
    RemoveTree(out);
  }
  r.Close();
}

// Three files chosen together in "Select input files" fill the field with each path quoted,
// and the disk is made of all three.
TEST(ToolsCreate, ThreeFilesChosenInTheDialog) {
  REQUIRE_FIXTURES();
  const std::string out = Fresh("create-chosen");
  const std::string bas = Fixtures() + "\\bas";
  ToolsRun r("create-chosen");
  ASSERT_TRUE(r.Open());
  Click(r.page, 2011);
  SetItemText(r.page, 1081, bas);  // the dialog opens in this folder
  ::PostMessageA(r.page, WM_COMMAND, MAKEWPARAM(1151, BN_CLICKED), (LPARAM)::GetDlgItem(r.page, 1151));
  HWND dialog = r.program.WaitDialog("Select input files", 10000);
  ASSERT_TRUE(dialog) << "no file dialog";
  SetItemText(dialog, 1148, "\"ONE.BAS\" \"TWO.BAS\" \"OTHER.TXT\"");
  Post(dialog, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(dialog); }, 10000)) << "the dialog stays";
  const std::string want =
      "\"" + bas + "\\ONE.BAS\" \"" + bas + "\\TWO.BAS\" \"" + bas + "\\OTHER.TXT\"";
  EXPECT_TRUE(WaitFor([&] { return ItemText(r.page, 1081) == want; }, 5000)) << ItemText(r.page, 1081);
  Shot(r.sheet, "tools-chosen-files");
  r.Go(1, {{1091, out + "\\chosen.dsk"}});
  const std::string log = r.LogHaving("OTHER.TXT -> ");
  for (const char* name : {"ONE.BAS -> ", "TWO.BAS -> ", "OTHER.TXT -> "})
    EXPECT_NE(std::string::npos, log.find(name)) << log;
  EXPECT_TRUE(r.program.Dialogs().size() == 1) << "a message over the log";
  r.Close();
  EXPECT_TRUE(FileExists(out + "\\chosen.dsk"));
}

namespace {

// The text of the attached console's screen buffer, its rows at their full width one after
// the other (so a line that wrapped reads on; line ends are runs of blanks).
std::string ConsoleScreen() {
  HANDLE out = ::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return "";
  CONSOLE_SCREEN_BUFFER_INFO info;
  std::string text;
  if (::GetConsoleScreenBufferInfo(out, &info)) {
    const int width = info.dwSize.X;
    std::vector<char> row(width > 0 ? width : 1);
    for (SHORT y = 0; y < info.dwSize.Y; y++) {
      DWORD got = 0;
      COORD at = {0, y};
      if (!::ReadConsoleOutputCharacterA(out, row.data(), (DWORD)width, at, &got)) break;
      text.append(row.data(), got);
    }
  }
  ::CloseHandle(out);
  return text;
}

// Types the text into the attached console's input, '\r' as the Enter key.
bool ConsoleType(const std::string& text) {
  HANDLE in = ::CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  std::vector<INPUT_RECORD> records;
  for (char c : text) {
    for (int down = 1; down >= 0; down--) {
      INPUT_RECORD r;
      memset(&r, 0, sizeof r);
      r.EventType = KEY_EVENT;
      r.Event.KeyEvent.bKeyDown = down;
      r.Event.KeyEvent.wRepeatCount = 1;
      r.Event.KeyEvent.wVirtualKeyCode = c == '\r' ? VK_RETURN : (WORD)(::VkKeyScanA(c) & 0xFF);
      r.Event.KeyEvent.uChar.AsciiChar = c;
      records.push_back(r);
    }
  }
  DWORD written = 0;
  bool ok = ::WriteConsoleInputA(in, records.data(), (DWORD)records.size(), &written) && written == records.size();
  ::CloseHandle(in);
  return ok;
}

// Starts the Explore tool on an image and attaches to the console it makes: the console's
// screen once it shows the image's prompt (the session waits for input), "" when no console came.
std::string ExploreImage(ToolsRun& r, const std::string& image) {
  r.Go(3, {{1083, image}});
  ::FreeConsole();
  if (!WaitFor([&] { return ::AttachConsole(r.program.Pid()) != FALSE; }, 15000)) return "";
  std::string screen;
  WaitFor([&] { return (screen = ConsoleScreen()).find(image + ">") != std::string::npos; }, 15000);
  return screen;
}

}  // namespace

TEST(ToolsExplore, ScriptThenTypedCommandsInTheProgramsConsole) {
  REQUIRE_FIXTURES();
  ToolsRun r("explore");
  // The start-up script of the outermost session.
  HKEY key = nullptr;
  const std::string settings = std::string(kProfile) + "\\Settings";
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, settings.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                             &key, nullptr));
  const char script[] = "dir|info // start";
  ::RegSetValueExA(key, "ExploreScript", 0, REG_SZ, (const BYTE*)script, sizeof script);
  ::RegCloseKey(key);
  // A program of the Windows subsystem that shares this program's console cannot make its own.
  ASSERT_TRUE(r.Open(DETACHED_PROCESS));
  const std::string image = Fixtures() + "\\user.dsk";
  r.Go(3, {{1083, image}});
  ::FreeConsole();
  ASSERT_TRUE(WaitFor([&] { return ::AttachConsole(r.program.Pid()) != FALSE; }, 15000)) << "no console";
  std::string screen;
  EXPECT_TRUE(WaitFor([&] { return (screen = ConsoleScreen()).find("Files       :") != std::string::npos; }, 15000))
      << screen;
  const size_t dir = screen.find(image + ">dir ");
  const size_t listing = screen.find("Directory of " + image);
  const size_t info = screen.find(image + ">info ");
  const size_t report = screen.find("CP/M disk info:");
  EXPECT_NE(std::string::npos, dir) << screen;
  EXPECT_NE(std::string::npos, listing) << screen;
  EXPECT_NE(std::string::npos, info) << screen;
  EXPECT_LT(dir, listing);
  EXPECT_LT(listing, info);
  EXPECT_LT(info, report);
  EXPECT_NE(std::string::npos, screen.find("DATA.BIN")) << screen;
  EXPECT_FALSE(::IsWindowVisible(r.sheet)) << "the sheet hides while the console runs";
  // Typed commands answer, through the nested session of open too.
  ASSERT_TRUE(ConsoleType("help\r"));
  EXPECT_TRUE(WaitFor([&] { return (screen = ConsoleScreen()).find("info (i)") != std::string::npos; }, 10000))
      << screen;
  ASSERT_TRUE(ConsoleType("cd 3\r"));
  EXPECT_TRUE(WaitFor([&] { return (screen = ConsoleScreen()).find(image + "/3>") != std::string::npos; }, 10000))
      << screen;
  ASSERT_TRUE(ConsoleType("t SECRET.TXT\r"));
  EXPECT_TRUE(WaitFor([&] { return (screen = ConsoleScreen()).find("user three") != std::string::npos; }, 10000))
      << screen;
  // x ends the session: the console goes, the sheet shows again on the Tools page.
  ASSERT_TRUE(ConsoleType("x\r"));
  EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(r.sheet) != FALSE; }, 15000));
  EXPECT_TRUE(WaitFor([&] { return CurrentPage(r.sheet) == r.page; }, 5000));
  ::FreeConsole();
  r.Close();
}

// Started with its standard input from the null device and its output to a file (as from a
// shell with "< /dev/null > log", or from a desktop that hands such streams on): the console
// the Explore tool makes is the session's, not the streams the program inherited.
TEST(ToolsExplore, TheNewConsoleServesWhateverStreamsWereInherited) {
  REQUIRE_FIXTURES();
  const std::string out = Fresh("explore-streams");
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE input = ::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                               nullptr);
  const std::string log = out + "\\stdout.txt";
  HANDLE output = ::CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, input);
  ASSERT_NE(INVALID_HANDLE_VALUE, output);
  ToolsRun r("explore-streams");
  const bool opened = r.Open(DETACHED_PROCESS, input, output);
  ::CloseHandle(input);
  ::CloseHandle(output);
  ASSERT_TRUE(opened);
  const std::string image = Fixtures() + "\\user.dsk";
  // The prompt waits in the console: the session did not end on the empty input.
  std::string screen = ExploreImage(r, image);
  ASSERT_NE(std::string::npos, screen.find(image + ">")) << "no console with the prompt: " << screen;
  EXPECT_FALSE(::IsWindowVisible(r.sheet)) << "the session ended at once";
  ASSERT_TRUE(ConsoleType("dir\r"));
  // The listing is whole once its closing line stands.
  EXPECT_TRUE(WaitFor([&] { return (screen = ConsoleScreen()).find("1 Dir 3 Files") != std::string::npos; }, 10000))
      << screen;
  EXPECT_NE(std::string::npos, screen.find("Directory of " + image)) << screen;
  EXPECT_NE(std::string::npos, screen.find("DATA.BIN")) << screen;
  if (HWND console = ::GetConsoleWindow()) Shot(console, "tools-explore-streams");
  ASSERT_TRUE(ConsoleType("x\r"));
  EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(r.sheet) != FALSE; }, 15000));
  ::FreeConsole();
  r.Close();
  const std::string written = ReadFile(log);
  EXPECT_EQ(std::string::npos, written.find("Directory of")) << "the listing went to the inherited output: " << written;
}

// A file's write time, read or (set) put back.
bool WriteTime(const std::string& path, FILETIME* when, bool set) {
  HANDLE h = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = set ? ::SetFileTime(h, nullptr, nullptr, when) != FALSE : ::GetFileTime(h, nullptr, nullptr, when) != FALSE;
  ::CloseHandle(h);
  return ok;
}

// A delete in an image that another program rewrote while the session had it open, with the
// same size and within one step of the file system's clock (its write time put back), answers
// Failed: the image keeps that program's bytes and the session's image is kept beside it.
TEST(ToolsExplore, DeleteInAnImageAnotherProgramRewroteFails) {
  REQUIRE_FIXTURES();
  const std::string out = Fresh("explore-rewritten");
  const std::string image = out + "\\user.dsk";
  ASSERT_TRUE(::CopyFileA((Fixtures() + "\\user.dsk").c_str(), image.c_str(), FALSE));
  std::string theirs = ReadFile(image);
  ASSERT_GT(theirs.size(), 0x30u);
  theirs.replace(0x22, 12, "OtherProgram", 12);  // the creator's name in the disc header
  ToolsRun r("explore-rewritten");
  ASSERT_TRUE(r.Open(DETACHED_PROCESS));
  std::string screen = ExploreImage(r, image);
  ASSERT_NE(std::string::npos, screen.find(image + ">")) << "no console with the prompt: " << screen;
  FILETIME was;
  ASSERT_TRUE(WriteTime(image, &was, false));
  ASSERT_TRUE(WriteFile(image, theirs)) << "the other program's write";
  ASSERT_TRUE(WriteTime(image, &was, true)) << "its write time put back";
  ASSERT_TRUE(ConsoleType("del GAME.BAS\r"));
  const std::string command = image + ">del GAME.BAS";
  std::string answer;
  EXPECT_TRUE(WaitFor(
      [&] {
        screen = ConsoleScreen();
        const size_t at = screen.find(command);
        const size_t end = at == std::string::npos ? at : screen.find_first_not_of(' ', at + command.size());
        answer = end == std::string::npos ? "" : screen.substr(end, 7);
        return answer.compare(0, 6, "Failed") == 0 || answer == "Success";
      },
      10000))
      << screen;
  EXPECT_EQ("Failed", answer.substr(0, 6)) << screen;
  ASSERT_TRUE(ConsoleType("x\r"));
  EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(r.sheet) != FALSE; }, 15000));
  ::FreeConsole();
  r.Close();
  EXPECT_TRUE(theirs == ReadFile(image)) << "the other program's image byte for byte";
  EXPECT_EQ(2u, ListFiles(out).size()) << ::testing::PrintToString(ListFiles(out));
}

namespace {

// Ctrl+C typed in the attached console (the key, as a user presses it).
bool ConsoleCtrlC() {
  HANDLE in = ::CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  INPUT_RECORD keys[2];
  memset(keys, 0, sizeof keys);
  for (int i = 0; i < 2; i++) {
    keys[i].EventType = KEY_EVENT;
    keys[i].Event.KeyEvent.bKeyDown = i == 0;
    keys[i].Event.KeyEvent.wRepeatCount = 1;
    keys[i].Event.KeyEvent.wVirtualKeyCode = 'C';
    keys[i].Event.KeyEvent.uChar.AsciiChar = 3;
    keys[i].Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
  }
  DWORD written = 0;
  bool ok = ::WriteConsoleInputA(in, keys, 2, &written) && written == 2;
  ::CloseHandle(in);
  return ok;
}

}  // namespace

// Ctrl+C in the console ends the session, nested ones too, and the sheet comes back; the
// program goes on and ends through its own end.  (Closing the console is not driven here: the
// console of Wine ends the process at once, without the close event that Windows sends.)
TEST(ToolsExplore, CtrlCEndsTheSessionAndTheSheetComesBack) {
  REQUIRE_FIXTURES();
  const std::string image = Fixtures() + "\\user.dsk";
  const std::string settings = std::string(kProfile) + "\\Settings";
  {
    ToolsRun r("explore-ctrl-c");
    ASSERT_TRUE(r.Open(DETACHED_PROCESS));
    r.Go(3, {{1083, image}});
    ::FreeConsole();
    ASSERT_TRUE(WaitFor([&] { return ::AttachConsole(r.program.Pid()) != FALSE; }, 15000)) << "no console";
    // This program shares the console: its own Ctrl+C is ignored.
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    std::string screen;
    ASSERT_TRUE(ConsoleType("cd 3\r"));
    EXPECT_TRUE(WaitFor([&] { return (screen = ConsoleScreen()).find(image + "/3>") != std::string::npos; }, 10000))
        << screen;
    ASSERT_TRUE(ConsoleCtrlC());
    EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(r.sheet) != FALSE; }, 15000)) << "the sheet stays hidden";
    EXPECT_TRUE(WaitFor([&] { return CurrentPage(r.sheet) == r.page; }, 5000));
    EXPECT_TRUE(r.program.Running());
    Shot(r.sheet, "tools-after-ctrl-c");
    ::FreeConsole();
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    r.Close();
    DWORD mode = 99;
    EXPECT_TRUE(RegDword(settings, "Mode", &mode));
    EXPECT_EQ(1u, mode);
  }
}

TEST(ToolsConvert, ZipAndFolderCollectionsWithTheirReports) {
  REQUIRE_FIXTURES();
  const std::string out = Fresh("convert");
  // The input folder gets a folder collection inside it: the walk must pass over it.
  const std::string input = out + "\\in";
  ::CreateDirectoryA(input.c_str(), nullptr);
  for (const char* name : {"LASTMIS.ZIP", "Zorblax.zip", "bare.dsk", "coll.zip", "notes.txt"})
    ASSERT_TRUE(::CopyFileA((Fixtures() + "\\convert\\" + name).c_str(), (input + "\\" + name).c_str(), FALSE)) << name;
  const std::string folder = input + "\\made";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  const std::string zip = out + "\\made.zip";
  ToolsRun r("convert");
  ASSERT_TRUE(WriteFile(r.program.IniPath(), "[Type map]\r\nAction=Shoot'em up\r\n[Subtype map]\r\n"));
  ASSERT_TRUE(r.Open());
  struct Run {
    std::string output;
    int converted;
  } runs[] = {{folder, 3}, {zip, 3}};  // the zip output turns "Folders/recursive" off for good
  // First a package whose type would name a folder outside the collection.
  const std::string evil = out + "\\evil\\inner";
  ::CreateDirectoryA((out + "\\evil").c_str(), nullptr);
  ::CreateDirectoryA(evil.c_str(), nullptr);
  r.Go(2, {{1082, Fixtures() + "\\convert-evil"}, {1092, evil}});
  std::string log = r.LogHaving("Time spent = ", 30000);
  EXPECT_NE(std::string::npos, log.find("Imported 1 packages (converted 1)")) << log;
  for (const std::string& f : ListFiles(out + "\\evil")) EXPECT_EQ(0u, f.find("inner\\")) << f;
  EXPECT_TRUE(FileExists(evil + "\\.._.._x\\Escape\\file_id.diz")) << ::testing::PrintToString(ListFiles(evil));
  std::string made;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.output);
    if (CurrentPage(r.sheet) != r.page) {
      Post(r.sheet, 12323);
      ASSERT_TRUE(WaitFor([&] { return CurrentPage(r.sheet) == r.page; }, 5000));
    }
    r.Go(2, {{1082, input}, {1092, run.output}});
    const size_t before = log.size();
    log = r.LogHaving("Done: File " + run.output, 30000);
    log = log.size() > before ? log.substr(before) : log;  // this run's part
    EXPECT_NE(std::string::npos, log.find("coll.zip...wrong file format")) << log;
    EXPECT_NE(std::string::npos, log.find("notes.txt...unrecognized file format")) << log;
    EXPECT_NE(std::string::npos, log.find("The Last Mission. Part II...")) << log;
    EXPECT_NE(std::string::npos, log.find("Done: File " + run.output + " : Imported 3 packages (converted " +
                                          std::to_string(run.converted) + ")\r\nTime spent = 00:"))
        << log;
    EXPECT_NE(std::string::npos, log.find("Error report:\r\ncoll.zip, notes.txt, \r\n")) << log;
    // Zorblax's package holds file_id.diz and three files in DISK1, in both kinds of collection.
    EXPECT_NE(std::string::npos, log.find("Zorblax.zip...Zorblax...\r\n4 files extracted...")) << log;
    made += run.output + "\n";
  }
  Shot(r.sheet, "tools-log");
  r.Close();
  // The folder collection: the database (named as in the empty template), its "file_id.diz" and
  // a folder per package in its type's folder; the zip collection (read by the check after
  // this test) holds a zip per package.
  EXPECT_TRUE(FileExists(zip));
  std::vector<std::string> files = ListFiles(folder);
  for (const char* want : {"file_id.diz", "TARNBOX.DBF", "Shoot'em up\\The Last Mission. Part II\\file_id.diz",
                           "Arcade\\Zorblax\\file_id.diz", "Uncategorized\\bare\\file_id.diz"})
    EXPECT_NE(files.end(), std::find(files.begin(), files.end(), want)) << want << " in " << ::testing::PrintToString(files);
  for (const std::string& f : files) EXPECT_NE(0u, f.find("made\\")) << "the output was converted again: " << f;
  std::string diz = ReadFile(folder + "\\file_id.diz");
  EXPECT_EQ(0u, diz.find(std::string(71, '-') + "\nTITLE:        made\nTYPE:         Tarnwick Collection\n"
                         "COMMENTS:     Generated by Tarnwick"))
      << diz;
  WriteFile(Fixtures() + "\\converted.txt", made);
}

// A folder collection whose database and one package cannot be written: each failed copy is
// in the log and the error report, and the last line says "Failed".  A package titled ".."
// gets a folder named after its file, inside its type's folder.
TEST(ToolsConvert, FailedCopiesFailTheRunAndDotTitlesNameNoFolder) {
  REQUIRE_FIXTURES();
  const std::string out = Fresh("convert-fail");
  const std::string input = out + "\\in";
  ::CreateDirectoryA(input.c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA((Fixtures() + "\\convert\\bare.dsk").c_str(), (input + "\\bare.dsk").c_str(), FALSE));
  ASSERT_TRUE(::CopyFileA((Fixtures() + "\\convert-dots\\DOTS.ZIP").c_str(), (input + "\\DOTS.ZIP").c_str(), FALSE));
  const std::string made = out + "\\made";
  ::CreateDirectoryA(made.c_str(), nullptr);
  // A file where bare.dsk's type folder goes, a folder where the database goes.
  ASSERT_TRUE(WriteFile(made + "\\Uncategorized", "in the way\r\n"));
  ::CreateDirectoryA((made + "\\TARNBOX.DBF").c_str(), nullptr);
  ToolsRun r("convert-fail");
  ASSERT_TRUE(r.Open());
  r.Go(2, {{1082, input}, {1092, made}});
  const std::string log = r.LogHaving("Time spent = ", 30000);
  const size_t bare = log.find("bare.dsk...");
  ASSERT_NE(std::string::npos, bare) << log;
  EXPECT_NE(std::string::npos, log.substr(bare, log.find("\r\n", bare) - bare).find("failed")) << log;
  EXPECT_NE(std::string::npos, log.find("tarnbox.dbf...failed\r\n")) << log;
  EXPECT_NE(std::string::npos, log.find("Failed: File " + made + " : Imported 2 packages (converted 2)")) << log;
  EXPECT_NE(std::string::npos, log.find("Error report:\r\nbare.dsk, \r\n")) << log;
  Shot(r.sheet, "tools-convert-failed");
  r.Close();
  std::vector<std::string> files = ListFiles(made);
  EXPECT_NE(files.end(), std::find(files.begin(), files.end(), "Arcade\\DOTS\\file_id.diz"))
      << ::testing::PrintToString(files);
  for (const std::string& f : files)
    EXPECT_TRUE(f == "file_id.diz" || f == "Uncategorized" || f.compare(0, 12, "Arcade\\DOTS\\") == 0) << f;
}

namespace {

// The record count of a dBase table (the 32-bit word at offset 4 of its header).
int RecordCount(const std::string& table) {
  if (table.size() < 8) return -1;
  const uint8_t* b = (const uint8_t*)table.data();
  return (int)(b[4] | (b[5] << 8) | (b[6] << 16) | ((uint32_t)b[7] << 24));
}

}  // namespace

// A folder that already holds a collection: converting another folder into it asks before its
// database is replaced, whether the output names the folder, its database or another ".dbf"
// in it (the collection's database is the folder's all the same); No changes nothing, Yes
// converts and the log names the database written.
TEST(ToolsConvert, IntoAnExistingCollectionAsksBeforeItsDatabaseIsReplaced) {
  REQUIRE_FIXTURES();
  const std::string out = Fresh("convert-again");
  const std::string first = out + "\\first", second = out + "\\second", made = out + "\\made";
  for (const std::string& f : {first, second, made}) ::CreateDirectoryA(f.c_str(), nullptr);
  for (const char* name : {"LASTMIS.ZIP", "Zorblax.zip"})
    ASSERT_TRUE(::CopyFileA((Fixtures() + "\\convert\\" + name).c_str(), (first + "\\" + name).c_str(), FALSE)) << name;
  ASSERT_TRUE(::CopyFileA((Fixtures() + "\\convert\\bare.dsk").c_str(), (second + "\\bare.dsk").c_str(), FALSE));
  ToolsRun r("convert-again");
  ASSERT_TRUE(r.Open());
  r.Go(2, {{1082, first}, {1092, made}});
  std::string log = r.LogHaving("Done: File " + made + " : Imported 2 packages", 30000);
  ASSERT_NE(std::string::npos, log.find("Done: File " + made + " : Imported 2 packages")) << log;
  const std::string database = made + "\\TARNBOX.DBF";
  const std::string before = ReadFile(database);
  ASSERT_EQ(2, RecordCount(before));
  const struct {
    const char* name;
    std::string output;
  } outputs[] = {{"the folder", made}, {"the folder with a slash", made + "\\"},
                 {"its database named outright", made + "\\tarnbox.dbf"},
                 {"another database name in it", made + "\\other.dbf"}};
  const std::vector<std::string> kept = ListFiles(made);
  for (const auto& o : outputs) {
    SCOPED_TRACE(o.name);
    if (CurrentPage(r.sheet) != r.page) {
      Post(r.sheet, 12323);  // Back to the Tools page
      ASSERT_TRUE(WaitFor([&] { return CurrentPage(r.sheet) == r.page; }, 5000));
    }
    r.Go(2, {{1082, second}, {1092, o.output}});
    HWND box = r.program.WaitBox();
    ASSERT_TRUE(box) << "no question";
    const std::string asked = o.output == made + "\\tarnbox.dbf" ? o.output : database;
    EXPECT_EQ("File " + asked + " exists\nOverwrite ?", BoxText(box));
    if (o.output == made) Shot(box, "tools-convert-overwrite");
    Post(box, IDNO);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box); }, 5000));
    HWND field = ::GetDlgItem(r.page, 1092);
    EXPECT_TRUE(WaitFor([&] { HWND f = FocusOf(r.sheet); return f == field || ::GetParent(f) == field; }, 5000));
    EXPECT_EQ(r.page, CurrentPage(r.sheet)) << "the Tools page stays";
    EXPECT_EQ(before, ReadFile(database)) << "the database changed";
    EXPECT_FALSE(FileExists(made + "\\Uncategorized")) << "the second folder was converted";
    EXPECT_EQ(kept, ListFiles(made)) << "the folder changed";
  }
  // Yes to the question about the folder's database, asked for another ".dbf" name: that
  // database lists this run's package alone and no other database is made.
  r.Go(2, {{1082, second}, {1092, made + "\\other.dbf"}});
  HWND asked = r.program.WaitBox();
  ASSERT_TRUE(asked) << "no question";
  EXPECT_EQ("File " + database + " exists\nOverwrite ?", BoxText(asked));
  Post(asked, IDYES);
  log = r.LogHaving(": File " + database + " : Imported ", 30000);
  EXPECT_NE(std::string::npos, log.find("Done: File " + database + " : Imported 1 packages (converted 1)")) << log;
  const std::string replaced = ReadFile(database);
  EXPECT_EQ(1, RecordCount(replaced));
  EXPECT_NE(std::string::npos, replaced.find("bare")) << "this run's package is not listed";
  EXPECT_EQ(std::string::npos, replaced.find("Zorblax")) << "the first run's packages are still listed";
  EXPECT_FALSE(FileExists(made + "\\other.dbf"));
  EXPECT_TRUE(FileExists(made + "\\Uncategorized\\bare\\file_id.diz"));
  Post(r.sheet, 12323);  // Back to the Tools page
  ASSERT_TRUE(WaitFor([&] { return CurrentPage(r.sheet) == r.page; }, 5000));
  // Yes: the conversion runs and its database lists this run's package.
  r.Go(2, {{1082, second}, {1092, made}});
  HWND box = r.program.WaitBox();
  ASSERT_TRUE(box) << "no question";
  Post(box, IDYES);
  log = r.LogHaving("Done: File " + made + " : Imported 1 packages", 30000);
  EXPECT_NE(std::string::npos, log.find("Done: File " + made + " : Imported 1 packages")) << log;
  r.Close();
  EXPECT_EQ(1, RecordCount(ReadFile(database)));
  EXPECT_TRUE(FileExists(made + "\\Uncategorized\\bare\\file_id.diz"));
}
