// owner_lists.h - two owner-drawn list boxes of the frontend: CCheckListBoxEx (numbered entries
// drawn as push buttons beside their check boxes; its owner reacts when an entry is picked, as
// the ROM page opens a file dialog for a slot) and CLinkListBox (hyperlinks opened by the shell
// when clicked, underlined, blue or purple once visited, with a tool tip naming each target, as
// in the about box).  Entry texts are parts separated by "\n".  User-interface thread only.
// Implemented in owner_lists.cpp.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "listboxes.h"

class CCheckListBoxEx : public CCheckListBox {
 public:
  CCheckListBoxEx() : m_nReserved1(0), m_nReserved2(0), m_bPressed(FALSE) {}
  // The user picked the entry (a click on its text, or Space that checked it); for Space an
  // answer of 0 unchecks it again.
  virtual int OnItemActivated(int nIndex) = 0;

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  void PreSubclassWindow() override;
  // Part nPart of the entry's text ("" when it has fewer parts).
  CString GetItemPart(int nIndex, int nPart);
  // Replaces the entry's text (it is deleted and inserted again at its index).
  int SetItemText(int nIndex, LPCSTR lpszText);
  // What an entry shows: its number, then two spaces and its first part when that is not empty.
  CString GetItemLabel(int nIndex);

  int m_nReserved1, m_nReserved2;
  BOOL m_bPressed;  // the left button went down on an entry's text and is still held

 protected:
  // The entry under the point and whether the point is on its check box (-1: none).
  int EntryFromPoint(CPoint point, BOOL& bOnCheck);
  void RedrawEntry(int nIndex);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()
};

enum { LINK_COLOUR_UNVISITED = RGB(0, 0, 255), LINK_COLOUR_VISITED = RGB(128, 0, 128) };

class CLinkListBox : public CButtonListBox {
 public:
  // pVisited: one flag per entry, owned by the user (may be null).
  explicit CLinkListBox(int* pVisited = nullptr);
  ~CLinkListBox() override;

  // Adds "target\ntitle" with its data (non-zero: a link, 0: plain text).
  int AddLink(LPCSTR lpszText, DWORD_PTR dwData);
  void ResetContent();
  // Opens the entry's target with the shell; a success marks it visited.
  BOOL OpenItem(int nIndex);
  // Part 0 is the target, part 1 the title.
  CString GetItemText(int nIndex, int nPart);
  // The title, or the target when there is none.
  CString GetShownText(int nIndex);
  BOOL IsLink(int nIndex) { return nIndex >= 0 && nIndex < GetCount() && GetItemData(nIndex) != 0; }
  CRect GetTextRect(int nIndex);

  int ItemFromPoint(int x, int y) override;
  int OnClickItem(int nItem) override { return OpenItem(nItem); }
  BOOL IsItemEnabled(int nItem) override { return IsLink(nItem); }
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  virtual void DrawLinkItem(CDC* pDC, LPDRAWITEMSTRUCT lpDIS);
  void PreSubclassWindow() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  int* m_pVisited;
  BOOL m_bToolTips;
  BOOL m_bIndent;
  CFont m_fontUnderline;  // made on first use from the control's font
  CToolTipCtrl m_toolTip;

 protected:
  CFont* GetEntryFont(int nIndex);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()
};
