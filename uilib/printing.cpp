// printing.cpp - print jobs, the print dialog with its font button, the extended preview and
// the printing list view (see printing.h).  Callers: the list pages (pages.cpp), the frontend's
// list views and the Dunmere browser.
#include "printing.h"

#include <afxres.h>
#include <commdlg.h>
#include <profile.h>

#include "lists.h"
#include "uihelpers.h"
#include "uires.h"

// ---------------------------------------------------------------------------------------------
// CPrintJob.

CPrintJob::CPrintJob(LPCSTR lpszDocName)
    : m_nMarginLeft(3), m_nMarginTop(3), m_nMarginRight(3), m_nMarginBottom(3), m_strDocName(lpszDocName ? lpszDocName : "") {}

CPrintJob::~CPrintJob() {}

// AfxDoPreparePrinting() shows the print dialog, or takes the default printer when m_bDirect is
// set, and leaves the printer context in m_pd.hDC, which Print() then draws on.
BOOL CPrintJob::OnPreparePrinting(CPrintInfo* pInfo) { return AfxDoPreparePrinting(pInfo); }
void CPrintJob::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CPrintJob::OnPrintHeader(CDC*, CPrintInfo*) {}
void CPrintJob::OnPrintFooter(CDC*, CPrintInfo*) {}
void CPrintJob::OnEndPrinting(CDC*, CPrintInfo*) {}
CString CPrintJob::GetCellText(int, int) { return CString(); }

// Header and footer come first because they may cut their space off m_rectDraw; OnPrintPage()
// fills what is left.
BOOL CPrintJob::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  OnPrintHeader(pDC, pInfo);
  OnPrintFooter(pDC, pInfo);
  return OnPrintPage(pDC, pInfo);
}

// Runs a whole job: prepare, start the document, loop over the pages, then end or abort. TRUE also
// stands for a job the user cancelled, so callers see FALSE only for a failure.
BOOL CPrintJob::Print(BOOL bWithDialog, CWnd* pParentWnd, CPrintInfo* pInfo) {
  CPrintInfo* pOwnInfo = nullptr;
  // A CPrintInfo made here is deleted on both ways out; one passed in stays the caller's.
  if (!pInfo) pInfo = pOwnInfo = new CPrintInfo;
  pInfo->m_bDirect = !bWithDialog;
  pInfo->m_pPD->m_pParentWnd = pParentWnd;
  if (!OnPreparePrinting(pInfo)) {
    // Only a cancel by the user is no failure: a dialog that could not work (no printer
    // installed) leaves an extended error, and one answered with OK that gave no printer
    // context is no cancel either.
    CMyPrintDialog* pDlg = DYNAMIC_DOWNCAST(CMyPrintDialog, pInfo->m_pPD);
    BOOL bCancelled = bWithDialog && ::CommDlgExtendedError() == 0 && (!pDlg || pDlg->m_nModalResult == IDCANCEL);
    delete pOwnInfo;
    return bCancelled;
  }
  CDC dc;
  // The context is only borrowed: pInfo still holds the handle and deletes it in its destructor,
  // hence the Detach() at the end.
  dc.Attach(pInfo->m_pPD->m_pd.hDC);
  dc.m_bPrinting = TRUE;
  DOCINFOA docInfo = {};
  docInfo.cbSize = sizeof(docInfo);
  docInfo.lpszDocName = m_strDocName;
  BOOL bOK = dc.StartDoc(&docInfo) > 0;
  if (bOK) {
    int cx = dc.GetDeviceCaps(HORZRES), cy = dc.GetDeviceCaps(VERTRES);
    // Margins are percentages of the printable area: 3 on a width of 4800 gives 144 to 4656.
    CRect rectDraw(cx * m_nMarginLeft / 100, cy * m_nMarginTop / 100, cx - cx * m_nMarginRight / 100,
                   cy - cy * m_nMarginBottom / 100);
    CWaitCursor wait;
    OnBeginPrinting(&dc, pInfo);
    UINT nLast = pInfo->GetToPage() < pInfo->GetMaxPage() ? pInfo->GetToPage() : pInfo->GetMaxPage();
    BOOL bPageOpen = FALSE, bDrawn = FALSE;
    int nEnded = 0;
    // Counting starts at page 1 even for a later from-page, since the row a page begins with is
    // known only after the pages before it were laid out.
    for (pInfo->m_nCurPage = 1; pInfo->m_nCurPage <= nLast && bOK && pInfo->m_bContinuePrinting; pInfo->m_nCurPage++) {
      pInfo->m_rectDraw = rectDraw;
      // With a from-page of 3, pages 1, 2 and 3 share one StartPage(), and the third is the first
      // to reach EndPage().
      if (!bPageOpen) {
        if (dc.StartPage() <= 0) {
          bOK = FALSE;
          break;
        }
        bPageOpen = TRUE;
      }
      OnPrint(&dc, pInfo);
      // Pages before the from-page only advance the rows, into the same open page.
      if (pInfo->m_nCurPage >= pInfo->GetFromPage()) {
        bDrawn = TRUE;
        bPageOpen = FALSE;
        if (dc.EndPage() <= 0) {
          bOK = FALSE;
          break;
        }
        nEnded++;
      }
      if (pInfo->m_nCurPage == 0xFFFF) break;  // no page past the last number
    }
    // A page still open holds only skipped pages: it is not put out.
    OnEndPrinting(&dc, pInfo);
    // A from-page beyond the last row ends no page, and AbortDoc() then keeps an empty document
    // from the printer.
    if (bOK && bDrawn && nEnded > 0)
      dc.EndDoc();
    else
      dc.AbortDoc();
  }
  dc.Detach();
  delete pOwnInfo;
  return bOK;
}

// ---------------------------------------------------------------------------------------------
// CFontPrintJob.

CFontPrintJob::CFontPrintJob(LPCSTR lpszDocName)
    : CPrintJob(lpszDocName),
      m_pFont(nullptr),
      m_nCurRow(0),
      m_pszFontSection("Settings"),
      m_pszFontEntry("Font_Print"),
      m_strStatusText("Printing. Please wait..."),
      m_bCompactCells(TRUE) {}

CFontPrintJob::~CFontPrintJob() { delete m_pFont; }

BOOL CFontPrintJob::OnPreparePrinting(CPrintInfo* pInfo) {
  // A job whose dialog was cancelled never reached OnEndPrinting(), so a font may be left from the
  // last attempt.
  delete m_pFont;
  m_pFont = new CFont;
  if (!GetProfileFont(m_pszFontSection, m_pszFontEntry, *m_pFont)) {
    m_pFont->DeleteObject();
    m_pFont->CreatePointFont(100, "MS Sans Serif");
  }
  // The print dialog with the font button takes the place of the plain one.
  CPrintDialog* pOld = pInfo->m_pPD;
  CMyPrintDialog* pDlg = new CMyPrintDialog(m_strDocName, FALSE, pOld->m_pd.Flags, pOld->m_pParentWnd);
  // The copy takes over flags, page range and device handles from the dialog that CPrintInfo had
  // made; pInfo then holds the new one, where OnBeginPrinting() finds the chosen font.
  pDlg->m_pd = pOld->m_pd;
  pOld->m_pd.hDC = nullptr;  // now the new dialog's
  pOld->m_pd.hDevMode = nullptr;
  pOld->m_pd.hDevNames = nullptr;
  delete pOld;
  pInfo->m_pPD = pDlg;
  m_pFont->GetLogFont(&pDlg->m_lf);
  pDlg->m_pd.hInstance = AfxGetResourceHandle();
  pDlg->m_pd.lpPrintTemplateName = MAKEINTRESOURCEA(IDD_UI_30105);
  pDlg->m_pd.Flags |= PD_ENABLEPRINTTEMPLATE;
  // Last, because this call opens the dialog and every setting above must be in place by then.
  return CPrintJob::OnPreparePrinting(pInfo);
}

void CFontPrintJob::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
  if (!m_strStatusText.IsEmpty()) SetStatusText(m_strStatusText);
  LOGFONTA lf = {};
  if (m_pFont && m_pFont->m_hObject) m_pFont->GetLogFont(&lf);
  // The point size: the font dialog's when it was used, else the profile font's own.
  int nPointSize = 0;
  CMyPrintDialog* pDlg = DYNAMIC_DOWNCAST(CMyPrintDialog, pInfo->m_pPD);
  if (pDlg && pDlg->m_fontDialog.m_cf.iPointSize > 0) {
    lstrcpynA(lf.lfFaceName, pDlg->m_lf.lfFaceName, LF_FACESIZE);
    lf.lfWeight = pDlg->m_lf.lfWeight;
    lf.lfItalic = pDlg->m_lf.lfItalic;
    nPointSize = pDlg->m_fontDialog.m_cf.iPointSize;
  } else {
    HDC hScreen = ::GetDC(nullptr);
    int dpi = ::GetDeviceCaps(hScreen, LOGPIXELSY);
    ::ReleaseDC(nullptr, hScreen);
    // The profile font's height is taken as screen pixels, so 16 at 96 dpi becomes 120 tenths of a
    // point.
    nPointSize = MulDiv(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight, 720, dpi > 0 ? dpi : 96);
  }
  if (nPointSize <= 0) nPointSize = 100;
  if (!lf.lfFaceName[0]) lstrcpynA(lf.lfFaceName, "MS Sans Serif", LF_FACESIZE);
  // CreatePointFontIndirect() expects tenths of a point here and scales them to the resolution of
  // pDC.
  lf.lfHeight = nPointSize;
  lf.lfWidth = 0;
  CFont* pFont = new CFont;
  if (!pFont->CreatePointFontIndirect(&lf, pDC)) pFont->CreatePointFont(100, "MS Sans Serif", pDC);
  delete m_pFont;
  m_pFont = pFont;
  WriteProfileFont(m_pszFontSection, m_pszFontEntry, *m_pFont, pDC);
  m_nCurRow = 0;
}

void CFontPrintJob::OnEndPrinting(CDC*, CPrintInfo*) {
  delete m_pFont;
  m_pFont = nullptr;
  if (!m_strStatusText.IsEmpty()) SetStatusIdle();
}

BOOL CFontPrintJob::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  BOOL r = CPrintJob::OnPrint(pDC, pInfo);
  // Checked after drawing, so a list without rows still gives one page with its header. A preview
  // has no loop to stop; it learns the page count from SetMaxPage() instead.
  if (m_nCurRow >= GetRowCount()) {
    if (pInfo->m_bPreview)
      pInfo->SetMaxPage(pInfo->m_nCurPage);
    else
      pInfo->m_bContinuePrinting = FALSE;
  }
  return r;
}

// ---------------------------------------------------------------------------------------------
// CTablePrintJob.

CTablePrintJob::CTablePrintJob(LPCSTR lpszDocName)
    : CFontPrintJob(lpszDocName), m_pColumnWidths(nullptr), m_pColumnAlign(nullptr), m_nColumns(1) {}

// Lays out one line of cells from left to right; with bHeader set, nRow is not used. bDraw FALSE
// goes through the same steps without putting out text.
void CTablePrintJob::DrawCells_(CDC* pDC, CPrintInfo* pInfo, int nRow, BOOL bHeader, int y, BOOL bDraw) {
  const CRect& r = pInfo->m_rectDraw;
  int width = r.Width();
  int gap = MulDiv(width, 1, 100);
  int x = r.left;
  for (int col = 0; col < m_nColumns; col++) {
    CString text = bHeader ? GetColumnTitle_(col) : GetCellText(nRow, col);
    CSize ext = pDC->GetTextExtent(text);
    // Widths are percentages: 30 of a 4500 wide page gives 1350. Without a width table each cell
    // is as wide as its text.
    int colWidth = m_pColumnWidths ? MulDiv(m_pColumnWidths[col], width, 100) : ext.cx;
    if (m_bCompactCells && ext.cx > colWidth) {
      int size = text.GetLength() + 4;
      LPSTR buf = text.GetBuffer(size);
      CompactTextToWidth(pDC, buf, size, colWidth);
      // ReleaseBuffer() takes the new length from the terminating null; the text is measured again
      // because centring and right alignment below need its final width.
      text.ReleaseBuffer();
      ext = pDC->GetTextExtent(text);
    }
    int align = m_pColumnAlign ? m_pColumnAlign[col] : 0;
    int tx = x;
    // In a cell 1000 wide with a gap of 45, a text of 400 starts 300 in when centred and 555 in
    // when right-aligned.
    if (align == 1) tx = x + (colWidth - ext.cx) / 2;
    if (align == 2) tx = x + colWidth - ext.cx - gap;
    if (bDraw) pDC->TextOut(tx, y, text);
    int advance = colWidth;
    // Without compaction a wide text pushes the next column right.
    if (!m_bCompactCells && ext.cx > colWidth) advance += ext.cx - colWidth + gap;
    x += advance;
  }
}

// Draws rows from m_nCurRow until the rectangle is full and leaves m_nCurRow at the first row of
// the next page. Skipped pages run through the same loop, so page breaks do not depend on the
// from-page.
BOOL CTablePrintJob::OnPrintPage(CDC* pDC, CPrintInfo* pInfo) {
  if (!m_pFont) return FALSE;
  CFont* pOld = pDC->SelectObject(m_pFont);
  TEXTMETRICA tm = {};
  pDC->GetTextMetrics(&tm);
  int lineHeight = tm.tmHeight + tm.tmExternalLeading;
  // With a height of 0, y would never move and all rows would land on one line.
  if (lineHeight < 1) lineHeight = 1;
  BOOL bDraw = pInfo->m_nCurPage >= pInfo->GetFromPage();
  int y = pInfo->m_rectDraw.top;
  int nRows = GetRowCount();
  int nOnPage = 0;
  // Every page takes at least one row, so a line taller than the page still moves the job on.
  while (m_nCurRow < nRows && (nOnPage == 0 || y + lineHeight <= pInfo->m_rectDraw.bottom)) {
    DrawCells_(pDC, pInfo, m_nCurRow, FALSE, y, bDraw);
    m_nCurRow++;
    nOnPage++;
    y += lineHeight;
  }
  pInfo->m_rectDraw.top = y;
  if (pOld) pDC->SelectObject(pOld);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// CListCtrlPrintJob.

CListCtrlPrintJob::CListCtrlPrintJob(LPCSTR lpszDocName, CListCtrl* pList, BOOL bReadNow)
    : CTablePrintJob(lpszDocName), m_pList(pList), m_pOwnWidths(nullptr), m_pOwnAlign(nullptr) {
  // CListViewEx passes FALSE, because its job is constructed before the list window exists.
  if (bReadNow) ReadColumns();
}

CListCtrlPrintJob::~CListCtrlPrintJob() {
  delete[] m_pOwnWidths;
  delete[] m_pOwnAlign;
}

// m_pColumnWidths and m_pColumnAlign point into the arrays owned here, so they are cleared
// together. Without a window or columns the job keeps m_nColumns at 0 and its lines come out
// empty.
void CListCtrlPrintJob::ReadColumns() {
  delete[] m_pOwnWidths;
  delete[] m_pOwnAlign;
  m_pOwnWidths = m_pOwnAlign = nullptr;
  m_pColumnWidths = m_pColumnAlign = nullptr;
  m_nColumns = 0;
  if (!m_pList || !m_pList->m_hWnd) return;
  int n = ListCtrlGetColumnWidthsPercent(m_pList, &m_pOwnWidths);
  if (n <= 0) {
    delete[] m_pOwnWidths;
    m_pOwnWidths = nullptr;
    return;
  }
  m_pOwnAlign = new int[(size_t)n];
  for (int i = 0; i < n; i++) {
    LVCOLUMNA col = {};
    col.mask = LVCF_FMT;
    int fmt = m_pList->SendMessage(LVM_GETCOLUMNA, (WPARAM)i, (LPARAM)&col) ? col.fmt & LVCFMT_JUSTIFYMASK : 0;
    // These are the codes DrawCells_() tests: 2 right, 1 centred, 0 left, which a column that
    // cannot be read also gets.
    m_pOwnAlign[i] = fmt == LVCFMT_RIGHT ? 2 : fmt == LVCFMT_CENTER ? 1 : 0;
  }
  m_pColumnWidths = m_pOwnWidths;
  m_pColumnAlign = m_pOwnAlign;
  m_nColumns = n;
}

CString CListCtrlPrintJob::GetColumnTitle_(int nColumn) { return ListCtrlGetColumnTitle(m_pList, nColumn); }

void CListCtrlPrintJob::OnPrintHeader(CDC* pDC, CPrintInfo* pInfo) {
  if (!m_pFont) return;
  LOGFONTA lf = {};
  m_pFont->GetLogFont(&lf);
  lf.lfWeight = FW_BOLD;
  CFont bold;
  bold.CreateFontIndirect(&lf);
  CFont* pOld = pDC->SelectObject(&bold);
  DrawCells_(pDC, pInfo, -1, TRUE, pInfo->m_rectDraw.top, pInfo->m_nCurPage >= pInfo->GetFromPage());
  // Drawn while the bold font is still selected, as the rule takes the line height from it.
  DrawPrintRule(pDC, pInfo, TRUE, 4);
  if (pOld) pDC->SelectObject(pOld);
}

int CListCtrlPrintJob::GetRowCount() { return m_pList && m_pList->m_hWnd ? m_pList->GetItemCount() : 0; }

CString CListCtrlPrintJob::GetCellText(int nRow, int nColumn) {
  return m_pList && m_pList->m_hWnd ? m_pList->GetItemText(nRow, nColumn) : CString();
}

// Puts a rule under a line of text at the top, or near the bottom, and takes the space off
// m_rectDraw, on skipped pages too, so they hold as many rows as drawn ones. With a line of 60 and
// nDivisor 4 the part is 15: a top of 100 gives a rule at 175 and content from 190.
void DrawPrintRule(CDC* pDC, CPrintInfo* pInfo, BOOL bBelow, int nDivisor) {
  TEXTMETRICA tm = {};
  pDC->GetTextMetrics(&tm);
  int line = tm.tmHeight + tm.tmExternalLeading;
  int part = nDivisor > 0 ? line / nDivisor : 0;
  CRect& r = pInfo->m_rectDraw;
  BOOL bDraw = pInfo->m_nCurPage >= pInfo->GetFromPage();
  if (bBelow) {
    r.top += line + part;
    if (bDraw) {
      pDC->MoveTo(r.left, r.top);
      pDC->LineTo(r.right, r.top);
    }
    r.top += part;
  } else {
    r.bottom -= part;
    if (bDraw) {
      pDC->MoveTo(r.left, r.bottom);
      pDC->LineTo(r.right, r.bottom);
    }
    r.bottom -= part;
  }
}

// ---------------------------------------------------------------------------------------------
// CMyPrintDialog.

IMPLEMENT_DYNAMIC(CMyPrintDialog, CPrintDialog)

BEGIN_MESSAGE_MAP(CMyPrintDialog, CPrintDialog)
  ON_COMMAND(1024, OnFont)
END_MESSAGE_MAP()

CMyPrintDialog::CMyPrintDialog(LPCSTR lpszDocName, BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CPrintDialog(bPrintSetupOnly, dwFlags, pParentWnd),
      m_lf(),
      m_fontDialog(&m_lf, 0x803, nullptr, this),
      m_strDocName(lpszDocName ? lpszDocName : "") {}

INT_PTR CMyPrintDialog::DoModal() {
  // Kept for CPrintJob::Print(), which tells a cancel from a failure by it.
  m_nModalResult = (int)CPrintDialog::DoModal();
  return m_nModalResult;
}

BOOL CMyPrintDialog::OnInitDialog() {
  BOOL r = CPrintDialog::OnInitDialog();
  if (!m_strDocName.IsEmpty()) SetWindowText("Print - " + m_strDocName);
  return r;
}

void CMyPrintDialog::OnFont() {
  m_fontDialog.m_lf = m_lf;
  // The font dialog edits its own copy, so cancelling it leaves m_lf unchanged.
  m_fontDialog.m_cf.lpLogFont = &m_fontDialog.m_lf;
  m_fontDialog.m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  // Printer fonts can only be listed from a printer context.
  if (m_pd.hDC) {
    m_fontDialog.m_cf.hDC = m_pd.hDC;
  } else {
    m_fontDialog.m_cf.hDC = nullptr;
    m_fontDialog.m_cf.Flags &= ~CF_PRINTERFONTS;
    if (!(m_fontDialog.m_cf.Flags & CF_SCREENFONTS)) m_fontDialog.m_cf.Flags |= CF_SCREENFONTS;
  }
  if (m_fontDialog.DoModal() == IDOK) m_lf = m_fontDialog.m_lf;
}

// ---------------------------------------------------------------------------------------------
// CPreviewViewEx and DoPrintPreviewEx.

IMPLEMENT_DYNCREATE(CPreviewViewEx, CPreviewView)

BEGIN_MESSAGE_MAP(CPreviewViewEx, CPreviewView)
  ON_WM_CREATE()
  ON_WM_KEYDOWN()
  ON_COMMAND(25303, OnFirstPage)
  ON_COMMAND(25304, OnLastPage)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NUMPAGE, OnUpdateNumPage)
END_MESSAGE_MAP()

namespace {
// The bar's buttons in order, with the tool bar and command of their images (0: set later).
const struct {
  UINT id;
  UINT toolbar;
  UINT image;
} kPreviewButtons[8] = {
    {AFX_ID_PREVIEW_PRINT, IDR_UI_TOOLBAR1, AFX_ID_PREVIEW_PRINT}, {25303, IDR_UI_TOOLBAR2, 59648},
    {AFX_ID_PREVIEW_PREV, IDR_UI_TOOLBAR2, 59651},                 {AFX_ID_PREVIEW_NEXT, IDR_UI_TOOLBAR2, 59650},
    {25304, IDR_UI_TOOLBAR2, 59649},                               {AFX_ID_PREVIEW_NUMPAGE, 0, 0},
    {AFX_ID_PREVIEW_ZOOMIN, IDR_UI_TOOLBAR1, AFX_ID_PREVIEW_ZOOMIN}, {AFX_ID_PREVIEW_ZOOMOUT, IDR_UI_TOOLBAR1, AFX_ID_PREVIEW_ZOOMOUT},
};
// Index of the AFX_ID_PREVIEW_NUMPAGE row above; it has to follow any change of the table's order.
const int kNumPageButton = 5;
const UINT kImageTwoPages = 25307, kImageOnePage = 25305;
}  // namespace

CPreviewViewEx::CPreviewViewEx() : m_nNumPageImage(0) {
  LoadToolbarButtonBitmap(&m_bmpTwoPages[0], &m_bmpTwoPages[1], IDR_UI_TOOLBAR1, kImageTwoPages);
  LoadToolbarButtonBitmap(&m_bmpOnePage[0], &m_bmpOnePage[1], IDR_UI_TOOLBAR1, kImageOnePage);
}

CPreviewViewEx::~CPreviewViewEx() {
  // The page-count button only borrows the view's images.
  m_buttons[kNumPageButton].m_bitmap.Detach();
  m_buttons[kNumPageButton].m_bitmapDisabled.Detach();
}

// Looks only in this view's own message maps; CView's version would go on to the document.
BOOL CPreviewViewEx::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CPreviewViewEx::PreTranslateMessage(MSG* pMsg) { return CWnd::PreTranslateMessage(pMsg); }

int CPreviewViewEx::OnCreate(LPCREATESTRUCT lpcs) {
  if (CPreviewView::OnCreate(lpcs) == -1) return -1;
  if (!m_pToolBar || !m_pToolBar->m_hWnd) return 0;
  m_pToolBar->EnableToolTips(TRUE);
  for (int i = 0; i < 8; i++) {
    CxBitmapButton& b = m_buttons[i];
    if (kPreviewButtons[i].toolbar)
      LoadToolbarButtonBitmap(b.GetBitmap(0), b.GetBitmap(1), kPreviewButtons[i].toolbar, kPreviewButtons[i].image);
    if (::GetDlgItem(m_pToolBar->m_hWnd, (int)kPreviewButtons[i].id)) b.SubclassDlgItem(kPreviewButtons[i].id, m_pToolBar);
  }
  return 0;
}

void CPreviewViewEx::OnKeyDown(UINT, UINT, UINT) { Default(); }  // the preview keys are accelerators

void CPreviewViewEx::OnFirstPage() { SetCurrentPage(1, TRUE); }

void CPreviewViewEx::OnLastPage() {
  if (!m_pPreviewInfo) return;
  // A document of unknown length moves on one page: its end test fixes the count.
  UINT nLast = m_pPreviewInfo->GetMaxPage();
  SetCurrentPage(nLast == 0xFFFF ? m_nCurrentPage + 1 : nLast, TRUE);
}

void CPreviewViewEx::OnUpdateNumPage(CCmdUI* pCmdUI) {
  // Zoomed in, the view shows a single page, and m_nZoomOutPages remembers how many it returns to.
  UINT nPages = m_nZoomState == ZOOM_OUT ? m_nPages : m_nZoomOutPages;
  UINT nImage = nPages == 1 ? kImageOnePage : kImageTwoPages;
  // Command updates come again and again while idle, so the swap and repaint happen only on a
  // change; m_nNumPageImage starts at 0, which makes the first call set an image.
  if (nImage != m_nNumPageImage) {
    CxBitmapButton& b = m_buttons[kNumPageButton];
    CBitmap* pair = nImage == kImageOnePage ? m_bmpOnePage : m_bmpTwoPages;
    // Detached rather than deleted: the handles belong to m_bmpOnePage and m_bmpTwoPages and are
    // needed again.
    b.m_bitmap.Detach();
    b.m_bitmapDisabled.Detach();
    b.m_bitmap.Attach(pair[0].m_hObject);
    b.m_bitmapDisabled.Attach(pair[1].m_hObject);
    m_nNumPageImage = nImage;
    if (b.m_hWnd) b.Invalidate(FALSE);
    Invalidate(TRUE);
  }
  BOOL bEnable = m_nZoomState == ZOOM_OUT && m_nMaxPages != 1 &&
                 !(m_pPreviewInfo && m_pPreviewInfo->GetMaxPage() < 2 && nPages < 2);
  pCmdUI->Enable(bEnable);
}

BOOL DoPrintPreviewEx(CView* pView, CPrintPreviewState* pState) {
  if (!pView) return FALSE;
  CPrintPreviewState* pOwnState = nullptr;
  if (!pState) pState = pOwnState = new CPrintPreviewState;
  BOOL bOK = pView->DoPrintPreview(IDD_PREVIEW_BAR, pView, RUNTIME_CLASS(CPreviewViewEx), pState);
  // After TRUE the framework deletes the state when the preview closes; after FALSE that is left
  // to the caller.
  if (!bOK) delete pOwnState;
  return bOK;
}

// ---------------------------------------------------------------------------------------------
// CListViewEx.

IMPLEMENT_DYNCREATE(CListViewEx, CListView)

BEGIN_MESSAGE_MAP(CListViewEx, CListView)
  ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreviewEx)
END_MESSAGE_MAP()

CListViewEx::CListViewEx() : m_printJob("", (CListCtrl*)this, FALSE), m_bColumnsRead(FALSE) {}

BOOL CListViewEx::OnPreparePrinting(CPrintInfo* pInfo) { return m_printJob.OnPreparePrinting(pInfo); }

void CListViewEx::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) { m_printJob.OnBeginPrinting(pDC, pInfo); }

void CListViewEx::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) { m_printJob.OnEndPrinting(pDC, pInfo); }

// Finds the first row of a page by laying out all pages before it. For page 3 nFromPage is set to
// 3 for a while, so pages 1 and 2 advance m_nCurRow without drawing, and the real pass starts at
// the row they reached.
void CListViewEx::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  // The list has its columns only by now, not when the view was constructed.
  if (!m_bColumnsRead) {
    m_printJob.ReadColumns();
    m_bColumnsRead = TRUE;
  }
  UINT nPage = pInfo->m_nCurPage;
  WORD nFrom = pInfo->m_pPD->m_pd.nFromPage;
  CRect rectDraw = pInfo->m_rectDraw;
  // The pages before this one are counted again from the first row (pages printed one after
  // the other, and preview jumps, would otherwise start where the last page left off).
  m_printJob.m_nCurRow = 0;
  pInfo->m_pPD->m_pd.nFromPage = (WORD)nPage;
  for (UINT n = 1; n < nPage; n++) {
    pInfo->m_nCurPage = n;
    pInfo->m_rectDraw = rectDraw;
    m_printJob.OnPrint(pDC, pInfo);
  }
  pInfo->m_pPD->m_pd.nFromPage = nFrom;
  pInfo->m_nCurPage = nPage;
  pInfo->m_rectDraw = rectDraw;
  m_printJob.OnPrint(pDC, pInfo);
}

// With pInfo passed on, CView stops after page 1 when the document length is unknown; the null
// keeps longer lists printing.
void CListViewEx::OnPrepareDC(CDC* pDC, CPrintInfo*) { CListView::OnPrepareDC(pDC, nullptr); }

void CListViewEx::OnFilePrintPreviewEx() {
  if (!DoPrintPreviewEx(this)) CView::OnFilePrintPreview();
}
