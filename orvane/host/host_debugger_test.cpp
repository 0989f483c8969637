// The debugger's windows end to end with the real ROMs: the emulator runs in a real window
// while a watcher thread drives the "Debugger" dialog and the views by messages, reads their
// texts and pixels back and checks the machine's registers and memory.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "asic.h"
#include "crtc.h"
#include "debugger.h"
#include "disassembler.h"
#include "gatearray.h"
#include "host_debugger.h"
#include "host_internal.h"
#include "host_test_util.h"
#include "memory.h"
#include "orvane_win.h"
#include "z80.h"

namespace {

const char kRoot[] = "TarnboxTest\\OrvaneDebugger";

const char* const kViewClasses[] = {
    "ORVANE_DEBUG_DISSASSEMBLE_CLASS", "ORVANE_DEBUG_MEMDUMP_CLASS",
    "ORVANE_DEBUG_SPRITE_CLASS",       "ORVANE_DEBUG_SHOWGFX_CLASS",
    "ORVANE_DEBUG_CPCINFO_CLASS",      "ORVANE_DEBUG_CPCPLUSINFO_CLASS",
    "ORVANE_DEBUG_CRTCINFO_CLASS",
};
const char* const kDialogTitles[] = {"Debugger", "Expansion Roms", "Cheat Database",
                                     "Multiface Settings", "Inicron RAM-ROM Settings",
                                     "Enter Equation"};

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

class Debugger : public HostWindowTest {
 protected:
  Debugger() : HostWindowTest(kRoot) {}
  // A search's box left open is answered.
  void Sweep(void) override {
    if (HWND box = FindOwnWindow("#32770", "Search")) PostMessageA(box, WM_COMMAND, IDOK, 0);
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

// ---- The graphics, sprite and information views -------------------------------------------

// Resizes a view so that its client area is width x height (the scroll bar and frame added).
bool SetClientSize(HWND w, int width, int height) {
  for (int tries = 0; tries < 3; tries++) {
    RECT client, outer;
    GetClientRect(w, &client);
    if (client.right == width && client.bottom == height) return true;
    GetWindowRect(w, &outer);
    SetWindowPos(w, HWND_TOP, 0, 0, outer.right - outer.left + width - client.right,
                 outer.bottom - outer.top + height - client.bottom, SWP_NOMOVE);
    Sleep(100);
  }
  RECT client;
  GetClientRect(w, &client);
  return client.right == width && client.bottom == height;
}

// A colour at four bits a channel, as the graphics view shows the pens.
uint32_t Nibbles(uint32_t p) { return p & 0xF0F0F0; }

// Bytes of the first pixel line of the banner's row: all four mode-1 pens in varied runs.
const uint8_t kScreenBytes[] = {0xF0, 0x0F, 0xFF, 0x00, 0xA5, 0x5A, 0x88, 0x11, 0xC3, 0x3C,
                                0x96, 0x69, 0xE1, 0x1E, 0x77, 0xEE, 0x12, 0x48, 0xB4, 0x2D};

// The main window's picture position of CPC line 0, mode-1 pixel 0 (High accuracy: a pixel is
// two capture pixels wide and a CPC line every other capture line), found by the view's row 0
// at the view's bottom (view pixels are 4 a mode-1 pixel at twice the bitmap's size).
bool FindScreenOrigin(const Capture& main, const Capture& view, int* x0, int* y0) {
  for (int y = 0; y < main.height; y++)
    for (int x = 0; x + 320 <= main.width; x++) {
      int p = 0;
      while (p < 160 && Nibbles(main.at(x + 2 * p, y)) == view.at(4 * p + 1, view.height - 1)) p++;
      if (p == 160) {
        *x0 = x;
        *y0 = y;
        return true;
      }
    }
  return false;
}

GraphicsViewRecord Record(HWND gfx) { return *(GraphicsViewRecord*)GetWindowLongPtrA(gfx, 0); }

TEST_F(Debugger, GraphicsViewShowsScreenMemoryAsTheMainWindowDoes) {
  Run([&] {
    HWND d = OpenStopped();
    ASSERT_NE(d, nullptr);
    // The dialog moved off the main window, whose picture is read back; the bytes go into the
    // banner's first pixel line; a few frames show them.
    SetWindowPos(d, nullptr, GetSystemMetrics(SM_CXSCREEN) - 40, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    for (int i = 0; i < 40; i++)
      WriteMemory((uint16_t)(0xC000 + i), kScreenBytes[i % sizeof kScreenBytes]);
    Click(d, 1086);
    ASSERT_TRUE(WaitUntil([] { return GetDebugRunState() == DEBUG_RUNNING; }));
    WaitHostFrames(3);
    Click(d, 1087);
    ASSERT_TRUE(WaitUntil([] { return GetDebugRunState() == DEBUG_STOPPED; }));
    Capture main;
    ASSERT_TRUE(Shoot(FindEmulatorWindow(), &main));
    SaveBmp(main, TestBinDir() + "/debugger_main.bmp");

    Command(d, 1102);
    HWND gfx = WaitForWindow("ORVANE_DEBUG_SHOWGFX_CLASS", "Memory as Graphics");
    ASSERT_NE(gfx, nullptr);
    RECT r;
    GetWindowRect(gfx, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, 320);
    EXPECT_EQ(r.bottom - r.top, 200);
    GraphicsViewRecord g = Record(gfx);
    EXPECT_EQ(g.mode, 0);
    EXPECT_EQ(g.address, 0);
    EXPECT_EQ(g.bytes_per_line, 80);
    EXPECT_EQ(g.lines, 200);

    // Keys and menu 134 move and change the record.
    struct Step {
      std::function<void()> act;
      int mode, address, bytes_per_line;
    } steps[] = {
        {[&] { Command(gfx, 40170); AnswerEquation("#c000"); }, 0, 0xC000, 80},
        {[&] { Chars(gfx, "3"); }, 3, 0xC000, 80},
        {[&] { Command(gfx, 40165); }, 2, 0xC000, 80},
        {[&] { Key(gfx, VK_ADD); }, 2, 0xC000, 81},
        {[&] { Command(gfx, 40169); }, 2, 0xC000, 80},
        {[&] { Key(gfx, VK_UP); }, 2, 0xC050, 80},
        {[&] { Key(gfx, VK_LEFT); }, 2, 0xC04F, 80},
        {[&] { PostMessageA(gfx, WM_VSCROLL, SB_PAGEUP, 0); }, 2, 0xFECF, 80},
        {[&] { Key(gfx, VK_NEXT); }, 2, 0xC04F, 80},
        {[&] { Key(gfx, VK_RIGHT); Key(gfx, VK_DOWN); }, 2, 0xC000, 80},
        {[&] { Chars(gfx, "1"); }, 1, 0xC000, 80},
    };
    for (const Step& s : steps) {
      s.act();
      EXPECT_TRUE(WaitUntil([&] {
        g = Record(gfx);
        return g.mode == s.mode && g.address == s.address && g.bytes_per_line == s.bytes_per_line;
      })) << g.mode << " " << std::hex << g.address << " " << std::dec << g.bytes_per_line;
    }

    SaveShot(gfx, "debugger_graphics_default.bmp");
    // At twice its bitmap's size the view's rows 0-24 (from the bottom) are the first pixel
    // lines of the 25 character rows: the main window's lines 0, 8, 16 ...
    ASSERT_TRUE(SetClientSize(gfx, 640, 400));
    Capture view;
    ASSERT_TRUE(Shoot(gfx, &view));
    SaveBmp(view, TestBinDir() + "/debugger_graphics.bmp");
    uint8_t ink1[3];
    GetPenRgb(1, ink1);  // 0xF0: four pixels of pen 1
    EXPECT_EQ(view.at(1, view.height - 1),
              Nibbles((uint32_t)ink1[0] << 16 | ink1[1] << 8 | ink1[2]));
    int x0 = 0, y0 = 0;
    ASSERT_TRUE(FindScreenOrigin(main, view, &x0, &y0)) << "row 0 not in the main window";
    int differing = 0;
    for (int row = 0; row < 25; row++)
      for (int p = 0; p < 160; p++)
        if (Nibbles(main.at(x0 + 2 * p, y0 + 16 * row)) !=
            view.at(4 * p + 1, view.height - 1 - 2 * row))
          differing++;
    EXPECT_EQ(differing, 0);

    // Narrower than one byte a line it never gets, by the menu or by the key.
    for (int i = 0; i < 85; i++) Command(gfx, 40169);
    EXPECT_TRUE(WaitUntil([&] { return Record(gfx).bytes_per_line == 1; }))
        << Record(gfx).bytes_per_line;
    Key(gfx, VK_SUBTRACT);
    Command(gfx, 40168);
    EXPECT_TRUE(WaitUntil([&] { return Record(gfx).bytes_per_line == 2; }))
        << Record(gfx).bytes_per_line;
    EXPECT_TRUE(ContextMenuOpens(gfx));
    PostMessageA(gfx, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(gfx); }));
  });
  EXPECT_EQ(SurvivingWindows(), std::vector<std::string>());
}

// The character cell of the text views: the widest printable character of the stock fixed
// font by its line height.
SIZE CellSize(HWND w) {
  HDC dc = GetDC(w);
  HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  INT widths[127 - 32] = {};
  GetCharWidth32A(dc, 32, 126, widths);
  SelectObject(dc, old);
  ReleaseDC(w, dc);
  SIZE cell = {0, tm.tmHeight + tm.tmExternalLeading};
  for (INT width : widths)
    if (width > cell.cx) cell.cx = width;
  return cell;
}

std::string InfoTextAt(int view, int column, int row) {
  InfoText texts[INFO_TEXTS_MAX];
  const int n = BuildInfoTexts(view, texts, INFO_TEXTS_MAX);
  for (int i = 0; i < n; i++)
    if (texts[i].column == column && texts[i].row == row) return texts[i].text;
  return "(none)";
}

// Any pixel other than white in the cell.
bool CellInked(const Capture& c, SIZE cell, int column, int row) {
  for (int y = row * cell.cy; y < (row + 1) * cell.cy && y < c.height; y++)
    for (int x = column * cell.cx; x < (column + 1) * cell.cx && x < c.width; x++)
      if (c.at(x, y) != 0xFFFFFF) return true;
  return false;
}

TEST_F(Debugger, SpriteAndInformationViews) {
  Run([&] {
    HWND d = OpenStopped();
    ASSERT_NE(d, nullptr);
    // Sprite pixels and the sprite colours written to the ASIC's page: sprite s holds
    // (x + y + s) mod 16, colour c is red c, green 15 - c, blue 7c mod 16.
    for (int s = 0; s < 16; s++)
      for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
          AsicPageWrite((uint16_t)(0x4000 + 256 * s + 16 * y + x), (uint8_t)((x + y + s) & 15));
    auto colour = [](int c) -> uint32_t {
      if (!c) return 0u;
      return (uint32_t)(c << 4) << 16 | (uint32_t)((15 - c) << 4) << 8 | ((7 * c) & 15) << 4;
    };
    for (int c = 1; c < 16; c++) {
      AsicPageWrite((uint16_t)(0x6400 + 2 * (16 + c)), (uint8_t)(c << 4 | ((7 * c) & 15)));
      AsicPageWrite((uint16_t)(0x6401 + 2 * (16 + c)), (uint8_t)(15 - c));
    }

    // CPC+ hardware: the sprite view and the CPC PLUS Info view.
    Command(d, 40153);
    HWND sprites = WaitForWindow("ORVANE_DEBUG_SPRITE_CLASS", "ASIC Hardware Sprites");
    HWND plus = WaitForWindow("ORVANE_DEBUG_CPCPLUSINFO_CLASS", "CPC PLUS Info");
    ASSERT_NE(sprites, nullptr);
    ASSERT_NE(plus, nullptr);
    RECT r;
    GetWindowRect(sprites, &r);
    EXPECT_EQ(r.right - r.left, 160);
    EXPECT_EQ(r.bottom - r.top, 64);
    SaveShot(sprites, "debugger_sprites_default.bmp");
    // Four screen pixels a sprite pixel; sprites 0-7 above, 8-15 below.
    ASSERT_TRUE(SetClientSize(sprites, 512, 128));
    Capture shot;
    ASSERT_TRUE(Shoot(sprites, &shot));
    SaveBmp(shot, TestBinDir() + "/debugger_sprites.bmp");
    int differing = 0, black = 0;
    for (int s = 0; s < 16; s++)
      for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
          const int c = (x + y + s) & 15;
          const uint32_t p = shot.at(((s % 8) * 16 + x) * 4 + 2, ((s / 8) * 16 + y) * 4 + 2);
          if (p != colour(c)) differing++;
          if (c == 0 && p == 0) black++;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(black, 16 * 16);
    EXPECT_EQ(InfoTextAt(VIEW_PLUS_INFO, 20, 3).substr(0, 4), "01: ");
    EXPECT_EQ(InfoTextAt(VIEW_PLUS_INFO, 29, 3), "17: 1e7");
    EXPECT_EQ(InfoTextAt(VIEW_PLUS_INFO, 60, 0), "LOCKED  ");
    EXPECT_EQ(InfoTextAt(VIEW_PLUS_INFO, 0, 5), "DMA1");
    SaveShot(plus, "debugger_plus_info.bmp");

    // CRTC Info: R0-R17 as the CRTC holds them (the firmware's screen set-up among them).
    Command(d, 40154);
    HWND crtc = WaitForWindow("ORVANE_DEBUG_CRTCINFO_CLASS", "CRTC Info");
    ASSERT_NE(crtc, nullptr);
    const CrtcState* state = GetCrtcState();
    for (int reg = 0; reg < 18; reg++) {
      char expected[16];
      snprintf(expected, sizeof expected, "R%02d: %02x", reg, state->regs[reg]);
      EXPECT_EQ(InfoTextAt(VIEW_CRTC_INFO, 0, reg), expected);
    }
    for (const auto& known : {std::make_pair(0, "R00: 3f"), std::make_pair(1, "R01: 28"),
                              std::make_pair(2, "R02: 2e"), std::make_pair(6, "R06: 19"),
                              std::make_pair(7, "R07: 1e"), std::make_pair(9, "R09: 07")})
      EXPECT_EQ(InfoTextAt(VIEW_CRTC_INFO, 0, known.first), known.second);
    char hc[16];
    snprintf(hc, sizeof hc, "HC: %02x", state->hc);
    EXPECT_EQ(InfoTextAt(VIEW_CRTC_INFO, 10, 0), hc);
    EXPECT_EQ(InfoTextAt(VIEW_CRTC_INFO, 10, 3).substr(0, 10), "HS-WIDTH: ");

    // CPC Info: the firmware's inks (pen 0 blue, pen 1 bright yellow, the border blue).
    Command(d, 40152);
    HWND cpc = WaitForWindow("ORVANE_DEBUG_CPCINFO_CLASS", "CPC Info");
    ASSERT_NE(cpc, nullptr);
    EXPECT_EQ(InfoTextAt(VIEW_CPC_INFO, 10, 2), "0: 04");
    EXPECT_EQ(InfoTextAt(VIEW_CPC_INFO, 10, 3), "1: 0a");
    EXPECT_EQ(InfoTextAt(VIEW_CPC_INFO, 10, 18), "B: 04");
    EXPECT_EQ(InfoTextAt(VIEW_CPC_INFO, 0, 0), "PSG");

    // The CPC Info view paints last, then a click in the CRTC view on R10's value: the CRTC
    // view's own field is selected (CPC Info's PSG field 3-5 of that row would be hit by the
    // other view's list) and shown grey in its first cell.
    RedrawWindow(cpc, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const SIZE cell = CellSize(crtc);
    PostMessageA(crtc, WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM(5 * cell.cx + cell.cx / 2, 10 * cell.cy + cell.cy / 2));
    int column = -1, row = -1;
    EXPECT_TRUE(WaitUntil([&] {
      GetSelectedInfoField(&column, &row);
      return column == 5 && row == 10;
    })) << column << "," << row;
    SetWindowPos(crtc, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_TRUE(Shoot(crtc, &shot));
    SaveBmp(shot, TestBinDir() + "/debugger_crtc_info.bmp");
    EXPECT_EQ(shot.at(5 * cell.cx, 10 * cell.cy), 0xC0C0C0u);
    for (int reg = 0; reg < 18; reg++) EXPECT_TRUE(CellInked(shot, cell, 0, reg)) << reg;
    SetWindowPos(cpc, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SaveShot(cpc, "debugger_cpc_info.bmp");

    // A stop at a run-to address repaints the CRTC view by itself: its counters move on, and
    // what it shows then is what a fresh paint shows.
    const uint8_t program[] = {0x3E, 0x42, 0x00, 0x00, 0x18, 0xFA};
    for (int i = 0; i < 6; i++) WriteMemory((uint16_t)(0x4000 + i), program[i]);
    Z80SetRegister(Z80_REG_PC, 0x4000);
    SetWindowPos(crtc, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Capture before, after, fresh;
    ASSERT_TRUE(Shoot(crtc, &before));
    const int hc_before = state->hc;
    Click(d, 1020);
    AnswerEquation("#4004");
    ASSERT_TRUE(WaitUntil([] { return GetDebugRunState() == DEBUG_AT_BREAKPOINT; }));
    ASSERT_NE(state->hc, hc_before);
    Sleep(300);
    ASSERT_TRUE(CaptureClientArea(crtc, &after));
    ASSERT_TRUE(Shoot(crtc, &fresh));
    EXPECT_TRUE(after.pixels != before.pixels) << "the view was not repainted at the stop";
    EXPECT_TRUE(after.pixels == fresh.pixels) << "the view shows an older state";

    // The dialog's close takes every view with it.
    Command(d, 1102);
    HWND gfx = WaitForWindow("ORVANE_DEBUG_SHOWGFX_CLASS", "Memory as Graphics");
    ASSERT_NE(gfx, nullptr);
    PostMessageA(d, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] {
      return !IsWindow(sprites) && !IsWindow(plus) && !IsWindow(crtc) && !IsWindow(cpc) &&
             !IsWindow(gfx);
    }));
  });
  EXPECT_EQ(SurvivingWindows(), std::vector<std::string>());
}

}  // namespace
