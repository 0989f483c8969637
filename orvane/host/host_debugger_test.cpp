// The debugger's windows end to end with the real ROMs: the emulator runs in a real window
// while a watcher thread drives the "Debugger" dialog and the views by messages, reads their
// texts and pixels back and checks the machine's registers and memory.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "debugger.h"
#include "disassembler.h"
#include "host_internal.h"
#include "host_test_util.h"
#include "memory.h"
#include "orvane_win.h"
#include "z80.h"

namespace {

const char kRoot[] = "TarnboxTest\\OrvaneDebugger";
const char kKey[] = "Software\\TarnboxTest\\OrvaneDebugger";

const char* const kViewClasses[] = {
    "ORVANE_DEBUG_DISSASSEMBLE_CLASS", "ORVANE_DEBUG_MEMDUMP_CLASS",
    "ORVANE_DEBUG_SPRITE_CLASS",       "ORVANE_DEBUG_SHOWGFX_CLASS",
    "ORVANE_DEBUG_CPCINFO_CLASS",      "ORVANE_DEBUG_CPCPLUSINFO_CLASS",
    "ORVANE_DEBUG_CRTCINFO_CLASS",
};
const char* const kDialogTitles[] = {"Debugger", "Expansion Roms", "Cheat Database",
                                     "Multiface Settings", "Inicron RAM-ROM Settings",
                                     "Enter Equation"};

bool WaitUntil(const std::function<bool()>& done, DWORD ms = 10000) {
  const DWORD end = GetTickCount() + ms;
  while (!done() && (LONG)(GetTickCount() - end) < 0) Sleep(20);
  return done();
}

struct Search {
  const char* cls;    // null: any
  const char* title;  // null: any
  HWND found;
};

BOOL CALLBACK FindOwn(HWND w, LPARAM l) {
  Search* s = (Search*)l;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char cls[64] = "", caption[256] = "";
  GetClassNameA(w, cls, sizeof cls);
  GetWindowTextA(w, caption, sizeof caption);
  if (pid == GetCurrentProcessId() && (!s->cls || strcmp(cls, s->cls) == 0) &&
      (!s->title || strcmp(caption, s->title) == 0)) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

HWND FindOwnWindow(const char* cls, const char* title) {
  Search s{cls, title, nullptr};
  EnumWindows(FindOwn, (LPARAM)&s);
  return s.found;
}

HWND WaitForWindow(const char* cls, const char* title, DWORD ms = 10000) {
  HWND w = nullptr;
  WaitUntil([&] { return (w = FindOwnWindow(cls, title)) != nullptr; }, ms);
  return w;
}

HWND WaitForDialog(const char* title) { return WaitForWindow("#32770", title); }

std::string Text(HWND w, int id) {
  char text[256] = "";
  GetDlgItemTextA(w, id, text, sizeof text);
  return text;
}

std::string Title(HWND w) {
  char text[256] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

void Click(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

void Command(HWND w, int id) { PostMessageA(w, WM_COMMAND, id, 0); }

// The "Enter Equation" dialog that the action opens, answered with the text (or cancelled).
void AnswerEquation(const char* text) {
  HWND d = WaitForDialog("Enter Equation");
  ASSERT_NE(d, nullptr);
  if (text) {
    SetDlgItemTextA(d, 1000, text);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  } else {
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  }
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(d); }));
}

void Chars(HWND w, const char* text) {
  for (const char* c = text; *c; c++) PostMessageA(w, WM_CHAR, (unsigned char)*c, 0);
}

void Key(HWND w, int key) { PostMessageA(w, WM_KEYDOWN, key, 0); }

int Pc(void) { return Z80GetRegister(Z80_REG_PC); }

HWND FocusOf(HWND w) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info) ? info.hwndFocus : nullptr;
}

// Types text into a register edit of the dialog and leaves it with Tab (which only the
// dialog's own message handling turns into a move to the next control).
void EnterRegister(HWND dialog, int id, const char* text) {
  HWND edit = GetDlgItem(dialog, id);
  PostMessageA(dialog, WM_NEXTDLGCTL, (WPARAM)edit, TRUE);
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(dialog) == edit; })) << id;
  SetDlgItemTextA(dialog, id, text);
  Key(edit, VK_TAB);
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(dialog) != edit; })) << id;
}

// Any pixel of the capture of that grey.
bool HasGrey(const Capture& c) {
  for (uint32_t p : c.pixels)
    if ((p & 0xFFFFFF) == 0xC0C0C0) return true;
  return false;
}

void SaveShot(HWND w, const char* name) {
  Capture c;
  ASSERT_TRUE(CaptureClientArea(w, &c)) << name;
  EXPECT_TRUE(SaveBmp(c, TestBinDir() + "/" + name)) << name;
}

std::vector<std::string> SurvivingWindows(void) {
  std::vector<std::string> left;
  for (const char* cls : kViewClasses)
    if (FindOwnWindow(cls, nullptr)) left.push_back(cls);
  for (const char* title : kDialogTitles)
    if (FindOwnWindow("#32770", title)) left.push_back(title);
  return left;
}

class Debugger : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_REAL_ROMS();
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    OrvaneSetSettingsRoot(kRoot);
    OrvaneSetLockSpeed(0);
    HostOverrideRomModule(GetModuleHandleA(nullptr));
    StartTextCapture();
  }
  void TearDown() override {
    StopTextCapture();
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    OrvaneSetSettingsRoot(nullptr);
  }
  // OrvaneMain in window mode while body drives it from another thread; when body has
  // returned the main window is closed (body may have closed it already).
  void Run(const std::function<void()>& body) {
    std::atomic<bool> ended{false};
    std::thread t([&] {
      [&] {
        ASSERT_NE(WaitForEmulatorWindow(10000), nullptr);
        ASSERT_TRUE(WaitForText("Ready", 20000)) << CapturedText();
        body();
      }();
      while (!ended) {
        if (HWND w = FindEmulatorWindow()) PostMessageA(w, WM_CLOSE, 0, 0);
        if (HWND box = FindOwnWindow("#32770", "Search")) PostMessageA(box, WM_COMMAND, IDOK, 0);
        Sleep(100);
      }
    });
    char empty[] = "";
    char* argv[] = {empty};
    OrvaneMain(nullptr, SW_SHOW, 1, argv);
    ended = true;
    t.join();
  }
  // The dialog opened from the main menu with the machine stopped.
  HWND OpenStopped(void) {
    Command(FindEmulatorWindow(), 40010);
    HWND d = WaitForDialog("Debugger");
    if (!d) return nullptr;
    Click(d, 1087);
    if (!WaitUntil([] { return GetDebugRunState() == DEBUG_STOPPED; })) return nullptr;
    return d;
  }
};

// LD A,&42 / NOP / NOP / JR &4000 at &4000.
const char kProgram[] = "3e42000018fa";

TEST_F(Debugger, RegistersStepRunToGoBreakAndClosingWhileStopped) {
  Run([&] {
    HWND d = OpenStopped();
    ASSERT_NE(d, nullptr);
    SaveShot(d, "debugger_dialog.bmp");

    // The program typed into the dump view's hex field at &4000.
    Command(d, 40151);
    HWND dump = WaitForWindow("ORVANE_DEBUG_MEMDUMP_CLASS", "Memory Dump");
    ASSERT_NE(dump, nullptr);
    Command(dump, 40147);
    AnswerEquation("#4000");
    Key(dump, VK_TAB);
    Chars(dump, kProgram);
    ASSERT_TRUE(WaitUntil([] { return ReadMemory(0x4004) == 0x18 && ReadMemory(0x4005) == 0xFA; }));
    EXPECT_EQ(ReadMemory(0x4000), 0x3E);
    EXPECT_EQ(ReadMemory(0x4001), 0x42);

    // A text that is no hexadecimal number leaves PC as it was; "4000" sets it.
    const int pc = Pc();
    EnterRegister(d, 1006, "zz");
    EXPECT_EQ(Pc(), pc);
    char shown[8];
    snprintf(shown, sizeof shown, "%04x", pc);
    EXPECT_EQ(Text(d, 1006), shown);
    EnterRegister(d, 1006, "4000");
    ASSERT_TRUE(WaitUntil([] { return Pc() == 0x4000; }));
    char expected[Z80_TEXT_MAX + 1];
    DisassembleZ80(0x4000, expected);
    EXPECT_EQ(Text(d, 1026), expected);
    EXPECT_NE(Text(d, 1026).find("LD A"), std::string::npos) << Text(d, 1026);

    // Step Into: one instruction, the dialog follows.
    Click(d, 1019);
    ASSERT_TRUE(WaitUntil([] { return Pc() == 0x4002; }));
    EXPECT_EQ(Z80GetRegister(Z80_REG_AF) >> 8, 0x42);
    EXPECT_EQ(GetDebugRunState(), DEBUG_STOPPED);
    EXPECT_TRUE(WaitUntil([&] { return Text(d, 1006) == "4002"; })) << Text(d, 1006);

    // Run To: a cancelled equation does nothing; an address runs there and stops.
    Click(d, 1020);
    AnswerEquation(nullptr);
    Sleep(100);
    EXPECT_EQ(Pc(), 0x4002);
    EXPECT_EQ(GetDebugRunState(), DEBUG_STOPPED);
    Click(d, 1020);
    AnswerEquation("#4004");
    ASSERT_TRUE(WaitUntil([] { return GetDebugRunState() == DEBUG_AT_BREAKPOINT; }));
    EXPECT_EQ(Pc(), 0x4004);
    EXPECT_TRUE(WaitUntil([&] { return Text(d, 1006) == "4004"; })) << Text(d, 1006);

    // Go runs on; Break stops again.
    Click(d, 1086);
    ASSERT_TRUE(WaitUntil([] { return GetDebugRunState() == DEBUG_RUNNING; }));
    const long frames = HostFrameCount();
    EXPECT_TRUE(WaitUntil([&] { return HostFrameCount() > frames + 5; }));
    Click(d, 1087);
    ASSERT_TRUE(WaitUntil([] { return GetDebugRunState() == DEBUG_STOPPED; }));

    // Closing the main window while the machine is stopped ends the run.
    PostMessageA(FindEmulatorWindow(), WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(SurvivingWindows(), std::vector<std::string>());
}

}  // namespace
