// afx_view.cpp - views of our class-library stand-in (see afxwin.h, afxcview.h): the view's
// link to its document, activation, command routing through the document, the initial
// update, the scrolling view (MM_TEXT) and the views over list and tree controls.  Printing
// and preview are in afx_print.cpp.  User-interface thread only.
#include "afxwin.h"
#include "afxcview.h"
#include "afxext.h"
#include "afxres.h"

// Ties a window to a document and draws it: painting runs from OnPaint through OnPrepareDC to
// OnDraw, so the origin is set before any drawing. The frame's active view follows the focus and
// mouse clicks, and commands the view does not handle go on to the document. The scrolling view
// keeps its position in the window's own scroll bars, and a scroll message goes from OnScroll
// through ScrollToPosition. The control views swap in another window class and leave painting to
// it.
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)
IMPLEMENT_DYNCREATE(CCtrlView, CView)
IMPLEMENT_DYNCREATE(CListView, CCtrlView)
IMPLEMENT_DYNCREATE(CTreeView, CCtrlView)

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_SETFOCUS()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_MOUSEACTIVATE, OnMouseActivate)
  ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMsg)
END_MESSAGE_MAP()

CView::CView() : m_pDocument(nullptr) {}

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

// The object frees itself here, so a view must be allocated with new, and nothing may touch it
// afterwards.
void CView::PostNcDestroy() { delete this; }

BOOL CView::PreCreateWindow(CREATESTRUCTA& cs) {
  // A class chosen by a subclass is kept; CCtrlView relies on this by setting its own before it
  // calls here.
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
  return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // The creation parameter is cast unchecked, so whoever creates a view must pass either null or a
  // CCreateContext.
  CCreateContext* pContext = (CCreateContext*)lpcs->lpCreateParams;
  if (pContext && pContext->m_pCurrentDoc) pContext->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  CFrameWnd* pFrame = GetParentFrame();
  // The frame must not keep a pointer to a view whose window is going away.
  if (pFrame && pFrame->GetActiveView() == this) pFrame->SetActiveView(nullptr, FALSE);
  Default();
}

void CView::OnPaint() {
  CPaintDC dc(this);
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

void CView::OnSetFocus(CWnd*) {
  Default();
  // The view with the focus is the frame's active view.
  CFrameWnd* pFrame = GetParentFrame();
  // In preview the active view stays as it is, even when this window gets the focus.
  if (pFrame && pFrame->GetActiveView() != this && !pFrame->IsInPreview()) pFrame->SetActiveView(this, FALSE);
}

LRESULT CView::OnMouseActivate(WPARAM, LPARAM) {
  LRESULT r = Default();
  // These two answers discard the click, so it must not switch the active view either.
  if (r == MA_NOACTIVATEANDEAT || r == MA_ACTIVATEANDEAT) return r;
  CFrameWnd* pFrame = GetParentFrame();
  if (pFrame) pFrame->SetActiveView(this);
  return r;
}

LRESULT CView::OnInitialUpdateMsg(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The view's own handlers come first; the document sees a command only if the view has none for
  // it.
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView* pSender, LPARAM, CObject*) {
  // The sender is skipped because it made the change itself. The initial update passes a null
  // sender, so it repaints the whole view.
  if (pSender != this && m_hWnd) Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
  // Testing the focus first keeps a call made while the view already has it from setting it again.
  if (bActivate && pActivateView == this && m_hWnd && ::GetFocus() != m_hWnd) {
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame && pFrame->IsWindowVisible()) SetFocus();
  }
}

// While painting there is no pInfo and nothing happens. A maximum page of 0xFFFF means the length
// is unknown: page 1 continues and page 2 stops.
void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo) {
  // A document of unknown length prints one page.
  if (pInfo) pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
}

// ---------------------------------------------------------------------------------------------
// Scrolling view.

const SIZE CScrollView::sizeDefault = {0, 0};

BEGIN_MESSAGE_MAP(CScrollView, CView)
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

CScrollView::CScrollView() : m_nMapMode(MM_TEXT), m_totalLog(0, 0), m_pageDev(0, 0), m_lineDev(0, 0) {}

// Negative sizes count as 0. A missing page size becomes a tenth of the total and a missing line
// size a tenth of the page: a height of 1000 gives 100 and 10. A height of 50 gives 5 and 0, and
// the line is then raised to 1 so that a line step still moves.
void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
  m_nMapMode = nMapMode == MM_TEXT ? nMapMode : MM_TEXT;  // only MM_TEXT here
  m_totalLog = CSize(sizeTotal.cx > 0 ? sizeTotal.cx : 0, sizeTotal.cy > 0 ? sizeTotal.cy : 0);
  m_pageDev = CSize(sizePage.cx > 0 ? sizePage.cx : m_totalLog.cx / 10, sizePage.cy > 0 ? sizePage.cy : m_totalLog.cy / 10);
  m_lineDev = CSize(sizeLine.cx > 0 ? sizeLine.cx : m_pageDev.cx / 10, sizeLine.cy > 0 ? sizeLine.cy : m_pageDev.cy / 10);
  if (m_lineDev.cx < 1) m_lineDev.cx = 1;
  if (m_lineDev.cy < 1) m_lineDev.cy = 1;
  if (m_hWnd) {
    UpdateBars();
    Invalidate(TRUE);
  }
}

CPoint CScrollView::GetScrollPosition() const {
  return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

void CScrollView::UpdateBars() {
  // Showing or hiding a bar resizes the view, which comes back here.
  static BOOL s_bUpdating = FALSE;
  if (s_bUpdating) return;
  s_bUpdating = TRUE;
  CRect rc;
  GetClientRect(&rc);
  // With the bars shown the client area shrinks; one pass with the other bar's size suffices.
  for (int pass = 0; pass < 2; pass++) {
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    // The position is left out of the mask, so a resize does not send the view back to the start.
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = m_totalLog.cx > 0 ? m_totalLog.cx - 1 : 0;
    // A page that covers the whole range hides the bar. A total of 1000 in a client width of 300
    // gives nMax 999 and nPage 300; a total of 200 gives 199 and 200, and no bar.
    si.nPage = m_totalLog.cx > rc.Width() ? (UINT)rc.Width() : (UINT)(si.nMax + 1);
    if (m_totalLog.cx == 0) si.nPage = 1;
    ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
    si.nMax = m_totalLog.cy > 0 ? m_totalLog.cy - 1 : 0;
    si.nPage = m_totalLog.cy > rc.Height() ? (UINT)rc.Height() : (UINT)(si.nMax + 1);
    if (m_totalLog.cy == 0) si.nPage = 1;
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
    // Say the client area is 300 by 200 and the total 290 by 1000. The first pass needs no
    // horizontal bar, but the vertical one takes some 17 pixels, so the second pass finds 290
    // wider than 283 and shows both.
    GetClientRect(&rc);
  }
  s_bUpdating = FALSE;
}

void CScrollView::ScrollToPosition(POINT pt) {
  CPoint old = GetScrollPosition();
  ::SetScrollPos(m_hWnd, SB_HORZ, pt.x, TRUE);
  ::SetScrollPos(m_hWnd, SB_VERT, pt.y, TRUE);
  // Windows limits the position to the range, so it is read back and the picture moves by the real
  // difference. Going from 0 to 40 scrolls the contents by -40, that is, up.
  CPoint now = GetScrollPosition();
  if (now != old) ScrollWindow(old.x - now.x, old.y - now.y);
}

BOOL CScrollView::OnScroll(int nBar, UINT nSBCode, UINT nPos) {
  SCROLLINFO si = {};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  if (!::GetScrollInfo(m_hWnd, nBar, &si)) return FALSE;
  int line = nBar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy;
  // Paging uses the visible size held by the bar, not m_pageDev.
  int page = (int)si.nPage;
  int pos = si.nPos;
  switch (nSBCode) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    case SB_THUMBTRACK:
    // The message carries only 16 bits of the position, while nTrackPos has all 32; nPos serves
    // when nTrackPos is 0.
    case SB_THUMBPOSITION: pos = si.nTrackPos ? si.nTrackPos : (int)nPos; break;
    default: return FALSE;
  }
  // The last position leaves a full page in view: nMax 999 and a page of 300 give 999 - 299 = 700.
  // SB_BOTTOM asks for 999 and is cut to this. The lower limit is applied last, so it wins if the
  // two conflict.
  int maxPos = si.nMax - (page > 0 ? page - 1 : 0);
  if (pos > maxPos) pos = maxPos;
  if (pos < si.nMin) pos = si.nMin;
  if (pos == si.nPos) return FALSE;
  CPoint pt = GetScrollPosition();
  (nBar == SB_HORZ ? pt.x : pt.y) = pos;
  ScrollToPosition(pt);
  return TRUE;
}

void CScrollView::OnSize(UINT, int, int) {
  Default();
  UpdateBars();
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // A non-null pointer means a scroll bar control sent this, not the view's own bar, so the view
  // must not move.
  if (pScrollBar) {
    CView::OnHScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  OnScroll(SB_HORZ, nSBCode, nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (pScrollBar) {
    CView::OnVScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  OnScroll(SB_VERT, nSBCode, nPos);
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  CView::OnPrepareDC(pDC, pInfo);
  // Printed pages must not be shifted by the position on screen.
  if (pDC->IsPrinting()) return;
  pDC->SetMapMode(MM_TEXT);
  CPoint pt = GetScrollPosition();
  // The negative origin lets OnDraw use document coordinates: scrolled down by 40, a line at y =
  // 100 appears at y = 60.
  pDC->SetViewportOrg(-pt.x, -pt.y);
}

// ---------------------------------------------------------------------------------------------
// Control views.

BEGIN_MESSAGE_MAP(CCtrlView, CView)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CCtrlView::CCtrlView(LPCSTR lpszClass, DWORD dwStyle) : m_strClass(lpszClass ? lpszClass : ""), m_dwDefaultStyle(dwStyle) {}

BOOL CCtrlView::PreCreateWindow(CREATESTRUCTA& cs) {
  // The pointer refers to the member's own buffer, so it stays valid while the window is being
  // created.
  if (!m_strClass.IsEmpty()) cs.lpszClass = m_strClass;
  cs.style |= m_dwDefaultStyle;
  return CView::PreCreateWindow(cs);
}

// Without this entry CView::OnPaint would take the paint message and validate the area, and the
// control would stay blank.
void CCtrlView::OnPaint() { Default(); }  // the control paints itself

CListView::CListView() : CCtrlView(WC_LISTVIEWA, AFX_WS_DEFAULT_VIEW) {}

BOOL CListView::PreCreateWindow(CREATESTRUCTA& cs) {
  // With this style the control does not destroy its image lists, so whoever made them must free
  // them.
  cs.style |= LVS_SHAREIMAGELISTS;
  return CCtrlView::PreCreateWindow(cs);
}

CTreeView::CTreeView() : CCtrlView(WC_TREEVIEWA, AFX_WS_DEFAULT_VIEW) {}

BOOL CTreeView::PreCreateWindow(CREATESTRUCTA& cs) { return CCtrlView::PreCreateWindow(cs); }
