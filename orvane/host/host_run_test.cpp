// The emulator run end to end under Wine: the built-in driver row's run opens a real window,
// the 6128 boots to "Ready" from the real ROMs (read back from the client area with the OS
// ROM's character set, and through the &BB5A text hook), keys sent as scan codes reach the
// matrix through DirectInput, the mouse reaches the AMX mouse, F4 switches to full screen
// once per press, the frame pacing holds 50 Hz, the window is given only the lines that changed
// (and all of them again after a failed copy), and every path ends with the window gone and
// no quit message left for the caller's loop.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core.h"
#include "debugger.h"
#include "emu_driver.h"
#include "host_internal.h"
#include "host_test_util.h"
#include "memory.h"
#include "orvane_host.h"
#include "orvane_win.h"
#include "renderer.h"

namespace {

const char kRoot[] = "TarnboxTest\\OrvaneRun";

// What the frame hook records on the emulator's thread.
struct FrameLog {
  std::atomic<int> rows[10];
  std::atomic<int> windowed_changes{0};
  std::atomic<int> last_windowed{1};
  std::atomic<int> amx{0};         // 1: put the AMX mouse on the joystick port
  std::atomic<int> row9_seen_and{0xFF};  // AND of row 9 over the frames since the last reset
  std::atomic<int> real_joystick{-1};
  std::atomic<int> poke{0};        // 1: fill the start of a screen line in the middle
  int record_times = 0;            // frames whose clock is kept
  std::vector<double> times;       // milliseconds, while record_times > 0
};
FrameLog* g_log = nullptr;

double NowMs(void) {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return 1000.0 * (double)t.QuadPart / (double)f.QuadPart;
}

void OnFrame(void*) {
  FrameLog& l = *g_log;
  if (l.amx == 1) SetJoystickPortDevice(JOYPORT_AMX_MOUSE);
  if (l.amx == 2) SetJoystickPortDevice(JOYPORT_JOYSTICK);
  l.amx = 0;
  if (l.real_joystick >= 0) {
    UseRealJoystick(l.real_joystick);
    l.real_joystick = -1;
  }
  if (l.poke == 1) {
    // Character row 12, its top line: 16 bytes, in pen 3 in mode 1.
    for (uint16_t a = 0xC3C0; a < 0xC3D0; a++) WriteMemory(a, 0xFF);
    l.poke = 0;
  }
  for (int r = 0; r < 10; r++) l.rows[r] = ReadKeyboardRow(r);
  l.row9_seen_and = l.row9_seen_and & l.rows[9];
  if (g_host.windowed != l.last_windowed) {
    l.windowed_changes++;
    l.last_windowed = g_host.windowed;
  }
  if (l.record_times > 0) {
    l.times.push_back(NowMs());
    l.record_times--;
  }
}

bool KeyDown(int key) { return !(g_log->rows[key / 8] & (1 << (key % 8))); }

void WaitFrames(int n) { WaitHostFrames(n); }

struct Stats {
  double mean, min, max;
};
Stats Intervals(const std::vector<double>& t) {
  Stats s{0, 1e9, 0};
  for (size_t i = 1; i < t.size(); i++) {
    const double d = t[i] - t[i - 1];
    s.mean += d;
    if (d < s.min) s.min = d;
    if (d > s.max) s.max = d;
  }
  if (t.size() > 1) s.mean /= (double)(t.size() - 1);
  return s;
}

// Keeps the clock of the next n frames (from the watcher thread, bounded in time).
std::vector<double> RecordFrames(int n, bool paced) {
  HostSetFramePacing(paced);
  g_log->times.clear();
  g_log->record_times = n;
  const DWORD end = GetTickCount() + 1000u * (DWORD)n;
  while (g_log->record_times > 0 && (LONG)(GetTickCount() - end) < 0) Sleep(20);
  HostSetFramePacing(1);
  std::vector<double> t = g_log->times;
  return t;
}

// The paced mean lies at 20 ms or above, and above it by no more than a busy machine's own
// frame time explains (measured unpaced right after).
void ExpectPaced(const char* what, const std::vector<double>& paced,
                 const std::vector<double>& unpaced, size_t n) {
  ASSERT_EQ(paced.size(), n);
  ASSERT_GE(unpaced.size(), 50u);
  const Stats s = Intervals(paced), u = Intervals(unpaced);
  printf("%s over %zu frames: mean %.3f ms, min %.3f ms, max %.3f ms (unpaced frames here: "
         "mean %.3f ms)\n", what, n, s.mean, s.min, s.max, u.mean);
  // Never faster than 50 Hz. The upper bound only catches a pacing that stalls: a sleep on a
  // busy machine (a test run beside others on two cores) oversleeps by a scheduler slice or two.
  EXPECT_GE(s.mean, 19.0);
  EXPECT_LE(s.mean, (u.mean > 20.0 ? u.mean : 20.0) * 1.5 + 25.0);
}

class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\TarnboxTest\\OrvaneRun");
    OrvaneSetSettingsRoot(kRoot);
    OrvaneSetLockSpeed(0);
    HostSetFramePacing(1);
    HostOverrideRomModule(GetModuleHandleA(nullptr));
    init_emulator_drivers();
    row = emu_drivers[EMU_SLOT_ORVANE_BUILTIN];
    ASSERT_NE(row, nullptr);
    inst = row->create(nullptr);
    ASSERT_NE(inst, nullptr);
    g_log = new FrameLog();
    HostSetFrameHook(OnFrame, nullptr);
    StartTextCapture();
  }
  void TearDown() override {
    StopTextCapture();
    HostSetFrameHook(nullptr, nullptr);
    delete g_log;
    g_log = nullptr;
    if (inst) row->destroy(&inst);
    OrvaneSetSettingsRoot(nullptr);
    OrvaneSetLockSpeed(0);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\TarnboxTest\\OrvaneRun");
  }
  HANDLE RunOnce() {
    char* argv[1] = {nullptr};
    return row->run(inst, nullptr, 1, argv);
  }
  // Runs the emulator; once "Ready" is in its text and ten more frames have passed, the body
  // is given the window (it is not called when no window or no "Ready" came).
  HANDLE RunFromReady(const std::function<void(HWND)>& body) {
    HANDLE result = nullptr;
    RunWatched([&] { result = RunOnce(); },
               [&] {
                 HWND w = WaitForEmulatorWindow(30000);
                 if (!w || !WaitForText("Ready", 60000)) return;
                 WaitFrames(10);
                 body(w);
               },
               120000);
    return result;
  }
  // The run ended cleanly: no window, no quit message for the caller's loop.
  void ExpectCleanEnd(HANDLE result) {
    EXPECT_EQ(result, (HANDLE)1);
    EXPECT_EQ(FindEmulatorWindow(), nullptr);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  }
  const emu_driver* row = nullptr;
  emu_instance* inst = nullptr;
};

TEST_F(Run, BootShowsBannerAndReady) {
  REQUIRE_REAL_ROMS();
  HANDLE result = nullptr;
  std::vector<std::string> lines;
  Capture shot;
  HostPixelFormat format = {};
  long ready_frame = -1;
  int client_w = 0, client_h = 0;
  RunWatched([&] { result = RunOnce(); },
             [&] {
               HWND w = WaitForEmulatorWindow(30000);
               if (!w) return;
               if (WaitForText("Ready", 60000)) ready_frame = HostFrameCount();
               WaitForScreenLine(w, "Ready", 2, 2, 15000, &lines);
               CaptureClientArea(w, &shot);
               RECT r;
               GetClientRect(w, &r);
               client_w = r.right;
               client_h = r.bottom;
               format = *HostGetPixelFormat();
             },
             120000);
  ExpectCleanEnd(result);
  ASSERT_GE(ready_frame, 0) << "no Ready; printed: " << CapturedText();
  EXPECT_LT(ready_frame, 250);
  EXPECT_EQ(CapturedText().find(" BASIC 1.1\r\n\r\nReady\r\n"), 0u) << CapturedText();
  EXPECT_EQ(client_w, 768);
  EXPECT_EQ(client_h, 544);
  EXPECT_EQ(format.bits_per_pixel, 32);
  EXPECT_EQ(format.red_mask, 0xFF0000u);
  EXPECT_EQ(format.green_mask, 0xFF00u);
  EXPECT_EQ(format.blue_mask, 0xFFu);
  ASSERT_GE(lines.size(), 8u) << "the banner is not in the window";
  EXPECT_EQ(lines[0], " Amstrad 128K Microcomputer  (v3)");
  EXPECT_EQ(lines[2], " ?1985 Amstrad Consumer Electronics plc");
  EXPECT_EQ(lines[3], "           and Locomotive Software Ltd.");
  EXPECT_EQ(lines[5], " BASIC 1.1");
  EXPECT_EQ(lines[7], "Ready");
  ASSERT_FALSE(shot.pixels.empty());
  EXPECT_TRUE(SaveBmp(shot, TestBinDir() + "/orvane_window.bmp"));

  // A second run in the same process finds its window class and boots again.
  WNDCLASSA before = {};
  ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "OrvaneEmu", &before));
  StartTextCapture();
  RunWatched([&] { result = RunOnce(); }, [&] { WaitForText("Ready", 60000); }, 90000);
  ExpectCleanEnd(result);
  EXPECT_NE(CapturedText().find("Ready"), std::string::npos);
  WNDCLASSA after = {};
  ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "OrvaneEmu", &after));
  EXPECT_EQ(after.lpfnWndProc, before.lpfnWndProc);
}

// Lock Speed on: typed scan codes reach BASIC, and frames are 20 ms apart.
TEST_F(Run, TypedKeysAndLockSpeedPacing) {
  REQUIRE_REAL_ROMS();
  OrvaneSetLockSpeed(1);
  HANDLE result = nullptr;
  std::vector<std::string> lines;
  bool answered = false;
  std::vector<double> paced, unpaced;
  RunWatched([&] { result = RunOnce(); },
             [&] {
               HWND w = WaitForEmulatorWindow(30000);
               if (!w || !WaitForText("Ready", 60000)) return;
               const size_t from = CapturedText().size();
               TypeText("print 6*7\r", 4, 4);
               answered = WaitForText(" 42", 30000, from);
               WaitForScreenLine(w, " 42", 2, 2, 15000, &lines);
               paced = RecordFrames(500, true);
               unpaced = RecordFrames(100, false);
             },
             120000);
  ExpectCleanEnd(result);
  EXPECT_TRUE(answered) << CapturedText();
  bool seen = false;
  for (const std::string& l : lines) seen = seen || l == " 42";
  EXPECT_TRUE(seen) << "the answer is not in the window";
  ExpectPaced("Lock Speed pacing", paced, unpaced, 500);
}

// Lock Speed off: nothing else holds a windowed run to real time, so the host paces it.
TEST_F(Run, PacedWithoutLockSpeed) {
  HANDLE result = nullptr;
  std::vector<double> paced, unpaced;
  RunWatched([&] { result = RunOnce(); },
             [&] {
               if (!WaitForEmulatorWindow(30000)) return;
               const DWORD end0 = GetTickCount() + 20000;
               while (HostFrameCount() < 20 && (LONG)(GetTickCount() - end0) < 0) Sleep(10);
               paced = RecordFrames(150, true);
               unpaced = RecordFrames(100, false);
             },
             120000);
  ExpectCleanEnd(result);
  ExpectPaced("Pacing without Lock Speed", paced, unpaced, 150);
}

// The processor time of the whole process, in milliseconds.
double ProcessCpuMs(void) {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
  auto ms = [](const FILETIME& t) {
    return (double)(((ULONGLONG)t.dwHighDateTime << 32) | t.dwLowDateTime) / 10000.0;
  };
  return ms(kernel) + ms(user);
}

// While the debugger holds the machine no frames run, and the run waits for messages rather
// than keeping a processor busy; Go lets the frames run on.
TEST_F(Run, StoppedMachineWaitsForMessages) {
  HANDLE result = nullptr;
  long stopped_frames = -1, resumed_frames = -1;
  double cpu_ms = -1;
  RunWatched([&] { result = RunOnce(); },
             [&] {
               if (!WaitForEmulatorWindow(30000)) return;
               WaitHostFrames(5);
               SetDebugRunState(DEBUG_STOPPED);
               Sleep(200);  // the frame under way ends at the stop
               const long at = HostFrameCount();
               const double cpu0 = ProcessCpuMs();
               Sleep(1000);
               cpu_ms = ProcessCpuMs() - cpu0;
               stopped_frames = HostFrameCount() - at;
               SetDebugRunState(DEBUG_RUNNING);
               const long go = HostFrameCount();
               const DWORD end = GetTickCount() + 10000;
               while (HostFrameCount() < go + 5 && (LONG)(GetTickCount() - end) < 0) Sleep(10);
               resumed_frames = HostFrameCount() - go;
             },
             60000);
  ExpectCleanEnd(result);
  EXPECT_EQ(stopped_frames, 0);
  EXPECT_GE(cpu_ms, 0);
  EXPECT_LT(cpu_ms, 400) << "the stopped machine kept a processor busy";
  printf("processor time in a second stopped: %.0f ms\n", cpu_ms);
  EXPECT_GE(resumed_frames, 5);
}

// Scan codes of the table and the extended keys land on their CPC keys.
TEST_F(Run, KeyTableRowsMouseAndJoystick) {
  REQUIRE_REAL_ROMS();
  HANDLE result = nullptr;
  struct Case {
    WORD scan;
    bool extended;
    int key;
  } cases[] = {{30, false, 69}, {0x1D, true, 23}, {0x48, true, 0},
               {0x50, true, 2}, {0x4B, true, 8},  {0x4D, true, 1}};
  std::vector<int> seen;
  int amx_fire = -1, amx_right = -1, amx_released = -1;
  int keypad_row9 = -1, keypad_key11 = -1, real_row9 = -1, real_key11 = -1;
  RunWatched([&] { result = RunOnce(); },
             [&] {
               HWND w = WaitForEmulatorWindow(30000);
               if (!w || !WaitForText("Ready", 60000)) return;
               for (const Case& c : cases) {
                 SendScan(c.scan, true, c.extended);
                 WaitFrames(4);
                 seen.push_back(KeyDown(c.key));
                 SendScan(c.scan, false, c.extended);
                 WaitFrames(4);
               }
               // The keypad drives the joystick row; with the PC joystick routine it does not.
               SendScan(72, true);
               WaitFrames(4);
               keypad_row9 = g_log->rows[9];
               keypad_key11 = KeyDown(11);
               g_log->real_joystick = 1;
               WaitFrames(4);
               real_row9 = g_log->rows[9];
               real_key11 = KeyDown(11);
               SendScan(72, false);
               g_log->real_joystick = 0;
               // The AMX mouse on row 9: the left button, then a move to the right.
               g_log->amx = 1;
               WaitFrames(3);
               PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
               WaitFrames(4);
               amx_fire = !(g_log->rows[9] & 0x10);
               PostMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
               WaitFrames(4);
               amx_released = (g_log->rows[9] & 0x10) != 0;
               g_log->row9_seen_and = 0xFF;
               PostMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(400, 100));
               WaitFrames(6);
               amx_right = !(g_log->row9_seen_and & 0x08);
               g_log->amx = 2;
               WaitFrames(2);
             },
             120000);
  ExpectCleanEnd(result);
  ASSERT_EQ(seen.size(), sizeof cases / sizeof cases[0]);
  for (size_t i = 0; i < seen.size(); i++) EXPECT_TRUE(seen[i]) << "scan " << cases[i].scan;
  EXPECT_EQ(keypad_row9 & 1, 0) << "keypad 8 is joystick up (key 72)";
  EXPECT_EQ(keypad_key11, 1);
  EXPECT_EQ(real_row9 & 0x7F, 0x7F) << "the PC joystick routine leaves row 9 alone";
  EXPECT_EQ(real_key11, 1);
  EXPECT_EQ(JoystickPresent(), 0);  // none under Wine here
  EXPECT_EQ(amx_fire, 1);
  EXPECT_EQ(amx_released, 1);
  EXPECT_EQ(amx_right, 1);
}

// Holding F4 switches once; with 1024 x 768 x 32 chosen the window goes full screen (no
// caption, no menu) and a second press brings it back; the default 640 x 480 x 16 is no mode
// here, so the switch falls back to the window with its picture.
TEST_F(Run, FullScreenSwitch) {
  REQUIRE_REAL_ROMS();
  HANDLE result = nullptr;
  std::vector<std::string> modes;
  int changes_held = -1, full_windowed = -1, full_caption = -1, full_menu = -1, flip = -1;
  int back_windowed = -1, back_caption = -1, back_w = 0, back_h = 0, fallback_windowed = -1;
  int fallback_caption = -1;
  bool fallback_picture = false;
  RunWatched([&] { result = RunOnce(); },
             [&] {
               HWND w = WaitForEmulatorWindow(30000);
               if (!w || !WaitForText("Ready", 60000)) return;
               HMENU popup = CreatePopupMenu();
               struct Collect {
                 HMENU popup;
                 std::vector<std::string>* names;
               } collect{popup, &modes};
               ForEachDisplayMode(
                   [](int width, int height, int depth, void* user) {
                     Collect* c = (Collect*)user;
                     AddDisplayModeItem(c->popup, width, height, depth);
                     c->names->push_back(std::to_string(width) + "x" + std::to_string(height) +
                                         "x" + std::to_string(depth));
                   },
                   &collect);
               for (size_t i = 0; i < modes.size(); i++)
                 if (modes[i] == "1024x768x32") ChooseDisplayModeItem(popup, 300 + (int)i);
               DestroyMenu(popup);
               g_log->windowed_changes = 0;
               SendScan(62, true);
               WaitFrames(15);
               SendScan(62, false);
               WaitFrames(5);
               changes_held = g_log->windowed_changes;
               full_windowed = g_host.windowed;
               full_caption = (GetWindowLongA(w, GWL_STYLE) & WS_CAPTION) != 0;
               full_menu = GetMenu(w) != nullptr;
               flip = IsFlipChain();
               TapScan(62, 100);
               WaitFrames(10);
               back_windowed = g_host.windowed;
               back_caption = (GetWindowLongA(w, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
               RECT r;
               GetClientRect(w, &r);
               back_w = r.right;
               back_h = r.bottom;
               SetFullScreenMode(640, 480, 16);
               TapScan(62, 100);
               WaitFrames(10);
               fallback_windowed = g_host.windowed;
               fallback_caption = (GetWindowLongA(w, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
               fallback_picture = WaitForScreenLine(w, "Ready", 2, 2, 15000);
             },
             120000);
  ExpectCleanEnd(result);
  auto has = [&](const char* m) {
    for (const std::string& s : modes)
      if (s == m) return true;
    return false;
  };
  EXPECT_TRUE(has("1024x768x16"));
  EXPECT_TRUE(has("1024x768x32"));
  for (const std::string& s : modes) EXPECT_EQ(s.find("x8", s.size() - 2), std::string::npos) << s;
  EXPECT_EQ(changes_held, 1) << "F4 held switched more than once";
  EXPECT_EQ(full_windowed, 0);
  EXPECT_EQ(full_caption, 0);
  EXPECT_EQ(full_menu, 0);
  printf("full screen through %s\n", flip ? "the flip chain" : "the fallback surfaces");
  EXPECT_EQ(back_windowed, 1);
  EXPECT_EQ(back_caption, 1);
  EXPECT_EQ(back_w, 768);
  EXPECT_EQ(back_h, 544);
  EXPECT_EQ(fallback_windowed, 1);
  EXPECT_EQ(fallback_caption, 1);
  EXPECT_TRUE(fallback_picture);
}

// Low accuracy, stored through the driver, applies to the next run: 384 x 272.
TEST_F(Run, LowAccuracyFromTheStore) {
  REQUIRE_REAL_ROMS();
  ASSERT_EQ(row->set_video_mode(inst, 0), 1);
  OrvaneSetRenderingAccuracy(RENDER_HIGH);  // the store's value wins at the run
  HANDLE result = nullptr;
  int w_ = 0, h_ = 0;
  bool ready = false;
  RunWatched([&] { result = RunOnce(); },
             [&] {
               HWND w = WaitForEmulatorWindow(30000);
               if (!w || !WaitForText("Ready", 60000)) return;
               ready = WaitForScreenLine(w, "Ready", 1, 1, 15000);
               RECT r;
               GetClientRect(w, &r);
               w_ = r.right;
               h_ = r.bottom;
             },
             120000);
  ExpectCleanEnd(result);
  EXPECT_EQ(w_, 384);
  EXPECT_EQ(h_, 272);
  EXPECT_TRUE(ready);
  ASSERT_EQ(row->set_video_mode(inst, 1), 1);
}

// Without ROM images the core cannot start: the message shows, the window goes, and no quit
// message is left for the caller.
TEST_F(Run, CoreInitFailureShowsMessage) {
  HostOverrideRomModule(GetModuleHandleA("kernel32.dll"));
  HANDLE result = nullptr;
  WatchResult boxes;
  RunWatched([&] { result = RunOnce(); }, [&] { WaitForMessageBoxes(1, 10000); }, 15000, &boxes);
  HostOverrideRomModule(GetModuleHandleA(nullptr));
  ExpectCleanEnd(result);
  ASSERT_EQ(boxes.box_texts.size(), 1u);
  EXPECT_EQ(boxes.box_texts[0], "The CPC ROM images could not be loaded.");
  EXPECT_EQ(boxes.box_captions[0], "Orvane Emulator Error");
}

// No sound device here: the core runs silent and the sound calls change nothing.
TEST_F(Run, SilentWithoutSoundDevice) {
  HANDLE result = nullptr;
  int core_sound = -1, active = -1;
  RunWatched([&] { result = RunOnce(); },
             [&] {
               HWND w = WaitForEmulatorWindow(30000);
               if (!w) return;
               const DWORD end = GetTickCount() + 20000;
               while (HostFrameCount() < 10 && (LONG)(GetTickCount() - end) < 0) Sleep(10);
               core_sound = IsCoreSoundOn();
               active = IsSoundActive();
               PostMessageA(w, WM_ENTERMENULOOP, 0, 0);
               WaitFrames(3);
               PostMessageA(w, WM_EXITMENULOOP, 0, 0);
               PostMessageA(w, WM_ACTIVATEAPP, FALSE, 0);
               WaitFrames(3);
               PostMessageA(w, WM_ACTIVATEAPP, TRUE, 0);
               WaitFrames(3);
             },
             120000);
  ExpectCleanEnd(result);
  EXPECT_EQ(core_sound, 0);
  EXPECT_EQ(active, 0);
  EXPECT_EQ(HostSoundAvailable(), 0);
  void* a = nullptr;
  void* b = nullptr;
  uint32_t na = 1, nb = 1;
  EXPECT_EQ(HostLockSoundBuffer(&a, &na, &b, &nb, 880), 0);
  EXPECT_EQ(na, 0u);
  HostUnlockSoundBuffer();
  PauseSound();
  ResumeSound();
  ClearSoundBuffer();
}

// A minimised window (empty client area) presents nothing, and the run goes on.
TEST_F(Run, MinimisedWindowPresentsNothing) {
  REQUIRE_REAL_ROMS();
  HANDLE result = nullptr;
  long frames_minimised = 0;
  bool picture_back = false;
  RunWatched([&] { result = RunOnce(); },
             [&] {
               HWND w = WaitForEmulatorWindow(30000);
               if (!w || !WaitForText("Ready", 60000)) return;
               ShowWindow(w, SW_MINIMIZE);
               const long f0 = HostFrameCount();
               WaitFrames(20);
               frames_minimised = HostFrameCount() - f0;
               ShowWindow(w, SW_RESTORE);
               picture_back = WaitForScreenLine(w, "Ready", 2, 2, 15000);
             },
             120000);
  ExpectCleanEnd(result);
  EXPECT_GE(frames_minimised, 20);
  EXPECT_TRUE(picture_back);
}

// The window is given only the lines that changed: a patch painted over an unchanging part of
// the picture (below "Ready") stays while the run goes on, and the window's WM_PAINT brings the
// whole picture back.
TEST_F(Run, WindowGetsOnlyChangedLines) {
  REQUIRE_REAL_ROMS();
  struct Case {
    const char* what;
    bool invalidate;
    int patch_pixels_left;  // -1: all of them
  };
  const Case cases[] = {
      {"painted over, no WM_PAINT", false, -1},
      {"painted over, then WM_PAINT", true, 0},
  };
  const RECT patch = {100, 420, 300, 500};
  const COLORREF kMagenta = RGB(255, 0, 255);
  Capture before;
  std::vector<Capture> after(sizeof cases / sizeof cases[0]);
  HANDLE result = RunFromReady([&](HWND w) {
    CaptureClientArea(w, &before);
    for (size_t i = 0; i < after.size(); i++) {
      HDC dc = GetDC(w);
      HBRUSH brush = CreateSolidBrush(kMagenta);
      FillRect(dc, &patch, brush);
      DeleteObject(brush);
      GdiFlush();
      ReleaseDC(w, dc);
      if (cases[i].invalidate) InvalidateRect(w, nullptr, FALSE);
      WaitFrames(25);
      CaptureClientArea(w, &after[i]);
    }
  });
  ExpectCleanEnd(result);
  ASSERT_EQ(before.width, 768);
  ASSERT_EQ(before.height, 544);
  const int patch_pixels = (patch.right - patch.left) * (patch.bottom - patch.top);
  for (size_t i = 0; i < after.size(); i++) {
    const Capture& a = after[i];
    ASSERT_EQ(a.width, before.width) << cases[i].what;
    ASSERT_EQ(a.height, before.height) << cases[i].what;
    int magenta = 0, unlike_before = 0;
    for (int y = patch.top; y < patch.bottom; y++)
      for (int x = patch.left; x < patch.right; x++) {
        if ((a.at(x, y) & 0xFFFFFF) == 0xFF00FF) magenta++;
        if ((a.at(x, y) & 0xFFFFFF) != (before.at(x, y) & 0xFFFFFF)) unlike_before++;
      }
    const int left = cases[i].patch_pixels_left < 0 ? patch_pixels : cases[i].patch_pixels_left;
    EXPECT_EQ(magenta, left) << cases[i].what;
    if (left == 0) {
      EXPECT_EQ(unlike_before, 0) << cases[i].what;
    }
  }
}

// A copy to the window that fails (a busy device context under Wine) is made good through the
// window's own device context at the next present: the rest of the window keeps its picture.
// (Sent through the primary surface instead, Wine paints the primary, black outside the lines
// sent, over the whole client area.)
std::atomic<int> g_failing_copies{0};
BOOL WINAPI FailingCopy(HDC to, int x, int y, int w, int h, HDC from, int fx, int fy, DWORD rop) {
  if (g_failing_copies > 0) {
    g_failing_copies--;
    return FALSE;
  }
  return BitBlt(to, x, y, w, h, from, fx, fy, rop);
}

TEST_F(Run, AFailedCopyToTheWindowIsMadeGoodNextTime) {
  REQUIRE_REAL_ROMS();
  Capture before, after;
  bool failed = false;
  HostSetWindowCopy(FailingCopy);
  HANDLE result = RunFromReady([&](HWND w) {
    CaptureClientArea(w, &before);
    g_failing_copies = 1;
    g_log->poke = 1;
    failed = WaitUntil([] { return g_failing_copies == 0; });
    WaitFrames(25);
    CaptureClientArea(w, &after);
  });
  HostSetWindowCopy(nullptr);
  ExpectCleanEnd(result);
  ASSERT_TRUE(failed) << "no copy to the window was made";
  ASSERT_EQ(before.width, 768);
  ASSERT_EQ(before.height, 544);
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  // Only the poked line changed (one window row: the line below it is a dark scan line), and
  // the change reached the window.
  std::vector<int> changed_rows;
  for (int y = 0; y < before.height; y++)
    for (int x = 0; x < before.width; x++)
      if (after.at(x, y) != before.at(x, y)) {
        changed_rows.push_back(y);
        break;
      }
  ASSERT_FALSE(changed_rows.empty()) << "the poked line is not in the window";
  EXPECT_EQ(changed_rows.size(), 1u) << "rows " << changed_rows.front() << " to "
                                     << changed_rows.back() << " changed";
}

// ---- Pieces without a run ---------------------------------------------------------------

TEST(Pump, QuitIsStickyForTheRun) {
  ResetMessagePump();
  PostQuitMessage(0);
  EXPECT_EQ(PumpMessages(), 1);
  EXPECT_EQ(PumpMessages(), 1);  // still quitting: the queue no longer holds it
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  ResetMessagePump();
  EXPECT_EQ(PumpMessages(), 0);
}

TEST(Keys, TypeKeyRows) {
  ReleaseAllKeys();
  auto down = [](int key) { return !(ReadKeyboardRow(key / 8) & (1 << (key % 8))); };
  TypeKey('!', 1, 0);
  EXPECT_TRUE(down(21));  // SHIFT
  EXPECT_TRUE(down(64));
  TypeKey('!', 0, 0);
  EXPECT_FALSE(down(21));
  EXPECT_FALSE(down(64));
  TypeKey('1', 1, 0);
  EXPECT_TRUE(down(64));
  EXPECT_FALSE(down(21));
  TypeKey('1', 0, 0);
  TypeKey(13, 1, 1);  // console Return: keypad Enter
  EXPECT_TRUE(down(6));
  TypeKey(13, 0, 1);
  TypeKey(13, 1, 0);  // typed Return
  EXPECT_TRUE(down(18));
  TypeKey(13, 0, 0);
  TypeKey('~', 1, 0);  // no row: nothing
  for (int r = 0; r < 10; r++) EXPECT_EQ(ReadKeyboardRow(r), 0xFF) << r;
}

TEST(DiskLight, ScrollLockFollowsWhileActive) {
  HWND w = CreateWindowExA(0, "STATIC", "light", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                           nullptr, nullptr, nullptr);
  SetForegroundWindow(w);
  auto pump = [] {
    MSG msg;
    for (int i = 0; i < 20; i++) {
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      Sleep(10);
    }
  };
  pump();
  SaveScrollLock();
  const int start = GetKeyState(VK_SCROLL) & 1;
  g_host.app_active = 1;
  g_host.disk_light_allowed = 1;
  HostSetDiskLight(0, !start);
  pump();
  EXPECT_EQ(GetKeyState(VK_SCROLL) & 1, !start);
  HostSetDiskLight(0, start);
  pump();
  EXPECT_EQ(GetKeyState(VK_SCROLL) & 1, start);
  g_host.app_active = 0;  // inactive: the light does not follow
  HostSetDiskLight(0, !start);
  pump();
  EXPECT_EQ(GetKeyState(VK_SCROLL) & 1, start);
  g_host.app_active = 1;
  HostSetDiskLight(0, !start);
  pump();
  RestoreScrollLock();  // the run's end
  pump();
  EXPECT_EQ(GetKeyState(VK_SCROLL) & 1, start);
  g_host.app_active = 0;
  g_host.disk_light_allowed = 0;
  DestroyWindow(w);
}

}  // namespace
