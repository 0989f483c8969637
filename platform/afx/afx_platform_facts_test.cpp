// Behaviour of the system's common controls and dialogs that the UI library's design depends
// on, observed in real windows: how owner-data lists ask for searches, what a wizard does to
// its title, whether header clicks reach a list's parent, and whether the folder browser calls
// back.  Each test asserts the behaviour and prints what it saw.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "afx_test_util.h"
#include "afxcmn.h"
#include "afxdlgs.h"
#include "afxpriv.h"
#include "afxres.h"

// Drives real controls and dialogs through the class library and compares what they report with
// what is expected. Small subclasses and callbacks do the recording: a parent window collects
// notification codes, a property sheet collects its titles, and a browse callback collects its
// messages. The list tests pump messages for a short time before they look at the record. The
// modal dialogs have to be ended from inside, by the sheet's idle handler or the browse callback,
// since the test itself waits in the call.
static CTestApp theApp;

namespace {
// Google Test runs SetUp before the first test, so the library is initialised before any of them
// creates a window.
struct AppEnvironment : ::testing::Environment {
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

void PumpFor(DWORD ms) {
  DWORD end = ::GetTickCount() + ms;
  MSG m;
  // The signed difference keeps the comparison right when the tick count wraps: an end of 0x10
  // seen from 0xFFFFFFF0 is still 32 ms away.
  while ((int)(end - ::GetTickCount()) > 0) {
    while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&m);
      ::DispatchMessageA(&m);
    }
    ::Sleep(5);
  }
}

// A parent window that records the notification codes it receives.
class CNotifyParent : public CWnd {
 public:
  std::vector<int> codes;
  // Every code is recorded, then answered: a search gets item 3, which exists in the ten-item
  // list, and the rest get 0. Returning TRUE marks the notification as handled, so that *pResult
  // is what the control receives.
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
    NMHDR* p = (NMHDR*)lParam;
    codes.push_back((int)p->code);
    if (p->code == LVN_GETDISPINFOA) {
      NMLVDISPINFOA* d = (NMLVDISPINFOA*)p;
      // The list reads the text after this handler has returned, so the buffer must outlive the
      // call.
      static char text[16];
      snprintf(text, sizeof(text), "item%d", d->item.iItem);
      if (d->item.mask & LVIF_TEXT) d->item.pszText = text;
    }
    *pResult = (p->code == LVN_ODFINDITEMA || p->code == LVN_ODFINDITEMW) ? 3 : 0;
    return TRUE;
  }
  bool Saw(int code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
};
}  // namespace

TEST(PlatformFacts, OwnerDataSearchNotification) {
  CNotifyParent parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, CRect(0, 0, 280, 180), &parent, 1));
  list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
  // An owner-data list stores no items; the count alone gives it something to search.
  list.SetItemCount(10);
  list.SetFocus();
  list.SendMessage(WM_CHAR, 'i', 1);  // a repeat count: the list ignores key data 0
  PumpFor(50);
  bool wide = parent.Saw(LVN_ODFINDITEMW), ansi = parent.Saw(LVN_ODFINDITEMA);
  std::string codes;
  for (int c : parent.codes) codes += std::to_string(c) + " ";
  printf("owner-data search by typing: LVN_ODFINDITEMW %s, LVN_ODFINDITEMA %s (codes seen: %s)\n", wide ? "yes" : "no",
         ansi ? "yes" : "no", codes.c_str());
  // Which of the two forms arrives depends on the notification format, so either one passes.
  EXPECT_TRUE(wide || ansi) << "a typed character asks the parent to search";
  parent.DestroyWindow();
}

TEST(PlatformFacts, HeaderClickReachesListParent) {
  CNotifyParent parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 280, 180), &parent, 1));
  list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
  list.InsertItem(0, "a");
  CHeaderCtrl* pHeader = list.GetHeaderCtrl();
  ASSERT_NE(nullptr, pHeader);
  // Pressed and released at one point inside the first column, which is 100 pixels wide, this
  // makes a click.
  pHeader->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
  pHeader->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
  PumpFor(50);
  bool itemClick = parent.Saw(HDN_ITEMCLICKA) || parent.Saw(HDN_ITEMCLICKW);
  bool columnClick = parent.Saw(LVN_COLUMNCLICK);
  printf("header click: HDN_ITEMCLICK at the list's parent %s, LVN_COLUMNCLICK %s\n", itemClick ? "yes" : "no",
         columnClick ? "yes" : "no");
  // Only the list's own notification is asserted; whether the header's reached the parent is just
  // printed.
  EXPECT_TRUE(columnClick);
  parent.DestroyWindow();
}

namespace {
class CTitlePage : public CPropertyPage {
 public:
  CTitlePage(LPCDLGTEMPLATEA t, const char* title) {
    // The template is used from memory and not from a resource, so it must stay alive as long as
    // the page.
    m_psp.dwFlags |= PSP_DLGINDIRECT | PSP_USETITLE;
    m_psp.pResource = t;
    m_strCaption = title;
  }
};
class CTitleSheet : public CPropertySheet {
 public:
  CTitleSheet() : CPropertySheet("Sheet caption") {}
  std::vector<std::string> titles;
  int step = 0;

 protected:
  // Works as a small state machine over idle calls. Step 0 notes the first title, sets another,
  // turns the page and notes the title again; step 1 cancels the sheet; step 2 does nothing.
  afx_msg LRESULT OnKickIdle(WPARAM, LPARAM) {
    char t[128];
    ::GetWindowTextA(m_hWnd, t, sizeof(t));
    if (step == 0) {
      titles.push_back(t);
      SetWindowText("Changed by us");
      PressButton(PSBTN_NEXT);
      ::GetWindowTextA(m_hWnd, t, sizeof(t));
      titles.push_back(t);
      step = 1;
      // An empty message wakes the loop, so that another idle call follows and reaches step 1.
      PostMessage(WM_NULL);
    } else if (step == 1) {
      // The step moves on before the button is pressed, so an idle call that comes during the
      // closing does not press it again.
      step = 2;
      PressButton(PSBTN_CANCEL);
    }
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTitleSheet, CPropertySheet)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()
}  // namespace

TEST(PlatformFacts, WizardTitleOnPageChange) {
  DlgTemplate t(WS_CHILD | WS_CAPTION | DS_CONTROL, 150, 80, "");
  // Both pages share one template and differ only in their titles, which is what the test tells
  // them apart by.
  CTitlePage p1(t.Get(), "Page one"), p2(t.Get(), "Page two");
  CTitleSheet sheet;
  sheet.AddPage(&p1);
  sheet.AddPage(&p2);
  sheet.SetWizardMode();
  EXPECT_EQ(IDCANCEL, sheet.DoModal());
  ASSERT_EQ(2u, sheet.titles.size());
  printf("wizard title: at start \"%s\", after our change and a page change \"%s\"\n", sheet.titles[0].c_str(),
         sheet.titles[1].c_str());
  // The wizard shows the page's own title, and a page change replaces a title set on the sheet
  // by the new page's: the wizard captions are therefore kept in the pages' titles.
  EXPECT_EQ("Page one", sheet.titles[0]);
  EXPECT_EQ("Page two", sheet.titles[1]);
}

// Answers message boxes and dialogs that a system dialog may show on its own.
static BOOL CALLBACK CloseOneBox(HWND h, LPARAM) {
  char cls[32];
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  // #32770 is the window class of standard dialogs. The process check keeps the helper away from
  // other programs' dialogs.
  if (pid == ::GetCurrentProcessId() && ::GetClassNameA(h, cls, sizeof(cls)) && strcmp(cls, "#32770") == 0 &&
      ::IsWindowVisible(h)) {
    // A message box keeps its text in the static control with ID 0xFFFF.
    char text[256] = "";
    ::GetDlgItemTextA(h, 0xFFFF, text, sizeof(text));
    if (text[0]) printf("system box: %s\n", text);
    ::PostMessageA(h, WM_COMMAND, IDOK, 0);
    ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
  }
  // TRUE lets EnumWindows go on, so several open boxes are answered in one round.
  return TRUE;
}

// Runs on a thread of its own, because the test's thread is held inside the modal folder dialog.
static DWORD WINAPI CloseBoxes(LPVOID stop) {
  while (!*(volatile LONG*)stop) {
    ::Sleep(200);
    ::EnumWindows(CloseOneBox, 0);
  }
  return 0;
}

namespace {
std::vector<UINT> g_browseMsgs;
int CALLBACK BrowseCallback(HWND h, UINT msg, LPARAM, LPARAM) {
  g_browseMsgs.push_back(msg);
  // The selection is sent and so finished before the posted cancel is handled; the dialog then
  // closes without a user.
  if (msg == BFFM_INITIALIZED) {
    ::SendMessageA(h, BFFM_SETSELECTIONA, TRUE, (LPARAM) "C:\\windows");
    ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
  }
  return 0;
}
}  // namespace

TEST(PlatformFacts, BrowseForFolderCallbacks) {
  // The helper thread reads this local variable, so the test sets it and waits for the thread
  // before returning. The thread looks at it about every 200 ms, well within the wait of 5
  // seconds.
  LONG stop = 0;
  HANDLE hThread = ::CreateThread(nullptr, 0, CloseBoxes, &stop, 0, nullptr);
  ::CoInitialize(nullptr);
  char name[MAX_PATH] = "";
  BROWSEINFOA bi = {};
  bi.pszDisplayName = name;
  bi.lpszTitle = "Choose a folder";
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  bi.lpfn = BrowseCallback;
  LPITEMIDLIST pidl = ::SHBrowseForFolderA(&bi);
  bool init = std::find(g_browseMsgs.begin(), g_browseMsgs.end(), (UINT)BFFM_INITIALIZED) != g_browseMsgs.end();
  bool sel = std::find(g_browseMsgs.begin(), g_browseMsgs.end(), (UINT)BFFM_SELCHANGED) != g_browseMsgs.end();
  printf("SHBrowseForFolder: BFFM_INITIALIZED %s, BFFM_SELCHANGED %s, result %s\n", init ? "yes" : "no",
         sel ? "yes" : "no", pidl ? "a folder" : "cancelled");
  EXPECT_TRUE(init);
  // The caller owns the returned item list and frees it while COM is still initialised.
  if (pidl) ::CoTaskMemFree(pidl);
  ::CoUninitialize();
  ::InterlockedExchange(&stop, 1);
  ::WaitForSingleObject(hThread, 5000);
  ::CloseHandle(hThread);
}
