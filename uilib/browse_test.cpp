// Tests of the browse button in a real dialog: the buttons' states from the idle update by
// mode and edit state, a click browses or explores, and the idle update's probe for a
// handler never runs one.
#include <gtest/gtest.h>

#include <string>

#include "afx_test_util.h"
#include "browse.h"

// Runs the browse object inside a real dialog whose command routing goes through it first.
// Counting overrides stand in for Browse and Explore, so clicks and idle updates are measured
// without opening a shell window. One test walks modes and texts through the idle update, one
// sends clicks and exchanges data, and the last uses a bare object without a window to check
// defaults and dialog ownership.
static CTestApp theApp;

namespace {

struct AppEnvironment : ::testing::Environment {
  // MFC must be initialised before a window is made; the test framework runs this ahead of the
  // first test.
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

enum { IDC_PATH = 3001, IDC_BROWSE = 3002, IDC_EXPLORE = 3003 };

class CCountingBrowse : public CBrowseEditButton {
 public:
  int browses = 0, explores = 0;
  BOOL Browse() override {
    browses++;
    return TRUE;
  }
  BOOL Explore() override {
    explores++;
    return TRUE;
  }
};

class CPathDialog : public CxDialog {
 public:
  CCountingBrowse browse;
  void DoDataExchange(CDataExchange* pDX) override {
    // The edit must be bound before DDX_Text below, which skips an unbound edit and would leave
    // the text unexchanged.
    browse.DDX_Edit(pDX, IDC_PATH);
    browse.DDX_Button(pDX, IDC_BROWSE);
    browse.DDX_ExploreButton(pDX, IDC_EXPLORE);
    browse.DDX_Text(pDX);
  }
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    // The object is asked first, so its buttons need no message-map entries here; commands it does
    // not take go on to the dialog.
    if (browse.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return CxDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
};

DlgTemplate MakeTemplate() {
  DlgTemplate t(DS_MODALFRAME | WS_POPUP | WS_CAPTION, 200, 40, "Paths");
  t.Item(ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 5, 5, 120, 12, IDC_PATH, 0x81, "");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 130, 5, 30, 14, IDC_BROWSE, 0x80, "...");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 165, 5, 30, 14, IDC_EXPLORE, 0x80, "Ex");
  return t;
}

std::string ExistingFile() {
  char tmp[MAX_PATH];
  ::GetTempPathA(sizeof(tmp), tmp);
  std::string path = std::string(tmp) + "uibrowse.dsk";
  // CREATE_ALWAYS empties a file left by an earlier run, so the path exists either way. Only its
  // existence matters to the test.
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ::CloseHandle(h);
  return path;
}

}  // namespace

TEST(BrowseButtonTest, IdleStatesByModeAndNoHandlerRunFromTheProbe) {
  const std::string file = ExistingFile();
  struct Case {
    int mode;
    std::string text;
    BOOL editEnabled;
    BOOL browseEnabled;
    BOOL exploreEnabled;
  };
  // Folder, file and computer modes follow the edit's enabled state, while the open mode looks
  // only at whether the file exists. Hence the fifth row keeps browse enabled beside a disabled
  // edit, and the last disables it beside an enabled one. Explore depends on the text alone: a
  // missing file still has a path to explore.
  const Case cases[] = {
      {BROWSE_FOLDER, "C:\\", TRUE, TRUE, TRUE},
      {BROWSE_FOLDER, "", FALSE, FALSE, FALSE},
      {BROWSE_FILE, "C:\\x.dsk", TRUE, TRUE, TRUE},
      {BROWSE_COMPUTER, "", FALSE, FALSE, FALSE},
      {BROWSE_OPEN, file, FALSE, TRUE, TRUE},  // left as it was: the probe runs
      {BROWSE_OPEN, "C:\\no such file.dsk", TRUE, FALSE, TRUE},
  };
  for (const Case& c : cases) {
    DlgTemplate t = MakeTemplate();
    CPathDialog dlg;
    // Mode and text are set before creation, because creating the dialog runs the data exchange
    // that writes m_strText into the edit.
    dlg.browse.m_nMode = c.mode;
    dlg.browse.m_strText = c.text.c_str();
    dlg.m_bIdleUpdate = TRUE;
    dlg.m_bDisableIfNoHandler = TRUE;
    ASSERT_TRUE(dlg.CreateIndirect(t.Get()));
    EXPECT_EQ(dlg.m_hWnd, dlg.browse.m_pFileDlg->m_pParentWnd->GetSafeHwnd()) << "the edit's parent";
    CString shown;
    dlg.GetDlgItemText(IDC_PATH, shown);
    EXPECT_STREQ(c.text.c_str(), shown);
    ::EnableWindow(::GetDlgItem(dlg.m_hWnd, IDC_PATH), c.editEnabled);
    // Sent directly, so the update runs without waiting for a message loop to fall idle.
    dlg.SendMessage(WM_KICKIDLE, 0, 0);
    EXPECT_EQ(c.browseEnabled, ::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, IDC_BROWSE))) << c.mode << " " << c.text;
    EXPECT_EQ(c.exploreEnabled, ::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, IDC_EXPLORE))) << c.mode << " " << c.text;
    EXPECT_EQ(0, dlg.browse.browses) << "never from an idle update";
    EXPECT_EQ(0, dlg.browse.explores) << "never from an idle update";
    dlg.DestroyWindow();
  }
}

TEST(BrowseButtonTest, ClicksBrowseAndExplore) {
  DlgTemplate t = MakeTemplate();
  CPathDialog dlg;
  dlg.browse.m_strText = "C:\\";
  ASSERT_TRUE(dlg.CreateIndirect(t.Get()));
  HWND b = ::GetDlgItem(dlg.m_hWnd, IDC_BROWSE), e = ::GetDlgItem(dlg.m_hWnd, IDC_EXPLORE);
  // BN_CLICKED and CN_COMMAND are both 0, so the click reaches OnCmdMsg as a command without
  // handler information and is run, not just acknowledged.
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BROWSE, BN_CLICKED), (LPARAM)b);
  EXPECT_EQ(1, dlg.browse.browses);
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EXPLORE, BN_CLICKED), (LPARAM)e);
  EXPECT_EQ(1, dlg.browse.explores);
  // Switched off, the browse button is no longer this object's.
  dlg.browse.m_bEnabled = FALSE;
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BROWSE, BN_CLICKED), (LPARAM)b);
  EXPECT_EQ(1, dlg.browse.browses);
  // Data exchange back from the edit.
  dlg.SetDlgItemText(IDC_PATH, "D:\\games");
  // TRUE runs the exchange in the saving direction, from the edit to m_strText.
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_STREQ("D:\\games", dlg.browse.m_strText);
  dlg.DestroyWindow();
}

TEST(BrowseButtonTest, ModesAndFileDialogOwnership) {
  CBrowseEditButton b;
  EXPECT_EQ(BROWSE_FOLDER, b.m_nMode);
  EXPECT_EQ(TRUE, b.m_bEnabled);
  ASSERT_NE(nullptr, b.m_pFileDlg);
  const DWORD asked = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
  // Masking checks just these two bits, so further flags in the dialog do not matter.
  EXPECT_EQ(asked, b.m_pFileDlg->m_ofn.Flags & asked);
  CxFileDialog* mine = new CxFileDialog(FALSE);
  mine->m_ofn.lpstrTitle = "Save the disk";
  // From here the object owns the dialog and deletes it in its destructor; the test must not.
  b.SetFileDialog(mine);
  EXPECT_EQ(mine, b.m_pFileDlg);
  EXPECT_STREQ("Save the disk", *b.m_ppszTitle) << "the title pointer points into the new dialog";
  EXPECT_EQ(&mine->m_ofn.lpstrFilter, b.m_ppszFilter);
  b.m_nMode = 7;
  // With no edit bound, Browse returns at its first check, before the mode is looked at. Explore
  // then finds an empty text and returns TRUE without calling the shell.
  EXPECT_FALSE(b.Browse()) << "no edit bound, unknown mode";
  EXPECT_TRUE(b.Explore()) << "an empty path does nothing";
}
