// afx_ctrl.cpp - the standard controls: creation, the owner-draw messages reflected back to
// the control object (DrawItem, MeasureItem, CompareItem, DeleteItem, VKeyToItem), string
// access helpers, and CCheckListBox (an owner-drawn list box with a check box per item).
#include "afxwin.h"

// Creates the standard Windows controls and routes owner-draw messages, which Windows sends to the
// parent, back to the control object through OnChildNotify and its virtual functions.
// CCheckListBox builds on this by storing a heap record behind each item, holding the check state,
// the enabled flag and the caller's own data. Its message map intercepts the list box messages
// that add items or touch item data, so outside code sees only the caller's value while the class
// reads the record through DefWindowProc. Mouse and keyboard input change the record, repaint the
// row and notify the parent with CLBN_CHKCHANGE.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}
BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}
BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  if (pResult) *pResult = TRUE;
  return TRUE;
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  // A reflected entry in the message map wins over the virtual function.
  if (CWnd::OnChildNotify(message, wParam, lParam, pResult)) return TRUE;
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  if (pResult) *pResult = TRUE;
  return TRUE;
}

// Works in two passes. The first offers the owner-draw and key messages to the base class, so a
// reflected handler can take them, and sends all others straight there. The second runs the
// virtual function for those nobody took.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      if (CWnd::OnChildNotify(message, wParam, lParam, pResult)) return TRUE;
      break;
    default:
      return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  }
  // The functions without a result answer TRUE. Comparison and key handling replace it, since
  // Windows uses their number as a sort order or as the item to select.
  LRESULT r = TRUE;
  switch (message) {
    case WM_DRAWITEM: DrawItem((LPDRAWITEMSTRUCT)lParam); break;
    case WM_MEASUREITEM: MeasureItem((LPMEASUREITEMSTRUCT)lParam); break;
    case WM_COMPAREITEM: r = CompareItem((LPCOMPAREITEMSTRUCT)lParam); break;
    case WM_DELETEITEM: DeleteItem((LPDELETEITEMSTRUCT)lParam); break;
    // For the key messages the low word of wParam is the key and the high word the caret position.
    case WM_VKEYTOITEM: r = VKeyToItem(LOWORD(wParam), HIWORD(wParam)); break;
    case WM_CHARTOITEM: r = CharToItem(LOWORD(wParam), HIWORD(wParam)); break;
  }
  if (pResult) *pResult = r;
  return TRUE;
}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
      if (CWnd::OnChildNotify(message, wParam, lParam, pResult)) return TRUE;
      break;
    default:
      return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  }
  LRESULT r = TRUE;
  switch (message) {
    case WM_DRAWITEM: DrawItem((LPDRAWITEMSTRUCT)lParam); break;
    case WM_MEASUREITEM: MeasureItem((LPMEASUREITEMSTRUCT)lParam); break;
    case WM_COMPAREITEM: r = CompareItem((LPCOMPAREITEMSTRUCT)lParam); break;
    case WM_DELETEITEM: DeleteItem((LPDELETEITEMSTRUCT)lParam); break;
  }
  if (pResult) *pResult = r;
  return TRUE;
}

void CListBox::GetText(int nIndex, CString& rString) const {
  int n = GetTextLen(nIndex);
  // A bad index gives a negative length, and the caller's string is emptied so that no old text
  // remains.
  if (n < 0) {
    rString.Empty();
    return;
  }
  LPSTR p = rString.GetBuffer(n);
  int got = GetText(nIndex, p);
  // The length comes from what was actually copied, and a failed copy again gives an empty string.
  rString.ReleaseBuffer(got < 0 ? 0 : got);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
  int n = GetLBTextLen(nIndex);
  if (n < 0) {
    rString.Empty();
    return;
  }
  LPSTR p = rString.GetBuffer(n);
  int got = GetLBText(nIndex, p);
  rString.ReleaseBuffer(got < 0 ? 0 : got);
}

// ---------------------------------------------------------------------------------------------
// CCheckListBox: each item's data is a small record holding the check state, the enabled
// flag and the caller's own item data (which LB_GETITEMDATA/LB_SETITEMDATA keep showing).

namespace {
// One record per item, allocated when the item is added or on first need, and freed in DeleteItem.
// nCheck is 0 for clear, 1 for checked and 2 for the third state.
struct CheckData {
  int nCheck;
  BOOL bEnabled;
  DWORD_PTR dwUserData;
};
}  // namespace

// Any LB_ADDSTRING or LB_GETITEMDATA sent to the window lands in these handlers, including those
// from wrapper methods and outside code. Code in this class that needs the record itself must
// therefore call DefWindowProc.
BEGIN_MESSAGE_MAP(CCheckListBox, CListBox)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_KEYDOWN()
  ON_MESSAGE(LB_ADDSTRING, OnLBAddString)
  ON_MESSAGE(LB_INSERTSTRING, OnLBInsertString)
  ON_MESSAGE(LB_GETITEMDATA, OnLBGetItemData)
  ON_MESSAGE(LB_SETITEMDATA, OnLBSetItemData)
  ON_MESSAGE(LB_FINDSTRINGEXACT, OnLBFindStringExact)
END_MESSAGE_MAP()

CCheckListBox::CCheckListBox() : m_nStyle(BS_AUTOCHECKBOX) {}

BOOL CCheckListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CListBox::Create(dwStyle | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, rect, pParentWnd, nID);
}

BOOL CCheckListBox::PreCreateWindow(CREATESTRUCTA& cs) {
  // The styles are forced here as well as in Create, so windows made through another creation call
  // get them too. LBS_HASSTRINGS makes the list box keep the texts, which DrawItem reads back.
  cs.style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
  return CListBox::PreCreateWindow(cs);
}

void CCheckListBox::PreSubclassWindow() {}

// Reads the raw item data (our record) past our own LB_GETITEMDATA handler.
static CheckData* RawCheckData(CCheckListBox* self, int nIndex) {
  LRESULT r = self->DefWindowProc(LB_GETITEMDATA, (WPARAM)nIndex, 0);
  // Null covers both a bad index and an item without a record, so callers that need to tell them
  // apart must check the index themselves.
  if (r == LB_ERR || r == 0) return nullptr;
  return (CheckData*)r;
}

// Returns the item's record, making a clear and enabled one if it has none. Use it before writing;
// the getters use RawCheckData and allocate nothing.
static CheckData* EnsureCheckData(CCheckListBox* self, int nIndex) {
  CheckData* p = RawCheckData(self, nIndex);
  if (!p) {
    // Without this range check a record would be allocated for an item that does not exist, and
    // nothing would ever free it.
    if (nIndex < 0 || nIndex >= self->GetCount()) return nullptr;
    p = new CheckData{0, TRUE, 0};
    self->DefWindowProc(LB_SETITEMDATA, (WPARAM)nIndex, (LPARAM)p);
  }
  return p;
}

void CCheckListBox::SetCheck(int nIndex, int nCheck) {
  if (CheckData* p = EnsureCheckData(this, nIndex)) {
    p->nCheck = nCheck;
    InvalidateCheck(nIndex);
  }
}

int CCheckListBox::GetCheck(int nIndex) {
  CheckData* p = RawCheckData(this, nIndex);
  // An item with no record counts as unchecked, just as IsEnabled counts it as enabled.
  return p ? p->nCheck : 0;
}

void CCheckListBox::Enable(int nIndex, BOOL bEnabled) {
  if (CheckData* p = EnsureCheckData(this, nIndex)) {
    p->bEnabled = bEnabled;
    CRect r;
    GetItemRect(nIndex, &r);
    InvalidateRect(&r);
  }
}

BOOL CCheckListBox::IsEnabled(int nIndex) {
  CheckData* p = RawCheckData(this, nIndex);
  return p ? p->bEnabled : TRUE;
}

void CCheckListBox::InvalidateCheck(int nIndex) {
  CRect r;
  // The background is not erased, because drawing fills the box area and the text area itself;
  // erasing first would only flicker.
  if (GetItemRect(nIndex, &r) != LB_ERR) InvalidateRect(&r, FALSE);
}

CRect CCheckListBox::OnGetCheckPosition(CRect, CRect rectCheckBox) { return rectCheckBox; }

int CCheckListBox::CalcMinimumItemHeight() {
  CClientDC dc(this);
  // A fresh DC holds the system font, so the control's own font must be selected before measuring.
  // The old one goes back before the DC is released.
  CFont* pOld = dc.SelectObject(GetFont());
  TEXTMETRICA tm;
  dc.GetTextMetrics(&tm);
  dc.SelectObject(pOld);
  // The row is never lower than 13 pixels: a font of height 11 gives 13, and one of height 16
  // gives 16.
  return tm.tmHeight > 13 ? (int)tm.tmHeight : 13;
}

void CCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  lpMeasureItemStruct->itemHeight = (UINT)CalcMinimumItemHeight();
}

// Draws the check box of a row itself and hands the rest of the row (the text area), with
// the caller's own item data, to the virtual DrawItem, so an override paints only the text
// and keeps the box.
void CCheckListBox::PreDrawItem(LPDRAWITEMSTRUCT lpDIS) {
  // Windows sends item -1 to draw the focus of an empty list. There is no record or box then, so
  // the structure passes on unchanged.
  if ((int)lpDIS->itemID < 0) {
    DrawItem(lpDIS);
    return;
  }
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  CRect rcItem(lpDIS->rcItem);
  // The box area is a square as wide as the row is high. For a 16-pixel row the box spans left + 1
  // to left + 15, and the text begins at left + 17.
  int cx = rcItem.Height();
  CRect rcCheck(rcItem.left + 1, rcItem.top + 1, rcItem.left + cx - 1, rcItem.bottom - 1);
  rcCheck = OnGetCheckPosition(rcItem, rcCheck);
  CheckData* p = RawCheckData(this, (int)lpDIS->itemID);
  // A change of focus alone does not alter the box, so only the text part is redrawn in that case.
  if (lpDIS->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    int nCheck = p ? p->nCheck : 0;
    // A disabled control greys every box, whatever the records say.
    BOOL bEnabled = (p ? p->bEnabled : TRUE) && IsWindowEnabled();
    CRect rcBox(rcItem.left, rcItem.top, rcCheck.right + 2, rcItem.bottom);
    pDC->FillSolidRect(rcBox, ::GetSysColor(COLOR_WINDOW));
    UINT state = DFCS_BUTTONCHECK;
    if (m_nStyle == BS_AUTORADIOBUTTON || m_nStyle == BS_RADIOBUTTON) state = DFCS_BUTTONRADIO;
    if (nCheck == 1) state |= DFCS_CHECKED;
    if (nCheck == 2) state |= DFCS_CHECKED | DFCS_BUTTON3STATE;
    if (!bEnabled) state |= DFCS_INACTIVE;
    pDC->DrawFrameControl(rcCheck, DFC_BUTTON, state | DFCS_FLAT);
  }
  // A copy is changed, so the structure Windows passed keeps its full rectangle and raw item data.
  // The override gets the caller's value in itemData, never the pointer to the record.
  DRAWITEMSTRUCT text = *lpDIS;
  text.rcItem.left = rcCheck.right + 2;
  text.itemData = p ? p->dwUserData : 0;
  DrawItem(&text);
}

// The text area of a row: the item's text in the selection colours, grey when disabled.
void CCheckListBox::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  if ((int)lpDIS->itemID < 0) return;
  CDC* pDC = CDC::FromHandle(lpDIS->hDC);
  CRect rcText(lpDIS->rcItem);
  BOOL bEnabled = IsEnabled((int)lpDIS->itemID) && IsWindowEnabled();
  BOOL bSel = (lpDIS->itemState & ODS_SELECTED) != 0;
  COLORREF bk = bSel ? ::GetSysColor(COLOR_HIGHLIGHT) : ::GetSysColor(COLOR_WINDOW);
  COLORREF fg = !bEnabled ? ::GetSysColor(COLOR_GRAYTEXT)
                          : (bSel ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : ::GetSysColor(COLOR_WINDOWTEXT));
  pDC->FillSolidRect(rcText, bk);
  CString text;
  GetText((int)lpDIS->itemID, text);
  // The DC belongs to the sender of the message, so text colour and background mode are saved here
  // and put back after drawing.
  COLORREF oldFg = pDC->SetTextColor(fg);
  int oldMode = pDC->SetBkMode(TRANSPARENT);
  CRect rcDraw(rcText);
  rcDraw.left += 1;
  // DT_NOPREFIX prints an ampersand in the item as it is, where it would otherwise underline the
  // next letter.
  pDC->DrawText(text, rcDraw, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  pDC->SetTextColor(oldFg);
  pDC->SetBkMode(oldMode);
  if (lpDIS->itemState & ODS_FOCUS) pDC->DrawFocusRect(rcText);
}

// The message carries the raw item data, which is the record, or null for an item that never got
// one; deleting null does nothing. An override that does not reach this line leaves the record
// allocated.
void CCheckListBox::DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) {
  delete (CheckData*)lpDeleteItemStruct->itemData;
}

BOOL CCheckListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    // This calls CWnd directly, skipping CListBox, whose version would run DrawItem at once and
    // leave out the check box.
    if (CWnd::OnChildNotify(message, wParam, lParam, pResult)) return TRUE;
    PreDrawItem((LPDRAWITEMSTRUCT)lParam);
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  if (message == WM_DELETEITEM) {
    // The record is ours; the caller's DeleteItem sees its own data.
    LPDELETEITEMSTRUCT p = (LPDELETEITEMSTRUCT)lParam;
    CheckData* cd = (CheckData*)p->itemData;
    DeleteItem(p);
    (void)cd;
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CListBox::OnChildNotify(message, wParam, lParam, pResult);
}

int CCheckListBox::CheckFromPoint(CPoint point, BOOL& bInCheck) {
  bInCheck = FALSE;
  BOOL bOutside;
  int nIndex = (int)ItemFromPoint(point, bOutside);
  // A point outside the client area still yields the nearest item, so the flag is needed to reject
  // it.
  if (bOutside) return -1;
  CRect rcItem;
  GetItemRect(nIndex, &rcItem);
  // The click area is the full square at the left of the row, a pixel larger on each side than the
  // drawn box. It passes through the same OnGetCheckPosition as the drawing, so an override moves
  // both together.
  CRect rcCheck(rcItem.left, rcItem.top, rcItem.left + rcItem.Height(), rcItem.bottom);
  rcCheck = OnGetCheckPosition(rcItem, rcCheck);
  bInCheck = rcCheck.PtInRect(point);
  return nIndex;
}

void CCheckListBox::SetSelectionCheck(int nCheck) {
  int n = GetCurSel();
  // GetCurSel is negative when nothing is selected, and a disabled item keeps its state and sends
  // no notification.
  if (n >= 0 && IsEnabled(n)) {
    // The state is set before the parent is told, because SendMessage runs the parent's handler at
    // once and it may call GetCheck.
    SetCheck(n, nCheck);
    CWnd* pParent = GetParent();
    if (pParent) pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE), (LPARAM)m_hWnd);
  }
}

void CCheckListBox::OnLButtonDown(UINT nFlags, CPoint point) {
  SetFocus();
  BOOL bInCheck;
  int nIndex = CheckFromPoint(point, bInCheck);
  if (nIndex >= 0 && bInCheck && IsEnabled(nIndex)) {
    int nCheck = GetCheck(nIndex);
    // With three states the value runs 0, 1, 2 and back to 0. Otherwise any nonzero state becomes
    // 0 and zero becomes 1.
    int nNew = (m_nStyle == BS_AUTO3STATE) ? (nCheck + 1) % 3 : (nCheck ? 0 : 1);
    SetCheck(nIndex, nNew);
    CWnd* pParent = GetParent();
    if (pParent) pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE), (LPARAM)m_hWnd);
  }
  // The base class handles the click in every case, so clicking a box also selects its row. This
  // comes after the notification, so during CLBN_CHKCHANGE the selection can still be the old one.
  CListBox::OnLButtonDown(nFlags, point);
}

void CCheckListBox::OnLButtonDblClk(UINT nFlags, CPoint point) {
  BOOL bInCheck;
  int nIndex = CheckFromPoint(point, bInCheck);
  // Windows sends a double-click message in place of the second button-down, so without this
  // branch every other fast click on a box would be lost.
  if (nIndex >= 0 && bInCheck) {
    OnLButtonDown(nFlags, point);  // a fast second click toggles again
    return;
  }
  CListBox::OnLButtonDblClk(nFlags, point);
}

void CCheckListBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_SPACE) {
    int n = GetCurSel();
    // Space switches between clear and checked only; from the third state, 2, it goes to 0.
    if (n >= 0) SetSelectionCheck(GetCheck(n) ? 0 : 1);
    // The base class does not see the space key, so the list box does not act on it as well.
    return;
  }
  CListBox::OnKeyDown(nChar, nRepCnt, nFlags);
}

LRESULT CCheckListBox::OnLBAddString(WPARAM wParam, LPARAM lParam) {
  LRESULT r = DefWindowProc(LB_ADDSTRING, wParam, lParam);
  // The record goes to the returned index, as a sorted list chooses the position itself. Errors
  // are negative and get no record.
  if (r >= 0) DefWindowProc(LB_SETITEMDATA, (WPARAM)r, (LPARAM) new CheckData{0, TRUE, 0});
  return r;
}

LRESULT CCheckListBox::OnLBInsertString(WPARAM wParam, LPARAM lParam) {
  LRESULT r = DefWindowProc(LB_INSERTSTRING, wParam, lParam);
  // The returned index is used instead of wParam, which may be -1 to append at the end.
  if (r >= 0) DefWindowProc(LB_SETITEMDATA, (WPARAM)r, (LPARAM) new CheckData{0, TRUE, 0});
  return r;
}

LRESULT CCheckListBox::OnLBGetItemData(WPARAM wParam, LPARAM) {
  LRESULT r = DefWindowProc(LB_GETITEMDATA, wParam, 0);
  // The error code has to be tested before the cast, or LB_ERR would be followed as a pointer.
  if (r == LB_ERR) return r;
  CheckData* p = (CheckData*)r;
  return p ? (LRESULT)p->dwUserData : 0;
}

LRESULT CCheckListBox::OnLBSetItemData(WPARAM wParam, LPARAM lParam) {
  // The caller's value goes into the record and the raw item data keeps pointing to it. Storing
  // the value directly would lose the check state and make DeleteItem free something that is not a
  // record.
  CheckData* p = EnsureCheckData(this, (int)wParam);
  if (!p) return LB_ERR;
  p->dwUserData = (DWORD_PTR)lParam;
  return 0;
}

LRESULT CCheckListBox::OnLBFindStringExact(WPARAM wParam, LPARAM lParam) {
  // Owner-drawn with strings: the normal search works on the texts.
  return DefWindowProc(LB_FINDSTRINGEXACT, wParam, lParam);
}
