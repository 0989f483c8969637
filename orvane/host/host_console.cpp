// Console mode of the Orvane Windows host: the console host object that the core's firmware
// text trap drives (ConsoleHost, over the record of orvane_host.h), the text screen over the
// Windows console (ConsoleScreen), the thread that turns the console's key events into CPC key
// presses, and the control handler whose Ctrl+C, Ctrl+Break or close ends the run.  Created
// and destroyed by OrvaneMain (host_main.cpp) around RunEmulator (0).
//
// Threads: the text trap runs on the emulation thread; the input thread writes only the
// keyboard matrix and the quit flag; the control handler's thread sets only the quit flag and,
// for a close, waits a few seconds for the run to save its settings and discs.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core.h"
#include "host_internal.h"
#include "orvane_host.h"
#include "ppi.h"

namespace {

enum { SCREEN_ROWS = 25, SCREEN_CELLS = 1000, CLOSE_WAIT_MS = 5000, INPUT_WAIT_MS = 5 };
const int kModeColumns[3] = {20, 40, 80};
const WORD kTextAttribute = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY | BACKGROUND_BLUE;

// The console's own output and input streams while a console run lasts.
FILE* g_console_out = nullptr;
FILE* g_console_in = nullptr;

// ---- Text screen ---------------------------------------------------------------------------

struct ConsoleScreen;
struct ConsoleScreenOps {
  ConsoleScreen* (*create)(void);
  void (*destroy)(ConsoleScreen** screen);
  void (*clear)(ConsoleScreen* s);
  void (*resize)(ConsoleScreen* s, int columns, int rows);
  void (*get_size)(ConsoleScreen* s, int* right, int* bottom);
  void (*put_char)(ConsoleScreen* s, int c);
  void (*printf)(ConsoleScreen* s, const char* format, va_list args);
  void (*reserved7)(ConsoleScreen* s);
  void (*printf_at)(ConsoleScreen* s, int column, int row, const char* format, va_list args);
  int (*reserved9)(ConsoleScreen* s);
  void (*set_cursor)(ConsoleScreen* s, int column, int row);
  void (*get_cursor)(ConsoleScreen* s, int* column, int* row);
  int (*reserved12)(ConsoleScreen* s);
  void (*reserved13)(ConsoleScreen* s);
  void (*beep)(ConsoleScreen* s);
  int (*get_key)(ConsoleScreen* s);
  int (*read_line)(ConsoleScreen* s, char* buffer, int size);
  int (*key_pending)(ConsoleScreen* s);
  void (*show_cursor)(ConsoleScreen* s, int on);
  void (*reserved19)(ConsoleScreen* s);
};

struct ConsoleScreen {
  const ConsoleScreenOps* ops;
  HANDLE out;
  FILE* stream;
};

BOOL WINAPI ScreenCtrlHandler(DWORD) { return TRUE; }

void ScreenNothing(ConsoleScreen*) {}
int ScreenZero(ConsoleScreen*) { return 0; }

void ScreenClear(ConsoleScreen* s) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(s->out, &info)) return;
  const DWORD cells = (DWORD)info.dwSize.X * (DWORD)info.dwSize.Y;
  DWORD done = 0;
  const COORD origin = {0, 0};
  FillConsoleOutputCharacterA(s->out, ' ', cells, origin, &done);
  FillConsoleOutputAttribute(s->out, info.wAttributes, cells, origin, &done);
  SetConsoleCursorPosition(s->out, origin);
}

void ScreenResize(ConsoleScreen* s, int columns, int rows) {
  const COORD largest = GetLargestConsoleWindowSize(s->out);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(s->out, &info)) return;
  SMALL_RECT window = {0, 0, (SHORT)(columns - 1), (SHORT)(rows - 1)};
  if (largest.X > 0 && window.Right > largest.X - 1) window.Right = (SHORT)(largest.X - 1);
  if (largest.Y > 0 && window.Bottom > largest.Y - 1) window.Bottom = (SHORT)(largest.Y - 1);
  const COORD size = {(SHORT)columns, (SHORT)rows};
  const bool smaller = (DWORD)columns * (DWORD)rows <
                       (DWORD)info.dwSize.X * (DWORD)info.dwSize.Y;
  if (smaller) {
    SetConsoleWindowInfo(s->out, TRUE, &window);
    SetConsoleScreenBufferSize(s->out, size);
  } else {
    SetConsoleScreenBufferSize(s->out, size);
    SetConsoleWindowInfo(s->out, TRUE, &window);
  }
}

void ScreenGetSize(ConsoleScreen* s, int* right, int* bottom) {
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  GetConsoleScreenBufferInfo(s->out, &info);
  if (right) *right = info.srWindow.Right;
  if (bottom) *bottom = info.srWindow.Bottom;
}

void ScreenPutChar(ConsoleScreen* s, int c) {
  if (s->stream) fputc(c, s->stream);
}

void ScreenPrintf(ConsoleScreen* s, const char* format, va_list args) {
  if (s->stream) vfprintf(s->stream, format, args);
}

void ScreenPrintfAt(ConsoleScreen* s, int, int, const char* format, va_list args) {
  ScreenPrintf(s, format, args);
}

void ScreenSetCursor(ConsoleScreen* s, int column, int row) {
  const COORD at = {(SHORT)column, (SHORT)row};
  SetConsoleCursorPosition(s->out, at);
}

void ScreenGetCursor(ConsoleScreen* s, int* column, int* row) {
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  GetConsoleScreenBufferInfo(s->out, &info);
  if (column) *column = info.dwCursorPosition.X;
  if (row) *row = info.dwCursorPosition.Y;
}

void ScreenBeep(ConsoleScreen* s) { ScreenPutChar(s, 7); }

int ScreenGetKey(ConsoleScreen*) {
  HANDLE in = g_console_in ? (HANDLE)_get_osfhandle(_fileno(g_console_in)) : nullptr;
  INPUT_RECORD record;
  DWORD n = 0;
  while (ReadConsoleInputA(in, &record, 1, &n) && n == 1) {
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown)
      return (unsigned char)record.Event.KeyEvent.uChar.AsciiChar;
  }
  return 0;
}

int ScreenReadLine(ConsoleScreen*, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  return g_console_in && fgets(buffer, size, g_console_in) != nullptr;
}

int ScreenKeyPending(ConsoleScreen*) {
  DWORD n = 0;
  HANDLE in = g_console_in ? (HANDLE)_get_osfhandle(_fileno(g_console_in)) : nullptr;
  return in && GetNumberOfConsoleInputEvents(in, &n) && n > 0;
}

void ScreenShowCursor(ConsoleScreen* s, int on) {
  CONSOLE_CURSOR_INFO cursor = {100, on ? TRUE : FALSE};
  SetConsoleCursorInfo(s->out, &cursor);
}

ConsoleScreen* ScreenCreate(void);
void ScreenDestroy(ConsoleScreen** screen);

const ConsoleScreenOps kScreenOps = {
    ScreenCreate,    ScreenDestroy,  ScreenClear,     ScreenResize,     ScreenGetSize,
    ScreenPutChar,   ScreenPrintf,   ScreenNothing,   ScreenPrintfAt,   ScreenZero,
    ScreenSetCursor, ScreenGetCursor, ScreenZero,     ScreenNothing,    ScreenBeep,
    ScreenGetKey,    ScreenReadLine, ScreenKeyPending, ScreenShowCursor, ScreenNothing,
};

ConsoleScreen* ScreenCreate(void) {
  ConsoleScreen* s = (ConsoleScreen*)calloc(1, sizeof(ConsoleScreen));
  if (!s) return nullptr;
  s->ops = &kScreenOps;
  s->out = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
  s->stream = g_console_out;
  ScreenResize(s, 40, SCREEN_ROWS);
  SetConsoleTextAttribute(s->out, kTextAttribute);
  DWORD done = 0;
  const COORD origin = {0, 0};
  FillConsoleOutputAttribute(s->out, BACKGROUND_BLUE, SCREEN_CELLS, origin, &done);
  SetConsoleCursorPosition(s->out, origin);
  ScreenShowCursor(s, 1);
  SetConsoleCtrlHandler(ScreenCtrlHandler, TRUE);
  return s;
}

void ScreenDestroy(ConsoleScreen** screen) {
  if (!screen || !*screen) return;
  SetConsoleCtrlHandler(ScreenCtrlHandler, FALSE);
  if ((*screen)->out && (*screen)->out != INVALID_HANDLE_VALUE) CloseHandle((*screen)->out);
  free(*screen);
  *screen = nullptr;
}

// ---- Console host ----------------------------------------------------------------------------

// What one virtual key pressed, so that its release frees the same CPC keys even when the
// modifiers changed in between (Shift let go before 'A' would otherwise free 'a').
struct PressedKey {
  int code;
  int console_key;
  int down;
};

struct ConsoleHostData {
  ConsoleHost base;
  int mode;
  HANDLE thread;
  HANDLE wake;                 // set to end the input thread
  std::atomic<int> running;
  AutoStart* auto_start;
  ConsoleScreen* screen;
  PressedKey pressed[256];
};

ConsoleHostData* Data(ConsoleHost* host) { return reinterpret_cast<ConsoleHostData*>(host); }

HANDLE g_run_saved = nullptr;  // set once a console run has saved (the close event waits)

void HandleKeyEvent(ConsoleHostData* d, const KEY_EVENT_RECORD& key) {
  const int vk = key.wVirtualKeyCode & 0xFF;
  const int character = (unsigned char)key.uChar.AsciiChar;
  if (key.bKeyDown && character == 3 &&
      (key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED))) {
    SetConsoleQuit(1);
    return;
  }
  if (key.bKeyDown && AutoTypingActive()) AutoStartUserKey();
  if (AutoTypingActive()) return;
  PressedKey& p = d->pressed[vk];
  if (key.bKeyDown) {
    const int console_key = character == 0 || (key.dwControlKeyState & ENHANCED_KEY) ? 1 : 0;
    const int code = console_key ? vk : character;
    if (p.down && (p.code != code || p.console_key != console_key)) TypeKey(p.code, 0, p.console_key);
    p.code = code;
    p.console_key = console_key;
    p.down = 1;
    TypeKey(code, 1, console_key);
    return;
  }
  if (p.down) {
    TypeKey(p.code, 0, p.console_key);
    p.down = 0;
  }
  if (vk == VK_BACK) d->base.ops->put_char(&d->base, 8);
}

DWORD WINAPI ConsoleInputThread(LPVOID user) {
  ConsoleHostData* d = static_cast<ConsoleHostData*>(user);
  HANDLE in = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return 0;
  HANDLE waits[2] = {d->wake, in};
  while (d->running.load()) {
    const DWORD w = WaitForMultipleObjects(2, waits, FALSE, INPUT_WAIT_MS);
    if (w == WAIT_OBJECT_0) break;
    INPUT_RECORD record;
    DWORD n = 0;
    // Wine signals the input handle late at times: a time-out looks for waiting records too.
    if (w != WAIT_OBJECT_0 + 1 && !(GetNumberOfConsoleInputEvents(in, &n) && n > 0)) continue;
    if (!ReadConsoleInputA(in, &record, 1, &n) || n != 1) continue;
    if (record.EventType == KEY_EVENT) HandleKeyEvent(d, record.Event.KeyEvent);
  }
  CloseHandle(in);
  return 0;
}

void HostClear(ConsoleHost* host) { Data(host)->screen->ops->clear(Data(host)->screen); }

void HostSetMode(ConsoleHost* host, int index) {
  if (index < 0 || index > 2) return;
  ConsoleHostData* d = Data(host);
  d->mode = index;
  d->screen->ops->resize(d->screen, kModeColumns[index], SCREEN_ROWS);
  d->screen->ops->clear(d->screen);
}

int HostGetMode(ConsoleHost* host) { return Data(host)->mode; }

void HostPutChar(ConsoleHost* host, int c) {
  Data(host)->screen->ops->put_char(Data(host)->screen, c);
}

void HostPrintf(ConsoleHost* host, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Data(host)->screen->ops->printf(Data(host)->screen, format, args);
  va_end(args);
}

void HostSetCursor(ConsoleHost* host, int column, int row) {
  Data(host)->screen->ops->set_cursor(Data(host)->screen, column, row);
}

int HostGetCursor(ConsoleHost* host, int* column, int* row) {
  Data(host)->screen->ops->get_cursor(Data(host)->screen, column, row);
  return 1;
}

void HostBeep(ConsoleHost* host) { Data(host)->screen->ops->beep(Data(host)->screen); }

ConsoleHost* HostCreate(const char* file);
void HostDestroy(ConsoleHost* host);

const ConsoleHostOps kHostOps = {HostCreate,  HostDestroy,   HostClear,     HostSetMode,
                                 HostGetMode, HostPutChar,   HostPrintf,    HostSetCursor,
                                 HostGetCursor, HostBeep};

// A new console with an output and an input stream of its own, unbuffered.  The process's
// standard streams stay as they are: the host runs inside the caller's process, whose streams
// must work again once the console is gone.

int AttachStdioToConsole(void) {
  if (!AllocConsole()) return 0;
  g_console_out = fopen("CONOUT$", "w");
  g_console_in = fopen("CONIN$", "r");
  if (!g_console_out || !g_console_in) return 0;
  setvbuf(g_console_out, nullptr, _IONBF, 0);
  setvbuf(g_console_in, nullptr, _IONBF, 0);
  return 1;
}

void DetachStdioFromConsole(void) {
  if (g_console_out) fclose(g_console_out);
  if (g_console_in) fclose(g_console_in);
  g_console_out = g_console_in = nullptr;
  FreeConsole();
}

// The console window's close item would end the process at once, before the run has saved.
void RemoveCloseItem(void) {
  HWND console = GetConsoleWindow();
  HMENU menu = console ? GetSystemMenu(console, FALSE) : nullptr;
  if (menu) DeleteMenu(menu, SC_CLOSE, MF_BYCOMMAND);
}

ConsoleHost* HostCreate(const char* file) {
  SetConsoleQuit(0);
  ConsoleHostData* d = new (std::nothrow) ConsoleHostData();
  if (!d) return nullptr;
  d->base.ops = &kHostOps;
  if (!AttachStdioToConsole()) {
    DetachStdioFromConsole();
    delete d;
    return nullptr;
  }
  RemoveCloseItem();
  d->screen = ScreenCreate();
  if (!d->screen) {
    DetachStdioFromConsole();
    delete d;
    return nullptr;
  }
  HostSetMode(&d->base, 1);
  HostSetCursor(&d->base, 1, 1);
  InstallFirmwareTextTrap(&d->base);
  d->running = 1;
  d->wake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  d->thread = CreateThread(nullptr, 1024, ConsoleInputThread, d, STACK_SIZE_PARAM_IS_A_RESERVATION,
                           nullptr);
  d->auto_start = AutoStartCreate(file);
  if (!g_run_saved) g_run_saved = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(g_run_saved);
  SetConsoleCtrlHandler(ConsoleCtrlHandler, TRUE);
  return &d->base;
}

void HostDestroy(ConsoleHost* host) {
  if (!host) return;
  ConsoleHostData* d = Data(host);
  SetConsoleCtrlHandler(ConsoleCtrlHandler, FALSE);
  d->running = 0;
  if (d->wake) SetEvent(d->wake);
  if (d->thread) {
    WaitForSingleObject(d->thread, INFINITE);
    CloseHandle(d->thread);
  }
  if (d->wake) CloseHandle(d->wake);
  ScreenDestroy(&d->screen);
  AutoStartDestroy(&d->auto_start);
  DetachStdioFromConsole();
  delete d;
}

}  // namespace

BOOL WINAPI ConsoleCtrlHandler(DWORD event) {
  SetConsoleQuit(1);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The process ends when this returns: give the run its time to save.
    if (g_run_saved) WaitForSingleObject(g_run_saved, CLOSE_WAIT_MS);
  }
  return TRUE;
}

ConsoleHost* ConsoleHostCreate(const char* file) { return HostCreate(file); }

void ConsoleHostDestroy(ConsoleHost** host) {
  if (!host) return;
  HostDestroy(*host);
  *host = nullptr;
}

void ConsoleRunSaved(void) {
  if (g_run_saved) SetEvent(g_run_saved);
}
