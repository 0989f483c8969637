// The debugger on a 6128 with its real ROMs: a breakpoint on TXT OUTPUT (&BB5A) stops a BASIC
// program before each character it prints; the test acts as the host's debugger windows in the
// pump that the stopped machine runs (look at the disassembly, Go, Step Into, Run To the
// caller), then lets BASIC finish, searches the program's text in memory and saves the address
// space; and closing the window while the machine is stopped ends the emulation loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cpc_boot_fixture.h"
#include "debugger.h"
#include "expression.h"
#include "z80.h"

namespace {

int g_state_calls = 0;
int g_breakpoint_calls = 0;
void CountState(void) { g_state_calls++; }
void CountBreakpoint(void) { g_breakpoint_calls++; }

int Register(int index) { return Z80GetRegister(index); }

// What the test's stand-in for the debugger windows saw and did.
struct Windows {
  CpcTyping* typing = nullptr;
  bool armed = false;
  int stopped_pumps = 0;
  bool gave_up = false;
  std::string stops;              // A at each stop at &BB5A
  int first_stop_breakpoint_calls = -1, first_stop_state_calls = -1;
  std::string first_stop_line;    // the disassembly view's line at PC
  int caller = -1;                // the return address read at SP at the stop before the step
  bool stepped = false;
  int pc_after_step = -1, state_calls_after_step = -1;
  size_t text_after_step = 0;
  bool ran_to = false;
  int caller_stops = 0;
  std::string unexpected;
  bool finished = false;  // Ready after the program's output
};

std::string DisasmLineAt(int address) {
  DisasmView* v = DisasmViewNew();
  v->lines = 3;
  v->width = 60;
  DisasmShowAddress(v, address);
  DisasmBeginLines(v);
  std::string line = DisasmNextLine(v);
  std::free(v);
  return line;
}

int ActWhileStopped(void* user) {
  Windows& w = *static_cast<Windows*>(user);
  const int state = GetDebugRunState();
  if (state != DEBUG_STOPPED && state != DEBUG_AT_BREAKPOINT) {
    // A frame's end.  The line editor's echo does not pass &BB5A; the breakpoint is set once
    // the program line has been entered, before run is typed.
    if (!w.armed && w.typing->next == 1 && w.typing->typing == "run\r") {
      AddBreakpoint(0xBB5A);
      w.armed = true;
    }
    // BASIC is ready again faster than the typing helper's final wait can see: quit here.
    if (w.stops.size() >= 6 && !w.finished &&
        w.typing->text.find("Ready", w.typing->text.rfind("ORVANE")) != std::string::npos) {
      w.finished = true;
      TestHostQuitAfterFrames(TestHostGetStats()->pace_calls);
    }
    return 0;
  }
  const int pc = Register(Z80_REG_PC);
  if (++w.stopped_pumps > 100) {  // something went wrong: let BASIC finish
    w.gave_up = true;
    RemoveBreakpoint(0xBB5A);
    SetDebugRunState(DEBUG_RUNNING);
    return 0;
  }
  if (state == DEBUG_AT_BREAKPOINT && pc == 0xBB5A) {
    w.stops += static_cast<char>(Register(Z80_REG_AF) >> 8);
    if (w.stops.size() == 1) {
      w.first_stop_breakpoint_calls = g_breakpoint_calls;
      w.first_stop_state_calls = g_state_calls;
      w.first_stop_line = DisasmLineAt(pc);
    }
    if (w.stops.back() == 'V' && !w.stepped) {
      w.caller = ReadMemoryBytes(Register(Z80_REG_SP), 2);
      w.stepped = true;
      w.text_after_step = w.typing->text.size();
      SetDebugRunState(DEBUG_SINGLE_STEP);
      return 0;
    }
    const std::string& s = w.stops;
    if (s.size() >= 6 && s.compare(s.size() - 6, 6, "ORVANE") == 0) RemoveBreakpoint(0xBB5A);
    SetDebugRunState(DEBUG_RUNNING);
    return 0;
  }
  if (state == DEBUG_STOPPED && w.stepped && !w.ran_to) {
    w.pc_after_step = pc;
    w.state_calls_after_step = g_state_calls;
    w.text_after_step = w.typing->text.size() - w.text_after_step;
    w.ran_to = true;
    DebugRunTo(w.caller);
    return 0;
  }
  if (state == DEBUG_AT_BREAKPOINT && w.ran_to && pc == w.caller) {
    w.caller_stops++;
    SetDebugRunState(DEBUG_RUNNING);
    return 0;
  }
  w.unexpected += "stop at " + std::to_string(pc) + " ";
  SetDebugRunState(DEBUG_RUNNING);
  return 0;
}

class DebuggerBoot : public CpcBootTest {
 protected:
  void SetUp() override {
    g_state_calls = g_breakpoint_calls = 0;
    SetDebuggerStateCallback(CountState);
    SetBreakpointCallback(CountBreakpoint);
    CpcBootTest::SetUp();
  }
  void TearDown() override {
    TestHostOnPump(nullptr, nullptr);
    CpcBootTest::TearDown();
    SetDebuggerStateCallback(nullptr);
    SetBreakpointCallback(nullptr);
  }
};

TEST_F(DebuggerBoot, BreakpointOnTextOutputStopsEachCharacter) {
  Windows w;
  w.typing = typing;
  TestHostOnPump(ActWhileStopped, &w);
  // Letters are typed unshifted: BASIC upper-cases the text it prints.
  typing->steps = {{"Ready", "10 print upper$(\"orvane\")\rrun\r"}};
  TestHostQuitAfterFrames(TestHostGetStats()->pace_calls + 2500);
  RunEmulationLoop(1);
  ASSERT_TRUE(w.finished) << "printed: " << typing->text;
  EXPECT_FALSE(w.gave_up);
  EXPECT_EQ(w.unexpected, "");

  // Each stop had the next character in A: the line break that follows RUN, then ORVANE.
  const size_t at = w.stops.find("ORVANE");
  ASSERT_NE(at, std::string::npos) << w.stops;
  EXPECT_EQ(w.stops.substr(at), "ORVANE");
  EXPECT_EQ(w.stops.substr(0, at).find_first_not_of("\r\n"), std::string::npos);
  EXPECT_EQ(w.first_stop_breakpoint_calls, 1);
  EXPECT_EQ(w.first_stop_state_calls, 0);
  EXPECT_EQ(w.first_stop_line.substr(0, 9), "bb5a:  *>") << w.first_stop_line;

  // Step Into ran exactly the instruction at &BB5A (its character reached the hook once),
  // stopped without the state routine; Run To the caller stopped there once, then was
  // forgotten (the caller is reached again for each later character).
  EXPECT_NE(w.pc_after_step, 0xBB5A);
  EXPECT_EQ(w.state_calls_after_step, 0);
  EXPECT_EQ(w.text_after_step, 1u);
  EXPECT_EQ(w.caller_stops, 1);
  EXPECT_EQ(g_state_calls, 1);  // Run To from the stopped state
  EXPECT_EQ(g_breakpoint_calls, static_cast<int>(w.stops.size()) + 1);

  // Without the breakpoint BASIC went on to Ready; the hook saw every character once.
  std::string flat;
  for (char c : typing->text)
    if (c != '\r' && c != '\n') flat += c;
  EXPECT_EQ(flat.substr(flat.size() - 16), "ReadyORVANEReady") << typing->text;
  EXPECT_EQ(flat.find("ORVANE"), flat.rfind("ORVANE"));

  // The program's text in memory, found with a wildcard, wherever a scan of the address space
  // finds it; the next search goes on behind it.
  std::vector<uint8_t> space(0x10000);
  CopyAddressSpace(space.data());
  std::vector<int> matches;
  const std::string word = "ORVANE";
  for (int a = 0; a < 0x10000; a++) {
    int k = 0;
    while (k < 6 && (k == 1 || space[static_cast<size_t>((a + k) & 0xFFFF)] == word[k])) k++;
    if (k == 6) matches.push_back(a);
  }
  ASSERT_FALSE(matches.empty());
  MemorySearch search{-1, nullptr, nullptr, 0};
  ParseSearchPattern("#4F ?? #56,#41 #4E #45", &search.length, &search.values, &search.masks);
  ASSERT_EQ(search.length, 6);
  MemDumpView* view = MemDumpViewNew();
  view->width = 41;
  view->rows = 8;
  MemDumpResize(view);
  const int found = SearchMemory(view, &search);
  EXPECT_EQ(found, matches[0]);
  EXPECT_EQ(ReadMemoryBytes(found, 4), 'O' | 'R' << 8 | 'V' << 16 | 'A' << 24);
  // The dump's line holding the find: address, eight bytes, eight characters.
  const int line_address = found - found % 8;
  EXPECT_EQ(view->top, line_address);
  EXPECT_EQ(view->row, 0);
  EXPECT_EQ(view->column, found % 8);
  char expected[64];
  int n = std::snprintf(expected, sizeof expected, "%04x:  ", line_address);
  for (int k = 0; k < 8; k++) n += std::snprintf(expected + n, sizeof expected - static_cast<size_t>(n), "%02x ", space[static_cast<size_t>(line_address + k)]);
  n += std::snprintf(expected + n, sizeof expected - static_cast<size_t>(n), "  ");
  for (int k = 0; k < 8; k++) {
    const uint8_t b = space[static_cast<size_t>(line_address + k)];
    expected[n++] = (b < 21 || b > 127) ? '.' : static_cast<char>(b);
  }
  expected[n] = 0;
  EXPECT_STREQ(MemDumpLineText(view, 0), expected);
  // The character field (from column 33) shows the word from the found column on.
  const std::string shown = std::string(MemDumpLineText(view, 0)).substr(33 + found % 8);
  EXPECT_EQ(shown, word.substr(0, shown.size()));
  const int next = SearchMemory(view, &search);
  EXPECT_EQ(next, matches.size() > 1 ? matches[1] : matches[0]);
  MemDumpViewFree(view);

  SaveMemoryDump("dump.bin");
  const std::vector<uint8_t>* saved = TestHostGetFile("dump.bin");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(*saved, space);
}

// The stand-in for the main window: arms the breakpoint once BASIC is ready, and is closed at
// the first stop.
struct ClosingWindow {
  CpcTyping* typing = nullptr;
  bool armed = false;
  int stopped_pumps = 0;
  char stopped_on = 0;
};

int CloseAtTheStop(void* user) {
  ClosingWindow& w = *static_cast<ClosingWindow*>(user);
  const int state = GetDebugRunState();
  if (state == DEBUG_RUNNING && !w.armed && w.typing->text.find("Ready") != std::string::npos) {
    AddBreakpoint(0xBB5A);
    w.armed = true;
  }
  if (state != DEBUG_AT_BREAKPOINT) return 0;
  w.stopped_on = static_cast<char>(Register(Z80_REG_AF) >> 8);
  if (++w.stopped_pumps > 1000) {  // the quit was lost: free the machine so the test ends
    RemoveBreakpoint(0xBB5A);
    SetDebugRunState(DEBUG_RUNNING);
    return 0;
  }
  return 1;
}

TEST_F(DebuggerBoot, ClosingTheWindowWhileStoppedEndsTheRun) {
  ClosingWindow w;
  w.typing = typing;
  TestHostOnPump(CloseAtTheStop, &w);
  typing->steps = {{"Ready", "print 1\r"}};
  typing->final_wait = "never printed";
  const int bound = TestHostGetStats()->pace_calls + 1000;
  TestHostQuitAfterFrames(bound);
  RunEmulationLoop(1);
  EXPECT_EQ(w.stopped_pumps, 1);
  EXPECT_NE(std::string("\r\n 1").find(w.stopped_on), std::string::npos);  // what PRINT 1 prints first
  EXPECT_LT(TestHostGetStats()->pace_calls, bound);
  EXPECT_EQ(g_breakpoint_calls, 1);
  EXPECT_EQ(g_state_calls, 0);
}

}  // namespace
