// Helpers of the Orvane host's tests: the ROM resources the test programs carry, a watcher
// thread that drives a running emulator and always ends the run, the fixture of a run in the
// real window driven from another thread, the process's own windows found and driven by
// messages, the client area read back, its text decoded with the OS ROM's character set,
// message boxes found and answered, and keys sent as scan codes.  Every host test program
// links them (orvane_host_test_util).
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "shared_testdata.h"

// True when the test program carries the real CPC 6128 ROM (the shared test data was found).
bool HaveRealRoms(void);
#define REQUIRE_REAL_ROMS()                                                             \
  do {                                                                                  \
    if (!HaveRealRoms())                                                                \
      GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA "/roms/cpc6128.rom"; \
  } while (0)

// The emulator's main window, or null.
HWND FindEmulatorWindow(void);
HWND WaitForEmulatorWindow(DWORD ms);

// Runs body on a thread of its own while the caller runs the emulator; when body returns (or
// at the latest after limit_ms) the emulator window is closed.  Message boxes that appear
// meanwhile are answered with OK, their captions and texts collected.
struct WatchResult {
  std::vector<std::string> box_captions, box_texts;
};
void RunWatched(const std::function<void()>& run, const std::function<void()>& body,
                DWORD limit_ms, WatchResult* result = nullptr);

// Waits until the watcher has answered n message boxes of this run; false at the deadline.
bool WaitForMessageBoxes(int n, DWORD ms);

// The firmware's text output (TXT OUTPUT at &BB5A) while a hook is installed.
void StartTextCapture(void);
void StopTextCapture(void);
std::string CapturedText(void);
// Waits until the captured text holds what (after position from); false at the deadline.
bool WaitForText(const std::string& what, DWORD ms, size_t from = 0);

// The client area read back with BitBlt as 0x00RRGGBB pixels.
struct Capture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[(size_t)y * width + x]; }
};
bool CaptureClientArea(HWND window, Capture* out);
bool SaveBmp(const Capture& c, const std::string& path);

// The screen's text in mode 1: 25 lines of 40 characters ('?' for a cell that matches no
// glyph), trailing blanks cut.  pixel_width is the width of one CPC pixel in the capture (2 at
// High, 1 at Low) and line_step the lines per CPC row (2 at High, 1 at Low).  Empty when no
// banner is found.
std::vector<std::string> ReadScreenText(const Capture& c, int pixel_width, int line_step);
// Waits until some line of the window's text equals line; the last text read comes back.
bool WaitForScreenLine(HWND window, const std::string& line, int pixel_width, int line_step,
                       DWORD ms, std::vector<std::string>* last = nullptr);

// Keys as hardware scan codes (extended: the E0 prefix).
void SendScan(WORD scan, bool down, bool extended = false);
void TapScan(WORD scan, DWORD hold_ms, bool extended = false);
// Waits until the running emulator has ended n more frames (bounded by a second a frame).
void WaitHostFrames(int n);
// Types text on the PC keyboard (letters, digits, space, comma, '*', '"' and Return), each key held for
// some frames of the running emulator.
void TypeText(const std::string& text, int hold_frames, int gap_frames);

std::string TestBinDir(void);
// The Windows form of a path (the build's folders are named the Unix way).
std::string FullPath(const std::string& path);

// Waits until done() holds (polled every 20 ms); its answer at the end.
bool WaitUntil(const std::function<bool()>& done, DWORD ms = 10000);
// Waits until the window is gone; false at the deadline.
bool WaitGone(HWND w, DWORD ms = 10000);

// The top-level windows of this process of that class and with that title (null: any), shown
// or not, in Z order; the first of them (or null); and a wait for one.
std::vector<HWND> OwnWindows(const char* cls, const char* title);
HWND FindOwnWindow(const char* cls, const char* title);
HWND WaitForWindow(const char* cls, const char* title, DWORD ms = 10000);
// The dialogs (class #32770, message boxes among them) of this process with that title, shown
// or not; and a wait for a shown one (null at the deadline).
std::vector<HWND> OwnDialogs(const char* title);
HWND WaitForDialog(const char* title, DWORD ms = 10000);

// A control's text (id 0xFFFF: a message box's text) and a window's title.
std::string Text(HWND w, int id);
std::string Title(HWND w);
// A button's click, and a menu command to a window or to the emulator's main window.
void Click(HWND dialog, int id);
void Command(HWND w, int id);
void Command(int id);
// The common file dialogs' name box (cmb13).
const int kFileNameBox = 0x47C;
// Types the name into a file dialog and presses its default button.
void ChooseFile(HWND dialog, const std::string& name);
// The file dialog with that title answered with the name; it is gone afterwards.
void AnswerFileDialog(const char* title, const std::string& name);
// The block of a WM_DROPFILES message that drops the one file.
HGLOBAL DropBlock(const std::string& path);

// The fixture of tests that run the emulator in its real window with the real ROMs (skipped
// without them): the settings under HKCU\Software\<root>, emptied before and after, the speed
// unlocked, the program's own ROM resources, the firmware's text captured, and the folder for
// the test's files (when one is named) made.
class HostWindowTest : public ::testing::Test {
 protected:
  explicit HostWindowTest(const char* root, const std::string& folder = std::string())
      : root_(root), key_(std::string("Software\\") + root), folder_(folder) {}
  void SetUp() override;
  void TearDown() override;
  // OrvaneMain in window mode while body drives it from another thread, once the window is up
  // and the firmware has said Ready.  When body has returned (a failed assertion returns too)
  // the main window is closed, with Sweep between the tries, until the run has ended.
  void Run(const std::function<void()>& body);
  // What the closing may bring up, answered (on the watcher thread).
  virtual void Sweep(void) {}
  // The settings' registry key below HKEY_CURRENT_USER.
  const char* SettingsKey(void) const { return key_.c_str(); }

 private:
  std::string root_, key_, folder_;
};
