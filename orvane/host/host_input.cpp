// Keyboard, mouse, joystick and the disk light of the Orvane Windows host.  The keyboard comes
// through DirectInput (loaded at run time from "dinput.dll", version 0x0300) into the CPC
// keyboard matrix, once a frame from HostPaceFrame; the mouse position and buttons that the
// window procedure keeps drive the CPC mice and light guns; the numeric keypad or a PC
// joystick (winmm) drives the joystick row; characters become key presses for auto-typing and
// console mode (TypeKey, also called from their threads, which write the matrix without a
// lock); the Scroll Lock LED shows the disk activity light.  Every DirectInput wrapper does
// nothing while its object is missing.
#define DIRECTINPUT_VERSION 0x0300
#include <windows.h>

#include <dinput.h>
#include <mmsystem.h>

#include <cstring>

#include "host_internal.h"
#include "memory.h"
#include "machine.h"
#include "orvane_host.h"
#include "printer.h"

namespace {

typedef HRESULT(WINAPI* DirectInputCreateAFn)(HINSTANCE, DWORD, LPDIRECTINPUTA*, LPUNKNOWN);

enum { NO_KEY = 80, SHIFT_KEY = 21, SCAN_TABLE_SIZE = 86, KEYBOARD_TRIES = 3, SHIFT_LEAD_MS = 25 };
enum { SCAN_F4 = 62, SCAN_F5 = 63, SCAN_PRINT_SCREEN = 183 };
enum { SCAN_KP8 = 72, SCAN_KP4 = 75, SCAN_KP5 = 76, SCAN_KP6 = 77, SCAN_KP2 = 80, SCAN_KP0 = 82 };
enum { COMMAND_SCREEN_SNAPSHOT = 40057 };
enum { JOYSTICK_DEAD_ZONE = 2000 };
enum { JOY_LEFT = 1, JOY_RIGHT = 2, JOY_UP = 4, JOY_DOWN = 8, JOY_FIRE1 = 16, JOY_FIRE2 = 32 };

// DirectInput scan code 0-85 to CPC key (80: none).
const unsigned char kScanKeys[SCAN_TABLE_SIZE] = {
    80, 66, 64, 65, 57, 56, 49, 48, 41, 40, 33, 32, 25, 24, 79, 68,
    67, 59, 58, 50, 51, 43, 42, 35, 34, 27, 26, 17, 18, 23, 69, 60,
    61, 53, 52, 44, 45, 37, 36, 29, 28, 19, 21, 30, 71, 63, 62, 55,
    54, 46, 38, 39, 31, 22, 21, 80, 80, 47, 70, 80, 80, 80, 80, 80,
    80, 80, 80, 80, 80, 80, 80, 10, 11,  3, 80, 20, 12, 80, 80, 13,
    14,  5, 15,  7, 80, 80};

struct ScanKey {
  unsigned char scan, key;
};
// Extended keys beside the table: right Ctrl, Page Down, keypad Enter and the cursor keys.
const ScanKey kExtendedKeys[] = {{157, 23}, {209, 9}, {156, 6}, {200, 0},
                                 {208, 2},  {203, 8}, {205, 1}};

// The joystick row from the numeric keypad, in the order they are pressed.
const ScanKey kKeypadJoystick[] = {{SCAN_KP5, 76}, {SCAN_KP4, 74}, {SCAN_KP6, 75},
                                   {SCAN_KP8, 72}, {SCAN_KP2, 73}, {SCAN_KP5, 76},
                                   {SCAN_KP0, 77}};

struct DirectionKey {
  int bit, key;
};
const DirectionKey kJoystickKeys[] = {{JOY_LEFT, 74}, {JOY_RIGHT, 75}, {JOY_UP, 72},
                                      {JOY_DOWN, 73}, {JOY_FIRE1, 76}, {JOY_FIRE2, 77}};

struct CharKey {
  unsigned char code, key, shift;
};
// Character code to CPC key, with SHIFT held for the second character of a key.
const CharKey kCharKeys[] = {
    {27, 66, 0}, {49, 64, 0}, {33, 64, 1}, {50, 65, 0}, {34, 65, 1}, {51, 57, 0}, {35, 57, 1}, {52, 56, 0},
    {36, 56, 1}, {53, 49, 0}, {37, 49, 1}, {54, 48, 0}, {38, 48, 1}, {55, 41, 0}, {39, 41, 1}, {56, 40, 0},
    {40, 40, 1}, {57, 33, 0}, {41, 33, 1}, {48, 32, 0}, {95, 32, 1}, {45, 25, 0}, {61, 25, 1}, {94, 24, 0},
    {163, 24, 1}, {8, 79, 0}, {9, 68, 0}, {113, 67, 0}, {81, 67, 1}, {119, 59, 0}, {87, 59, 1}, {101, 58, 0},
    {69, 58, 1}, {114, 50, 0}, {82, 50, 1}, {116, 51, 0}, {84, 51, 1}, {121, 43, 0}, {89, 43, 1}, {117, 42, 0},
    {85, 42, 1}, {105, 35, 0}, {73, 35, 1}, {111, 34, 0}, {79, 34, 1}, {112, 27, 0}, {80, 27, 1}, {64, 26, 0},
    {124, 26, 1}, {91, 17, 0}, {123, 17, 1}, {13, 18, 0}, {97, 69, 0}, {65, 69, 1}, {115, 60, 0}, {83, 60, 1},
    {100, 61, 0}, {68, 61, 1}, {102, 53, 0}, {70, 53, 1}, {103, 52, 0}, {71, 52, 1}, {104, 44, 0}, {72, 44, 1},
    {106, 45, 0}, {74, 45, 1}, {107, 37, 0}, {75, 37, 1}, {108, 36, 0}, {76, 36, 1}, {58, 29, 0}, {42, 29, 1},
    {59, 28, 0}, {43, 28, 1}, {93, 19, 0}, {125, 19, 1}, {16, 21, 0}, {47, 30, 0}, {96, 30, 1}, {122, 71, 0},
    {90, 71, 1}, {120, 63, 0}, {88, 63, 1}, {99, 62, 0}, {67, 62, 1}, {118, 55, 0}, {86, 55, 1}, {98, 54, 0},
    {66, 54, 1}, {110, 46, 0}, {78, 46, 1}, {109, 38, 0}, {77, 38, 1}, {44, 39, 0}, {60, 39, 1}, {46, 31, 0},
    {62, 31, 1}, {92, 22, 0}, {63, 30, 1}, {32, 47, 0}, {20, 70, 0},
};
static_assert(sizeof kCharKeys / sizeof kCharKeys[0] == 101, "101 characters");

// Console virtual key to CPC key (no modifier).
const CharKey kConsoleKeys[] = {{33, 3, 0},  {34, 5, 0},  {36, 10, 0}, {38, 11, 0},
                                {37, 20, 0}, {12, 12, 0}, {35, 13, 0}, {40, 14, 0},
                                {45, 15, 0}, {46, 7, 0},  {13, 6, 0},  {17, 23, 0}};

struct Input {
  HMODULE library;
  LPDIRECTINPUTA input;
  LPDIRECTINPUTDEVICEA keyboard;
  LPDIRECTINPUTDEVICEA mouse;
  unsigned char state[256];
  unsigned char seen[256];  // the state at the last NewKeyPressed
  int seen_valid;
  int f4_down, print_down;
  int last_mouse_x, last_mouse_y;
  int real_joystick;
  int joystick_present;
  int centre_x, centre_y;
  int scroll_saved, light;
};

Input g_input = {};

template <class T>
void Release(T*& object) {
  if (object) {
    object->Release();
    object = nullptr;
  }
}

// The PC joystick's direction and button bits; a failed read counts as centred, no buttons.
int JoystickDirections(void) {
  if (!g_input.joystick_present) return 0;
  JOYINFO info = {};
  if (joyGetPos(JOYSTICKID1, &info) != JOYERR_NOERROR) return 0;
  int bits = 0;
  const int x = (int)info.wXpos, y = (int)info.wYpos;
  if (x < g_input.centre_x - JOYSTICK_DEAD_ZONE) bits |= JOY_LEFT;
  if (x > g_input.centre_x + JOYSTICK_DEAD_ZONE) bits |= JOY_RIGHT;
  if (y < g_input.centre_y - JOYSTICK_DEAD_ZONE) bits |= JOY_UP;
  if (y > g_input.centre_y + JOYSTICK_DEAD_ZONE) bits |= JOY_DOWN;
  if (info.wButtons & JOY_BUTTON1) bits |= JOY_FIRE1;
  if (info.wButtons & JOY_BUTTON2) bits |= JOY_FIRE2;
  return bits;
}

void ToggleScrollLock(void) {
  keybd_event(VK_SCROLL, 70, KEYEVENTF_EXTENDEDKEY, 0);
  keybd_event(VK_SCROLL, 70, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
}

}  // namespace

// ---- DirectInput ---------------------------------------------------------------------------

int StartInput(HINSTANCE instance) {
  if (!g_input.library) g_input.library = LoadLibraryA("dinput.dll");
  if (!g_input.library) return 0;
  DirectInputCreateAFn create =
      (DirectInputCreateAFn)(void*)GetProcAddress(g_input.library, "DirectInputCreateA");
  if (!create) return 0;
  if (create(instance, 0x0300, &g_input.input, nullptr) != DI_OK) {
    g_input.input = nullptr;
    return 0;
  }
  if (g_input.input->CreateDevice(GUID_SysKeyboard, &g_input.keyboard, nullptr) != DI_OK) {
    g_input.keyboard = nullptr;
    StopInput();
    return 0;
  }
  g_input.keyboard->SetDataFormat(&c_dfDIKeyboard);
  g_input.keyboard->Acquire();
  if (g_input.input->CreateDevice(GUID_SysMouse, &g_input.mouse, nullptr) != DI_OK)
    g_input.mouse = nullptr;
  memset(g_input.state, 0, sizeof g_input.state);
  g_input.seen_valid = 0;
  g_input.f4_down = g_input.print_down = 0;
  g_input.real_joystick = 0;
  return 1;
}

void StopInput(void) {
  UnacquireInput();
  Release(g_input.keyboard);
  Release(g_input.mouse);
  Release(g_input.input);
  memset(g_input.state, 0, sizeof g_input.state);
}

void AcquireInput(void) {
  if (g_input.keyboard) g_input.keyboard->Acquire();
  if (g_input.mouse) g_input.mouse->Acquire();
}

void UnacquireInput(void) {
  if (g_input.keyboard) g_input.keyboard->Unacquire();
  if (g_input.mouse) g_input.mouse->Unacquire();
}

// A lost or unacquired device is acquired and read again; after a few failures the frame
// sees no key down.
void PollKeyboard(void) {
  if (!g_input.keyboard) return;
  for (int i = 0; i < KEYBOARD_TRIES; i++) {
    HRESULT hr = g_input.keyboard->GetDeviceState(sizeof g_input.state, g_input.state);
    if (hr == DI_OK) return;
    if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) g_input.keyboard->Acquire();
  }
  memset(g_input.state, 0, sizeof g_input.state);
}

int NewKeyPressed(void) {
  int pressed = 0;
  for (int scan = 0; scan < 256; scan++) {
    const int down = (g_input.state[scan] & 0x80) != 0;
    if (down && !(g_input.seen[scan] & 0x80) && g_input.seen_valid) pressed = 1;
    g_input.seen[scan] = g_input.state[scan];
  }
  g_input.seen_valid = 1;
  return pressed;
}

int IsKeyDown(int scan) {
  if (scan < 0 || scan > 255) return 0;
  return (g_input.state[scan] & 0x80) != 0;
}

// ---- The frame's input ----------------------------------------------------------------------

void PollFrameInput(void) {
  ReleaseAllKeys();
  for (int scan = 0; scan < SCAN_TABLE_SIZE; scan++)
    if (kScanKeys[scan] != NO_KEY && IsKeyDown(scan)) CpcKeyDown(kScanKeys[scan]);
  for (const ScanKey& e : kExtendedKeys)
    if (IsKeyDown(e.scan)) CpcKeyDown(e.key);
  if (IsKeyDown(SCAN_F5)) ResetMachine();
  const int f4 = IsKeyDown(SCAN_F4);
  if (f4 && !g_input.f4_down) {
    if (g_host.windowed)
      EnterFullScreenMode();
    else
      EnterWindowedMode();
  }
  g_input.f4_down = f4;
  const int print = IsKeyDown(SCAN_PRINT_SCREEN);
  if (print && !g_input.print_down && g_host.windowed && g_host.window)
    PostMessageA(g_host.window, WM_COMMAND, COMMAND_SCREEN_SNAPSHOT, 0);
  g_input.print_down = print;
  const int dx = g_host.mouse_x - g_input.last_mouse_x;
  const int dy = g_host.mouse_y - g_input.last_mouse_y;
  g_input.last_mouse_x = g_host.mouse_x;
  g_input.last_mouse_y = g_host.mouse_y;
  const int left = g_host.mouse_buttons & 1, right = (g_host.mouse_buttons >> 1) & 1;
  SetPortMouseInput(dx, dy, left, right);
  SetAmxMouseInput(dx, dy, left, right);
  SetSpanishLightgunInput(g_host.mouse_x, g_host.mouse_y, left);
  SetPenGunInput(g_host.mouse_x, g_host.mouse_y, left);
  if (g_input.real_joystick)
    RealJoystick();
  else
    KeypadJoystick();
}

void KeypadJoystick(void) {
  // Keypad 5 is also the Westphaser's trigger.
  if (IsKeyDown(SCAN_KP5)) {
    WestphaserReset();
    WestphaserTrigger();
  }
  for (const ScanKey& e : kKeypadJoystick)
    if (IsKeyDown(e.scan)) CpcKeyDown(e.key);
}

void RealJoystick(void) {
  const int bits = JoystickDirections();
  for (const DirectionKey& d : kJoystickKeys)
    if (bits & d.bit) CpcKeyDown(d.key);
}

void UseRealJoystick(int on) { g_input.real_joystick = on != 0; }

// Any failure of the first read or of the capabilities means there is no joystick.
int InitJoystick(void) {
  g_input.joystick_present = 0;
  if (joyGetNumDevs() == 0) return 0;
  JOYINFO info = {};
  if (joyGetPos(JOYSTICKID1, &info) != JOYERR_NOERROR) return 0;
  JOYCAPSA caps = {};
  if (joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps) != JOYERR_NOERROR) return 0;
  g_input.centre_x = (int)caps.wXmin + ((int)caps.wXmax - (int)caps.wXmin) / 2;
  g_input.centre_y = (int)caps.wYmin + ((int)caps.wYmax - (int)caps.wYmin) / 2;
  g_input.joystick_present = 1;
  return 1;
}

int JoystickPresent(void) { return g_input.joystick_present; }

// ---- Typed characters ----------------------------------------------------------------------

void TypeKey(int code, int down, int console_key) {
  const CharKey* table = console_key ? kConsoleKeys : kCharKeys;
  const size_t n = console_key ? sizeof kConsoleKeys / sizeof kConsoleKeys[0]
                               : sizeof kCharKeys / sizeof kCharKeys[0];
  for (size_t i = 0; i < n; i++) {
    if (table[i].code != code) continue;
    if (down) {
      if (table[i].shift && (ReadKeyboardRow(SHIFT_KEY / 8) & (1 << (SHIFT_KEY % 8)))) {
        // The emulation scans the rows while this thread writes them: SHIFT alone for a frame
        // first, so that no scan sees the key without it.
        CpcKeyDown(SHIFT_KEY);
        Sleep(SHIFT_LEAD_MS);
      }
      CpcKeyDown(table[i].key);
    } else {
      CpcKeyUp(table[i].key);
      if (table[i].shift) CpcKeyUp(SHIFT_KEY);
    }
    return;
  }
}

// ---- Scroll Lock as the disk light ---------------------------------------------------------

void SaveScrollLock(void) {
  g_input.scroll_saved = GetKeyState(VK_SCROLL) & 1;
  g_input.light = g_input.scroll_saved;
}

void SetDiskLight(int on) {
  on = on != 0;
  if (g_input.light == on) return;
  ToggleScrollLock();
  g_input.light = on;
}

void RestoreScrollLock(void) {
  if (g_input.light == g_input.scroll_saved) return;
  ToggleScrollLock();
  g_input.light = g_input.scroll_saved;
}

int DiskLight(void) { return g_input.light; }

void HostSetDiskLight(int drive, int on) {
  (void)drive;
  if (g_host.app_active && g_host.disk_light_allowed) SetDiskLight(on);
}
