// Tests of the library's window hooks in real windows: state-changing hooks only, the parent
// hook, the idle-update hook (also when the hooked window dies in its own message), tool-tip
// texts, and placement restores from the profile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_test_util.h"
#include "hooks.h"

// Drives real windows with SendMessage, which returns only after the hooks and the window's own
// procedure have run, so counters and window states can be checked on the next line. The
// application object has to exist before the environment's SetUp initialises the class library,
// and that runs before the first test. Small derived hooks and dialogs count what reaches them,
// and the tests read the path of a message from those counts. The placement and font tests store
// profile entries and read them back through the library.
static CTestApp theApp;

namespace {

struct AppEnvironment : ::testing::Environment {
  void SetUp() override {
    AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW);
    // With a registry key set, the application's profile calls go to the registry under this name
    // instead of an ini file, so the placement and font entries stay apart from those of other
    // programs.
    theApp.SetRegistryKey("TarnboxUiHooksTest");
  }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// A message in the private WM_APP range, which the STATIC windows here do not act on: it comes
// back as 0, so the counters alone show who saw it.
const UINT WM_PROBE = WM_APP + 5;

HWND MakePopup(HWND parent = nullptr) {
  return ::CreateWindowA("STATIC", "t", parent ? WS_CHILD : WS_POPUP, 0, 0, 50, 50, parent, nullptr, nullptr,
                         nullptr);
}

class CCountHook : public CxSubclassWnd {
 public:
  int hooked = 0;
  int probes = 0;
  void OnHookWindow() override { hooked++; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_PROBE) probes++;
    return CxSubclassWnd::WindowProc(msg, wp, lp);
  }
};

class CParentLog : public CSubclassWnd2 {
 public:
  int parentProbes = 0;
  LRESULT ParentWindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_PROBE) parentProbes++;
    return CSubclassWnd2::ParentWindowProc(msg, wp, lp);
  }
};

}  // namespace

TEST(HookTest, HookOnlyChangesStateAndNotifies) {
  HWND a = MakePopup(), b = MakePopup();
  CCountHook h;
  EXPECT_FALSE(h.HookWindow((HWND) nullptr)) << "unhooking an unhooked hook";
  ASSERT_TRUE(h.HookWindow(a));
  EXPECT_EQ(1, h.hooked);
  // A refused call must neither move the hook to b nor run OnHookWindow again, so hooked stays 1
  // and of the two probes below only the one sent to a is counted.
  EXPECT_FALSE(h.HookWindow(b)) << "already hooked";
  EXPECT_EQ(a, h.m_hWnd) << "the first hook stays";
  EXPECT_EQ(1, h.hooked);
  ::SendMessageA(a, WM_PROBE, 0, 0);
  ::SendMessageA(b, WM_PROBE, 0, 0);
  EXPECT_EQ(1, h.probes);
  EXPECT_FALSE(h.OnCmdMsg(1, 0, nullptr, nullptr));
  EXPECT_TRUE(h.HookWindow((HWND) nullptr));
  ::DestroyWindow(a);
  ::DestroyWindow(b);
}

TEST(HookTest, SecondHookSeesParentMessages) {
  HWND parent = MakePopup();
  HWND child = MakePopup(parent);
  {
    CParentLog h;
    ASSERT_TRUE(h.HookWindow(child));
    EXPECT_EQ(parent, h.GetParentHook()->m_hWnd);
    ::SendMessageA(parent, WM_PROBE, 0, 0);
    ::SendMessageA(child, WM_PROBE, 0, 0);
    EXPECT_EQ(1, h.parentProbes);
  }
  // Both hooks are gone with the object: the parent's messages still reach the window.
  EXPECT_EQ(0, ::SendMessageA(parent, WM_PROBE, 0, 0));
  ::DestroyWindow(parent);
}

namespace {
enum { IDC_UPD = 2001, IDC_NOHANDLER = 2002, IDC_KILL = 2003 };

class CUpdDialog : public CDialog {
 public:
  int updates = 0;
  afx_msg void OnUpdateUpd(CCmdUI* pCmdUI) {
    updates++;
    pCmdUI->Enable(FALSE);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CUpdDialog, CDialog)
  ON_UPDATE_COMMAND_UI(IDC_UPD, OnUpdateUpd)
END_MESSAGE_MAP()

DlgTemplate MakeTemplate() {
  DlgTemplate t(DS_MODALFRAME | WS_POPUP | WS_CAPTION, 120, 60, "Hooks");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 40, 14, IDC_UPD, 0x80, "Upd");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 5, 25, 40, 14, IDC_NOHANDLER, 0x80, "None");
  return t;
}

// A hook whose update destroys the hooked window and deletes the hook on the way down.
class CSelfDeletingOwner {
 public:
  CIdleUpdateHook* hook = nullptr;
};
}  // namespace

TEST(HookTest, IdleHookUpdatesOnKickIdleOnly) {
  DlgTemplate t = MakeTemplate();
  CUpdDialog dlg;
  ASSERT_TRUE(dlg.CreateIndirect(t.Get()));
  // TRUE asks for controls without an update handler to be disabled too, which is why
  // IDC_NOHANDLER ends up disabled although the dialog has no map entry for it.
  CIdleUpdateHook hook(TRUE);
  ASSERT_TRUE(hook.HookWindow(&dlg));
  dlg.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(0, dlg.updates) << "mode 0 waits for WM_KICKIDLE";
  dlg.SendMessage(WM_KICKIDLE, 0, 0);
  EXPECT_EQ(1, dlg.updates);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, IDC_UPD)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, IDC_NOHANDLER))) << "no handler, disabled";

  // This second hook sits on top of the first on the same window. The first is in mode 0 and
  // ignores WM_IDLEUPDATECMDUI, so the step from 1 to 2 comes from this one alone.
  CIdleUpdateHook hook1(FALSE, IDLE_UPDATE_ON_IDLEUPDATECMDUI);
  ASSERT_TRUE(hook1.HookWindow(&dlg));
  dlg.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(2, dlg.updates) << "mode 1 runs on WM_IDLEUPDATECMDUI";
  dlg.DestroyWindow();
  EXPECT_EQ(nullptr, hook.m_hWnd) << "unhooked with the window";
}

namespace {
// Deletes its idle hook from inside the hooked window's WM_KICKIDLE handler.
class CKillDialog : public CDialog {
 public:
  CIdleUpdateHook* hook = nullptr;
  // Runs inside the hook's own WindowProc, which passed the message down to the dialog. When this
  // handler returns, control comes back to a member function of a destroyed object, which must
  // find that out without reading its own members. The window is destroyed only after the hook has
  // gone.
  afx_msg LRESULT OnKickIdle(WPARAM, LPARAM) {
    delete hook;
    hook = nullptr;
    DestroyWindow();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CKillDialog, CDialog)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

// An idle hook that records its updates into a counter outside itself.
class CCountingIdleHook : public CIdleUpdateHook {
 public:
  explicit CCountingIdleHook(int* p) : m_p(p) {}
  void OnKickIdle() override { (*m_p)++; }
  int* m_p;
};
}  // namespace

TEST(HookTest, IdleHookDeletedInsideItsOwnMessageIsNotTouched) {
  DlgTemplate t = MakeTemplate();
  CKillDialog dlg;
  ASSERT_TRUE(dlg.CreateIndirect(t.Get()));
  int updates = 0;
  dlg.hook = new CCountingIdleHook(&updates);
  ASSERT_TRUE(dlg.hook->HookWindow(&dlg));
  dlg.SendMessage(WM_KICKIDLE, 0, 0);
  EXPECT_EQ(nullptr, dlg.m_hWnd);
  EXPECT_EQ(0, updates) << "the deleted hook ran no update";
}

namespace {
// Knows a tip for IDC_UPD alone and records each id it is asked for, so a test can check both the
// id that was worked out and how often the owner was asked.
class CTips : public CDlgToolTips {
 public:
  BOOL GetToolTipText(UINT nID, CString& s) override {
    asked.push_back(nID);
    if (nID != IDC_UPD) return FALSE;
    s = "Update the list";
    return TRUE;
  }
  std::vector<UINT> asked;
};
}  // namespace

TEST(HookTest, ToolTipTextsByIdOrWindow) {
  DlgTemplate t = MakeTemplate();
  CDialog dlg;
  ASSERT_TRUE(dlg.CreateIndirect(t.Get()));
  HWND tip = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP, 0, 0, 0, 0, dlg.m_hWnd, nullptr, nullptr, nullptr);
  CTips tips;
  ASSERT_TRUE(tips.Enable(&dlg));
  ASSERT_TRUE(tips.Enable(&dlg)) << "a second enable keeps the one hook";

  NMTTDISPINFOA a = {};
  a.hdr.hwndFrom = tip;
  a.hdr.idFrom = IDC_UPD;
  a.hdr.code = TTN_NEEDTEXTA;
  EXPECT_EQ(0, dlg.SendMessage(WM_NOTIFY, IDC_UPD, (LPARAM)&a));
  EXPECT_STREQ("Update the list", a.lpszText);

  NMTTDISPINFOW w = {};
  w.hdr.hwndFrom = tip;
  // With TTF_IDISHWND, idFrom carries a window handle instead of an id, so the hook must turn it
  // into the control's id before asking the owner. The wParam of this WM_NOTIFY is 0 and gives no
  // help.
  w.hdr.idFrom = (UINT_PTR)::GetDlgItem(dlg.m_hWnd, IDC_UPD);
  w.hdr.code = TTN_NEEDTEXTW;
  w.uFlags = TTF_IDISHWND;
  dlg.SendMessage(WM_NOTIFY, 0, (LPARAM)&w);
  EXPECT_EQ(std::wstring(L"Update the list"), std::wstring(w.szText));
  ASSERT_EQ(2u, tips.asked.size());
  EXPECT_EQ((UINT)IDC_UPD, tips.asked[1]) << "the window's control id";

  // The default text source: the second part of the string with the tool's id.
  CDlgToolTips plain;
  CString s;
  EXPECT_FALSE(plain.GetToolTipText(IDC_NOHANDLER, s)) << "no such string";
  ::DestroyWindow(tip);
  dlg.DestroyWindow();
}

// ---------------------------------------------------------------------------------------------
// Placements.

TEST(PlacementTest, RestoreCases) {
  struct Case {
    // The entry as stored: the show command comes first and the normal rectangle last. So
    // 10,300,20,200 is expected back as the RECT {10, 20, 300, 200}, while an entry with nine or
    // eleven numbers instead of ten is refused as a whole.
    const char* text;
    BOOL ok;
    RECT rect;     // expected normal rectangle when ok
    UINT showCmd;  // kept in the record
  };
  const Case cases[] = {
      // normal left, right, top, bottom (not a RECT's order)
      {"1,0,-1,-1,-1,-1,10,300,20,200", TRUE, {10, 20, 300, 200}, SW_SHOWNORMAL},
      {"1,0,-1,-1,-1,-1,-900,-500,-900,-600", TRUE, {0, 0, 200, 200}, SW_SHOWNORMAL},
      {"1,0,-1,-1,-1,-1,30000,30400,30000,30300", TRUE, {0, 0, 200, 200}, SW_SHOWNORMAL},
      {"2,0,-1,-1,-1,-1,10,300,20,200", TRUE, {10, 20, 300, 200}, SW_SHOWMINIMIZED},
      {"1,0,-1,-1,-1,-1,10,300,20", FALSE, {}, 0},
      {"1,0,-1,-1,-1,-1,10,300,20,200,7", FALSE, {}, 0},
      {"", FALSE, {}, 0},
  };
  for (const Case& c : cases) {
    HWND h = ::CreateWindowA("STATIC", "p", WS_POPUP | WS_CAPTION, 40, 50, 120, 90, nullptr, nullptr, nullptr, nullptr);
    CWnd* w = CWnd::FromHandle(h);
    ASSERT_TRUE(theApp.WriteProfileString("WndPos", "Frame", c.text));
    CWindowPlacementEx wp;
    EXPECT_EQ(c.ok, RestoreWindowPlacement(&wp, "WndPos", "Frame", w)) << c.text;
    RECT r;
    ::GetWindowRect(h, &r);
    if (c.ok) {
      EXPECT_EQ(c.rect.left, r.left) << c.text;
      EXPECT_EQ(c.rect.top, r.top) << c.text;
      EXPECT_EQ(c.rect.right, r.right) << c.text;
      EXPECT_EQ(c.rect.bottom, r.bottom) << c.text;
      // The record keeps the saved command, 2 in the minimised row, for the caller to use later,
      // while the window itself has been placed hidden and not as an icon.
      EXPECT_EQ(c.showCmd, wp.showCmd) << c.text;
      EXPECT_FALSE(::IsWindowVisible(h)) << "applied hidden";
      EXPECT_FALSE(::IsIconic(h)) << "a saved minimised show command is not applied";
    } else {
      EXPECT_EQ(40, r.left) << "left at its default position: " << c.text;
      EXPECT_EQ(50, r.top) << c.text;
    }
    ::DestroyWindow(h);
  }
}

TEST(PlacementTest, SaveAndRestoreAreSymmetric) {
  HWND h = ::CreateWindowA("STATIC", "p", WS_POPUP, 33, 44, 155, 166, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(SaveWindowPlacement("WndPos", "Sym", CWnd::FromHandle(h)));
  CString s = theApp.GetProfileString("WndPos", "Sym");
  // The corner 33, 44 and the size 155 x 166 give right 33 + 155 = 188 and bottom 44 + 166 = 210,
  // written in the order left, right, top, bottom.
  EXPECT_NE(-1, s.Find(",33,188,44,210")) << (LPCSTR)s;
  ::MoveWindow(h, 0, 0, 10, 10, FALSE);
  CWindowPlacementEx wp;
  ASSERT_TRUE(RestoreWindowPlacement(&wp, "WndPos", "Sym", CWnd::FromHandle(h)));
  RECT r;
  ::GetWindowRect(h, &r);
  EXPECT_EQ(33, r.left);
  EXPECT_EQ(44, r.top);
  EXPECT_EQ(188, r.right);
  EXPECT_EQ(210, r.bottom);
  ::DestroyWindow(h);
}

TEST(PlacementTest, FontStringIsBoundedAndRoundTrips) {
  CProfileFont stored = {"Courier New", 10, 700, 1};
  ASSERT_TRUE(WriteProfileFont("Fonts", "List", &stored));
  CProfileFont back = {};
  ASSERT_TRUE(GetProfileFont("Fonts", "List", &back));
  EXPECT_STREQ("Courier New", back.szFaceName);
  EXPECT_EQ(10, back.nPointSize);
  EXPECT_EQ(700, back.nWeight);
  EXPECT_EQ(1, back.bItalic);
  // A face longer than the face-name buffer does not parse (the caller keeps its default font).
  std::string longFace(60, 'A');
  ASSERT_TRUE(theApp.WriteProfileString("Fonts", "Long", (longFace + ",10,400,0").c_str()));
  EXPECT_FALSE(GetProfileFont("Fonts", "Long", &back));
  CFont font;
  // The overload that fills a CFont fails the same way and creates no font, so m_hObject stays
  // null.
  EXPECT_FALSE(GetProfileFont("Fonts", "Long", font));
  EXPECT_EQ(nullptr, font.m_hObject);
}
