// lists.h - list controls of the UI library: plain functions over report-style list views
// (selection, columns by percentage, sorting by column text, hit tests, copying a row or a
// cell, command-state helpers, the "no items" text), CListCtrlEx, the owner-data hook that
// serves texts and searches of a virtual list, the header sort hook with its arrows, the
// scroll counter tip, and the choose-string dialog (30106).  User-interface thread only.
// Implemented in lists.cpp.
#ifndef TB_UILIB_LISTS_H
#define TB_UILIB_LISTS_H

#include <afxcmn.h>

#include "dialogs.h"
#include "hooks.h"
#include "uihelpers.h"

int get_selected_item(CListCtrl* list);
BOOL ListCtrlSelectItem(CListCtrl* list, int index, BOOL scroll = TRUE, BOOL focus = TRUE);
int ListCtrlInsertItem(CListCtrl* list, int index, LPCSTR text, LPARAM data = 0);
int ListCtrlAddItem(CListCtrl* list, LPCSTR text, LPARAM data = 0);
int ListCtrlAppendColumn(CListCtrl* list, LPCSTR title, int format = LVCFMT_LEFT, int width = 100, int subItem = -1);
void ListCtrlSetColumnWidthsPercent(CListCtrl* list, const int* percentages, int count, BOOL leaveScrollBar = FALSE,
                                    BOOL keepRedraw = FALSE);
void ListCtrlSetColumnWidths(CListCtrl* list, const int* widths, int count, BOOL keepRedraw = FALSE);
// Every column's width as a percentage of their sum (equal shares when the sum is 0); the
// caller deletes the array with delete[].  Returns the column count (0: *out is null).
int ListCtrlGetColumnWidthsPercent(CListCtrl* list, int** out);
BOOL ListCtrlSetExtendedStyle(CListCtrl* list, DWORD remove, DWORD add);
BOOL ListCtrlRedrawItem(CListCtrl* list, int item, int subItem = -1, BOOL erase = TRUE);
CRect ListCtrlGetItemAreaRect(CListCtrl* list);
CSize GetClientSize(CWnd* window);
int ListCtrlGetColumnCount(CListCtrl* list);
CString ListCtrlGetColumnTitle(CListCtrl* list, int column);
CString ListCtrlCompactColumnText(CListCtrl* list, LPCSTR text, int column);
BOOL ListCtrlGetSelectedData(CListCtrl* list, DWORD_PTR* out);
int find_list_item_by_data(CListCtrl* list, LPARAM data);
int ListCtrlEnsureDataVisible(CListCtrl* list, LPARAM data, BOOL partialOk = FALSE);
BOOL ListCtrlSortItems(CListCtrl* list, PFNLVCOMPARE compare, LPARAM parameter, BOOL keepSelection = TRUE);
// Sorts by the column's texts (collected before the sort, so items with equal data sort
// right), or by data taken as text pointers; descending swaps the operands.
BOOL ListCtrlSortByColumnText(CListCtrl* list, int column, BOOL ascending = TRUE, BOOL keepSelection = TRUE,
                              BOOL unused = FALSE, BOOL byData = FALSE);
int ListCtrlSubItemHitTest(CListCtrl* list, CPoint point, int* item, int* column);
BOOL ListCtrlCopySelectedRow(CListCtrl* list, char separator = ',');
BOOL ListCtrlCopyCellAtPoint(CListCtrl* list, CPoint screenPoint);
void ListCtrlUpdateSelectionCmdUI(CListCtrl* list, CCmdUI* cmdUI, BOOL exactlyOne = FALSE);
void ListCtrlUpdateCopyCellCmdUI(CListCtrl* list, CCmdUI* cmdUI, CPoint screenPoint);
void ListCtrlDrawEmptyText(CListCtrl* list, LPCSTR text = nullptr, BOOL frame = FALSE, CDC* dc = nullptr);
void DDX_ListCtrlSelection(CDataExchange* pDX, int id, int& index, BOOL selectFirst = FALSE);

class CListCtrlEx : public CListCtrl {
  DECLARE_DYNCREATE(CListCtrlEx)
 public:
  CListCtrlEx() {}
};

// Serves an owner-data list: texts through OnGetDispInfo, searches (ANSI and wide requests)
// through OnFindItem; draws the "no items" text after the list's own paint.
class COwnerDataListCtrlMsgHook : public CSubclassWnd2 {
  DECLARE_DYNAMIC(COwnerDataListCtrlMsgHook)
 public:
  COwnerDataListCtrlMsgHook() : m_bCaseSensitive(FALSE) {}
  BOOL m_bCaseSensitive;
  LRESULT ParentWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  virtual BOOL OnGetDispInfo(NMLVDISPINFOA* info) {
    (void)info;
    return FALSE;
  }
  // flags are LVFI_ bits; text is the search text (for LVFI_STRING), param the data.
  virtual int OnFindItem(UINT flags, LPCSTR text, LPARAM param, int start);
  // The text of an item's first column (through OnGetDispInfo).
  CString GetItemText(int item);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

class CStringsListHook : public COwnerDataListCtrlMsgHook {
 public:
  CStringsListHook() : m_pStrings(nullptr), m_bNamesOnly(FALSE) {}
  const CStringArray* m_pStrings;  // not owned
  BOOL m_bNamesOnly;
  BOOL OnGetDispInfo(NMLVDISPINFOA* info) override;
};

class CHeaderSortHook : public CxSubclassWnd {
 public:
  CHeaderSortHook();
  ~CHeaderSortHook() override;
  BOOL Hook(CWnd* window, CHeaderCtrl* header);
  BOOL HookListCtrl(CListCtrl* list);
  virtual void OnColumnClick(int column);
  virtual void Sort() {}
  void SetSortMark(int column, BOOL ascending);
  BOOL SetItemBitmap(int column, HBITMAP bitmap);

  HWND m_hHeader;
  int m_nSortColumn;
  BOOL m_bAscending;
  HBITMAP m_hUp, m_hDown;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  int m_nPendingKind;  // 1 header click, 2 list column click: the last one handled
  int m_nPendingColumn;
};

class CScrollPageCounter;

class CScrollCounterTip : public CWnd {
 public:
  explicit CScrollCounterTip(CScrollPageCounter* owner);
  ~CScrollCounterTip() override;
  CScrollPageCounter* m_pOwner;
  CPoint m_ptCursor;
  CFont m_font;
  BOOL m_bPlaced;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void PostNcDestroy() override;
};

class CScrollPageCounter : public CxSubclassWnd {
  DECLARE_DYNAMIC(CScrollPageCounter)
 public:
  explicit CScrollPageCounter(int bar = 1) : m_pTip(nullptr), m_nBar(bar) {}
  ~CScrollPageCounter() override;
  BOOL Hook(CWnd* window);
  virtual CString GetPositionText(int code, int position, HWND scrollBar);
  CScrollCounterTip* m_pTip;
  int m_nBar;  // 0 horizontal, 1 vertical

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

class CStringsListCtrl : public CListCtrlEx {
 public:
  CStringsListHook m_hook;
  void PreSubclassWindow() override;
};

class CStringsDialog : public CxDialog {
  DECLARE_DYNAMIC(CStringsDialog)
 public:
  CStringsDialog(const CStringArray& strings, CWnd* parent = nullptr, BOOL sort = FALSE);
  CStringsListCtrl m_list;
  int m_nSelected;
  CString m_strTitle;
  BOOL m_bSort;
  const CStringArray& m_strings;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

 protected:
  afx_msg void OnDblClk(NMHDR* nm, LRESULT* result);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

// Lets the user choose one of the strings; OK with nothing selected answers FALSE and leaves
// chosen as it was.
BOOL ChooseStringDialog(CWnd* parent, const CStringArray& strings, LPCSTR title, CString& chosen, BOOL sort = FALSE);

#endif
