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
#include "host_debugger.h"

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

// The window as the screen shows it, once its latest paint has gone out.
bool Shoot(HWND w, Capture* c) {
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE);
  Sleep(300);
  return CaptureClientArea(w, c);
}

void SaveShot(HWND w, const char* name) {
  Capture c;
  ASSERT_TRUE(Shoot(w, &c)) << name;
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

bool MemoryHolds(const uint8_t* bytes, int n) {
  for (int a = 0; a < 0x10000; a++) {
    int i = 0;
    while (i < n && ReadMemory((uint16_t)(a + i)) == bytes[i]) i++;
    if (i == n) return true;
  }
  return false;
}

// The context menu that a right click opens: found, then dismissed with Escape.
bool ContextMenuOpens(HWND view) {
  PostMessageA(view, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
  HWND menu = WaitForWindow("#32768", nullptr, 5000);
  bool shown = menu && WaitUntil([&] { return IsWindowVisible(menu) != FALSE; }, 5000);
  Key(view, VK_ESCAPE);
  WaitUntil([&] { return !IsWindowVisible(menu); }, 5000);
  return shown;
}

TEST_F(Debugger, BreakpointsFromFullScreenDumpAndDisassemblyViews) {
  Run([&] {
    HWND d = OpenStopped();
    ASSERT_NE(d, nullptr);
    const uint8_t program[] = {0x3E, 0x42, 0x00, 0x00, 0x18, 0xFA};
    for (int i = 0; i < 6; i++) WriteMemory((uint16_t)(0x4000 + i), program[i]);
    Z80SetRegister(Z80_REG_PC, 0x4000);

    // The disassembly view shows PC; V cycles its source and title.
    Command(d, 40150);
    HWND dis = WaitForWindow("ORVANE_DEBUG_DISSASSEMBLE_CLASS", nullptr);
    ASSERT_NE(dis, nullptr);
    EXPECT_EQ(Title(dis), "Dissassembly - Z80");
    for (const char* title : {"Dissassembly - ASIC DMA Channel 0", "Dissassembly - ASIC DMA Channel 1",
                              "Dissassembly - ASIC DMA Channel 2", "Dissassembly - Z80"}) {
      Chars(dis, "V");
      EXPECT_TRUE(WaitUntil([&] { return Title(dis) == title; })) << title << " / " << Title(dis);
    }
    // Opening it again brings the same window to the front.
    Command(d, 40150);
    Sleep(100);
    EXPECT_EQ(WaitForWindow("ORVANE_DEBUG_DISSASSEMBLE_CLASS", nullptr), dis);

    // 'B' on the third line puts a breakpoint on &4003.
    DisasmView* model = (DisasmView*)GetWindowLongPtrA(dis, 0);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return model->lines > 3 && model->top == 0x4000; }))
        << model->lines << " " << model->top;
    Key(dis, VK_DOWN);
    Key(dis, VK_DOWN);
    Chars(dis, "b");
    ASSERT_TRUE(WaitUntil([] { return IsBreakpoint(0x4003) != 0; }));
    Capture shot;
    ASSERT_TRUE(Shoot(dis, &shot));
    EXPECT_TRUE(HasGrey(shot)) << "the cursor row";
    SaveBmp(shot, TestBinDir() + "/debugger_disassembly.bmp");

    // In full screen the dialog closes; the stop at the breakpoint brings the window back
    // first and opens the dialog showing PC.
    SetFullScreenMode(1024, 768, 32);
    Command(FindEmulatorWindow(), 40048);
    ASSERT_TRUE(WaitUntil([] { return g_host.windowed == 0; })) << "full screen refused";
    EXPECT_TRUE(WaitUntil([] { return FindOwnWindow("#32770", "Debugger") == nullptr; }));
    Key(dis, VK_F5);
    ASSERT_TRUE(WaitUntil([] { return GetDebugRunState() == DEBUG_AT_BREAKPOINT; }));
    EXPECT_EQ(Pc(), 0x4003);
    HWND again = WaitForDialog("Debugger");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(g_host.windowed, 1);
    EXPECT_TRUE(WaitUntil([&] { return Text(again, 1006) == "4003"; })) << Text(again, 1006);

    // The dump view: Go to Address moves it, a search for what memory lacks says so, one for
    // the program finds it, the right button opens its menu.
    Command(again, 40151);
    HWND dump = WaitForWindow("ORVANE_DEBUG_MEMDUMP_CLASS", "Memory Dump");
    ASSERT_NE(dump, nullptr);
    MemDumpView* view = (MemDumpView*)GetWindowLongPtrA(dump, 0);
    ASSERT_NE(view, nullptr);
    Command(dump, 40147);
    AnswerEquation("#3000");
    ASSERT_TRUE(WaitUntil([&] { return view->top == 0x3000; })) << view->top;
    ASSERT_TRUE(WaitUntil([&] { return view->items > 0; }));
    const uint8_t absent[] = {0xD7, 0xFE, 0x5B, 0xA1};
    ASSERT_FALSE(MemoryHolds(absent, 4));
    Command(dump, 40148);
    AnswerEquation("#d7,#fe,#5b,#a1");
    HWND box = WaitForDialog("Search");
    ASSERT_NE(box, nullptr);
    char text[64] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    EXPECT_STREQ(text, "Data not found!");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    Command(dump, 40148);
    AnswerEquation("#3e,#42,?,#0");
    ASSERT_TRUE(WaitUntil([&] {
      return view->top + view->row * view->items + view->column == 0x4000;
    })) << view->top << " " << view->row << " " << view->column;
    ASSERT_TRUE(Shoot(dump, &shot));
    EXPECT_TRUE(HasGrey(shot)) << "the cursor cell";
    SaveBmp(shot, TestBinDir() + "/debugger_memdump.bmp");
    EXPECT_TRUE(ContextMenuOpens(dump));

    // The dialog closed (its views with it) and opened again: the menu still opens.
    PostMessageA(again, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(again) && !IsWindow(dump) && !IsWindow(dis); }));
    Command(FindEmulatorWindow(), 40010);
    d = WaitForDialog("Debugger");
    ASSERT_NE(d, nullptr);
    Command(d, 40151);
    dump = WaitForWindow("ORVANE_DEBUG_MEMDUMP_CLASS", "Memory Dump");
    ASSERT_NE(dump, nullptr);
    EXPECT_TRUE(ContextMenuOpens(dump));
    Click(d, 1087);
    ASSERT_TRUE(WaitUntil([] { return GetDebugRunState() == DEBUG_STOPPED; }));
  });
  EXPECT_EQ(SurvivingWindows(), std::vector<std::string>());
}

}  // namespace
