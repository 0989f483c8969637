// profile.h - window placements and fonts kept as one profile string each (through the
// application's profile functions, so in the registry or the ini file the application uses).
//   placement: "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d" = show command, flags, minimised x and y,
//              maximised x and y, normal left, right, top, bottom; exactly ten numbers.
//   font:      "face,point size,weight,italic" (face of letters and blanks, at most
//              LF_FACESIZE - 1 characters are read).
// Implemented in profile.cpp.
#ifndef TB_PIXIE_PROFILE_H
#define TB_PIXIE_PROFILE_H

#include <afxwin.h>

// Parses and formats the placement string; FALSE unless exactly ten numbers are given.
BOOL ParseWindowPlacement(LPCSTR lpszText, WINDOWPLACEMENT* pwp);
CString FormatWindowPlacement(const WINDOWPLACEMENT* pwp);

// A window placement that reads and writes itself as one profile string.
class CWindowPlacement : public WINDOWPLACEMENT {
 public:
  CWindowPlacement();
  BOOL GetProfileWP(LPCSTR lpszSection, LPCSTR lpszEntry);
  BOOL WriteProfileWP(LPCSTR lpszSection, LPCSTR lpszEntry) const;
  // Reads the window's placement, or applies this one to the window.
  BOOL GetWindowPlacement(HWND hWnd);
  BOOL SetWindowPlacement(HWND hWnd) const;
};

// A font description as stored in the profile.
struct CProfileFont {
  char szFaceName[LF_FACESIZE];
  int nPointSize;
  int nWeight;
  int bItalic;
};

// Parses "face,points,weight,italic" (bounded to the face-name buffer); FALSE when malformed.
BOOL ParseProfileFont(LPCSTR lpszText, CProfileFont* pFont);
CString FormatProfileFont(const CProfileFont* pFont);
BOOL GetProfileFont(LPCSTR lpszSection, LPCSTR lpszEntry, CProfileFont* pFont);
BOOL WriteProfileFont(LPCSTR lpszSection, LPCSTR lpszEntry, const CProfileFont* pFont);
// The same through font objects: point sizes are converted through pDC (the screen when null).
BOOL GetProfileFont(LPCSTR lpszSection, LPCSTR lpszEntry, CFont& font, CDC* pDC = nullptr);
BOOL WriteProfileFont(LPCSTR lpszSection, LPCSTR lpszEntry, CFont& font, CDC* pDC = nullptr);

#endif
