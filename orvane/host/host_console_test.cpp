// Console mode end to end with the real ROMs: OrvaneMain with "-console" mirrors the CPC's text
// into a console (read back with ReadConsoleOutputCharacterA from a watcher thread) and takes
// key records written into the console's input; MODE 2 widens it to 80 columns, PRINT output
// and cursor positions land in their cells; keys reach the matrix pressed and released in
// order, a modifier let go first included; Ctrl+C (as a record or a control event) and
// Ctrl+Break end the run at a frame end, and a second run works.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "core.h"
#include "host_internal.h"
#include "orvane_host.h"
#include "host_test_util.h"
#include "orvane_win.h"
#include "ppi.h"

namespace {

const char kRoot[] = "TarnboxTest\\OrvaneConsole";
const char kKey[] = "Software\\TarnboxTest\\OrvaneConsole";

std::atomic<int> g_rows[10];

void OnFrame(void*) {
  for (int r = 0; r < 10; r++) g_rows[r] = ReadKeyboardRow(r);
}

bool KeyDown(int key) { return !(g_rows[key / 8] & (1 << (key % 8))); }

// A key other than SHIFT is down (a shifted character's key comes a moment after its SHIFT).
bool NonShiftKeyDown(void) {
  for (int k = 0; k < 80; k++)
    if (k != 21 && KeyDown(k)) return true;
  return false;
}

bool AnyKeyDown(void) {
  for (int r = 0; r < 10; r++)
    if (g_rows[r] != 0xFF) return true;
  return false;
}

HANDLE OpenConsoleFile(const char* name) {
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

struct Console {
  HANDLE out = INVALID_HANDLE_VALUE, in = INVALID_HANDLE_VALUE;
  ~Console() {
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  }
  bool Open(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    while ((LONG)(GetTickCount() - end) < 0) {
      if (GetConsoleWindow() || GetStdHandle(STD_OUTPUT_HANDLE)) {
        out = OpenConsoleFile("CONOUT$");
        in = OpenConsoleFile("CONIN$");
        if (out != INVALID_HANDLE_VALUE && in != INVALID_HANDLE_VALUE) return true;
      }
      Sleep(20);
    }
    return false;
  }
  int Width() {
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    GetConsoleScreenBufferInfo(out, &info);
    return info.dwSize.X;
  }
  std::string Row(int row) {
    char buffer[256] = {};
    DWORD n = 0;
    const COORD at = {0, (SHORT)row};
    ReadConsoleOutputCharacterA(out, buffer, (DWORD)Width() < 256 ? Width() : 255, at, &n);
    std::string s(buffer, n);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  char Cell(int column, int row) {
    char c = 0;
    DWORD n = 0;
    const COORD at = {(SHORT)column, (SHORT)row};
    ReadConsoleOutputCharacterA(out, &c, 1, at, &n);
    return c;
  }
  std::string Screen() {
    std::string all;
    for (int r = 0; r < 25; r++) all += Row(r) + "\n";
    return all;
  }
  bool WaitFor(const std::function<bool()>& done, DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    while ((LONG)(GetTickCount() - end) < 0) {
      if (done()) return true;
      Sleep(20);
    }
    return done();
  }
  bool WaitForLine(const std::string& line, DWORD ms) {
    return WaitFor([&] {
      for (int r = 0; r < 25; r++)
        if (Row(r) == line) return true;
      return false;
    }, ms);
  }
  void Key(WORD vk, char c, bool down, DWORD control = 0) {
    INPUT_RECORD r = {};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    r.Event.KeyEvent.uChar.AsciiChar = c;
    r.Event.KeyEvent.dwControlKeyState = control;
    DWORD n = 0;
    WriteConsoleInputA(in, &r, 1, &n);
  }
  // Each character held until the matrix shows it and some frames more, then let go until
  // the matrix is clear again.
  void Type(const std::string& text) {
    for (char c : text) {
      const SHORT vk = VkKeyScanA(c);
      const DWORD shift = (vk >> 8) & 1 ? SHIFT_PRESSED : 0;
      Key((WORD)(vk & 0xFF), c, true, shift);
      WaitFor(NonShiftKeyDown, 2000);
      WaitHostFrames(4);
      Key((WORD)(vk & 0xFF), c, false, shift);
      WaitFor([] { return !AnyKeyDown(); }, 2000);
      WaitHostFrames(4);
    }
  }
};

class ConsoleRun : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_REAL_ROMS();
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    OrvaneSetSettingsRoot(kRoot);
    HostOverrideRomModule(GetModuleHandleA(nullptr));
    HostSetFrameHook(OnFrame, nullptr);
  }
  void TearDown() override {
    HostSetFrameHook(nullptr, nullptr);
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    OrvaneSetSettingsRoot(nullptr);
  }
  // OrvaneMain in console mode on this thread while body drives it from another; the run is
  // ended by body or, failing that, at the limit.  Returns the milliseconds the run took after
  // body returned.
  DWORD RunConsole(const std::function<void(Console&)>& body, DWORD limit_ms = 60000) {
    std::atomic<bool> finished{false};
    std::atomic<DWORD> body_done{0};
    std::thread watcher([&] {
      {
        Console c;
        if (c.Open(10000)) {
          body(c);
        } else {
          ADD_FAILURE() << "no console";
        }
      }
      body_done = GetTickCount();
      const DWORD end = GetTickCount() + limit_ms;
      while (!finished && (LONG)(GetTickCount() - end) < 0) Sleep(20);
      if (!finished) {
        ADD_FAILURE() << "the run did not end by itself";
        SetConsoleQuit(1);
      }
    });
    char empty[] = "";
    char console[] = "-console";
    char* argv[] = {empty, console};
    EXPECT_EQ(OrvaneMain(nullptr, SW_SHOW, 2, argv), 0);
    finished = true;
    const DWORD after = GetTickCount() - body_done;
    watcher.join();
    return after;
  }
};

TEST_F(ConsoleRun, TextModesCursorAndKeysThenCtrlCAsARecord) {
  RunConsole([](Console& c) {
    ASSERT_TRUE(c.WaitForLine("Ready", 20000)) << c.Screen();
    EXPECT_EQ(c.Width(), 40);
    c.Type("MODE 2\r");
    ASSERT_TRUE(c.WaitFor([&] { return c.Width() == 80 && c.Row(0) == "Ready"; }, 10000))
        << c.Width() << "\n" << c.Screen();
    EXPECT_EQ(c.Row(1), "");  // cleared
    c.Type("PRINT 6*7\r");
    EXPECT_TRUE(c.WaitForLine(" 42", 10000)) << c.Screen();
    // The firmware's cursor call and control code 31 both take 1-based columns and rows.
    const char line[] = "CLS:LOCATE 5,3:PRINT\"X\";:PRINT CHR$(31);CHR$(10);CHR$(6);\"Y\";";
    c.Type(line);
    ASSERT_TRUE(c.WaitForLine(line, 5000)) << c.Screen();
    c.Type("\r");
    EXPECT_TRUE(c.WaitFor([&] { return c.Cell(4, 2) == 'X' && c.Cell(9, 5) == 'Y'; }, 10000))
        << c.Screen();
    EXPECT_EQ(c.Row(2), "    X") << c.Screen();
    EXPECT_EQ(c.Row(5), "         Y") << c.Screen();

    // A letter and an enhanced cursor key: pressed, then released, in the matrix.
    const int kKeyA = 69, kShift = 21, kCursorDown = 14;
    c.Key('A', 'a', true);
    EXPECT_TRUE(c.WaitFor([&] { return KeyDown(kKeyA); }, 5000));
    c.Key('A', 'a', false);
    EXPECT_TRUE(c.WaitFor([&] { return !KeyDown(kKeyA); }, 5000));
    c.Key(VK_DOWN, 0, true, ENHANCED_KEY);
    EXPECT_TRUE(c.WaitFor([&] { return KeyDown(kCursorDown); }, 5000));
    c.Key(VK_DOWN, 0, false, ENHANCED_KEY);
    EXPECT_TRUE(c.WaitFor([&] { return !KeyDown(kCursorDown); }, 5000));
    // Shift let go before the letter: the letter's release frees SHIFT too.
    c.Key(VK_SHIFT, 0, true, SHIFT_PRESSED);
    c.Key('A', 'A', true, SHIFT_PRESSED);
    EXPECT_TRUE(c.WaitFor([&] { return KeyDown(kKeyA) && KeyDown(kShift); }, 5000));
    c.Key(VK_SHIFT, 0, false);
    c.Key('A', 'a', false);
    EXPECT_TRUE(c.WaitFor([&] { return !KeyDown(kKeyA) && !KeyDown(kShift); }, 5000))
        << KeyDown(kKeyA) << KeyDown(kShift);

    c.Key('C', 3, true, LEFT_CTRL_PRESSED);
  });
}

TEST_F(ConsoleRun, ControlEventsEndTheRunAndASecondRunWorks) {
  struct Case {
    const char* name;
    std::function<void()> send;
  } cases[] = {
      {"Ctrl+C event", [] { EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)); }},
      // Wine cannot send Ctrl+Break to its own process group: the handler gets it directly.
      {"Ctrl+Break", [] { EXPECT_TRUE(ConsoleCtrlHandler(CTRL_BREAK_EVENT)); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const DWORD took = RunConsole([&](Console& c) {
      ASSERT_TRUE(c.WaitForLine("Ready", 20000)) << c.Screen();
      k.send();
    });
    EXPECT_LT(took, 5000u);
    EXPECT_EQ(HostConsoleQuit(), 0);  // cleared for the next run
  }
}

}  // namespace
