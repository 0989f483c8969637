// afxext.h - extension classes of our class-library stand-in: the owner-drawn bitmap button
// and the print-information record.  (Frames, control bars, splitters and print preview
// belong to a later layer.)
#ifndef TB_AFXEXT_H
#define TB_AFXEXT_H

#include "afxwin.h"
#include "afxdlgs.h"

// A button drawn from up to four bitmaps: up, down (selected), focused and disabled.
class CBitmapButton : public CButton {
  DECLARE_DYNAMIC(CBitmapButton)
 public:
  CBitmapButton() {}
  BOOL LoadBitmaps(LPCSTR lpszBitmapResource, LPCSTR lpszBitmapResourceSel = nullptr,
                   LPCSTR lpszBitmapResourceFocus = nullptr, LPCSTR lpszBitmapResourceDisabled = nullptr);
  BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0, UINT nIDBitmapResourceFocus = 0,
                   UINT nIDBitmapResourceDisabled = 0);
  // Loads the bitmaps named after the button's text ("textU", "textD", "textF", "textX") and
  // subclasses the dialog item.
  BOOL AutoLoad(UINT nID, CWnd* pParent);
  void SizeToContent();
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

  CBitmap m_bitmap;
  CBitmap m_bitmapSel;
  CBitmap m_bitmapFocus;
  CBitmap m_bitmapDisabled;
};

// What a print run knows: the print dialog, the page range, the current page and the
// drawing rectangle.  m_pPD is made by the constructor and deleted by the destructor.
class CPrintInfo {
 public:
  CPrintInfo();
  ~CPrintInfo();
  CPrintDialog* m_pPD;
  BOOL m_bDocObject;
  DWORD m_dwFlags;
  BOOL m_bPreview;
  BOOL m_bDirect;
  BOOL m_bContinuePrinting;
  UINT m_nCurPage;
  UINT m_nNumPreviewPages;
  CString m_strPageDesc;
  LPVOID m_lpUserData;
  CRect m_rectDraw;
  int m_nOffsetPage;
  UINT m_nJobNumber;

  void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = (WORD)nMinPage; }
  void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = (WORD)nMaxPage; }
  UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
  UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
  UINT GetFromPage() const { return m_pPD->m_pd.nFromPage; }
  UINT GetToPage() const { return m_pPD->m_pd.nToPage; }
  UINT GetOffsetPage() const { return (UINT)m_nOffsetPage; }
};

#endif
