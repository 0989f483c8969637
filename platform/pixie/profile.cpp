// profile.cpp - placement and font profile strings (see profile.h).
#include "profile.h"

#include <stdio.h>
#include <stdlib.h>

// Accepts ten decimal integers separated by commas. The result is built in a local and copied out
// only when the whole text has passed, so on FALSE the caller's structure is unchanged.
BOOL ParseWindowPlacement(LPCSTR lpszText, WINDOWPLACEMENT* pwp) {
  if (!lpszText || !pwp) return FALSE;
  int v[10];
  int consumed = 0;
  // %n stores how many characters were read and is not counted in the return value, so success is
  // 10, not 11. It is reached only after the tenth number converts, so consumed is valid once n
  // has been checked.
  int n = sscanf(lpszText, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d%n", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7],
                 &v[8], &v[9], &consumed);
  if (n != 10) return FALSE;
  // Nothing but blanks may follow the tenth number.
  for (LPCSTR p = lpszText + consumed; *p; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return FALSE;
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof(WINDOWPLACEMENT);
  wp.showCmd = (UINT)v[0];
  wp.flags = (UINT)v[1];
  wp.ptMinPosition.x = v[2];
  wp.ptMinPosition.y = v[3];
  wp.ptMaxPosition.x = v[4];
  wp.ptMaxPosition.y = v[5];
  wp.rcNormalPosition.left = v[6];
  wp.rcNormalPosition.right = v[7];
  wp.rcNormalPosition.top = v[8];
  wp.rcNormalPosition.bottom = v[9];
  *pwp = wp;
  return TRUE;
}

// Writes the fields in the order ParseWindowPlacement reads them, so the two must change together.
// The length member is not stored; the parser sets it again.
CString FormatWindowPlacement(const WINDOWPLACEMENT* pwp) {
  CString s;
  s.Format("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", (int)pwp->showCmd, (int)pwp->flags, (int)pwp->ptMinPosition.x,
           (int)pwp->ptMinPosition.y, (int)pwp->ptMaxPosition.x, (int)pwp->ptMaxPosition.y,
           (int)pwp->rcNormalPosition.left, (int)pwp->rcNormalPosition.right, (int)pwp->rcNormalPosition.top,
           (int)pwp->rcNormalPosition.bottom);
  return s;
}

CWindowPlacement::CWindowPlacement() {
  // The cast limits the clearing to the WINDOWPLACEMENT base.
  memset(static_cast<WINDOWPLACEMENT*>(this), 0, sizeof(WINDOWPLACEMENT));
  length = sizeof(WINDOWPLACEMENT);
}

BOOL CWindowPlacement::GetProfileWP(LPCSTR lpszSection, LPCSTR lpszEntry) {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  // With a null default a missing entry comes back as an empty string, which counts as nothing
  // saved and leaves this object unchanged.
  CString s = app->GetProfileString(lpszSection, lpszEntry, nullptr);
  return !s.IsEmpty() && ParseWindowPlacement(s, this);
}

BOOL CWindowPlacement::WriteProfileWP(LPCSTR lpszSection, LPCSTR lpszEntry) const {
  CWinApp* app = AfxGetApp();
  return app && app->WriteProfileString(lpszSection, lpszEntry, FormatWindowPlacement(this));
}

BOOL CWindowPlacement::GetWindowPlacement(HWND hWnd) {
  // Windows checks length before it fills the structure, so it is set again here in case a caller
  // changed it.
  length = sizeof(WINDOWPLACEMENT);
  return ::GetWindowPlacement(hWnd, this);
}

BOOL CWindowPlacement::SetWindowPlacement(HWND hWnd) const { return ::SetWindowPlacement(hWnd, this); }

// Needs all four values to convert: "Arial,10,400" gives three and is refused, with *pFont left as
// it was.
BOOL ParseProfileFont(LPCSTR lpszText, CProfileFont* pFont) {
  if (!lpszText || !pFont) return FALSE;
  CProfileFont stored = {};
  // The face name is bounded to the buffer (LF_FACESIZE - 1 characters and the NUL).
  if (sscanf(lpszText, "%31[a-zA-Z ],%d,%d,%d", stored.szFaceName, &stored.nPointSize, &stored.nWeight, &stored.bItalic) != 4)
    return FALSE;
  *pFont = stored;
  return TRUE;
}

CString FormatProfileFont(const CProfileFont* pFont) {
  CString s;
  s.Format("%s,%d,%d,%d", pFont->szFaceName, pFont->nPointSize, pFont->nWeight, pFont->bItalic);
  return s;
}

BOOL GetProfileFont(LPCSTR lpszSection, LPCSTR lpszEntry, CProfileFont* pFont) {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  CString s = app->GetProfileString(lpszSection, lpszEntry, nullptr);
  return !s.IsEmpty() && ParseProfileFont(s, pFont);
}

BOOL WriteProfileFont(LPCSTR lpszSection, LPCSTR lpszEntry, const CProfileFont* pFont) {
  CWinApp* app = AfxGetApp();
  return app && app->WriteProfileString(lpszSection, lpszEntry, FormatProfileFont(pFont));
}

BOOL GetProfileFont(LPCSTR lpszSection, LPCSTR lpszEntry, CFont& font, CDC* pDC) {
  CProfileFont stored;
  if (!GetProfileFont(lpszSection, lpszEntry, &stored)) return FALSE;
  LOGFONTA lf = {};
  lf.lfHeight = stored.nPointSize * 10;  // tenths of a point for CreatePointFontIndirect
  lf.lfWeight = stored.nWeight;
  // Any nonzero stored value counts as italic.
  lf.lfItalic = (BYTE)(stored.bItalic ? 1 : 0);
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(lf.lfFaceName, stored.szFaceName, LF_FACESIZE);
  // A CFont must not hold a handle when a new one is created in it. The old font is given up only
  // after the profile entry has parsed, but it is gone even if the creation then fails.
  font.DeleteObject();
  return font.CreatePointFontIndirect(&lf, pDC);
}

BOOL WriteProfileFont(LPCSTR lpszSection, LPCSTR lpszEntry, CFont& font, CDC* pDC) {
  LOGFONTA lf;
  if (!font.m_hObject || !font.GetLogFont(&lf)) return FALSE;
  // The attribute DC is the one that answers queries. Without a pDC the screen DC is borrowed, and
  // only that one is released below.
  HDC hDC = pDC ? pDC->m_hAttribDC : ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(hDC, LOGPIXELSY);
  if (!pDC) ::ReleaseDC(nullptr, hDC);
  CProfileFont stored = {};
  lstrcpynA(stored.szFaceName, lf.lfFaceName, LF_FACESIZE);
  // lfHeight is negative when it gives the character height, hence abs. For example, -13 at 96 dpi
  // is 13 * 72 / 96 = 9.75, which MulDiv rounds to 10 points.
  stored.nPointSize = dpi ? ::MulDiv(abs(lf.lfHeight), 72, dpi) : 0;
  stored.nWeight = (int)lf.lfWeight;
  stored.bItalic = lf.lfItalic ? 1 : 0;
  return WriteProfileFont(lpszSection, lpszEntry, &stored);
}
