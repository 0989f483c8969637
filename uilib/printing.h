// printing.h - printing of tabular data and the extended print preview: the print jobs
// (CPrintJob: the print loop with margins; CFontPrintJob: a print font kept in the profile,
// a status text and a row counter; CTablePrintJob: rows of columns; CListCtrlPrintJob: a table
// read from a list control with a bold header line), the print dialog with a font button
// (CMyPrintDialog), the preview view with bitmap buttons and first/last page commands
// (CPreviewViewEx, DoPrintPreviewEx) and the list view that prints through a job
// (CListViewEx).  Used by the list pages, the frontend's list views and the Dunmere browser.
// User-interface thread only; a print run is synchronous.  Implemented in printing.cpp.
#ifndef TB_UILIB_PRINTING_H
#define TB_UILIB_PRINTING_H

#include <afxwin.h>
#include <afxcmn.h>
#include <afxcview.h>
#include <afxdlgs.h>
#include <afxext.h>
#include <afxpriv.h>

#include "buttons.h"

class CPrintJob : public CObject {
 public:
  explicit CPrintJob(LPCSTR lpszDocName);
  ~CPrintJob() override;
  virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
  virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
  virtual BOOL OnPrintPage(CDC* pDC, CPrintInfo* pInfo) = 0;
  // Header, footer, then the page; the page's result.
  virtual BOOL OnPrint(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnPrintHeader(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnPrintFooter(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
  virtual int GetRowCount() { return 0; }
  virtual CString GetCellText(int nRow, int nColumn);
  // Runs a whole job: with the print dialog (owned by the parent window) or printing
  // directly.  TRUE after a run, and TRUE when the user cancelled the dialog; FALSE when the
  // preparation failed otherwise (no printer) or the run failed.
  BOOL Print(BOOL bWithDialog, CWnd* pParentWnd, CPrintInfo* pInfo = nullptr);

  int m_nMarginLeft, m_nMarginTop, m_nMarginRight, m_nMarginBottom;  // percent of the page
  CString m_strDocName;
};

class CFontPrintJob : public CPrintJob {
 public:
  explicit CFontPrintJob(LPCSTR lpszDocName);
  ~CFontPrintJob() override;
  // Reads the print font from the profile (10-point "MS Sans Serif" when there is none) and
  // puts the print dialog with the font button and template 30105 in place.
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  // The status text, the print font made for the printer, the font back to the profile,
  // row 0.
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  // The page, then the end test: once every row is printed the page count is fixed (preview)
  // or printing stops.
  BOOL OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  int GetRowCount() override = 0;

  CFont* m_pFont;  // owned
  int m_nCurRow;
  LPCSTR m_pszFontSection;  // "Settings"
  LPCSTR m_pszFontEntry;    // "Font_Print"
  CString m_strStatusText;  // "Printing. Please wait..."
  BOOL m_bCompactCells;
};

class CTablePrintJob : public CFontPrintJob {
 public:
  explicit CTablePrintJob(LPCSTR lpszDocName);
  // Rows from the current row, at least one per page (a line taller than the drawing
  // rectangle prints alone), as many more as fit; drawn only from the from-page on.
  BOOL OnPrintPage(CDC* pDC, CPrintInfo* pInfo) override;
  CString GetCellText(int nRow, int nColumn) override = 0;

  int* m_pColumnWidths;  // percent of the drawing width each; null: the texts' own widths
  int* m_pColumnAlign;   // 0 left, 1 centred, 2 right; null: left
  int m_nColumns;

 protected:
  // Draws one line of cells (the header's titles when bHeader) at y.
  void DrawCells_(CDC* pDC, CPrintInfo* pInfo, int nRow, BOOL bHeader, int y, BOOL bDraw);
  virtual CString GetColumnTitle_(int) { return CString(); }
};

class CListCtrlPrintJob : public CTablePrintJob {
 public:
  CListCtrlPrintJob(LPCSTR lpszDocName, CListCtrl* pList, BOOL bReadNow = TRUE);
  ~CListCtrlPrintJob() override;
  // Column widths as percentages of their sum and alignments from the column formats.
  void ReadColumns();
  // The column titles in bold at the top, then a rule below them.
  void OnPrintHeader(CDC* pDC, CPrintInfo* pInfo) override;
  int GetRowCount() override;
  CString GetCellText(int nRow, int nColumn) override;

  CListCtrl* m_pList;
  int* m_pOwnWidths;
  int* m_pOwnAlign;

 protected:
  CString GetColumnTitle_(int nColumn) override;
};

// A rule across the drawing rectangle, below the text at its top (the top moves down by a line
// and a part of a line, the rule, another part) or above its bottom (footers).  The line is
// drawn only on pages at or after the from-page.
void DrawPrintRule(CDC* pDC, CPrintInfo* pInfo, BOOL bBelow, int nDivisor);

// The print dialog with the font button 1024 (template 30105) and the caption
// "Print - <document name>".
class CMyPrintDialog : public CPrintDialog {
  DECLARE_DYNAMIC(CMyPrintDialog)
 public:
  CMyPrintDialog(LPCSTR lpszDocName, BOOL bPrintSetupOnly,
                 DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                 CWnd* pParentWnd = nullptr);
  // The dialog's answer is kept in m_nModalResult (a cancel is told from a failure by it).
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  // Runs the font dialog on the logical font (printer fonts only when the dialog has a
  // printer context to list them from).
  afx_msg void OnFont();

  LOGFONTA m_lf;
  CFontDialog m_fontDialog;
  CString m_strDocName;

 protected:
  DECLARE_MESSAGE_MAP()
};

// The preview view with the library's bar: eight bitmap buttons, first and last page.
class CPreviewViewEx : public CPreviewView {
  DECLARE_DYNCREATE(CPreviewViewEx)
 public:
  CPreviewViewEx();
  ~CPreviewViewEx() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CxBitmapButton m_buttons[8];
  CBitmap m_bmpTwoPages[2];  // images of 25307 (normal, disabled): two pages are shown
  CBitmap m_bmpOnePage[2];   // images of 25305: one page is shown
  UINT m_nNumPageImage;      // the images the page-count button shows (0 none yet)

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnFirstPage();
  afx_msg void OnLastPage();
  afx_msg void OnUpdateNumPage(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

// The class library's print preview of the view with the bar 30110 and CPreviewViewEx; a
// state is made when none is given (and deleted again when the preview fails).
BOOL DoPrintPreviewEx(CView* pView, CPrintPreviewState* pState = nullptr);

// A list view whose printing is a list print job over its own list.
class CListViewEx : public CListView {
  DECLARE_DYNCREATE(CListViewEx)
 public:
  CListViewEx();
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  // Page n: the job's rows are counted from the start through pages 1 to n - 1 (drawing
  // nothing), then page n is printed.
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

  CListCtrlPrintJob m_printJob;
  BOOL m_bColumnsRead;

 protected:
  afx_msg void OnFilePrintPreviewEx();
  DECLARE_MESSAGE_MAP()
};

#endif
