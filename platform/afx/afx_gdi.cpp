// afx_gdi.cpp - GDI objects, device contexts (with the attribute DC and the printing flag),
// paint/client/window DCs, point fonts, bitmaps and menus.
#include <stdio.h>

#include "afxwin.h"

// Wraps GDI handles in C++ objects: the creators hand a new handle to Attach, whose result tells
// the caller whether it worked. A CDC holds two handles, the output DC that is drawn on and the
// attribute DC that sizes are read from, so the setters of colour, mode, origin and extent apply a
// change to both. The print calls look at the kind of output DC: an enhanced metafile gets comment
// records, anything else the real GDI call. The paint, client and window DCs get their handle in
// the constructor and detach it before giving it back, so that the base destructor does not delete
// it.
IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)
IMPLEMENT_DYNCREATE(CMenu, CObject)

CBrush::CBrush(CBitmap* pBitmap) { Attach(::CreatePatternBrush((HBITMAP)pBitmap->GetSafeHandle())); }

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
  return Attach(::CreatePatternBrush((HBITMAP)pBitmap->GetSafeHandle()));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC) {
  LOGFONTA lf = {};
  lf.lfCharSet = DEFAULT_CHARSET;
  // The height travels in tenths of a point, so 120 asks for 12 points; CreatePointFontIndirect
  // converts it.
  lf.lfHeight = nPointSize;
  lstrcpynA(lf.lfFaceName, lpszFaceName ? lpszFaceName : "", LF_FACESIZE);
  return CreatePointFontIndirect(&lf, pDC);
}

// lfHeight in tenths of a point becomes a character height in logical units of the DC.
BOOL CFont::CreatePointFontIndirect(const LOGFONTA* lpLogFont, CDC* pDC) {
  // Without a DC the screen's is borrowed, and it must be released again once the height is known.
  HDC hDC = pDC ? pDC->m_hAttribDC : ::GetDC(nullptr);
  LOGFONTA lf = *lpLogFont;
  POINT pt;
  // 720 is 72 points to the inch times ten. At 96 pixels per inch a height of 120 gives 96 * 120 /
  // 720 = 16 pixels.
  pt.y = ::MulDiv(::GetDeviceCaps(hDC, LOGPIXELSY), lf.lfHeight, 720);
  pt.x = 0;
  ::DPtoLP(hDC, &pt, 1);
  // DPtoLP also applies the window and viewport origins. Converting the origin as well and
  // subtracting it leaves the scale alone: with a window origin of 100 in MM_TEXT, 116 - 100 is
  // again 16.
  POINT ptOrg = {0, 0};
  ::DPtoLP(hDC, &ptOrg, 1);
  // A negative height asks for character height instead of cell height. abs is needed because
  // mapping modes whose y axis points up give a negative difference.
  lf.lfHeight = -abs(pt.y - ptOrg.y);
  if (!pDC) ::ReleaseDC(nullptr, hDC);
  return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName) {
  return Attach(::LoadBitmapA(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CBitmap::LoadMappedBitmap(UINT nIDBitmap, UINT nFlags, LPCOLORMAP lpColorMap, int nMapSize) {
  return Attach(::CreateMappedBitmap(AfxGetResourceHandle(), nIDBitmap, nFlags, lpColorMap, nMapSize));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  return Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}

BOOL CPalette::CreateHalftonePalette(CDC* pDC) { return Attach(::CreateHalftonePalette(pDC->GetSafeHdc())); }

// ---------------------------------------------------------------------------------------------
// Device contexts.

CDC::CDC() : m_hDC(nullptr), m_hAttribDC(nullptr), m_bPrinting(FALSE) {}

// The window DC classes detach in their own destructors, which run before this one, so only a DC
// still attached here is deleted.
CDC::~CDC() {
  if (m_hDC) ::DeleteDC(Detach());
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

// Pens, brushes and bitmaps are selected into the output DC only, while fonts and plain handles
// also go to the attribute DC.
CPen* CDC::SelectObject(CPen* pPen) { return (CPen*)CGdiObject::FromHandle(::SelectObject(m_hDC, pPen->GetSafeHandle())); }
CBrush* CDC::SelectObject(CBrush* pBrush) {
  return (CBrush*)CGdiObject::FromHandle(::SelectObject(m_hDC, pBrush->GetSafeHandle()));
}
// Text is measured in the attribute DC, so it needs the same font. When the two DCs differ, the
// font returned is the one the attribute DC held. Selecting twice into one shared DC would return
// the new font as the old one, hence the comparison.
CFont* CDC::SelectObject(CFont* pFont) {
  HGDIOBJ hOld = nullptr;
  if (m_hDC) hOld = ::SelectObject(m_hDC, pFont->GetSafeHandle());
  if (m_hAttribDC && m_hAttribDC != m_hDC) hOld = ::SelectObject(m_hAttribDC, pFont->GetSafeHandle());
  return (CFont*)CGdiObject::FromHandle(hOld);
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  return (CBitmap*)CGdiObject::FromHandle(::SelectObject(m_hDC, pBitmap->GetSafeHandle()));
}
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
  return CGdiObject::FromHandle(SelectObject(pObject->GetSafeHandle()));
}
HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) {
  HGDIOBJ hOld = nullptr;
  if (m_hDC) hOld = ::SelectObject(m_hDC, hObject);
  if (m_hAttribDC && m_hAttribDC != m_hDC) hOld = ::SelectObject(m_hAttribDC, hObject);
  return hOld;
}
CGdiObject* CDC::SelectStockObject(int nIndex) { return CGdiObject::FromHandle(SelectObject(::GetStockObject(nIndex))); }
CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground) {
  return (CPalette*)CGdiObject::FromHandle(::SelectPalette(m_hDC, (HPALETTE)pPalette->GetSafeHandle(), bForceBackground));
}

// When both handles are the same DC, only the second call runs; two calls would report the new
// colour as the old. With two DCs the attribute DC's old colour is returned, and with none
// CLR_INVALID.
COLORREF CDC::SetBkColor(COLORREF crColor) {
  COLORREF old = CLR_INVALID;
  if (m_hDC && m_hDC != m_hAttribDC) old = ::SetBkColor(m_hDC, crColor);
  if (m_hAttribDC) old = ::SetBkColor(m_hAttribDC, crColor);
  return old;
}
int CDC::SetBkMode(int nBkMode) {
  int old = 0;
  if (m_hDC && m_hDC != m_hAttribDC) old = ::SetBkMode(m_hDC, nBkMode);
  if (m_hAttribDC) old = ::SetBkMode(m_hAttribDC, nBkMode);
  return old;
}
COLORREF CDC::SetTextColor(COLORREF crColor) {
  COLORREF old = CLR_INVALID;
  if (m_hDC && m_hDC != m_hAttribDC) old = ::SetTextColor(m_hDC, crColor);
  if (m_hAttribDC) old = ::SetTextColor(m_hAttribDC, crColor);
  return old;
}
int CDC::SetMapMode(int nMapMode) {
  int old = 0;
  if (m_hDC && m_hDC != m_hAttribDC) old = ::SetMapMode(m_hDC, nMapMode);
  if (m_hAttribDC) old = ::SetMapMode(m_hAttribDC, nMapMode);
  return old;
}
// Both calls write to p, so the attribute DC's previous origin wins; it stays (0, 0) when there is
// no DC.
CPoint CDC::SetWindowOrg(int x, int y) {
  POINT p = {0, 0};
  if (m_hDC && m_hDC != m_hAttribDC) ::SetWindowOrgEx(m_hDC, x, y, &p);
  if (m_hAttribDC) ::SetWindowOrgEx(m_hAttribDC, x, y, &p);
  return p;
}
CPoint CDC::SetViewportOrg(int x, int y) {
  POINT p = {0, 0};
  if (m_hDC && m_hDC != m_hAttribDC) ::SetViewportOrgEx(m_hDC, x, y, &p);
  if (m_hAttribDC) ::SetViewportOrgEx(m_hAttribDC, x, y, &p);
  return p;
}
// GDI heeds extents only in the isotropic and anisotropic mapping modes, so SetMapMode has to come
// first.
CSize CDC::SetWindowExt(int cx, int cy) {
  SIZE s = {0, 0};
  if (m_hDC && m_hDC != m_hAttribDC) ::SetWindowExtEx(m_hDC, cx, cy, &s);
  if (m_hAttribDC) ::SetWindowExtEx(m_hAttribDC, cx, cy, &s);
  return s;
}
CSize CDC::SetViewportExt(int cx, int cy) {
  SIZE s = {0, 0};
  if (m_hDC && m_hDC != m_hAttribDC) ::SetViewportExtEx(m_hDC, cx, cy, &s);
  if (m_hAttribDC) ::SetViewportExtEx(m_hAttribDC, cx, cy, &s);
  return s;
}

// An opaque text call without text fills the rectangle with the background colour, which saves
// creating a brush. The DC keeps clr as its background colour afterwards.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  ::SetBkColor(m_hDC, clr);
  ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  RECT r = {x, y, x + cx, y + cy};
  FillSolidRect(&r, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
             clrBottomRight);
}

// Four strips one unit thick. The negative sizes place the right and bottom strips inside the box:
// x = 10 and cx = 20 give a strip from 30 back to 29, which is column 29. The top and left strips
// stop one short, so the two shared corners take the bottom-right colour.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
  FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
  FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
  FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

// A metafile standing for a printer: the brackets become comments in it.
static BOOL IsMetafilePrinter(HDC hDC) { return hDC && ::GetObjectType(hDC) == OBJ_ENHMETADC; }

// The prefix marks the record as a print bracket. StartDoc passes at most 279 characters, which
// with the 9 of the prefix fit the buffer; the terminator is not recorded.
static void PrintComment(HDC hDC, LPCSTR text) {
  char buf[300];
  snprintf(buf, sizeof(buf), "AFXPRINT %s", text);
  ::GdiComment(hDC, (UINT)strlen(buf), (const BYTE*)buf);
}

int CDC::StartDoc(LPDOCINFOA lpDocInfo) {
  if (IsMetafilePrinter(m_hDC)) {
    char text[280];
    snprintf(text, sizeof(text), "StartDoc %s", lpDocInfo && lpDocInfo->lpszDocName ? lpDocInfo->lpszDocName : "");
    PrintComment(m_hDC, text);
    // Callers take a result of zero or less as failure, so the metafile branches report 1.
    return 1;
  }
  return ::StartDocA(m_hDC, lpDocInfo);
}

int CDC::StartPage() {
  if (!IsMetafilePrinter(m_hDC)) return ::StartPage(m_hDC);
  PrintComment(m_hDC, "StartPage");
  return 1;
}

int CDC::EndPage() {
  if (!IsMetafilePrinter(m_hDC)) return ::EndPage(m_hDC);
  PrintComment(m_hDC, "EndPage");
  return 1;
}

int CDC::EndDoc() {
  if (!IsMetafilePrinter(m_hDC)) return ::EndDoc(m_hDC);
  PrintComment(m_hDC, "EndDoc");
  return 1;
}

// In a metafile this only adds a record; the pages drawn before it stay there.
int CDC::AbortDoc() {
  if (!IsMetafilePrinter(m_hDC)) return ::AbortDoc(m_hDC);
  PrintComment(m_hDC, "AbortDoc");
  return 1;
}

int CDC::StartDoc(LPCSTR lpszDocName) {
  DOCINFOA di = {};
  di.cbSize = sizeof(di);
  di.lpszDocName = lpszDocName;
  return StartDoc(&di);
}

// pWnd is dereferenced and must not be null. The window and m_ps are kept because EndPaint needs
// the same pair.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) {
  memset(&m_ps, 0, sizeof(m_ps));
  Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
  // EndPaint releases the DC itself, so the base destructor must find none to delete.
  Detach();
  ::EndPaint(m_hWnd, &m_ps);
}

// For a null window GetDC gives the DC of the whole screen, and ReleaseDC takes the same null
// back.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd()) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }

// ---------------------------------------------------------------------------------------------
// Menus.

BOOL CMenu::LoadMenu(LPCSTR lpszResourceName) {
  return Attach(::LoadMenuA(AfxGetResourceHandle(), lpszResourceName));
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  // The first call only asks for the length, without the terminator. For "Open" it gives 4, and
  // the second call is then told of 5 characters so that the terminator fits.
  int n = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
  if (n <= 0) {
    rString.Empty();
    return 0;
  }
  LPSTR p = rString.GetBuffer(n);
  n = ::GetMenuStringA(m_hMenu, nIDItem, p, n + 1, nFlags);
  rString.ReleaseBuffer(n < 0 ? 0 : n);
  return rString.GetLength();
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  // With TPM_RETURNCMD among the flags the result is the chosen command's ID, not a success flag.
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd->GetSafeHwnd(), lpRect);
}
