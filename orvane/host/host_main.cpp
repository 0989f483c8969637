// Start-up and one run of the Orvane Windows host: OrvaneMain (what the built-in driver's run
// calls), the main window with its class and window procedure, the order in which video,
// input, sound and the core start and stop, RunEmulator around the core's main loop, the
// message pump and the frame pacing.  Everything runs on the caller's thread (the frontend's
// user-interface thread); a run returns when the main window is closed.  Also the settings
// root, Lock Speed and the console quit flag.
#include <windows.h>

#include <commctrl.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "core.h"
#include "debugger.h"
#include "gatearray.h"
#include "host_debugger.h"
#include "host_internal.h"
#include "memory.h"
#include "orvane_host.h"
#include "orvane_win.h"
#include "renderer.h"

HostWindowState g_host = {};

namespace {

const char kClassName[] = "OrvaneEmu";
const char kTitle[] = "Orvane";
const char kErrorCaption[] = "Orvane Emulator Error";
const char kDepthMessage[] =
    "This application will only work with\r\n16,24 or 32 bit colour display modes.";
const char kDirectXMessage[] =
    "The required DirectX components have not been found\r\nPlease re-install DirectX.";
const char kRomMessage[] = "The CPC ROM images could not be loaded.";

enum { FRAME_MS = 20, STALL_FRAMES = 10, RESERVED_LOW = 10, RESERVED_HIGH = 246 };
// The longest wait for a message while the debugger holds the machine stopped.
const DWORD kStoppedWaitMs = 10;

char g_settings_root[MAX_PATH] = "Orvane";
HINSTANCE g_module = nullptr;
HINSTANCE g_rom_module = nullptr;
int g_rom_module_set = 0;
int g_class_registered = 0;
int g_quit = 0;             // sticky for the run: WM_QUIT was taken from the queue
int g_running = 0;          // the core is started (between CoreInit and CoreShutdown)
int g_lock_speed = 0;
int g_pacing = 1;
DWORD g_last_frame = 0;     // Lock Speed: the millisecond clock at the previous frame
DWORD g_carry = 0;          // Lock Speed: the overshoot carried into the next wait
DWORD g_next_frame = 0;     // the schedule of the sleeping pace
long g_frames = 0;
HostFrameHook g_frame_hook = nullptr;
void* g_frame_hook_user = nullptr;
volatile LONG g_console_quit = 0;
char g_start_folder[MAX_PATH];

void ShowError(const char* text) {
  HWND owner = g_host.window && IsWindow(g_host.window) ? g_host.window : GetActiveWindow();
  MessageBoxA(owner, text, kErrorCaption, MB_OK | MB_ICONERROR);
}

int CheckDisplayDepth(void) {
  HDC dc = GetDC(nullptr);
  const int bits = dc ? GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) : 0;
  if (dc) ReleaseDC(nullptr, dc);
  if (bits > 8) return 1;
  MessageBoxA(GetActiveWindow(), kDepthMessage, kErrorCaption, MB_OK | MB_ICONERROR);
  return 0;
}

int RegisterWindowClassOnce(HINSTANCE module) {
  if (g_class_registered) return 1;
  WNDCLASSA wc = {};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = MainWindowProc;
  wc.hInstance = module;
  wc.hIcon = LoadIconA(nullptr, (LPCSTR)IDI_APPLICATION);
  wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
  wc.lpszClassName = kClassName;
  if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return 0;
  g_class_registered = 1;
  return 1;
}

void ReserveSystemColours(void) {
  for (int i = 0; i < RESERVED_LOW; i++) ReserveColourCacheEntry(i);
  for (int i = RESERVED_HIGH; i < 256; i++) ReserveColourCacheEntry(i);
}

// The run's own WM_QUIT (posted by WM_DESTROY) must not reach the caller's message loop.
void RemoveOwnQuit(void) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

void DestroyMainWindow(void) {
  if (g_host.window && IsWindow(g_host.window)) DestroyWindow(g_host.window);
  g_host.window = nullptr;
  RemoveOwnQuit();
}

void Activate(void) {
  AcquireInput();
  RestoreLostSurfaces();
  ClearSurfaces();
  g_host.input_paused = 0;
}

void Deactivate(void) {
  ReleaseAllKeys();
  UnacquireInput();
  g_host.input_paused = 1;
  RestoreScrollLock();
}

void PaceFrame(void) {
  if (!g_pacing) return;
  DWORD now = timeGetTime();
  if (g_lock_speed) {
    // Busy wait until 20 ms have passed since the previous frame, less the overshoot that
    // the previous wait carried over.
    const DWORD target = FRAME_MS - g_carry;
    while ((now = timeGetTime()) - g_last_frame < target) {
    }
    g_carry = (now - g_last_frame - target) % FRAME_MS;
    g_last_frame = now;
    g_next_frame = now + FRAME_MS;
    return;
  }
  // Without Lock Speed nothing else holds a windowed run to real time (the sound buffer is
  // written at its write cursor without waiting): a 50 Hz schedule, sleeping while more than
  // 2 ms are left and waiting out the last ones.  Frames late by a little catch up; after a
  // long stall the schedule starts afresh.
  if ((LONG)(now - g_next_frame) > STALL_FRAMES * FRAME_MS) g_next_frame = now;
  while ((LONG)(g_next_frame - now) > 0) {
    if ((LONG)(g_next_frame - now) > 2) Sleep(1);
    now = timeGetTime();
  }
  g_next_frame += FRAME_MS;
  g_last_frame = now;
}

}  // namespace

// ---- Settings root, Lock Speed, module -----------------------------------------------------

void OrvaneSetSettingsRoot(const char* root) {
  snprintf(g_settings_root, sizeof g_settings_root, "%s", root && *root ? root : "Orvane");
}

const char* OrvaneGetSettingsRoot(void) { return g_settings_root; }
void OrvaneSetScreenshotAuthor(const char* author) { SetScreenshotAuthor(author ? author : ""); }
const char* OrvaneGetScreenshotAuthor(void) { return GetScreenshotAuthor(); }
void OrvaneSetRenderingAccuracy(int accuracy) { SetRenderingAccuracy(accuracy); }
int OrvaneGetRenderingAccuracy(void) { return GetRenderingAccuracy(); }
void OrvaneSetColourScheme(int scheme) { SetColourScheme(scheme); }
int OrvaneGetColourScheme(void) { return GetColourScheme(); }
void OrvaneSetLockSpeed(int on) { g_lock_speed = on != 0; }
int OrvaneGetLockSpeed(void) { return g_lock_speed; }

HINSTANCE HostModule(void) {
  if (g_rom_module_set) return g_rom_module;
  return g_module ? g_module : GetModuleHandleA(nullptr);
}

void HostSetModule(HINSTANCE module) { g_module = module; }

HINSTANCE HostProgramModule(void) { return g_module ? g_module : GetModuleHandleA(nullptr); }

void HostOverrideRomModule(HINSTANCE module) {
  g_rom_module = module;
  g_rom_module_set = 1;
}

void HostSetFramePacing(int on) { g_pacing = on != 0; }
long HostFrameCount(void) { return g_frames; }

void HostSetFrameHook(HostFrameHook hook, void* user) {
  g_frame_hook = hook;
  g_frame_hook_user = user;
}

void SetConsoleQuit(int on) { InterlockedExchange(&g_console_quit, on ? 1 : 0); }
int HostConsoleQuit(void) { return g_console_quit != 0; }

// ---- Entry ---------------------------------------------------------------------------------

const char* HostStartFolder(void) { return g_start_folder; }

int OrvaneMain(HINSTANCE module, int show, int argc, char** argv) {
  if (!module) module = GetModuleHandleA(nullptr);
  HostSetModule(module);
  g_frames = 0;
  if (!CheckDisplayDepth()) return 0;
  int console = 0;
  const char* file = nullptr;
  for (int i = 1; i < argc && argv; i++) {
    if (!argv[i]) continue;
    if (_stricmp(argv[i], "-console") == 0)
      console = 1;
    else
      file = argv[i];
  }
  if (console) {
    ConsoleHost* host = ConsoleHostCreate(file);
    if (!host) return 0;
    memset(&g_host, 0, sizeof g_host);
    RunEmulator(0);
    ConsoleRunSaved();
    ClearInstructionHooks();
    ConsoleHostDestroy(&host);
    SetConsoleQuit(0);
    return 0;
  }

  memset(&g_host, 0, sizeof g_host);
  AutoStart* auto_start = nullptr;
  InitCommonControls();
  if (!RegisterWindowClassOnce(module)) return 0;
  g_host.window = CreateWindowExA(WS_EX_APPWINDOW, kClassName, kTitle, WS_OVERLAPPEDWINDOW, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                  nullptr, nullptr, module, nullptr);
  if (!g_host.window) return 0;
  g_host.windowed = 1;
  g_host.app_active = 1;
  g_host.disk_light_allowed = 1;
  ShowWindow(g_host.window, show);
  DragAcceptFiles(g_host.window, TRUE);
  SetWindowLongA(g_host.window, GWL_STYLE,
                 GetWindowLongA(g_host.window, GWL_STYLE) & ~WS_THICKFRAME);
  SetWindowTextA(g_host.window, kTitle);

  timeBeginPeriod(1);
  int devices = EnumerateVideoDevices();
  if (devices) {
    StartVideo(g_host.window, nullptr);
    devices = StartInput(module);
  }
  if (!devices) {
    ShowError(kDirectXMessage);
  } else {
    StartSound(g_host.window);
    InitJoystick();
    GetCurrentDirectoryA(sizeof g_start_folder, g_start_folder);
    auto_start = AutoStartCreate(file);
    RunEmulator(1);
  }
  AutoStartDestroy(&auto_start);
  StopSound();
  StopVideo();
  StopInput();
  FreeVideoDeviceList();
  timeEndPeriod(1);
  DestroyMainWindow();
  DestroyMenuState();
  g_host.window = nullptr;
  return 0;
}

int RunEmulator(int windowed) {
  char folder[MAX_PATH];
  if (GetCurrentDirectoryA(sizeof folder, folder)) SetCurrentDirectoryA(folder);
  if (windowed) InstallMenu(g_host.window);
  if (windowed) InitDebuggerWindows(g_host.window);
  InitMediaPaths();
  CreateTempFolder();
  MenuRunStart();
  SaveScrollLock();
  if (windowed) ReserveSystemColours();
  ResetMessagePump();
  g_frames = 0;
  g_last_frame = g_next_frame = timeGetTime();
  g_carry = 0;
  if (CoreInit()) {
    g_running = 1;
    if (windowed) EnterWindowedMode();
    LoadEmulatorSettings();
    UpdateMachineChecks();
    if (windowed) StartCoreSound(1);
    RunEmulationLoop(windowed);
    FreeDebuggerWindows();
    MenuRunEnd();
    // The settings follow the save prompts: a disc saved under a new name there is recorded.
    PromptSaveDiskAtEnd(0);
    PromptSaveDiskAtEnd(1);
    SaveEmulatorSettings();
    CoreShutdown();
    g_running = 0;
    FreeMediaPaths();
  } else {
    FreeDebuggerWindows();
    MenuRunEnd();
    ShowError(kRomMessage);
  }
  RestoreScrollLock();
  RemoveTempFolder();
  g_host.first_run_done = 1;
  return 1;
}

// ---- Messages ------------------------------------------------------------------------------

void ResetMessagePump(void) { g_quit = 0; }

int PumpMessages(void) {
  if (g_quit) return 1;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      g_quit = 1;
      return 1;
    }
    if (MenuDialogMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (!g_host.input_paused) {
    if (!AutoTypingActive()) {
      PollKeyboard();
    } else if (AutoStartWaiting()) {
      // A key pressed while auto-start waits for "Ready" gives the keyboard back to the user.
      // (While it types the keyboard is not read: a key held then must not reach the CPC.)
      PollKeyboard();
      if (NewKeyPressed()) AutoStartUserKey();
    }
  }
  return 0;
}

int HostPumpMessages(void) {
  // While the debugger holds the machine the core asks again and again without running an
  // instruction in between: wait for the next message (at most a tick, so the keyboard is still
  // polled) instead of keeping a processor busy.
  const int state = GetDebugRunState();
  if (!g_quit && (state == DEBUG_STOPPED || state == DEBUG_AT_BREAKPOINT))
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kStoppedWaitMs, QS_ALLINPUT);
  return PumpMessages();
}

void ResumeSoundIfRunning(void) {
  const int state = GetDebugRunState();
  if (state != DEBUG_STOPPED && state != DEBUG_AT_BREAKPOINT) ResumeSound();
}

void HostPaceFrame(int windowed) {
  g_frames++;
  AutoStartFrame();
  if (!windowed) {
    Sleep(2);
  } else {
    PaceFrame();
    RenderFrameSound();
    if (!g_host.input_paused && !AutoTypingActive()) PollFrameInput();
  }
  if (g_frame_hook) g_frame_hook(g_frame_hook_user);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      CloseDebuggerViews();
      CloseMenuDialogs();
      PostQuitMessage(0);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE && !HIWORD(wparam)) {
        Activate();
        return 1;
      }
      Deactivate();
      return 0;
    case WM_SETFOCUS:
      AcquireInput();
      g_host.input_paused = 0;
      return 0;
    case WM_KILLFOCUS:
      UnacquireInput();
      g_host.input_paused = 1;
      ReleaseAllKeys();
      RestoreScrollLock();
      return 0;
    case WM_ACTIVATEAPP:
      if (wparam) {
        Activate();
        g_host.inactive = 0;
      } else {
        UnacquireInput();
        ClearSoundBuffer();
        ReleaseAllKeys();
        g_host.input_paused = 1;
        g_host.inactive = 1;
        GetWindowRect(window, &g_host.saved_rect);
        RestoreScrollLock();
      }
      g_host.app_active = wparam != 0;
      return 0;
    case WM_GETMINMAXINFO: {
      MINMAXINFO* info = (MINMAXINFO*)lparam;
      if (g_host.windowed) {
        RECT r;
        if (GetWindowRect(window, &r)) {
          info->ptMaxSize.x = r.right - r.left;
          info->ptMaxSize.y = r.bottom - r.top;
          info->ptMaxPosition.x = r.left;
          info->ptMaxPosition.y = r.top;
        }
        info->ptMinTrackSize.x = g_host.windowed_width;
        info->ptMinTrackSize.y = g_host.windowed_height;
      } else {
        info->ptMaxSize.x = info->ptMaxTrackSize.x = info->ptMinTrackSize.x = g_host.full_width;
        info->ptMaxSize.y = info->ptMaxTrackSize.y = info->ptMinTrackSize.y = g_host.full_height;
        info->ptMaxPosition.x = info->ptMaxPosition.y = 0;
      }
      return 0;
    }
    case WM_SIZING: {
      RECT* r = (RECT*)lparam;
      if (g_host.windowed) {
        r->right = r->left + g_host.windowed_width;
        r->bottom = r->top + g_host.windowed_height;
      } else {
        SetRect(r, 0, 0, g_host.full_width, g_host.full_height);
      }
      return 1;
    }
    case WM_MOVING:
      if (!g_host.windowed) {
        SetRect((RECT*)lparam, 0, 0, g_host.full_width, g_host.full_height);
        return 1;
      }
      break;
    case WM_DISPLAYCHANGE:
      if (g_host.windowed && g_running) EnterWindowedMode();
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      g_host.mouse_x = (short)LOWORD(lparam);
      g_host.mouse_y = (short)HIWORD(lparam);
      g_host.mouse_buttons = ((wparam & MK_LBUTTON) ? 1 : 0) | ((wparam & MK_RBUTTON) ? 2 : 0);
      return 0;
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
      UnacquireInput();
      PauseSound();
      ReleaseAllKeys();
      g_host.input_paused = 1;
      return 0;
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE:
      AcquireInput();
      ResumeSoundIfRunning();
      g_host.input_paused = 0;
      return 0;
    case WM_DROPFILES:
      DropFiles((HDROP)wparam);
      DragFinish((HDROP)wparam);
      return 0;
    case WM_PAINT:
      // What was painted over is not repainted here: the next present sends the whole picture.
      ShowWholePictureNext();
      ValidateRect(window, nullptr);
      return 0;
    case WM_CREATE:
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}
