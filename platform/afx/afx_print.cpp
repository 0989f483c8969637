// afx_print.cpp - printing and print preview of our class-library stand-in (see afxwin.h,
// afxpriv.h): the print preparation (printer defaults or the print dialog, the page text),
// the view's print loop with its progress (abort) dialog, and the print preview, which takes
// over the view's frame, records each page shown into an enhanced metafile and plays it back
// scaled.  User-interface thread only; a print run is synchronous.
#include <stdio.h>
#include <string.h>

#include "afxwin.h"
#include "afxdlgs.h"
#include "afxext.h"
#include "afxpriv.h"
#include "afxres.h"

// Runs a view's print handlers against two targets. Both ways start in OnPreparePrinting, which by
// default ends in AfxDoPreparePrinting and yields a printer DC and a page range. Printing then
// steps through the pages in one loop, while an abort procedure keeps messages flowing for the
// progress dialog. Preview puts a CPreviewView into the frame, which calls the same handlers with
// a metafile DC whenever it paints, and closes through OnEndPrintPreview, which destroys it. In
// both, the printer DC belongs to the print dialog's data, so a CDC only borrows it and must
// detach it before it dies.
IMPLEMENT_DYNCREATE(CPreviewView, CScrollView)

// ---------------------------------------------------------------------------------------------
// Preparation.

BOOL AfxDoPreparePrinting(CPrintInfo* pInfo) {
  CWinApp* pApp = AfxGetApp();
  if (!pApp || !pInfo || !pInfo->m_pPD) return FALSE;
  // A maximum below the minimum is raised to it, so the range holds at least one page.
  if (pInfo->GetMaxPage() < pInfo->GetMinPage()) pInfo->SetMaxPage(pInfo->GetMinPage());
  PRINTDLGA& pd = pInfo->m_pPD->m_pd;
  if (pInfo->m_bPreview || pInfo->m_bDirect || pInfo->m_bDocObject) {
    // No questions: the printer defaults, else the dialog after all.
    if (!pd.hDC) {
      if (!pApp->GetPrinterDeviceDefaults(&pd)) {
        if (pApp->DoPrintDialog(pInfo->m_pPD) != IDOK) return FALSE;
      }
      // Neither the defaults nor the dialog need have produced a DC; one is then created from the
      // chosen printer.
      if (!pd.hDC && !pInfo->m_pPD->CreatePrinterDC()) return FALSE;
    }
    // Without a dialog choice to respect, the run covers the view's whole page range.
    pd.nFromPage = (WORD)pInfo->GetMinPage();
    pd.nToPage = (WORD)pInfo->GetMaxPage();
  } else {
    // The range goes in before the dialog opens, so it shows these pages first and the user's
    // choice replaces them in the same fields.
    pd.nFromPage = (WORD)pInfo->GetMinPage();
    pd.nToPage = (WORD)pInfo->GetMaxPage();
    if (pApp->DoPrintDialog(pInfo->m_pPD) != IDOK) return FALSE;
  }
  if (!pd.hDC) return FALSE;
  // The application remembers whether one or two pages were previewed last; OnNumPageChange writes
  // it back.
  pInfo->m_nNumPreviewPages = pApp->m_nNumPreviewPages;
  AfxLoadString(AFX_IDS_PREVIEWPAGEDESC, pInfo->m_strPageDesc);
  return TRUE;
}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) { return AfxDoPreparePrinting(pInfo); }

// A view that knows its page count overrides this, sets the range in pInfo and then calls
// DoPreparePrinting. Returning FALSE ends the print or preview before anything is drawn.
BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
// Unless overridden, a printed page is drawn by the same code as the screen.
void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

// ---------------------------------------------------------------------------------------------
// The print loop and its progress dialog.

namespace {

// GDI passes the abort procedure no pointer of ours, so the cancel flag has to be global.
BOOL g_bUserAbort;
HWND g_hPrintDialog;

// While pages print, the progress dialog keeps working and its Cancel ends the run.
BOOL CALLBACK PrintAbortProc(HDC, int) {
  MSG msg;
  // The message is only looked at here; AfxPumpMessage takes it out and dispatches it. The flag is
  // tested each time round because a dispatched message may be the Cancel button's.
  while (!g_bUserAbort && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    // WM_QUIT stays in the queue for the application's main loop, which has to see it.
    if (msg.message == WM_QUIT) break;
    if (!AfxPumpMessage()) break;
  }
  return !g_bUserAbort;
}

class CPrintingDialog : public CDialog {
 public:
  explicit CPrintingDialog(CWnd* pParent) {
    Create(AFX_IDD_PRINTDLG, pParent);
    // The flag outlives a run, so each new dialog clears what an earlier Cancel left.
    g_bUserAbort = FALSE;
    g_hPrintDialog = m_hWnd;
  }
  ~CPrintingDialog() override {
    g_hPrintDialog = nullptr;
    // OnFilePrint destroys the window itself before it returns; this covers a dialog that still
    // has one.
    if (m_hWnd) DestroyWindow();
  }
  void OnCancel() override {
    g_bUserAbort = TRUE;
    CDialog::OnCancel();
  }
  // The object lives on the stack of OnFilePrint, so it must not delete itself along with its
  // window.
  void PostNcDestroy() override {}
};

}  // namespace

void CView::OnFilePrint() {
  CPrintInfo printInfo;
  const MSG* pMsg = GetCurrentMessage();
  // The command being handled tells the two print commands apart; the direct one prints without
  // asking.
  if (pMsg && pMsg->message == WM_COMMAND && LOWORD(pMsg->wParam) == ID_FILE_PRINT_DIRECT) printInfo.m_bDirect = TRUE;
  if (!OnPreparePrinting(&printInfo)) return;
  CDC dcPrint;
  // The DC is borrowed from the print dialog's data. Both ways out below detach it, or dcPrint's
  // destructor would delete a context it does not own.
  dcPrint.Attach(printInfo.m_pPD->m_pd.hDC);
  dcPrint.m_bPrinting = TRUE;
  CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
  if (title.GetLength() > 31) title = title.Left(31);
  DOCINFOA docInfo = {};
  docInfo.cbSize = sizeof(docInfo);
  // This points into title, which therefore must not change before StartDoc has read it.
  docInfo.lpszDocName = title;
  OnBeginPrinting(&dcPrint, &printInfo);
  // GDI expects the abort procedure to be set before the document starts.
  dcPrint.SetAbortProc(PrintAbortProc);
  CWnd* pMain = AfxGetMainWnd();
  // Messages are dispatched during the run, so the main window is disabled to keep the user from
  // starting another command in the middle of it.
  if (pMain && pMain->m_hWnd) pMain->EnableWindow(FALSE);
  CPrintingDialog dlgStatus(this);
  dlgStatus.SetDlgItemText(AFX_IDC_PRINT_DOCNAME, title);
  dlgStatus.SetDlgItemText(AFX_IDC_PRINT_PRINTERNAME, printInfo.m_pPD->GetDeviceName());
  dlgStatus.ShowWindow(SW_SHOW);
  dlgStatus.UpdateWindow();
  if (dcPrint.StartDoc(&docInfo) <= 0) {
    // The main window is enabled before the dialog goes, so that Windows can activate it;
    // otherwise another program's window might come to the front. The normal end keeps the same
    // order.
    if (pMain && pMain->m_hWnd) pMain->EnableWindow(TRUE);
    OnEndPrinting(&dcPrint, &printInfo);
    dlgStatus.DestroyWindow();
    dcPrint.Detach();
    CString msg;
    AfxLoadString(AFX_IDP_FAILED_TO_START_PRINT, msg);
    AfxMessageBox(msg);
    return;
  }
  UINT nEndPage = printInfo.GetToPage();
  UINT nStartPage = printInfo.GetFromPage();
  // Both ends are brought into the view's range: pages 3 to 9 of a five-page document become 3 to
  // 5.
  if (nEndPage < printInfo.GetMinPage()) nEndPage = printInfo.GetMinPage();
  if (nEndPage > printInfo.GetMaxPage()) nEndPage = printInfo.GetMaxPage();
  if (nStartPage < printInfo.GetMinPage()) nStartPage = printInfo.GetMinPage();
  if (nStartPage > printInfo.GetMaxPage()) nStartPage = printInfo.GetMaxPage();
  // A first page behind the last one prints backwards: 5 to 2 gives 5, 4, 3, 2.
  int nStep = nEndPage >= nStartPage ? 1 : -1;
  // The end becomes the page after the last, as the loop tests for inequality: 3 to 5 stops at 6,
  // and 5 to 2 stops at 1. An end of 0xFFFF is left as it is; such a run normally ends when the
  // view clears m_bContinuePrinting.
  nEndPage = nEndPage == 0xFFFF ? 0xFFFF : nEndPage + nStep;
  CString pageFormat;
  AfxLoadString(AFX_IDS_PRINTPAGENUM, pageFormat);
  BOOL bError = FALSE;
  for (printInfo.m_nCurPage = nStartPage; printInfo.m_nCurPage != nEndPage; printInfo.m_nCurPage += nStep) {
    // This first call comes before the page is opened, so a view can clear m_bContinuePrinting
    // without leaving an empty sheet.
    OnPrepareDC(&dcPrint, &printInfo);
    if (!printInfo.m_bContinuePrinting) break;
    char text[80];
    snprintf(text, sizeof(text), pageFormat.IsEmpty() ? "Page %u" : (LPCSTR)pageFormat, printInfo.m_nCurPage);
    dlgStatus.SetDlgItemText(AFX_IDC_PRINT_PAGENUM, text);
    printInfo.m_rectDraw.SetRect(0, 0, dcPrint.GetDeviceCaps(HORZRES), dcPrint.GetDeviceCaps(VERTRES));
    // The printable area is measured in device pixels, then converted with the mapping that
    // OnPrepareDC has just set.
    dcPrint.DPtoLP(&printInfo.m_rectDraw);
    if (dcPrint.StartPage() <= 0) {
      bError = TRUE;
      break;
    }
    // On some Windows versions StartPage resets the DC's attributes, so the mapping is set again.
    // OnPrepareDC thus runs twice for each page and must give the same result both times.
    OnPrepareDC(&dcPrint, &printInfo);
    OnPrint(&dcPrint, &printInfo);
    // The abort procedure is also called directly, so a Cancel is noticed after each page even if
    // GDI did not call it.
    if (dcPrint.EndPage() <= 0 || !PrintAbortProc(dcPrint.m_hDC, 0)) {
      bError = TRUE;
      break;
    }
  }
  // A view that stopped by clearing m_bContinuePrinting has finished normally; only a failed page
  // or a cancel discards the document.
  if (!bError)
    dcPrint.EndDoc();
  else
    dcPrint.AbortDoc();
  if (pMain && pMain->m_hWnd) pMain->EnableWindow(TRUE);
  OnEndPrinting(&dcPrint, &printInfo);
  dlgStatus.DestroyWindow();
  dcPrint.Detach();
}

// ---------------------------------------------------------------------------------------------
// Print preview.

static BOOL PreviewCloseProc(CFrameWnd* pFrame) {
  // The cast gives null when the active view is not a preview, and nothing is closed then.
  CPreviewView* pView = DYNAMIC_DOWNCAST(CPreviewView, pFrame->GetActiveView());
  if (pView) pView->OnPreviewClose();
  return FALSE;
}

CPrintPreviewState::CPrintPreviewState()
    : nIDMainPane(AFX_IDW_PANE_FIRST), hMenu(nullptr), dwStates(0), pViewActiveOld(nullptr),
      lpfnCloseProc(PreviewCloseProc), hAccelTable(nullptr) {}

void CView::OnFilePrintPreview() {
  CPrintPreviewState* pState = new CPrintPreviewState;
  // FALSE means that the state is still ours to delete. After TRUE it belongs to the preview view,
  // or has already gone with it.
  if (!DoPrintPreview(AFX_IDD_PREVIEW_TOOLBAR, this, RUNTIME_CLASS(CPreviewView), pState)) {
    AfxMessageBox("Failed to start the print preview.");
    delete pState;
  }
}

BOOL CView::DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                           CPrintPreviewState* pState) {
  CFrameWnd* pParent = GetParentFrame();
  if (!pParent || !pPrintView || !pPreviewViewClass || !pState) return FALSE;
  // The class must support creation at run time and derive from CPreviewView; otherwise this is
  // null and the frame has not been touched yet.
  CPreviewView* pView = DYNAMIC_DOWNCAST(CPreviewView, pPreviewViewClass->CreateObject());
  if (!pView) return FALSE;
  CCreateContext context;
  context.m_pCurrentFrame = pParent;
  context.m_pLastView = this;
  // From here on each failure has to switch the preview mode off again with the same state.
  pParent->OnSetPreviewMode(TRUE, pState);
  pView->m_pToolBar = new CDialogBar;
  if (!pView->m_pToolBar->Create(pParent, MAKEINTRESOURCEA(nIDResource), CBRS_TOP, AFX_IDW_PREVIEW_BAR)) {
    pParent->OnSetPreviewMode(FALSE, pState);
    // Neither object has a window yet that could delete it, so both are deleted by hand.
    delete pView->m_pToolBar;
    pView->m_pToolBar = nullptr;
    delete pView;
    return FALSE;
  }
  // The bar now goes when its window is destroyed, so closing the preview only destroys the
  // window.
  pView->m_pToolBar->m_bAutoDelete = TRUE;
  pView->m_pDocument = m_pDocument;  // for its commands; it is not one of the document's views
  pView->m_pOrigView = pPrintView;
  // This must be read before the preview becomes active, or closing would return to the preview
  // itself.
  pState->pViewActiveOld = pParent->GetActiveView();
  // After a failed Create pView must not be used, so the bar is found through the frame by its ID.
  if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), pParent, AFX_IDW_PANE_FIRST, &context)) {
    // A view whose window failed has deleted itself.
    if (CWnd* pBar = pParent->GetDlgItem(AFX_IDW_PREVIEW_BAR)) pBar->DestroyWindow();
    pParent->OnSetPreviewMode(FALSE, pState);
    return FALSE;
  }
  if (CView* pActive = pParent->GetActiveView()) pActive->OnActivateView(FALSE, pActive, pActive);
  pView->m_pPreviewState = pState;  // owned by the preview view from here on
  // This fails when the preparation is refused or cancelled. The normal close then restores the
  // frame, and OnEndPrinting is called although OnBeginPrinting was not, with a null DC.
  if (!pView->SetPrintView(pPrintView)) {
    pView->OnPreviewClose();
    return TRUE;  // the state went with the preview
  }
  pParent->SetActiveView(pView);
  // The buttons get their enabled state at once instead of at the next idle time.
  pView->m_pToolBar->SendMessage(WM_IDLEUPDATECMDUI, (WPARAM)TRUE);
  pParent->RecalcLayout();
  pParent->UpdateWindow();
  return TRUE;
}

// Runs on the print view, not on the preview, so it can go on after the preview is destroyed. The
// frame and the earlier view are fetched first, because the way to them leads through the preview
// and its state.
void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT, CPreviewView* pView) {
  OnEndPrinting(pDC, pInfo);
  CFrameWnd* pParent = pView->GetParentFrame();
  pParent->OnSetPreviewMode(FALSE, pView->m_pPreviewState);
  CView* pOld = pView->m_pPreviewState ? pView->m_pPreviewState->pViewActiveOld : nullptr;
  pParent->SetActiveView(pOld);
  pView->DestroyWindow();  // deletes the preview view, its state and its print information
  pParent->RecalcLayout();
  // Replaces the page number that the preview left in the status bar.
  pParent->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
  pParent->UpdateWindow();
}

BEGIN_MESSAGE_MAP(CPreviewView, CScrollView)
  ON_WM_KEYDOWN()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
  ON_COMMAND(AFX_ID_PREVIEW_NUMPAGE, OnNumPageChange)
  ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNextPage)
  ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrevPage)
  ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
  ON_COMMAND(AFX_ID_PREVIEW_ZOOMIN, OnZoomIn)
  ON_COMMAND(AFX_ID_PREVIEW_ZOOMOUT, OnZoomOut)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NUMPAGE, OnUpdateNumPageChange)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NEXT, OnUpdateNextPage)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_PREV, OnUpdatePrevPage)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMIN, OnUpdateZoomIn)
  ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMOUT, OnUpdateZoomOut)
END_MESSAGE_MAP()

CPreviewView::CPreviewView()
    : m_pPreviewState(nullptr), m_pToolBar(nullptr), m_pPrintView(nullptr), m_pOrigView(nullptr),
      m_pPreviewInfo(nullptr), m_pPreviewDC(nullptr), m_nPages(1), m_nZoomOutPages(1), m_nMaxPages(2),
      m_nZoomState(ZOOM_OUT), m_nCurrentPage(1) {
  // One slot for each page shown side by side; page number 0 marks an empty slot.
  m_hPageMeta[0] = m_hPageMeta[1] = nullptr;
  m_nPageShown[0] = m_nPageShown[1] = 0;
}

CPreviewView::~CPreviewView() {
  for (HENHMETAFILE& h : m_hPageMeta)
    if (h) ::DeleteEnhMetaFile(h);
  // The DC is detached before m_pPreviewInfo is deleted, because the print data behind that holds
  // the same handle.
  if (m_pPreviewDC) {
    m_pPreviewDC->Detach();  // the print dialog owns the context
    delete m_pPreviewDC;
  }
  delete m_pPreviewInfo;
  delete m_pPreviewState;
}

// The view is on the heap and goes with its window, so no member may be used after DestroyWindow.
void CPreviewView::PostNcDestroy() { delete this; }

BOOL CPreviewView::SetPrintView(CView* pPrintView) {
  m_pPrintView = pPrintView;
  m_pPreviewInfo = new CPrintInfo;
  // Must be set before the preparation, which reads it to use the printer defaults instead of the
  // dialog.
  m_pPreviewInfo->m_bPreview = TRUE;
  if (!m_pPrintView->OnPreparePrinting(m_pPreviewInfo)) return FALSE;
  HDC hdc = m_pPreviewInfo->m_pPD->m_pd.hDC;
  if (!hdc) return FALSE;
  m_pPreviewDC = new CDC;
  m_pPreviewDC->Attach(hdc);
  m_pPreviewDC->m_bPrinting = TRUE;
  m_pPrintView->OnBeginPrinting(m_pPreviewDC, m_pPreviewInfo);
  // The page count is brought into 1 to m_nMaxPages: 0 becomes 1 and, with the initial maximum of
  // 2, 5 becomes 2.
  m_nPages = m_pPreviewInfo->m_nNumPreviewPages;
  if (m_nPages == 0) m_nPages = 1;
  if (m_nPages > m_nMaxPages) m_nPages = m_nMaxPages;
  m_nZoomOutPages = m_nPages;
  SetScrollSizes(MM_TEXT, CSize(0, 0));
  // Starts at the page that the view's own handlers may have put into m_nCurPage.
  SetCurrentPage(m_pPreviewInfo->m_nCurPage, TRUE);
  return TRUE;
}

void CPreviewView::SetCurrentPage(UINT nPage, BOOL) {
  if (!m_pPreviewInfo) return;
  m_nCurrentPage = nPage;
  // The minimum is applied last, so it wins over a smaller maximum. Callers may therefore pass a
  // page past either end.
  if (m_nCurrentPage > m_pPreviewInfo->GetMaxPage()) m_nCurrentPage = m_pPreviewInfo->GetMaxPage();
  if (m_nCurrentPage < m_pPreviewInfo->GetMinPage()) m_nCurrentPage = m_pPreviewInfo->GetMinPage();
  if (m_hWnd) Invalidate(TRUE);
}

void CPreviewView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

// Draws one page into a new metafile and keeps it in slot 0 or 1. Returns FALSE, with the slot
// empty, when the document has no such page.
BOOL CPreviewView::RecordPage_(UINT nPage, int nSlot) {
  // The reference is the printer, unless the printer context is itself a metafile (which
  // cannot serve as one): then the screen.
  HDC hRef = m_pPreviewDC ? m_pPreviewDC->m_hDC : nullptr;
  HDC hScreen = nullptr;
  if (!hRef || ::GetObjectType(hRef) == OBJ_ENHMETADC) hRef = hScreen = ::GetDC(nullptr);
  // The frame is given in hundredths of a millimetre: a page 210 mm wide becomes 21000.
  RECT frame = {0, 0, ::GetDeviceCaps(hRef, HORZSIZE) * 100, ::GetDeviceCaps(hRef, VERTSIZE) * 100};
  HDC hMeta = ::CreateEnhMetaFileA(hRef, nullptr, &frame, nullptr);
  if (hScreen) ::ReleaseDC(nullptr, hScreen);
  if (!hMeta) return FALSE;
  CDC dc;
  dc.Attach(hMeta);
  dc.m_bPrinting = TRUE;
  m_pPreviewInfo->m_nCurPage = nPage;
  m_pPreviewInfo->m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
  m_pPrintView->OnPrepareDC(&dc, m_pPreviewInfo);
  // OnPrepareDC may have stopped the run or lowered the page count, so both are tested before
  // drawing.
  BOOL ok = m_pPreviewInfo->m_bContinuePrinting && nPage <= m_pPreviewInfo->GetMaxPage();
  if (ok) m_pPrintView->OnPrint(&dc, m_pPreviewInfo);
  // CloseEnhMetaFile ends the DC and must run even when nothing was drawn. Detaching first keeps
  // dc's destructor from deleting the same handle.
  dc.Detach();
  HENHMETAFILE h = ::CloseEnhMetaFile(hMeta);
  // The old record goes whether or not the new one is kept, so a slot cannot show a page from an
  // earlier position.
  if (m_hPageMeta[nSlot]) ::DeleteEnhMetaFile(m_hPageMeta[nSlot]);
  m_hPageMeta[nSlot] = nullptr;
  m_nPageShown[nSlot] = 0;
  // The end test of the page may have fixed the page count below this page.
  if (ok && nPage <= m_pPreviewInfo->GetMaxPage()) {
    m_hPageMeta[nSlot] = h;
    m_nPageShown[nSlot] = nPage;
  } else if (h) {
    ::DeleteEnhMetaFile(h);
  }
  return m_hPageMeta[nSlot] != nullptr;
}

static const int kPreviewGap = 8;  // pixels around and between the pages

// The client area the view has without its scroll bars: the page fit does not change when
// zooming shows or hides them.
void CPreviewView::ViewArea_(CRect* pRect) const {
  GetClientRect(pRect);
  LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
  if (style & WS_VSCROLL) pRect->right += ::GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) pRect->bottom += ::GetSystemMetrics(SM_CYHSCROLL);
}

// The size of one shown page for the zoom state in the given area: the page fitted to the
// area (side by side when two are shown), magnified 1.5 or 2.5 times when zoomed.
CSize CPreviewView::PageSize_(const CRect& area, UINT nPages) const {
  HDC hRef = m_pPreviewDC ? m_pPreviewDC->m_hDC : nullptr;
  // GetDeviceCaps gives the size in millimetres. Without a printer, or when it reports no size, an
  // A4 sheet is assumed.
  int cxPage = hRef ? ::GetDeviceCaps(hRef, HORZSIZE) : 210, cyPage = hRef ? ::GetDeviceCaps(hRef, VERTSIZE) : 297;
  if (cxPage <= 0 || cyPage <= 0) cxPage = 210, cyPage = 297;
  // There is a gap before, between and after the pages: 824 pixels for two pages leave (824 - 24)
  // / 2 = 400 for each.
  int availW = (area.Width() - kPreviewGap * (int)(nPages + 1)) / (int)nPages;
  int availH = area.Height() - 2 * kPreviewGap;
  if (availW < 1 || availH < 1) return CSize(0, 0);
  // Fitted by height first, then by width if that is too wide. A height of 594 for A4 gives a
  // width of 420; with only 400 available the page becomes 400 by 566.
  int h = availH, w = MulDiv(h, cxPage, cyPage);
  if (w > availW) {
    w = availW;
    h = MulDiv(w, cyPage, cxPage);
  }
  if (m_nZoomState == ZOOM_MIDDLE) w = w * 3 / 2, h = h * 3 / 2;
  if (m_nZoomState == ZOOM_IN) w = w * 5 / 2, h = h * 5 / 2;
  return CSize(w, h);
}

// A zoomed page is larger than the view: the scroll range covers it and its margins. Not
// zoomed, the pages fit and the view has no scroll bars.
void CPreviewView::UpdateZoomScroll_() {
  if (!m_hWnd) return;
  CSize total(0, 0);
  if (m_nZoomState != ZOOM_OUT) {
    CRect area;
    ViewArea_(&area);
    CSize page = PageSize_(area, 1);
    // The 3 extra pixels make room for the shadow that OnDraw puts to the right and below.
    if (page.cx > 0) total = CSize(page.cx + 2 * kPreviewGap + 3, page.cy + 2 * kPreviewGap + 3);
  }
  // Showing or hiding scroll bars resizes the client area and leads through OnSize back to here.
  // ViewArea_ gives the same area then, so the total is unchanged and the comparison ends the
  // round.
  if (total != m_totalLog) SetScrollSizes(MM_TEXT, total);
}

void CPreviewView::OnSize(UINT nType, int cx, int cy) {
  CScrollView::OnSize(nType, cx, cy);
  UpdateZoomScroll_();
}

void CPreviewView::OnDraw(CDC* pDC) {
  // The context's origin follows the scroll position: fill what is visible of the view.
  CRect rc;
  GetClientRect(&rc);
  rc.OffsetRect(GetScrollPosition());
  ::FillRect(pDC->m_hDC, &rc, ::GetSysColorBrush(COLOR_APPWORKSPACE));
  // The window can be painted before SetPrintView has run; only the background is drawn then.
  if (!m_pPreviewInfo || !m_pPrintView) return;
  // Zoomed, one page is shown, but m_nPages keeps the count for zooming out again.
  UINT nPages = m_nZoomState == ZOOM_OUT ? m_nPages : 1;
  const int gap = kPreviewGap;
  CRect area;
  ViewArea_(&area);
  CSize size = PageSize_(area, nPages);
  int w = size.cx, h = size.cy;
  if (w < 1 || h < 1) return;
  int availW = (area.Width() - gap * (int)(nPages + 1)) / (int)nPages, availH = area.Height() - 2 * gap;
  UINT nShown = 0;
  for (UINT i = 0; i < nPages; i++) {
    UINT nPage = m_nCurrentPage + i;
    // The page is recorded anew at each paint, so the view's print handlers run as part of
    // painting. When the first page fails, the current page moves back and the view is
    // invalidated, so the next paint tries again.
    if (nPage > m_pPreviewInfo->GetMaxPage() || !RecordPage_(nPage, (int)i)) {
      // Past the end: a first page that cannot be shown backs up one page.
      if (i == 0 && m_nCurrentPage > 1) SetCurrentPage(m_nCurrentPage - 1, TRUE);
      // The slots from here on still hold pages of an earlier paint, which are no longer shown.
      for (UINT j = i; j < 2; j++) {
        if (m_hPageMeta[j]) ::DeleteEnhMetaFile(m_hPageMeta[j]);
        m_hPageMeta[j] = nullptr;
        m_nPageShown[j] = 0;
      }
      break;
    }
    // Each page is centred in its share of the area. With 400 available and a page 380 wide, the
    // pages start at 8 + 10 = 18 and 8 + 408 + 10 = 426. A zoomed page starts at the margin, as
    // the scroll range expects.
    int x = m_nZoomState == ZOOM_OUT ? gap + (int)i * (availW + gap) + (availW - w) / 2 : gap;
    int y = m_nZoomState == ZOOM_OUT ? gap + (availH - h) / 2 : gap;
    CRect page(x, y, x + w, y + h);
    CRect shadow = page;
    shadow.OffsetRect(3, 3);
    ::FillRect(pDC->m_hDC, &shadow, (HBRUSH)::GetStockObject(BLACK_BRUSH));
    ::FillRect(pDC->m_hDC, &page, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    ::FrameRect(pDC->m_hDC, &page, (HBRUSH)::GetStockObject(BLACK_BRUSH));
    ::PlayEnhMetaFile(pDC->m_hDC, m_hPageMeta[i], &page);
    nShown++;
  }
  // A second page left from a two-page display is freed once only one is shown.
  if (nPages == 1 && m_hPageMeta[1]) {
    ::DeleteEnhMetaFile(m_hPageMeta[1]);
    m_hPageMeta[1] = nullptr;
    m_nPageShown[1] = 0;
  }
  // RecordPage_ left the last recorded page here; the first one shown is the current page.
  m_pPreviewInfo->m_nCurPage = m_nCurrentPage;
  if (nShown) OnDisplayPageNumber(m_nCurrentPage, nShown);
}

BOOL CPreviewView::OnEraseBkgnd(CDC*) { return TRUE; }  // OnDraw fills everything

void CPreviewView::OnDisplayPageNumber(UINT nPage, UINT nPagesDisplayed) {
  if (!m_pPreviewInfo) return;
  CString desc = m_pPreviewInfo->m_strPageDesc;
  int nl = desc.Find('\n');
  // The description holds a form for one page and, after a line break, one for several. Without a
  // line break the whole text serves both.
  CString part = nPagesDisplayed == 1 || nl < 0 ? (nl < 0 ? desc : desc.Left(nl)) : desc.Mid(nl + 1);
  int nl2 = part.Find('\n');
  if (nl2 >= 0) part = part.Left(nl2);
  char text[128];
  // Both numbers are passed in either case, and a form for one page ignores the second. Two pages
  // from page 3 on give 3 and 4.
  snprintf(text, sizeof(text), part.IsEmpty() ? "Page %u" : (LPCSTR)part, nPage, nPage + nPagesDisplayed - 1);
  if (CFrameWnd* pFrame = GetParentFrame()) pFrame->SetMessageText(text);
}

void CPreviewView::OnPreviewClose() {
  if (m_pToolBar) {
    m_pToolBar->DestroyWindow();
    m_pToolBar = nullptr;
  }
  // The end handlers expect print information, even if the preview closes before it was created.
  if (!m_pPreviewInfo) m_pPreviewInfo = new CPrintInfo;
  m_pPreviewInfo->m_nCurPage = m_nCurrentPage;
  // If SetPrintView never ran, the view that asked for the preview takes over the ending.
  CView* pPrintView = m_pPrintView ? m_pPrintView : m_pOrigView;
  if (pPrintView) {
    // This call destroys the preview and deletes this object, so nothing may follow it but the
    // return.
    pPrintView->OnEndPrintPreview(m_pPreviewDC, m_pPreviewInfo, CPoint(0, 0), this);
    return;
  }
  DestroyWindow();  // no print view: only the preview itself to end
}

void CPreviewView::OnPreviewPrint() {
  // The members are copied first because closing deletes this object. The print command goes to
  // the frame afterwards, when the earlier view is active again.
  CView* pOrigView = m_pOrigView;
  CFrameWnd* pFrame = GetParentFrame();
  OnPreviewClose();  // this view is gone now
  if (pFrame && pOrigView) pFrame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
}

void CPreviewView::OnNumPageChange() {
  if (m_nZoomState != ZOOM_OUT) return;
  // Switches between one and two pages. The choice is stored in the application, so the next
  // preview opens the same way.
  m_nPages = m_nPages == 1 && m_nMaxPages > 1 ? 2 : 1;
  m_nZoomOutPages = m_nPages;
  if (CWinApp* pApp = AfxGetApp()) pApp->m_nNumPreviewPages = m_nPages;
  SetCurrentPage(m_nCurrentPage, TRUE);
}

// Moves by one page even when two are shown, so 1 and 2 become 2 and 3; SetCurrentPage holds it at
// the last page.
void CPreviewView::OnNextPage() { SetCurrentPage(m_nCurrentPage + 1, TRUE); }

void CPreviewView::OnPrevPage() {
  if (m_nCurrentPage > 1) SetCurrentPage(m_nCurrentPage - 1, TRUE);
}

void CPreviewView::OnZoomIn() {
  if (m_nZoomState == ZOOM_IN) return;
  // The page count is noted on leaving the unzoomed state, and OnZoomOut restores it on the way
  // back.
  if (m_nZoomState == ZOOM_OUT) m_nZoomOutPages = m_nPages;
  // The states are stepped through as numbers, so ZOOM_OUT, ZOOM_MIDDLE and ZOOM_IN must keep
  // consecutive values in this order.
  m_nZoomState++;
  UpdateZoomScroll_();
  Invalidate(TRUE);
}

void CPreviewView::OnZoomOut() {
  if (m_nZoomState == ZOOM_OUT) return;
  m_nZoomState--;
  if (m_nZoomState == ZOOM_OUT) m_nPages = m_nZoomOutPages;
  UpdateZoomScroll_();
  Invalidate(TRUE);
}

void CPreviewView::OnUpdateNumPageChange(CCmdUI* pCmdUI) {
  // For a document of one page the button stays enabled while two are selected, so that the user
  // can go back to one.
  pCmdUI->Enable(m_nZoomState == ZOOM_OUT && m_nMaxPages != 1 &&
                 (m_pPreviewInfo && (m_pPreviewInfo->GetMaxPage() > 1 || m_nPages > 1)));
}

void CPreviewView::OnUpdateNextPage(CCmdUI* pCmdUI) {
  // Compares the last page on view with the last of the document: with 3 and 4 of 5 the button is
  // enabled, with 4 and 5 it is not.
  pCmdUI->Enable(m_pPreviewInfo && m_nCurrentPage + m_nPages - 1 < m_pPreviewInfo->GetMaxPage());
}

void CPreviewView::OnUpdatePrevPage(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pPreviewInfo && m_nCurrentPage > m_pPreviewInfo->GetMinPage());
}

void CPreviewView::OnUpdateZoomIn(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomState != ZOOM_IN); }
void CPreviewView::OnUpdateZoomOut(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomState != ZOOM_OUT); }

void CPreviewView::OnKeyDown(UINT nChar, UINT, UINT) {
  switch (nChar) {
    case VK_NEXT: OnNextPage(); break;
    case VK_PRIOR: OnPrevPage(); break;
    // Page 1 is raised to the first page if the range starts later.
    case VK_HOME: SetCurrentPage(1, TRUE); break;
    case VK_END: if (m_pPreviewInfo) SetCurrentPage(m_pPreviewInfo->GetMaxPage(), TRUE); break;
    // The object is deleted by this call, so nothing after the switch may use a member.
    case VK_ESCAPE: OnPreviewClose(); break;
    default: Default(); break;
  }
}
