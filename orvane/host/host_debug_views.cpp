// The Orvane debugger's view windows: the window classes (registered once per process), one
// window of each at most, and their procedures.  The memory dump and disassembly views paint
// the lines of their back-end models (debugger.h) in the stock fixed font and forward keys,
// clicks and their context menus to them; the graphics view shows memory as screen pixels,
// the sprite view the ASIC's sixteen sprites, and the CPC, CPC PLUS and CRTC information
// views the chips' registers as clickable fields, laid out by one table per view.  Called by
// the debugger dialog (host_debugger.cpp); everything runs on the emulation thread.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "asic.h"
#include "crtc.h"
#include "debugger.h"
#include "gatearray.h"
#include "host_debugger.h"
#include "host_internal.h"
#include "memory.h"
#include "psg.h"
#include "renderer.h"
#include "z80.h"

namespace {

const char kErrorCaption[] = "Orvane Debugger Error";
enum {
  CMD_DUMP_GOTO = 40147, CMD_DUMP_SEARCH = 40148, CMD_DISASSEMBLY_GOTO = 40149,
  CMD_GFX_MODE0 = 40163, CMD_GFX_MODE3 = 40166, CMD_GFX_WIDER = 40168, CMD_GFX_NARROWER = 40169,
  CMD_GFX_GOTO = 40170
};
const COLORREF kCursorGrey = RGB(192, 192, 192);

struct ViewClass {
  const char* name;
  const char* title;  // the disassembly's is made from its model
  int x, y, width, height;  // CW_USEDEFAULT: the system's choice
  UINT class_style;
  DWORD style;
  WNDPROC procedure;
  const char* failure;
};

LRESULT CALLBACK DisassemblyProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK MemoryDumpProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK SpriteViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK GraphicsViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK CpcInfoProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK CpcPlusInfoProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK CrtcInfoProc(HWND, UINT, WPARAM, LPARAM);

const DWORD kScrolled = WS_OVERLAPPEDWINDOW | WS_VSCROLL;
const int kDefault = CW_USEDEFAULT;
// In the order of DebugView.
const ViewClass kViews[VIEW_COUNT] = {
    {"ORVANE_DEBUG_DISSASSEMBLE_CLASS", nullptr, kDefault, kDefault, kDefault, kDefault, 0,
     kScrolled, DisassemblyProc, "Failed to register class for dissassembly window"},
    {"ORVANE_DEBUG_MEMDUMP_CLASS", "Memory Dump", kDefault, kDefault, kDefault, kDefault, 0,
     kScrolled, MemoryDumpProc, "Failed to register class for memory dump window"},
    {"ORVANE_DEBUG_SPRITE_CLASS", "ASIC Hardware Sprites", 0, 0, 160, 64, CS_OWNDC, kScrolled,
     SpriteViewProc, "Failed to register class for sprite window"},
    {"ORVANE_DEBUG_SHOWGFX_CLASS", "Memory as Graphics", 0, 0, 320, 200, CS_OWNDC, kScrolled,
     GraphicsViewProc, "Failed to register class for ShowGfx window"},
    {"ORVANE_DEBUG_CPCINFO_CLASS", "CPC Info", kDefault, kDefault, kDefault, kDefault, 0,
     WS_OVERLAPPEDWINDOW, CpcInfoProc, "Failed to register class for CPC Info window"},
    {"ORVANE_DEBUG_CPCPLUSINFO_CLASS", "CPC PLUS Info", kDefault, kDefault, kDefault, kDefault, 0,
     WS_OVERLAPPEDWINDOW, CpcPlusInfoProc, "Failed to register class for CPC PLUS Info window"},
    {"ORVANE_DEBUG_CRTCINFO_CLASS", "CRTC Info", kDefault, kDefault, kDefault, kDefault, 0,
     WS_OVERLAPPEDWINDOW, CrtcInfoProc, "Failed to register class for CRTC Info window"},
};

enum { GFX_WIDTH = 320, GFX_HEIGHT = 200, GFX_MAX_BYTES = GFX_WIDTH / 8 };
enum { SPRITE_SIZE = 16, SPRITES_PER_ROW = 8, SPRITE_WIDTH = 128, SPRITE_HEIGHT = 32 };

// An 8-bit device-independent bitmap's header with its colour table.
struct PalettedBitmap {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

struct ViewState {
  HWND windows[VIEW_COUNT];
  int registered;
  HMENU dump_menu, disassembly_menu, graphics_menu;
  MemorySearch search;  // the dump view's, kept between searches
  uint8_t gfx_pixels[GFX_HEIGHT][GFX_WIDTH];        // the graphics view's bitmap
  uint8_t sprite_pixels[SPRITE_HEIGHT][SPRITE_WIDTH];  // the sprite view's bitmap
};
ViewState g_views = {};

// The model pointer of a view lives in its window's extra bytes (a whole pointer).
template <typename T>
T* Model(HWND window) {
  return reinterpret_cast<T*>(GetWindowLongPtrA(window, 0));
}
void SetModel(HWND window, void* model) { SetWindowLongPtrA(window, 0, (LONG_PTR)model); }

// ---- Text painting in the fixed font ----------------------------------------------------

struct Cells {
  int width, height;  // one character cell
  int columns, rows;  // whole cells in the client area
};

// The cell is as wide as the widest character the views show (the printable ASCII ones): the
// font's own widest character can be far wider than those (twice as wide under Wine).
Cells MeasureCells(HWND window, HDC dc) {
  Cells c = {8, 16, 0, 0};
  HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
  TEXTMETRICA tm;
  if (GetTextMetricsA(dc, &tm)) {
    c.width = tm.tmMaxCharWidth > 0 ? tm.tmMaxCharWidth : 8;
    c.height = tm.tmHeight + tm.tmExternalLeading > 0 ? tm.tmHeight + tm.tmExternalLeading : 16;
  }
  INT widths[127 - 32];
  if (GetCharWidth32A(dc, 32, 126, widths)) {
    int widest = 0;
    for (INT w : widths)
      if (w > widest) widest = w;
    if (widest > 0) c.width = widest;
  }
  SelectObject(dc, old);
  RECT r;
  GetClientRect(window, &r);
  c.columns = (r.right - r.left) / c.width;
  c.rows = (r.bottom - r.top) / c.height;
  return c;
}

// A paint of a text view: white background, the fixed font, transparent text.
struct TextPaint {
  HWND window;
  PAINTSTRUCT ps;
  HDC dc;
  HGDIOBJ old_font;
  Cells cells;
  explicit TextPaint(HWND w) : window(w) {
    dc = BeginPaint(w, &ps);
    cells = MeasureCells(w, dc);
    RECT r;
    GetClientRect(w, &r);
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    old_font = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
  }
  ~TextPaint() {
    SelectObject(dc, old_font);
    EndPaint(window, &ps);
  }
  void Grey(int column, int row, int width) {
    RECT r = {column * cells.width, row * cells.height, (column + width) * cells.width,
              (row + 1) * cells.height};
    HBRUSH b = CreateSolidBrush(kCursorGrey);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  // The text at the cell, cut to the visible columns, one character a cell (so the cursor and
  // the clicks, which go by cells, meet the characters even where some are narrower).
  void Text(int column, int row, const char* text) {
    enum { MAX_CELLS = 512 };
    int n = (int)strlen(text);
    if (n > cells.columns - column) n = cells.columns - column;
    if (n > MAX_CELLS) n = MAX_CELLS;
    if (n <= 0) return;
    INT advance[MAX_CELLS];
    for (int i = 0; i < n; i++) advance[i] = cells.width;
    ExtTextOutA(dc, column * cells.width, row * cells.height, 0, nullptr, text, (UINT)n, advance);
  }
};

Cells CellsOf(HWND window) {
  HDC dc = GetDC(window);
  const Cells c = MeasureCells(window, dc);
  ReleaseDC(window, dc);
  return c;
}

void ContextMenu(HWND window, HMENU menu, LPARAM lparam) {
  if (!menu) return;
  HMENU popup = GetSubMenu(menu, 0);
  if (!popup) return;
  POINT p = {(short)LOWORD(lparam), (short)HIWORD(lparam)};
  ClientToScreen(window, &p);
  TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, window, nullptr);
}

void Forget(HWND window) {
  for (HWND& w : g_views.windows)
    if (w == window) w = nullptr;
}

// What a view's procedure leaves: a destroyed view is forgotten, the rest is DefWindowProc's.
LRESULT ViewDefault(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_DESTROY) return DefWindowProcA(window, message, wparam, lparam);
  Forget(window);
  return 0;
}

// The wheel: turned towards the user (a negative delta) moves up.
int WheelUp(WPARAM wparam) { return (short)HIWORD(wparam) < 0; }

// What the dump, disassembly and graphics views do alike, as operations on the view's model
// T: its making and freeing, and its scroll-bar and mouse input.  A view without an input's
// operation leaves that input to DefWindowProc (no wheel without up and down, no click).
template <typename T>
struct ViewOps {
  T* (*make)(HWND window);            // at WM_CREATE; null when out of memory
  void (*release)(T*);                // at WM_DESTROY
  void (*up)(T*);                     // the scroll bar's line up, the wheel turned up
  void (*down)(T*);                   // its line down, the wheel turned down
  void (*scroll)(T*, int request);    // every scroll-bar request, in place of up and down
  void (*click)(T*, int column, int row);  // a left click, at a character cell
  const HMENU* menu;                  // shown by a right click
};

template <typename T>
void FreeModel(T* model) {
  free(model);
}

// WM_CREATE makes the view's model, WM_DESTROY frees it and forgets the window; false when the
// message is neither.
template <typename T>
bool ModelLifetime(HWND window, UINT message, const ViewOps<T>& ops) {
  if (message == WM_CREATE) {
    SetModel(window, ops.make(window));
  } else if (message == WM_DESTROY) {
    ops.release(Model<T>(window));
    SetModel(window, nullptr);
    Forget(window);
  } else {
    return false;
  }
  return true;
}

// The view's operation for the message; false when the message is none of that input.
template <typename T>
bool PointerInput(HWND window, T* model, const ViewOps<T>& ops, UINT message, WPARAM wparam,
                  LPARAM lparam) {
  void (*line)(T*) = nullptr;
  switch (message) {
    case WM_VSCROLL:
      if (ops.scroll) ops.scroll(model, LOWORD(wparam));
      else if (LOWORD(wparam) == SB_LINEUP) line = ops.up;
      else if (LOWORD(wparam) == SB_LINEDOWN) line = ops.down;
      break;
    case WM_MOUSEWHEEL:
      if (!ops.up || !ops.down) return false;
      line = WheelUp(wparam) ? ops.up : ops.down;
      break;
    case WM_LBUTTONDOWN: {
      if (!ops.click) return false;
      const Cells c = CellsOf(window);
      ops.click(model, (short)LOWORD(lparam) / c.width, (short)HIWORD(lparam) / c.height);
      break;
    }
    case WM_RBUTTONDOWN:
      ContextMenu(window, *ops.menu, lparam);
      break;
    default:
      return false;
  }
  if (line) line(model);
  return true;
}

// ---- Memory dump view --------------------------------------------------------------------

void SearchAgain(HWND window, MemDumpView* view) {
  if (!g_views.search.values || g_views.search.length <= 0) return;
  if (SearchMemory(view, &g_views.search) == -1) {
    PauseSound();
    MessageBoxA(window, "Data not found!", "Search", MB_OK | MB_ICONWARNING);
  }
}

struct DumpKey {
  int key;
  void (*run)(MemDumpView*);
};
const DumpKey kDumpKeys[] = {
    {VK_TAB, MemDumpNextField},   {VK_PRIOR, MemDumpPageUp},       {VK_NEXT, MemDumpPageDown},
    {VK_LEFT, MemDumpCursorLeft}, {VK_UP, MemDumpCursorUp},        {VK_RIGHT, MemDumpCursorRight},
    {VK_DOWN, MemDumpCursorDown},
};
MemDumpView* NewDump(HWND) { return MemDumpViewNew(); }
const ViewOps<MemDumpView> kDumpView = {NewDump, MemDumpViewFree, MemDumpCursorUp,
                                        MemDumpCursorDown, nullptr, MemDumpClick,
                                        &g_views.dump_menu};

LRESULT CALLBACK MemoryDumpProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (ModelLifetime(window, message, kDumpView)) return 0;
  MemDumpView* view = Model<MemDumpView>(window);
  if (!view) return DefWindowProcA(window, message, wparam, lparam);
  switch (message) {
    case WM_PAINT: {
      TextPaint p(window);
      view->width = p.cells.columns;
      view->rows = p.cells.rows;
      MemDumpResize(view);
      p.Grey(view->caret_column, view->caret_row, 1);
      for (int r = 0; r < p.cells.rows; r++) p.Text(0, r, MemDumpLineText(view, r));
      return 0;
    }
    case WM_KEYDOWN:
      if (wparam == VK_F3) {
        SearchAgain(window, view);
        break;
      }
      for (const DumpKey& k : kDumpKeys)
        if ((WPARAM)k.key == wparam) k.run(view);
      break;
    case WM_CHAR:
      if (wparam == 'V' || wparam == 'v')
        MemDumpToggleWords(view);
      else if (wparam >= 32)
        MemDumpKeyChar(view, (int)wparam);
      break;
    case WM_COMMAND:
      if (LOWORD(wparam) == CMD_DUMP_GOTO) {
        int address = 0;
        if (AskAddress(window, &address)) MemDumpSetAddress(view, address);
      } else if (LOWORD(wparam) == CMD_DUMP_SEARCH) {
        const unsigned char *values = nullptr, *masks = nullptr;
        int length = 0;
        if (!AskSearchData(window, &values, &masks, &length)) break;
        g_views.search.values = values;
        g_views.search.masks = masks;
        g_views.search.length = length;
        g_views.search.found = -1;
        SearchAgain(window, view);
      }
      break;
    default:
      if (PointerInput(window, view, kDumpView, message, wparam, lparam)) break;
      return DefWindowProcA(window, message, wparam, lparam);
  }
  InvalidateRect(window, nullptr, FALSE);
  return 0;
}

// ---- Disassembly view --------------------------------------------------------------------

void SetDisassemblyTitle(HWND window, DisasmView* view) {
  char title[64];
  snprintf(title, sizeof title, "Dissassembly - %s", DisasmSourceName(view));
  SetWindowTextA(window, title);
}

struct DisasmKey {
  int key;
  void (*run)(DisasmView*);
};
const DisasmKey kDisasmKeys[] = {
    {VK_PRIOR, DisasmPageUp}, {VK_NEXT, DisasmPageDown}, {VK_UP, DisasmCursorUp},
    {VK_DOWN, DisasmCursorDown},
};
DisasmView* NewDisassembly(HWND window) {
  DisasmView* view = DisasmViewNew();
  if (view) SetDisassemblyTitle(window, view);
  return view;
}
const ViewOps<DisasmView> kDisasmView = {NewDisassembly, FreeModel<DisasmView>, DisasmCursorUp,
                                         DisasmCursorDown, nullptr, DisasmSetCursorRow,
                                         &g_views.disassembly_menu};

LRESULT CALLBACK DisassemblyProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (ModelLifetime(window, message, kDisasmView)) return 0;
  DisasmView* view = Model<DisasmView>(window);
  if (!view) return DefWindowProcA(window, message, wparam, lparam);
  switch (message) {
    case WM_PAINT: {
      TextPaint p(window);
      view->width = p.cells.columns;
      view->lines = p.cells.rows;
      DisasmClampCursor(view);
      p.Grey(0, view->row, p.cells.columns);
      DisasmBeginLines(view);
      for (int r = 0; r < p.cells.rows; r++) p.Text(0, r, DisasmNextLine(view));
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // F10 arrives as a system key: taken here, so it does not open the window's menu.
      if (wparam == VK_F5) {
        SetRunStateFromWindows(DEBUG_RUNNING);
      } else if (wparam == VK_F10) {
        SetRunStateFromWindows(DEBUG_SINGLE_STEP);
      } else if (message == WM_KEYDOWN) {
        for (const DisasmKey& k : kDisasmKeys)
          if ((WPARAM)k.key == wparam) k.run(view);
      } else {
        return DefWindowProcA(window, message, wparam, lparam);
      }
      break;
    case WM_CHAR:
      switch (wparam | 0x20) {
        case 'a': DisasmToggleFlag2(view); break;
        case 'b': DisasmToggleBreakpoint(view); break;
        case 'o': DisasmToggleBytes(view); break;
        case 'v':
          DisasmNextSource(view);
          SetDisassemblyTitle(window, view);
          break;
        default: break;
      }
      break;
    case WM_COMMAND:
      if (LOWORD(wparam) == CMD_DISASSEMBLY_GOTO) {
        int address = 0;
        if (AskAddress(window, &address)) DisasmShowAddress(view, address);
      }
      break;
    default:
      if (PointerInput(window, view, kDisasmView, message, wparam, lparam)) break;
      return DefWindowProcA(window, message, wparam, lparam);
  }
  InvalidateRect(window, nullptr, FALSE);
  return 0;
}

// ---- Graphics view -----------------------------------------------------------------------

GraphicsViewRecord* NewGraphicsRecord(HWND) {
  GraphicsViewRecord* g = (GraphicsViewRecord*)malloc(sizeof *g);
  if (g) *g = GraphicsViewRecord{0, 0, 80, GFX_HEIGHT};
  return g;
}

// The colour table of the pens: each channel of the pen's colour at four bits, shifted back.
void PenColours(RGBQUAD* colours) {
  for (int pen = 0; pen < 16; pen++) {
    uint8_t rgb[3];
    GetPenRgb(pen, rgb);
    colours[pen] = RGBQUAD{(BYTE)((rgb[2] >> 4) << 4), (BYTE)((rgb[1] >> 4) << 4),
                           (BYTE)((rgb[0] >> 4) << 4), 0};
  }
}

// Stretches the bitmap (height negative: stored top row first) over the client area.
void StretchBitmap(HWND window, HDC dc, PalettedBitmap* bitmap, const void* pixels) {
  RECT r;
  GetClientRect(window, &r);
  const LONG height = bitmap->header.biHeight;
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, 0, 0, r.right, r.bottom, 0, 0, bitmap->header.biWidth,
                height < 0 ? -height : height, pixels, (BITMAPINFO*)bitmap, DIB_RGB_COLORS,
                SRCCOPY);
}

PalettedBitmap BitmapHeader(int width, int height, int colours) {
  PalettedBitmap b = {};
  b.header.biSize = sizeof b.header;
  b.header.biWidth = width;
  b.header.biHeight = height;
  b.header.biPlanes = 1;
  b.header.biBitCount = 8;
  b.header.biCompression = BI_RGB;
  b.header.biClrUsed = (DWORD)colours;
  return b;
}

// Bitmap row r (stored first, shown at the bottom) holds the bytes from address + r x bytes
// per line, at most 40 of them, each as 8 pixels of the mode's pens.
void DrawMemoryGraphics(HWND window, HDC dc, const GraphicsViewRecord* g) {
  PalettedBitmap bitmap = BitmapHeader(GFX_WIDTH, GFX_HEIGHT, 16);
  PenColours(bitmap.colours);
  memset(g_views.gfx_pixels, 0, sizeof g_views.gfx_pixels);
  const int bytes = g->bytes_per_line < GFX_MAX_BYTES ? g->bytes_per_line : GFX_MAX_BYTES;
  for (int row = 0; row < GFX_HEIGHT && row < g->lines; row++) {
    const int start = g->address + row * g->bytes_per_line;
    for (int i = 0; i < bytes; i++) {
      const uint8_t* pens = GetModePixelPens(g->mode, ReadMemory((uint16_t)(start + i)));
      memcpy(&g_views.gfx_pixels[row][i * 8], pens, 8);
    }
  }
  StretchBitmap(window, dc, &bitmap, g_views.gfx_pixels);
  char text[48];
  snprintf(text, sizeof text, "Addr: %04x Width: %02d", g->address & 0xFFFF, g->bytes_per_line);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  TextOutA(dc, 0, 8, text, (int)strlen(text));
}

// A move of the shown address: lines and screens of the record's geometry and single bytes.
struct GraphicsMove {
  int code;  // a key or a scroll request
  int lines, screens, bytes;
};
const GraphicsMove kGraphicsKeys[] = {
    {VK_PRIOR, 0, 1, 0}, {VK_NEXT, 0, -1, 0}, {VK_UP, 1, 0, 0},
    {VK_DOWN, -1, 0, 0}, {VK_LEFT, 0, 0, -1}, {VK_RIGHT, 0, 0, 1},
};
const GraphicsMove kGraphicsScrolls[] = {
    {SB_LINEUP, 1, 0, 0}, {SB_LINEDOWN, -1, 0, 0}, {SB_PAGEUP, 0, 1, 0}, {SB_PAGEDOWN, 0, -1, 0},
};

void MoveGraphics(GraphicsViewRecord* g, const GraphicsMove* moves, size_t n, int code) {
  for (size_t i = 0; i < n; i++) {
    if (moves[i].code != code) continue;
    const int line = g->bytes_per_line;
    g->address = (g->address + moves[i].lines * line + moves[i].screens * g->lines * line +
                  moves[i].bytes) & 0xFFFF;
  }
}

void ScrollGraphics(GraphicsViewRecord* g, int request) {
  MoveGraphics(g, kGraphicsScrolls, sizeof kGraphicsScrolls / sizeof *kGraphicsScrolls, request);
}
const ViewOps<GraphicsViewRecord> kGraphicsView = {
    NewGraphicsRecord, FreeModel<GraphicsViewRecord>, nullptr, nullptr, ScrollGraphics, nullptr,
    &g_views.graphics_menu};

// Bytes per line up or down by one, never below one.
void ChangeGraphicsWidth(GraphicsViewRecord* g, int delta) {
  g->bytes_per_line += delta;
  if (g->bytes_per_line < 1) g->bytes_per_line = 1;
}

void GraphicsCommand(HWND window, GraphicsViewRecord* g, int id) {
  if (id >= CMD_GFX_MODE0 && id <= CMD_GFX_MODE3) {
    g->mode = id - CMD_GFX_MODE0;
  } else if (id == CMD_GFX_WIDER) {
    ChangeGraphicsWidth(g, 1);
  } else if (id == CMD_GFX_NARROWER) {
    ChangeGraphicsWidth(g, -1);
  } else if (id == CMD_GFX_GOTO) {
    int address = 0;
    if (AskAddress(window, &address)) g->address = address;
  }
}

LRESULT CALLBACK GraphicsViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (ModelLifetime(window, message, kGraphicsView)) return 0;
  GraphicsViewRecord* g = Model<GraphicsViewRecord>(window);
  if (!g) return DefWindowProcA(window, message, wparam, lparam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      DrawMemoryGraphics(window, dc, g);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_KEYDOWN:
      if (wparam == VK_ADD) ChangeGraphicsWidth(g, 1);
      if (wparam == VK_SUBTRACT) ChangeGraphicsWidth(g, -1);
      MoveGraphics(g, kGraphicsKeys, sizeof kGraphicsKeys / sizeof *kGraphicsKeys, (int)wparam);
      break;
    case WM_CHAR:
      if (wparam >= '0' && wparam <= '3') g->mode = (int)(wparam - '0');
      break;
    case WM_COMMAND:
      GraphicsCommand(window, g, LOWORD(wparam));
      break;
    default:
      if (PointerInput(window, g, kGraphicsView, message, wparam, lparam)) break;
      return DefWindowProcA(window, message, wparam, lparam);
  }
  InvalidateRect(window, nullptr, FALSE);
  return 0;
}

// ---- Sprite view -------------------------------------------------------------------------

// Sprites 0-7 side by side above, 8-15 below; colour 0 black, 1-15 the ASIC's palette entries
// 17-31 (the sprite colours).
void DrawSprites(HWND window, HDC dc) {
  PalettedBitmap bitmap = BitmapHeader(SPRITE_WIDTH, -SPRITE_HEIGHT, 16);
  for (int c = 1; c < 16; c++) {
    uint8_t red, green, blue;
    AsicGetPaletteRgb(16 + c, &red, &green, &blue);
    bitmap.colours[c] = RGBQUAD{(BYTE)(blue << 4), (BYTE)(green << 4), (BYTE)(red << 4), 0};
  }
  for (int s = 0; s < ASIC_SPRITES; s++) {
    const int left = (s % SPRITES_PER_ROW) * SPRITE_SIZE, top = (s / SPRITES_PER_ROW) * SPRITE_SIZE;
    for (int y = 0; y < SPRITE_SIZE; y++)
      for (int x = 0; x < SPRITE_SIZE; x++)
        g_views.sprite_pixels[top + y][left + x] = AsicGetSpritePixel(s, x, y);
  }
  StretchBitmap(window, dc, &bitmap, g_views.sprite_pixels);
}

LRESULT CALLBACK SpriteViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      DrawSprites(window, dc);
      EndPaint(window, &ps);
      return 0;
    }
    default:
      return ViewDefault(window, message, wparam, lparam);
  }
}

// ---- Information views -------------------------------------------------------------------

// A run of texts one below another: text i (from first) at row + (i - first) x step, made by
// the format from the index and the value (indexed), or from the value alone, or from a
// word; the value's field at field columns into the text, width cells wide (0: none).
struct InfoItem {
  int column, row;
  int count, step, first;
  const char* format;
  int indexed;
  int (*value)(int index);
  const char* (*word)(int index);
  int field, width;
};

struct InfoLayout {
  const InfoItem* items;
  size_t count;
};

const InfoItem kCpcInfo[] = {
    {0, 0, 1, 1, 0, "PSG", 0, nullptr, nullptr, 0, 0},
    {0, 2, 16, 1, 0, "%1x: %02x", 1, [](int i) { return (int)PsgGetRegister(i); }, nullptr, 3, 2},
    {10, 0, 1, 1, 0, "GA PENS", 0, nullptr, nullptr, 0, 0},
    {10, 2, 16, 1, 0, "%1x: %02x", 1, GetPenColour, nullptr, 3, 2},
    {10, 18, 1, 1, 16, "B: %02x", 0, GetPenColour, nullptr, 3, 2},
    {20, 0, 1, 1, 0, "GA", 0, nullptr, nullptr, 0, 0},
    {20, 2, 1, 1, 0, "0x000: %02x PPR", 0, [](int) { return GetSelectedPen(); }, nullptr, 7, 2},
    {20, 4, 1, 1, 0, "0x080: %02x MRER", 0, [](int) { return GetModeRomValue(); }, nullptr, 7, 2},
    {20, 5, 1, 1, 0, "0x0c0: %02x RAM", 0, [](int) { return GetRamConfiguration(); }, nullptr, 7,
     2},
    {20, 6, 1, 1, 0, "ILC  : %02x", 0, [](int) { return GetLineCounter(); }, nullptr, 7, 2},
    {20, 7, 1, 1, 0, "VSS  : %02x", 0, [](int) { return GetVsyncDelay(); }, nullptr, 7, 2},
};

// Palette entry i as three hexadecimal digits: red, green, blue.
int PaletteRgb(int entry) {
  uint8_t red, green, blue;
  AsicGetPaletteRgb(entry, &red, &green, &blue);
  return red << 8 | green << 4 | blue;
}

const InfoItem kPlusInfo[] = {
    {0, 0, 3, 5, 0, "DMA%1x", 1, nullptr, nullptr, 0, 0},
    {0, 2, 3, 5, 0, "Addr: %04x", 0, [](int c) { return (int)AsicGetDmaAddress(c); }, nullptr, 6,
     4},
    {0, 3, 3, 5, 0, "Prescale: %02x", 0, [](int c) { return (int)AsicGetDmaPrescaler(c); },
     nullptr, 10, 2},
    {20, 0, 1, 1, 0, "PALETTE RGB444", 0, nullptr, nullptr, 0, 0},
    // "nn: rgb  nn: rgb": entries n and n + 16 side by side.
    {20, 2, 16, 1, 0, "%02d: %03x", 1, PaletteRgb, nullptr, 4, 3},
    {29, 2, 16, 1, 16, "%02d: %03x", 1, PaletteRgb, nullptr, 4, 3},
    {40, 0, 1, 1, 0, "PRI:    %02x", 0, [](int) { return (int)AsicGetPri(); }, nullptr, 8, 2},
    {40, 1, 1, 1, 0, "SPLT:   %02x", 0, [](int) { return (int)AsicGetSplt(); }, nullptr, 8, 2},
    {40, 2, 1, 1, 0, "SSA:  %04x", 0, [](int) { return (int)AsicGetSsa(); }, nullptr, 6, 4},
    {40, 3, 1, 1, 0, "SSCR:   %02x", 0, [](int) { return (int)AsicGetSscr(); }, nullptr, 8, 2},
    {40, 4, 1, 1, 0, "IVR:    %02x", 0, [](int) { return (int)AsicGetIvr(); }, nullptr, 8, 2},
    {60, 0, 1, 1, 0, "%s", 0, nullptr,
     [](int) { return IsAsicUnlocked() ? "UNLOCKED" : "LOCKED  "; }, 0, 0},
    {60, 1, 1, 1, 0, "RMR2:   %02x", 0, [](int) { return (int)AsicGetRmr2(); }, nullptr, 8, 2},
    {40, 15, 16, 1, 0, "X  : %04x", 0, [](int s) { return (int)AsicGetSpriteX(s); }, nullptr, 5, 4},
    {50, 15, 16, 1, 0, "Y  : %04x", 0, [](int s) { return (int)AsicGetSpriteY(s); }, nullptr, 5, 4},
    {60, 15, 16, 1, 0, "Mag: %02x", 0, [](int s) { return (int)AsicGetSpriteMagnification(s); },
     nullptr, 5, 2},
};

const InfoItem kCrtcInfo[] = {
    {0, 0, 18, 1, 0, "R%02d: %02x", 1, [](int r) { return (int)GetCrtcState()->regs[r]; }, nullptr,
     5, 3},
    {10, 0, 1, 1, 0, "HC: %02x", 0, [](int) { return (int)GetCrtcState()->hc; }, nullptr, 4, 2},
    {10, 1, 1, 1, 0, "LC: %02x", 0, [](int) { return (int)GetCrtcState()->vc; }, nullptr, 4, 2},
    {10, 2, 1, 1, 0, "RC: %02x", 0, [](int) { return (int)GetCrtcState()->ra; }, nullptr, 4, 2},
    {10, 3, 1, 1, 0, "HS-WIDTH: %02x", 0, [](int) { return (int)GetCrtcState()->hsync_width; },
     nullptr, 10, 2},
    {10, 4, 1, 1, 0, "VS-WIDTH: %02x", 0, [](int) { return (int)GetCrtcState()->vsync_width; },
     nullptr, 10, 2},
    {10, 5, 1, 1, 0, "HS-C: %02x", 0, [](int) { return (int)GetCrtcState()->hsync_counter; },
     nullptr, 6, 2},
    {10, 6, 1, 1, 0, "VS-C: %02x", 0, [](int) { return (int)GetCrtcState()->vsync_counter; },
     nullptr, 6, 2},
};

const InfoLayout* LayoutOf(int view) {
  static const InfoLayout kCpc = {kCpcInfo, sizeof kCpcInfo / sizeof *kCpcInfo};
  static const InfoLayout kPlus = {kPlusInfo, sizeof kPlusInfo / sizeof *kPlusInfo};
  static const InfoLayout kCrtc = {kCrtcInfo, sizeof kCrtcInfo / sizeof *kCrtcInfo};
  switch (view) {
    case VIEW_CPC_INFO: return &kCpc;
    case VIEW_PLUS_INFO: return &kPlus;
    case VIEW_CRTC_INFO: return &kCrtc;
    default: return nullptr;
  }
}

void MakeInfoText(const InfoItem& item, int index, InfoText* t) {
  t->column = item.column;
  t->row = item.row + (index - item.first) * item.step;
  t->field_column = item.column + item.field;
  t->field_width = item.width;
  const int value = item.value ? item.value(index) : 0;
  if (item.word)
    snprintf(t->text, sizeof t->text, item.format, item.word(index));
  else if (item.indexed)
    snprintf(t->text, sizeof t->text, item.format, index, value);
  else
    snprintf(t->text, sizeof t->text, item.format, value);
}

// The process has one field list: a view makes it its own again before it paints or takes a
// click, so a click never hits the fields another view painted last.  Only the list is
// emptied: InfoFieldsFree would also forget the selection, which the views show.
int OwnInfoFields(int view, InfoText* texts, int max) {
  const int n = BuildInfoTexts(view, texts, max);
  InfoFieldsReset();
  for (int i = 0; i < n; i++)
    if (texts[i].field_width > 0)
      AddInfoField(texts[i].field_column, texts[i].row, texts[i].field_width);
  return n;
}

InfoText g_info_texts[INFO_TEXTS_MAX];

// A click changes the one selection of the process: each information view shows it.
void RepaintInfoViews(void) {
  RepaintDebugView(VIEW_CPC_INFO);
  RepaintDebugView(VIEW_PLUS_INFO);
  RepaintDebugView(VIEW_CRTC_INFO);
}

LRESULT InfoViewProc(int view, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      const int n = OwnInfoFields(view, g_info_texts, INFO_TEXTS_MAX);
      TextPaint p(window);
      int column = 0, row = 0;
      GetSelectedInfoField(&column, &row);
      for (int i = 0; i < n; i++)
        if (g_info_texts[i].field_width > 0 && g_info_texts[i].field_column == column &&
            g_info_texts[i].row == row)
          p.Grey(column, row, 1);
      for (int i = 0; i < n; i++) {
        const InfoText& t = g_info_texts[i];
        p.Text(t.column, t.row, t.text);
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      OwnInfoFields(view, g_info_texts, INFO_TEXTS_MAX);
      const Cells c = CellsOf(window);
      SelectInfoField((short)LOWORD(lparam) / c.width, (short)HIWORD(lparam) / c.height);
      RepaintInfoViews();
      return 0;
    }
    default:
      return ViewDefault(window, message, wparam, lparam);
  }
}

LRESULT CALLBACK CpcInfoProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return InfoViewProc(VIEW_CPC_INFO, window, message, wparam, lparam);
}
LRESULT CALLBACK CpcPlusInfoProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return InfoViewProc(VIEW_PLUS_INFO, window, message, wparam, lparam);
}
LRESULT CALLBACK CrtcInfoProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return InfoViewProc(VIEW_CRTC_INFO, window, message, wparam, lparam);
}

}  // namespace

int BuildInfoTexts(int view, InfoText* texts, int max) {
  const InfoLayout* layout = LayoutOf(view);
  if (!layout) return 0;
  int n = 0;
  for (size_t i = 0; i < layout->count; i++) {
    const InfoItem& item = layout->items[i];
    for (int k = 0; k < item.count && n < max; k++) MakeInfoText(item, item.first + k, &texts[n++]);
  }
  return n;
}

int RegisterDebugViewClasses(void) {
  if (g_views.registered) return 1;
  int ok = 1;
  for (const ViewClass& v : kViews) {
    if (!v.name) continue;
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW | v.class_style;
    wc.lpfnWndProc = v.procedure;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = HostProgramModule();
    wc.hIcon = LoadIconA(nullptr, (LPCSTR)IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
    wc.lpszClassName = v.name;
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      MessageBoxA(g_host.window, v.failure, kErrorCaption, MB_OK | MB_ICONERROR);
      ok = 0;
    }
  }
  g_views.registered = ok;
  return ok;
}

void SetDebugViewMenus(HMENU dump, HMENU disassembly, HMENU graphics) {
  g_views.dump_menu = dump;
  g_views.disassembly_menu = disassembly;
  g_views.graphics_menu = graphics;
}

HWND OpenDebugView(int view) {
  if (view < 0 || view >= VIEW_COUNT || !kViews[view].name) return nullptr;
  HWND& w = g_views.windows[view];
  if (w && IsWindow(w)) {
    ShowWindow(w, SW_SHOW);
    SetForegroundWindow(w);
    BringWindowToTop(w);
    return w;
  }
  const ViewClass& v = kViews[view];
  w = CreateWindowExA(WS_EX_OVERLAPPEDWINDOW, v.name, v.title ? v.title : "", v.style, v.x, v.y,
                      v.width, v.height, nullptr, nullptr, HostProgramModule(), nullptr);
  if (w) {
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
  }
  return w;
}

HWND DebugViewWindow(int view) {
  return view >= 0 && view < VIEW_COUNT ? g_views.windows[view] : nullptr;
}

void CloseDebugViews(void) {
  for (HWND& w : g_views.windows) {
    HWND window = w;
    w = nullptr;
    if (window && IsWindow(window)) DestroyWindow(window);
  }
  InfoFieldsFree();
}

void RepaintDebugView(int view) {
  HWND w = DebugViewWindow(view);
  if (w) InvalidateRect(w, nullptr, FALSE);
}

void ShowDisassemblyAt(int address) {
  HWND w = DebugViewWindow(VIEW_DISASSEMBLY);
  DisasmView* view = w ? Model<DisasmView>(w) : nullptr;
  if (!view) return;
  DisasmShowAddress(view, address);
  InvalidateRect(w, nullptr, FALSE);
}
