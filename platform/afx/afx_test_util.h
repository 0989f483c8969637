// Test helpers for the class-library tests: in-memory dialog templates, an application
// object whose message boxes are answered and recorded, and window screenshots as BMP files.
#ifndef TB_AFX_TEST_UTIL_H
#define TB_AFX_TEST_UTIL_H

#include <string>
#include <vector>

#include "afxwin.h"

// Builds a DLGTEMPLATE with items in memory (WORD-aligned header, DWORD-aligned items).
class DlgTemplate {
 public:
  DlgTemplate(DWORD style, short cx, short cy, const char* title, const char* font = "MS Sans Serif", WORD pt = 8) {
    Align(2);
    size_t hdr = buf_.size();
    buf_.resize(hdr + 18);
    DLGTEMPLATE* t = reinterpret_cast<DLGTEMPLATE*>(&buf_[hdr]);
    t->style = style | (font ? DS_SETFONT : 0);
    t->dwExtendedStyle = 0;
    t->cdit = 0;
    t->x = 0;
    t->y = 0;
    t->cx = cx;
    t->cy = cy;
    Word(0);  // menu
    Word(0);  // class
    Str(title);
    if (font) {
      Word(pt);
      Str(font);
    }
  }
  // An item; cls is a predefined class atom (0x80 button, 0x81 edit, 0x82 static, 0x83 list
  // box, 0x85 combo box) or 0 with clsName.
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls, const char* text,
            const char* clsName = nullptr) {
    Align(4);
    size_t pos = buf_.size();
    buf_.resize(pos + 18);
    DLGITEMTEMPLATE* it = reinterpret_cast<DLGITEMTEMPLATE*>(&buf_[pos]);
    it->style = style | WS_CHILD | WS_VISIBLE;
    it->dwExtendedStyle = 0;
    it->x = x;
    it->y = y;
    it->cx = cx;
    it->cy = cy;
    it->id = id;
    if (clsName) {
      Str(clsName);
    } else {
      Word(0xFFFF);
      Word(cls);
    }
    Str(text ? text : "");
    Word(0);  // no creation data
    reinterpret_cast<DLGTEMPLATE*>(&buf_[0])->cdit++;
  }
  LPCDLGTEMPLATEA Get() const { return reinterpret_cast<LPCDLGTEMPLATEA>(buf_.data()); }

 private:
  void Align(size_t n) {
    while (buf_.size() % n) buf_.push_back(0);
  }
  void Word(WORD w) {
    buf_.push_back((BYTE)(w & 0xFF));
    buf_.push_back((BYTE)(w >> 8));
  }
  void Str(const char* s) {
    while (*s) Word((BYTE)*s++);
    Word(0);
  }
  std::vector<BYTE> buf_;
};

// The test application: message boxes are recorded and answered with IDOK.
class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("AfxTest") {}
  int DoMessageBox(LPCSTR lpszPrompt, UINT, UINT) override {
    boxes.push_back(lpszPrompt);
    return IDOK;
  }
  BOOL InitInstance() override {
    ++inits;
    if (mainWnd) m_pMainWnd = mainWnd;
    return initResult;
  }
  int ExitInstance() override {
    ++exits;
    return CWinApp::ExitInstance() + 1000;
  }
  std::vector<std::string> boxes;
  BOOL initResult = TRUE;
  CWnd* mainWnd = nullptr;
  int inits = 0, exits = 0;
};

// Saves a window's screen image as a 24-bit BMP; returns the number of distinct colours seen
// in a sample of its pixels (0 on failure), so a test can tell a drawn window from a blank.
int SaveWindowBitmap(HWND hWnd, const char* path);

#endif
