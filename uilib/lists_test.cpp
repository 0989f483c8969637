// Tests of the list-control helpers in real windows: owner-data searches (partial and exact,
// wrap on and off, start -1, 0 and 5, by data, the ANSI and the wide notification), column
// widths by percent, sorting by column text with equal data keeping the selection, Copy Row
// and Copy Cell on the clipboard, header arrows toggling with one sort per click, the scroll
// counter tip, and the choose-string dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_test_util.h"
#include "lists.h"

// The tests check list controls and hooks by their visible effects: return values, control state,
// drawn pixels, clipboard text. All but the choose-string test open a CListsDialog, attach a hook
// or call a list function on one of its two lists, then destroy the dialog while the hook object
// still exists. The choose-string test blocks in a modal call, so a timer callback plays the user
// and shares g_clearSelection and g_selectedSeen with it. The application object is constructed
// here during static initialization, ahead of the AfxWinInit call that MFC needs before windows
// are made.
static CTestApp theApp;

namespace {

// GoogleTest runs SetUp once before the first test and takes ownership of the registered object,
// so nothing here deletes it.
struct AppEnvironment : ::testing::Environment {
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// The ids tie the template items to the list objects, and IDC_ODLIST is also the sender id in the
// hand-made notifications.
enum { IDC_ODLIST = 1000, IDC_PLAIN = 1001 };

// A modeless dialog holding an owner-data list and a plain report list.
class CListsDialog : public CDialog {
 public:
  // The controls must exist before SubclassDlgItem can attach the MFC objects, so a failed
  // creation returns early with both lists unattached. The dialog is created visible because the
  // tests read pixels, clicks and tip visibility from it.
  BOOL Make() {
    DlgTemplate t(WS_POPUP | WS_CAPTION | WS_VISIBLE, 300, 200, "Lists");
    t.Item(LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | WS_BORDER, 5, 5, 140, 150, IDC_ODLIST, 0, "",
           "SysListView32");
    // This list has no LVS_SINGLESEL, unlike the owner-data one, and stores its own items, so it
    // can be sorted and filled through the ordinary item calls.
    t.Item(LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER, 150, 5, 140, 150, IDC_PLAIN, 0, "", "SysListView32");
    if (!CreateIndirect(t.Get(), nullptr)) return FALSE;
    od.SubclassDlgItem(IDC_ODLIST, this);
    plain.SubclassDlgItem(IDC_PLAIN, this);
    return TRUE;
  }
  CListCtrlEx od, plain;
};

// Gives each row a number as its data, 100 plus the index, so that searches by LVFI_PARAM have
// something to match: row 3 answers 103. Texts still come from the base class.
class CDataHook : public CStringsListHook {
 public:
  BOOL OnGetDispInfo(NMLVDISPINFOA* info) override {
    // The mask says which fields the caller wants; lParam is filled only on request, and the base
    // class then handles the same structure.
    if (info->item.mask & LVIF_PARAM) info->item.lParam = 100 + info->item.iItem;
    return CStringsListHook::OnGetDispInfo(info);
  }
};

// Each table row is searched three ways, by direct call, by ANSI notification and by wide
// notification, and must give the same index each time.
TEST(OwnerDataHook, SearchTable) {
  CListsDialog dlg;
  ASSERT_TRUE(dlg.Make());
  CStringArray strings;
  LPCSTR items[] = {"alpha", "beta", "zyx", "Gamma", "delta", "epsilon", "zeta"};
  AssignStringArray(strings, 7, items);
  CDataHook hook;
  // The hook keeps only a pointer, so the array has to outlive its use by the list.
  hook.m_pStrings = &strings;
  dlg.od.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
  // An owner-data list stores just the count; without it there would be no rows to ask about.
  dlg.od.SetItemCount(7);
  ASSERT_TRUE(hook.HookWindow(dlg.od.m_hWnd));
  // The wanted indexes follow from the order above. "zy" from 5 passes epsilon and zeta, and
  // reaches zyx at 2 only with LVFI_WRAP. "z" from 3 finds zeta at 6, but from -1 finds zyx at 2
  // first. Without LVFI_PARTIAL the whole text must match, so "zy" fails while "ZYX" succeeds,
  // case being ignored. Data 103 belongs to row 3, so a search from 5 without wrap misses it.
  struct Case {
    UINT flags;
    const char* text;
    LPARAM param;
    int start;
    int want;
  } cases[] = {
      {LVFI_PARTIAL | LVFI_STRING | LVFI_WRAP, "zy", 0, 5, 2},
      {LVFI_PARTIAL | LVFI_STRING, "zy", 0, 5, -1},
      {LVFI_PARTIAL | LVFI_STRING, "z", 0, 3, 6},
      {LVFI_PARTIAL | LVFI_STRING, "z", 0, -1, 2},
      {LVFI_PARTIAL | LVFI_STRING | LVFI_WRAP, "Z", 0, 0, 2},
      {LVFI_STRING, "ZYX", 0, -1, 2},
      {LVFI_STRING, "zy", 0, 0, -1},
      {LVFI_STRING | LVFI_WRAP, "beta", 0, 5, 1},
      {LVFI_STRING | LVFI_WRAP, "beta", 0, -1, 1},
      {LVFI_STRING, "gamma", 0, 0, 3},
      {LVFI_PARAM, nullptr, 103, -1, 3},
      {LVFI_PARAM, nullptr, 103, 0, 3},
      {LVFI_PARAM, nullptr, 103, 5, -1},
      {LVFI_PARAM, nullptr, 999, -1, -1},
  };
  // Notifications go to the list's parent, so sending them there exercises the hook's handling of
  // parent messages.
  HWND parent = dlg.m_hWnd;
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, hook.OnFindItem(c.flags, c.text, c.param, c.start)) << c.text << " from " << c.start;
    // The ANSI notification as the parent sees it.
    NMLVFINDITEMA fa;
    memset(&fa, 0, sizeof(fa));
    fa.hdr.hwndFrom = dlg.od.m_hWnd;
    fa.hdr.idFrom = IDC_ODLIST;
    fa.hdr.code = LVN_ODFINDITEMA;
    fa.iStart = c.start;
    fa.lvfi.flags = c.flags;
    fa.lvfi.psz = c.text;
    fa.lvfi.lParam = c.param;
    EXPECT_EQ(c.want, (int)SendMessageA(parent, WM_NOTIFY, IDC_ODLIST, (LPARAM)&fa)) << "A " << c.text;
    // The wide one.
    wchar_t wide[32] = L"";
    // Searches by data have no text; the wide buffer then stays an empty string, while the ANSI
    // request carries a null pointer.
    if (c.text) MultiByteToWideChar(CP_ACP, 0, c.text, -1, wide, 32);
    NMLVFINDITEMW fw;
    memset(&fw, 0, sizeof(fw));
    fw.hdr = fa.hdr;
    fw.hdr.code = LVN_ODFINDITEMW;
    fw.iStart = c.start;
    fw.lvfi.flags = c.flags;
    fw.lvfi.psz = wide;
    fw.lvfi.lParam = c.param;
    EXPECT_EQ(c.want, (int)SendMessageA(parent, WM_NOTIFY, IDC_ODLIST, (LPARAM)&fw)) << "W " << c.text;
  }
  // Through the list itself: comctl32 asks the parent, in whichever form it uses.
  LVFINDINFOA fi;
  memset(&fi, 0, sizeof(fi));
  fi.flags = LVFI_STRING | LVFI_PARTIAL;
  fi.psz = "eps";
  // Start -1 means the search begins at the first item; "eps" is a prefix of epsilon, row 5.
  EXPECT_EQ(5, dlg.od.FindItem(&fi, -1));
  // Texts reach the list through the display-information request.
  EXPECT_STREQ("Gamma", dlg.od.GetItemText(3, 0));
  dlg.DestroyWindow();
}

// The list has a column but no items, which is the condition for the text to appear.
TEST(OwnerDataHook, EmptyListShowsTheNoItemsTextAfterItsOwnPaint) {
  CListsDialog dlg;
  ASSERT_TRUE(dlg.Make());
  dlg.od.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
  CStringsListHook hook;
  ASSERT_TRUE(hook.HookWindow(dlg.od.m_hWnd));
  dlg.od.Invalidate();
  // UpdateWindow paints at once, so the pixels are ready to be read on return.
  dlg.od.UpdateWindow();
  // The box 10 pixels below the header holds text in the list's text colour.
  RECT hr;
  ::GetWindowRect((HWND)dlg.od.SendMessage(LVM_GETHEADER), &hr);
  CRect client;
  dlg.od.GetClientRect(&client);
  HDC dc = ::GetDC(dlg.od.m_hWnd);
  COLORREF bg = dlg.od.GetBkColor();
  int inked = 0;
  // Client coordinates start at the header's top edge, so its height plus 10 is where the scan
  // begins.
  int top = (hr.bottom - hr.top) + 10;
  for (int y = top; y < top + 16; y++)
    for (int x = 0; x < client.Width(); x++) {
      COLORREF c = ::GetPixel(dc, x, y);
      // GetPixel gives CLR_INVALID outside the clipping region; counting those pixels would pass
      // as ink where nothing was drawn.
      if (c != CLR_INVALID && c != bg) inked++;
    }
  ::ReleaseDC(dlg.od.m_hWnd, dc);
  EXPECT_GT(inked, 20) << "\"There are no items in this view\" was drawn and stayed";
  dlg.DestroyWindow();
}

TEST(ListFunctions, ColumnWidthsByPercent) {
  CListsDialog dlg;
  ASSERT_TRUE(dlg.Make());
  CListCtrl& list = dlg.plain;
  int* p = nullptr;
  EXPECT_EQ(0, ListCtrlGetColumnWidthsPercent(&list, &p));
  EXPECT_EQ(nullptr, p);
  // A fixed outer width in pixels makes the sums below independent of the dialog font's units.
  list.SetWindowPos(nullptr, 0, 0, 402, 200, SWP_NOMOVE | SWP_NOZORDER);
  ListCtrlAppendColumn(&list, "Name");
  ListCtrlAppendColumn(&list, "Type");
  EXPECT_EQ(2, ListCtrlGetColumnCount(&list));
  int pct[] = {30, 70};
  ListCtrlSetColumnWidthsPercent(&list, pct, 2);
  // With a border of 1 the usable width is 402 - 2 * 2 = 398. Column 0 gets 398 * 30 / 100 = 119
  // after truncation, and the last column takes the remainder, 279, so no pixel is lost.
  int usable = 402 - 2 * (GetSystemMetrics(SM_CXBORDER) + 1);
  EXPECT_EQ(usable * 30 / 100, list.GetColumnWidth(0));
  EXPECT_EQ(usable - usable * 30 / 100, list.GetColumnWidth(1));
  if (GetSystemMetrics(SM_CXBORDER) == 1) {
    EXPECT_EQ(119, list.GetColumnWidth(0));
    EXPECT_EQ(279, list.GetColumnWidth(1));
  }
  ASSERT_EQ(2, ListCtrlGetColumnWidthsPercent(&list, &p));
  // The way back truncates too: 119 of 398 is 29.9 percent and 279 is 70.1, giving 29 and 70,
  // which add up to 99 rather than 100.
  EXPECT_EQ(29, p[0]);
  EXPECT_EQ(70, p[1]);
  delete[] p;
  // Zero-width columns: equal shares, no division by zero.
  list.SetColumnWidth(0, 0);
  list.SetColumnWidth(1, 0);
  ASSERT_EQ(2, ListCtrlGetColumnWidthsPercent(&list, &p));
  EXPECT_EQ(50, p[0]);
  EXPECT_EQ(50, p[1]);
  delete[] p;
  dlg.DestroyWindow();
}

// Reads one column from top to bottom in the list's present order.
std::vector<std::string> Column(CListCtrl& list, int column) {
  std::vector<std::string> v;
  for (int i = 0; i < list.GetItemCount(); i++) v.push_back((LPCSTR)list.GetItemText(i, column));
  return v;
}

TEST(ListFunctions, SortByColumnTextWithEqualDataKeepsSelection) {
  CListsDialog dlg;
  ASSERT_TRUE(dlg.Make());
  CListCtrl& list = dlg.plain;
  ListCtrlAppendColumn(&list, "Disk");
  ListCtrlAppendColumn(&list, "Size");
  const char* names[] = {"disk10", "disk9", "Disk1", "disk9b"};
  const char* sizes[] = {"3", "1", "4", "2"};
  for (int i = 0; i < 4; i++) {
    // A list view's compare callback receives only item data, so equal data would leave it unable
    // to tell rows apart. The sort has to find the texts another way and put the 7s back, as
    // checked below.
    int at = ListCtrlAddItem(&list, names[i], 7);  // the same data for all
    list.SetItemText(at, 1, sizes[i]);
  }
  ListCtrlSelectItem(&list, 1);
  EXPECT_TRUE(ListCtrlSortByColumnText(&list, 0, TRUE));
  // Digits compare as numbers and case is ignored: 1, 9, 9b, 10. A plain text comparison would put
  // disk10 before disk9.
  EXPECT_EQ(std::vector<std::string>({"Disk1", "disk9", "disk9b", "disk10"}), Column(list, 0));
  EXPECT_EQ(std::vector<std::string>({"4", "1", "2", "3"}), Column(list, 1)) << "rows stay together";
  EXPECT_EQ(1, get_selected_item(&list));
  EXPECT_STREQ("disk9", list.GetItemText(get_selected_item(&list), 0));
  for (int i = 0; i < 4; i++) EXPECT_EQ(7u, list.GetItemData(i));
  // The first sort leaves disk9 at row 1, where it began. This one moves it to row 3, so it shows
  // that selection follows the item and not the index.
  EXPECT_TRUE(ListCtrlSortByColumnText(&list, 1, FALSE));
  EXPECT_EQ(std::vector<std::string>({"4", "3", "2", "1"}), Column(list, 1));
  EXPECT_STREQ("disk9", list.GetItemText(get_selected_item(&list), 0));
  EXPECT_FALSE(ListCtrlSortByColumnText(&list, -1, TRUE));
  // By data: the data are text pointers.
  list.DeleteAllItems();
  // The item data are these pointers, so the texts must stay alive as long as the list may compare
  // them.
  static const char* byData[] = {"b", "c", "a"};
  for (const char* s : byData) ListCtrlAddItem(&list, s, (LPARAM)s);
  EXPECT_TRUE(ListCtrlSortByColumnText(&list, 0, TRUE, TRUE, FALSE, TRUE));
  EXPECT_EQ(std::vector<std::string>({"a", "b", "c"}), Column(list, 0));
  EXPECT_EQ((DWORD_PTR)byData[2], list.GetItemData(0));
  dlg.DestroyWindow();
}

std::string ClipboardText(HWND owner) {
  std::string s;
  if (!OpenClipboard(owner)) return "<no clipboard>";
  HANDLE h = GetClipboardData(CF_TEXT);
  if (h) {
    // The memory belongs to the clipboard, so the text is copied before the clipboard is closed
    // and the handle is not freed.
    s = (const char*)GlobalLock(h);
    GlobalUnlock(h);
  }
  CloseClipboard();
  return s;
}

TEST(ListFunctions, CopyRowAndCell) {
  CListsDialog dlg;
  ASSERT_TRUE(dlg.Make());
  CListCtrl& list = dlg.plain;
  ListCtrlAppendColumn(&list, "First", LVCFMT_LEFT, 40);
  ListCtrlAppendColumn(&list, "Second", LVCFMT_LEFT, 40);
  ListCtrlAppendColumn(&list, "Third", LVCFMT_LEFT, 40);
  EXPECT_FALSE(ListCtrlCopySelectedRow(&list));
  int at = ListCtrlAddItem(&list, "a");
  list.SetItemText(at, 1, "b");
  list.SetItemText(at, 2, "c");
  EXPECT_FALSE(ListCtrlCopySelectedRow(&list)) << "nothing selected";
  ListCtrlSelectItem(&list, 0);
  EXPECT_TRUE(ListCtrlCopySelectedRow(&list));
  EXPECT_EQ("a,b,c", ClipboardText(dlg.m_hWnd));
  CRect cell;
  list.GetSubItemRect(0, 1, LVIR_BOUNDS, cell);
  CPoint pt = cell.CenterPoint();
  list.ClientToScreen(&pt);
  EXPECT_TRUE(ListCtrlCopyCellAtPoint(&list, pt));
  EXPECT_EQ("b", ClipboardText(dlg.m_hWnd));
  RECT hr;
  Header_GetItemRect((HWND)list.SendMessage(LVM_GETHEADER), 2, &hr);
  // The item rectangle is in the header's coordinates, so the header, not the list, converts the
  // point to the screen. A point on the header copies the column title.
  CPoint hp((hr.left + hr.right) / 2, (hr.top + hr.bottom) / 2);
  ::ClientToScreen((HWND)list.SendMessage(LVM_GETHEADER), &hp);
  EXPECT_TRUE(ListCtrlCopyCellAtPoint(&list, hp));
  EXPECT_EQ("Third", ClipboardText(dlg.m_hWnd));
  CRect client;
  list.GetClientRect(&client);
  CPoint below(10, client.bottom - 5);
  list.ClientToScreen(&below);
  EXPECT_FALSE(ListCtrlCopyCellAtPoint(&list, below)) << "empty area below the rows";
  dlg.DestroyWindow();
}

class CCountingSortHook : public CHeaderSortHook {
 public:
  int sorts = 0;
  void Sort() override { ++sorts; }
};

HBITMAP HeaderBitmap(HWND header, int column) {
  HDITEMA item;
  memset(&item, 0, sizeof(item));
  item.mask = HDI_FORMAT | HDI_BITMAP;
  SendMessageA(header, HDM_GETITEMA, column, (LPARAM)&item);
  // The format flag decides whether an arrow is shown; the bitmap handle counts only when that
  // flag is set.
  return (item.fmt & HDF_BITMAP) ? item.hbm : nullptr;
}

// A real click on a header item: button down and up in the header's client area.
void ClickHeader(HWND header, int column) {
  RECT r;
  Header_GetItemRect(header, column, &r);
  // The middle of the item keeps clear of the dividers, where a press would start resizing instead
  // of a click.
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(header, WM_LBUTTONUP, 0, at);
}

// Clicking the current sort column flips the direction; clicking another one selects it,
// ascending, and moves the arrow there. The sort count must rise by exactly one per click, though
// a click can arrive both as a header click and as a list column click.
TEST(HeaderSortHook, ArrowsToggleWithOneSortPerClick) {
  CListsDialog dlg;
  ASSERT_TRUE(dlg.Make());
  CListCtrl& list = dlg.plain;
  ListCtrlAppendColumn(&list, "Name", LVCFMT_LEFT, 60);
  ListCtrlAppendColumn(&list, "Type", LVCFMT_LEFT, 60);
  CCountingSortHook hook;
  ASSERT_NE(nullptr, hook.m_hUp);
  ASSERT_NE(nullptr, hook.m_hDown);
  ASSERT_TRUE(hook.HookListCtrl(&list));
  HWND header = (HWND)list.SendMessage(LVM_GETHEADER);
  EXPECT_EQ(hook.m_hUp, HeaderBitmap(header, 0)) << "column 0 starts ascending";
  ClickHeader(header, 0);
  EXPECT_EQ(1, hook.sorts);
  EXPECT_FALSE(hook.m_bAscending);
  EXPECT_EQ(hook.m_hDown, HeaderBitmap(header, 0));
  ClickHeader(header, 0);
  EXPECT_EQ(2, hook.sorts);
  EXPECT_EQ(hook.m_hUp, HeaderBitmap(header, 0));
  ClickHeader(header, 1);
  EXPECT_EQ(3, hook.sorts);
  EXPECT_EQ(1, hook.m_nSortColumn);
  EXPECT_TRUE(hook.m_bAscending);
  EXPECT_EQ(hook.m_hUp, HeaderBitmap(header, 1));
  EXPECT_EQ(nullptr, HeaderBitmap(header, 0));
  // Column -1 means no sort mark, so the remaining arrow goes away.
  hook.SetSortMark(-1, TRUE);
  EXPECT_EQ(nullptr, HeaderBitmap(header, 1));
  dlg.DestroyWindow();
}

TEST(ScrollPageCounter, ThumbDragShowsTheLine) {
  CListsDialog dlg;
  ASSERT_TRUE(dlg.Make());
  CScrollPageCounter counter(1);
  ASSERT_TRUE(counter.Hook(&dlg.plain));
  ASSERT_NE(nullptr, counter.m_pTip);
  dlg.plain.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 41));
  EXPECT_STREQ("Line 42", GetWindowTextStr(counter.m_pTip->m_hWnd));
  EXPECT_TRUE(counter.m_pTip->IsWindowVisible());
  dlg.plain.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0));
  EXPECT_FALSE(counter.m_pTip->IsWindowVisible());
  dlg.DestroyWindow();
  EXPECT_EQ(nullptr, counter.m_pTip) << "the tip goes with the window";
}

// Answers the modal choose-string dialog from a timer: optionally clears its selection, then OK.
bool g_clearSelection = false;
// -2 is a value LVM_GETNEXTITEM does not return (-1 means no selection), so it shows that the
// timer never reached a dialog.
int g_selectedSeen = -2;
BOOL CALLBACK FindDialog(HWND h, LPARAM p) {
  char cls[16];
  GetClassNameA(h, cls, sizeof(cls));
  // Matches any visible dialog of this thread, so no other one may be open while the timer runs.
  // Returning FALSE ends the enumeration at the first match.
  if (strcmp(cls, "#32770") == 0 && IsWindowVisible(h)) {
    *(HWND*)p = h;
    return FALSE;
  }
  return TRUE;
}
void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dlg = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, (LPARAM)&dlg);
  // The timer may fire before the dialog is visible; it is left running and tries again at the
  // next tick.
  if (!dlg) return;
  // Stopped before answering, so that one dialog gets one OK. The timer has no window, so it is
  // known by the id passed in.
  KillTimer(nullptr, id);
  HWND list = GetDlgItem(dlg, IDC_UI_LIST);
  g_selectedSeen = (int)SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
  if (g_clearSelection) {
    LVITEMA item;
    memset(&item, 0, sizeof(item));
    item.stateMask = LVIS_SELECTED;
    // Item -1 applies the change to every item; a zero state under the LVIS_SELECTED mask clears
    // the selection.
    SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&item);
  }
  // Posted, not sent, so this callback returns before the dialog handles OK and closes.
  PostMessageA(dlg, WM_COMMAND, IDOK, 0);
}

// A match ignoring case is preselected and returned in the array's spelling. An unknown string
// preselects row 0, so a plain OK replaces it. With the selection cleared the answer is FALSE and
// the string stays.
TEST(ChooseStringDialog, PreselectsAndAnswersOkOnlyWithASelection) {
  CStringArray strings;
  LPCSTR items[] = {"c:\\games\\alpha.dsk", "c:\\games\\beta.dsk", "gamma"};
  AssignStringArray(strings, 3, items);
  struct Case {
    const char* chosen;
    bool clear;
    BOOL want;
    int preselected;
    const char* after;
  } cases[] = {
      {"C:\\GAMES\\BETA.DSK", false, TRUE, 1, "c:\\games\\beta.dsk"},
      {"unknown", false, TRUE, 0, "c:\\games\\alpha.dsk"},
      {"gamma", true, FALSE, 2, "gamma"},
  };
  for (const Case& c : cases) {
    CString chosen = c.chosen;
    g_clearSelection = c.clear;
    g_selectedSeen = -2;
    // Set before the blocking call; the dialog's own message loop delivers the ticks.
    SetTimer(nullptr, 0, 50, AnswerDialog);
    EXPECT_EQ(c.want, ChooseStringDialog(nullptr, strings, "Choose", chosen)) << c.chosen;
    EXPECT_EQ(c.preselected, g_selectedSeen) << c.chosen;
    EXPECT_STREQ(c.after, chosen) << c.chosen;
  }
  // An empty array: OK answers FALSE and leaves the string.
  CStringArray none;
  CString chosen = "kept";
  g_clearSelection = false;
  SetTimer(nullptr, 0, 50, AnswerDialog);
  EXPECT_FALSE(ChooseStringDialog(nullptr, none, "Choose", chosen));
  EXPECT_STREQ("kept", chosen);
}

}  // namespace
