// DirectDraw video of the Orvane Windows host, loaded at run time from "ddraw.dll": in a window
// a primary surface clipped to the window and an off-screen back surface copied to the client
// area (through the surface's device context); in full screen an exclusive display mode with a
// flip chain (or a plain primary and an off-screen back surface when no chain can be made).
// Without a flip chain only the lines that changed since the last copy go to the window: the
// window keeps what it was given, and each byte sent costs under Wine, where every copy to the
// window is an image sent to the X server.  The core's renderer draws into the back
// surface through HostLockSurface and presents it through HostPresentSurface; the window
// procedure, F4 and the "&Modes" popup switch between the two displays.  Every wrapper does
// nothing while its DirectDraw object is missing (the window is shown before video starts).
#include <windows.h>

#include <ddraw.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_debugger.h"
#include "host_internal.h"
#include "orvane_host.h"
#include "renderer.h"

namespace {

typedef HRESULT(WINAPI* DirectDrawCreateFn)(GUID*, LPDIRECTDRAW*, IUnknown*);
typedef HRESULT(WINAPI* DirectDrawEnumerateAFn)(LPDDENUMCALLBACKA, LPVOID);

struct VideoDevice {
  GUID guid;
  int has_guid;
  char description[128];
  char driver[128];
};

struct Video {
  HMODULE library;
  DirectDrawCreateFn create;
  LPDIRECTDRAW draw;
  LPDIRECTDRAW2 draw2;
  LPDIRECTDRAWCLIPPER clipper;
  LPDIRECTDRAWSURFACE primary;
  LPDIRECTDRAWSURFACE back;
  int flip_chain;
  int exclusive;
  DDSURFACEDESC* modes;
  int mode_count, mode_capacity;
  VideoDevice* devices;
  int device_count, device_capacity;
  int cursor_hidden;
  int full_width, full_height, full_depth;  // the mode for the next switch to full screen
  DDSURFACEDESC lock;
  int locked;
  // The back surface's lines as the window was last given them (system memory, so that
  // comparing costs no read from video memory), and which lines differ from the window.
  uint8_t* shown;
  size_t shown_line_bytes;
  int shown_lines;
  int shown_valid;        // 0: the copy is stale (surface new, filled or restored)
  int whole_due;          // the next copy to the window sends the whole client area
  int band_first, band_last;  // surface lines changed since that copy; first > last: none
};

Video g_video = {};
HostPixelFormat g_format = {};
HostSurfaceLock g_surface_lock = {};

enum { FLIP_TRIES = 4 };

// The copy of the back surface's lines into the window's device context.
HostWindowCopy g_window_copy = BitBlt;

template <class T>
void Release(T*& object) {
  if (object) {
    object->Release();
    object = nullptr;
  }
}

void ShowPointer(int show) {
  if (show && g_video.cursor_hidden) {
    ShowCursor(TRUE);
    g_video.cursor_hidden = 0;
  } else if (!show && !g_video.cursor_hidden) {
    ShowCursor(FALSE);
    g_video.cursor_hidden = 1;
  }
}

BOOL WINAPI OnDevice(GUID* guid, LPSTR description, LPSTR driver, LPVOID) {
  if (g_video.device_count == g_video.device_capacity) {
    const int capacity = g_video.device_capacity ? g_video.device_capacity * 2 : 4;
    VideoDevice* grown = (VideoDevice*)realloc(g_video.devices, capacity * sizeof(VideoDevice));
    if (!grown) return DDENUMRET_CANCEL;
    g_video.devices = grown;
    g_video.device_capacity = capacity;
  }
  VideoDevice& d = g_video.devices[g_video.device_count++];
  memset(&d, 0, sizeof d);
  if (guid) {
    d.guid = *guid;
    d.has_guid = 1;
  }
  snprintf(d.description, sizeof d.description, "%s", description ? description : "");
  snprintf(d.driver, sizeof d.driver, "%s", driver ? driver : "");
  return DDENUMRET_OK;
}

HRESULT WINAPI OnDisplayMode(LPDDSURFACEDESC desc, LPVOID) {
  if (!desc) return DDENUMRET_OK;
  if (g_video.mode_count == g_video.mode_capacity) {
    const int capacity = g_video.mode_capacity ? g_video.mode_capacity * 2 : 16;
    DDSURFACEDESC* grown =
        (DDSURFACEDESC*)realloc(g_video.modes, capacity * sizeof(DDSURFACEDESC));
    if (!grown) return DDENUMRET_CANCEL;
    g_video.modes = grown;
    g_video.mode_capacity = capacity;
  }
  g_video.modes[g_video.mode_count++] = *desc;
  return DDENUMRET_OK;
}

// The window no longer shows the back surface as the copy says (new, filled or restored
// surfaces, or the window's client area was painted over): the next copy sends everything.
void ForgetShownLines(void) {
  g_video.shown_valid = 0;
  g_video.whole_due = 1;
}

void NoBand(void) {
  g_video.band_first = 1;
  g_video.band_last = 0;
}

void AddToBand(int first, int last) {
  if (g_video.band_first > g_video.band_last) {
    g_video.band_first = first;
    g_video.band_last = last;
    return;
  }
  if (first < g_video.band_first) g_video.band_first = first;
  if (last > g_video.band_last) g_video.band_last = last;
}

// While the surface is still locked after the renderer's copy: compares each line with what
// the window was given and keeps the band of lines that differ.  Without the copy of the lines
// (no memory for it) every present sends the whole client area.
void NoteChangedLines(const DDSURFACEDESC& lock) {
  if (g_video.flip_chain || !lock.lpSurface || lock.lPitch <= 0) return;
  const size_t bytes = (size_t)lock.dwWidth * ((lock.ddpfPixelFormat.dwRGBBitCount + 7) / 8);
  const int lines = (int)lock.dwHeight;
  if (bytes == 0 || lines <= 0) return;
  if (!g_video.shown || g_video.shown_line_bytes != bytes || g_video.shown_lines != lines) {
    free(g_video.shown);
    g_video.shown = (uint8_t*)malloc(bytes * (size_t)lines);
    g_video.shown_line_bytes = bytes;
    g_video.shown_lines = lines;
    g_video.shown_valid = 0;
    if (!g_video.shown) {
      g_video.whole_due = 1;
      return;
    }
  }
  const uint8_t* line = (const uint8_t*)lock.lpSurface;
  uint8_t* copy = g_video.shown;
  if (!g_video.shown_valid) {
    for (int y = 0; y < lines; y++, line += lock.lPitch, copy += bytes) memcpy(copy, line, bytes);
    g_video.shown_valid = 1;
    AddToBand(0, lines - 1);
    return;
  }
  int first = lines, last = -1;
  for (int y = 0; y < lines; y++, line += lock.lPitch, copy += bytes) {
    if (memcmp(copy, line, bytes) == 0) continue;
    memcpy(copy, line, bytes);
    if (y < first) first = y;
    last = y;
  }
  if (last >= 0) AddToBand(first, last);
}

void ReleaseSurfaces(void) {
  if (g_video.locked && g_video.back) g_video.back->Unlock(nullptr);
  g_video.locked = 0;
  free(g_video.shown);
  g_video.shown = nullptr;
  g_video.shown_line_bytes = 0;
  g_video.shown_lines = 0;
  ForgetShownLines();
  NoBand();
  if (g_video.primary) g_video.primary->SetClipper(nullptr);
  // The attached back buffer of a flip chain goes with its primary.
  Release(g_video.back);
  Release(g_video.primary);
  g_video.flip_chain = 0;
}

int CreatePrimary(void) {
  DDSURFACEDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  return g_video.draw2->CreateSurface(&desc, &g_video.primary, nullptr) == DD_OK;
}

// In system memory: the host reads its lines back at every present (NoteChangedLines).
int CreateOffscreen(int width, int height) {
  DDSURFACEDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  desc.dwWidth = (DWORD)(width > 0 ? width : 1);
  desc.dwHeight = (DWORD)(height > 0 ? height : 1);
  return g_video.draw2->CreateSurface(&desc, &g_video.back, nullptr) == DD_OK;
}

int BindClipper(void) {
  if (!g_video.clipper || !g_video.primary) return 0;
  if (g_video.clipper->SetHWnd(0, g_host.window) != DD_OK) return 0;
  return g_video.primary->SetClipper(g_video.clipper) == DD_OK;
}

int FieldWidth(DWORD mask) {
  int n = 0;
  for (; mask; mask &= mask - 1) n++;
  return n;
}

int FieldShift(DWORD mask) {
  if (!mask) return 0;
  int n = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    n++;
  }
  return n;
}

void QuerySurfaceFormat(const DDPIXELFORMAT& pf) {
  g_format.bits_per_pixel = (int32_t)pf.dwRGBBitCount;
  g_format.red_mask = pf.dwRBitMask;
  g_format.green_mask = pf.dwGBitMask;
  g_format.blue_mask = pf.dwBBitMask;
  g_format.red_bits = FieldWidth(pf.dwRBitMask);
  g_format.green_bits = FieldWidth(pf.dwGBitMask);
  g_format.blue_bits = FieldWidth(pf.dwBBitMask);
  g_format.red_shift = FieldShift(pf.dwRBitMask);
  g_format.green_shift = FieldShift(pf.dwGBitMask);
  g_format.blue_shift = FieldShift(pf.dwBBitMask);
}

int ModeListed(const DDSURFACEDESC& d) {
  const DDPIXELFORMAT& pf = d.ddpfPixelFormat;
  const DWORD palette = DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 |
                        DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXEDTO8;
  return (pf.dwFlags & DDPF_RGB) && !(pf.dwFlags & palette) && pf.dwRGBBitCount > 8;
}

void FillBack(void) {
  if (!g_video.back) return;
  DDBLTFX fx = {};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0;
  g_video.back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  ForgetShownLines();
}

// The back surface's top-left part of the client area's size goes to the client area (only the
// band of lines that changed since the last copy, or nothing when none did) through
// the surface's own device context, in one copy that the window's visible region clips.  (A
// blit to the primary costs more under Wine: it uploads the surface into a texture, draws the
// primary and presents that, and the next lock waits for all of it.)  Only a 32-bit surface
// goes that way: a 16-bit one's device context was seen to give wrong colours under Wine.
// Other surfaces, and one that gives no device context, are blitted to the primary, clipped
// by the clipper.
void BlitToClientArea(void) {
  if (!g_video.back || !g_host.window) return;
  RECT client;
  if (!GetClientRect(g_host.window, &client) || client.right <= 0 || client.bottom <= 0) return;
  DDSURFACEDESC desc = {};
  desc.dwSize = sizeof desc;
  if (g_video.back->GetSurfaceDesc(&desc) != DD_OK) return;
  RECT src = {0, 0, client.right, client.bottom};
  if (src.right > (LONG)desc.dwWidth) src.right = (LONG)desc.dwWidth;
  if (src.bottom > (LONG)desc.dwHeight) src.bottom = (LONG)desc.dwHeight;
  if (!g_video.whole_due) {
    if (g_video.band_first > g_video.band_last) return;
    if (g_video.band_first > src.top) src.top = g_video.band_first;
    if (g_video.band_last + 1 < src.bottom) src.bottom = g_video.band_last + 1;
  }
  g_video.whole_due = 0;
  NoBand();
  if (src.top >= src.bottom) return;
  const int height = src.bottom - src.top;
  HDC from = nullptr;
  HRESULT hr = DDERR_GENERIC;
  if (desc.ddpfPixelFormat.dwRGBBitCount == 32) hr = g_video.back->GetDC(&from);
  if (hr == DD_OK) {
    HDC to = GetDC(g_host.window);
    const BOOL copied =
        to && g_window_copy(to, 0, src.top, src.right, height, from, 0, src.top, SRCCOPY);
    if (to) ReleaseDC(g_host.window, to);
    g_video.back->ReleaseDC(from);
    // A copy that failed (a device context busy for a moment under Wine) is not sent through
    // the primary instead: Wine paints the primary, which holds nothing of what went this way,
    // over the whole client area.  Everything goes this way next time.
    if (!copied) g_video.whole_due = 1;
    return;
  }
  // From here on a failed copy leaves the window as it was: everything goes next time.
  if (hr == DDERR_SURFACELOST) {
    RestoreLostSurfaces();
    g_video.whole_due = 1;
    return;
  }
  if (!g_video.primary) {
    g_video.whole_due = 1;
    return;
  }
  POINT origin = {0, 0};
  ClientToScreen(g_host.window, &origin);
  RECT dst = {origin.x, origin.y + src.top, origin.x + src.right, origin.y + src.bottom};
  hr = g_video.primary->Blt(&dst, g_video.back, &src, DDBLT_WAIT, nullptr);
  if (hr == DDERR_SURFACELOST) RestoreLostSurfaces();
  if (hr != DD_OK) g_video.whole_due = 1;
}

}  // namespace

// ---- Devices and the DirectDraw objects --------------------------------------------------

int EnumerateVideoDevices(void) {
  if (!g_video.library) g_video.library = LoadLibraryA("ddraw.dll");
  if (!g_video.library) return 0;
  DirectDrawEnumerateAFn enumerate =
      (DirectDrawEnumerateAFn)(void*)GetProcAddress(g_video.library, "DirectDrawEnumerateA");
  g_video.create = (DirectDrawCreateFn)(void*)GetProcAddress(g_video.library, "DirectDrawCreate");
  if (!enumerate || !g_video.create) return 0;
  g_video.device_count = 0;
  return enumerate(OnDevice, nullptr) == DD_OK;
}

int StartVideo(HWND window, GUID* device) {
  (void)device;  // the default device is used
  g_host.window = window;
  if (!g_video.create) return 0;
  if (g_video.create(nullptr, &g_video.draw, nullptr) != DD_OK) {
    g_video.draw = nullptr;
    return 0;
  }
  if (g_video.draw->QueryInterface(IID_IDirectDraw2, (void**)&g_video.draw2) != DD_OK) {
    g_video.draw2 = nullptr;
    return 0;
  }
  if (g_video.draw2->CreateClipper(0, &g_video.clipper, nullptr) != DD_OK) {
    g_video.clipper = nullptr;
    return 0;
  }
  g_video.mode_count = 0;
  return g_video.draw2->EnumDisplayModes(0, nullptr, nullptr, OnDisplayMode) == DD_OK;
}

void StopVideo(void) {
  ReleaseSurfaces();
  Release(g_video.clipper);
  if (g_video.draw2 && g_video.exclusive) g_video.draw2->RestoreDisplayMode();
  g_video.exclusive = 0;
  Release(g_video.draw2);
  Release(g_video.draw);
  free(g_video.modes);
  g_video.modes = nullptr;
  g_video.mode_count = g_video.mode_capacity = 0;
  ShowPointer(1);
}

void FreeVideoDeviceList(void) {
  free(g_video.devices);
  g_video.devices = nullptr;
  g_video.device_count = g_video.device_capacity = 0;
}

int HasVideo(void) { return g_video.draw2 != nullptr; }
int IsFlipChain(void) { return g_video.flip_chain; }

// ---- Surfaces ------------------------------------------------------------------------------

int SetVideoMode(int kind, int width, int height, int depth) {
  if (!g_host.window) return 0;
  const LONG style = GetWindowLongA(g_host.window, GWL_STYLE);
  const LONG ex_style = GetWindowLongA(g_host.window, GWL_EXSTYLE);
  RECT r = {0, 0, width, height};
  AdjustWindowRectEx(&r, (DWORD)style, GetMenu(g_host.window) != nullptr, (DWORD)ex_style);
  SetWindowPos(g_host.window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (kind == 1) {
    g_host.windowed_width = r.right - r.left;
    g_host.windowed_height = r.bottom - r.top;
    return CreateWindowedSurfaces();
  }
  if (kind == 2) return EnterExclusiveMode(g_host.window, width, height, depth);
  return 0;
}

int CreateWindowedSurfaces(void) {
  ShowPointer(1);
  g_host.windowed = 1;
  ReleaseSurfaces();
  if (!g_video.draw2) return 0;
  if (g_video.draw2->SetCooperativeLevel(g_host.window, DDSCL_NORMAL) != DD_OK) return 0;
  if (!CreatePrimary()) return 0;
  RECT r;
  GetWindowRect(g_host.window, &r);
  if (!CreateOffscreen(r.right - r.left, r.bottom - r.top)) return 0;
  if (!BindClipper()) return 0;
  ClearSurfaces();
  return 1;
}

int EnterExclusiveMode(HWND window, int width, int height, int depth) {
  SetForegroundWindow(window);
  ShowPointer(0);
  g_host.windowed = 0;
  if (!g_video.draw2) return 0;
  if (g_video.draw2->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK)
    return 0;
  g_video.exclusive = 1;
  if (g_video.draw2->SetDisplayMode((DWORD)width, (DWORD)height, (DWORD)depth, 0, 0) != DD_OK)
    return 0;
  if (!CreateFullScreenSurfaces(width, height)) return 0;
  BindClipper();
  ClearSurfaces();
  return 1;
}

int CreateFullScreenSurfaces(int width, int height) {
  ReleaseSurfaces();
  if (!g_video.draw2) return 0;
  DDSURFACEDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  desc.dwBackBufferCount = 1;
  if (g_video.draw2->CreateSurface(&desc, &g_video.primary, nullptr) == DD_OK) {
    DDSCAPS caps = {};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    if (g_video.primary->GetAttachedSurface(&caps, &g_video.back) == DD_OK) {
      g_video.flip_chain = 1;
      return 1;
    }
    g_video.back = nullptr;
    Release(g_video.primary);
  }
  g_video.primary = nullptr;
  if (!CreatePrimary()) return 0;
  return CreateOffscreen(width, height);
}

void LeaveVideoMode(void) {
  ReleaseSurfaces();
  if (g_video.draw2 && g_video.exclusive) {
    g_video.draw2->RestoreDisplayMode();
    g_video.draw2->SetCooperativeLevel(g_host.window, DDSCL_NORMAL);
  }
  g_video.exclusive = 0;
}

int LockBackSurface(void) {
  if (!g_video.back) return 0;
  if (g_video.locked) UnlockBackSurface();
  memset(&g_video.lock, 0, sizeof g_video.lock);
  g_video.lock.dwSize = sizeof g_video.lock;
  // Not write-only: UnlockBackSurface reads the lines back.
  HRESULT hr = g_video.back->Lock(nullptr, &g_video.lock, DDLOCK_WAIT, nullptr);
  if (hr == DDERR_SURFACELOST) {
    RestoreLostSurfaces();
    hr = g_video.back->Lock(nullptr, &g_video.lock, DDLOCK_WAIT, nullptr);
  }
  if (hr != DD_OK) return 0;
  g_video.locked = 1;
  return 1;
}

void UnlockBackSurface(void) {
  if (g_video.back && g_video.locked) {
    NoteChangedLines(g_video.lock);
    g_video.back->Unlock(nullptr);
  }
  g_video.locked = 0;
}

void ShowWholePictureNext(void) { g_video.whole_due = 1; }

void HostSetWindowCopy(HostWindowCopy copy) { g_window_copy = copy ? copy : BitBlt; }

void PresentFrame(void) {
  if (!g_video.flip_chain) {
    BlitToClientArea();
    return;
  }
  if (!g_video.primary) return;
  // A lost surface is restored and the flip tried again; after a few failures this frame is
  // dropped.
  for (int i = 0; i < FLIP_TRIES; i++) {
    HRESULT hr = g_video.primary->Flip(nullptr, DDFLIP_WAIT);
    if (hr == DD_OK) return;
    if (hr == DDERR_SURFACELOST) RestoreLostSurfaces();
  }
}

void ClearSurfaces(void) {
  FillBack();
  PresentFrame();
  if (g_video.flip_chain) FillBack();
}

void RestoreLostSurfaces(void) {
  if (g_video.primary && g_video.primary->IsLost() == DDERR_SURFACELOST) {
    g_video.primary->Restore();
    ForgetShownLines();
  }
  if (g_video.back && g_video.back->IsLost() == DDERR_SURFACELOST) {
    g_video.back->Restore();
    ForgetShownLines();
  }
}

// ---- Display modes -------------------------------------------------------------------------

void ForEachDisplayMode(DisplayModeFn callback, void* user) {
  if (!callback) return;
  for (int i = 0; i < g_video.mode_count; i++) {
    const DDSURFACEDESC& d = g_video.modes[i];
    if (ModeListed(d))
      callback((int)d.dwWidth, (int)d.dwHeight, (int)d.ddpfPixelFormat.dwRGBBitCount, user);
  }
}

void AddDisplayModeItem(HMENU popup, int width, int height, int depth) {
  if (!popup) return;
  const int position = GetMenuItemCount(popup);
  if (position < 0) return;
  char text[48];
  snprintf(text, sizeof text, "%dx%dx%d", width, height, depth);
  const UINT command = 300u + (UINT)position;
  if (!AppendMenuA(popup, MF_STRING, command, text)) return;
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA;
  info.dwItemData = (ULONG_PTR)((unsigned)width & 0x1FFF) |
                    ((ULONG_PTR)((unsigned)height & 0x1FFF) << 13) |
                    ((ULONG_PTR)(unsigned)depth << 26);
  SetMenuItemInfoA(popup, command, FALSE, &info);
}

void ChooseDisplayModeItem(HMENU popup, int command) {
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA;
  if (!popup || !GetMenuItemInfoA(popup, (UINT)command, FALSE, &info)) return;
  const ULONG_PTR packed = info.dwItemData;
  SetFullScreenMode((int)(packed & 0x1FFF), (int)((packed >> 13) & 0x1FFF),
                    (int)((packed >> 26) & 0x3F));
}

void SetFullScreenMode(int width, int height, int depth) {
  g_video.full_width = width;
  g_video.full_height = height;
  g_video.full_depth = depth;
}

void GetFullScreenMode(int* width, int* height, int* depth) {
  if (!g_video.full_width) SetFullScreenMode(640, 480, 16);
  if (width) *width = g_video.full_width;
  if (height) *height = g_video.full_height;
  if (depth) *depth = g_video.full_depth;
}

// ---- Windowed and full-screen display -------------------------------------------------------

int EnterWindowedMode(void) {
  LeaveVideoMode();
  if (!g_host.window) return 0;
  const LONG style = GetWindowLongA(g_host.window, GWL_STYLE);
  SetWindowLongA(g_host.window, GWL_STYLE,
                 style | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  SetWindowPos(g_host.window, HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED | SWP_NOACTIVATE);
  SetMenu(g_host.window, g_host.menu);
  g_host.windowed = 1;
  const int ok = SetupWindowedRenderer();
  ShowPointer(1);
  return ok;
}

int EnterFullScreenMode(void) {
  LeaveVideoMode();
  if (!g_host.window) return 0;
  ShowDebugger(0);
  const LONG style = GetWindowLongA(g_host.window, GWL_STYLE);
  SetWindowLongA(g_host.window, GWL_STYLE,
                 style & ~(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  SetMenu(g_host.window, nullptr);
  int width, height, depth;
  GetFullScreenMode(&width, &height, &depth);
  if (!SetupFullScreenRenderer(width, height, depth)) {
    // No such mode, or no surfaces for it: back to the window with its caption and menu.
    EnterWindowedMode();
    return 0;
  }
  ShowPointer(0);
  g_host.windowed = 0;
  return 1;
}

// ---- The core's screen functions ----------------------------------------------------------

int HostSetDisplayMode(int mode, int width, int height, int depth) {
  if (mode == HOST_DISPLAY_WINDOWED) return SetVideoMode(1, width, height, 0);
  if (mode == HOST_DISPLAY_FULLSCREEN) {
    g_host.full_width = width;
    g_host.full_height = height;
    return SetVideoMode(2, width, height, depth);
  }
  return 0;
}

HostPixelFormat* HostGetPixelFormat(void) {
  if (g_video.back) {
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    if (g_video.back->GetSurfaceDesc(&desc) == DD_OK) QuerySurfaceFormat(desc.ddpfPixelFormat);
  }
  return &g_format;
}

int HostLockSurface(void) {
  if (!LockBackSurface()) return 0;
  QuerySurfaceFormat(g_video.lock.ddpfPixelFormat);
  g_surface_lock.pixels = g_video.lock.lpSurface;
  g_surface_lock.width = (int32_t)g_video.lock.dwWidth;
  g_surface_lock.height = (int32_t)g_video.lock.dwHeight;
  g_surface_lock.pitch = (int32_t)g_video.lock.lPitch;
  return g_surface_lock.pixels != nullptr;
}

HostSurfaceLock* HostGetSurfaceLock(void) { return &g_surface_lock; }
void HostUnlockSurface(void) { UnlockBackSurface(); }
void HostPresentSurface(void) { PresentFrame(); }
