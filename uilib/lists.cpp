// lists.cpp - list-control functions and classes of the UI library (see lists.h).
#include "lists.h"

#include <algorithm>
#include <string>
#include <vector>

// Helpers for list controls, followed by hooks that add behaviour to existing windows and a dialog
// for choosing a string. Many helpers first test for a live window and give a neutral result (-1,
// 0, FALSE or an empty value) without one. The hooks work by subclassing: the owner-data hook
// answers the requests a virtual list sends to its parent, the header hook turns clicks into
// sorting, and the page counter shows a tip while the thumb is dragged. The dialog joins these
// parts: attaching its list sets the row count and the hook, the hook reads texts from the
// caller's array, and the selected row is an index into that array.
IMPLEMENT_DYNCREATE(CListCtrlEx, CListCtrl)
IMPLEMENT_DYNAMIC(COwnerDataListCtrlMsgHook, CSubclassWnd2)
IMPLEMENT_DYNAMIC(CScrollPageCounter, CxSubclassWnd)
IMPLEMENT_DYNAMIC(CStringsDialog, CxDialog)

static bool Usable(CWnd* w) { return w && w->m_hWnd && ::IsWindow(w->m_hWnd); }

// ---------------------------------------------------------------------------------------------
// List functions.

int get_selected_item(CListCtrl* list) { return Usable(list) ? list->GetNextItem(-1, LVNI_SELECTED) : -1; }

// A negative index deselects the first selected item, and counts as success when nothing is
// selected.
BOOL ListCtrlSelectItem(CListCtrl* list, int index, BOOL scroll, BOOL focus) {
  if (!Usable(list)) return FALSE;
  if (index < 0) {
    int sel = get_selected_item(list);
    return sel < 0 || list->SetItemState(sel, 0, LVIS_SELECTED);
  }
  DWORD style = list->GetStyle();
  // Single selection for the moment, so that every other item is deselected.
  if (!(style & LVS_SINGLESEL)) list->ModifyStyle(0, LVS_SINGLESEL);
  // The same bits serve as state and mask, so the focus is left alone unless it was asked for.
  UINT state = LVIS_SELECTED | (focus ? LVIS_FOCUSED : 0);
  BOOL ok = list->SetItemState(index, state, state);
  // Decided by the style read at the start, so a list that was single-selection before stays so.
  if (!(style & LVS_SINGLESEL)) list->ModifyStyle(LVS_SINGLESEL, 0);
  if (ok && scroll && !(style & LVS_NOSCROLL)) list->EnsureVisible(index, FALSE);
  return ok;
}

// Returns the index the control gave the item, which can differ from the one asked for, as in a
// list with a sorting style; -1 means failure.
int ListCtrlInsertItem(CListCtrl* list, int index, LPCSTR text, LPARAM data) {
  if (!Usable(list)) return -1;
  LVITEMA item;
  memset(&item, 0, sizeof(item));
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = index;
  item.pszText = (LPSTR)(text ? text : "");
  item.lParam = data;
  return list->InsertItem(&item);
}

// The item count is the index just past the last item. Without a window the 0 does not matter, as
// the insertion returns -1.
int ListCtrlAddItem(CListCtrl* list, LPCSTR text, LPARAM data) {
  return ListCtrlInsertItem(list, Usable(list) ? list->GetItemCount() : 0, text, data);
}

// The list control has no message for its column count, so its header is asked; a list without a
// header counts as zero columns.
int ListCtrlGetColumnCount(CListCtrl* list) {
  if (!Usable(list)) return 0;
  HWND header = (HWND)list->SendMessage(LVM_GETHEADER);
  return header ? (int)::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0) : 0;
}

// A negative subItem ties the column to its own position: with two columns present the new one
// gets index 2 and subitem 2.
int ListCtrlAppendColumn(CListCtrl* list, LPCSTR title, int format, int width, int subItem) {
  if (!Usable(list)) return -1;
  int n = ListCtrlGetColumnCount(list);
  return list->InsertColumn(n, title ? title : "", format, width, subItem < 0 ? n : subItem);
}

// The widths array must hold count entries. The header is a window of its own, so drawing has to
// be switched off and on for both.
void ListCtrlSetColumnWidths(CListCtrl* list, const int* widths, int count, BOOL keepRedraw) {
  if (!Usable(list) || !widths) return;
  HWND header = (HWND)list->SendMessage(LVM_GETHEADER);
  if (!keepRedraw) {
    list->SendMessage(WM_SETREDRAW, FALSE);
    if (header) ::SendMessageA(header, WM_SETREDRAW, FALSE, 0);
  }
  for (int i = count - 1; i >= 0; i--) list->SetColumnWidth(i, widths[i]);
  if (!keepRedraw) {
    if (header) {
      ::SendMessageA(header, WM_SETREDRAW, TRUE, 0);
      ::InvalidateRect(header, nullptr, TRUE);
    }
    list->SendMessage(WM_SETREDRAW, TRUE);
    // Switching redraw on paints nothing by itself, so the list is marked for repainting.
    list->Invalidate();
  }
}

// The last column takes what the others leave, so rounding loses no pixel and its percentage is
// not read. With 383 usable pixels and 30, 30, 40 the widths are 114, 114 and 383 - 228 = 155.
void ListCtrlSetColumnWidthsPercent(CListCtrl* list, const int* percentages, int count, BOOL leaveScrollBar,
                                    BOOL keepRedraw) {
  if (!Usable(list) || !percentages || count <= 0) return;
  CRect r;
  list->GetWindowRect(&r);
  int usable = r.Width() - 2 * (::GetSystemMetrics(SM_CXBORDER) + 1);
  // Room for the vertical bar is kept even if it is not showing yet, so its appearance later does
  // not force a horizontal one.
  if (leaveScrollBar) usable -= ::GetSystemMetrics(SM_CXVSCROLL);
  std::vector<int> widths((size_t)count);
  int used = 0;
  for (int i = 0; i < count - 1; i++) {
    widths[(size_t)i] = usable * percentages[i] / 100;
    used += widths[(size_t)i];
  }
  widths[(size_t)count - 1] = usable - used;
  ListCtrlSetColumnWidths(list, widths.data(), count, keepRedraw);
  if (leaveScrollBar) list->Scroll(CSize(-1, 0));
}

// The array comes from new[] and belongs to the caller, who must delete[] it; with a result of 0
// the pointer is null.
int ListCtrlGetColumnWidthsPercent(CListCtrl* list, int** out) {
  if (!out) return 0;
  *out = nullptr;
  int n = ListCtrlGetColumnCount(list);
  if (n <= 0) return 0;
  int* p = new int[(size_t)n];
  long long sum = 0;
  for (int i = 0; i < n; i++) {
    p[i] = list->GetColumnWidth(i);
    sum += p[i] > 0 ? p[i] : 0;
  }
  // Rounded down, so the sum can stay below 100: widths 50 and 100 give 33 and 66. If no column
  // has a width, the shares are equal, such as 25 for each of four.
  for (int i = 0; i < n; i++) p[i] = sum > 0 ? (int)((p[i] > 0 ? p[i] : 0) * 100 / sum) : 100 / n;
  *out = p;
  return n;
}

// Bits in add win over the same bits in remove, because they are joined last. Extended list styles
// came with version 4.70 of the common controls, hence the check, which needs the optional
// functions loaded first.
BOOL ListCtrlSetExtendedStyle(CListCtrl* list, DWORD remove, DWORD add) {
  if (!Usable(list)) return FALSE;
  LoadOptionalApis();
  if (GetOptionalApis()->comctlVersion < 470) return FALSE;
  DWORD style = list->GetExtendedStyle();
  list->SetExtendedStyle(add | (style & ~remove));
  return TRUE;
}

// A negative subItem means the whole row; if the control gives no rectangle, nothing is
// invalidated.
BOOL ListCtrlRedrawItem(CListCtrl* list, int item, int subItem, BOOL erase) {
  if (!Usable(list)) return FALSE;
  CRect r;
  BOOL ok = subItem < 0 ? list->GetItemRect(item, &r, LVIR_BOUNDS) : list->GetSubItemRect(item, subItem, LVIR_BOUNDS, r);
  if (ok) list->InvalidateRect(&r, erase);
  return ok;
}

CRect ListCtrlGetItemAreaRect(CListCtrl* list) {
  CRect r(0, 0, 0, 0);
  if (!Usable(list)) return r;
  list->GetClientRect(&r);
  HWND header = (HWND)list->SendMessage(LVM_GETHEADER);
  // The header covers the top of the list's client area, so its height is taken off while it is
  // visible.
  if (header && ::IsWindowVisible(header)) {
    RECT h;
    ::GetWindowRect(header, &h);
    r.top += h.bottom - h.top;
  }
  return r;
}

CSize GetClientSize(CWnd* window) {
  CRect r(0, 0, 0, 0);
  if (Usable(window)) window->GetClientRect(&r);
  return CSize(r.Width(), r.Height());
}

CString ListCtrlGetColumnTitle(CListCtrl* list, int column) {
  if (!Usable(list)) return "";
  return GetHeaderItemText(list->GetHeaderCtrl(), column);
}

CString ListCtrlCompactColumnText(CListCtrl* list, LPCSTR text, int column) { return CompactColumnText(list, text, column); }

// With nothing selected *out keeps its old value, so a caller may preset a default; out may be
// null.
BOOL ListCtrlGetSelectedData(CListCtrl* list, DWORD_PTR* out) {
  int sel = get_selected_item(list);
  if (sel < 0) return FALSE;
  if (out) *out = list->GetItemData(sel);
  return TRUE;
}

int find_list_item_by_data(CListCtrl* list, LPARAM data) {
  if (!Usable(list)) return -1;
  LVFINDINFOA fi;
  memset(&fi, 0, sizeof(fi));
  fi.flags = LVFI_PARAM;
  fi.lParam = data;
  // Starting at -1 includes item 0; if several items share the data, the first is found.
  return list->FindItem(&fi, -1);
}

int ListCtrlEnsureDataVisible(CListCtrl* list, LPARAM data, BOOL partialOk) {
  int i = find_list_item_by_data(list, data);
  if (i >= 0) list->EnsureVisible(i, partialOk);
  return i;
}

// The compare function receives the data of two items, not their indexes. Selection travels with
// the item, so keepSelection just scrolls to it afterwards, finding it again by its data; items
// with equal data would lead to the first of them.
BOOL ListCtrlSortItems(CListCtrl* list, PFNLVCOMPARE compare, LPARAM parameter, BOOL keepSelection) {
  if (!Usable(list) || !compare) return FALSE;
  DWORD_PTR data = 0;
  BOOL had = keepSelection && ListCtrlGetSelectedData(list, &data);
  BOOL ok = list->SortItems(compare, (DWORD_PTR)parameter);
  if (had) ListCtrlEnsureDataVisible(list, (LPARAM)data, FALSE);
  return ok;
}

namespace {
// Holds pointers to vectors in the caller's frame, which is enough because SortItems finishes
// before it returns.
struct TextSort {
  const std::vector<CString>* texts;  // by original index (byData: unused)
  BOOL ascending;
  BOOL byData;
  const std::vector<LPARAM>* data;
};

int CALLBACK CompareByText(LPARAM a, LPARAM b, LPARAM ctx) {
  const TextSort* s = (const TextSort*)ctx;
  LPCSTR ta, tb;
  if (s->byData) {
    // With byData the item data are themselves pointers to texts, which must stay valid during the
    // sort.
    ta = (LPCSTR)(*s->data)[(size_t)a];
    tb = (LPCSTR)(*s->data)[(size_t)b];
  } else {
    ta = (*s->texts)[(size_t)a];
    tb = (*s->texts)[(size_t)b];
  }
  // Descending order swaps the operands, so equal texts still compare as equal.
  return s->ascending ? CompareNumericText(ta, tb, FALSE) : CompareNumericText(tb, ta, FALSE);
}
}  // namespace

// A virtual list is refused because it stores no items to sort. During the sort, code that reads
// the item data sees row numbers instead of the owner's values.
BOOL ListCtrlSortByColumnText(CListCtrl* list, int column, BOOL ascending, BOOL keepSelection, BOOL, BOOL byData) {
  if (!Usable(list) || column < 0) return FALSE;
  if (list->GetStyle() & LVS_OWNERDATA) return FALSE;
  int n = list->GetItemCount();
  // Texts and data are collected first; during the sort each item carries its original index
  // as data (unique), which is replaced by its own data afterwards.
  std::vector<CString> texts((size_t)n);
  std::vector<LPARAM> data((size_t)n);
  for (int i = 0; i < n; i++) {
    data[(size_t)i] = (LPARAM)list->GetItemData(i);
    if (!byData) {
      // Texts are cut to 127 characters, so longer ones are ordered by that beginning.
      char buf[128] = "";
      list->GetItemText(i, column, buf, sizeof(buf));
      texts[(size_t)i] = buf;
    }
  }
  for (int i = 0; i < n; i++) list->SetItemData(i, (DWORD_PTR)i);
  TextSort s = {&texts, ascending, byData, &data};
  BOOL ok = list->SortItems(CompareByText, (DWORD_PTR)&s);
  for (int i = 0; i < n; i++) {
    // With data 70, 50, 60 and original row 1 sorted to the top, the top item carries 1 and gets
    // data[1] = 50 back.
    size_t orig = (size_t)list->GetItemData(i);
    list->SetItemData(i, orig < data.size() ? (DWORD_PTR)data[orig] : 0);
  }
  int sel = get_selected_item(list);
  if (keepSelection && sel >= 0) list->EnsureVisible(sel, FALSE);
  return ok;
}

// The point is in client coordinates. Both outputs are optional and are set to -1 first, so they
// are defined even when the list has no window.
int ListCtrlSubItemHitTest(CListCtrl* list, CPoint point, int* item, int* column) {
  if (item) *item = -1;
  if (column) *column = -1;
  if (!Usable(list)) return -1;
  LVHITTESTINFO hit;
  memset(&hit, 0, sizeof(hit));
  hit.pt = point;
  int r = list->SubItemHitTest(&hit);
  if (item) *item = hit.iItem;
  if (column) *column = r >= 0 || hit.iItem >= 0 ? hit.iSubItem : -1;
  return r >= 0 ? hit.iItem : -1;
}

// The separator goes before each cell but the first, so three cells give "a;b;c" with none at the
// end.
BOOL ListCtrlCopySelectedRow(CListCtrl* list, char separator) {
  int sel = get_selected_item(list);
  if (sel < 0) return FALSE;
  int n = ListCtrlGetColumnCount(list);
  CString row;
  for (int c = 0; c < n; c++) {
    if (c) row += separator;
    row += list->GetItemText(sel, c);
  }
  return CopyTextToClipboard(list, row);
}

// The column under a screen point: in the visible header, or the cell of an item.
static BOOL HitCellOrHeader(CListCtrl* list, CPoint screen, int* item, int* column, BOOL* inHeader) {
  *inHeader = FALSE;
  *item = -1;
  *column = -1;
  if (!Usable(list)) return FALSE;
  HWND header = (HWND)list->SendMessage(LVM_GETHEADER);
  if (header && ::IsWindowVisible(header)) {
    RECT hr;
    ::GetWindowRect(header, &hr);
    if (::PtInRect(&hr, screen)) {
      HDHITTESTINFO hh;
      memset(&hh, 0, sizeof(hh));
      hh.pt = screen;
      ::ScreenToClient(header, &hh.pt);
      int c = (int)::SendMessageA(header, HDM_HITTEST, 0, (LPARAM)&hh);
      if (c >= 0 && (hh.flags & (HHT_ONHEADER | HHT_ONDIVIDER | HHT_ONDIVOPEN))) {
        *column = c;
        *inHeader = TRUE;
        return TRUE;
      }
      // A point in the header's empty part ends here: the header lies over the list, so going on
      // could report a row hidden beneath it.
      return FALSE;
    }
  }
  CPoint client = screen;
  list->ScreenToClient(&client);
  // Fills item and column itself; both have to be valid, since the caller reads a cell text with
  // them.
  int it = ListCtrlSubItemHitTest(list, client, item, column);
  return it >= 0 && *column >= 0;
}

BOOL ListCtrlCopyCellAtPoint(CListCtrl* list, CPoint screenPoint) {
  int item, column;
  BOOL inHeader;
  if (!HitCellOrHeader(list, screenPoint, &item, &column, &inHeader)) return FALSE;
  CString text = inHeader ? ListCtrlGetColumnTitle(list, column) : list->GetItemText(item, column);
  return CopyTextToClipboard(list, text);
}

// Without a window the count is 0, so the command is disabled in both modes.
void ListCtrlUpdateSelectionCmdUI(CListCtrl* list, CCmdUI* cmdUI, BOOL exactlyOne) {
  if (!cmdUI) return;
  UINT n = Usable(list) ? list->GetSelectedCount() : 0;
  cmdUI->Enable(exactlyOne ? n == 1 : n >= 1);
}

void ListCtrlUpdateCopyCellCmdUI(CListCtrl* list, CCmdUI* cmdUI, CPoint screenPoint) {
  if (!cmdUI) return;
  int item, column;
  BOOL inHeader;
  // The same hit test as in ListCtrlCopyCellAtPoint, so the command is enabled just where there is
  // something to copy.
  cmdUI->Enable(HitCellOrHeader(list, screenPoint, &item, &column, &inHeader));
}

// The background is filled behind the text alone, and the colours and font of a passed DC are put
// back, so the caller can go on drawing with it.
void ListCtrlDrawEmptyText(CListCtrl* list, LPCSTR text, BOOL frame, CDC* dc) {
  if (!Usable(list)) return;
  if (!text) text = "There are no items in this view";
  HDC hdc = dc ? dc->m_hDC : nullptr;
  HDC own = nullptr;
  // Only a DC fetched here is released at the end; the caller's stays the caller's.
  if (!hdc) hdc = own = ::GetDC(list->m_hWnd);
  COLORREF fg = list->GetTextColor(), bg = list->GetBkColor();
  // CLR_NONE means no background colour and cannot make a brush, so the window colour stands in.
  if (bg == CLR_NONE) bg = ::GetSysColor(COLOR_WINDOW);
  HGDIOBJ oldFont = ::SelectObject(hdc, ::GetStockObject(ANSI_VAR_FONT));
  CRect client;
  list->GetClientRect(&client);
  int top = 10;
  HWND header = (HWND)list->SendMessage(LVM_GETHEADER);
  if (header && ::IsWindowVisible(header)) {
    RECT hr;
    ::GetWindowRect(header, &hr);
    top += hr.bottom - hr.top;
  }
  RECT calc = {0, 0, client.Width(), 0};
  ::DrawTextA(hdc, text, -1, &calc, DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  // One pixel is added on each side, which the inner rectangle takes off again. A text of 140 by
  // 13 in a client width of 300 gives a box of 142 by 15 from x 79 to 221.
  int w = calc.right - calc.left + 2, h = calc.bottom - calc.top + 2;
  RECT box = {(client.Width() - w) / 2, top, (client.Width() - w) / 2 + w, top + h};
  HBRUSH brush = ::CreateSolidBrush(bg);
  ::FillRect(hdc, &box, brush);
  ::DeleteObject(brush);
  COLORREF oldFg = ::SetTextColor(hdc, fg), oldBg = ::SetBkColor(hdc, bg);
  RECT inner = box;
  ::InflateRect(&inner, -1, -1);
  ::DrawTextA(hdc, text, -1, &inner, DT_CENTER | DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX);
  ::SetTextColor(hdc, oldFg);
  ::SetBkColor(hdc, oldBg);
  // Over existing items the edge is drawn even without frame, to set the box off from the rows.
  if (frame || list->GetItemCount() > 0) ::DrawEdge(hdc, &box, BDR_SUNKENOUTER, BF_RECT);
  ::SelectObject(hdc, oldFont);
  if (own) ::ReleaseDC(list->m_hWnd, own);
}

// Saving stores the first selected row, or -1 if there is none; loading selects the row of index,
// or row 0 for a negative index with selectFirst.
void DDX_ListCtrlSelection(CDataExchange* pDX, int id, int& index, BOOL selectFirst) {
  HWND h = pDX->PrepareCtrl(id);
  if (!h) return;
  // The temporary object need not be a real CListCtrl: the helper works through its window handle.
  CListCtrl* list = (CListCtrl*)CWnd::FromHandle(h);
  if (pDX->m_bSaveAndValidate) {
    index = (int)::SendMessageA(h, LVM_GETNEXTITEM, (WPARAM)-1, MAKELPARAM(LVNI_SELECTED, 0));
    return;
  }
  if (index >= 0)
    ListCtrlSelectItem(list, index, TRUE, TRUE);
  else if (selectFirst)
    ListCtrlSelectItem(list, 0, TRUE, TRUE);
}

// ---------------------------------------------------------------------------------------------
// COwnerDataListCtrlMsgHook

CString COwnerDataListCtrlMsgHook::GetItemText(int item) {
  // Builds the request the list would send and passes it to OnGetDispInfo, so searching sees the
  // same text as drawing.
  char buf[260] = "";
  NMLVDISPINFOA info;
  memset(&info, 0, sizeof(info));
  info.hdr.hwndFrom = m_hWnd;
  info.hdr.idFrom = (UINT_PTR)::GetDlgCtrlID(m_hWnd);
  info.hdr.code = LVN_GETDISPINFOA;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = item;
  info.item.pszText = buf;
  info.item.cchTextMax = sizeof(buf);
  OnGetDispInfo(&info);
  // A handler may fill the buffer or point pszText at a string of its own; both are accepted.
  if (info.item.pszText && info.item.pszText != buf) return info.item.pszText;
  // Ends the text even if the handler used up the whole buffer.
  buf[sizeof(buf) - 1] = 0;
  return buf;
}

// Returns the matching row or -1, as the list expects from LVN_ODFINDITEM. A text search has
// precedence over a search by parameter when both flags are set, and LVFI_PARTIAL alone counts as
// a text search.
int COwnerDataListCtrlMsgHook::OnFindItem(UINT flags, LPCSTR text, LPARAM param, int start) {
  int count = (int)::SendMessageA(m_hWnd, LVM_GETITEMCOUNT, 0, 0);
  if (count <= 0) return -1;
  int from = start < 0 ? 0 : start;
  if (flags & (LVFI_STRING | LVFI_PARTIAL)) {
    CString needle = text ? text : "";
    if (!m_bCaseSensitive) needle.MakeUpper();
    BOOL partial = (flags & LVFI_PARTIAL) != 0;
    auto matches = [&](int i) {
      CString t = GetItemText(i);
      if (!m_bCaseSensitive) t.MakeUpper();
      // Partial means that the row begins with the wanted text: "ab" matches "abc" but not "cab".
      return partial ? t.Left(needle.GetLength()) == needle : t == needle;
    };
    for (int i = from; i < count; i++)
      if (matches(i)) return i;
    // The second pass covers the rows before start: with ten rows and start 7 it goes 7, 8, 9,
    // then 0 to 6, so no row is tried twice.
    if ((flags & LVFI_WRAP) && start >= 0)
      for (int i = 0; i < start && i < count; i++)
        if (matches(i)) return i;
    return -1;
  }
  if (flags & LVFI_PARAM) {
    // This search asks the handler row by row and stops at the end, without wrapping.
    for (int i = from; i < count; i++) {
      LVITEMA item;
      memset(&item, 0, sizeof(item));
      item.mask = LVIF_PARAM;
      item.iItem = i;
      NMLVDISPINFOA info;
      memset(&info, 0, sizeof(info));
      info.hdr.hwndFrom = m_hWnd;
      info.hdr.code = LVN_GETDISPINFOA;
      info.item = item;
      OnGetDispInfo(&info);
      if (info.item.lParam == param) return i;
    }
  }
  return -1;
}

LRESULT COwnerDataListCtrlMsgHook::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    // After the list's own paint, or that paint would erase the text again.
    LRESULT r = CSubclassWnd2::WindowProc(msg, wp, lp);
    // The painting is over by now, so the text is drawn through a DC of its own rather than the
    // paint DC.
    if (::SendMessageA(m_hWnd, LVM_GETITEMCOUNT, 0, 0) == 0)
      ListCtrlDrawEmptyText((CListCtrl*)CWnd::FromHandle(m_hWnd));
    return r;
  }
  return CSubclassWnd2::WindowProc(msg, wp, lp);
}

// A list sends its notifications to the parent, so they are caught there; those of other controls
// pass on unchanged.
LRESULT COwnerDataListCtrlMsgHook::ParentWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY && lp) {
    NMHDR* nm = (NMHDR*)lp;
    if (nm->hwndFrom == m_hWnd) {
      switch (nm->code) {
        case LVN_ODFINDITEMA: {
          NMLVFINDITEMA* f = (NMLVFINDITEMA*)lp;
          return OnFindItem(f->lvfi.flags, f->lvfi.psz, f->lvfi.lParam, f->iStart);
        }
        case LVN_ODFINDITEMW: {
          NMLVFINDITEMW* f = (NMLVFINDITEMW*)lp;
          char text[260] = "";
          // One byte less than the buffer is offered because an overlong text is not terminated by
          // the conversion; the last byte stays zero from the initialisation.
          if (f->lvfi.psz && (f->lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)))
            ::WideCharToMultiByte(CP_ACP, 0, f->lvfi.psz, -1, text, sizeof(text) - 1, nullptr, nullptr);
          return OnFindItem(f->lvfi.flags, text, f->lvfi.lParam, f->iStart);
        }
        case LVN_GETDISPINFOA:
          return OnGetDispInfo((NMLVDISPINFOA*)lp);
        // Wide requests are answered through the ANSI handler: the row, column and mask are copied
        // into an ANSI request with a local buffer, and the text and lParam are carried back.
        case LVN_GETDISPINFOW: {
          NMLVDISPINFOW* w = (NMLVDISPINFOW*)lp;
          NMLVDISPINFOA a;
          memset(&a, 0, sizeof(a));
          a.hdr = w->hdr;
          a.hdr.code = LVN_GETDISPINFOA;
          char buf[260] = "";
          a.item.mask = w->item.mask;
          a.item.iItem = w->item.iItem;
          a.item.iSubItem = w->item.iSubItem;
          a.item.pszText = buf;
          a.item.cchTextMax = sizeof(buf);
          BOOL r = OnGetDispInfo(&a);
          if ((w->item.mask & LVIF_TEXT) && w->item.pszText && w->item.cchTextMax > 0) {
            LPCSTR src = a.item.pszText ? a.item.pszText : "";
            int n = ::MultiByteToWideChar(CP_ACP, 0, src, -1, w->item.pszText, w->item.cchTextMax);
            // The conversion returns 0 when the target is too small and then writes no terminator,
            // so the last place is set to zero.
            if (n <= 0) w->item.pszText[w->item.cchTextMax - 1] = 0;
          }
          if (w->item.mask & LVIF_PARAM) w->item.lParam = a.item.lParam;
          return r;
        }
        default:
          break;
      }
    }
  }
  return CSubclassWnd2::ParentWindowProc(msg, wp, lp);
}

// A row outside the array is left unanswered with FALSE; a request that wants no text is answered
// with nothing changed.
BOOL CStringsListHook::OnGetDispInfo(NMLVDISPINFOA* info) {
  if (!info || !m_pStrings) return FALSE;
  int i = info->item.iItem;
  if (i < 0 || i >= m_pStrings->GetSize()) return FALSE;
  if (!(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax <= 0) return TRUE;
  CString text = (*m_pStrings)[i];
  // Entries without a slash stay whole, extension included. "C:\data\report.txt" becomes
  // "report.txt" and then "report", while a name that begins with its only dot, such as ".cfg", is
  // kept.
  if (m_bNamesOnly && (text.Find('\\') >= 0 || text.Find('/') >= 0)) {
    int cut = std::max(text.ReverseFind('\\'), text.ReverseFind('/'));
    text = text.Mid(cut + 1);
    int dot = text.ReverseFind('.');
    if (dot > 0) text = text.Left(dot);
  }
  // Cuts the text to the list's buffer and terminates it.
  lstrcpynA(info->item.pszText, text, info->item.cchTextMax);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// CHeaderSortHook

static HBITMAP CutArrow(UINT oem) {
  HBITMAP whole = ::LoadBitmapA(nullptr, MAKEINTRESOURCEA(oem));
  SIZE s;
  HBITMAP cut = nullptr;
  if (whole && GetBitmapSize(whole, &s) && s.cx > 4 && s.cy > 4) {
    // Two pixels go from each side, so a 16 by 16 bitmap gives 12 by 12. The size test above keeps
    // the rectangle from becoming empty.
    RECT r = {2, 2, s.cx - 2, s.cy - 2};
    // The copy belongs to the caller; the hook deletes its two in the destructor.
    cut = CopyBitmapRect(whole, r);
  }
  if (whole) ::DeleteObject(whole);
  return cut;
}

CHeaderSortHook::CHeaderSortHook()
    : m_hHeader(nullptr), m_nSortColumn(0), m_bAscending(TRUE), m_nPendingKind(0), m_nPendingColumn(-1) {
  m_hUp = CutArrow(0x7FF1);    // OBM_UPARROW
  m_hDown = CutArrow(0x7FF0);  // OBM_DNARROW
}

// The header keeps the bitmap handles it was given and not copies, so the hook has to live as long
// as the marks are shown.
CHeaderSortHook::~CHeaderSortHook() {
  if (m_hUp) ::DeleteObject(m_hUp);
  if (m_hDown) ::DeleteObject(m_hDown);
}

// The window to hook is the one that receives the click notifications. The first mark is set
// without sorting, so the rows should already be in ascending order of that column.
BOOL CHeaderSortHook::Hook(CWnd* window, CHeaderCtrl* header) {
  if (!Usable(window) || !Usable(header)) return FALSE;
  if (!HookWindow(window->m_hWnd)) return FALSE;
  m_hHeader = header->m_hWnd;
  if (header->GetItemCount() > 0 && m_nSortColumn >= 0) SetSortMark(m_nSortColumn, TRUE);
  return TRUE;
}

BOOL CHeaderSortHook::HookListCtrl(CListCtrl* list) {
  if (!Usable(list)) return FALSE;
  // The list reports column clicks to its parent, so that is the window to hook.
  return Hook(list->GetParent(), list->GetHeaderCtrl());
}

BOOL CHeaderSortHook::SetItemBitmap(int column, HBITMAP bitmap) {
  if (!m_hHeader || column < 0) return FALSE;
  HDITEMA item;
  memset(&item, 0, sizeof(item));
  // The present format is read first, so that alignment and text flags survive when the bitmap
  // bits are changed.
  item.mask = HDI_FORMAT;
  if (!::SendMessageA(m_hHeader, HDM_GETITEMA, column, (LPARAM)&item)) return FALSE;
  if (bitmap) {
    item.mask |= HDI_BITMAP;
    item.fmt |= HDF_BITMAP | HDF_BITMAP_ON_RIGHT;
    item.hbm = bitmap;
  } else {
    item.fmt &= ~(HDF_BITMAP | HDF_BITMAP_ON_RIGHT);
  }
  return (BOOL)::SendMessageA(m_hHeader, HDM_SETITEMA, column, (LPARAM)&item);
}

// The old mark is removed while its column is still known, so at most one column carries a mark; a
// negative column leaves none.
void CHeaderSortHook::SetSortMark(int column, BOOL ascending) {
  if (m_nSortColumn >= 0) SetItemBitmap(m_nSortColumn, nullptr);
  m_nSortColumn = column;
  m_bAscending = ascending;
  if (column >= 0) SetItemBitmap(column, ascending ? m_hUp : m_hDown);
}

void CHeaderSortHook::OnColumnClick(int column) {
  // A click on the marked column reverses the order, one on another column starts ascending: from
  // column 0, clicks on 2 and 2 give ascending, then descending.
  BOOL ascending = column == m_nSortColumn ? !m_bAscending : TRUE;
  // Set before sorting, so that Sort can read the new column and direction from the members.
  SetSortMark(column, ascending);
  Sort();
}

LRESULT CHeaderSortHook::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY && lp && m_hHeader) {
    NMHDR* nm = (NMHDR*)lp;
    // The list sends its own column click and forwards its header's click to its parent, both
    // for one click (in either order, or only one of them): the first sorts, the second of
    // the other kind for the same column is skipped.
    int column = -1, kind = 0;
    if (nm->hwndFrom == m_hHeader && (nm->code == HDN_ITEMCLICKA || nm->code == HDN_ITEMCLICKW)) {
      // The ANSI and wide structures differ only in a text pointer further on, so iItem can be
      // read through either.
      column = ((NMHEADERA*)lp)->iItem;
      kind = 1;
    } else if (nm->code == LVN_COLUMNCLICK && nm->hwndFrom == ::GetParent(m_hHeader)) {
      column = ((NMLISTVIEW*)lp)->iSubItem;
      kind = 2;
    }
    if (kind) {
      // A header click on column 3 sorts and leaves (1, 3) pending; the list's own click on 3
      // matches it, clears it and does not sort. If only one kind arrives, the kinds are equal and
      // each click sorts.
      if (m_nPendingKind && m_nPendingKind != kind && m_nPendingColumn == column) {
        m_nPendingKind = 0;
      } else {
        m_nPendingKind = kind;
        m_nPendingColumn = column;
        OnColumnClick(column);
      }
    }
  }
  return CxSubclassWnd::WindowProc(msg, wp, lp);
}

// ---------------------------------------------------------------------------------------------
// CScrollPageCounter and its tip

CScrollCounterTip::CScrollCounterTip(CScrollPageCounter* owner) : m_pOwner(owner), m_ptCursor(0, 0), m_bPlaced(FALSE) {
  // The font is a copy made from the stock font's description, so the tip owns it and can delete
  // it.
  LOGFONTA lf;
  if (::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf)) m_font.CreateFontIndirect(&lf);
}

CScrollCounterTip::~CScrollCounterTip() {}

// The tip deletes itself once its window is gone, so it must be created with new; the owner's
// pointer is cleared first, so that it does not point to freed memory.
void CScrollCounterTip::PostNcDestroy() {
  if (m_pOwner) m_pOwner->m_pTip = nullptr;
  delete this;
}

// Setting the text does all the work: the tip measures it, moves next to the scroll bar and
// repaints, so the counter need not place it.
LRESULT CScrollCounterTip::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETTEXT) {
    // The base stores the text first, because the painting below reads it back from the window.
    LRESULT r = CWnd::WindowProc(msg, wp, lp);
    ::GetCursorPos(&m_ptCursor);
    LPCSTR text = lp ? (LPCSTR)lp : "";
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, (HFONT)m_font.m_hObject);
    SIZE ext = {0, 0};
    ::GetTextExtentPoint32A(dc, text, (int)strlen(text), &ext);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    int w = ext.cx + 10, h = ext.cy + 6;
    HWND hooked = m_pOwner ? m_pOwner->m_hWnd : nullptr;
    int x = m_ptCursor.x, y = m_ptCursor.y;
    if (hooked) {
      RECT cr;
      ::GetClientRect(hooked, &cr);
      ::ClientToScreen(hooked, (POINT*)&cr.left);
      ::ClientToScreen(hooked, (POINT*)&cr.right);
      LONG style = ::GetWindowLongA(hooked, GWL_STYLE);
      if (m_pOwner->m_nBar == 1) {
        // The client area ends at the bar if the window has one by style; otherwise the bar's
        // width is taken off. With the style, a right edge at 800 and a width of 60 the tip starts
        // at 730, ten pixels clear.
        x = cr.right - (style & WS_VSCROLL ? 0 : ::GetSystemMetrics(SM_CXVSCROLL)) - w - 10;
        y = m_ptCursor.y - (h + 6) / 2;
      } else {
        // The text height plus 16 is the tip's height plus 10, so the gap is the same ten pixels
        // as beside a vertical bar.
        y = cr.bottom - (style & WS_HSCROLL ? 0 : ::GetSystemMetrics(SM_CYHSCROLL)) - ext.cy - 16;
        x = m_ptCursor.x - (ext.cx + 10) / 2;
      }
    }
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE);
    m_bPlaced = TRUE;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_hWnd);
    // Repaints at once what the tip uncovered by moving, as the drag may hold back ordinary
    // painting.
    if (hooked) ::UpdateWindow(hooked);
    return r;
  }
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_INFOBK));
    ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
    ::SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = ::SelectObject(dc, (HFONT)m_font.m_hObject);
    CString text = GetWindowTextStr(m_hWnd);
    ::DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::EndPaint(m_hWnd, &ps);
    return 0;
  }
  return CWnd::WindowProc(msg, wp, lp);
}

CScrollPageCounter::~CScrollPageCounter() {
  if (m_pTip) {
    // Cut the link first: destroying the window makes the tip delete itself, and it would
    // otherwise write into this object.
    m_pTip->m_pOwner = nullptr;
    if (m_pTip->m_hWnd) m_pTip->DestroyWindow();
  }
}

BOOL CScrollPageCounter::Hook(CWnd* window) {
  if (!Usable(window) || !HookWindow(window->m_hWnd)) return FALSE;
  // The tip is created once and used again if another window is hooked later.
  if (!m_pTip) {
    m_pTip = new CScrollCounterTip(this);
    if (!m_pTip->CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0), "", 0x40800001, 300, 200, 20, 20,
                          ::GetDesktopWindow(), nullptr)) {
      delete m_pTip;
      m_pTip = nullptr;
    }
  }
  return TRUE;
}

CString CScrollPageCounter::GetPositionText(int, int position, HWND) {
  CString s;
  s.Format("Line %d", position + 1);
  return s;
}

// Bar 0 is the horizontal one, bar 1 the vertical. The messages still go on to the window, so
// scrolling itself is not changed.
LRESULT CScrollPageCounter::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if ((msg == WM_HSCROLL && m_nBar == 0) || (msg == WM_VSCROLL && m_nBar == 1)) {
    int code = LOWORD(wp);
    if (m_pTip && m_pTip->m_hWnd) {
      if (code == SB_THUMBTRACK) {
        // The message carries the position in 16 bits, read here as signed. The text is set before
        // the tip is shown, so it appears in its new place.
        m_pTip->SetWindowText(GetPositionText(code, (short)HIWORD(wp), (HWND)lp));
        m_pTip->ShowWindow(SW_SHOWNOACTIVATE);
      } else if (code == SB_ENDSCROLL) {
        m_pTip->ShowWindow(SW_HIDE);
      }
    }
  } else if ((msg == WM_DESTROY || msg == WM_NCDESTROY) && m_pTip && m_pTip->m_hWnd) {
    // This also clears m_pTip through PostNcDestroy, so the second of the two messages finds
    // nothing left to do.
    m_pTip->DestroyWindow();
  }
  return CxSubclassWnd::WindowProc(msg, wp, lp);
}

// ---------------------------------------------------------------------------------------------
// The choose-string dialog

void CStringsListCtrl::PreSubclassWindow() {
  CListCtrlEx::PreSubclassWindow();
  ListCtrlSetExtendedStyle(this, 0, LVS_EX_FULLROWSELECT);
  CRect r;
  GetClientRect(&r);
  // Leaving room for the vertical bar keeps the single column from needing a horizontal one.
  InsertColumn(0, "", LVCFMT_LEFT, r.Width() - ::GetSystemMetrics(SM_CXVSCROLL));
  // For a virtual list this sets the number of rows and stores no texts; they are fetched through
  // the hook as rows are drawn.
  SetItemCount(m_hook.m_pStrings ? (int)m_hook.m_pStrings->GetSize() : 0);
  m_hook.HookWindow(m_hWnd);
}

BEGIN_MESSAGE_MAP(CStringsDialog, CxDialog)
  ON_NOTIFY(NM_DBLCLK, IDC_UI_LIST, OnDblClk)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CStringsDialog::CStringsDialog(const CStringArray& strings, CWnd* parent, BOOL sort)
    : CxDialog(IDD_CHOOSE_STRING, parent), m_nSelected(-1), m_bSort(sort), m_strings(strings) {
  // The hook keeps a pointer to the caller's array, which must outlive the dialog and keep its
  // order while it is open.
  m_list.m_hook.m_pStrings = &strings;
}

void CStringsDialog::DoDataExchange(CDataExchange* pDX) {
  CxDialog::DoDataExchange(pDX);
  // Must come before the selection: attaching the control creates its rows, and a row can be
  // selected only once it exists.
  DDX_Control(pDX, IDC_UI_LIST, m_list);
  DDX_ListCtrlSelection(pDX, IDC_UI_LIST, m_nSelected, TRUE);
}

BOOL CStringsDialog::OnInitDialog() {
  BOOL r = CxDialog::OnInitDialog();
  SetWindowText(m_strTitle);
  // A virtual list stays in array order, so its row numbers remain valid as indexes into the
  // strings.
  if (m_bSort && !(m_list.GetStyle() & LVS_OWNERDATA)) ListCtrlSortByColumnText(&m_list, 0, TRUE, TRUE, FALSE, TRUE);
  return r;
}

void CStringsDialog::OnDblClk(NMHDR*, LRESULT* result) {
  // Posted rather than sent, so that the list finishes handling the double click before the dialog
  // closes.
  if (get_selected_item(&m_list) >= 0) PostMessage(WM_COMMAND, IDOK);
  if (result) *result = 0;
}

void CStringsDialog::OnDestroy() {
  // The parent is fetched before the base handles the message, while the dialog's window is still
  // whole.
  CWnd* parent = GetParent();
  CxDialog::OnDestroy();
  if (parent && parent->m_hWnd) parent->UpdateWindow();
}

// On entry chosen names the string to preselect, on success it receives the choice, and after
// Cancel it is unchanged.
BOOL ChooseStringDialog(CWnd* parent, const CStringArray& strings, LPCSTR title, CString& chosen, BOOL sort) {
  CStringsDialog dlg(strings, parent, sort);
  dlg.m_strTitle = title ? title : "";
  int pre = FindInStringArray(strings, chosen, 0, -1, TRUE, FALSE);
  // An unknown string falls back to the first entry, an empty array to -1.
  dlg.m_nSelected = pre >= 0 ? pre : (strings.GetSize() > 0 ? 0 : -1);
  if (dlg.DoModal() != IDOK) return FALSE;
  // OK can be pressed with no row selected, which gives -1; this counts as no choice and protects
  // the array access below.
  if (dlg.m_nSelected < 0 || dlg.m_nSelected >= strings.GetSize()) return FALSE;
  chosen = strings[dlg.m_nSelected];
  return TRUE;
}
