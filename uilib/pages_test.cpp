// Tests of the template pages: the in-memory template, a list page in a sheet (the list 1000
// with its styles, rows sorted by a header click, a screenshot), Copy Row and Copy Cell with
// their menu states updated on WM_INITMENUPOPUP, and the keyboard's context-menu point.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "afx_test_util.h"
#include "afxres.h"
#include "pages.h"

// Drives the template pages much as a user would and checks what comes out. One test reads the
// template bytes and the popup's items without opening a window; the other opens a modal sheet,
// whose idle messages run a list of steps one at a time: click headers, update the menu, copy,
// take a screenshot, cancel. The values collected by the steps are checked after DoModal()
// returns.
static CTestApp theApp;

namespace {

struct AppEnvironment : ::testing::Environment {
  // AfxWinInit() is what MFC's own WinMain would call; gtest runs SetUp() ahead of the first test,
  // so the tests can make windows.
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Runs scripted steps inside a modal loop, where the test body itself is blocked. MFC sends
// WM_KICKIDLE when the message queue runs dry, so each step finds the windows settled by the one
// before.
template <class Base>
class CScript : public Base {
 public:
  template <class... A>
  explicit CScript(A... a) : Base(a...) {}
  std::vector<std::function<void(CScript*)>> steps;
  size_t step = 0;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    LRESULT r = Base::WindowProc(msg, wp, lp);
    if (msg == WM_KICKIDLE && step < steps.size()) {
      // step is raised before the call, so an idle message that arrives within a step cannot start
      // the same step again.
      steps[step++](this);
      // The empty message wakes the loop, which then goes idle again and sends the next
      // WM_KICKIDLE.
      this->PostMessage(WM_NULL);
    }
    return r;
  }
};

// The frontend's manner: a list page that fills its list and sorts on header clicks.
class CGamesPage : public CListCtrlPropertyPage {
 public:
  class CSortHook : public CHeaderSortHook {
   public:
    CListCtrl* list = nullptr;
    void Sort() override { ListCtrlSortByColumnText(list, m_nSortColumn, m_bAscending); }
  } sort;
  CGamesPage() { SetTitleFormat("Games"); }
  BOOL OnInitDialog() override {
    // The base call makes m_pList, so it has to precede the column and row calls.
    CListCtrlPropertyPage::OnInitDialog();
    ListCtrlAppendColumn(m_pList, "Title");
    ListCtrlAppendColumn(m_pList, "Type");
    ListCtrlAppendColumn(m_pList, "Disks");
    int pct[] = {50, 30, 20};
    ListCtrlSetColumnWidthsPercent(m_pList, pct, 3, TRUE);
    // The disk counts tell numbers from text: falling by number gives 10, 2, 2, 1, 1, while
    // falling by text would put 2, 2 ahead of 10.
    const char* rows[][3] = {{"Sorcery", "Arcade", "1"}, {"Elite", "Space", "2"}, {"Head over Heels", "Arcade", "1"},
                             {"Batman", "Arcade", "10"}, {"Carrier Command", "Strategy", "2"}};
    for (auto& row : rows) {
      int at = ListCtrlAddItem(m_pList, row[0]);
      m_pList->SetItemText(at, 1, row[1]);
      m_pList->SetItemText(at, 2, row[2]);
    }
    // Sort() uses this pointer, so it is set before the hook can report a click.
    sort.list = m_pList;
    sort.HookListCtrl(m_pList);
    return TRUE;
  }
};

TEST(IndirectPropertyPage, TemplateInMemory) {
  CIndirectPropertyPage page;
  const BYTE* t = (const BYTE*)page.m_psp.pResource;
  ASSERT_EQ((const BYTE*)&page.m_template, t);
  EXPECT_TRUE(page.m_psp.dwFlags & PSP_DLGINDIRECT);
  // Little-endian: the style 0x40C00000 reads 00 00 C0 40, the width 250 stands at byte 14 and the
  // height 110 at byte 16.
  const BYTE want[24] = {0, 0, 0xC0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 250, 0, 110, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, memcmp(want, t, 24));
  EXPECT_TRUE(page.UsesOwnTemplate());
  CListCtrlPropertyPage list;
  EXPECT_FALSE(list.m_psp.dwFlags & PSP_HASHELP);
  EXPECT_EQ(0x5081800Du, list.m_dwListStyle);
  ASSERT_NE(nullptr, list.m_pMenu);
  EXPECT_EQ(2, list.m_pMenu->GetMenuItemCount());
  EXPECT_EQ((UINT)ID_EDIT_COPY, list.m_pMenu->GetMenuItemID(0));
  EXPECT_EQ((UINT)ID_EDIT_COPY_CELL, list.m_pMenu->GetMenuItemID(1));
  EXPECT_EQ(CPoint(-1, -1), list.m_pMenu->m_pt);
}

std::string ClipboardText(HWND owner) {
  std::string s;
  if (!OpenClipboard(owner)) return "<no clipboard>";
  HANDLE h = GetClipboardData(CF_TEXT);
  if (h) {
    // The clipboard owns the memory, so the text is copied before unlocking and closing.
    s = (const char*)GlobalLock(h);
    GlobalUnlock(h);
  }
  CloseClipboard();
  return s;
}

std::vector<std::string> Column(CListCtrl* list, int column) {
  std::vector<std::string> v;
  for (int i = 0; i < list->GetItemCount(); i++) v.push_back((LPCSTR)list->GetItemText(i, column));
  return v;
}

void ClickHeader(HWND header, int column) {
  RECT r;
  Header_GetItemRect(header, column, &r);
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  // Sent rather than posted, so the sort is done when the function returns; the point is relative
  // to the header and lies in the middle of its item, x = 50 for one from 0 to 100.
  SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(header, WM_LBUTTONUP, 0, at);
}

TEST(ListCtrlPropertyPage, ListSortCopyAndMenuStates) {
  CGamesPage page;
  page.m_dwListStyle &= ~(DWORD)LVS_NOSORTHEADER;  // a sortable header, as the game lists have
  CScript<CxPropertySheet> sheet("Collection");
  sheet.AddPage(&page);
  DWORD style = 0, exStyle = 0, lvStyle = 0;
  int id = 0;
  std::vector<std::string> sorted, desc;
  UINT rowNoSel = 0, rowSel = 0, cellBelow = 0, cellOn = 0;
  std::string row, cell;
  CPoint keyPoint, mousePoint(-5, -5);
  CRect selRect;
  int colours = 0, widthAfter = -1;
  sheet.steps = {[&](CScript<CxPropertySheet>*) {
                   CListCtrl* list = page.m_pList;
                   // A failed ASSERT leaves only this step; the later ones still run, so the sheet
                   // is still cancelled and DoModal() returns.
                   ASSERT_NE(nullptr, list);
                   ASSERT_NE(nullptr, list->m_hWnd);
                   id = list->GetDlgCtrlID();
                   style = list->GetStyle();
                   exStyle = list->GetExStyle();
                   lvStyle = list->GetExtendedStyle();
                   ClickHeader((HWND)list->SendMessage(LVM_GETHEADER), 0);
                   sorted = Column(list, 0);
                   ClickHeader((HWND)list->SendMessage(LVM_GETHEADER), 2);
                   // The first click on column 2 sorts it upwards, the second turns it round.
                   ClickHeader((HWND)list->SendMessage(LVM_GETHEADER), 2);
                   desc = Column(list, 2);
                   // Menu states as the popup opens.
                   page.SendMessage(WM_INITMENUPOPUP, (WPARAM)page.m_pMenu->m_hMenu, 0);
                   rowNoSel = page.m_pMenu->GetMenuState(ID_EDIT_COPY, MF_BYCOMMAND);
                   ListCtrlSelectItem(list, 1);
                   CRect client;
                   list->GetClientRect(&client);
                   CPoint below(10, client.bottom - 4);
                   list->ClientToScreen(&below);
                   // Set by hand in place of opening the popup, which would block the script in
                   // its own message loop.
                   page.m_pMenu->m_pt = below;
                   page.SendMessage(WM_INITMENUPOPUP, (WPARAM)page.m_pMenu->m_hMenu, 0);
                   rowSel = page.m_pMenu->GetMenuState(ID_EDIT_COPY, MF_BYCOMMAND);
                   cellBelow = page.m_pMenu->GetMenuState(ID_EDIT_COPY_CELL, MF_BYCOMMAND);
                   CRect sub;
                   list->GetSubItemRect(1, 1, LVIR_BOUNDS, sub);
                   CPoint on = sub.CenterPoint();
                   list->ClientToScreen(&on);
                   page.m_pMenu->m_pt = on;
                   page.SendMessage(WM_INITMENUPOPUP, (WPARAM)page.m_pMenu->m_hMenu, 0);
                   cellOn = page.m_pMenu->GetMenuState(ID_EDIT_COPY_CELL, MF_BYCOMMAND);
                   page.SendMessage(WM_COMMAND, ID_EDIT_COPY);
                   row = ClipboardText(page.m_hWnd);
                   page.SendMessage(WM_COMMAND, ID_EDIT_COPY_CELL);
                   cell = ClipboardText(page.m_hWnd);
                   keyPoint = page.GetContextMenuPoint(CPoint(-1, -1));
                   mousePoint = page.GetContextMenuPoint(CPoint(30, 40));
                   list->GetItemRect(1, &selRect, LVIR_BOUNDS);
                   list->ClientToScreen(&selRect);
                   // The sheet has its final size now: columns by percent, then a fresh paint.
                   int pct[] = {50, 30, 20};
                   ListCtrlSetColumnWidthsPercent(list, pct, 3, TRUE, TRUE);
                   widthAfter = list->GetColumnWidth(2);
                 },
                 // One idle pass later, when the list has painted its sorted rows.
                 [&](CScript<CxPropertySheet>*) { colours = SaveWindowBitmap(sheet.m_hWnd, "uilib_listpage.bmp"); },
                 [](CScript<CxPropertySheet>* s) { s->PressButton(PSBTN_CANCEL); }};
  sheet.DoModal();
  EXPECT_EQ(IDC_UI_LIST, id);
  EXPECT_EQ(page.m_dwListStyle, style & 0xFFFFFFFF);
  EXPECT_TRUE(exStyle & WS_EX_CLIENTEDGE);
  EXPECT_EQ((DWORD)(LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP), lvStyle & (LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP));
  // The first click on the marked column 0 turns it to descending.
  EXPECT_EQ(std::vector<std::string>({"Sorcery", "Head over Heels", "Elite", "Carrier Command", "Batman"}), sorted);
  EXPECT_EQ(std::vector<std::string>({"10", "2", "2", "1", "1"}), desc);
  EXPECT_TRUE(rowNoSel & MF_GRAYED) << "Copy Row without a selection";
  EXPECT_FALSE(rowSel & MF_GRAYED);
  EXPECT_TRUE(cellBelow & MF_GRAYED) << "Copy Cell over the empty area below the rows";
  EXPECT_FALSE(cellOn & MF_GRAYED);
  // Row 1 holds Elite because rows with equal counts keep their order: Elite stood before Carrier
  // Command after the first sort, and both have 2 disks.
  EXPECT_EQ("Elite,Space,2", row);
  EXPECT_EQ("Space", cell);
  EXPECT_TRUE(selRect.PtInRect(keyPoint)) << "keyboard menu at the selected item, not the screen corner";
  EXPECT_EQ(CPoint(30, 40), mousePoint);
  EXPECT_GT(colours, 2) << "screenshot uilib_listpage.bmp";
  EXPECT_GT(widthAfter, 0);
}

}  // namespace
