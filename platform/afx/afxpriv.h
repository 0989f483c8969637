// afxpriv.h - the class library's private messages (WM_KICKIDLE, WM_IDLEUPDATECMDUI,
// WM_SETMESSAGESTRING ..., declared with the window classes in afxwin.h) and the print
// preview: the state a frame keeps while it shows a preview, and the preview view.
// Implemented in afx_print.cpp.
#ifndef TB_AFXPRIV_H
#define TB_AFXPRIV_H
#include "afxwin.h"
#include "afxext.h"

// What the frame put away for the preview (restored when it closes).
struct CPrintPreviewState {
  UINT nIDMainPane;
  HMENU hMenu;
  DWORD dwStates;          // bit i: control bar i of the frame's list was visible
  CView* pViewActiveOld;
  BOOL (*lpfnCloseProc)(CFrameWnd* pFrameWnd);
  HACCEL hAccelTable;
  CPrintPreviewState();
};

#define AFX_IDW_PANE_SAVE 0xEA21

// The preview view: each page shown is recorded into an enhanced metafile made on the
// printer's reference device context (the screen's when the printer context is itself a
// metafile), by the print view's OnPrepareDC and OnPrint, and played back scaled into the
// page's place: one or two pages side by side, or one page zoomed.
class CPreviewView : public CScrollView {
  DECLARE_DYNCREATE(CPreviewView)
 public:
  enum { ZOOM_OUT = 0, ZOOM_MIDDLE = 1, ZOOM_IN = 2 };
  CPreviewView();
  ~CPreviewView() override;
  // Prepares printing of the view for the preview (m_bPreview set); FALSE when that fails.
  BOOL SetPrintView(CView* pPrintView);
  void SetCurrentPage(UINT nPage, BOOL bClearRatios);
  void OnDraw(CDC* pDC) override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  // The metafile of the i-th page last shown (null when none); the view keeps it.
  HENHMETAFILE GetPageMetafile(int i) const { return (i >= 0 && i < 2) ? m_hPageMeta[i] : nullptr; }
  UINT GetPageShown(int i) const { return (i >= 0 && i < 2) ? m_nPageShown[i] : 0; }
  virtual void OnDisplayPageNumber(UINT nPage, UINT nPagesDisplayed);

  CPrintPreviewState* m_pPreviewState;  // owned
  CDialogBar* m_pToolBar;               // the preview bar (deletes itself)
  CView* m_pPrintView;
  CView* m_pOrigView;
  CPrintInfo* m_pPreviewInfo;  // owned
  CDC* m_pPreviewDC;           // the printer context (attached, not owned)
  UINT m_nPages;               // pages shown side by side (1 or 2)
  UINT m_nZoomOutPages;        // pages shown when not zoomed
  UINT m_nMaxPages;            // at most 2
  UINT m_nZoomState;
  UINT m_nCurrentPage;
  HENHMETAFILE m_hPageMeta[2];
  UINT m_nPageShown[2];

  afx_msg void OnPreviewClose();
  afx_msg void OnPreviewPrint();

 protected:
  void PostNcDestroy() override;
  BOOL RecordPage_(UINT nPage, int nSlot);
  void ViewArea_(CRect* pRect) const;
  CSize PageSize_(const CRect& area, UINT nPages) const;
  void UpdateZoomScroll_();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnNumPageChange();
  afx_msg void OnNextPage();
  afx_msg void OnPrevPage();
  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  afx_msg void OnUpdateNumPageChange(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNextPage(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePrevPage(CCmdUI* pCmdUI);
  afx_msg void OnUpdateZoomIn(CCmdUI* pCmdUI);
  afx_msg void OnUpdateZoomOut(CCmdUI* pCmdUI);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};

#endif
