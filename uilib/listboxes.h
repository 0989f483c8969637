// listboxes.h - owner-drawn list boxes of the UI library: DrawButtonItem (the painter of a
// push-button item, shared with the frontend's lists) with AlignTextPos, CButtonListBox (items
// that look and act like push buttons, with mnemonics, a short press flash and per-item popup
// menus) and CxCheckListBox (a check list box that can stay scrollable while disabled and
// toggles by a click anywhere on a row).  Used by the frontend's menu-mode and launcher lists,
// its link and check lists.  User-interface thread only.  Implemented in listboxes.cpp.
#ifndef TB_UILIB_LISTBOXES_H
#define TB_UILIB_LISTBOXES_H

#include <afxwin.h>

// Where a single-line text with "&" prefixes starts in a rectangle: alignment 0 four pixels
// from the left, 1 centred (one pixel right of the exact centre); vertically centred.
CPoint AlignTextPos(CDC* pDC, const CRect& rect, LPCSTR lpszText, int nAlign);

// Paints one owner-drawn item as a push button: the frame (pushed when selected, inactive
// when disabled), an optional colour patch (CLR_NONE: none), an optional monochrome bitmap at
// the right, the text (null: the control's window text) fitted to the width and placed by the
// alignment, and the focus rectangle.  The font (null: the one selected) is used for the text.
void DrawButtonItem(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, LPCSTR lpszText, COLORREF crPatch = CLR_NONE,
                    CFont* pFont = nullptr, int nAlign = 1, HBITMAP hBitmap = nullptr);

// A list box (owner-drawn with strings and LBS_WANTKEYBOARDINPUT) whose items are push
// buttons.  An item is usable when it is visible and enabled.
class CButtonListBox : public CListBox {
 public:
  CButtonListBox();
  ~CButtonListBox() override;

  virtual int ItemFromPoint(int x, int y);
  // Opens the item's popup menu (menu id first, else menu object); with TPM_RETURNCMD in the
  // tracking flags the chosen command is kept as the last result and returned.
  virtual int OnClickItem(int nItem);
  virtual BOOL IsItemVisible(int nItem) { (void)nItem; return TRUE; }
  virtual BOOL IsItemEnabled(int nItem) { (void)nItem; return TRUE; }
  virtual CMenu* GetItemMenu(int nItem) { (void)nItem; return nullptr; }
  virtual UINT GetItemMenuId(int nItem) { (void)nItem; return 0; }

  BOOL IsItemUsable(int nItem) { return IsItemVisible(nItem) && IsItemEnabled(nItem); }
  // The shown text of an item: the whole text, or the part m_nTextPart between "\n".
  CString GetItemShownText(int nItem);
  // Shows the item pressed for 100 ms, then clicks it.
  void PressItem(int nItem);
  int SelectFirstUsable();
  int SelectLastUsable();

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  int VKeyToItem(UINT nKey, UINT nIndex) override;

  int m_nPressed;       // -1 none
  int m_nRightMargin;   // pixels
  int m_nBottomMargin;  // pixels
  BOOL m_bMnemonics;
  CBitmap m_bmpArrow;   // OBM_MNARROW, loaded on first drawing
  int m_cxArrow, m_cyArrow;
  int m_nLastResult;
  UINT m_nTrackFlags;   // TPM_RIGHTBUTTON; with TPM_RETURNCMD the command is kept
  int m_nTextPart;      // -1: the whole text
  CFont* m_pItemFont;   // null: the control's

 protected:
  void LoadArrow();
  void RedrawItem(int nItem);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnFocusChange();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnSetCurSel(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class CxCheckListBox : public CCheckListBox {
 public:
  CxCheckListBox() : m_bClickAnywhere(TRUE), m_bScrollableWhenDisabled(FALSE), m_bEnabled(TRUE) {}
  // Called before every key press and click is handled.
  virtual void OnBeforeInput() {}
  // Disabled in scrollable mode the window keeps no WS_DISABLED, so the system's enable
  // would see nothing to do; this one brings the state back in either mode.
  BOOL EnableWindow(BOOL bEnable = TRUE);

  BOOL m_bClickAnywhere;
  BOOL m_bScrollableWhenDisabled;
  BOOL m_bEnabled;

 protected:
  CPoint ToCheckBox(CPoint point);
  BOOL ChecksLive() const { return m_bEnabled || !m_bScrollableWhenDisabled; }
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

#endif
