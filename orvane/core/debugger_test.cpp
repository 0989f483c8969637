// The debugger's back end on a machine with made-up ROMs and small programs in RAM: run
// control (state routine, breakpoints and their resume, single steps, run-to, closing the
// window while stopped), memory access and dumps, and the view models' exact lines, moves and
// edits, down to windows too small to show anything.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core.h"
#include "debugger.h"
#include "devices.h"
#include "memory.h"
#include "testhost.h"
#include "z80.h"

namespace {

int g_state_calls = 0;
int g_breakpoint_calls = 0;
void CountState(void) { g_state_calls++; }
void CountBreakpoint(void) { g_breakpoint_calls++; }

class Debugger : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostReset();
    TestHostServeDummyRoms();
    g_state_calls = g_breakpoint_calls = 0;
    SetDebuggerStateCallback(CountState);
    SetBreakpointCallback(CountBreakpoint);
    ASSERT_EQ(CoreInit(), 1);
    ASSERT_EQ(GetDebugRunState(), DEBUG_RUNNING);
  }
  void TearDown() override {
    TestHostOnPump(nullptr, nullptr);
    CoreShutdown();
    SetDebuggerStateCallback(nullptr);
    SetBreakpointCallback(nullptr);
  }
  static void Put(int at, const std::vector<uint8_t>& bytes) {
    for (size_t k = 0; k < bytes.size(); k++)
      WriteMemory(static_cast<uint16_t>(at + static_cast<int>(k)), bytes[k]);
  }
  static int Pc() { return Z80GetRegister(Z80_REG_PC); }
};

// ---- Run control ----------------------------------------------------------------------------

TEST_F(Debugger, StateRoutineRunsOnEnteringAndLeavingTheStop) {
  SetDebugRunState(DEBUG_SINGLE_STEP);
  EXPECT_EQ(g_state_calls, 0);
  SetDebugRunState(DEBUG_STOPPED);
  EXPECT_EQ(g_state_calls, 1);
  SetDebugRunState(DEBUG_STOPPED);  // leaving and entering again
  EXPECT_EQ(g_state_calls, 3);
  SetDebugRunState(DEBUG_RUNNING);
  EXPECT_EQ(g_state_calls, 4);
  DebugRunTo(0x4000);
  EXPECT_EQ(g_state_calls, 4);
  EXPECT_EQ(GetDebugRunState(), DEBUG_RUNNING);
}

TEST_F(Debugger, BreakpointList) {
  AddBreakpoint(0x4000);
  AddBreakpoint(0x14000);  // the low 16 bits: already there
  AddBreakpoint(0x4001);
  EXPECT_TRUE(IsBreakpoint(0x4000));
  EXPECT_TRUE(IsBreakpoint(0x4001));
  RemoveBreakpoint(0x4000);
  EXPECT_FALSE(IsBreakpoint(0x4000));  // no second copy behind it
  EXPECT_TRUE(IsBreakpoint(0x4001));
  RemoveBreakpoint(0x9999);
  // A new run starts with no breakpoints.
  DebuggerInit();
  EXPECT_FALSE(IsBreakpoint(0x4001));
}

// NOP NOP NOP JR -5 at #4000: a loop over #4000-#4004.
void PutLoop() {
  const uint8_t loop[] = {0x00, 0x00, 0x00, 0x18, 0xFB};
  for (int k = 0; k < 5; k++) WriteMemory(static_cast<uint16_t>(0x4000 + k), loop[k]);
  Z80SetRegister(Z80_REG_PC, 0x4000);
}

TEST_F(Debugger, BreakpointStopsAndResumes) {
  PutLoop();
  AddBreakpoint(0x4001);
  EXPECT_GT(DebugStep(), 0);  // the NOP at #4000
  EXPECT_EQ(Pc(), 0x4001);
  EXPECT_EQ(DebugStep(), 0);  // the breakpoint: nothing executed
  EXPECT_EQ(GetDebugRunState(), DEBUG_AT_BREAKPOINT);
  EXPECT_EQ(g_breakpoint_calls, 1);
  EXPECT_EQ(g_state_calls, 0);
  const int pumps = TestHostGetStats()->pump_calls;
  EXPECT_EQ(DebugStep(), 0);  // held: the host's messages are pumped
  EXPECT_EQ(TestHostGetStats()->pump_calls, pumps + 1);
  EXPECT_EQ(Pc(), 0x4001);

  // Go: the instruction at the breakpoint runs once, the breakpoint stays and stops the next
  // round of the loop.
  SetDebugRunState(DEBUG_RUNNING);
  EXPECT_GT(DebugStep(), 0);
  EXPECT_EQ(Pc(), 0x4002);
  EXPECT_TRUE(IsBreakpoint(0x4001));
  int steps = 0;
  while (DebugStep() > 0 && steps < 10) steps++;
  EXPECT_EQ(steps, 3);  // #4002, the JR, #4000
  EXPECT_EQ(Pc(), 0x4001);
  EXPECT_EQ(g_breakpoint_calls, 2);

  // Step Into from the breakpoint: exactly one instruction, then stopped without the state
  // routine.
  SetDebugRunState(DEBUG_SINGLE_STEP);
  EXPECT_GT(DebugStep(), 0);
  EXPECT_EQ(Pc(), 0x4002);
  EXPECT_EQ(GetDebugRunState(), DEBUG_STOPPED);
  EXPECT_EQ(g_state_calls, 0);
  EXPECT_EQ(DebugStep(), 0);
  EXPECT_EQ(Pc(), 0x4002);
}

TEST_F(Debugger, RunToIsForgottenOnceReached) {
  PutLoop();
  DebugRunTo(0x4003);
  int steps = 0;
  while (DebugStep() > 0 && steps < 10) steps++;
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(Pc(), 0x4003);
  EXPECT_EQ(GetDebugRunState(), DEBUG_AT_BREAKPOINT);
  EXPECT_EQ(g_breakpoint_calls, 1);
  SetDebugRunState(DEBUG_RUNNING);
  for (int k = 0; k < 20; k++) EXPECT_GT(DebugStep(), 0) << "step " << k;
  EXPECT_EQ(g_breakpoint_calls, 1);
}

// The host's pump while the machine is held: the window is closed after a few pumps.  Should
// the quit be lost, the routine gives up after many more pumps, so the test ends and fails.
struct ClosingWindow {
  int pumps_stopped = 0;
  int gave_up = 0;
};

int CloseWhileStopped(void* user) {
  ClosingWindow* w = static_cast<ClosingWindow*>(user);
  if (GetDebugRunState() != DEBUG_AT_BREAKPOINT && GetDebugRunState() != DEBUG_STOPPED) return 0;
  if (++w->pumps_stopped == 3) return 1;
  if (w->pumps_stopped > 10000) {
    w->gave_up = 1;
    RemoveBreakpoint(0x4001);
    SetDebugRunState(DEBUG_RUNNING);
    TestHostQuitAfterFrames(TestHostGetStats()->pace_calls);
  }
  return 0;
}

TEST_F(Debugger, ClosingTheWindowWhileStoppedEndsTheLoop) {
  PutLoop();
  AddBreakpoint(0x4001);
  ClosingWindow w;
  TestHostOnPump(CloseWhileStopped, &w);
  RunEmulationLoop(1);
  EXPECT_EQ(w.gave_up, 0);
  EXPECT_EQ(w.pumps_stopped, 3);
  EXPECT_EQ(g_breakpoint_calls, 1);  // the loop ran on to the frame's end without stopping
  EXPECT_EQ(g_state_calls, 0);
  EXPECT_EQ(GetDebugRunState(), DEBUG_RUNNING);
  EXPECT_EQ(TestHostGetStats()->pace_calls, 1);
}

// ---- Memory ---------------------------------------------------------------------------------

TEST_F(Debugger, MemoryBytesAndDump) {
  WriteMemoryBytes(0x4FFE, 0x44332211, 4);
  EXPECT_EQ(ReadMemory(0x4FFE), 0x11);
  EXPECT_EQ(ReadMemory(0x5001), 0x44);
  EXPECT_EQ(ReadMemoryBytes(0x4FFE, 1), 0x11);
  EXPECT_EQ(ReadMemoryBytes(0x4FFE, 2), 0x2211);
  EXPECT_EQ(ReadMemoryBytes(0x4FFE, 4), 0x44332211);
  WriteMemoryBytes(0x5000, 0xABCD, 1);
  EXPECT_EQ(ReadMemoryBytes(0x4FFE, 4), 0x44CD2211);

  std::vector<uint8_t> space(0x10000);
  CopyAddressSpace(space.data());
  EXPECT_EQ(space[0x4FFF], 0x22);
  EXPECT_EQ(space[0x0000], ReadMemory(0x0000));  // the lower ROM, as the Z80 reads it
  EXPECT_EQ(space[0xFFFF], ReadMemory(0xFFFF));
  EXPECT_EQ(SaveMemoryDump("memory.bin"), 1);
  const std::vector<uint8_t>* saved = TestHostGetFile("memory.bin");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(*saved, space);
  // A full drive and a locked file: the answer says so, an older dump stays as it was.
  TestHostLimitWrites(0x8000);
  EXPECT_EQ(SaveMemoryDump("memory.bin"), 0);
  EXPECT_EQ(*TestHostGetFile("memory.bin"), space);
  TestHostLimitWrites(-1);
  TestHostFailFileOpen(true);
  EXPECT_EQ(SaveMemoryDump("locked.bin"), 0);
  EXPECT_EQ(TestHostGetFile("locked.bin"), nullptr);
}

TEST_F(Debugger, FlagsAndHex) {
  const struct {
    int f;
    const char* text;
  } flags[] = {{0xC5, "NZ---P-C"}, {0xFF, "NZ1H2PSC"}, {0x00, "--------"}, {0x38, "--1H2---"}};
  for (const auto& c : flags) {
    Z80SetRegister(Z80_REG_AF, 0x1200 | c.f);
    EXPECT_STREQ(FlagsText(), c.text);
  }
  const struct {
    const char* text;
    int ok;
    uint32_t value;
  } hex[] = {{"", 1, 0}, {"1aF", 1, 0x1AF}, {"123456789", 1, 0x23456789}, {"12G", 0, 7},
             {" 1", 0, 7}, {"-1", 0, 7}};
  for (const auto& c : hex) {
    uint32_t v = 7;
    EXPECT_EQ(ParseHex(c.text, &v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

// ---- Memory-dump view ---------------------------------------------------------------------

struct DumpView {
  MemDumpView* v = MemDumpViewNew();
  DumpView(int width, int rows, int top) {
    v->width = width;
    v->rows = rows;
    v->top = top;
    MemDumpResize(v);
  }
  ~DumpView() { MemDumpViewFree(v); }
};

TEST_F(Debugger, DumpLines) {
  Put(0x4000, {'O', 'R', 'V', 'A', 'N', 'E', 0x14, 0x15, 0x20, 0x7F, 0x80, 0xFF});
  DumpView d(41, 4, 0x4000);
  EXPECT_EQ(d.v->items, 8);
  EXPECT_STREQ(MemDumpLineText(d.v, 0), "4000:  4f 52 56 41 4e 45 14 15   ORVANE.\x15");
  EXPECT_STREQ(MemDumpLineText(d.v, 1), "4008:  20 7f 80 ff 00 00 00 00    \x7f......");
  MemDumpToggleWords(d.v);
  EXPECT_EQ(d.v->items, 5);
  EXPECT_STREQ(MemDumpLineText(d.v, 0), "4000:  524f  4156  454e  1514  7f20  ");
  EXPECT_STREQ(MemDumpLineText(d.v, 1), "400a:  ff80  0000  0000  0000  0000  ");
  // The top is kept unwrapped and shown modulo 64 KB.
  MemDumpSetAddress(d.v, 0x10000 + 0x4000);
  EXPECT_STREQ(MemDumpLineText(d.v, 0), "4000:  524f  4156  454e  1514  7f20  ");
  MemDumpSetAddress(d.v, -2);
  EXPECT_EQ(std::string(MemDumpLineText(d.v, 0)).substr(0, 7), "fffe:  ");
}

TEST_F(Debugger, DumpTypingAddressScrollsAndMovesDown) {
  DumpView d(41, 4, 0x4000);
  MemDumpCursorDown(d.v);  // row 1
  for (char c : std::string("C000")) MemDumpKeyChar(d.v, c);
  EXPECT_EQ(d.v->row, 2);
  EXPECT_EQ(d.v->editing, 0);
  EXPECT_EQ(std::string(MemDumpLineText(d.v, 1)).substr(0, 7), "c000:  ");
  EXPECT_EQ(d.v->caret_column, 0);
  EXPECT_EQ(d.v->caret_row, 2);
  MemDumpKeyChar(d.v, 'x');  // no hexadecimal digit: ignored
  EXPECT_EQ(d.v->digits, 0);
}

TEST_F(Debugger, DumpEditsData) {
  Put(0x4000, {0, 0, 0, 0});
  DumpView d(41, 4, 0x4000);
  MemDumpNextField(d.v);  // hexadecimal data
  MemDumpKeyChar(d.v, '3');
  EXPECT_EQ(d.v->editing, 1);
  EXPECT_EQ(d.v->caret_column, 8);  // (gap 1 + 2 digits) x column 0 + 1 digit + 7
  MemDumpKeyChar(d.v, 'e');
  EXPECT_EQ(ReadMemory(0x4000), 0x3E);
  EXPECT_EQ(d.v->column, 1);
  EXPECT_EQ(d.v->caret_column, 10);
  // A pending digit is committed by a cursor move.
  MemDumpKeyChar(d.v, '7');
  MemDumpCursorDown(d.v);
  EXPECT_EQ(ReadMemory(0x4001), 0x07);
  EXPECT_EQ(d.v->row, 1);
  EXPECT_EQ(d.v->column, 2);

  MemDumpNextField(d.v);  // characters: only codes with bit 5 set and bit 7 clear
  MemDumpClick(d.v, 3 * 8 + 9, 0);
  EXPECT_EQ(d.v->field, 2);
  EXPECT_EQ(d.v->column, 0);
  MemDumpKeyChar(d.v, 'A');
  EXPECT_EQ(ReadMemory(0x4000), 0x3E);
  EXPECT_EQ(d.v->column, 0);
  MemDumpKeyChar(d.v, 'a');
  EXPECT_EQ(ReadMemory(0x4000), 97);
  EXPECT_EQ(d.v->column, 1);
  EXPECT_EQ(d.v->caret_column, 3 * 8 + 1 + 9);

  MemDumpToggleWords(d.v);
  MemDumpClick(d.v, 7, 0);
  EXPECT_EQ(d.v->field, 1);
  for (char c : std::string("1234")) MemDumpKeyChar(d.v, c);
  EXPECT_EQ(ReadMemoryBytes(0x4000, 2), 0x1234);
}

TEST_F(Debugger, DumpCursorMoves) {
  DumpView d(41, 4, 0x4000);
  MemDumpNextField(d.v);
  MemDumpCursorLeft(d.v);  // before the first item: last item of the line above
  EXPECT_EQ(d.v->column, 7);
  EXPECT_EQ(d.v->row, 0);
  EXPECT_EQ(d.v->top, 0x4000 - 8);
  MemDumpCursorRight(d.v);  // past the last item: first of the next line
  EXPECT_EQ(d.v->column, 0);
  EXPECT_EQ(d.v->row, 1);
  for (int k = 0; k < 3; k++) MemDumpCursorDown(d.v);
  EXPECT_EQ(d.v->row, 3);
  EXPECT_EQ(d.v->top, 0x4000);
  MemDumpPageDown(d.v);
  EXPECT_EQ(d.v->top, 0x4020);
  MemDumpPageUp(d.v);
  MemDumpPageUp(d.v);
  EXPECT_EQ(d.v->top, 0x3FE0);
  // Clicks: the address field, a data item, and columns kept below the items per line.
  MemDumpClick(d.v, 2, 1);
  EXPECT_EQ(d.v->field, 0);
  EXPECT_EQ(d.v->row, 1);
  MemDumpClick(d.v, 7 + 3 * 5 + 1, 2);
  EXPECT_EQ(d.v->field, 1);
  EXPECT_EQ(d.v->column, 5);
  MemDumpClick(d.v, 40, 0);
  EXPECT_EQ(d.v->field, 2);
  EXPECT_EQ(d.v->column, 7);
}

TEST_F(Debugger, SearchFindsAndGoesOnBehindTheFind) {
  Put(0x5000, {0x3E, 0x3E, 0x3E, 0xC9});
  Put(0x6003, {0x3E, 0x01, 0xC9});
  DumpView d(41, 4, 0x4000);
  const uint8_t values[] = {0x3E, 0x3E, 0xC9};
  const uint8_t masks[] = {0xFF, 0xFF, 0xFF};
  MemorySearch s{-1, values, masks, 3};
  EXPECT_EQ(SearchMemory(d.v, &s), 0x5001);
  EXPECT_EQ(d.v->top, 0x5000);
  EXPECT_EQ(d.v->row, 0);
  EXPECT_EQ(d.v->column, 1);
  // A wildcard in the middle: the next search starts behind the last find.
  const uint8_t wild[] = {0xFF, 0x00, 0xFF};
  s.masks = wild;
  EXPECT_EQ(SearchMemory(d.v, &s), 0x6003);
  EXPECT_EQ(d.v->top, 0x6000);
  EXPECT_EQ(d.v->column, 3);
  // Nothing matches: -1, and the next search starts at the view's top again.
  const uint8_t none[] = {0xA5, 0x5A, 0xA5, 0x5A, 0xA5};
  const uint8_t all[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  MemorySearch missing{-1, none, all, 5};
  EXPECT_EQ(SearchMemory(d.v, &missing), -1);
  EXPECT_EQ(missing.found, -1);
  MemorySearch empty{-1, values, masks, 0};
  EXPECT_EQ(SearchMemory(d.v, &empty), -1);
}

// A window too small for one item shows no items, moves nothing out of bounds and divides by
// nothing.
TEST_F(Debugger, DumpOfNoSize) {
  Put(0x4000, {0x3E, 0x3E, 0xC9});
  for (int width : {0, 5, 8, 12}) {
    for (int words : {0, 1}) {
      DumpView d(width, width ? 3 : 0, 0x4000);
      if (words) MemDumpToggleWords(d.v);
      EXPECT_EQ(d.v->items, 0) << width;
      EXPECT_STREQ(MemDumpLineText(d.v, 0), "") << width;
      EXPECT_STREQ(MemDumpLineText(d.v, 2), "") << width;
      MemDumpShowAddress(d.v, 0x1234);
      const uint8_t values[] = {0x3E, 0xC9};
      const uint8_t masks[] = {0xFF, 0xFF};
      MemorySearch s{-1, values, masks, 2};
      EXPECT_EQ(SearchMemory(d.v, &s), 0x4001);
      MemDumpCursorUp(d.v);
      MemDumpCursorDown(d.v);
      MemDumpCursorLeft(d.v);
      MemDumpCursorRight(d.v);
      MemDumpPageDown(d.v);
      MemDumpClick(d.v, 30, 5);
      MemDumpNextField(d.v);
      MemDumpKeyChar(d.v, 'a');
      EXPECT_GE(d.v->row, 0);
      EXPECT_EQ(d.v->column, 0);
    }
  }
  // The narrowest windows that hold one item fill their lines exactly.
  DumpView bytes(13, 1, 0x4000);
  EXPECT_STREQ(MemDumpLineText(bytes.v, 0), "4000:  3e   >");
  DumpView words(13, 1, 0x4000);
  MemDumpToggleWords(words.v);
  EXPECT_STREQ(MemDumpLineText(words.v, 0), "4000:  3e3e  ");
}

// ---- Disassembly view ---------------------------------------------------------------------

struct CodeView {
  DisasmView* v = DisasmViewNew();
  CodeView(int lines, int top) {
    v->lines = lines;
    v->width = 60;
    v->top = top;
  }
  ~CodeView() { std::free(v); }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    DisasmBeginLines(v);
    for (int k = 0; k < v->lines; k++) out.push_back(DisasmNextLine(v));
    return out;
  }
};

TEST_F(Debugger, DisasmMovesAndScrolls) {
  for (int a = 0x4F00; a < 0x5100; a++) WriteMemory(static_cast<uint16_t>(a), 0x00);
  Put(0x5000, {0x21, 0x34, 0x12});  // LD HL,#1234 then NOPs
  CodeView c(10, 0x5000);
  for (int k = 0; k < 8; k++) DisasmCursorDown(c.v);
  EXPECT_EQ(c.v->row, 8);
  DisasmCursorDown(c.v);
  EXPECT_EQ(c.v->row, 9);
  EXPECT_EQ(c.v->selected, 9);
  EXPECT_EQ(c.v->top, 0x5000);
  DisasmCursorDown(c.v);  // scrolls by one instruction (three bytes)
  EXPECT_EQ(c.v->row, 9);
  EXPECT_EQ(c.v->top, 0x5003);
  EXPECT_EQ(DisasmCursorAddress(c.v), 0x500C);
  DisasmSetCursorRow(c.v, 0, 0);
  DisasmCursorUp(c.v);  // one line back
  EXPECT_EQ(c.v->row, 0);
  EXPECT_EQ(c.v->top, 0x5000);
  DisasmCursorUp(c.v);
  EXPECT_EQ(c.v->top, 0x4FFF);
  DisasmPageDown(c.v);  // NOP, LD HL and eight NOPs
  EXPECT_EQ(c.v->top, 0x500B);
  // Ten instructions ending at the old top, the nearest start first: from inside the LD HL
  // (its operand bytes read as INC (HL) and LD (DE),A).
  DisasmPageUp(c.v);
  EXPECT_EQ(c.v->top, 0x5001);
  // Showing an address that is in view changes nothing; one that is not becomes the top.
  DisasmShowAddress(c.v, 0x500A);
  EXPECT_EQ(c.v->top, 0x5001);
  DisasmShowAddress(c.v, 0x500B);
  EXPECT_EQ(c.v->top, 0x500B);
  c.v->lines = 4;
  c.v->row = 9;
  DisasmClampCursor(c.v);
  EXPECT_EQ(c.v->row, 3);
}

TEST_F(Debugger, DisasmLines) {
  Put(0x5000, {0x21, 0x4F, 0x52, 0x00, 0xDD, 0xCB, 0x05, 0xC6});
  Z80SetRegister(Z80_REG_PC, 0x5003);
  AddBreakpoint(0x5000);
  AddBreakpoint(0x5003);
  CodeView c(3, 0x5000);
  EXPECT_EQ(c.Lines(), (std::vector<std::string>{
                           "5000:  * LD HL,#524F", "5003:  *>NOP", "5004:    SET 0,(IX+#05)"}));
  DisasmToggleBytes(c.v);
  EXPECT_EQ(c.Lines(), (std::vector<std::string>{"5000:  21 4f 52       * LD HL,#524F",
                                                 "5003:  00             *>NOP",
                                                 "5004:  dd cb 05 c6      SET 0,(IX+#05)"}));
  DisasmToggleFlag2(c.v);
  EXPECT_EQ(c.Lines()[0], "5000:  21 4f 52       !OR    * LD HL,#524F");
  DisasmToggleBytes(c.v);
  EXPECT_EQ(c.Lines()[2], "5004:  ....     SET 0,(IX+#05)");
  // The breakpoint command works on the cursor's instruction.
  DisasmToggleFlag2(c.v);
  DisasmSetCursorRow(c.v, 0, 2);
  DisasmToggleBreakpoint(c.v);
  EXPECT_TRUE(IsBreakpoint(0x5004));
  DisasmSetCursorRow(c.v, 0, 0);
  DisasmToggleBreakpoint(c.v);
  EXPECT_FALSE(IsBreakpoint(0x5000));
}

TEST_F(Debugger, DisasmSources) {
  CodeView c(2, 0x5001);
  const char* names[] = {"ASIC DMA Channel 0", "ASIC DMA Channel 1", "ASIC DMA Channel 2", "Z80"};
  EXPECT_STREQ(DisasmSourceName(c.v), "Z80");
  Put(0x5000, {0x31, 0x40, 0x05, 0x70});
  for (const char* name : names) {
    DisasmNextSource(c.v);
    EXPECT_STREQ(DisasmSourceName(c.v), name);
  }
  DisasmNextSource(c.v);
  // DMA lines: even addresses, words from the base RAM, no breakpoints.
  DisasmToggleBreakpoint(c.v);
  EXPECT_FALSE(IsBreakpoint(0x5000));
  EXPECT_FALSE(IsBreakpoint(0x5001));
  DisasmToggleBytes(c.v);
  const int pc = AsicGetDmaAddress(0);
  EXPECT_EQ(c.Lines(), (std::vector<std::string>{
                           std::string("5000:  31 40           ") + (pc == 0x5000 ? ">" : " ") +
                               "LOOP:INT:STOP",
                           std::string("5002:  05 70           ") + (pc == 0x5002 ? ">" : " ") +
                               "PAUSE #0005:REPEAT #0005:LOOP"}));
}

TEST_F(Debugger, DisasmOfNoLines) {
  CodeView c(0, 0x5000);
  DisasmCursorDown(c.v);
  DisasmCursorUp(c.v);
  DisasmPageUp(c.v);
  DisasmPageDown(c.v);
  DisasmClampCursor(c.v);
  DisasmShowAddress(c.v, 0x6000);
  EXPECT_EQ(c.v->row, 0);
  EXPECT_EQ(c.v->top, 0x6000);
}

// ---- Information fields -------------------------------------------------------------------

TEST_F(Debugger, InfoFields) {
  InfoFieldsReset();
  int column = -1, row = -1;
  GetSelectedInfoField(&column, &row);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
  AddInfoField(10, 2, 4);
  AddInfoField(12, 2, 4);  // overlaps the first: the first one hit wins
  AddInfoField(0, 5, 0);
  const struct {
    int x, y, column, row;
  } clicks[] = {{14, 2, 10, 2}, {15, 2, 12, 2}, {9, 2, 12, 2}, {0, 5, 0, 5}, {1, 5, 0, 5},
                {11, 3, 0, 5}, {12, 2, 10, 2}};
  for (const auto& c : clicks) {
    SelectInfoField(c.x, c.y);
    GetSelectedInfoField(&column, &row);
    EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
  }
  InfoFieldsReset();
  SelectInfoField(14, 2);
  GetSelectedInfoField(&column, &row);
  EXPECT_EQ(column, 10);  // the selection stays; the list is empty
  InfoFieldsFree();
}

}  // namespace
