// Tests of the open-file dialog with preview in the real explorer-style dialog: entries
// selected in its file list give, as a table, the format text, the preview control shown and
// its rows (against cpmls and unzip listings made with the fixtures); a folder taken by OK, a
// pattern typed and OK filtering the list, a path too long for the name buffer refused, and
// Preview switched off hiding the preview.  Also the first-lines reader on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "afx_test_util.h"
#include "file_dialog.h"
#include "uihelpers.h"

// Drives the real dialog from inside its modal loop and compares what it shows with expected
// tables. A test queues closures in CDriven::steps and calls DoModal; a timer runs one closure per
// tick, and when none are left it posts a cancel, so DoModal returns IDCANCEL unless a step ended
// the dialog first. Steps store what they see in the test's locals for the checks after DoModal.
// Selecting an entry and looking at its preview sit in separate steps, so the dialog can handle
// its messages in between. Without the fixtures the dialog tests skip.
static CTestApp theApp;

namespace {

// MFC must be initialised before a dialog is created; googletest runs SetUp before the first test
// and deletes the registered environment itself.
struct AppEnvironment : ::testing::Environment {
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// "/a/b" becomes "Z:\a\b", which relies on drive Z: being mapped to the Unix root; other paths
// pass unchanged.
std::string WinPath(std::string p) {
  if (!p.empty() && p[0] == '/') {
    for (char& c : p)
      if (c == '/') c = '\\';
    p = "Z:" + p;
  }
  return p;
}

const std::string kFiles = WinPath(FD_FIXTURES "/files");
const std::string kExpect = WinPath(FD_FIXTURES "/expect");

// Carriage returns and blank lines are dropped, so listings with either kind of line end compare
// alike.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::string Upper(std::string s) {
  for (char& c : s) c = (char)toupper((unsigned char)c);
  return s;
}

struct FindClass {
  const char* cls;
  HWND found;
};

// The first child of the class that is not one of the preview lists.
BOOL CALLBACK FindClassProc(HWND h, LPARAM lp) {
  FindClass* p = (FindClass*)lp;
  char name[64];
  ::GetClassNameA(h, name, sizeof(name));
  // The preview lists have the same window class and also lie below the common dialog, so they are
  // told apart by id.
  if (lstrcmpiA(name, p->cls) == 0 && ::GetDlgCtrlID(h) != IDC_FD_CONTENTS && ::GetDlgCtrlID(h) != IDC_FD_PACKAGE) {
    p->found = h;
    return FALSE;
  }
  return TRUE;
}

HWND FindChildOfClass(HWND parent, const char* cls) {
  // EnumChildWindows also visits grandchildren, which reaches the file list inside the shell view.
  FindClass f = {cls, nullptr};
  ::EnumChildWindows(parent, FindClassProc, (LPARAM)&f);
  return f.found;
}

// What a preview showed.
struct Seen {
  std::string format;
  int shown = 0;  // the visible preview control: 1000, 1001, 1019 or 0
  bool formatShown = false;
  std::vector<std::string> rows;  // list rows (column 0, or "label|value"), or text lines
};

// Runs the dialog; each step runs on a timer tick inside it, the last one ends it.
class CDriven : public CMyFileDialog {
 public:
  CDriven() : CMyFileDialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "All files (*.*)|*.*||") {
    m_ofn.lpstrInitialDir = kFiles.c_str();
  }
  std::vector<std::function<void()>> steps;
  size_t next = 0;
  BOOL OnInitDialog() override {
    BOOL r = CMyFileDialog::OnInitDialog();
    SetTimer(9, 120, nullptr);
    return r;
  }
  HWND Common() { return ::GetParent(m_hWnd); }
  HWND ShellList() { return FindChildOfClass(Common(), "SysListView32"); }
  // Compares the text as displayed, ignoring case, so entries must be listed with their
  // extensions; -1 means not listed or no list yet.
  int FindEntry(const std::string& name) {
    HWND list = ShellList();
    int n = list ? (int)::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) : 0;
    for (int i = 0; i < n; i++) {
      char text[MAX_PATH] = "";
      LVITEMA it = {};
      it.pszText = text;
      it.cchTextMax = sizeof(text);
      ::SendMessageA(list, LVM_GETITEMTEXTA, i, (LPARAM)&it);
      if (lstrcmpiA(text, name.c_str()) == 0) return i;
    }
    return -1;
  }
  int EntryCount() {
    HWND list = ShellList();
    return list ? (int)::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) : -1;
  }
  void Select(const std::string& name) {
    HWND list = ShellList();
    int i = FindEntry(name);
    ASSERT_GE(i, 0) << name << " in the dialog's list";
    // Index -1 addresses every item, so earlier selections are cleared and the entry set below is
    // the single one.
    LVITEMA off = {};
    off.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&off);
    LVITEMA on = off;
    on.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageA(list, LVM_SETITEMSTATE, i, (LPARAM)&on);
  }
  Seen Look() {
    Seen s;
    s.format = (LPCSTR)GetWindowTextStr(::GetDlgItem(m_hWnd, IDC_FD_FORMAT));
    s.formatShown = ::IsWindowVisible(::GetDlgItem(m_hWnd, IDC_FD_FORMAT)) != 0;
    // ShowOnly leaves at most one of the three visible, so the loop's last hit is the answer; 0
    // means none is shown.
    for (int id : {IDC_FD_CONTENTS, IDC_FD_PACKAGE, IDC_FD_TEXT})
      if (::IsWindowVisible(::GetDlgItem(m_hWnd, id))) s.shown = id;
    if (s.shown == IDC_FD_CONTENTS || s.shown == IDC_FD_PACKAGE) {
      CListCtrl* list = s.shown == IDC_FD_CONTENTS ? (CListCtrl*)&m_listContents : (CListCtrl*)&m_listPackage;
      for (int i = 0; i < list->GetItemCount(); i++) {
        std::string row = (LPCSTR)list->GetItemText(i, 0);
        if (s.shown == IDC_FD_PACKAGE) row += "|" + std::string((LPCSTR)list->GetItemText(i, 1));
        s.rows.push_back(row);
      }
    } else if (s.shown == IDC_FD_TEXT) {
      std::string text = (LPCSTR)GetWindowTextStr(m_editText.m_hWnd);
      // Rows are cut at each CR LF. After the last one, at must equal the text length; a longer
      // text means a final line without its line end.
      size_t at = 0, crlf;
      while ((crlf = text.find("\r\n", at)) != std::string::npos) {
        s.rows.push_back(text.substr(at, crlf - at));
        at = crlf + 2;
      }
      EXPECT_EQ(at, text.size()) << "every line ends with CR LF";
    }
    return s;
  }
  void Type(const char* name) { ::SetWindowTextA(::GetDlgItem(Common(), 1148) ? ::GetDlgItem(Common(), 1148) : ::GetDlgItem(Common(), 1152), name); }
  // Sent, not posted, so the hook and TakeOk have finished when this returns and the caller can
  // check the result at once.
  void PressOk() { ::SendMessageA(Common(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(Common(), IDOK)); }
  afx_msg void OnTimer(UINT_PTR) {
    if (next < steps.size()) {
      steps[next++]();
      return;
    }
    KillTimer(9);
    // Posted, so the dialog closes after this handler has returned.
    if (::IsWindow(Common())) ::PostMessageA(Common(), WM_COMMAND, IDCANCEL, 0);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDriven, CMyFileDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

// Screenshots go beside the test program: the dialog moves the current folder.
std::string ShotPath(const char* name) {
  char exe[MAX_PATH] = "";
  ::GetModuleFileNameA(nullptr, exe, sizeof(exe));
  std::string dir = exe;
  size_t slash = dir.find_last_of('\\');
  return (slash == std::string::npos ? std::string() : dir.substr(0, slash + 1)) + name;
}

bool HaveFixtures() { return ::GetFileAttributesA((kFiles + "\\game.dsk").c_str()) != INVALID_FILE_ATTRIBUTES; }

// The expected rows assume that the file starts with the byte values 0 to 175 in order. Row 0 is
// sixteen dots, row 2 covers 32 to 47 and starts with a space, and rows 8 to 10 are dots again
// because values from 128 up are not shown.
std::vector<std::string> BinaryRows() {
  std::vector<std::string> rows;
  for (int r = 0; r < 11; r++) {
    std::string row;
    for (int i = 0; i < 16; i++) {
      int b = r * 16 + i;
      row += (b >= 32 && b <= 127) ? (char)b : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

// Visits the entries one after another in a single dialog, so it also checks that a preview leaves
// nothing of the one before.
TEST(FileDialogPreviewTest, EachKindOfEntryPreviews) {
  if (!HaveFixtures()) GTEST_SKIP() << "fixtures missing: " << kFiles;
  std::vector<std::string> dskNames = ReadLines(kExpect + "\\game.dsk.txt");
  std::vector<std::string> zipNames = ReadLines(kExpect + "\\coll.zip.txt");
  ASSERT_FALSE(dskNames.empty());
  ASSERT_FALSE(zipNames.empty());
  std::vector<std::string> classic = {"Title:|Classic Game", "Company:|Ocean", "Year:|1986", "Language:|",
                                      "Type:|Arcade", "Subtype:|", "Title screen:|", "Cheat mode:|Yes",
                                      "Protected:|", "Problems:|", "Uploaded:|", "Comments:|"};
  std::vector<std::string> tarnwick = classic;
  tarnwick[0] = "Title:|Tarnwick Game";
  tarnwick[4] = "Type:|Puzzle";
  struct Case {
    const char* name;
    const char* format;
    int shown;
    std::vector<std::string> rows;
    bool sortedUpper;  // compare the rows sorted and upper-cased (file lists)
  } cases[] = {
      {"game.dsk", "File format: CP/M disk image", IDC_FD_CONTENTS, dskNames, true},
      {"coll.zip", "File format: Tarnwick Collection - zipped", IDC_FD_CONTENTS, zipNames, true},
      {"classic.zip", "File format: Classic - zipped", IDC_FD_PACKAGE, classic, false},
      {"tarnwick", "File format: Tarnwick", IDC_FD_PACKAGE, tarnwick, false},
      {"three.txt", "File format: -", IDC_FD_TEXT, {"first line", "second line", "third line"}, false},
      {"binary.bin", "File format: -", IDC_FD_TEXT, BinaryRows(), false},
      {"long.txt", "File format: -", IDC_FD_TEXT, {std::string(256, 'x')}, false},
  };
  CDriven dlg;
  std::vector<Seen> seen(sizeof(cases) / sizeof(cases[0]));
  Seen atStart;
  dlg.steps.push_back([&] { atStart = dlg.Look(); });
  for (size_t i = 0; i < seen.size(); i++) {
    // i is captured by value because the loop has ended by the time the closure runs; dlg and
    // cases outlive DoModal, so references will do.
    dlg.steps.push_back([&, i] { dlg.Select(cases[i].name); });
    dlg.steps.push_back([&, i] {
      seen[i] = dlg.Look();
      if (i == 0) SaveWindowBitmap(dlg.Common(), ShotPath("frontend_file_dialog_dsk.bmp").c_str());
      if (i == 2) SaveWindowBitmap(dlg.Common(), ShotPath("frontend_file_dialog_package.bmp").c_str());
      if (i == 5) SaveWindowBitmap(dlg.Common(), ShotPath("frontend_file_dialog_binary.bmp").c_str());
    });
  }
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_EQ("File format: -", atStart.format) << "no file at start";
  for (size_t i = 0; i < seen.size(); i++) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(cases[i].format, seen[i].format);
    EXPECT_TRUE(seen[i].formatShown);
    EXPECT_EQ(cases[i].shown, seen[i].shown);
    std::vector<std::string> got = seen[i].rows, want = cases[i].rows;
    // The dialog's order and letter case may differ from the listing's, so both sides are
    // normalised.
    if (cases[i].sortedUpper) {
      for (auto* v : {&got, &want}) {
        for (auto& s : *v) s = Upper(s);
        std::sort(v->begin(), v->end());
      }
    }
    EXPECT_EQ(want, got);
  }
  EXPECT_EQ(nullptr, dlg.m_pPreviewFs) << "the last preview's file system is released at the end";
}

// The selection puts the folder's name into the name field, and OK goes through TakeOk, which
// joins it to the current folder. An ordinary open dialog would enter the folder instead of
// returning it.
TEST(FileDialogPreviewTest, AFolderIsTakenByOk) {
  if (!HaveFixtures()) GTEST_SKIP() << "fixtures missing: " << kFiles;
  CDriven dlg;
  dlg.steps.push_back([&] { dlg.Select("tarnwick"); });
  dlg.steps.push_back([&] { dlg.PressOk(); });
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_STRCASEEQ((kFiles + "\\tarnwick").c_str(), dlg.GetPathName());
  EXPECT_EQ(dlg.m_szFileName, dlg.m_ofn.lpstrFile) << "the name buffer is the dialog's own again";
  EXPECT_EQ(nullptr, dlg.m_ofn.lpstrInitialDir);
}

// Covers two ways through TakeOk: "*.dsk" is handed on to the common dialog, which filters, while
// the path of 3 + 300 + 4 = 307 characters exceeds MAX_PATH (260) and is refused with one message
// box and the dialog still open.
TEST(FileDialogPreviewTest, PatternsFilterAndOverlongPathsAreRefused) {
  if (!HaveFixtures()) GTEST_SKIP() << "fixtures missing: " << kFiles;
  CDriven dlg;
  int before = -1, after = -1, dsk = -1, text = -1;
  bool openAfterLong = false;
  size_t boxes = theApp.boxes.size();
  dlg.steps.push_back([&] { before = dlg.EntryCount(); });
  dlg.steps.push_back([&] {
    dlg.Type("*.dsk");
    dlg.PressOk();
  });
  // An empty step gives the list one more tick to refill before it is counted.
  dlg.steps.push_back([&] {});
  dlg.steps.push_back([&] {
    after = dlg.EntryCount();
    dsk = dlg.FindEntry("game.dsk");
    text = dlg.FindEntry("three.txt");
  });
  dlg.steps.push_back([&] {
    dlg.Type(("C:\\" + std::string(300, 'a') + ".dsk").c_str());
    dlg.PressOk();
    openAfterLong = ::IsWindow(dlg.Common()) != 0;
  });
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_GT(before, after);
  // Also shows that the looking step ran, since text starts out at the -1 expected below.
  EXPECT_GE(dsk, 0) << "game.dsk is listed";
  EXPECT_EQ(-1, text) << "other files are not";
  EXPECT_TRUE(openAfterLong);
  ASSERT_EQ(boxes + 1, theApp.boxes.size());
  EXPECT_EQ("Bad file name", theApp.boxes.back());
  EXPECT_EQ(std::string::npos, std::string(dlg.m_szFileName).find('*')) << "no pattern comes back as a path";
}

TEST(FileDialogPreviewTest, PreviewOffHidesEverything) {
  if (!HaveFixtures()) GTEST_SKIP() << "fixtures missing: " << kFiles;
  CDriven dlg;
  Seen on, off;
  dlg.steps.push_back([&] { dlg.Select("game.dsk"); });
  dlg.steps.push_back([&] { on = dlg.Look(); });
  // BM_CLICK makes the box notify its parent as a real click would, which runs OnPreviewClicked.
  dlg.steps.push_back([&] { ::SendMessageA(::GetDlgItem(dlg.m_hWnd, IDC_FD_PREVIEW), BM_CLICK, 0, 0); });
  dlg.steps.push_back([&] { off = dlg.Look(); });
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_EQ(IDC_FD_CONTENTS, on.shown);
  EXPECT_EQ(0, off.shown);
  EXPECT_FALSE(off.formatShown);
  EXPECT_EQ(0, dlg.m_bPreview);
}

// Calls the static reader without a dialog. 300 characters come back as 256 with the next line
// intact, 13 lines as 11, and a zero byte makes the file a binary row, "ab.cd". An empty file
// succeeds with empty text; a missing one returns FALSE.
TEST(FirstLinesTest, TextLinesAreCutAndBinaryBytesShownAsDots) {
  char tmp[MAX_PATH];
  ::GetTempPathA(sizeof(tmp), tmp);
  std::string path = std::string(tmp) + "tb_first_lines.txt";
  struct {
    std::string bytes;
    std::string want;
  } cases[] = {
      {"a\nb\n", "a\r\nb\r\n"},
      {std::string(300, 'y') + "\nz\n", std::string(256, 'y') + "\r\nz\r\n"},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n"},
      {std::string("ab\0cd", 5), "ab.cd\r\n"},
      {"", ""},
  };
  for (auto& c : cases) {
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    fclose(f);
    CString text;
    EXPECT_TRUE(CMyFileDialog::ReadFirstLines(path.c_str(), text));
    EXPECT_EQ(c.want, std::string((LPCSTR)text)) << c.bytes.substr(0, 20);
  }
  ::DeleteFileA(path.c_str());
  CString text;
  EXPECT_FALSE(CMyFileDialog::ReadFirstLines((path + ".missing").c_str(), text));
}
