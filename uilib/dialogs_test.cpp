// Tests of the library's dialogs in real windows: idle updates in modal and modeless
// dialogs, a modeless dialog deleting itself with its idle hook, the text-list dialog, the
// file dialog's filter, preview callbacks (explorer and old style), folder lock and bound
// folder, the folder browser bound to an edit, and the about box's lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_test_util.h"
#include "afxres.h"
#include "dialogs.h"

// Drives the library's dialogs through real windows and message loops. DoModal blocks until its
// dialog closes, so the modal dialogs are subclassed: a probe gathers what it sees in OnInitDialog
// or on a timer, closes itself, and the test checks the probe's fields afterwards. The folder
// browser's window belongs to the shell, so a thread timer answers it from outside, following
// g_script. The file and folder tests share one scratch folder under the temp path.
static CTestApp theApp;

namespace {

// gtest runs SetUp before the first test and after the globals are constructed, so theApp already
// exists when AfxWinInit looks for the application object. gtest owns and deletes the registered
// environment.
struct AppEnvironment : ::testing::Environment {
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

enum { IDC_UPD = 2001, IDC_NONE = 2002, IDC_PATH = 3001, WM_STEP = WM_APP + 9 };

// The class codes 0x80 and 0x81 are the dialog template's atoms for Button and Edit, hence the BS_
// and ES_ styles. WS_VISIBLE is not among the styles, so a modeless dialog made from this stays
// hidden until ShowWindow.
DlgTemplate MakeTemplate(const char* title = "Dialog") {
  DlgTemplate t(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 160, 70, title);
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 40, 14, IDC_UPD, 0x80, "Upd");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 5, 25, 40, 14, IDC_NONE, 0x80, "None");
  t.Item(ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 50, 5, 100, 12, IDC_PATH, 0x81, "");
  return t;
}

// A scratch folder with one disk image in it.
std::string ScratchFolder() {
  char tmp[MAX_PATH];
  ::GetTempPathA(sizeof(tmp), tmp);
  // GetTempPathA returns a path ending in a backslash, so the folder name is appended directly.
  std::string dir = std::string(tmp) + "uidlgtest";
  ::CreateDirectoryA(dir.c_str(), nullptr);
  // CREATE_ALWAYS empties a file left by an earlier call, and an existing folder merely makes
  // CreateDirectoryA fail, so every test can call this again and get the same folder and file.
  HANDLE h = ::CreateFileA((dir + "\\game.dsk").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ::CloseHandle(h);
  // No trailing slash is returned; the tests that need one add it themselves.
  return dir;
}

// ---------------------------------------------------------------------------------------------
// Idle updates

class CUpdModal : public CxDialog {
 public:
  int updates = 0;
  int ticks = 0;
  BOOL OnInitDialog() override {
    CxDialog::OnInitDialog();
    // The timer messages keep the modal loop turning; between them the queue can run empty, which
    // is when idle work gets its chance.
    SetTimer(1, 20, nullptr);
    return TRUE;
  }
  afx_msg void OnUpdateUpd(CCmdUI* p) {
    updates++;
    p->Enable(FALSE);
  }
  afx_msg void OnTimer(UINT_PTR) {
    // Closes at the first tick after an update. ticks advances only while updates is 0, so without
    // any update the dialog gives up at the 101st tick, about 2 s at 20 ms, and the test fails on
    // its count instead of hanging.
    if (updates > 0 || ++ticks > 100) EndDialog(IDOK);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CUpdModal, CxDialog)
  ON_UPDATE_COMMAND_UI(IDC_UPD, OnUpdateUpd)
  ON_WM_TIMER()
END_MESSAGE_MAP()

class CUpdModeless : public CModelessDialog {
 public:
  // The two counters are the test's own locals, because the dialog has deleted itself by the time
  // they are read.
  CUpdModeless(CModelessDialog** pp, int* pDeleted, int* pUpdates)
      : CModelessDialog(pp), m_pDeleted(pDeleted), m_pUpdates(pUpdates) {}
  // Counts instead of setting a flag, so the expected 1 means that the destructor ran exactly
  // once.
  ~CUpdModeless() override { (*m_pDeleted)++; }
  afx_msg void OnUpdateUpd(CCmdUI* p) {
    (*m_pUpdates)++;
    // Gives the update an effect that the test can see from outside with IsWindowEnabled.
    p->Enable(FALSE);
  }
  int* m_pDeleted;
  int* m_pUpdates;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CUpdModeless, CModelessDialog)
  ON_UPDATE_COMMAND_UI(IDC_UPD, OnUpdateUpd)
END_MESSAGE_MAP()

}  // namespace

TEST(DialogTest, ModalIdleUpdateRuns) {
  DlgTemplate t = MakeTemplate();
  CUpdModal dlg;
  // Both options are set before DoModal, so they are in place when the window is created.
  dlg.m_bIdleUpdate = TRUE;
  dlg.m_bDisableIfNoHandler = TRUE;
  ASSERT_TRUE(dlg.InitModalIndirect(t.Get()));
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_GE(dlg.updates, 1) << "the idle hook ran the update in the modal loop";
  // The hook object outlives the window and stays reachable through dlg; only its window handle is
  // expected to be null. The assertion protects the dereference that follows.
  ASSERT_NE(nullptr, dlg.m_pIdleHook);
  EXPECT_EQ(nullptr, dlg.m_pIdleHook->m_hWnd) << "unhooked with the window";
}

TEST(DialogTest, ModelessDialogWithIdleHookDeletesItselfCleanly) {
  // Closed three ways: DestroyWindow, Cancel from a command, OK from a command.
  const UINT closers[] = {0, IDCANCEL, IDOK};
  for (UINT how : closers) {
    CModelessDialog* owner = nullptr;
    int deleted = 0, updates = 0;
    DlgTemplate t = MakeTemplate("Modeless");
    // Allocated with new and never deleted here: closing the window must delete the object. After
    // that only h and the locals may be used, not dlg.
    CUpdModeless* dlg = new CUpdModeless(&owner, &deleted, &updates);
    // Plays the part of an owner's pointer to its dialog. It must hold the dialog before closing,
    // or the final null check would prove nothing.
    owner = dlg;
    dlg->m_bIdleUpdate = TRUE;
    ASSERT_TRUE(dlg->CreateIndirect(t.Get()));
    // The handle is kept because m_hWnd cannot be read once the object is gone. No modal loop runs
    // here, so the idle message is sent by hand, once, which gives exactly one update.
    HWND h = dlg->m_hWnd;
    ::SendMessageA(h, WM_KICKIDLE, 0, 0);
    EXPECT_EQ(1, updates);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(h, IDC_UPD)));
    // Zero stands for a direct DestroyWindow; the other values go out as the command id in
    // WM_COMMAND, as if the button had been used.
    if (how == 0)
      dlg->DestroyWindow();
    else
      ::SendMessageA(h, WM_COMMAND, how, 0);
    EXPECT_FALSE(::IsWindow(h)) << how;
    EXPECT_EQ(1, deleted) << how;
    EXPECT_EQ(nullptr, owner) << "the owner's pointer was cleared";
  }
}

// ---------------------------------------------------------------------------------------------
// Text list

namespace {
// Reads everything in OnInitDialog, while the controls still exist; after DoModal only the copies
// in these fields are left.
class CProbeTextList : public CTextListDialog {
 public:
  using CTextListDialog::CTextListDialog;
  std::vector<std::vector<std::string>> rows;
  int width = 0, selected = -1, defId = 0;
  std::string closeText, clip;
  BOOL OnInitDialog() override {
    BOOL r = CTextListDialog::OnInitDialog();
    for (int i = 0; i < m_list.GetItemCount(); i++) {
      std::vector<std::string> row;
      // Reads each declared column, so a line with too few fields still gives a full row, with
      // empty strings at its end.
      for (int c = 0; c < m_nColumns; c++) row.push_back((LPCSTR)m_list.GetItemText(i, c));
      rows.push_back(row);
    }
    CRect rw;
    GetWindowRect(&rw);
    width = rw.Width();
    selected = m_list.GetNextItem(-1, LVNI_SELECTED);
    // DM_GETDEFID puts the id in the low word and a marker in the high word, so the high word has
    // to be dropped before comparing.
    defId = LOWORD(GetDefID());
    CString s;
    m_btnClose.GetWindowText(s);
    closeText = (LPCSTR)s;
    // Copy Row through the dialog's command (the row of the selected item, comma separated).
    SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
    // The copy command was sent, not posted, so it has finished by now and the clipboard can be
    // read at once.
    if (::OpenClipboard(m_hWnd)) {
      if (HANDLE h = ::GetClipboardData(CF_TEXT)) {
        if (const char* p = (const char*)::GlobalLock(h)) {
          // Copied while the block is locked; the clipboard keeps ownership of the memory, so it
          // is unlocked but not freed.
          clip = p;
          ::GlobalUnlock(h);
        }
      }
      ::CloseClipboard();
    }
    // Posted so that initialisation finishes first; the modal loop then handles the cancel, which
    // gives DoModal its IDCANCEL result.
    PostMessage(WM_COMMAND, IDCANCEL);
    return r;
  }
};
}  // namespace

TEST(DialogTest, TextListShowsTabSeparatedLines) {
  static const int widths[] = {80, 60, 40};
  // The lines are parted by \n\r, the second has two fields for three columns, and the text ends
  // in an extra line break. Two rows are expected, the second with an empty third cell.
  CProbeTextList dlg(nullptr, "Files", "DISC.BAS\t2K\tBASIC\n\rGAME.BIN\t14K\n\r\n", widths, 3, 200);
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  ASSERT_EQ(2u, dlg.rows.size()) << "no empty last line";
  EXPECT_EQ((std::vector<std::string>{"DISC.BAS", "2K", "BASIC"}), dlg.rows[0]);
  EXPECT_EQ((std::vector<std::string>{"GAME.BIN", "14K", ""}), dlg.rows[1]);
  // The column widths 80 + 60 + 40 make 180; the scroll bar's width and 10 more pixels complete
  // the window.
  EXPECT_EQ(180 + ::GetSystemMetrics(SM_CXVSCROLL) + 10, dlg.width);
  EXPECT_EQ(0, dlg.selected);
  EXPECT_EQ(IDCANCEL, dlg.defId);
  EXPECT_EQ("Cl&ose", dlg.closeText);
  // find must return 0: the clipboard text has to start with the row, and whatever follows it is
  // left open.
  EXPECT_EQ(0u, dlg.clip.find("DISC.BAS,2K,BASIC")) << dlg.clip;
}

// ---------------------------------------------------------------------------------------------
// File dialog

TEST(FileDialogTest, FilterFormatAndModes) {
  CxFileDialog dlg;
  EXPECT_TRUE(dlg.m_bOpenFileDialog);
  const DWORD asked = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
  // Masked so that other flags set by the constructor do not matter.
  EXPECT_EQ(asked, dlg.m_ofn.Flags & asked);
  EXPECT_EQ(0u, dlg.m_ofn.Flags & (OFN_OVERWRITEPROMPT | OFN_ALLOWMULTISELECT));
  dlg.SetFilterFormat("Disk images (*.%s)|*.%s|All files|*.*|", "dsk", "dsk");
  // The last written \0 and the literal's own terminator form the closing pair of NULs. sizeof
  // counts both, and memcmp, unlike a string compare, goes on past the inner ones.
  const char expect[] = "Disk images (*.dsk)\0*.dsk\0All files\0*.*\0";
  ASSERT_NE(nullptr, dlg.m_ofn.lpstrFilter);
  EXPECT_EQ(0, memcmp(expect, dlg.m_ofn.lpstrFilter, sizeof(expect))) << "NUL separated, two NULs at the end";
  dlg.SetOpenMode(FALSE);
  EXPECT_FALSE(dlg.m_bOpenFileDialog);
  EXPECT_EQ((UINT)IDH_UI_FILE_SAVE, dlg.m_nIDHelp);
  dlg.SetOpenMode(TRUE);
  EXPECT_EQ((UINT)IDH_UI_FILE_OPEN, dlg.m_nIDHelp);
  dlg.EnableNewStyle(FALSE);
  // 0x80000 is the value of OFN_EXPLORER, the flag that the probe dialog below tests by name.
  EXPECT_EQ(0u, dlg.m_ofn.Flags & 0x80000);
  dlg.EnableNewStyle(TRUE);
  EXPECT_EQ(0x80000u, dlg.m_ofn.Flags & 0x80000);
}

namespace {
// Carries the wanted class name into the enumeration and the matching window out of it.
struct FindClass {
  const char* cls;
  HWND found;
};

BOOL CALLBACK FindClassProc(HWND h, LPARAM lp) {
  FindClass* p = (FindClass*)lp;
  char name[64];
  ::GetClassNameA(h, name, sizeof(name));
  if (lstrcmpiA(name, p->cls) == 0) {
    p->found = h;
    // FALSE stops the enumeration, so the first match is the one kept.
    return FALSE;
  }
  return TRUE;
}

// EnumChildWindows also visits grandchildren, which matters because the file list sits inside the
// shell's view and is no direct child of the dialog. Returns null when no window matches.
HWND FindChildOfClass(HWND parent, const char* cls) {
  FindClass f = {cls, nullptr};
  ::EnumChildWindows(parent, FindClassProc, (LPARAM)&f);
  return f.found;
}

// Selects the first file of the dialog's list (explorer style: the shell view's list; old
// style: lst1 with its selection notification), then ends the dialog with OK or Cancel.
class CProbeFileDialog : public CxFileDialog {
 public:
  CProbeFileDialog() : CxFileDialog() {}
  std::vector<std::string> selected;
  // Cancel by default, so a test that only watches selections needs no valid file name.
  UINT finish = IDCANCEL;
  BOOL lockedControlsDisabled = FALSE;
  int steps = 0;
  BOOL OnFileSelected(LPCSTR path) override {
    selected.push_back(path);
    return TRUE;
  }
  BOOL OnInitDialog() override {
    BOOL r = CxFileDialog::OnInitDialog();
    if (!(m_ofn.Flags & OFN_EXPLORER)) {
      lockedControlsDisabled = !::IsWindowEnabled(::GetDlgItem(m_hWnd, 1121)) &&
                               !::IsWindowEnabled(::GetDlgItem(m_hWnd, 1136)) &&
                               !::IsWindowEnabled(::GetDlgItem(m_hWnd, 1137));
    }
    // With 50 ms ticks the selection is made after about 100 ms and the dialog is ended after
    // about 200 ms. The tick between them leaves time for the selection's notifications.
    SetTimer(7, 50, nullptr);
    return r;
  }
  afx_msg void OnTimer(UINT_PTR) {
    // In explorer style the library's window is a child of the real file dialog, so the commands
    // and the list search must go to the parent. In old style m_hWnd is the file dialog itself.
    HWND dlg = (m_ofn.Flags & OFN_EXPLORER) ? ::GetParent(m_hWnd) : m_hWnd;
    steps++;
    if (steps == 2) {
      if (m_ofn.Flags & OFN_EXPLORER) {
        HWND list = FindChildOfClass(dlg, "SysListView32");
        // If the shell has not made its list yet, nothing is selected, and the test notices
        // through its record of selections.
        if (list) {
          LVITEMA it = {};
          it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
          it.state = LVIS_SELECTED | LVIS_FOCUSED;
          ::SendMessageA(list, LVM_SETITEMSTATE, 0, (LPARAM)&it);
        }
      } else {
        // LB_SETCURSEL does not notify the parent, so LBN_SELCHANGE is sent by hand after it, as a
        // click would do.
        HWND list = ::GetDlgItem(dlg, 1120);
        ::SendMessageA(list, LB_SETCURSEL, 0, 0);
        ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(1120, LBN_SELCHANGE), (LPARAM)list);
      }
    } else if (steps == 4) {
      // Stopped first, so that the dialog is ended only once.
      KillTimer(7);
      // OK needs a file name. It is typed into the name field, whose id differs between the
      // styles, so the result does not depend on the selection made earlier.
      if (finish == IDOK) {
        if (m_ofn.Flags & OFN_EXPLORER)
          SetControlText(1148, "game.dsk");
        else
          ::SetDlgItemTextA(dlg, 1152, "game.dsk");
      }
      ::PostMessageA(dlg, WM_COMMAND, finish, 0);
    }
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CProbeFileDialog, CxFileDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()
}  // namespace

TEST(FileDialogTest, PreviewTemplateCallsBackOnSelectionExplorerStyle) {
  std::string dir = ScratchFolder();
  CString folder = dir.c_str();
  CProbeFileDialog dlg;
  dlg.SetFilterFormat("Disk images|*.dsk|");
  dlg.m_bPreviewOpen = TRUE;
  // The string works both ways: it gives the starting folder and receives the chosen file's
  // folder.
  dlg.m_pstrFolder = &folder;
  dlg.finish = IDOK;
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_NE(0u, dlg.m_ofn.Flags & OFN_ENABLETEMPLATE);
  EXPECT_EQ(MAKEINTRESOURCEA(IDD_UI_FILE_PREVIEW), dlg.m_ofn.lpTemplateName);
  bool seen = false;
  // One matching call is enough, since the callback may also report other paths.
  for (const std::string& s : dlg.selected) seen = seen || s.find("game.dsk") != std::string::npos;
  EXPECT_TRUE(seen) << "the selection of game.dsk reached OnFileSelected (" << dlg.selected.size() << " calls)";
  EXPECT_NE(std::string::npos, std::string((LPCSTR)dlg.GetPathName()).find("game.dsk"));
  // The folder went in without a trailing backslash and comes back with one.
  EXPECT_STREQ((dir + "\\").c_str(), folder) << "the bound folder is the chosen file's";
}

TEST(FileDialogTest, PreviewTemplateCallsBackOnSelectionOldStyle) {
  std::string dir = ScratchFolder();
  ::SetCurrentDirectoryA(dir.c_str());
  CProbeFileDialog dlg;
  dlg.SetFilterFormat("Disk images|*.dsk|");
  dlg.m_bPreviewOpen = TRUE;
  dlg.m_ofn.hInstance = AfxGetResourceHandle();
  // The test brings its own template, together with the module that holds it, instead of relying
  // on the one that m_bPreviewOpen would bring in.
  dlg.m_ofn.lpTemplateName = MAKEINTRESOURCEA(30200);
  dlg.EnableNewStyle(FALSE);
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_EQ(0u, dlg.m_ofn.Flags & OFN_EXPLORER) << "a template of its own keeps its style";
  // Asserted, because the next check reads selected[0].
  ASSERT_FALSE(dlg.selected.empty()) << "the list selection reached OnFileSelected";
  EXPECT_NE(std::string::npos, dlg.selected[0].find("game.dsk")) << dlg.selected[0];
  ::SetCurrentDirectoryA("C:\\");
}

TEST(FileDialogTest, FolderLockUsesOldStyleAndDisablesFolderControls) {
  std::string dir = ScratchFolder();
  CString folder;  // empty: not used as the initial folder
  CProbeFileDialog dlg;
  // Neither the style nor a template is set here, so the old style checked below comes from the
  // lock alone.
  dlg.m_bLockFolder = TRUE;
  dlg.m_pstrFolder = &folder;
  dlg.m_ofn.lpstrInitialDir = dir.c_str();
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_EQ(0u, dlg.m_ofn.Flags & OFN_EXPLORER);
  EXPECT_NE(0u, dlg.m_ofn.Flags & OFN_NONETWORKBUTTON);
  EXPECT_TRUE(dlg.lockedControlsDisabled);
  EXPECT_TRUE(dlg.selected.empty()) << "no template, no callback";
  EXPECT_TRUE(folder.IsEmpty()) << "unchanged on cancel";
}

// ---------------------------------------------------------------------------------------------
// Folder browser

namespace {
// One browse call's script and its record. A fresh object is assigned before each call, which also
// resets the counters.
struct BrowseScript {
  CDirDialog* pending = nullptr;  // not used: the browse window is found by its title
  std::vector<std::string> boxes;
  int browses = 0;
  std::string start;  // the folder the browser is to show before OK is pressed
  int waits = 0;  // ticks spent waiting for the browser to show it
  bool start_unseen = false;  // the browser never showed it: OK was pressed anyway
  std::string shown;  // what its tree had selected then
  // Used in order, one for each browser opened. Later browsers reuse the last entry, a cancel, so
  // a call that keeps reopening the browser still ends.
  UINT answers[4] = {IDOK, IDOK, IDCANCEL, IDCANCEL};
};
BrowseScript g_script;

// Called for each top-level window of the thread. TRUE passes on to the next window; FALSE ends
// this tick, so at most one window is answered per tick.
BOOL CALLBACK AnswerWindow(HWND h, LPARAM) {
  char cls[32], title[128];
  ::GetClassNameA(h, cls, sizeof(cls));
  // Only visible dialogs count. The owner dialog also gets this far, but it has neither a tree nor
  // message text, so it falls through to the last return.
  if (strcmp(cls, "#32770") != 0 || !::IsWindowVisible(h)) return TRUE;
  ::GetWindowTextA(h, title, sizeof(title));
  if (strcmp(title, "Choose the folder") == 0 || strstr(title, "Browse") || ::GetDlgItem(h, 0x3741)) {
    // The browse window (the tree control inside it).
    HWND tree = FindChildOfClass(h, "SysTreeView32");
    // The tree may not have been created yet; a later tick tries again.
    if (!tree) return TRUE;
    UINT a = g_script.answers[g_script.browses < 4 ? g_script.browses : 3];
    // OK only once the tree shows the starting folder.  The browser selects it when it opens,
    // but Wine's does not always manage that while the shell's tree is still being filled: the
    // folder is then selected again through the browser's own message, and looked at again at
    // the next tick.
    if (a == IDOK) {
      char name[MAX_PATH] = "";
      TVITEMA item = {};
      item.mask = TVIF_TEXT;
      item.hItem = (HTREEITEM)::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
      item.pszText = name;
      item.cchTextMax = sizeof(name);
      // Waits while nothing is selected, the item cannot be read or its name is not the scratch
      // folder's. waits grows only in these cases: the first 39 misses return here and the 40th
      // falls through, which at 150 ms a tick gives the 6 s.
      if ((!item.hItem || !::SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&item) ||
           _stricmp(name, "uidlgtest") != 0) &&
          ++g_script.waits < 40) {
        // The first miss only waits, leaving the browser's own selection a chance; repeating it
        // starts with the second.
        if (g_script.waits > 1) ::SendMessageA(h, BFFM_SETSELECTIONA, TRUE, (LPARAM)g_script.start.c_str());
        return FALSE;  // for 6 s at most
      }
      // Reached with 40 only after the wait ran out. The test then reports what the tree showed,
      // which tells a browser problem from a wrong result.
      if (g_script.waits >= 40) {
        g_script.start_unseen = true;
        g_script.shown = item.hItem ? name : "nothing";
      }
    }
    // Counted as the answer is given, so that the next browser takes the next entry of answers.
    g_script.browses++;
    ::PostMessageA(h, WM_COMMAND, a, 0);
    return FALSE;
  }
  // A message box keeps its text in a static control with the id 0xFFFF; a dialog without such
  // text is left alone.
  char text[256] = "";
  ::GetDlgItemTextA(h, 0xFFFF, text, sizeof(text));
  if (text[0]) {
    // The text is stored before OK is posted, since the box is gone when the test looks at it.
    g_script.boxes.push_back(text);
    ::PostMessageA(h, WM_COMMAND, IDOK, 0);
    return FALSE;
  }
  return TRUE;
}

// Runs on a timer without a window, so any message loop of the thread dispatches it, including
// those inside the browser and the message box. That is how the script acts while the test is
// blocked in its call.
void CALLBACK ScriptTimer(HWND, UINT, UINT_PTR, DWORD) { ::EnumThreadWindows(::GetCurrentThreadId(), AnswerWindow, 0); }
}  // namespace

TEST(DirDialogTest, FillsEditAndInsistsOnPattern) {
  std::string dir = ScratchFolder();
  DlgTemplate t = MakeTemplate("Owner");
  CDialog owner;
  ASSERT_TRUE(owner.CreateIndirect(t.Get()));
  owner.ShowWindow(SW_SHOW);
  // The added slash must not survive: the edit is expected to hold the plain folder afterwards.
  owner.SetDlgItemText(IDC_PATH, (dir + "/").c_str());
  UINT_PTR timer = ::SetTimer(nullptr, 0, 150, ScriptTimer);

  // A folder holding the pattern: the edit gets it.
  g_script = BrowseScript();
  g_script.start = dir;
  g_script.answers[0] = IDOK;
  const BOOL chosen = BrowseForFolderToDlgItem(&owner, IDC_PATH, "Choose the folder", "*.dsk");
  // Checked before the result, so a browser that never reached the folder is reported as the
  // cause.
  EXPECT_FALSE(g_script.start_unseen) << "the browser never showed " << dir << " (its tree showed "
                                      << g_script.shown << ")";
  EXPECT_TRUE(chosen);
  CString text;
  owner.GetDlgItemText(IDC_PATH, text);
  EXPECT_STREQ(dir.c_str(), text);
  EXPECT_EQ(::GetDlgItem(owner.m_hWnd, IDC_PATH), ::GetFocus()) << "the focus moved to the edit";
  EXPECT_TRUE(g_script.boxes.empty());

  // A folder without the pattern: the message, the browser again at that folder, then cancel.
  g_script = BrowseScript();
  g_script.start = dir;
  g_script.answers[0] = IDOK;
  g_script.answers[1] = IDCANCEL;
  // The scratch folder holds only game.dsk, so OK is refused with a message. The second browser
  // then meets the scripted cancel, which makes the call return FALSE.
  EXPECT_FALSE(BrowseForFolderToDlgItem(&owner, IDC_PATH, "Choose the folder", "cpc.exe"));
  ASSERT_EQ(1u, g_script.boxes.size());
  EXPECT_EQ("Not a cpc.exe directory", g_script.boxes[0]);
  EXPECT_EQ(2, g_script.browses) << "the browser ran again";
  owner.GetDlgItemText(IDC_PATH, text);
  EXPECT_STREQ(dir.c_str(), text) << "unchanged on cancel";
  ::KillTimer(nullptr, timer);
  owner.DestroyWindow();
}

// The browser's callback on its first message, given a window that stands in for the browse
// window and keeps what it is asked to select: the starting folder with '/' read as '\', the
// trailing slashes removed and a bare drive completed; no folder, no selection.
int CALLBACK DirDialogCallback(HWND, UINT, LPARAM, LPARAM);

namespace {
std::vector<std::string> g_selections;
// With a nonzero wParam the message carries a path string, otherwise an item list, which must not
// be read as text.
LRESULT CALLBACK SelectionRecorder(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == BFFM_SETSELECTIONA) {
    g_selections.push_back(w ? (const char*)l : "<item list>");
    return TRUE;
  }
  return ::DefWindowProcA(h, msg, w, l);
}
}  // namespace

TEST(DirDialogTest, StartsAtTheEditsFolder) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = SelectionRecorder;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "UiBrowseStandIn";
  ::RegisterClassA(&wc);
  DlgTemplate t = MakeTemplate("Owner");
  CDialog owner;
  ASSERT_TRUE(owner.CreateIndirect(t.Get()));
  // A bare "D:" means the drive's current folder, so it gains a backslash. "E:\" keeps its own
  // because it is a root, while the share and the games folder lose theirs.
  const struct {
    const char* edit;
    const char* selected;  // null: nothing selected
  } cases[] = {{"C:/games/cpc//", "C:\\games\\cpc"}, {"D:", "D:\\"}, {"E:\\", "E:\\"},
               {"\\\\server\\share\\", "\\\\server\\share"}, {"", nullptr}};
  for (const auto& k : cases) {
    owner.SetDlgItemText(IDC_PATH, k.edit);
    // A new dialog for each case, made after the edit is filled, so that no case sees the folder
    // of the one before.
    CDirDialog dlg(&owner, IDC_PATH, "Choose the folder", "*.dsk");
    HWND browse = ::CreateWindowA("UiBrowseStandIn", "browse", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_TRUE(browse);
    g_selections.clear();
    // Called directly in the shell's place; the last argument carries the dialog, as the browser's
    // user data would.
    DirDialogCallback(browse, BFFM_INITIALIZED, 0, (LPARAM)&dlg);
    if (k.selected) {
      // Comparing whole vectors also demands exactly one selection.
      EXPECT_EQ(std::vector<std::string>{k.selected}, g_selections) << k.edit;
    } else {
      EXPECT_TRUE(g_selections.empty()) << g_selections.size();
    }
    dlg.UnsubclassWindow();
    ::DestroyWindow(browse);
  }
  owner.DestroyWindow();
}

// ---------------------------------------------------------------------------------------------
// About box

namespace {
class CProbeAbout : public CGenericAboutDialog {
 public:
  using CGenericAboutDialog::CGenericAboutDialog;
  std::vector<std::string> lines;
  BOOL iconShown = FALSE;
  BOOL OnInitDialog() override {
    BOOL r = CGenericAboutDialog::OnInitDialog();
    for (int i = 0; i < m_list.GetItemCount(); i++) lines.push_back((LPCSTR)m_list.GetItemText(i, 0));
    // STM_GETICON returns the icon's handle, or zero when the control has none.
    iconShown = m_icon.SendMessage(STM_GETICON) != 0;
    PostMessage(WM_COMMAND, IDCANCEL);
    return r;
  }
};
}  // namespace

TEST(AboutDialogTest, ListLines) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  // The icon is given to the window class, not to the window, because the class icon is what the
  // about box is expected to show.
  wc.hIcon = ::LoadIconA(nullptr, IDI_APPLICATION);
  wc.lpszClassName = "UiAboutOwner";
  ::RegisterClassA(&wc);
  HWND hOwner = ::CreateWindowA("UiAboutOwner", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
  CWnd owner;
  // The wrapper only borrows the window. Detach must come before owner goes out of scope, or its
  // destructor would destroy the window too.
  owner.Attach(hOwner);
  {
    CProbeAbout dlg("Tarnwick\nCredit one\nCredit two", nullptr, &owner);
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    // Guards the indexes 0 to 7 read below.
    ASSERT_GE(dlg.lines.size(), 8u);
    EXPECT_EQ("Tarnwick Version 2", dlg.lines[0]) << "2.00 shows as 2";
    EXPECT_EQ("Copyright (C) 2026 Dadavari", dlg.lines[1]);
    EXPECT_EQ("", dlg.lines[2]);
    EXPECT_FALSE(dlg.lines[3].empty());
    // The link time stamp of this program (it is linked with one).
    const BYTE* base = (const BYTE*)::GetModuleHandleA(nullptr);
    // A module handle is the image's base address; e_lfanew in the DOS header is the offset from
    // there to the NT headers with the link time.
    const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
    ASSERT_NE(0u, nt->FileHeader.TimeDateStamp) << "linked with a time stamp";
    time_t stamp = (time_t)nt->FileHeader.TimeDateStamp;
    char when[32];
    strftime(when, sizeof(when), "%Y-%m-%d %H:%M", localtime(&stamp));
    EXPECT_EQ(std::string("Link time: ") + when, dlg.lines[4]);
    EXPECT_EQ("", dlg.lines[5]);
    EXPECT_EQ("Credit one", dlg.lines[6]);
    EXPECT_EQ("Credit two", dlg.lines[7]);
    EXPECT_TRUE(dlg.iconShown) << "the owner's class icon";
  }
  {
    // No title in the text: the module's string 57344; no credits.
    CProbeAbout dlg("", nullptr, &owner);
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    ASSERT_EQ(5u, dlg.lines.size());
    EXPECT_EQ("Dialog Test Version 2", dlg.lines[0]);
  }
  owner.Detach();
  ::DestroyWindow(hOwner);
}

TEST(AboutDialogTest, LinkTimeText) {
  EXPECT_EQ("", std::string((LPCSTR)FormatLinkTime(0))) << "no stamp, no time";
  // 365 days of 86400 s, which is 1971-01-01 00:00 UTC. The expected text is built with localtime,
  // so the test holds in any time zone.
  time_t t = 86400 * 365;
  char when[32];
  strftime(when, sizeof(when), "%Y-%m-%d %H:%M", localtime(&t));
  EXPECT_EQ(std::string(when), std::string((LPCSTR)FormatLinkTime(86400 * 365)));
}
