// What the Orvane Windows host's modules call in one another: the main window's state (owned
// by host_main.cpp), DirectDraw video (host_video.cpp), DirectSound output (host_sound.cpp),
// keyboard, mouse, joystick and disk light (host_input.cpp), and the files and ROM resources
// (host_files.cpp).  The host's own tests include it too.
#pragma once

#include <windows.h>

// ---- Main window state (host_main.cpp) ----------------------------------------------------

struct HostWindowState {
  HWND window;
  int windowed;                // 1 windowed, 0 full screen
  int full_width, full_height;
  int windowed_width, windowed_height;
  int app_active;
  int input_paused;            // inactive, in a menu or size loop, or while auto-start types
  int inactive;
  RECT saved_rect;             // the window rectangle kept on deactivation
  int mouse_x, mouse_y;        // client coordinates
  int mouse_buttons;           // bit 0 left, bit 1 right
  int disk_light_allowed;      // window mode only
  int first_run_done;          // the debugger window classes are registered
  HMENU menu;                  // the menu of window mode (set again on leaving full screen)
};
extern HostWindowState g_host;

// The module whose resources hold the ROM images (the program's own when null).
HINSTANCE HostModule(void);
void HostSetModule(HINSTANCE module);

int RunEmulator(int windowed);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
int PumpMessages(void);
// Clears the sticky quit of the previous run.
void ResetMessagePump(void);
// 0 turns the frame pacing off entirely (benchmarks only: frames run as fast as they can).
void HostSetFramePacing(int on);

// ---- DirectDraw video (host_video.cpp) ----------------------------------------------------

int EnumerateVideoDevices(void);
int StartVideo(HWND window, GUID* device);
void StopVideo(void);
void FreeVideoDeviceList(void);
int SetVideoMode(int kind, int width, int height, int depth);
int CreateWindowedSurfaces(void);
int EnterExclusiveMode(HWND window, int width, int height, int depth);
int CreateFullScreenSurfaces(int width, int height);
void LeaveVideoMode(void);
int LockBackSurface(void);
void UnlockBackSurface(void);
void PresentFrame(void);
void ClearSurfaces(void);
void RestoreLostSurfaces(void);
typedef void (*DisplayModeFn)(int width, int height, int depth, void* user);
void ForEachDisplayMode(DisplayModeFn callback, void* user);
// Appends "%dx%dx%d" with command 300 + its position to the popup; item data packs the mode.
void AddDisplayModeItem(HMENU popup, int width, int height, int depth);
void ChooseDisplayModeItem(HMENU popup, int command);  // stores that item's mode
void SetFullScreenMode(int width, int height, int depth);
void GetFullScreenMode(int* width, int* height, int* depth);
int EnterWindowedMode(void);
int EnterFullScreenMode(void);
int IsFlipChain(void);
int HasVideo(void);

// ---- DirectSound output (host_sound.cpp) --------------------------------------------------

int StartSound(HWND window);
void StopSound(void);
void PauseSound(void);
void ResumeSound(void);
void ClearSoundBuffer(void);
int LockSoundBuffer(DWORD n);
void UnlockSoundBuffer(void);
int IsSoundActive(void);
int SoundSampleRate(void);
int SoundBitsPerSample(void);
int SoundChannels(void);
DWORD SoundBufferSize(void);
// Test access: the secondary buffer's status (DSBSTATUS_*, 0 without sound) and a copy of
// its bytes (at most size; the number copied).
DWORD SoundBufferStatus(void);
DWORD ReadSoundBuffer(void* out, DWORD size);

// ---- Keyboard, mouse, joystick, disk light (host_input.cpp) -------------------------------

int StartInput(HINSTANCE instance);
void StopInput(void);
void AcquireInput(void);
void UnacquireInput(void);
void PollKeyboard(void);
int IsKeyDown(int scan);
void PollFrameInput(void);
void KeypadJoystick(void);
void RealJoystick(void);
// The joystick routine of the frame: 1 the PC joystick, 0 the numeric keypad (at start).
void UseRealJoystick(int on);
int InitJoystick(void);
int JoystickPresent(void);
void TypeKey(int code, int down, int console_key);
void SaveScrollLock(void);
void SetDiskLight(int on);
void RestoreScrollLock(void);
int DiskLight(void);

// ---- Files and ROM resources (host_files.cpp) ---------------------------------------------

// "<name.ext>" names a program resource: the upper-cased text between the brackets.
int ParseResourceName(const char* path, char* name, int size);

// ---- Console quit flag (host_main.cpp) ----------------------------------------------------

// Set by the console host's control handler (another thread); read by the frame loop.
void SetConsoleQuit(int on);

// ---- Test seams ------------------------------------------------------------------------------

// The module whose "ROM" resources serve the core, in place of the program's (null: none).
void HostOverrideRomModule(HINSTANCE module);
// Frames that HostPaceFrame has ended since the process started.
long HostFrameCount(void);
// A routine run at the end of every HostPaceFrame (on the emulator's thread); null: none.
typedef void (*HostFrameHook)(void* user);
void HostSetFrameHook(HostFrameHook hook, void* user);
