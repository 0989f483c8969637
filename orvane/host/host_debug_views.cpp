// The Orvane debugger's view windows: the window classes (registered once per process), one
// window of each at most, and their procedures.  The memory dump and disassembly views paint
// the lines of their back-end models (debugger.h) in the stock fixed font and forward keys,
// clicks and their context menus to them.  Called by the debugger dialog (host_debugger.cpp);
// everything runs on the emulation thread.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "debugger.h"
#include "host_debugger.h"
#include "host_internal.h"
#include "z80.h"

namespace {

const char kErrorCaption[] = "Orvane Debugger Error";
enum {
  CMD_DUMP_GOTO = 40147, CMD_DUMP_SEARCH = 40148, CMD_DISASSEMBLY_GOTO = 40149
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

const DWORD kScrolled = WS_OVERLAPPEDWINDOW | WS_VSCROLL;
const ViewClass kViews[VIEW_COUNT] = {
    {"ORVANE_DEBUG_DISSASSEMBLE_CLASS", nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
     CW_USEDEFAULT, 0, kScrolled, DisassemblyProc,
     "Failed to register class for dissassembly window"},
    {"ORVANE_DEBUG_MEMDUMP_CLASS", "Memory Dump", CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
     CW_USEDEFAULT, 0, kScrolled, MemoryDumpProc, "Failed to register class for memory dump window"},
    {nullptr, nullptr, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
    {nullptr, nullptr, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
    {nullptr, nullptr, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
    {nullptr, nullptr, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
    {nullptr, nullptr, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
};

struct ViewState {
  HWND windows[VIEW_COUNT];
  int registered;
  HMENU dump_menu, disassembly_menu, graphics_menu;
  MemorySearch search;  // the dump view's, kept between searches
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

Cells MeasureCells(HWND window, HDC dc) {
  Cells c = {8, 16, 0, 0};
  HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
  TEXTMETRICA tm;
  if (GetTextMetricsA(dc, &tm)) {
    c.width = tm.tmMaxCharWidth > 0 ? tm.tmMaxCharWidth : 8;
    c.height = tm.tmHeight + tm.tmExternalLeading > 0 ? tm.tmHeight + tm.tmExternalLeading : 16;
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
  // The text at the cell, cut to the visible columns.
  void Text(int column, int row, const char* text) {
    int n = (int)strlen(text);
    if (n > cells.columns - column) n = cells.columns - column;
    if (n > 0) TextOutA(dc, column * cells.width, row * cells.height, text, n);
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

// The wheel: turned towards the user (a negative delta) moves up.
int WheelUp(WPARAM wparam) { return (short)HIWORD(wparam) < 0; }

void Forget(HWND window) {
  for (HWND& w : g_views.windows)
    if (w == window) w = nullptr;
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

LRESULT CALLBACK MemoryDumpProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  MemDumpView* view = Model<MemDumpView>(window);
  switch (message) {
    case WM_CREATE:
      SetModel(window, MemDumpViewNew());
      return 0;
    case WM_DESTROY:
      MemDumpViewFree(view);
      SetModel(window, nullptr);
      Forget(window);
      return 0;
    default:
      break;
  }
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
    case WM_VSCROLL:
      if (LOWORD(wparam) == SB_LINEUP) MemDumpCursorUp(view);
      if (LOWORD(wparam) == SB_LINEDOWN) MemDumpCursorDown(view);
      break;
    case WM_MOUSEWHEEL:
      if (WheelUp(wparam))
        MemDumpCursorUp(view);
      else
        MemDumpCursorDown(view);
      break;
    case WM_LBUTTONDOWN: {
      const Cells c = CellsOf(window);
      MemDumpClick(view, (short)LOWORD(lparam) / c.width, (short)HIWORD(lparam) / c.height);
      break;
    }
    case WM_RBUTTONDOWN:
      ContextMenu(window, g_views.dump_menu, lparam);
      break;
    default:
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

LRESULT CALLBACK DisassemblyProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DisasmView* view = Model<DisasmView>(window);
  switch (message) {
    case WM_CREATE: {
      DisasmView* v = DisasmViewNew();
      SetModel(window, v);
      if (v) SetDisassemblyTitle(window, v);
      return 0;
    }
    case WM_DESTROY:
      free(view);
      SetModel(window, nullptr);
      Forget(window);
      return 0;
    default:
      break;
  }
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
    case WM_VSCROLL:
      if (LOWORD(wparam) == SB_LINEUP) DisasmCursorUp(view);
      if (LOWORD(wparam) == SB_LINEDOWN) DisasmCursorDown(view);
      break;
    case WM_MOUSEWHEEL:
      if (WheelUp(wparam))
        DisasmCursorUp(view);
      else
        DisasmCursorDown(view);
      break;
    case WM_LBUTTONDOWN: {
      const Cells c = CellsOf(window);
      DisasmSetCursorRow(view, (short)LOWORD(lparam) / c.width, (short)HIWORD(lparam) / c.height);
      break;
    }
    case WM_RBUTTONDOWN:
      ContextMenu(window, g_views.disassembly_menu, lparam);
      break;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
  InvalidateRect(window, nullptr, FALSE);
  return 0;
}

}  // namespace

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
