// afx_split.cpp - the static splitter of our class-library stand-in (see afxext.h): a fixed
// grid of panes with bars between them, laid out from each column's (and row's) ideal and
// minimum size, the bars dragged with the mouse, and the next and previous pane commands.
// Used by frames whose client is split into views.  User-interface thread only.
#include "afxwin.h"
#include "afxext.h"
#include "afxres.h"

// Manages a grid of child windows through two arrays, one entry per column and one per row.
// CreateStatic must come first, since it allocates the arrays; CreateView then fills single cells.
// Ideal and minimum sizes are the input, and RecalcLayout turns them into current sizes, from
// which pane positions, bar painting and hit testing are all derived. Dragging a bar changes only
// an ideal size and lays out again. Panes are found by their control id, so no separate table of
// them is kept.
IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_CANCELMODE()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd()
    : m_nRows(0), m_nCols(0), m_cxSplitterGap(6), m_cySplitterGap(6), m_pColInfo(nullptr), m_pRowInfo(nullptr),
      m_bTracking(FALSE), m_nTrackCol(-1), m_nTrackRow(-1), m_nTrackOffset(0) {}

CSplitterWnd::~CSplitterWnd() {
  delete[] m_pColInfo;
  delete[] m_pRowInfo;
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
  // The limit of 16 belongs to the numbering of the panes: IsChildPane splits an id by 16 into row
  // and column, so a larger grid would give two cells the same id.
  if (nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16 || m_hWnd) return FALSE;
  m_nRows = nRows;
  m_nCols = nCols;
  // An earlier call may have allocated the arrays and then failed to create the window, so they
  // are freed before new ones are made.
  delete[] m_pColInfo;
  delete[] m_pRowInfo;
  m_pColInfo = new CRowColInfo[(size_t)nCols];
  m_pRowInfo = new CRowColInfo[(size_t)nRows];
  for (int i = 0; i < nCols; i++) m_pColInfo[i] = {0, 0, 0};
  for (int i = 0; i < nRows; i++) m_pRowInfo[i] = {0, 0, 0};
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  // The window starts with no size and gets one when it is first sized by its parent.
  // WS_CLIPCHILDREN keeps the splitter's own painting off the panes.
  return CreateEx(0, cls, nullptr, dwStyle | WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), pParentWnd, nID);
}

// Fails for a cell that is already occupied. The size applies to the whole column and row, so the
// view created last in a column decides its ideal width. Nothing is laid out here; the sizes take
// effect at the next RecalcLayout.
BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
  if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || !pViewClass || GetPane(row, col)) return FALSE;
  m_pColInfo[col].nIdealSize = sizeInit.cx;
  m_pRowInfo[row].nIdealSize = sizeInit.cy;
  CWnd* pWnd = DYNAMIC_DOWNCAST(CWnd, pViewClass->CreateObject());
  if (!pWnd) return FALSE;
  CCreateContext context;
  // A copy is changed, so the caller's context keeps its own view class and can be used for the
  // next pane.
  if (pContext) context = *pContext;
  context.m_pNewViewClass = pViewClass;
  CRect rc(0, 0, sizeInit.cx, sizeInit.cy);
  // A view whose window failed has deleted itself.
  if (!pWnd->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW & ~WS_VISIBLE, rc, this, (UINT)IdFromRowCol(row, col), &context))
    return FALSE;
  // The view was created hidden and is shown only once it is complete, without being activated.
  pWnd->ShowWindow(SW_SHOWNA);
  return TRUE;
}

// Any child window carrying the cell's id counts as its pane, whether or not CreateView made it.
// Null means an index out of range, an empty cell or a window with no object attached.
CWnd* CSplitterWnd::GetPane(int row, int col) const {
  if (!m_hWnd || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return nullptr;
  HWND h = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
  return h ? CWnd::FromHandlePermanent(h) : nullptr;
}

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) {
  if (!pWnd || !pWnd->m_hWnd || ::GetParent(pWnd->m_hWnd) != m_hWnd) return FALSE;
  // The offset from the first pane id holds the row times 16 plus the column: 37 is row 2, column
  // 5. Only direct children qualify, and pRow and pCol are written only on success.
  int id = pWnd->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
  if (id < 0 || id / 16 >= m_nRows || id % 16 >= m_nCols) return FALSE;
  if (pRow) *pRow = id / 16;
  if (pCol) *pCol = id % 16;
  return TRUE;
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
  cyCur = cyMin = 0;
  if (row < 0 || row >= m_nRows) return;
  cyCur = m_pRowInfo[row].nCurSize;
  cyMin = m_pRowInfo[row].nMinSize;
}

// Negative sizes are stored as 0. The panes do not move until RecalcLayout is called.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
  if (row < 0 || row >= m_nRows) return;
  m_pRowInfo[row].nIdealSize = cyIdeal > 0 ? cyIdeal : 0;
  m_pRowInfo[row].nMinSize = cyMin > 0 ? cyMin : 0;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
  cxCur = cxMin = 0;
  if (col < 0 || col >= m_nCols) return;
  cxCur = m_pColInfo[col].nCurSize;
  cxMin = m_pColInfo[col].nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
  if (col < 0 || col >= m_nCols) return;
  m_pColInfo[col].nIdealSize = cxIdeal > 0 ? cxIdeal : 0;
  m_pColInfo[col].nMinSize = cxMin > 0 ? cxMin : 0;
}

// Hands out nSize from first to last. With 300 pixels, a gap of 6 and ideals of 200 and 150 for
// the first two of three columns, the first gets 200 and leaves 94; the second is cut to 94, which
// leaves -6, so the last gets 0.
void CSplitterWnd::LayoutRowCol_(CRowColInfo* pInfo, int nMax, int nSize, int nGap) {
  for (int i = 0; i < nMax; i++) {
    CRowColInfo& info = pInfo[i];
    if (i == nMax - 1) {
      // The last one takes what is left (nothing when that is below its minimum and there
      // are others to show).
      info.nCurSize = nSize > 0 ? nSize : 0;
      if (nMax > 1 && info.nCurSize < info.nMinSize) info.nCurSize = 0;
      break;
    }
    // An ideal size below the minimum hides the pane altogether instead of showing it too small.
    int want = info.nIdealSize < info.nMinSize ? 0 : info.nIdealSize;
    if (want > nSize) want = nSize > 0 ? nSize : 0;
    info.nCurSize = want;
    nSize -= want + nGap;
  }
}

// Adds up the panes and gaps before entry n: sizes 100 and 80 with gaps of 6 put entry 2 at 192.
// The gap is chosen by comparing pointers, so pInfo must be m_pColInfo or m_pRowInfo itself, not a
// copy.
int CSplitterWnd::PaneStart_(const CRowColInfo* pInfo, int n) const {
  int x = 0;
  for (int i = 0; i < n; i++) x += pInfo[i].nCurSize + (pInfo == m_pColInfo ? m_cxSplitterGap : m_cySplitterGap);
  return x;
}

void CSplitterWnd::RecalcLayout() {
  if (!m_hWnd || !m_pColInfo) return;
  CRect rc;
  GetClientRect(&rc);
  LayoutRowCol_(m_pColInfo, m_nCols, rc.Width(), m_cxSplitterGap);
  LayoutRowCol_(m_pRowInfo, m_nRows, rc.Height(), m_cySplitterGap);
  for (int row = 0; row < m_nRows; row++) {
    int y = PaneStart_(m_pRowInfo, row);
    for (int col = 0; col < m_nCols; col++) {
      CWnd* pPane = GetPane(row, col);
      if (!pPane) continue;
      int x = PaneStart_(m_pColInfo, col);
      pPane->SetWindowPos(nullptr, x, y, m_pColInfo[col].nCurSize, m_pRowInfo[row].nCurSize,
                          SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // The bars lie between the panes and move with them, so the splitter's own area has to be
  // painted again.
  Invalidate(TRUE);
}

void CSplitterWnd::OnSize(UINT nType, int, int) {
  Default();
  // A minimized window has no client area, and laying out for it would set the current sizes to
  // nothing.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CSplitterWnd::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  // The bars: the gaps between the panes, drawn raised.
  for (int col = 0; col + 1 < m_nCols; col++) {
    int x = PaneStart_(m_pColInfo, col) + m_pColInfo[col].nCurSize;
    CRect bar(x, rc.top, x + m_cxSplitterGap, rc.bottom);
    dc.FillSolidRect(&bar, ::GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(&bar, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  }
  // Row bars are drawn after the column bars, so they cover them where the two cross.
  for (int row = 0; row + 1 < m_nRows; row++) {
    int y = PaneStart_(m_pRowInfo, row) + m_pRowInfo[row].nCurSize;
    CRect bar(rc.left, y, rc.right, y + m_cySplitterGap);
    dc.FillSolidRect(&bar, ::GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(&bar, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  }
}

// Each bar includes its first pixel but not the one after its end: starting at 100 with a gap of 6
// it covers 100 to 105. At a crossing both indexes are set, and the callers then prefer the
// column.
BOOL CSplitterWnd::HitTestBar_(CPoint pt, int* pCol, int* pRow) const {
  *pCol = *pRow = -1;
  for (int col = 0; col + 1 < m_nCols; col++) {
    int x = PaneStart_(m_pColInfo, col) + m_pColInfo[col].nCurSize;
    if (pt.x >= x && pt.x < x + m_cxSplitterGap) *pCol = col;
  }
  for (int row = 0; row + 1 < m_nRows; row++) {
    int y = PaneStart_(m_pRowInfo, row) + m_pRowInfo[row].nCurSize;
    if (pt.y >= y && pt.y < y + m_cySplitterGap) *pRow = row;
  }
  return *pCol >= 0 || *pRow >= 0;
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (pWnd == this && nHitTest == HTCLIENT) {
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    int col, row;
    if (HitTestBar_(pt, &col, &row)) {
      ::SetCursor(::LoadCursorA(nullptr, (LPCSTR)(col >= 0 ? IDC_SIZEWE : IDC_SIZENS)));
      return TRUE;
    }
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point) {
  int col, row;
  if (!HitTestBar_(point, &col, &row)) return;
  m_bTracking = TRUE;
  m_nTrackCol = col;
  m_nTrackRow = col >= 0 ? -1 : row;
  // Remembers where inside the bar it was grabbed. With the first bar at 100 and a click at 103
  // the offset is 3, so moving the mouse to 150 gives a width of 147 and the bar does not jump to
  // the pointer.
  m_nTrackOffset = col >= 0 ? point.x - (PaneStart_(m_pColInfo, col) + m_pColInfo[col].nCurSize)
                            : point.y - (PaneStart_(m_pRowInfo, row) + m_pRowInfo[row].nCurSize);
  // Capture keeps the mouse messages coming while the pointer is over a pane or outside the
  // window.
  SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point) {
  if (!m_bTracking) return;
  // The pane left of (above) the bar follows the mouse.
  if (m_nTrackCol >= 0) {
    int size = point.x - m_nTrackOffset - PaneStart_(m_pColInfo, m_nTrackCol);
    // Only negative sizes are cut off here. Dragging below the minimum is allowed, and the layout
    // then collapses the pane until the bar is pulled back far enough.
    m_pColInfo[m_nTrackCol].nIdealSize = size > 0 ? size : 0;
  } else if (m_nTrackRow >= 0) {
    int size = point.y - m_nTrackOffset - PaneStart_(m_pRowInfo, m_nTrackRow);
    m_pRowInfo[m_nTrackRow].nIdealSize = size > 0 ? size : 0;
  }
  RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(UINT nFlags, CPoint point) {
  if (!m_bTracking) return;
  // The final position is applied while m_bTracking is still set, because OnMouseMove does nothing
  // once it is cleared.
  OnMouseMove(nFlags, point);
  m_bTracking = FALSE;
  m_nTrackCol = m_nTrackRow = -1;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

// Ends the drag but does not undo it: the sizes reached so far remain.
void CSplitterWnd::OnCancelMode() {
  m_bTracking = FALSE;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  Default();
}

// The frame's active view is preferred; the focus window is the fallback for panes that are not
// views. It must be the pane itself, as a control inside a pane does not pass IsChildPane.
CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol) {
  CWnd* pView = nullptr;
  if (CFrameWnd* pFrame = GetParentFrame()) pView = pFrame->GetActiveView();
  if (!pView || !IsChildPane(pView, pRow, pCol)) {
    pView = CWnd::FromHandlePermanent(::GetFocus());
    if (!pView || !IsChildPane(pView, pRow, pCol)) return nullptr;
  }
  return pView;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd) {
  CWnd* pPane = pWnd ? pWnd : GetPane(row, col);
  if (!pPane) return;
  CFrameWnd* pFrame = GetParentFrame();
  if (pFrame && pPane->IsKindOf(RUNTIME_CLASS(CView))) {
    pFrame->SetActiveView((CView*)pPane);
    // The frame may already have moved the focus while activating the view, so it is set only if
    // it is still elsewhere.
    if (::GetFocus() != pPane->m_hWnd) pPane->SetFocus();
  } else {
    pPane->SetFocus();
  }
}

BOOL CSplitterWnd::CanActivateNext(BOOL) { return m_nRows * m_nCols > 1 && GetActivePane() != nullptr; }

// Walks the grid row by row and wraps at the ends. In a 2 by 2 grid, next goes from (0,1) to (1,0)
// and from (1,1) to (0,0), and previous goes from (0,0) to (1,1). If the cell reached is empty,
// the active pane does not change.
void CSplitterWnd::ActivateNext(BOOL bPrev) {
  int row, col;
  if (!GetActivePane(&row, &col)) return;
  if (bPrev) {
    if (--col < 0) {
      col = m_nCols - 1;
      if (--row < 0) row = m_nRows - 1;
    }
  } else {
    if (++col >= m_nCols) {
      col = 0;
      if (++row >= m_nRows) row = 0;
    }
  }
  SetActivePane(row, col);
}

BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The panes' commands belong to the frame.
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  // The parent's answer is passed back, so the sender learns whether the command was handled
  // there.
  CWnd* pParent = GetParent();
  return pParent && pParent->SendMessage(WM_COMMAND, wParam, lParam);
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (CWnd::OnNotify(wParam, lParam, pResult)) return TRUE;
  CWnd* pParent = GetParent();
  if (!pParent) return FALSE;
  *pResult = pParent->SendMessage(WM_NOTIFY, wParam, lParam);
  // Once the parent has been asked, its answer in *pResult is final, so the notification counts as
  // handled.
  return TRUE;
}
