// uihelpers_draw.cpp - the drawing, bitmap and text-measurement helpers of uihelpers.h:
// fonts and metrics, text shortening to a width, rectangle scaling, bitmap copying, colour
// mapping of toolbar images, toolbar button images and the hand cursor.
#include <string>
#include <vector>

#include "uihelpers.h"

// Returns null for a dead window and for one that answers 0 to WM_GETFONT. FromHandle may hand
// back a temporary MFC wrapper, so use the result at once rather than storing it.
CFont* GetWindowFont(HWND hwnd) {
  if (!hwnd || !::IsWindow(hwnd)) return nullptr;
  HFONT f = (HFONT)::SendMessageA(hwnd, WM_GETFONT, 0, 0);
  return f ? CFont::FromHandle(f) : nullptr;
}

CFont* GetDefaultGuiFont() { return CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)); }

BOOL GetWindowTextMetrics(HWND hwnd, TEXTMETRIC* metrics) {
  if (!hwnd || !metrics || !::IsWindow(hwnd)) return FALSE;
  HDC dc = ::GetDC(hwnd);
  // A DC from GetDC normally starts with the system font, so the window's own font must be
  // selected before measuring. When WM_GETFONT answers 0 the selection fails and the DC's current
  // font is measured.
  HGDIOBJ old = ::SelectObject(dc, (HFONT)::SendMessageA(hwnd, WM_GETFONT, 0, 0));
  BOOL ok = ::GetTextMetricsA(dc, metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd, dc);
  return ok;
}

int GetLineHeight(CDC* dc) {
  if (!dc || !dc->m_hDC) return 0;
  TEXTMETRICA tm;
  if (!::GetTextMetricsA(dc->m_hDC, &tm)) return 0;
  return tm.tmHeight + tm.tmExternalLeading;
}

BOOL GetTextSize(CDC* dc, SIZE* out, LPCSTR text) {
  if (!dc || !dc->m_hDC || !out) return FALSE;
  if (text) return ::GetTextExtentPoint32A(dc->m_hDC, text, (int)strlen(text), out);
  // Null text asks for the size of a typical character instead: average width and full height of
  // the selected font.
  TEXTMETRICA tm;
  if (!::GetTextMetricsA(dc->m_hDC, &tm)) return FALSE;
  out->cx = tm.tmAveCharWidth;
  out->cy = tm.tmHeight;
  return TRUE;
}

BOOL GetBitmapInfo(HBITMAP bitmap, BITMAP* info) {
  return bitmap && info && ::GetObjectA(bitmap, sizeof(BITMAP), info) == (int)sizeof(BITMAP);
}

BOOL GetBitmapSize(HBITMAP bitmap, SIZE* out) {
  BITMAP bm;
  if (!out || !GetBitmapInfo(bitmap, &bm)) return FALSE;
  out->cx = bm.bmWidth;
  out->cy = bm.bmHeight;
  return TRUE;
}

static int Extent(HDC dc, const std::string& s) {
  SIZE sz = {0, 0};
  ::GetTextExtentPoint32A(dc, s.c_str(), (int)s.size(), &sz);
  return sz.cx;
}

// Shortens the text in place until it measures strictly less than width. size is the whole buffer
// including the terminator.
LPSTR CompactTextToWidth(CDC* dc, LPSTR text, int size, int width) {
  if (!text || size <= 0) return text;
  HDC hdc = dc ? dc->m_hDC : nullptr;
  HDC own = nullptr;
  if (!hdc) hdc = own = ::CreateCompatibleDC(nullptr);
  // strnlen stops at size, so a buffer without a terminator is not read past its end.
  std::string base(text, strnlen(text, (size_t)size));
  std::string result = base;
  if (Extent(hdc, result) >= width) {
    // Cut one character at a time; the result never grows past the buffer, and when even
    // "..." alone is too wide that is where it stops.
    size_t n = base.size();
    for (;;) {
      if (n == 0) {
        result = "...";
        break;
      }
      // The first cut drops one character but adds three: "abcd" becomes "abc...", two longer than
      // before. The buffer therefore needs spare room for the dots to survive.
      n--;
      result = base.substr(0, n) + "...";
      if (Extent(hdc, result) < width) break;
    }
  }
  if (own) ::DeleteDC(own);
  // lstrcpynA stores at most size - 1 characters and a terminator; with size 5, "abc..." ends up
  // as "abc.".
  lstrcpynA(text, result.c_str(), size);
  return text;
}

CString CompactColumnText(CListCtrl* list, LPCSTR text, int column) {
  if (!list || !list->m_hWnd || !text) return text ? text : "";
  int width = (int)list->SendMessage(LVM_GETCOLUMNWIDTH, column) - 2;
  // Four extra bytes cover the worst growth, an empty text that turns into "..." plus its
  // terminator.
  std::vector<char> buf(strlen(text) + 4);
  strcpy(buf.data(), text);
  HDC dc = ::GetDC(list->m_hWnd);
  // Measuring must use the list's own font, or the cut would not match what the control draws.
  HGDIOBJ old = ::SelectObject(dc, (HFONT)list->SendMessage(WM_GETFONT));
  CDC* cdc = CDC::FromHandle(dc);
  CompactTextToWidth(cdc, buf.data(), (int)buf.size(), width);
  ::SelectObject(dc, old);
  ::ReleaseDC(list->m_hWnd, dc);
  return buf.data();
}

// Unlike CompactTextToWidth, this leaves the input alone and reserves margin pixels as well. If no
// prefix fits, the result is "..." even when that is itself too wide.
CString FitTextToWidth(CDC* dc, LPCSTR text, int width, int margin) {
  if (!text) return "";
  HDC hdc = dc ? dc->m_hDC : nullptr;
  HDC own = nullptr;
  if (!hdc) hdc = own = ::CreateCompatibleDC(nullptr);
  std::string s = text;
  std::string result = s;
  if (margin + Extent(hdc, s) >= width) {
    int dots = Extent(hdc, "...");
    size_t n = s.size();
    result = "...";
    while (n > 0) {
      n--;
      // The dots are measured once and added to each prefix. With width 50, margin 4 and dots 9, a
      // prefix must measure under 37.
      if (margin + dots + Extent(hdc, s.substr(0, n)) < width) {
        result = s.substr(0, n) + "...";
        break;
      }
    }
  }
  if (own) ::DeleteDC(own);
  return result.c_str();
}

void ScaleRectToFit(int cx, int cy, const RECT& bounds, RECT* out, BOOL centreX, BOOL centreY, BOOL always) {
  if (!out) return;
  int bw = bounds.right - bounds.left, bh = bounds.bottom - bounds.top;
  // An empty source or empty bounds would make the divisions below meaningless, so the answer is
  // an empty rectangle at the top left of the bounds.
  if (cx <= 0 || cy <= 0 || bw <= 0 || bh <= 0) {
    ::SetRect(out, bounds.left, bounds.top, bounds.left, bounds.top);
    return;
  }
  if (always || cx > bw || cy > bh) {
    double fx = (double)cx / bw, fy = (double)cy / bh;
    // Dividing both sides by the larger ratio keeps the proportions and makes both fit. A 200x100
    // source in 100x100 bounds gives ratios 2 and 1, hence 100x50, and centreY then moves it down
    // by 25. With always set, a ratio below 1 enlarges.
    double f = fx > fy ? fx : fy;
    cx = (int)(cx / f);
    cy = (int)(cy / f);
  }
  int x = bounds.left + (centreX ? (bw - cx) / 2 : 0);
  int y = bounds.top + (centreY ? (bh - cy) / 2 : 0);
  ::SetRect(out, x, y, x + cx, y + cy);
}

// Shared edges count as inside, so a rectangle is inside itself.
BOOL IsRectInside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

void ScreenToClientRect(HWND window, RECT* rect) {
  if (!window || !rect) return;
  ::ScreenToClient(window, (POINT*)&rect->left);
  ::ScreenToClient(window, (POINT*)&rect->right);
}

int GetScreenSize(int index) {
  if (index == 0) return ::GetSystemMetrics(SM_CXSCREEN);
  if (index == 1) return ::GetSystemMetrics(SM_CYSCREEN);
  return 0;
}

void DrawLine(CDC* dc, int x1, int y1, int x2, int y2) {
  if (!dc || !dc->m_hDC) return;
  POINT pts[2] = {{x1, y1}, {x2, y2}};
  ::Polyline(dc->m_hDC, pts, 2);
}

// The caller owns the returned bitmap and must delete it. The source must not be selected into
// another DC at the time, since GDI allows a bitmap in one DC only.
HBITMAP CopyBitmapRect(HBITMAP bitmap, const RECT& rect) {
  if (!bitmap) return nullptr;
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC src = ::CreateCompatibleDC(screen), dst = ::CreateCompatibleDC(screen);
  // Made from the screen DC, because a fresh memory DC holds a monochrome bitmap and anything
  // compatible with it would be monochrome too.
  HBITMAP copy = ::CreateCompatibleBitmap(screen, w, h);
  if (copy) {
    HGDIOBJ o1 = ::SelectObject(src, bitmap), o2 = ::SelectObject(dst, copy);
    ::StretchBlt(dst, 0, 0, w, h, src, rect.left, rect.top, w, h, SRCCOPY);
    ::SelectObject(src, o1);
    ::SelectObject(dst, o2);
  }
  ::DeleteDC(src);
  ::DeleteDC(dst);
  ::ReleaseDC(nullptr, screen);
  return copy;
}

void DrawMonoBitmap(CDC* dc, int x, int y, HBITMAP bitmap, COLORREF colour) {
  SIZE size;
  if (!dc || !dc->m_hDC || !GetBitmapSize(bitmap, &size)) return;
  HDC hdc = dc->m_hDC;
  // Must be read before the text colour is replaced below, or the default would become black.
  if (colour == (COLORREF)-1) colour = ::GetTextColor(hdc);
  HDC mem = ::CreateCompatibleDC(hdc);
  HGDIOBJ oldBmp = ::SelectObject(mem, bitmap);
  HBRUSH brush = ::CreateSolidBrush(colour);
  HGDIOBJ oldBrush = ::SelectObject(hdc, brush);
  // GDI paints 0 bits of a monochrome source in the text colour and 1 bits in the background
  // colour. Black and white pass the bits through unchanged, leaving the brush to supply the
  // colour.
  COLORREF oldText = ::SetTextColor(hdc, RGB(0, 0, 0)), oldBk = ::SetBkColor(hdc, RGB(255, 255, 255));
  ::BitBlt(hdc, x, y, size.cx, size.cy, mem, 0, 0, 0xB8074A);
  ::SetTextColor(hdc, oldText);
  ::SetBkColor(hdc, oldBk);
  ::SelectObject(hdc, oldBrush);
  ::DeleteObject(brush);
  ::SelectObject(mem, oldBmp);
  ::DeleteDC(mem);
}

// Changes the bitmap in place. Up to 8 bits per pixel the callback runs once per colour table
// entry, above that once per pixel, so it must depend on the colour alone.
BOOL MapBitmapPixels(HBITMAP bitmap, UiPixelMapper callback, void* context) {
  BITMAP bm;
  if (!callback || !GetBitmapInfo(bitmap, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return FALSE;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  BOOL ok = FALSE;
  if (bm.bmBitsPixel <= 8) {
    // The colour table calls act on the DIB section selected into the DC. A bitmap without such a
    // table yields n = 0 and the function returns FALSE.
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    RGBQUAD colours[256];
    UINT n = ::GetDIBColorTable(mem, 0, 256, colours);
    for (UINT i = 0; i < n; i++) {
      DWORD c;
      memcpy(&c, &colours[i], 4);
      c = callback(c & 0xFFFFFF, context);
      memcpy(&colours[i], &c, 4);
      colours[i].rgbReserved = 0;
    }
    ok = n > 0 && ::SetDIBColorTable(mem, 0, n, colours) == n;
    ::SelectObject(mem, old);
  } else {
    // Work on a top-down 32-bit copy: every pixel is then one blue, green, red, zero quad.
    BITMAPINFO bi;
    memset(&bi, 0, sizeof(bi));
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> px((size_t)bm.bmWidth * (size_t)bm.bmHeight);
    // GetDIBits and SetDIBits require that the bitmap is not selected into a DC, which is why this
    // branch never selects it.
    if (::GetDIBits(mem, bitmap, 0, (UINT)bm.bmHeight, px.data(), &bi, DIB_RGB_COLORS) == bm.bmHeight) {
      for (DWORD& p : px) p = callback(p & 0xFFFFFF, context) & 0xFFFFFF;
      ok = ::SetDIBits(mem, bitmap, 0, (UINT)bm.bmHeight, px.data(), &bi, DIB_RGB_COLORS) == bm.bmHeight;
    }
  }
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return ok;
}

// Colours as blue, green, red quads (the pixel form MapBitmapPixels hands out).
static DWORD Quad(COLORREF c) { return ((DWORD)GetRValue(c) << 16) | ((DWORD)GetGValue(c) << 8) | GetBValue(c); }

static DWORD MapNormal(DWORD p, void*) {
  if (p == 0x808080) return Quad(::GetSysColor(COLOR_BTNSHADOW));
  if (p == 0xC0C0C0) return Quad(::GetSysColor(COLOR_BTNFACE));
  if (p == 0xDFDFDF) return Quad(::GetSysColor(COLOR_3DLIGHT));
  return p;
}

// Reduces the image to four tones: black turns mid grey, the two greys become button face, the
// light tones white, and every other colour the button shadow.
static DWORD MapDisabled(DWORD p, void*) {
  if (p == 0x000000) return 0x808080;
  if (p == 0x808080 || p == 0xC0C0C0) return Quad(::GetSysColor(COLOR_BTNFACE));
  if (p == 0xDFDFDF || p == 0xFFFFFF) return 0xFFFFFF;
  return Quad(::GetSysColor(COLOR_BTNSHADOW));
}

// The original greys are overwritten, so following a later change of system colours takes a
// freshly loaded bitmap.
BOOL MapBitmapSysColors(HBITMAP bitmap, BOOL normal) {
  return MapBitmapPixels(bitmap, normal ? MapNormal : MapDisabled, nullptr);
}

HBITMAP LoadMappedBitmap(UINT id, BOOL normal, HINSTANCE module) {
  if (!module) module = AfxGetResourceHandle();
  // The DIB section keeps its colour table, which MapBitmapPixels needs for images of 8 bits or
  // less.
  HBITMAP bmp = (HBITMAP)::LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  if (bmp) MapBitmapSysColors(bmp, normal);
  return bmp;
}

BOOL LoadToolbarButtonBitmap(CBitmap* normal, CBitmap* disabled, UINT toolbarId, UINT command, HINSTANCE module) {
  if (!module) module = AfxGetResourceHandle();
  CResourceData res;
  const WORD* tb = (const WORD*)res.Load(MAKEINTRESOURCEA(toolbarId), MAKEINTRESOURCEA(241), module);
  if (!tb || res.m_nSize < 8) return FALSE;
  int width = tb[1], height = tb[2], count = tb[3];
  // Four header words precede the command words, so 10 entries need (4 + 10) * 2 = 28 bytes.
  if ((size_t)(4 + count) * 2 > res.m_nSize || width <= 0 || height <= 0) return FALSE;
  int image = -1, at = 0;
  for (int i = 0; i < count; i++) {
    // Zero entries are separators and have no picture in the strip. For commands 100, 0, 101 the
    // last one uses image 1, which at width 16 spans x 16 to 32.
    if (tb[4 + i] == 0) continue;
    if (tb[4 + i] == command) {
      image = at;
      break;
    }
    at++;
  }
  if (image < 0) return FALSE;
  RECT r = {width * image, 0, width * image + width, height};
  CBitmap* outs[2] = {normal, disabled};
  for (int k = 0; k < 2; k++) {
    if (!outs[k]) continue;
    HBITMAP whole = LoadMappedBitmap(toolbarId, k == 0, module);
    if (!whole) return FALSE;
    HBITMAP cut = CopyBitmapRect(whole, r);
    ::DeleteObject(whole);
    if (!cut) return FALSE;
    // The old bitmap is released only once its replacement exists, and before Attach, which would
    // otherwise lose its handle.
    outs[k]->DeleteObject();
    outs[k]->Attach(cut);
  }
  return TRUE;
}

static HCURSOR g_hand;
static BOOL g_handTried;

HCURSOR LoadHandCursor() {
  if (g_handTried) return g_hand;
  // Set before the search so that it runs once, whatever the outcome.
  g_handTried = TRUE;
  CString path = GetWindowsFolder() + "\\winhlp32.exe";
  // Loaded as data: nothing of the file runs.  Where it or its cursor is missing (Wine,
  // current systems) the system's own hand cursor serves.
  HMODULE m = ::LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (m) {
    HCURSOR c = ::LoadCursorA(m, MAKEINTRESOURCEA(106));
    // The copy does not depend on the module, so it stays valid after FreeLibrary. Callers share
    // the cached handle and must not destroy it.
    if (c) g_hand = (HCURSOR)::CopyImage(c, IMAGE_CURSOR, 0, 0, 0);
    ::FreeLibrary(m);
  }
  if (!g_hand) g_hand = ::LoadCursorA(nullptr, IDC_HAND);
  return g_hand;
}
