// listboxes.cpp - the push-button item painter and the button and check list boxes of the UI
// library (see listboxes.h).  CButtonListBox keeps a pressed item apart from the list box's
// own selection: only the pressed item looks pushed, and a click counts only when the button
// goes down and up on the same usable item.
#include "listboxes.h"

#include "pages.h"
#include "uihelpers.h"

namespace {
// Paints list items as push buttons and turns mouse and keyboard input into clicks on them.
// m_nPressed holds the item that looks pushed, or -1; DrawItem puts it in place of the list's own
// selected state before the common painter runs. Mouse, space bar and mnemonics end in
// OnClickItem, which shows the item's menu if it has one. Selecting through SetCurSel passes
// OnSetCurSel, which refuses unusable items. The check list box keeps its own enabled state and
// runs OnBeforeInput before it handles a key or click.
const UINT kMenuArrowBitmap = 0x7FE3;  // OBM_MNARROW

// The text without its prefix marks, as DrawState shows it ("&&" stays one "&").
CString StripPrefixes(LPCSTR text) {
  CString out;
  for (const char* p = text; *p; p++) {
    // The mark is skipped and the character after it copied, so "Save && E&xit" becomes "Save &
    // Exit". A lone mark at the end leaves the loop, or p++ would run past the terminating zero.
    if (*p == '&') {
      p++;
      if (!*p) break;
    }
    out += *p;
  }
  return out;
}

// Part nPart of a text split at "\n" (empty when there are fewer parts).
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

// Measures without the prefix marks, since they take no room when drawn. A text 40 wide centred in
// a rectangle 100 wide starts at left + 30 + 1; any other alignment starts at left + 4.
CPoint AlignTextPos(CDC* pDC, const CRect& rect, LPCSTR lpszText, int nAlign) {
  CSize size = pDC->GetTextExtent(StripPrefixes(lpszText ? lpszText : ""));
  CPoint pt;
  pt.x = nAlign == 1 ? rect.left + (rect.Width() - size.cx) / 2 + 1 : rect.left + 4;
  pt.y = rect.top + (rect.Height() - size.cy) / 2;
  return pt;
}

void DrawButtonItem(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, LPCSTR lpszText, COLORREF crPatch, CFont* pFont, int nAlign,
                    HBITMAP hBitmap) {
  int saved = pDC->SaveDC();
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  HWND hCtl = lpDIS->hwndItem;
  HWND hParent = hCtl ? ::GetParent(hCtl) : nullptr;
  // The parent may change the text colour set above, so the order matters; its brush is not used.
  // The font is selected afterwards, so one given by the caller wins over one the parent selects.
  if (hParent) ::SendMessageA(hParent, WM_CTLCOLORBTN, (WPARAM)pDC->m_hDC, (LPARAM)hCtl);
  if (pFont) pDC->SelectObject(pFont);
  CRect rect(lpDIS->rcItem);
  BOOL disabled = (lpDIS->itemState & ODS_DISABLED) != 0;
  if (lpDIS->itemAction != ODA_FOCUS) {
    UINT state = DFCS_BUTTONPUSH;
    if (disabled) state |= DFCS_INACTIVE;
    BOOL pushed = (lpDIS->itemState & ODS_SELECTED) != 0;
    if (pushed) state |= DFCS_PUSHED;
    CRect frame(rect);
    pDC->DrawFrameControl(frame, DFC_BUTTON, state);
    CRect content(rect);
    if (pushed) content.OffsetRect(1, 1);
    if (crPatch != CLR_NONE) {
      CRect patch(content);
      patch.DeflateRect(2, 2);
      pDC->FillSolidRect(patch, crPatch);
    }
    SIZE bm;
    if (hBitmap && GetBitmapSize(hBitmap, &bm)) {
      int x = content.right - 2 - bm.cx;
      int y = content.top + (content.Height() - bm.cy) / 2;
      DrawMonoBitmap(pDC, x, y, hBitmap, ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    }
    CString text;
    if (lpszText)
      text = lpszText;
    else if (hCtl)
      text = GetWindowTextStr(hCtl);
    text = FitTextToWidth(pDC, text, content.Width() - 4, 4);
    CPoint pt = AlignTextPos(pDC, content, text, nAlign);
    if (pDC->IsPrinting()) {
      CString plain = StripPrefixes(text);
      pDC->TextOut(pt.x, pt.y, plain, plain.GetLength());
    } else {
      ::DrawStateA(pDC->m_hDC, nullptr, nullptr, (LPARAM)(LPCSTR)text, (WPARAM)text.GetLength(), pt.x, pt.y, 0, 0,
                   DST_PREFIXTEXT | (disabled ? DSS_DISABLED : DSS_NORMAL));
    }
  }
  if ((lpDIS->itemState & ODS_FOCUS) && !disabled) {
    int side = rect.Width() < rect.Height() ? rect.Width() : rect.Height();
    int inset = side < 16 ? side / 4 : 3;
    CRect focus(rect);
    focus.DeflateRect(inset, inset);
    pDC->DrawFocusRect(focus);
  }
  pDC->RestoreDC(saved);
}

// ---------------------------------------------------------------------------------------------
// CButtonListBox

BEGIN_MESSAGE_MAP(CButtonListBox, CListBox)
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDOWN()
  ON_CONTROL_REFLECT(LBN_SETFOCUS, OnFocusChange)
  ON_CONTROL_REFLECT(LBN_KILLFOCUS, OnFocusChange)
  ON_WM_ERASEBKGND()
  ON_MESSAGE(LB_SETCURSEL, OnSetCurSel)
END_MESSAGE_MAP()

CButtonListBox::CButtonListBox()
    : m_nPressed(-1),
      m_nRightMargin(0),
      m_nBottomMargin(0),
      m_bMnemonics(TRUE),
      m_cxArrow(0),
      m_cyArrow(0),
      m_nLastResult(0),
      m_nTrackFlags(TPM_RIGHTBUTTON),
      m_nTextPart(-1),
      m_pItemFont(nullptr) {}

CButtonListBox::~CButtonListBox() {}

void CButtonListBox::LoadArrow() {
  if (m_bmpArrow.m_hObject) return;
  HBITMAP h = ::LoadBitmapA(nullptr, MAKEINTRESOURCEA(kMenuArrowBitmap));
  if (!h) return;
  m_bmpArrow.Attach(h);
  SIZE size;
  if (GetBitmapSize(h, &size)) {
    m_cxArrow = size.cx;
    m_cyArrow = size.cy;
  }
}

CString CButtonListBox::GetItemShownText(int nItem) {
  CString text;
  if (nItem < 0 || nItem >= GetCount()) return text;
  GetText(nItem, text);
  return m_nTextPart < 0 ? text : TextPart(text, m_nTextPart);
}

void CButtonListBox::RedrawItem(int nItem) {
  CRect r;
  if (nItem >= 0 && GetItemRect(nItem, &r) != LB_ERR) InvalidateRect(&r, FALSE);
}

void CButtonListBox::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  int item = (int)lpDIS->itemID;
  if (item < 0 || !IsItemVisible(item)) return;
  LoadArrow();
  DRAWITEMSTRUCT dis = *lpDIS;
  dis.rcItem.right -= m_nRightMargin;
  dis.rcItem.bottom -= m_nBottomMargin;
  if (!IsItemEnabled(item)) dis.itemState |= ODS_DISABLED;
  dis.itemState &= ~ODS_SELECTED;
  if (item == m_nPressed) dis.itemState |= ODS_SELECTED;
  BOOL menu = GetItemMenu(item) != nullptr || GetItemMenuId(item) != 0;
  CString text = GetItemShownText(item);
  DrawButtonItem(CDC::FromHandle(lpDIS->hDC), &dis, text, CLR_NONE, m_pItemFont, 1,
                 menu ? (HBITMAP)m_bmpArrow.m_hObject : nullptr);
}

// Shows a key press as a click: UpdateWindow paints the pushed and the released face at once, with
// a tenth of a second between them in which this thread handles no messages. m_nPressed is cleared
// before OnClickItem, whose menu runs its own message loop. Callers check first that the item is
// usable.
void CButtonListBox::PressItem(int nItem) {
  m_nPressed = nItem;
  RedrawItem(nItem);
  UpdateWindow();
  ::Sleep(100);
  m_nPressed = -1;
  RedrawItem(nItem);
  UpdateWindow();
  OnClickItem(nItem);
}

int CButtonListBox::OnClickItem(int nItem) {
  CRect r;
  if (GetItemRect(nItem, &r) == LB_ERR) return 0;
  CPoint pt(r.right - m_nRightMargin, r.top);
  ClientToScreen(&pt);
  // The list's own top-level window owns the popup: the application's main window may be
  // none or a hidden sheet, and the chosen command must reach the window showing the list.
  CWnd* pOwner = GetTopLevelParent();
  if (!pOwner) pOwner = this;
  int result = 0;
  if (UINT id = GetItemMenuId(nItem)) {
    CTitleMenu menu(id, 0);
    result = menu.TrackPopupMenu(pt.x, pt.y, pOwner, m_nTrackFlags);
  } else if (CMenu* pMenu = GetItemMenu(nItem)) {
    result = pMenu->TrackPopupMenu(m_nTrackFlags, pt.x, pt.y, pOwner);
  } else {
    return 0;
  }
  if (m_nTrackFlags & TPM_RETURNCMD) m_nLastResult = result;
  return result;
}

int CButtonListBox::SelectFirstUsable() {
  int n = GetCount();
  for (int i = 0; i < n; i++)
    if (IsItemUsable(i)) return SetCurSel(i);
  return -1;
}

int CButtonListBox::SelectLastUsable() {
  for (int i = GetCount() - 1; i >= 0; i--)
    if (IsItemUsable(i)) return SetCurSel(i);
  return -1;
}

// Answers in the terms of WM_VKEYTOITEM: -2 means the key is dealt with and the list box does
// nothing more, -1 leaves it to the list box. The caret item comes in as nIndex, and the searches
// skip unusable items.
int CButtonListBox::VKeyToItem(UINT nKey, UINT nIndex) {
  int cur = (int)nIndex;
  int count = GetCount();
  auto selectFrom = [&](int from, int step) {
    for (int i = from; i >= 0 && i < count; i += step)
      if (IsItemUsable(i)) {
        SetCurSel(i);
        return TRUE;
      }
    return FALSE;
  };
  switch (nKey) {
    case VK_BACK:
    case VK_UP:
      selectFrom(cur - 1, -1);
      return -2;
    case VK_TAB:
    case VK_DOWN:
      selectFrom(cur + 1, 1);
      return -2;
    case VK_SPACE:
      if (cur >= 0 && cur < count && IsItemUsable(cur)) PressItem(cur);
      return -2;
    case VK_PRIOR:
    case VK_HOME:
      SelectFirstUsable();
      return -2;
    case VK_NEXT:
    case VK_END:
      SelectLastUsable();
      return -2;
    case VK_LEFT:
    case VK_RIGHT: {
      CRect client;
      GetClientRect(&client);
      int h = GetItemHeight(0);
      // A client height of 100 and items of 20 make a page of 5. From item 7 of 10, right would
      // land on 12, so the search starts at 8 instead. A height that is not above 0 counts as a
      // page of one item.
      int page = h > 0 ? client.Height() / h : 1;
      if (page < 1) page = 1;
      if (nKey == VK_LEFT) {
        int target = cur - page;
        if (target < 0) target = cur - 1;
        selectFrom(target, -1);
      } else {
        int target = cur + page;
        if (target >= count) target = cur + 1;
        if (!selectFrom(target, 1)) SelectLastUsable();
      }
      return -2;
    }
    default:
      break;
  }
  // The key codes of letters equal their capitals, while digits fail the upper-case test. With the
  // text in capitals too, X finds "&X" in "E&xit"; the first usable item that matches is selected
  // and pressed.
  if (m_bMnemonics && ::IsCharAlphaNumericA((char)nKey) && ::IsCharUpperA((char)nKey)) {
    char mark[3] = {'&', (char)nKey, 0};
    for (int i = 0; i < count; i++) {
      if (!IsItemUsable(i)) continue;
      CString text = GetItemShownText(i);
      text.MakeUpper();
      if (text.Find(mark) >= 0) {
        SetCurSel(i);
        PressItem(i);
        return -2;
      }
    }
  }
  return -1;
}

int CButtonListBox::ItemFromPoint(int x, int y) {
  BOOL outside;
  int item = (int)CListBox::ItemFromPoint(CPoint(x, y), outside);
  if (outside) return -1;
  CRect r;
  // The base class reports the nearest item even for a point in the empty space below the last
  // one, with outside still FALSE, so the item's rectangle decides.
  if (GetItemRect(item, &r) == LB_ERR || !r.PtInRect(CPoint(x, y))) return -1;
  return item;
}

void CButtonListBox::OnLButtonDown(UINT, CPoint point) {
  int item = ItemFromPoint(point.x, point.y);
  CRect r;
  if (item >= 0 && IsItemUsable(item) && GetItemRect(item, &r) != LB_ERR && point.x < r.right - m_nRightMargin) {
    // Set before Default, so that painting done while the list box handles the click already shows
    // the item pushed. In the other branch the list box never sees the click and keeps its
    // selection, so the focus is set by hand.
    m_nPressed = item;
    Default();
  } else {
    m_nPressed = -1;
    SetFocus();
  }
}

void CButtonListBox::OnLButtonUp(UINT, CPoint point) {
  // Default goes first, so the list box has finished with the mouse before a menu opens. Down on
  // item 2 and up on item 3 repaints 2 released and clicks nothing.
  Default();
  int pressed = m_nPressed;
  if (pressed < 0) return;
  m_nPressed = -1;
  RedrawItem(pressed);
  if (ItemFromPoint(point.x, point.y) == pressed) OnClickItem(pressed);
}

void CButtonListBox::OnFocusChange() { RedrawItem(GetCaretIndex()); }

BOOL CButtonListBox::OnEraseBkgnd(CDC* pDC) {
  CFont* pOld = m_pItemFont ? pDC->SelectObject(m_pItemFont) : nullptr;
  HBRUSH brush = nullptr;
  if (CWnd* pParent = GetParent())
    brush = (HBRUSH)pParent->SendMessage(WM_CTLCOLORSTATIC, (WPARAM)pDC->m_hDC, (LPARAM)m_hWnd);
  CRect client;
  GetClientRect(&client);
  ::FillRect(pDC->m_hDC, &client, brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
  if (pOld) pDC->SelectObject(pOld);
  return TRUE;
}

LRESULT CButtonListBox::OnSetCurSel(WPARAM wParam, LPARAM lParam) {
  int item = (int)wParam;
  if (item != -1 && (item < 0 || item >= GetCount() || !IsItemUsable(item))) return LB_ERR;
  // Goes to the list box's own procedure; SetCurSel here would come back to this handler. An index
  // of -1 is let through to clear the selection.
  return DefWindowProc(LB_SETCURSEL, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// CxCheckListBox

BEGIN_MESSAGE_MAP(CxCheckListBox, CCheckListBox)
  ON_WM_ENABLE()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

void CxCheckListBox::OnEnable(BOOL bEnable) {
  // In scrollable mode WS_DISABLED is removed again right away, and then this member alone tells
  // that the list is disabled.
  m_bEnabled = bEnable;
  if (m_bScrollableWhenDisabled) {
    // Disabled in name only: the window keeps taking the wheel and the scroll bar.
    if (!bEnable) ModifyStyle(WS_DISABLED, 0);
    Invalidate();
    return;
  }
  Default();
}

BOOL CxCheckListBox::EnableWindow(BOOL bEnable) {
  BOOL wasDisabled = !m_bEnabled;
  // Here the list is disabled in m_bEnabled only. Windows sees an enabled window and would send no
  // WM_ENABLE, so it is sent by hand to make OnEnable update the state and repaint.
  if (bEnable && !m_bEnabled && !(GetStyle() & WS_DISABLED)) {
    SendMessage(WM_ENABLE, TRUE);
    return wasDisabled;
  }
  CWnd::EnableWindow(bEnable);
  return wasDisabled;
}

CPoint CxCheckListBox::ToCheckBox(CPoint point) {
  if (!m_bClickAnywhere) return point;
  BOOL outside;
  int item = (int)ItemFromPoint(point, outside);
  CRect r;
  // Moves a click anywhere in the item to its left edge, where the check box is, so the base class
  // takes it as a click on the box: x 90 in an item starting at 0 becomes 1.
  if (!outside && GetItemRect(item, &r) != LB_ERR) point.x = r.left + 1;
  return point;
}

void CxCheckListBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  OnBeforeInput();
  if (ChecksLive())
    CCheckListBox::OnKeyDown(nChar, nRepCnt, nFlags);
  else
    Default();
}

void CxCheckListBox::OnLButtonDown(UINT nFlags, CPoint point) {
  point = ToCheckBox(point);
  OnBeforeInput();
  // Default runs the message with its original point, not the moved one, so when checks are not
  // live the list box still selects and scrolls but CCheckListBox toggles nothing.
  if (ChecksLive())
    CCheckListBox::OnLButtonDown(nFlags, point);
  else
    Default();
}

void CxCheckListBox::OnLButtonDblClk(UINT nFlags, CPoint point) {
  point = ToCheckBox(point);
  OnBeforeInput();
  if (ChecksLive())
    CCheckListBox::OnLButtonDblClk(nFlags, point);
  else
    Default();
}
