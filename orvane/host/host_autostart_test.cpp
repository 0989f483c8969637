// Auto-start of the command-line file with the real ROMs: through the frontend's driver row a
// disc's program is started by typing its RUN command with no other input; the typing
// handshake (each key after the previous echo, about 100 ms apart, '"' with SHIFT, the PC
// keyboard kept away meanwhile and let through afterwards); a program that never says "Ready"
// gets the keyboard back after a bounded wait or at the user's first key; a character the CPC
// never echoes holds the typing only for a while; a ".sna" name of a missing file is typed; a
// snapshot loads at the first instruction; closing the window while typing ends the run
// cleanly.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core.h"
#include "emu_driver.h"
#include "host_internal.h"
#include "host_test_util.h"
#include "machine.h"
#include "memory.h"
#include "orvane_win.h"
#include "ppi.h"

namespace {

const char kRoot[] = "TarnboxTest\\OrvaneAutoStart";
const char kKey[] = "Software\\TarnboxTest\\OrvaneAutoStart";
const int kShiftKey = 21;

// Every character the firmware writes (&BDD3) and the final Return's output action, with the
// time and whether SHIFT was held in the matrix then.
struct Echo {
  char c;
  DWORD ms;
  bool shift;
};
std::mutex g_lock;
std::vector<Echo> g_echoes;
InstructionHook* g_echo_hook = nullptr;

void OnEcho(Z80Registers* regs, void*) {
  const int pc = regs->pc;
  if (pc != 0xBDD3 && !(pc == 0xBDD9 && regs->a == 13)) return;
  const bool shift = !(ReadKeyboardRow(kShiftKey / 8) & (1 << (kShiftKey % 8)));
  std::lock_guard<std::mutex> l(g_lock);
  g_echoes.push_back({pc == 0xBDD9 ? '\r' : (char)regs->a, GetTickCount(), shift});
}

std::vector<Echo> Echoes(void) {
  std::lock_guard<std::mutex> l(g_lock);
  return g_echoes;
}

// The characters echoed so far (the line editor writes them through &BDD3, not TXT OUTPUT).
std::string EchoedText(void) {
  std::string printed;
  for (const Echo& e : Echoes()) printed += e.c;
  return printed;
}

// The echoes of text typed after the last "Ready" that precedes it.
std::vector<Echo> TypedEchoes(const std::string& text) {
  std::vector<Echo> all = Echoes(), out;
  std::string printed;
  for (const Echo& e : all) printed += e.c;
  const size_t at = printed.rfind(text);
  if (at == std::string::npos) return out;
  out.assign(all.begin() + (long)at, all.begin() + (long)(at + text.size()));
  return out;
}

class AutoStartRun : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_REAL_ROMS();
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    OrvaneSetSettingsRoot(kRoot);
    HostOverrideRomModule(GetModuleHandleA(nullptr));
    {
      std::lock_guard<std::mutex> l(g_lock);
      g_echoes.clear();
    }
    g_echo_hook = AddInstructionHook(OnEcho, nullptr);
    StartTextCapture();
  }
  void TearDown() override {
    StopTextCapture();
    RemoveInstructionHook(&g_echo_hook);
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    OrvaneSetSettingsRoot(nullptr);
  }
  // The run with the file to start; body drives it from another thread, then the window is
  // closed.  The milliseconds from the close to the run's end.
  DWORD Run(const char* file, const std::function<void()>& body) {
    std::atomic<bool> ended{false};
    std::atomic<DWORD> closed{0};
    std::thread t([&] {
      if (WaitForEmulatorWindow(10000)) body();
      closed = GetTickCount();
      while (!ended) {
        if (HWND w = FindEmulatorWindow()) PostMessageA(w, WM_CLOSE, 0, 0);
        Sleep(50);
      }
    });
    char* argv[] = {nullptr, const_cast<char*>(file)};
    OrvaneMain(nullptr, SW_SHOW, 2, argv);
    const DWORD took = GetTickCount() - closed;
    ended = true;
    t.join();
    return took;
  }
};

TEST_F(AutoStartRun, TheDriversRunTypesTheDiscsRunCommand) {
  const std::string disc = FullPath(ORVANE_DISC_FIXTURES "/basic_dsk.dsk");
  init_emulator_drivers();
  const emu_driver* row = emu_drivers[EMU_SLOT_ORVANE_BUILTIN];
  ASSERT_NE(row, nullptr);
  emu_instance* inst = row->create(nullptr);
  ASSERT_NE(inst, nullptr);
  ASSERT_TRUE(row->set_drive(inst, 0, disc.c_str()));
  std::atomic<bool> ended{false};
  std::thread t([&] {
    EXPECT_TRUE(WaitForText("ASCII LISTING OK", 40000)) << CapturedText();
    while (!ended) {
      if (HWND w = FindEmulatorWindow()) PostMessageA(w, WM_CLOSE, 0, 0);
      Sleep(50);
    }
  });
  char command[] = "RUN\"HELLO";
  char* argv[] = {nullptr, command};
  EXPECT_NE(row->run(inst, nullptr, 2, argv), nullptr);
  ended = true;
  t.join();
  row->destroy(&inst);
}

TEST_F(AutoStartRun, EachKeyWaitsForItsEchoAndThePcKeyboardWaitsForTheTyping) {
  Run("PRINT\"X", [] {
    ASSERT_TRUE(WaitForText("Ready", 20000));
    // The PC's Q key held while the text is typed reaches nothing.
    SendScan(16, true);
    EXPECT_TRUE(AutoTypingActive());
    ASSERT_TRUE(WaitForText("\r\nX\r\n", 20000)) << CapturedText();
    SendScan(16, false);
    ASSERT_TRUE(WaitUntil([] { return !AutoTypingActive(); }, 5000));
    const std::vector<Echo> e = TypedEchoes("PRINT\"X\r");
    ASSERT_EQ(e.size(), 8u) << CapturedText();
    for (size_t i = 1; i < e.size(); i++) {
      EXPECT_GE(e[i].ms - e[i - 1].ms, 90u) << i;
      EXPECT_LE(e[i].ms - e[i - 1].ms, 1500u) << i;
    }
    EXPECT_TRUE(e[5].shift);  // '"' is SHIFT and 2
    EXPECT_EQ(CapturedText().find('q'), std::string::npos);
    // Afterwards the PC keyboard works again.
    const size_t from = CapturedText().size();
    TypeText("PRINT 7*6\r", 3, 3);
    EXPECT_TRUE(WaitForText(" 42", 20000, from)) << CapturedText().substr(from);
  });
}

// A program that shows its own menu instead of BASIC's "Ready": at the foreground ROM's entry
// (&C006, once the firmware is set up) the CPU is sent to a few bytes in RAM that print "MENU"
// and then echo every key (KM WAIT CHAR, TXT OUTPUT).
const uint8_t kMenuProgram[] = {
    0x21, 0x16, 0x40,        // ld hl,message
    0x7E, 0xB7, 0x28, 0x06,  // next: ld a,(hl); or a; jr z,keys
    0xCD, 0x5A, 0xBB,        // call TXT OUTPUT
    0x23, 0x18, 0xF6,        // inc hl; jr next
    0xCD, 0x06, 0xBB,        // keys: call KM WAIT CHAR
    0xCD, 0x5A, 0xBB,        // call TXT OUTPUT
    0x18, 0xF8, 0x00,        // jr keys
    'M', 'E', 'N', 'U', '\r', '\n', 0};

void DivertToMenu(Z80Registers* regs, void* user) {
  int* diverted = static_cast<int*>(user);
  if (regs->pc != 0xC006 || *diverted) return;
  for (size_t i = 0; i < sizeof kMenuProgram; i++)
    WriteMemory((uint16_t)(0x4000 + i), kMenuProgram[i]);
  regs->pc = 0x4000;
  *diverted = 1;
}

// Without "Ready" the keyboard is not kept from the CPC for the whole run: the wait gives up
// after 10 s of emulated time, or at once on the user's first key; nothing is typed then.
TEST_F(AutoStartRun, WithoutReadyTheKeyboardComesBack) {
  const struct {
    const char* what;
    bool press_early;  // a key while the auto-start still waits
  } cases[] = {{"the wait runs out", false}, {"the user's first key", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartTextCapture();
    int diverted = 0;
    InstructionHook* divert = AddInstructionHook(DivertToMenu, &diverted);
    // Paced at the real speed, the early key lands long before 10 s of emulated time.
    OrvaneSetLockSpeed(c.press_early ? 1 : 0);
    uint32_t opened_at = 0;
    Run("RUN\"GAME", [&] {
      ASSERT_TRUE(WaitForText("MENU\r\n", 20000)) << CapturedText();
      const size_t from = CapturedText().size();
      if (c.press_early) {
        Sleep(1000);  // the firmware takes keys only a moment after its start (paced: 1 s)
        TapScan(16, 100);  // Q
        ASSERT_TRUE(WaitForText("q", 10000, from)) << CapturedText().substr(from);
        opened_at = GetCycleCounter();
        EXPECT_FALSE(AutoTypingActive());
      } else {
        ASSERT_TRUE(WaitUntil([] { return !AutoTypingActive(); }, 60000));
        opened_at = GetCycleCounter();
        TypeText("q", 3, 3);
        EXPECT_TRUE(WaitForText("q", 10000, from)) << CapturedText().substr(from);
      }
      WaitHostFrames(20);
      EXPECT_EQ(CapturedText().find("RUN"), std::string::npos) << CapturedText();
      Capture shot;
      if (CaptureClientArea(FindEmulatorWindow(), &shot))
        SaveBmp(shot, TestBinDir() + (c.press_early ? "/autostart_key.bmp"
                                                    : "/autostart_wait.bmp"));
    });
    OrvaneSetLockSpeed(0);
    RemoveInstructionHook(&divert);
    EXPECT_EQ(diverted, 1);
    if (c.press_early)
      EXPECT_LT(opened_at, 10000000u);
    else
      EXPECT_GE(opened_at, 10000000u);
  }
}

TEST_F(AutoStartRun, AnUnechoedCharacterHoldsTheTypingOnlyForAWhile) {
  Run("~PRINT 5", [] {
    ASSERT_TRUE(WaitForText("\r\n 5 \r\n", 30000)) << CapturedText();
  });
}

TEST_F(AutoStartRun, ASnaNameOfAMissingFileIsTyped) {
  Run("GONE.sna", [] {
    // Typed and run as a line of BASIC, which it is not.
    EXPECT_TRUE(WaitForText("Syntax error", 20000)) << CapturedText();
    EXPECT_EQ(TypedEchoes("GONE.sna\r").size(), 9u) << EchoedText();
  });
}

TEST_F(AutoStartRun, ASnapshotLoadsAtTheFirstInstruction) {
  const std::string sna = FullPath(TestBinDir() + "/autostart_ready.sna");
  DeleteFileA(sna.c_str());
  // A snapshot of a machine at "Ready" with a marker in its memory.
  struct Saver {
    std::string path;
    std::atomic<int> state{0};  // 1: save on the next frame, 2: saved
  } saver;
  saver.path = sna;
  HostSetFrameHook([](void* user) {
    Saver* s = static_cast<Saver*>(user);
    if (s->state != 1) return;
    WriteMemory(0x8000, 0xA5);
    SaveSnapshotFile(s->path.c_str());
    s->state = 2;
  }, &saver);
  Run("PRINT 1", [&] {
    ASSERT_TRUE(WaitForText("\r\n 1 \r\n", 20000)) << CapturedText();
    saver.state = 1;
    const DWORD end = GetTickCount() + 5000;
    while (saver.state != 2 && (LONG)(GetTickCount() - end) < 0) Sleep(10);
  });
  HostSetFrameHook(nullptr, nullptr);
  ASSERT_EQ(saver.state, 2);
  StartTextCapture();
  uint8_t marker = 0;
  Run(sna.c_str(), [&] {
    ASSERT_TRUE(WaitUntil([] {
      return strcmp(MediaFile(MEDIA_SNAPSHOT), "autostart_ready.sna") == 0;
    }, 10000));
    WaitHostFrames(5);
    marker = ReadBaseRam(0x8000);
  });
  EXPECT_EQ(marker, 0xA5);
  // The snapshot replaced the machine before its ROM could print the banner.
  EXPECT_EQ(CapturedText().find("BASIC"), std::string::npos) << CapturedText();
}

TEST_F(AutoStartRun, ClosingTheWindowWhileTypingEndsCleanly) {
  const DWORD took = Run("PRINT\"ABCDEFGHIJKLMNOPQRSTUVWXYZ", [] {
    ASSERT_TRUE(WaitUntil([] { return EchoedText().find("PRI") != std::string::npos; }, 20000))
        << EchoedText();
  });
  EXPECT_LT(took, 5000u);
  EXPECT_FALSE(AutoTypingActive());
}

}  // namespace
