// Screenshot helper of the class-library tests.
#include "afx_test_util.h"

#include <stdio.h>

#include <set>

// Draws a window into an in-memory 24-bit bitmap, writes that to a BMP file and returns the number
// of distinct colours in a sample of every third pixel of every third row. The window first paints
// itself through WM_PRINT; if the sample then holds fewer than three colours, the pixels are
// copied from the screen and counted again. A window without a usable rectangle returns 0 before
// any drawing object is created, and a file that cannot be opened also gives 0.
int SaveWindowBitmap(HWND hWnd, const char* path) {
  RECT r;
  if (!::GetWindowRect(hWnd, &r)) return 0;
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return 0;
  HDC hScreen = ::GetDC(nullptr);
  HDC hMem = ::CreateCompatibleDC(hScreen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;  // bottom-up, as BMP files store it
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP hbm = ::CreateDIBSection(hScreen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(hMem, hbm);
  if (bits) memset(bits, 0, (size_t)((((w * 3 + 3) & ~3)) * h));
  // The window draws itself into the bitmap (other test programs may cover it on the shared
  // display); the screen is the fallback.
  ::SendMessageA(hWnd, WM_PRINT, (WPARAM)hMem, PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
  ::GdiFlush();
  // Bitmap rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes (15
  // + 3) & ~3 = 16.
  int stride = (w * 3 + 3) & ~3;
  std::set<unsigned> colours;
  const BYTE* p = static_cast<const BYTE*>(bits);
  for (int y = 0; y < h; y += 3)
    for (int x = 0; x < w; x += 3) {
      const BYTE* q = p + y * stride + x * 3;
      colours.insert((unsigned)q[0] | ((unsigned)q[1] << 8) | ((unsigned)q[2] << 16));
    }
  if (colours.size() < 3) {
    ::BitBlt(hMem, 0, 0, w, h, hScreen, r.left, r.top, SRCCOPY);
    ::GdiFlush();
    colours.clear();
    for (int y = 0; y < h; y += 3)
      for (int x = 0; x < w; x += 3) {
        const BYTE* q = p + y * stride + x * 3;
        colours.insert((unsigned)q[0] | ((unsigned)q[1] << 8) | ((unsigned)q[2] << 16));
      }
  }
  BITMAPFILEHEADER fh = {};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof(fh) + sizeof(bi.bmiHeader);
  fh.bfSize = fh.bfOffBits + (DWORD)(stride * h);
  FILE* f = fopen(path, "wb");
  if (f) {
    fwrite(&fh, sizeof(fh), 1, f);
    fwrite(&bi.bmiHeader, sizeof(bi.bmiHeader), 1, f);
    fwrite(bits, (size_t)(stride * h), 1, f);
    fclose(f);
  }
  ::SelectObject(hMem, old);
  ::DeleteObject(hbm);
  ::DeleteDC(hMem);
  ::ReleaseDC(nullptr, hScreen);
  return f ? (int)colours.size() : 0;
}
