// Tests of the window classes in real windows: message maps (commands, ranges, notifications,
// reflection, probes), idle updates in a modal dialog and a modal property sheet, data
// exchange failures, wizard sheets, screenshots, and the profile functions in the registry.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <algorithm>
#include <vector>

#include "afx_test_util.h"
#include "afxcmn.h"
#include "afxdlgs.h"
#include "afxext.h"
#include "afxpriv.h"
#include "afxres.h"

// Drives real windows without a user: handlers write marks to a log or raise counters, and the
// tests compare these with what they expect. Modal dialogs end themselves, through a posted cancel
// or an idle handler that presses buttons or calls EndDialog. The application object is shared, so
// a test that relies on its recorded message boxes, counters or main window sets them first. Most
// dialog tests share one control layout, whose controls the exchange code and the state reader
// find by ID.
static CTestApp theApp;

namespace {

// Google Test runs SetUp once before the first test, so the library is initialised before any
// window is made.
struct AppEnvironment : ::testing::Environment {
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Handlers of both parent and child append here, so the contents show who ran and in what order.
// Clear it before each check.
std::vector<std::string> g_log;

// The range covers six IDs, 0x8100 to 0x8105. The tests count on 0x8106 and 0x8FFF having no
// handler, so keep new commands away from them.
enum {
  ID_CMD_A = 0x8001,
  ID_CMD_DISABLED = 0x8002,
  ID_RANGE_FIRST = 0x8100,
  ID_RANGE_LAST = 0x8105,
  IDC_REFLECT_BTN = 100,
  IDC_PLAIN_BTN = 101,
  IDC_LIST = 102,
  WM_TEST_MSG = WM_APP + 7,
};

// A button that handles its own click and a notification by reflection, and draws itself.
class CReflectButton : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT) override { g_log.push_back("child:draw"); }

 protected:
  afx_msg void OnReflectedClick() { g_log.push_back("child:clicked"); }
  // Answers 42 where the parent's handler answers 7, so the result of the message alone tells
  // which one ran.
  afx_msg void OnReflectedNotify(NMHDR*, LRESULT* pResult) {
    g_log.push_back("child:notify");
    *pResult = 42;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectButton, CButton)
  ON_CONTROL_REFLECT(BN_CLICKED, OnReflectedClick)
  ON_NOTIFY_REFLECT(NM_CLICK, OnReflectedNotify)
END_MESSAGE_MAP()

class CMapWnd : public CWnd {
 public:
  int created = 0;
  CSize size;

 protected:
  // The base must still run, and its result is passed on because -1 would cancel the creation.
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    ++created;
    return CWnd::OnCreate(cs);
  }
  afx_msg void OnSize(UINT, int cx, int cy) { size = CSize(cx, cy); }
  afx_msg void OnCmdA() { g_log.push_back("cmd:a"); }
  // The entry should not appear in any expected log: the command's update handler disables it, so
  // this must not run.
  afx_msg void OnCmdDisabled() { g_log.push_back("cmd:disabled-ran"); }
  afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
  // Logs the offset in the range, not the ID: 0x8105 gives "range:5".
  afx_msg void OnRange(UINT nID) { g_log.push_back("range:" + std::to_string(nID - ID_RANGE_FIRST)); }
  afx_msg void OnParentClickReflect() { g_log.push_back("parent:reflect-btn"); }
  afx_msg void OnParentClickPlain() { g_log.push_back("parent:plain-btn"); }
  afx_msg void OnListNotify(NMHDR* pNMHDR, LRESULT* pResult) {
    g_log.push_back("parent:notify:" + std::to_string((int)pNMHDR->idFrom));
    *pResult = 7;
  }
  // Returning the sum proves that both parameters and the result pass through the map unchanged.
  afx_msg LRESULT OnTestMsg(WPARAM w, LPARAM l) { return (LRESULT)(w + l); }
  DECLARE_MESSAGE_MAP()
};

// The parent has its own entries for the reflecting button's click and NM_CLICK. They are there to
// lose: if reflection failed, the log would show a "parent:" mark.
BEGIN_MESSAGE_MAP(CMapWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_COMMAND(ID_CMD_A, OnCmdA)
  ON_COMMAND(ID_CMD_DISABLED, OnCmdDisabled)
  ON_UPDATE_COMMAND_UI(ID_CMD_DISABLED, OnUpdateDisabled)
  ON_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, OnRange)
  ON_BN_CLICKED(IDC_REFLECT_BTN, OnParentClickReflect)
  ON_BN_CLICKED(IDC_PLAIN_BTN, OnParentClickPlain)
  ON_NOTIFY(NM_CLICK, IDC_LIST, OnListNotify)
  ON_NOTIFY(NM_CLICK, IDC_REFLECT_BTN, OnListNotify)
  ON_MESSAGE(WM_TEST_MSG, OnTestMsg)
  ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

LRESULT SendNotify(HWND hParent, HWND hFrom, UINT id, UINT code) {
  // The header lives on the stack, which is enough because SendMessage returns after the handler
  // has finished. The handler's *pResult comes back as the return value.
  NMHDR nm = {hFrom, id, code};
  return ::SendMessageA(hParent, WM_NOTIFY, id, (LPARAM)&nm);
}

}  // namespace

// Walks one window through the ways a message can reach a handler. The children live in the same
// scope as their parent, and the later steps reuse the same log.
TEST(MessageMapTest, CommandsNotificationsReflectionAndProbes) {
  g_log.clear();
  CMapWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "map", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr));
  EXPECT_EQ(1, wnd.created) << "WM_CREATE reached the object through the creation hook";
  EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(wnd.m_hWnd));
  wnd.MoveWindow(10, 10, 320, 240);
  CRect rc;
  wnd.GetClientRect(&rc);
  // The handler stores the client size from WM_SIZE, so it must match the client rectangle and not
  // the 320 by 240 of the outer window.
  EXPECT_EQ(rc.Size(), wnd.size);

  CReflectButton reflect;
  ASSERT_TRUE(reflect.Create("r", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 50, 20), &wnd, IDC_REFLECT_BTN));
  CButton plain;
  ASSERT_TRUE(plain.Create("p", WS_CHILD | WS_VISIBLE, CRect(60, 0, 110, 20), &wnd, IDC_PLAIN_BTN));
  // Made with the plain API so that no permanent CWnd object belongs to it; the test of temporary
  // objects below needs such a window.
  HWND hList = ::CreateWindowA("LISTBOX", "", WS_CHILD, 0, 30, 100, 50, wnd.m_hWnd, (HMENU)IDC_LIST, nullptr, nullptr);

  // A menu command has 0 in lp, while a control passes its handle there and its notification code
  // in the high word of wp.
  struct Case {
    const char* what;
    WPARAM wp;
    LPARAM lp;
    std::vector<std::string> expect;
  } cases[] = {
      {"menu command", ID_CMD_A, 0, {"cmd:a"}},
      {"command disabled by its update handler is eaten", ID_CMD_DISABLED, 0, {}},
      {"range first", ID_RANGE_FIRST, 0, {"range:0"}},
      {"range last", ID_RANGE_LAST, 0, {"range:5"}},
      {"outside the range", ID_RANGE_LAST + 1, 0, {}},
      {"reflected click stays with the control", MAKEWPARAM(IDC_REFLECT_BTN, BN_CLICKED), (LPARAM)reflect.m_hWnd,
       {"child:clicked"}},
      {"plain control click reaches the parent", MAKEWPARAM(IDC_PLAIN_BTN, BN_CLICKED), (LPARAM)plain.m_hWnd,
       {"parent:plain-btn"}},
  };
  // Logs are compared whole, so a handler that runs in addition to the expected one fails the case
  // too.
  for (const Case& c : cases) {
    g_log.clear();
    wnd.SendMessage(WM_COMMAND, c.wp, c.lp);
    EXPECT_EQ(c.expect, g_log) << c.what;
  }

  g_log.clear();
  // 7 is the answer of the parent's handler, and the 102 in the log is IDC_LIST.
  EXPECT_EQ(7, SendNotify(wnd.m_hWnd, hList, IDC_LIST, NM_CLICK));
  EXPECT_EQ(std::vector<std::string>{"parent:notify:102"}, g_log);
  g_log.clear();
  EXPECT_EQ(42, SendNotify(wnd.m_hWnd, reflect.m_hWnd, IDC_REFLECT_BTN, NM_CLICK)) << "reflection wins";
  EXPECT_EQ(std::vector<std::string>{"child:notify"}, g_log);

  // Owner draw goes back to the control's DrawItem.
  g_log.clear();
  // The message is built by hand and sent to the parent, as Windows does for an owner-drawn
  // button; hwndItem names the control that must draw.
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = IDC_REFLECT_BTN;
  dis.hwndItem = reflect.m_hWnd;
  dis.hDC = ::GetDC(reflect.m_hWnd);
  wnd.SendMessage(WM_DRAWITEM, IDC_REFLECT_BTN, (LPARAM)&dis);
  ::ReleaseDC(reflect.m_hWnd, dis.hDC);
  EXPECT_EQ(std::vector<std::string>{"child:draw"}, g_log);

  EXPECT_EQ(5, wnd.SendMessage(WM_TEST_MSG, 2, 3));

  // A probe finds handlers and runs none.
  g_log.clear();
  // Passing an info structure turns the call into a query: it is filled with the target and the
  // handler, and the command itself is not carried out.
  AFX_CMDHANDLERINFO info = {nullptr, nullptr};
  EXPECT_TRUE(wnd.OnCmdMsg(ID_CMD_A, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(&wnd, info.pTarget);
  EXPECT_NE(nullptr, info.pmf);
  // Cleared so that no result of the previous query is left in it.
  info = {nullptr, nullptr};
  EXPECT_TRUE(wnd.OnCmdMsg(ID_RANGE_FIRST + 3, CN_COMMAND, nullptr, &info));
  EXPECT_FALSE(wnd.OnCmdMsg(0x8FFF, CN_COMMAND, nullptr, &info));
  EXPECT_TRUE(g_log.empty()) << "probes run nothing";

  // Command states of a menu through WM_INITMENUPOPUP.
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, ID_CMD_A, "A");
  menu.AppendMenu(MF_STRING, ID_CMD_DISABLED, "Disabled");
  menu.AppendMenu(MF_STRING, 0x8FFF, "No handler");
  // Sent directly, so the states are set without opening the menu.
  wnd.SendMessage(WM_INITMENUPOPUP, (WPARAM)menu.m_hMenu, 0);
  EXPECT_FALSE(menu.GetMenuState(ID_CMD_A, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(menu.GetMenuState(ID_CMD_DISABLED, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(menu.GetMenuState(0x8FFF, MF_BYCOMMAND) & MF_GRAYED) << "no handler: disabled";

  // Temporary objects for foreign windows, dropped at idle.
  CWnd* pTemp = CWnd::FromHandle(hList);
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hList));
  EXPECT_EQ(pTemp, CWnd::FromHandle(hList));
  // This idle pass frees temporary objects, so pTemp must not be used after it.
  theApp.OnIdle(1);
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hList));

  // The handle is saved first because m_hWnd is null once the window is destroyed, and the map
  // lookup still needs the old value.
  HWND h = wnd.m_hWnd;
  wnd.DestroyWindow();
  EXPECT_EQ(nullptr, wnd.m_hWnd) << "detached at WM_NCDESTROY";
  EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
}

// ---------------------------------------------------------------------------------------------
// Idle updates and data exchange in a modal dialog.

enum {
  IDC_EDIT = 1001,
  IDC_BTN_HANDLED = 1002,
  IDC_BTN_UNHANDLED = 1003,
  IDC_CHECK = 1004,
  IDC_BTN_UPDATED = 1005,
  IDC_EDIT2 = 1006,
};

// The value -1 marks a state that has not been read yet.
struct ControlStates {
  BOOL edit = -1, handled = -1, unhandled = -1, check = -1, updated = -1;
};

// The window must hold the controls of AddControls, since each lookup is used without a null
// check.
static ControlStates ReadStates(CWnd* w) {
  ControlStates s;
  s.edit = w->GetDlgItem(IDC_EDIT)->IsWindowEnabled();
  s.handled = w->GetDlgItem(IDC_BTN_HANDLED)->IsWindowEnabled();
  s.unhandled = w->GetDlgItem(IDC_BTN_UNHANDLED)->IsWindowEnabled();
  s.check = w->GetDlgItem(IDC_CHECK)->IsWindowEnabled();
  s.updated = w->GetDlgItem(IDC_BTN_UPDATED)->IsWindowEnabled();
  return s;
}

// Positions and sizes are in dialog units. Class 0x80 is a button and 0x81 an edit, the predefined
// codes of dialog templates. The two edits, the check box and the three push buttons cover the
// kinds that the idle update must tell apart.
static void AddControls(DlgTemplate& t) {
  t.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 7, 80, 12, IDC_EDIT, 0x81, "");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 7, 25, 50, 14, IDC_BTN_HANDLED, 0x80, "Handled");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 60, 25, 50, 14, IDC_BTN_UNHANDLED, 0x80, "Unhandled");
  t.Item(BS_AUTOCHECKBOX | WS_TABSTOP, 7, 45, 60, 10, IDC_CHECK, 0x80, "Check");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 60, 45, 50, 14, IDC_BTN_UPDATED, 0x80, "Updated");
  t.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 62, 80, 12, IDC_EDIT2, 0x81, "");
}

// A dialog that closes itself. The first idle message updates the controls and records their
// states; then it either ends with IDOK or, with testDdx set, posts a message whose handler tries
// a bad value and ends with IDCANCEL.
class CIdleDialog : public CDialog {
 public:
  int kicks = 0;
  ControlStates states;
  int number = 5;
  CString text;
  BOOL exchangeResult = -1;
  int focusAfter = 0;
  bool testDdx = false;
  bool shot = false;
  int shotColours = 0;

  // Each check directly follows the transfer of its value. A failure leaves the function at once,
  // so bad text in the first edit means that neither the range check nor the second edit is
  // reached.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_EDIT, number);
    DDV_MinMaxInt(pDX, number, 1, 10);
    DDX_Text(pDX, IDC_EDIT2, text);
    DDV_MaxChars(pDX, text, 4);
  }

 protected:
  afx_msg void OnHandled() {}
  afx_msg void OnUpdateUpdated(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
  afx_msg LRESULT OnKickIdle(WPARAM, LPARAM) {
    ++kicks;
    // TRUE asks for push buttons without a handler to be disabled. The states are read after this
    // call, or they would show the template's defaults.
    UpdateDialogControls(this, TRUE);
    if (kicks == 1) {
      states = ReadStates(this);
      if (shot) shotColours = SaveWindowBitmap(m_hWnd, "afx_dialog.bmp");
      if (testDdx) {
        // Posted so that the exchange runs from a message of its own, after this idle handler has
        // returned. The dialog stays open until OnRunDdx ends it.
        PostMessage(WM_APP + 1);
        return 0;
      }
      EndDialog(IDOK);
    }
    return 0;
  }
  afx_msg LRESULT OnRunDdx(WPARAM, LPARAM) {
    theApp.boxes.clear();
    SetDlgItemText(IDC_EDIT, "abc");  // not a number
    DWORD t0 = ::GetTickCount();
    exchangeResult = UpdateData(TRUE);
    // The focus has to be read before EndDialog, because closing the dialog moves it elsewhere.
    focusAfter = ::GetDlgCtrlID(::GetFocus());
    (void)t0;
    EndDialog(IDCANCEL);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CIdleDialog, CDialog)
  ON_BN_CLICKED(IDC_BTN_HANDLED, OnHandled)
  ON_UPDATE_COMMAND_UI(IDC_BTN_UPDATED, OnUpdateUpdated)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
  ON_MESSAGE(WM_APP + 1, OnRunDdx)
END_MESSAGE_MAP()

TEST(DialogTest, IdleUpdateDisablesOnlyPushButtonsWithoutHandler) {
  // The edit and the check box have no command handler either, yet they must stay enabled: the
  // rule applies to push buttons only. "Updated" is disabled by its own update handler.
  DlgTemplate t(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 150, 90, "Idle test");
  AddControls(t);
  CIdleDialog dlg;
  dlg.shot = true;
  ASSERT_TRUE(dlg.InitModalIndirect(t.Get()));
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_GE(dlg.kicks, 1) << "WM_KICKIDLE reached the dialog";
  EXPECT_TRUE(dlg.states.edit);
  EXPECT_TRUE(dlg.states.handled);
  EXPECT_FALSE(dlg.states.unhandled);
  EXPECT_TRUE(dlg.states.check);
  EXPECT_FALSE(dlg.states.updated) << "its update handler disabled it";
  EXPECT_GT(dlg.shotColours, 2) << "screenshot afx_dialog.bmp shows a drawn dialog";
  EXPECT_EQ(nullptr, dlg.m_hWnd);
}

TEST(DialogTest, FailedExchangeKeepsFocusAndAnswersFalse) {
  DlgTemplate t(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 150, 90, "DDX test");
  AddControls(t);
  CIdleDialog dlg;
  dlg.testDdx = true;
  ASSERT_TRUE(dlg.InitModalIndirect(t.Get()));
  // IDCANCEL shows that the dialog ended through OnRunDdx and not through the normal idle path,
  // which answers IDOK.
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_FALSE(dlg.exchangeResult);
  ASSERT_EQ(1u, theApp.boxes.size()) << "one message, and the later checks did not run";
  EXPECT_EQ("Please enter an integer.", theApp.boxes[0]);
  EXPECT_EQ(IDC_EDIT, dlg.focusAfter) << "focus back on the offending edit";
  EXPECT_EQ(5, dlg.number) << "the value is left alone";
}

TEST(DialogTest, ExchangeTable) {
  // Loading then saving through real controls, with range and length checks.
  DlgTemplate t(WS_POPUP, 150, 90, "x");
  AddControls(t);
  CIdleDialog dlg;
  // A modeless dialog is used here, so the cases can run one after another without a message loop.
  ASSERT_TRUE(dlg.CreateIndirect(t.Get(), nullptr));
  struct Case {
    const char* edit;
    const char* edit2;
    BOOL ok;
    const char* box;
  } cases[] = {
      {"7", "abcd", TRUE, nullptr},
      {" 8 ", "", TRUE, nullptr},
      {"11", "", FALSE, "Please enter an integer between 1 and 10."},
      {"3", "abcde", FALSE, "Enter no more than 4 characters."},
      {"x1", "", FALSE, "Please enter an integer."},
  };
  // "11" converts but misses the range of 1 to 10. "abcde" has five characters against a limit of
  // four, and its check is reached because 3 passed. "x1" fails already in the conversion. The
  // spaces around 8 are accepted.
  for (const Case& c : cases) {
    theApp.boxes.clear();
    dlg.SetDlgItemText(IDC_EDIT, c.edit);
    dlg.SetDlgItemText(IDC_EDIT2, c.edit2);
    EXPECT_EQ(c.ok, dlg.UpdateData(TRUE)) << c.edit << "/" << c.edit2;
    if (c.box) {
      ASSERT_EQ(1u, theApp.boxes.size()) << c.edit;
      EXPECT_EQ(c.box, theApp.boxes[0]);
    } else {
      EXPECT_TRUE(theApp.boxes.empty()) << c.edit;
    }
  }
  // The opposite direction: FALSE copies the members into the controls.
  dlg.number = 9;
  EXPECT_TRUE(dlg.UpdateData(FALSE));
  CString s;
  dlg.GetDlgItemText(IDC_EDIT, s);
  EXPECT_STREQ("9", s);
  dlg.DestroyWindow();
}

// ---------------------------------------------------------------------------------------------
// Property sheets.

class CTestPage : public CPropertyPage {
 public:
  // PSP_DLGINDIRECT makes pResource a pointer to a template in memory, not a resource name. The
  // page does not own it, so the template must live at least as long as the sheet runs.
  explicit CTestPage(LPCDLGTEMPLATEA tmpl, const char* title) {
    m_psp.dwFlags |= PSP_DLGINDIRECT | PSP_USETITLE;
    m_psp.pResource = tmpl;
    m_strCaption = title;
  }
  int number = 1;
  // How many attempts to leave the page are still to be refused; each refusal takes one off.
  int refuseKill = 0;
  int kicks = 0;
  int activations = 0;
  ControlStates states;
  bool wantStates = false;
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_EDIT, number);
    DDV_MinMaxInt(pDX, number, 0, 100);
  }
  BOOL OnSetActive() override {
    ++activations;
    return CPropertyPage::OnSetActive();
  }
  BOOL OnKillActive() override {
    // Returns before the base runs, so a refusal made here involves no data exchange and no
    // message box.
    if (refuseKill > 0) {
      --refuseKill;
      return FALSE;
    }
    return CPropertyPage::OnKillActive();
  }

 protected:
  afx_msg void OnHandled() {}
  afx_msg void OnUpdateUpdated(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
  afx_msg LRESULT OnKickIdle(WPARAM, LPARAM) {
    ++kicks;
    UpdateDialogControls(this, TRUE);
    // Taken once, right after the first update.
    if (wantStates && kicks == 1) states = ReadStates(this);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestPage, CPropertyPage)
  ON_BN_CLICKED(IDC_BTN_HANDLED, OnHandled)
  ON_UPDATE_COMMAND_UI(IDC_BTN_UPDATED, OnUpdateUpdated)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

// A sheet that runs a script of button presses, one per idle pass, recording the active page.
class CScriptSheet : public CPropertySheet {
 public:
  explicit CScriptSheet(const char* caption) : CPropertySheet(caption) {}
  std::vector<int> script;  // PSBTN_ values; -1 sets bad text in the active page's edit
  std::vector<int> active;  // active index after each step
  std::vector<std::string> titles;
  // Index of the next script entry; it lasts across idle passes.
  size_t step = 0;
  int sheetKicks = 0;
  int shotColours = 0;
  bool shot = false;
  bool sawButtonsEnabled = false;

 protected:
  // The base runs first so that the page gets its idle message. Then the sheet updates its own
  // controls too, which is what could wrongly disable its buttons, and the first pass checks
  // Cancel for that. After this one script step is run.
  afx_msg LRESULT OnKickIdle(WPARAM w, LPARAM l) {
    ++sheetKicks;
    LRESULT r = CPropertySheet::OnKickIdle(w, l);  // the active page's idle work
    UpdateDialogControls(this, TRUE);
    if (sheetKicks == 1) {
      if (shot) shotColours = SaveWindowBitmap(m_hWnd, "afx_sheet.bmp");
      sawButtonsEnabled = GetDlgItem(IDCANCEL)->IsWindowEnabled();
    }
    if (step < script.size()) {
      // The step moves on before the button is pressed, so idle work started by the press cannot
      // repeat the same entry.
      int s = script[step++];
      if (s == -1) {
        GetActivePage()->SetDlgItemText(IDC_EDIT, "zz");
      } else {
        PressButton(s);
      }
      // Recorded straight after the press, so entry n is the page on which step n left the sheet.
      // Refused steps are recorded as well and repeat the old index.
      active.push_back(GetActiveIndex());
      char title[128];
      ::GetWindowTextA(m_hWnd, title, sizeof(title));
      titles.push_back(title);
      PostMessage(WM_NULL);  // one more idle pass for the next step
    }
    return r;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScriptSheet, CPropertySheet)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

static DlgTemplate PageTemplate() {
  // WS_CHILD and DS_CONTROL let the dialog sit inside the sheet as a page.
  DlgTemplate t(WS_CHILD | WS_CAPTION | DS_CONTROL, 180, 100, "");
  AddControls(t);
  return t;
}

TEST(PropertySheetTest, ModalSheetIdleUpdateAndOk) {
  DlgTemplate t = PageTemplate();
  // The page points into t, so t is declared first and is therefore destroyed last.
  CTestPage page(t.Get(), "First");
  page.wantStates = true;
  CScriptSheet sheet("Sheet");
  sheet.shot = true;
  sheet.AddPage(&page);
  sheet.script = {PSBTN_OK};
  EXPECT_EQ(IDOK, sheet.DoModal());
  EXPECT_GE(page.kicks, 1) << "WM_KICKIDLE reached the page";
  EXPECT_TRUE(page.states.edit);
  EXPECT_TRUE(page.states.handled);
  EXPECT_FALSE(page.states.unhandled);
  EXPECT_TRUE(page.states.check);
  EXPECT_FALSE(page.states.updated);
  EXPECT_TRUE(sheet.sawButtonsEnabled) << "the sheet's own buttons are never disabled";
  EXPECT_GT(sheet.shotColours, 2) << "screenshot afx_sheet.bmp shows a drawn sheet";
  EXPECT_EQ(nullptr, sheet.m_hWnd);
  // Closing the sheet must detach the page objects too, although they live on here.
  EXPECT_EQ(nullptr, page.m_hWnd);
}

TEST(PropertySheetTest, WizardBackNextFinish) {
  DlgTemplate t = PageTemplate();
  CTestPage p1(t.Get(), "One"), p2(t.Get(), "Two"), p3(t.Get(), "Three");
  // Makes page two refuse exactly one attempt to leave it.
  p2.refuseKill = 1;
  CScriptSheet sheet("Wizard");
  sheet.AddPage(&p1);
  sheet.AddPage(&p2);
  sheet.AddPage(&p3);
  // Must come before DoModal, because the mode decides which buttons the sheet is created with.
  sheet.SetWizardMode();
  sheet.script = {PSBTN_NEXT, PSBTN_NEXT, PSBTN_NEXT, PSBTN_BACK, PSBTN_NEXT, PSBTN_FINISH};
  EXPECT_EQ(ID_WIZFINISH, sheet.DoModal());
  // Step by step: Next goes from 0 to 1, the second is refused and stays at 1, the third reaches
  // 2, Back returns to 1 and Next goes to 2 again. Finish is the sixth step and is not compared.
  std::vector<int> expect = {1, 1, 2, 1, 2};  // the second Next is refused by page two
  ASSERT_GE(sheet.active.size(), 5u);
  EXPECT_EQ(expect, std::vector<int>(sheet.active.begin(), sheet.active.begin() + 5));
  // Back goes no further than index 1, so page one is shown just once, while page two is entered
  // by the first Next and again by Back.
  EXPECT_EQ(1, p1.activations);
  EXPECT_GE(p2.activations, 2);
}

TEST(PropertySheetTest, WizardCancelAndFailedExchangeKeepsPage) {
  DlgTemplate t = PageTemplate();
  CTestPage p1(t.Get(), "One"), p2(t.Get(), "Two");
  CScriptSheet sheet("Wizard");
  sheet.AddPage(&p1);
  sheet.AddPage(&p2);
  sheet.SetWizardMode();
  theApp.boxes.clear();
  // The first step puts "zz" into the number field. Next then tries to leave the page, the
  // exchange fails, and the index stays 0. Cancel closes the sheet without needing valid data.
  sheet.script = {-1, PSBTN_NEXT, PSBTN_CANCEL};
  EXPECT_EQ(IDCANCEL, sheet.DoModal());
  ASSERT_GE(sheet.active.size(), 2u);
  EXPECT_EQ(0, sheet.active[1]) << "the bad value keeps the first page";
  ASSERT_EQ(1u, theApp.boxes.size());
  EXPECT_EQ("Please enter an integer.", theApp.boxes[0]);
  // Page two must not even have been entered and left again.
  EXPECT_EQ(0, p2.activations);
}

// ---------------------------------------------------------------------------------------------
// Profile functions.

static std::string RunRegQuery(const char* key) {
  // reg.exe of the Wine prefix, output through a pipe.
  SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
  HANDLE hRead, hWrite;
  // The security attributes make both pipe ends inheritable, so that the child can write. The read
  // end is then made private again, since the child has no use for it.
  if (!::CreatePipe(&hRead, &hWrite, &sa, 0)) return "";
  ::SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = hWrite;
  // Error text goes into the same pipe, so it shows up in the returned string as well.
  si.hStdError = hWrite;
  si.hStdInput = nullptr;
  PROCESS_INFORMATION pi = {};
  char cmd[512];
  // The key is quoted so that a space in it does not split the argument.
  snprintf(cmd, sizeof(cmd), "reg.exe query \"%s\"", key);
  std::string out;
  if (::CreateProcessA(nullptr, cmd, nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    ::CloseHandle(hWrite);
    // Our copy of the write end has to be closed before reading. As long as it is open, ReadFile
    // would not report the end of the data after the child exits. Null tells the clean-up below
    // that it is already closed.
    hWrite = nullptr;
    char buf[512];
    DWORD n;
    while (::ReadFile(hRead, buf, sizeof(buf), &n, nullptr) && n) out.append(buf, n);
    ::WaitForSingleObject(pi.hProcess, 10000);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
  }
  // Still open only if the process could not be started; the result is then an empty string.
  if (hWrite) ::CloseHandle(hWrite);
  ::CloseHandle(hRead);
  return out;
}

// Writes values through the profile functions, reads them back the same way, and then has a
// separate program read the registry, so that a mistake shared by writing and reading would still
// show.
TEST(ProfileTest, RegistryRoundTrip) {
  theApp.SetRegistryKey("TarnboxAfxTest");
  EXPECT_STREQ("AfxTest", theApp.m_pszProfileName);
  // The backslash makes a key inside a key, which the query below spells out as a path.
  const char* sec = "Settings\\Run";
  EXPECT_TRUE(theApp.WriteProfileString(sec, "Name", "Elite"));
  EXPECT_TRUE(theApp.WriteProfileInt(sec, "Count", -3));
  // Includes 0 and 255, so a blob treated as text would be cut short. In the registry listing it
  // reads 0100FF0709.
  BYTE bin[5] = {1, 0, 255, 7, 9};
  EXPECT_TRUE(theApp.WriteProfileBinary(sec, "Blob", bin, sizeof(bin)));
  EXPECT_STREQ("Elite", theApp.GetProfileString(sec, "Name"));
  EXPECT_STREQ("dflt", theApp.GetProfileString(sec, "Missing", "dflt"));
  // The value comes back as UINT, so -3 is compared as 4294967293.
  EXPECT_EQ((UINT)-3, theApp.GetProfileInt(sec, "Count", 0));
  EXPECT_EQ(11u, theApp.GetProfileInt(sec, "Name", 11)) << "a string is not an integer";
  LPBYTE data = nullptr;
  UINT n = 0;
  ASSERT_TRUE(theApp.GetProfileBinary(sec, "Blob", &data, &n));
  ASSERT_EQ(5u, n);
  EXPECT_EQ(0, memcmp(bin, data, 5));
  // GetProfileBinary allocates the buffer, and the caller frees it with delete[].
  delete[] data;
  EXPECT_FALSE(theApp.GetProfileBinary(sec, "Name", &data, &n));

  std::string out = RunRegQuery("HKCU\\Software\\TarnboxAfxTest\\AfxTest\\Settings\\Run");
  // Without the external tool the remaining checks are skipped, not failed.
  if (out.empty()) GTEST_SKIP() << "reg.exe not available in this prefix";
  EXPECT_NE(std::string::npos, out.find("Elite")) << out;
  EXPECT_NE(std::string::npos, out.find("REG_DWORD")) << out;
  EXPECT_NE(std::string::npos, out.find("REG_BINARY")) << out;
  EXPECT_NE(std::string::npos, out.find("0100FF0709")) << out;

  EXPECT_TRUE(theApp.WriteProfileString(sec, "Name", nullptr)) << "deletes the value";
  EXPECT_STREQ("gone", theApp.GetProfileString(sec, "Name", "gone"));
}

// ---------------------------------------------------------------------------------------------
// Application start-up and message routing.

TEST(AppTest, ExitInstanceRunsAfterFailedStartAndQuitWithoutMainWindow) {
  // The counters belong to the shared application object, so they start from 0 here.
  theApp.inits = theApp.exits = 0;
  theApp.initResult = FALSE;
  EXPECT_EQ(1000, AfxWinMain(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW));
  EXPECT_EQ(1, theApp.inits);
  EXPECT_EQ(1, theApp.exits) << "ExitInstance runs even when start-up failed";
  // Set back to success, both for the second run and for later users of the object.
  theApp.initResult = TRUE;
  DWORD t0 = ::GetTickCount();
  EXPECT_EQ(1000, AfxWinMain(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW));
  EXPECT_LT(::GetTickCount() - t0, 5000u) << "no main window: the loop quits at once";
  // The counter was not reset between the two runs, so 2 means one exit for each.
  EXPECT_EQ(2, theApp.exits);
}

namespace {
// Stands in for a main window that looks at keys before they are dispatched. It notes each key,
// and with eat set it claims the key so that the target does not get it.
class CFilterWnd : public CWnd {
 public:
  std::vector<UINT> seen;
  bool eat = false;
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_KEYDOWN) {
      seen.push_back((UINT)pMsg->wParam);
      return eat;
    }
    return FALSE;
  }
};
// Counts the keys that are really delivered, which is what is left after the filters above it have
// had their turn.
class CKeyEdit : public CEdit {
 public:
  int keys = 0;

 protected:
  afx_msg void OnKeyDown(UINT nChar, UINT nRep, UINT nFlags) {
    ++keys;
    CEdit::OnKeyDown(nChar, nRep, nFlags);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CKeyEdit, CEdit)
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()
}  // namespace

// Empties the queue without blocking. The peek leaves the message in place, so AfxPumpMessage
// fetches it and runs the translation step under test. A FALSE from it ends the loop.
static void PumpPending() {
  MSG m;
  while (::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE))
    if (!AfxPumpMessage()) break;
}

TEST(AppTest, PreTranslateWalksFromTheWindowUpItsParents) {
  CFilterWnd top;
  ASSERT_TRUE(top.CreateEx(0, AfxRegisterWndClass(0), "top", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CKeyEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &top, 5));
  theApp.m_pMainWnd = &top;
  // Messages left over from creating the windows are handled first, so they cannot mix with the
  // test key.
  PumpPending();
  edit.PostMessage(WM_KEYDOWN, 'A', 0);
  PumpPending();
  // The parent saw a key that was addressed to its child, and since it declined it, the child
  // still got it.
  EXPECT_EQ(std::vector<UINT>{'A'}, top.seen);
  EXPECT_EQ(1, edit.keys);
  top.eat = true;
  edit.PostMessage(WM_KEYDOWN, 'B', 0);
  PumpPending();
  EXPECT_EQ(2u, top.seen.size());
  EXPECT_EQ(1, edit.keys) << "a window up the tree consumed the key";
  // top is a local object, so the shared application must not keep pointing to it.
  theApp.m_pMainWnd = nullptr;
  top.DestroyWindow();
}

// Replaces the C runtime's argument globals for each case. The first entry is the program name and
// is not taken as a file. Both / and - introduce a switch, and -Unregister shows that a capital
// letter is accepted.
TEST(AppTest, CommandLineParsing) {
  struct Case {
    std::vector<const char*> args;
    const char* file;
    int command;
  } cases[] = {
      {{"x.exe"}, "", CCommandLineInfo::FileNew},
      {{"x.exe", "games.zip"}, "games.zip", CCommandLineInfo::FileOpen},
      {{"x.exe", "/p", "a.txt"}, "a.txt", CCommandLineInfo::FilePrint},
      {{"x.exe", "-Unregister"}, "", CCommandLineInfo::AppUnregister},
  };
  int savedArgc = __argc;
  char** savedArgv = __argv;
  for (const Case& c : cases) {
    __argc = (int)c.args.size();
    __argv = const_cast<char**>(c.args.data());
    CCommandLineInfo info;
    theApp.ParseCommandLine(info);
    EXPECT_STREQ(c.file, info.m_strFileName);
    EXPECT_EQ(c.command, (int)info.m_nShellCommand);
  }
  // The checks above are EXPECT, which do not leave the function on failure, so the globals are
  // put back even after a failed case.
  __argc = savedArgc;
  __argv = savedArgv;
}

// ---------------------------------------------------------------------------------------------
// File dialog: the hook dialog reaches the object, CDN_ notifications its message map.

namespace {
// A file dialog that inspects itself and cancels. It closes by a different route in each style,
// since the window behind m_hWnd is not the same one.
class CProbeFileDialog : public CFileDialog {
 public:
  // The filter is made of pairs of text and pattern separated by bars, with a double bar at the
  // end.
  CProbeFileDialog(DWORD flags) : CFileDialog(TRUE, "dsk", nullptr, flags, "Disk images|*.dsk|All files|*.*||") {}
  int initDone = 0;
  int mapped = 0;
  int inits = 0;
  CString folder;
  std::vector<int> controls;

 protected:
  BOOL OnInitDialog() override {
    ++inits;
    if (!(m_ofn.Flags & OFN_EXPLORER)) {
      // Old style: the hook dialog is the dialog; list its controls and close it.
      for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) controls.push_back(::GetDlgCtrlID(h));
      // Posted and not sent, so that the initialisation can finish before the dialog closes.
      PostMessage(WM_COMMAND, IDCANCEL);
    }
    return CFileDialog::OnInitDialog();
  }
  void OnInitDone() override {
    ++initDone;
    // In the Explorer style m_hWnd is the hook dialog, a child of the real one, so the cancel is
    // posted to its parent. The folder is asked for first, while the dialog is open.
    folder = GetFolderPath();
    ::PostMessageA(::GetParent(m_hWnd), WM_COMMAND, IDCANCEL, 0);
  }
  // Despite its name, this is mapped to CDN_FOLDERCHANGE, so it counts folder changes.
  afx_msg void OnInitDoneMapped(NMHDR*, LRESULT*) { ++mapped; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CProbeFileDialog, CFileDialog)
  ON_NOTIFY(CDN_FOLDERCHANGE, 0, OnInitDoneMapped)
END_MESSAGE_MAP()
}  // namespace

TEST(CommonDialogTest, ExplorerFileDialogRoutesNotifications) {
  ::SetCurrentDirectoryA("C:\\");
  CProbeFileDialog dlg(OFN_HIDEREADONLY);
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_EQ(1, dlg.inits) << "the hook dialog reached the object";
  EXPECT_EQ(1, dlg.initDone) << "CDN_INITDONE reached the virtual handler";
  EXPECT_FALSE(dlg.folder.IsEmpty());
  // At least one and not exactly one, because the number of folder changes while the dialog opens
  // is not fixed.
  EXPECT_GE(dlg.mapped, 1) << "CDN_FOLDERCHANGE reached the message map";
  EXPECT_EQ(nullptr, dlg.m_hWnd);
}

TEST(CommonDialogTest, OldStyleFileDialogControls) {
  CProbeFileDialog dlg(OFN_HIDEREADONLY);
  // Must be cleared before DoModal; OnInitDialog then takes the branch that lists the controls and
  // cancels.
  dlg.m_ofn.Flags &= ~OFN_EXPLORER;
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_EQ(1, dlg.inits);
  // The old dialog's standard controls: file name edit (0x480), file and folder lists (0x460,
  // 0x461), type and drive combos (0x470, 0x471).
  std::string ids;
  for (int id : dlg.controls) ids += std::to_string(id) + " ";
  printf("old-style file dialog controls: %s\n", ids.c_str());
  // Looks for each ID separately, so extra controls and their order do not matter.
  for (int id : {0x480, 0x460, 0x461, 0x470, 0x471, IDOK, IDCANCEL})
    EXPECT_NE(dlg.controls.end(), std::find(dlg.controls.begin(), dlg.controls.end(), id)) << id;
}

TEST(CommonDialogTest, PresetPrinterDC) {
  HDC hdc = ::CreateCompatibleDC(nullptr);
  // With a printer DC preset, DoModal answers IDOK without a user. An ordinary memory DC is
  // enough, as nothing is printed.
  CPrintDialog::SetPresetPrinterDC(hdc);
  CPrintInfo info;
  EXPECT_EQ(IDOK, info.m_pPD->DoModal());
  EXPECT_EQ(hdc, info.m_pPD->GetPrinterDC());
  EXPECT_EQ(1u, info.GetMinPage());
  // The preset is static and outlives this test, so it is taken back before the DC is deleted.
  CPrintDialog::SetPresetPrinterDC(nullptr);
  ::DeleteDC(hdc);
}

// ---------------------------------------------------------------------------------------------
// Notifications during data exchange; the check list box.

namespace {
class CChangeDialog : public CDialog {
 public:
  int changes = 0;
  // Not empty, so that loading it really changes the edit's text and would raise a notification if
  // it were let through.
  CString text = "loaded";
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_EDIT, text); }

 protected:
  afx_msg void OnEditChange() { ++changes; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CChangeDialog, CDialog)
  ON_EN_CHANGE(IDC_EDIT, OnEditChange)
END_MESSAGE_MAP()
}  // namespace

TEST(DialogTest, ControlNotificationsAreLockedOutWhileExchanging) {
  DlgTemplate t(WS_POPUP, 150, 90, "x");
  AddControls(t);
  CChangeDialog dlg;
  ASSERT_TRUE(dlg.CreateIndirect(t.Get(), nullptr));
  EXPECT_EQ(0, dlg.changes) << "loading the text at start is not a change";
  // Set outside an exchange, the text must be reported as a change. This shows that the handler
  // works and that the 0 before was not just a missing entry.
  dlg.SetDlgItemText(IDC_EDIT, "typed");
  EXPECT_EQ(1, dlg.changes);
  dlg.text = "again";
  dlg.UpdateData(FALSE);
  // The text did change to "again", but through UpdateData, so the count stays at 1.
  EXPECT_EQ(1, dlg.changes);
  dlg.DestroyWindow();
}

TEST(ControlsTest, CheckListBoxChecksAndKeepsItemData) {
  CMapWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  CCheckListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, CRect(0, 0, 180, 150), &parent, 9));
  EXPECT_EQ(0, list.AddString("one"));
  EXPECT_EQ(1, list.AddString("two"));
  // The list also has to remember a check for each item, so the value set here must not be mixed
  // up with it, nor alter the unchecked state tested next.
  list.SetItemData(1, 1234);
  EXPECT_EQ(1234u, list.GetItemData(1)) << "the caller's item data survives the check state";
  EXPECT_EQ(0, list.GetCheck(1));
  list.SetCheck(1, 1);
  EXPECT_EQ(1, list.GetCheck(1));
  // A click on the check box of item 0 toggles it.
  CRect r;
  list.GetItemRect(0, &r);
  // Clicks half an item height in from the left edge, the middle of a square box as high as the
  // item. For an item 16 high at the origin that is the point 8, 8.
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + r.Height() / 2, r.top + r.Height() / 2));
  list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.left + r.Height() / 2, r.top + r.Height() / 2));
  EXPECT_EQ(1, list.GetCheck(0));
  list.Enable(0, FALSE);
  // The same click as before: had the item still been enabled, its check would have gone back to
  // 0.
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + r.Height() / 2, r.top + r.Height() / 2));
  list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.left + r.Height() / 2, r.top + r.Height() / 2));
  EXPECT_EQ(1, list.GetCheck(0)) << "a disabled item keeps its check";
  EXPECT_EQ(1, list.FindStringExact(-1, "two"));
  list.DeleteString(0);
  EXPECT_EQ(1, list.GetCount());
  parent.DestroyWindow();
}

namespace {
// Wraps a common dialog so that it cancels itself. The count proves that the system dialog's
// initialisation reached the C++ object. The inherited constructors let it be built like its base.
template <class Base>
class CClosingDialog : public Base {
 public:
  using Base::Base;
  int inits = 0;
  BOOL OnInitDialog() override {
    ++inits;
    BOOL r = Base::OnInitDialog();
    // The this-> is needed because the base depends on the template parameter. Posting lets the
    // dialog finish opening before the cancel is handled.
    this->PostMessage(WM_COMMAND, IDCANCEL);
    return r;
  }
};
}  // namespace

TEST(CommonDialogTest, ColourAndFontDialogsReachTheirObjects) {
  CClosingDialog<CColorDialog> colour(RGB(10, 20, 30));
  EXPECT_EQ(IDCANCEL, colour.DoModal());
  EXPECT_EQ(1, colour.inits);
  EXPECT_EQ(RGB(10, 20, 30), colour.GetColor()) << "cancel keeps the colour";
  LOGFONTA lf = {};
  // A negative height asks for the height of the characters themselves, without the internal
  // leading.
  lf.lfHeight = -13;
  strcpy(lf.lfFaceName, "Tahoma");
  CClosingDialog<CFontDialog> font(&lf);
  EXPECT_EQ(IDCANCEL, font.DoModal());
  EXPECT_EQ(1, font.inits);
  EXPECT_EQ(nullptr, font.m_hWnd);
}

TEST(ControlsTest, ToolTipsRegisterTheControlUnderTheMouse) {
  CMapWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "tips", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  CButton btn;
  ASSERT_TRUE(btn.Create("b", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 30), &wnd, 77));
  ASSERT_TRUE(wnd.EnableToolTips(TRUE));
  // A mouse move is made by hand and passed to the translation step directly, so the result does
  // not depend on where the real pointer is.
  MSG msg = {};
  msg.hwnd = btn.m_hWnd;
  msg.message = WM_MOUSEMOVE;
  // In client coordinates this lies inside the button, which spans 10 to 60 across and 10 to 30
  // down. It is converted because MSG holds screen coordinates.
  POINT pt = {20, 20};
  ::ClientToScreen(wnd.m_hWnd, &pt);
  msg.pt = pt;
  EXPECT_FALSE(wnd.PreTranslateMessage(&msg)) << "tips watch the message, they do not consume it";
  HWND hTip = ::FindWindowA(TOOLTIPS_CLASSA, nullptr);
  ASSERT_NE(nullptr, hTip);
  // One tool or more means that the button under the point was registered with the tip window.
  EXPECT_GE(::SendMessageA(hTip, TTM_GETTOOLCOUNT, 0, 0), 1);
  // Switched off while the window still exists.
  wnd.EnableToolTips(FALSE);
  wnd.DestroyWindow();
}
