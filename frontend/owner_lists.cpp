// owner_lists.cpp - the numbered check list and the link list of the frontend (see
// owner_lists.h).
#include "owner_lists.h"

#include <shellapi.h>

#include "uihelpers.h"

namespace {
// Room in pixels left of a link's text for the arrow. GetTextRect and DrawItem both shift by it,
// so the area that reacts to the mouse starts where the text is drawn.
const int kLinkIndent = 10;

// Entry texts hold several parts separated by line feeds, counted from 0. For "a\nb", part 0 is
// "a", part 1 is "b" and part 2 is empty, because the second search finds no further line feed.
CString TextPart(const CString& text, int nPart) {
  int start = 0;
  for (int i = 0; i < nPart; i++) {
    int nl = text.Find('\n', start);
    if (nl < 0) return "";
    start = nl + 1;
  }
  int end = text.Find('\n', start);
  return end < 0 ? text.Mid(start) : text.Mid(start, end - start);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// CCheckListBoxEx

BEGIN_MESSAGE_MAP(CCheckListBoxEx, CCheckListBox)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
END_MESSAGE_MAP()

void CCheckListBoxEx::PreSubclassWindow() {
  SetItemHeight(0, 25);
  SetCurSel(0);
  CCheckListBox::PreSubclassWindow();
}

CString CCheckListBoxEx::GetItemPart(int nIndex, int nPart) {
  CString text;
  if (nIndex < 0 || nIndex >= GetCount()) return text;
  GetText(nIndex, text);
  return TextPart(text, nPart);
}

// A list box can't change a string in place, so the entry is deleted and inserted again at the
// same index. The new entry doesn't inherit the old one's check mark or selection. Returns the
// index, or LB_ERR for an index out of range.
int CCheckListBoxEx::SetItemText(int nIndex, LPCSTR lpszText) {
  if (nIndex < 0 || nIndex >= GetCount()) return LB_ERR;
  DeleteString((UINT)nIndex);
  return InsertString(nIndex, lpszText ? lpszText : "");
}

// The number shown counts from 1: index 0 with first part "Copy" gives "1  Copy", and with an
// empty first part just "1".
CString CCheckListBoxEx::GetItemLabel(int nIndex) {
  CString label;
  label.Format("%d", nIndex + 1);
  CString first = GetItemPart(nIndex, 0);
  if (!first.IsEmpty()) label += "  " + first;
  return label;
}

void CCheckListBoxEx::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  int index = (int)lpDIS->itemID;
  // Windows sends item -1 when an empty list box has to show its focus.
  if (index < 0) return;
  DRAWITEMSTRUCT dis = *lpDIS;
  // A list box entry stays selected after the click, but it should look pushed only while the
  // button or Space is down. The change goes into a copy, so the fill below still covers the full,
  // unshrunk rectangle.
  if (!m_bPressed) dis.itemState &= ~ODS_SELECTED;
  ::InflateRect(&dis.rcItem, -2, -2);
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  // The gap around the button is the list's own background.
  pDC->FillSolidRect(&lpDIS->rcItem, ::GetSysColor(COLOR_WINDOW));
  DrawButtonItem(pDC, &dis, GetItemLabel(index), CLR_NONE, nullptr, 0);
}

int CCheckListBoxEx::EntryFromPoint(CPoint point, BOOL& bOnCheck) { return CheckFromPoint(point, bOnCheck); }

void CCheckListBoxEx::RedrawEntry(int nIndex) {
  CRect r;
  if (nIndex >= 0 && GetItemRect(nIndex, &r) != LB_ERR) InvalidateRect(&r, FALSE);
}

void CCheckListBoxEx::OnLButtonDown(UINT nFlags, CPoint point) {
  BOOL onCheck;
  int index = EntryFromPoint(point, onCheck);
  // Set before the base class handles the click, so that drawing it causes already shows the
  // pushed look. A click on the check box itself doesn't push the entry.
  if (index >= 0 && !onCheck) m_bPressed = TRUE;
  CCheckListBox::OnLButtonDown(nFlags, point);
  RedrawEntry(index);
}

void CCheckListBoxEx::OnLButtonUp(UINT, CPoint point) {
  // The flag is remembered and cleared before the list box handles the release, so redrawing shows
  // the entry raised again. Only a press that began outside a check box leads to an activation.
  BOOL wasPressed = m_bPressed;
  m_bPressed = FALSE;
  Default();
  BOOL onCheck;
  int index = EntryFromPoint(point, onCheck);
  if (wasPressed && index >= 0 && !onCheck) OnItemActivated(index);
  Invalidate(FALSE);
}

void CCheckListBoxEx::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_SPACE) m_bPressed = TRUE;  // the entry looks pushed while Space is held
  CCheckListBox::OnKeyDown(nChar, nRepCnt, nFlags);
  RedrawEntry(GetCaretIndex());
}

void CCheckListBoxEx::OnKeyUp(UINT nChar, UINT, UINT) {
  m_bPressed = FALSE;
  Default();
  int caret = GetCaretIndex();
  // The base class toggled the check when Space went down, so a check of 1 means this key press
  // turned it on. The entry is then activated, and a result of 0 takes the check back; turning a
  // check off activates nothing.
  if (nChar == VK_SPACE && caret >= 0 && GetCheck(caret) == 1) {
    if (OnItemActivated(caret) == 0) SetCheck(caret, 0);
  }
  RedrawEntry(caret);
}

// ---------------------------------------------------------------------------------------------
// CLinkListBox

BEGIN_MESSAGE_MAP(CLinkListBox, CButtonListBox)
  ON_WM_CONTEXTMENU()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CLinkListBox::CLinkListBox(int* pVisited) : m_pVisited(pVisited), m_bToolTips(TRUE), m_bIndent(TRUE) {
  // No entry counts as pressed before a button goes down on it, so a release alone opens
  // nothing.
  m_nPressed = -1;
  m_nRightMargin = kLinkIndent;
  m_bMnemonics = FALSE;
}

CLinkListBox::~CLinkListBox() {}

CString CLinkListBox::GetItemText(int nIndex, int nPart) {
  CString text;
  if (nIndex < 0 || nIndex >= GetCount()) return text;
  CListBox::GetText(nIndex, text);
  return TextPart(text, nPart);
}

// With "readme.txt\nRead me" the list shows "Read me" and OpenItem opens "readme.txt"; without a
// title the target itself is shown.
CString CLinkListBox::GetShownText(int nIndex) {
  CString title = GetItemText(nIndex, 1);
  return title.IsEmpty() ? GetItemText(nIndex, 0) : title;
}

CFont* CLinkListBox::GetEntryFont(int nIndex) {
  CFont* base = GetFont();
  if (!IsLink(nIndex)) return base;
  // Made once, from the list's font at the time a link first needs it, and then shared by all
  // links.
  if (!m_fontUnderline.m_hObject) {
    LOGFONTA lf;
    memset(&lf, 0, sizeof(lf));
    HFONT h = base ? (HFONT)base->m_hObject : (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
    ::GetObjectA(h, sizeof(lf), &lf);
    lf.lfUnderline = TRUE;
    m_fontUnderline.CreateFontIndirect(&lf);
  }
  return &m_fontUnderline;
}

// Covers only the text, not the whole row; hit testing and tool tips both rely on it. An invalid
// index gives an empty rectangle, which contains no point.
CRect CLinkListBox::GetTextRect(int nIndex) {
  CRect r;
  if (CListBox::GetItemRect(nIndex, &r) == LB_ERR) return CRect(0, 0, 0, 0);
  CClientDC dc(this);
  CFont* old = dc.SelectObject(GetEntryFont(nIndex));
  CString text = FitTextToWidth(&dc, GetShownText(nIndex), r.Width());
  CSize size = dc.GetTextExtent(text);
  dc.SelectObject(old);
  CRect t;
  t.left = r.left + (IsLink(nIndex) && m_bIndent ? kLinkIndent : 0);
  t.right = t.left + size.cx;
  t.top = r.top;
  t.bottom = r.top + size.cy + 1;
  if (t.bottom > r.bottom) t.bottom = r.bottom;
  return t;
}

int CLinkListBox::AddLink(LPCSTR lpszText, DWORD_PTR dwData) {
  int index = AddString(lpszText ? lpszText : "");
  if (index < 0) return index;
  SetItemData(index, dwData);
  if (dwData && m_bToolTips && m_toolTip.m_hWnd) {
    CRect r = GetTextRect(index);
    CString target = GetItemText(index, 0);
    // A tool with a rectangle needs a non-zero id, hence the count plus one. The tip shows the
    // target, which a title would otherwise hide.
    m_toolTip.AddTool(this, target, &r, (UINT_PTR)m_toolTip.GetToolCount() + 1);
  }
  return index;
}

void CLinkListBox::ResetContent() {
  CListBox::ResetContent();
  if (m_bToolTips && m_toolTip.m_hWnd) {
    // Deleting a tool moves the rest down, so the loop asks for tool 0 until none is left.
    // Otherwise old tips would linger over new entries.
    TOOLINFOA ti;
    memset(&ti, 0, sizeof(ti));
    ti.cbSize = sizeof(ti);
    while (m_toolTip.SendMessage(TTM_ENUMTOOLSA, 0, (LPARAM)&ti)) m_toolTip.SendMessage(TTM_DELTOOLA, 0, (LPARAM)&ti);
  }
}

BOOL CLinkListBox::OpenItem(int nIndex) {
  if (!IsLink(nIndex)) return FALSE;
  CString target = GetItemText(nIndex, 0);
  if (target.IsEmpty()) return FALSE;
  HINSTANCE r = ::ShellExecuteA(m_hWnd, nullptr, target, nullptr, nullptr, SW_SHOW);
  // ShellExecute reports success by a value above 32. Only then is the entry marked visited, so
  // the caller's array needs an element for every entry that can be opened.
  if ((INT_PTR)r <= 32) return FALSE;
  if (m_pVisited) m_pVisited[nIndex] = 1;
  RedrawItem(nIndex);
  return TRUE;
}

int CLinkListBox::ItemFromPoint(int x, int y) {
  int item = CButtonListBox::ItemFromPoint(x, y);
  if (item < 0 || !GetTextRect(item).PtInRect(CPoint(x, y))) return -1;
  return item;
}

void CLinkListBox::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  int index = (int)lpDIS->itemID;
  if (index < 0 || !IsItemVisible(index)) return;
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  HBRUSH brush = nullptr;
  // The parent is asked for its static control background, so the list blends into it; without a
  // brush the button face colour is used.
  if (CWnd* parent = GetParent())
    brush = (HBRUSH)parent->SendMessage(WM_CTLCOLORSTATIC, (WPARAM)lpDIS->hDC, (LPARAM)m_hWnd);
  ::FillRect(lpDIS->hDC, &lpDIS->rcItem, brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
  DRAWITEMSTRUCT dis = *lpDIS;
  dis.rcItem.bottom -= m_nBottomMargin;
  if (IsLink(index)) {
    LoadArrow();
    if (m_bmpArrow.m_hObject)
      DrawMonoBitmap(pDC, dis.rcItem.left, dis.rcItem.top + (dis.rcItem.bottom - dis.rcItem.top - m_cyArrow) / 2,
                     (HBITMAP)m_bmpArrow.m_hObject, ::GetSysColor(COLOR_BTNTEXT));
    if (m_bIndent) dis.rcItem.left += kLinkIndent;
  }
  DrawLinkItem(pDC, &dis);
}

void CLinkListBox::DrawLinkItem(CDC* pDC, LPDRAWITEMSTRUCT lpDIS) {
  int index = (int)lpDIS->itemID;
  // The parent may change the device context in the next message, and the font and colours change
  // below; RestoreDC undoes all of it. The link colour is set after that message so that it wins.
  int saved = pDC->SaveDC();
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_CTLCOLORBTN, (WPARAM)pDC->m_hDC, (LPARAM)m_hWnd);
  pDC->SetBkMode(TRANSPARENT);
  BOOL link = IsLink(index);
  pDC->SelectObject(GetEntryFont(index));
  if (link) pDC->SetTextColor(m_pVisited && m_pVisited[index] ? LINK_COLOUR_VISITED : LINK_COLOUR_UNVISITED);
  CRect r(lpDIS->rcItem);
  CString text = FitTextToWidth(pDC, GetShownText(index), r.Width());
  ::DrawStateA(pDC->m_hDC, nullptr, nullptr, (LPARAM)(LPCSTR)text, (WPARAM)text.GetLength(), r.left, r.top + 1, 0, 0,
               DST_TEXT | DSS_NORMAL);
  if ((lpDIS->itemState & ODS_FOCUS) && link) {
    CSize size = pDC->GetTextExtent(text);
    CRect focus(r.left - 1, r.top, r.left + size.cx + 1, r.top + size.cy + 2);
    pDC->DrawFocusRect(focus);
  }
  pDC->RestoreDC(saved);
}

void CLinkListBox::PreSubclassWindow() {
  if (m_bToolTips && !m_toolTip.m_hWnd && m_toolTip.Create(this)) m_toolTip.Activate(TRUE);
  CButtonListBox::PreSubclassWindow();
}

BOOL CLinkListBox::PreTranslateMessage(MSG* pMsg) {
  // The tip control sees mouse messages only if they are relayed to it.
  if (m_bToolTips && m_toolTip.m_hWnd) m_toolTip.RelayEvent(pMsg);
  return CButtonListBox::PreTranslateMessage(pMsg);
}

void CLinkListBox::OnContextMenu(CWnd*, CPoint point) {
  ScreenToClient(&point);
  // A right click beside the texts yields -1, which clears the selection.
  SetCurSel(ItemFromPoint(point.x, point.y));
}

BOOL CLinkListBox::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  int item = ItemFromPoint(pt.x, pt.y);
  if (item >= 0 && IsLink(item) && !GetItemText(item, 0).IsEmpty()) {
    if (HCURSOR hand = LoadHandCursor()) {
      ::SetCursor(hand);
      return TRUE;
    }
  }
  return CButtonListBox::OnSetCursor(pWnd, nHitTest, message);
}
