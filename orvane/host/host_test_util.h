// Helpers of the Orvane host's tests: the ROM resources the test programs carry, a watcher
// thread that drives a running emulator and always ends the run, the client area read back,
// its text decoded with the OS ROM's character set, message boxes found and answered, and
// keys sent as scan codes.
#pragma once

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
