// pages.h - pages that need no dialog resource: CIndirectPropertyPage (an empty template held
// in the page, controls made in code) and CListCtrlPropertyPage (one report list, id 1000,
// filling the page, with Copy Row, Copy Cell and a context menu), and CTitleMenu, the popup
// menu those pages and the frontend's list views open.  Implemented in pages.cpp.
#ifndef TB_UILIB_PAGES_H
#define TB_UILIB_PAGES_H

#include "lists.h"
#include "sheets.h"

class CTitleMenu : public CMenu {
 public:
  CTitleMenu(UINT menuId, int subMenu);
  ~CTitleMenu() override;
  virtual BOOL TrackPopupMenu(int x, int y, CWnd* owner, UINT flags = TPM_LEFTALIGN | TPM_RIGHTBUTTON);
  CMenu m_menu;   // the loaded menu resource
  CPoint m_pt;    // where the popup was last opened (-1, -1 before)
};

// Runs the command-state update of a popup's items with the target, as a frame does on
// WM_INITMENUPOPUP (dialogs and pages get none from the class library).
void UpdatePopupMenuCmdUI(CMenu* popup, CCmdTarget* target);

class CIndirectPropertyPage : public CxPropertyPage {
  DECLARE_DYNAMIC(CIndirectPropertyPage)
 public:
  CIndirectPropertyPage();
#pragma pack(push, 2)
  struct Template {
    DWORD style;
    DWORD exStyle;
    WORD count;
    short x, y, cx, cy;
    WORD menu, windowClass, title;
  } m_template;
#pragma pack(pop)
  BOOL UsesOwnTemplate() const {
    return (m_psp.dwFlags & PSP_DLGINDIRECT) && m_psp.pResource == (LPCDLGTEMPLATEA)&m_template;
  }
};

class CListCtrlPropertyPage : public CIndirectPropertyPage {
  DECLARE_DYNAMIC(CListCtrlPropertyPage)
 public:
  CListCtrlPropertyPage();
  ~CListCtrlPropertyPage() override;
  CListCtrlEx* m_pList;  // owned, made by the first data exchange
  DWORD m_dwListStyle;
  CTitleMenu* m_pMenu;   // owned

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // The screen point where a context menu opens: the given one, or for the keyboard's
  // (-1, -1) the selected item (the list's corner when none is selected).
  CPoint GetContextMenuPoint(CPoint pos);

 protected:
  afx_msg void OnPrint();
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  afx_msg void OnCopy();
  afx_msg void OnUpdateCopy(CCmdUI* cmdUI);
  afx_msg void OnCopyCell();
  afx_msg void OnUpdateCopyCell(CCmdUI* cmdUI);
  DECLARE_MESSAGE_MAP()
};

#endif
