// pages.cpp - CTitleMenu, CIndirectPropertyPage and CListCtrlPropertyPage (see pages.h).
#include "pages.h"

#include "printing.h"

#include <afxres.h>

// Builds property pages that need no dialog resource, and a list page with copying, printing and a
// popup menu. The page's constructor points the sheet at a template held in the object itself;
// OnInitDialog() then makes the list window, and the data exchange run by the base class ties it
// to m_pList. The popup remembers the screen point it was opened at, and the Copy Cell handlers
// read that point to find their cell.
IMPLEMENT_DYNAMIC(CIndirectPropertyPage, CxPropertyPage)
IMPLEMENT_DYNAMIC(CListCtrlPropertyPage, CIndirectPropertyPage)

// ---------------------------------------------------------------------------------------------
// CTitleMenu

CTitleMenu::CTitleMenu(UINT menuId, int subMenu) : m_pt(-1, -1) {
  // The menu is looked for in the MFC module chain first and then in the program file itself; if
  // neither has it, the object stays without a menu handle and TrackPopupMenu() returns FALSE.
  HMENU loaded = ::LoadMenuA(AfxFindResourceHandle(MAKEINTRESOURCEA(menuId), RT_MENU), MAKEINTRESOURCEA(menuId));
  if (!loaded) loaded = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(menuId));
  if (!loaded) return;
  m_menu.Attach(loaded);
  HMENU popup = ::GetSubMenu(loaded, subMenu);
  if (!popup) return;
  Attach(popup);
  while (::GetMenuItemCount(popup) > 0 && (::GetMenuState(popup, 0, MF_BYPOSITION) & MF_SEPARATOR))
    ::DeleteMenu(popup, 0, MF_BYPOSITION);
}

CTitleMenu::~CTitleMenu() {
  Detach();  // the popup goes with the loaded menu
  m_menu.DestroyMenu();
}

BOOL CTitleMenu::TrackPopupMenu(int x, int y, CWnd* owner, UINT flags) {
  // Stored before the menu opens, because WM_INITMENUPOPUP arrives inside the tracking call and
  // OnUpdateCopyCell() already needs the point.
  m_pt = CPoint(x, y);
  if (!m_hMenu) return FALSE;
  return CMenu::TrackPopupMenu(flags, x, y, owner);
}

void UpdatePopupMenuCmdUI(CMenu* popup, CCmdTarget* target) {
  if (!popup || !popup->m_hMenu || !target) return;
  CCmdUI state;
  state.m_pMenu = popup;
  state.m_nIndexMax = popup->GetMenuItemCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    UINT id = popup->GetMenuItemID((int)state.m_nIndex);
    if (id == 0 || id == (UINT)-1) continue;  // separators and sub-menus
    state.m_nID = id;
    state.m_pSubMenu = nullptr;
    // FALSE leaves an item without a handler as it is instead of greying it.
    state.DoUpdate(target, FALSE);
  }
}

// ---------------------------------------------------------------------------------------------
// CIndirectPropertyPage

CIndirectPropertyPage::CIndirectPropertyPage() {
  static_assert(sizeof(Template) == 24, "the in-memory template is a 24-byte DLGTEMPLATE");
  // Zeros mean no controls, no menu, the default dialog class and an empty title.
  memset(&m_template, 0, sizeof(m_template));
  m_template.style = 0x40C00000;  // WS_CHILD | WS_CAPTION
  m_template.cx = 250;
  m_template.cy = 110;
  // The pointer leads into this object, so the page must stay at its address while the sheet uses
  // it.
  m_psp.pResource = (LPCDLGTEMPLATEA)&m_template;
  m_psp.dwFlags |= PSP_DLGINDIRECT;
}

// ---------------------------------------------------------------------------------------------
// CListCtrlPropertyPage

BEGIN_MESSAGE_MAP(CListCtrlPropertyPage, CIndirectPropertyPage)
  ON_COMMAND(ID_FILE_PRINT, OnPrint)
  ON_WM_CONTEXTMENU()
  ON_WM_INITMENUPOPUP()
  ON_COMMAND(ID_EDIT_COPY, OnCopy)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateCopy)
  ON_COMMAND(ID_EDIT_COPY_CELL, OnCopyCell)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY_CELL, OnUpdateCopyCell)
END_MESSAGE_MAP()

CListCtrlPropertyPage::CListCtrlPropertyPage() : m_pList(nullptr), m_dwListStyle(0x5081800D) {
  m_psp.dwFlags &= ~(DWORD)PSP_HASHELP;
  m_pMenu = new CTitleMenu(IDR_UI_POPUPS, 2);
}

CListCtrlPropertyPage::~CListCtrlPropertyPage() {
  delete m_pList;
  delete m_pMenu;
}

void CListCtrlPropertyPage::DoDataExchange(CDataExchange* pDX) {
  CIndirectPropertyPage::DoDataExchange(pDX);
  if (!m_pList) m_pList = new CListCtrlEx;
  // The exchange runs again on later UpdateData() calls, so the control is attached only while the
  // list has no window.
  if (!m_pList->m_hWnd) DDX_Control(pDX, IDC_UI_LIST, *m_pList);
}

BOOL CListCtrlPropertyPage::OnInitDialog() {
  // The list window must exist before the base call, whose data exchange looks up IDC_UI_LIST in
  // the page.
  BOOL own = UsesOwnTemplate();
  if (own) {
    CRect r;
    GetClientRect(&r);
    HWND list = ::CreateWindowExA(WS_EX_CLIENTEDGE, "SysListView32", "", m_dwListStyle, r.left, r.top, r.Width(),
                                  r.Height(), m_hWnd, (HMENU)(INT_PTR)IDC_UI_LIST, AfxGetInstanceHandle(), nullptr);
    if (list) {
      CListCtrl temp;
      temp.Attach(list);
      ListCtrlSetExtendedStyle(&temp, 0, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
      // Without Detach() the wrapper's destructor would destroy the new window.
      temp.Detach();
    }
  }
  CIndirectPropertyPage::OnInitDialog();
  // A page with a dialog resource has its list there already; the style bits are added and none
  // are taken away.
  if (!own && m_pList && m_pList->m_hWnd) m_pList->ModifyStyle(0, m_dwListStyle);
  return TRUE;
}

void CListCtrlPropertyPage::OnPrint() {
  CString title;
  GetWindowText(title);
  CListCtrlPrintJob job(title, m_pList, TRUE);
  job.Print(TRUE, this);
}

CPoint CListCtrlPropertyPage::GetContextMenuPoint(CPoint pos) {
  if (pos.x != -1 || pos.y != -1 || !m_pList || !m_pList->m_hWnd) return pos;
  CRect r(0, 0, 0, 0);
  int sel = get_selected_item(m_pList);
  if (sel >= 0 && m_pList->GetItemRect(sel, &r, LVIR_LABEL)) {
    CPoint p(r.left + 2, (r.top + r.bottom) / 2);
    m_pList->ClientToScreen(&p);
    return p;
  }
  CRect area = ListCtrlGetItemAreaRect(m_pList);
  CPoint p(area.left + 2, area.top + 2);
  m_pList->ClientToScreen(&p);
  return p;
}

void CListCtrlPropertyPage::OnContextMenu(CWnd*, CPoint pos) {
  CPoint at = GetContextMenuPoint(pos);
  if (m_pMenu) m_pMenu->TrackPopupMenu(at.x, at.y, this, TPM_LEFTALIGN | TPM_RIGHTBUTTON);
}

void CListCtrlPropertyPage::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
  if (!sysMenu) UpdatePopupMenuCmdUI(popup, this);
}

void CListCtrlPropertyPage::OnCopy() { ListCtrlCopySelectedRow(m_pList, ','); }
void CListCtrlPropertyPage::OnUpdateCopy(CCmdUI* cmdUI) { ListCtrlUpdateSelectionCmdUI(m_pList, cmdUI); }
void CListCtrlPropertyPage::OnCopyCell() {
  // The mouse has moved to the menu item by now, so the cell is found from the point where the
  // popup opened.
  if (m_pMenu) ListCtrlCopyCellAtPoint(m_pList, m_pMenu->m_pt);
}
void CListCtrlPropertyPage::OnUpdateCopyCell(CCmdUI* cmdUI) {
  if (m_pMenu) ListCtrlUpdateCopyCellCmdUI(m_pList, cmdUI, m_pMenu->m_pt);
}
