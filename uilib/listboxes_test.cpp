// Tests of the button list box and the check list box in real windows: the key table over
// items with unusable ones between, mnemonics, refused selections, presses by mouse, item
// menus (kept command, owner), the check list box disabled but scrollable, clicks anywhere on
// a row, and the split drawing of check box and text (pixel probes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_test_util.h"
#include "listboxes.h"
#include "uires.h"

// The tests open real windows, send them the messages a user would cause, and read the list's
// state back straight after. Two fixtures build a host window with a list in it: twelve
// push-button items with unusable ones between, and thirty check entries that overflow the window.
// Sent messages are handled before the call returns, so the key and click helpers need no message
// loop; item menus do, and there a timer picks the entry. The last tests draw into bitmaps or
// measure text instead. The application object has to exist before AfxWinInit runs in the
// environment below.
static CTestApp theApp;

namespace {

// Registered as a global environment, so MFC is set up once, before the first fixture creates a
// window.
struct AppEnvironment : ::testing::Environment {
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// A top-level window that records the commands it receives.
class CHost : public CWnd {
 public:
  std::vector<UINT> commands;
  // A menu command arrives with a zero lParam, while a control's notification carries its window
  // handle there; the LBN_ codes of the list therefore stay out of the record.
  BOOL OnCommand(WPARAM wp, LPARAM lp) override {
    if (lp == 0) commands.push_back(LOWORD(wp));  // menu commands, not control notifications
    return CWnd::OnCommand(wp, lp);
  }
};

// Twelve items, 20 pixels high, five to a page; 1, 5 and 11 disabled, 2 and 8 invisible.
const char* const kItems[] = {"&Alpha", "&Bravo", "&Run", "&Run two", "&Right", "Echo",
                              "Fox",    "&1 one", "Golf", "Hotel",    "India",  "Juliet"};
// Together with the next table this leaves 0, 3, 4, 6, 7, 9 and 10 usable.
const bool kEnabled[] = {1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0};
const bool kVisible[] = {1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1};

// The two overrides index the twelve-entry tables directly, so the list may ask only about items 0
// to 11; selecting item 40 has to be refused by range before either is called.
class CTestButtonList : public CButtonListBox {
 public:
  std::vector<int> clicks;
  UINT menuId = 0;
  BOOL IsItemVisible(int i) override { return kVisible[i]; }
  BOOL IsItemEnabled(int i) override { return kEnabled[i]; }
  UINT GetItemMenuId(int i) override { return i == 6 ? menuId : 0; }
  // Records each click, but lets the base open a menu for item 6 alone, so the other tests never
  // enter a menu's modal loop.
  int OnClickItem(int i) override {
    clicks.push_back(i);
    return i == 6 ? CButtonListBox::OnClickItem(i) : 0;
  }
};

struct ListFixture : ::testing::Test {
  CHost host;
  CTestButtonList list;
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "buttons", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 200,
                              160, nullptr, nullptr));
    // LBS_WANTKEYBOARDINPUT makes the list box ask its owner about keys, which MFC reflects to
    // VKeyToItem. LBS_NOINTEGRALHEIGHT keeps the height at exactly 100 pixels, that is five rows
    // of 20.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                                LBS_WANTKEYBOARDINPUT | LBS_NOINTEGRALHEIGHT,
                            CRect(0, 0, 180, 100), &host, 1000));
    list.SendMessage(WM_SETFONT, (WPARAM)::GetStockObject(DEFAULT_GUI_FONT));
    for (const char* s : kItems) list.AddString(s);
    // In a fixed owner-drawn list the height set for index 0 holds for all rows.
    list.SetItemHeight(0, 20);
    list.SetFocus();
  }
  // Destroying the host destroys the child list too, before the two C++ objects go.
  void TearDown() override { host.DestroyWindow(); }
  void Key(UINT vk) { list.SendMessage(WM_KEYDOWN, vk, 1); }
  // Client coordinates: dx pixels from the row's left edge, halfway down the row.
  CPoint ItemPoint(int i, int dx = 20) {
    CRect r;
    list.GetItemRect(i, &r);
    return CPoint(r.left + dx, r.top + r.Height() / 2);
  }
  // Press and release are separate points, so a test can let go over another item.
  void Click(CPoint down, CPoint up) {
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
  }
};

}  // namespace

// Up and Down step to the next usable item: from 3, Up passes 2 and 1 and ends at 0. Left and
// Right move a page of five and then look for a usable item: 3 + 5 = 8 is invisible, so 9; 6 - 5 =
// 1 is disabled, so 0; 6 + 5 = 11 is disabled with nothing after it, so back to 10.
TEST_F(ListFixture, KeysMoveOverUnusableItems) {
  struct Case {
    int start;
    UINT key;
    int selected;
  } cases[] = {
      {3, VK_UP, 0},     {0, VK_UP, 0},       {0, VK_DOWN, 3},   {4, VK_TAB, 6},    {4, VK_BACK, 3},
      {7, VK_HOME, 0},   {3, VK_END, 10},     {7, VK_PRIOR, 0},  {3, VK_NEXT, 10},  {9, VK_LEFT, 4},
      {6, VK_LEFT, 0},   {3, VK_LEFT, 0},     {3, VK_RIGHT, 9},  {6, VK_RIGHT, 10}, {9, VK_RIGHT, 10},
      {10, VK_RIGHT, 10}, {10, VK_DOWN, 10},
  };
  for (const Case& c : cases) {
    // The returned index also proves that the starting item itself was accepted as usable.
    ASSERT_EQ(c.start, list.SetCurSel(c.start));
    Key(c.key);
    EXPECT_EQ(c.selected, list.GetCurSel()) << "from " << c.start << " key " << c.key;
  }
  EXPECT_TRUE(list.clicks.empty()) << "moving presses nothing";
  list.SetCurSel(3);
  Key(VK_SPACE);
  EXPECT_EQ(std::vector<int>{3}, list.clicks) << "Space presses the current item";
}

// Starting from 0, R meets the invisible item 2 first, then item 3, which is selected and clicked;
// item 4 has the same letter but comes later.
TEST_F(ListFixture, MnemonicsPressTheFirstUsableMatchOnly) {
  list.SetCurSel(0);
  Key('R');
  EXPECT_EQ(std::vector<int>{3}, list.clicks) << "the invisible \"&Run\" is skipped, \"&Right\" not pressed";
  EXPECT_EQ(3, list.GetCurSel());
  Key('1');
  EXPECT_EQ(1u, list.clicks.size()) << "digits match nothing";
  Key('B');
  EXPECT_EQ(1u, list.clicks.size()) << "a disabled item's mnemonic";
  list.m_bMnemonics = FALSE;
  Key('A');
  EXPECT_EQ(1u, list.clicks.size()) << "mnemonics off";
}

// CListBox::SetCurSel sends LB_SETCURSEL, which the list handles itself, so a refusal shows as
// LB_ERR with the old selection kept.
TEST_F(ListFixture, SelectionRefusesUnusableItems) {
  list.SetCurSel(3);
  EXPECT_EQ(LB_ERR, list.SetCurSel(1)) << "disabled";
  EXPECT_EQ(LB_ERR, list.SetCurSel(2)) << "invisible";
  EXPECT_EQ(LB_ERR, list.SetCurSel(40)) << "past the end";
  EXPECT_EQ(3, list.GetCurSel());
  // LB_SETCURSEL returns LB_ERR for -1 even when it succeeds, so the result is read through
  // GetCurSel instead.
  list.SetCurSel(-1);
  EXPECT_EQ(-1, list.GetCurSel()) << "-1 clears the selection";
  EXPECT_EQ(0, list.SelectFirstUsable());
  EXPECT_EQ(10, list.SelectLastUsable());
}

TEST_F(ListFixture, ClicksCountOnlyOnOneUsableItem) {
  Click(ItemPoint(3), ItemPoint(4));
  EXPECT_TRUE(list.clicks.empty()) << "down on one item, up on another";
  EXPECT_EQ(-1, list.m_nPressed);
  Click(ItemPoint(1), ItemPoint(1));
  EXPECT_TRUE(list.clicks.empty()) << "a disabled item";
  // The list was created 180 pixels wide, so a margin of 30 begins at x 150 or further left, and x
  // 170 lies past that.
  list.m_nRightMargin = 30;
  Click(ItemPoint(4, 170), ItemPoint(4, 170));
  EXPECT_TRUE(list.clicks.empty()) << "in the right margin";
  Click(ItemPoint(4), ItemPoint(4));
  EXPECT_EQ(std::vector<int>{4}, list.clicks);
  EXPECT_EQ(-1, list.m_nPressed);
}

namespace {
// Chooses the first entry of the popup menu that is open, once it is there.
void CALLBACK PickFirstMenuEntry(HWND, UINT, UINT_PTR id, DWORD) {
  // "#32768" is the system's window class for popup menus. While no menu is visible the callback
  // just returns and the timer tries again; once one is found the timer is stopped first, so the
  // keys are posted a single time.
  HWND menu = ::FindWindowA("#32768", nullptr);
  if (!menu || !::IsWindowVisible(menu)) return;
  ::KillTimer(nullptr, id);
  ::PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
}

// Dispatches this thread's messages for the given time; without it a posted WM_COMMAND would stay
// in the queue and never reach the host.
void PumpFor(DWORD ms) {
  DWORD until = ::GetTickCount() + ms;
  MSG msg;
  while (::GetTickCount() < until) {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(5);
  }
}
}  // namespace

TEST_F(ListFixture, ItemMenusKeepTheCommandOrSendItToTheListsWindow) {
  list.menuId = IDR_UI_POPUPS;
  CWnd* oldMain = theApp.m_pMainWnd;
  theApp.m_pMainWnd = nullptr;  // menu mode: no main window
  list.m_nTrackFlags = TPM_RIGHTBUTTON | TPM_RETURNCMD;
  // With a null window the id passed in is ignored, and the returned one is needed to stop the
  // timer. The menu runs its own modal loop inside Key, so the choice has to come from a timer
  // that this loop dispatches.
  UINT_PTR t = ::SetTimer(nullptr, 0, 50, PickFirstMenuEntry);
  list.SetCurSel(6);
  Key(VK_SPACE);
  ::KillTimer(nullptr, t);
  EXPECT_EQ(ID_FONT_LARGEST, list.m_nLastResult) << "the chosen command is kept";
  // A command would be posted, not sent, so the queue is emptied before its absence is checked.
  PumpFor(100);
  EXPECT_TRUE(host.commands.empty()) << "with TPM_RETURNCMD no command is sent";

  list.m_nTrackFlags = TPM_RIGHTBUTTON;
  // Reset, so that the zero checked below shows that this second run stored nothing.
  list.m_nLastResult = 0;
  t = ::SetTimer(nullptr, 0, 50, PickFirstMenuEntry);
  Key(VK_SPACE);
  ::KillTimer(nullptr, t);
  // The command is posted when the menu ends: wait for it on a slow machine.
  for (int i = 0; i < 20 && host.commands.empty(); i++) PumpFor(100);
  EXPECT_EQ(0, list.m_nLastResult);
  EXPECT_EQ(std::vector<UINT>{ID_FONT_LARGEST}, host.commands) << "the list's top-level window owns the menu";
  theApp.m_pMainWnd = oldMain;
}

TEST_F(ListFixture, Screenshot) {
  list.SetCurSel(3);
  // Set directly, to picture a pressed item 4 next to the selected item 3 without a mouse press.
  list.m_nPressed = 4;
  list.Invalidate();
  list.UpdateWindow();
  EXPECT_GE(SaveWindowBitmap(host.m_hWnd, "ui_button_list.bmp"), 3);
  list.m_nPressed = -1;
}

// ---------------------------------------------------------------------------------------------

namespace {
// Thirty entries do not fit into 100 pixels, which gives the scrolling tests something to scroll.
struct CheckFixture : ::testing::Test {
  CHost host;
  CxCheckListBox list;
  int inputs = 0;
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "checks", WS_POPUP | WS_VISIBLE, 10, 10, 200, 120, nullptr,
                              nullptr));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                            CRect(0, 0, 180, 100), &host, 1001));
    for (int i = 0; i < 30; i++) list.AddString(("entry " + std::to_string(i)).c_str());
  }
  void TearDown() override { host.DestroyWindow(); }
  // x chooses the part of the row: 5 falls on the check box, 120 on the text. The rectangle is
  // read anew because it moves with scrolling.
  void ClickAt(int item, int x) {
    CRect r;
    list.GetItemRect(item, &r);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, r.top + r.Height() / 2));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, r.top + r.Height() / 2));
  }
};
}  // namespace

TEST_F(CheckFixture, DisabledButScrollableScrollsWithoutChangingChecks) {
  list.m_bScrollableWhenDisabled = TRUE;
  list.EnableWindow(FALSE);
  EXPECT_FALSE(list.m_bEnabled);
  EXPECT_TRUE(list.IsWindowEnabled()) << "still takes the wheel and the bar";
  CRect wr;
  list.GetWindowRect(&wr);
  // The wheel message takes screen coordinates, unlike the clicks, and a negative delta in the
  // high word scrolls down. How far depends on the user's settings, hence the test for more than
  // zero.
  list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA), MAKELPARAM(wr.left + 20, wr.top + 20));
  int afterWheel = list.GetTopIndex();
  EXPECT_GT(afterWheel, 0) << "the wheel scrolls";
  list.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_GT(list.GetTopIndex(), afterWheel) << "the bar scrolls";
  // Clicks go to the top rows as scrolled, so that they hit rows in view.
  int top = list.GetTopIndex();
  ClickAt(top, 5);
  ClickAt(top + 1, 120);
  list.SetCurSel(top);
  list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  for (int i = 0; i < 30; i++) EXPECT_EQ(0, list.GetCheck(i)) << i;

  list.EnableWindow(TRUE);
  EXPECT_TRUE(list.m_bEnabled);
  // The same row goes 0 to 1 by its text, back to 0 by its box, and stays 0 when the text no
  // longer counts.
  ClickAt(top + 1, 120);
  EXPECT_EQ(1, list.GetCheck(top + 1)) << "enabled, a click on the text toggles";
  ClickAt(top + 1, 5);
  EXPECT_EQ(0, list.GetCheck(top + 1)) << "and one on the box";
  list.m_bClickAnywhere = FALSE;
  ClickAt(top + 1, 120);
  EXPECT_EQ(0, list.GetCheck(top + 1)) << "click-anywhere off: the text does not toggle";
}

// Without the scrollable mode the window itself is disabled as well as the flag.
TEST_F(CheckFixture, DisabledNormallyIsDisabled) {
  list.EnableWindow(FALSE);
  EXPECT_FALSE(list.IsWindowEnabled());
  EXPECT_FALSE(list.m_bEnabled);
}

namespace {
// Paints its text area red and records what it was handed.
class CRedCheckList : public CCheckListBox {
 public:
  CRect lastRect;
  DWORD_PTR lastData = 0;
  // Filling the whole rectangle it is given makes red pixels show exactly how far the override was
  // allowed to paint.
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override {
    lastRect = lpDIS->rcItem;
    lastData = lpDIS->itemData;
    ::SetBkColor(lpDIS->hDC, RGB(255, 0, 0));
    ::ExtTextOutA(lpDIS->hDC, 0, 0, ETO_OPAQUE, &lpDIS->rcItem, nullptr, 0, nullptr);
  }
};
}  // namespace

TEST(CheckListSplitTest, AnOverrideDrawsOnlyTheTextAndKeepsTheBox) {
  CHost host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "split", WS_POPUP | WS_VISIBLE, 10, 10, 200, 60, nullptr,
                            nullptr));
  CRedCheckList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT, CRect(0, 0, 180, 50), &host, 1002));
  list.AddString("checked");
  list.SetItemData(0, 4321);
  list.SetCheck(0, 1);
  CRect item;
  list.GetItemRect(0, &item);
  // Draw the row into a bitmap of our own through the reflected owner-draw request.
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  // Made from the screen DC: a new memory DC holds a monochrome bitmap, and one compatible with it
  // could not show red.
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, item.Width(), item.Height());
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_LISTBOX;
  dis.CtlID = 1002;
  dis.itemID = 0;
  dis.itemAction = ODA_DRAWENTIRE;
  dis.hwndItem = list.m_hWnd;
  dis.hDC = mem;
  // The row is placed at the origin because the bitmap holds this row alone.
  dis.rcItem = {0, 0, item.Width(), item.Height()};
  // Sent to the parent, as the system does for owner-drawn controls; MFC reflects it to the list.
  host.SendMessage(WM_DRAWITEM, 1002, (LPARAM)&dis);
  EXPECT_GT(list.lastRect.left, item.Height() / 2) << "the text area starts right of the box";
  EXPECT_EQ(item.Width(), list.lastRect.right);
  EXPECT_EQ(4321u, list.lastData) << "the caller's own item data";
  int red = 0, dark = 0;
  for (int y = 0; y < item.Height(); y++)
    for (int x = 0; x < list.lastRect.left; x++) {
      COLORREF c = ::GetPixel(mem, x, y);
      if (c == RGB(255, 0, 0)) red++;
      // Near-black pixels count too, so a smoothed check mark still passes.
      if (GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80) dark++;
    }
  EXPECT_EQ(0, red) << "the box area is the base's";
  EXPECT_GT(dark, 3) << "the check mark is drawn";
  EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(mem, item.Width() - 3, item.Height() / 2));
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  host.DestroyWindow();
}

// "&Run && go" is shown as "Run & go", so the plain text gives the expected size. Left is 10 + 4 =
// 14; a text 60 wide and 16 high would be centred at 10 + 70 + 1 = 81 and placed at 20 + 12 = 32.
TEST(AlignTextPosTest, LeftAndCentredIgnorePrefixMarks) {
  HDC mem = ::CreateCompatibleDC(nullptr);
  CDC* dc = CDC::FromHandle(mem);
  CSize plain = dc->GetTextExtent("Run & go");
  CRect r(10, 20, 210, 60);
  CPoint left = AlignTextPos(dc, r, "&Run && go", 0);
  CPoint centre = AlignTextPos(dc, r, "&Run && go", 1);
  EXPECT_EQ(14, left.x);
  EXPECT_EQ(10 + (200 - plain.cx) / 2 + 1, centre.x);
  EXPECT_EQ(20 + (40 - plain.cy) / 2, left.y);
  EXPECT_EQ(left.y, centre.y);
  ::DeleteDC(mem);
}
