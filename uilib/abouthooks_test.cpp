// Tests of the About-command hook and the application-dialog hook in real windows: a class
// that is neither dialog nor sheet, About from the system menu and from the menu bar (one box
// each, the command enabled meanwhile), icons, the drag icon and the main window forgotten.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "abouthooks.h"
#include "afx_test_util.h"
#include "dialogs.h"

static CTestApp theApp;

namespace {

struct AppEnvironment : ::testing::Environment {
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

int g_plainMade = 0, g_plainDeleted = 0;

class CPlainObject : public CObject {
  DECLARE_DYNCREATE(CPlainObject)
 public:
  CPlainObject() { g_plainMade++; }
  ~CPlainObject() override { g_plainDeleted++; }
};
IMPLEMENT_DYNCREATE(CPlainObject, CObject)

// The about box of the tests: counts how often it opens, checks the About command's state on
// the hooked window while it is open, and closes itself.
int g_boxes = 0, g_boxesDeleted = 0;
int g_aboutEnabled = -1;
CAboutCommandHook* g_hook = nullptr;

class CProbeCmdUI : public CCmdUI {
 public:
  int enabled = -1;
  void Enable(BOOL on = TRUE) override { enabled = on ? 1 : 0; }
};

class CTestAboutBox : public CDialog {
  DECLARE_DYNCREATE(CTestAboutBox)
 public:
  CTestAboutBox() : m_tmpl(WS_POPUP | WS_CAPTION, 100, 50, "About test") {
    InitModalIndirect(m_tmpl.Get());
  }
  ~CTestAboutBox() override { g_boxesDeleted++; }
  BOOL OnInitDialog() override {
    g_boxes++;
    CProbeCmdUI state;
    state.m_nID = ID_UI_APP_ABOUT;
    if (g_hook) g_hook->OnCmdMsg(ID_UI_APP_ABOUT, (int)CN_UPDATE_COMMAND_UI, &state, nullptr);
    g_aboutEnabled = state.enabled;
    PostMessage(WM_COMMAND, IDCANCEL);
    return CDialog::OnInitDialog();
  }
  DlgTemplate m_tmpl;
};
IMPLEMENT_DYNCREATE(CTestAboutBox, CDialog)

void Pump() {
  MSG msg;
  for (int i = 0; i < 3; i++) {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) AfxPumpMessage();
    ::Sleep(5);
  }
}

// A dialog box of this process: test programs running beside this one share the display.
BOOL CALLBACK FindOwnDialog(HWND h, LPARAM found) {
  char cls[16] = "";
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  ::GetClassNameA(h, cls, sizeof(cls));
  if (pid == ::GetCurrentProcessId() && strcmp(cls, "#32770") == 0) {
    *(HWND*)found = h;
    return FALSE;
  }
  return TRUE;
}
HWND OwnDialog() {
  HWND found = nullptr;
  ::EnumWindows(FindOwnDialog, (LPARAM)&found);
  return found;
}

}  // namespace

TEST(AboutHookTest, AClassThatIsNoDialogIsMadeAndDeletedAndShowsNothing) {
  CObject* obj = RUNTIME_CLASS(CPlainObject)->CreateObject();
  EXPECT_EQ(IDCANCEL, RunModalObject(obj, nullptr));
  EXPECT_EQ(1, g_plainDeleted);

  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                           nullptr, nullptr));
  CAboutCommandHook* hook = HookAboutCommand(&wnd, "x", nullptr, RUNTIME_CLASS(CPlainObject));
  ASSERT_NE(nullptr, hook);
  int before = g_plainMade;
  wnd.SendMessage(WM_COMMAND, ID_UI_APP_ABOUT);
  EXPECT_EQ(before + 1, g_plainMade);
  EXPECT_EQ(g_plainMade, g_plainDeleted);
  EXPECT_EQ(nullptr, OwnDialog()) << "nothing is shown";
  delete hook;
  wnd.DestroyWindow();
}

TEST(AboutHookTest, SystemMenuAndMenuBarOpenExactlyOneBoxEach) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                           nullptr, nullptr));
  // Both hooks on one window, as on the main sheet: the application hook turns the system
  // command into the menu command, the About hook shows the box.
  CAboutCommandHook* about = HookAboutCommand(&wnd, "x", nullptr, RUNTIME_CLASS(CTestAboutBox));
  CAppDialog* app = HookAppDialog(&wnd, ::LoadIconA(nullptr, IDI_APPLICATION));
  ASSERT_TRUE(about && app);
  g_hook = about;
  struct {
    UINT msg;
    WPARAM wp;
  } sources[] = {{WM_SYSCOMMAND, ID_UI_SC_ABOUT}, {WM_SYSCOMMAND, ID_UI_SC_ABOUT | 2}, {WM_COMMAND, ID_UI_APP_ABOUT}};
  for (auto& s : sources) {
    g_boxes = 0;
    g_aboutEnabled = -1;
    wnd.PostMessage(s.msg, s.wp, 0);
    Pump();
    EXPECT_EQ(1, g_boxes) << "message " << s.msg;
    EXPECT_EQ(1, g_aboutEnabled) << "the About command stays enabled while the box is open";
  }
  EXPECT_EQ(g_boxes + 2, g_boxesDeleted) << "every box is deleted";
  // The About hook alone answers the system command too.
  delete app;
  g_boxes = 0;
  wnd.SendMessage(WM_SYSCOMMAND, ID_UI_SC_ABOUT);
  EXPECT_EQ(1, g_boxes);
  g_hook = nullptr;
  delete about;
  wnd.DestroyWindow();
}

TEST(AppDialogTest, IconsDragIconAndTheMainWindow) {
  HICON icon = ::LoadIconA(nullptr, IDI_INFORMATION);
  DlgTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 50, "app");
  CDialog dlg;
  ASSERT_TRUE(dlg.CreateIndirect(t.Get(), nullptr));
  CAppDialog* hook = HookAppDialog(&dlg, icon);
  ASSERT_NE(nullptr, hook);
  dlg.SendMessage(WM_INITDIALOG, 0, 0);
  EXPECT_EQ((LRESULT)icon, dlg.SendMessage(WM_GETICON, ICON_BIG));
  EXPECT_EQ((LRESULT)icon, dlg.SendMessage(WM_GETICON, ICON_SMALL));
  EXPECT_EQ((LRESULT)icon, dlg.SendMessage(WM_QUERYDRAGICON));
  // Destroying the main window clears the application's pointer.
  theApp.m_pMainWnd = &dlg;
  dlg.DestroyWindow();
  EXPECT_EQ(nullptr, theApp.m_pMainWnd);
  delete hook;

  // Another window leaves it.
  CDialog main, other;
  ASSERT_TRUE(main.CreateIndirect(t.Get(), nullptr));
  ASSERT_TRUE(other.CreateIndirect(t.Get(), nullptr));
  hook = HookAppDialog(&other, icon);
  theApp.m_pMainWnd = &main;
  other.DestroyWindow();
  EXPECT_EQ(&main, theApp.m_pMainWnd);
  theApp.m_pMainWnd = nullptr;
  main.DestroyWindow();
  delete hook;
  EXPECT_EQ(nullptr, HookAppDialog(nullptr, icon)) << "nothing to hook";
}
