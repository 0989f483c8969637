// quickfind.h - type-ahead search for report lists: CQuickFindHook (on the list: a typed
// letter or digit opens the search), CQuickFindDialog (the borderless search field, dialog
// 30100, just below the list) and CQuickFindEdit (its edit, which selects the first item whose
// text begins with what was typed).  Enter closes the field and posts the hook's command to the
// list's parent; Ctrl+Enter goes to the next match; paging and arrow keys still move the list.
// Used by the frontend's game lists, plus the list helpers ListCtrlFindText and
// ListCtrlSelectAndShow.  User-interface thread only.  Implemented in quickfind.cpp.
#ifndef TB_UILIB_QUICKFIND_H
#define TB_UILIB_QUICKFIND_H

#include <afxwin.h>
#include <afxcmn.h>

#include "dialogs.h"
#include "hooks.h"

// The first item after nStart (-1: from the top) whose text begins with the text (case
// ignored), wrapping at the end; -1 when none.
int ListCtrlFindText(CListCtrl* pList, LPCSTR lpszText, int nStart = -1);
// Selects and focuses the item and scrolls it into view.
BOOL ListCtrlSelectAndShow(CListCtrl* pList, int nItem);

class CQuickFindDialog;

class CQuickFindHook : public CxSubclassWnd {
 public:
  // nCommand: posted to the list's parent on Enter; bKeyDownMode: open on Alt+Ctrl+key
  // instead of on a typed character.
  CQuickFindHook(UINT nCommand, BOOL bKeyDownMode = FALSE);
  ~CQuickFindHook() override;
  virtual void OnEnter();
  // Opens the search with its first character (does nothing while it is open).
  void Open(UINT nChar);

  CQuickFindDialog* m_pDialog;  // while open; cleared when the dialog deletes itself
  UINT m_nCommand;
  BOOL m_bKeyDownMode;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

class CQuickFindEdit : public CEdit {
 public:
  CQuickFindEdit() : m_nKind(-1), m_hTarget(nullptr), m_dwAddedStyle(0), m_pHook(nullptr), m_nLastMatch(-1) {}
  // FALSE unless the target is a list view or a list box.
  BOOL Attach(HWND hTarget, UINT nChar);
  // Searches the edit's text with its selection replaced by the character.
  BOOL Search(UINT nChar);
  BOOL PreTranslateMessage(MSG* pMsg) override;

  int m_nKind;           // 0 list view, 1 list box, -1 none
  HWND m_hTarget;
  DWORD m_dwAddedStyle;  // LVS_SHOWSELALWAYS when it was added for the search
  CQuickFindHook* m_pHook;
  int m_nLastMatch;

 protected:
  BOOL SearchText(const CString& text, int nStart);
  void CloseSearch();
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class CQuickFindDialog : public CModelessDialog {
 public:
  // The hook's pointer to the dialog is cleared when the dialog goes.
  explicit CQuickFindDialog(CQuickFindHook* pHook);
  ~CQuickFindDialog() override;
  // Creates the field below the target with the first character; FALSE (and nothing shown)
  // when the target is no list.
  BOOL Show(CWnd* pTarget, UINT nChar);
  void DoDataExchange(CDataExchange* pDX) override;

  CQuickFindEdit m_edit;
};

#endif
