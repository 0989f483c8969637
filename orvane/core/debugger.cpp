// The Orvane debugger's back end (debugger.h): run state, breakpoints, memory access and the
// view models of the host's debugger windows.  The frame loop calls DebugStep for every
// instruction; the core's start-up calls DebuggerInit, its shutdown DebuggerFree; the host's
// debugger windows call the rest between frames or while DebugStep pumps their messages in a
// stopped state.  Memory goes through ReadMemory and WriteMemory, instruction text through the
// disassemblers, so everything shown is what the Z80 sees at that moment.
#include "debugger.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devices.h"
#include "disassembler.h"
#include "machine.h"
#include "memory.h"
#include "orvane_host.h"
#include "z80.h"

namespace {

// One heap node of a singly linked list. AddBreakpoint allocates it, and RemoveBreakpoint or
// FreeBreakpoints frees it.
struct Breakpoint {
  uint16_t address;
  Breakpoint* next;
};

// The state shared by the frame loop's DebugStep and the calls from the host's windows. The state
// field decides whether DebugStep executes an instruction or pumps messages.
struct RunControl {
  int state = DEBUG_RUNNING;
  int run_to = 0;             // the run-to flag
  uint16_t run_to_address = 0;
  // Set by a stop at a breakpoint: the next instruction executed runs without the breakpoint
  // test, so Go or Step Into leaves the address instead of stopping on it again.
  int resume = 0;
  // Compared with the PC, so a PC moved elsewhere during the stop gets the normal breakpoint test.
  uint16_t resume_at = 0;
  // Set when the host's pump answered quit while the machine was stopped: the run is ending,
  // and nothing may stop the machine again before the frame loop sees the quit.
  int quitting = 0;
  DebuggerCallback state_routine = nullptr;
  DebuggerCallback breakpoint_routine = nullptr;
  Breakpoint* breakpoints = nullptr;  // newest first
};

RunControl g_run;

// The head moves on before its node is freed, so the list stays valid at each step and ends as
// null, ready for new entries.
void FreeBreakpoints(void) {
  while (g_run.breakpoints) {
    Breakpoint* b = g_run.breakpoints;
    g_run.breakpoints = b->next;
    std::free(b);
  }
}

// ---- Information fields -----------------------------------------------------------------

InfoField* g_fields = nullptr;
// Address of the null link that the next field is stored into: g_fields itself while the list is
// empty, else the last node's next. Whoever empties the list must point it back at g_fields, or
// the next append writes into freed memory.
InfoField** g_fields_end = &g_fields;
int g_selected_column = 0;
int g_selected_row = 0;

// ---- Views ------------------------------------------------------------------------------

// A byte as a character of the dump and disassembly views.
char Printable(int b) { return (b < 21 || b > 127) ? '.' : static_cast<char>(b); }

// Appends formatted text to a line without passing its end (size includes the zero).
struct LineWriter {
  char* out;
  size_t size;
  size_t used;
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Char(char c) {
    if (used + 1 < size) {
      out[used++] = c;
      out[used] = 0;
    }
  }
};

// Cuts text that does not fit and keeps the terminating zero, so callers need not check lengths.
// Once the line is full, further calls do nothing.
void LineWriter::Add(const char* format, ...) {
  if (used + 1 >= size) return;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(out + used, size - used, format, args);
  va_end(args);
  // vsnprintf returns the length it wanted, not what it stored, so used is limited to the last
  // usable position. With size 10, used 8 and a text of 4 characters, used becomes 9 and the zero
  // sits at out[9].
  if (n > 0) used += static_cast<size_t>(n) < size - used ? static_cast<size_t>(n) : size - used - 1;
}

int BytesPerLine(const MemDumpView* v) { return v->item_bytes * v->items; }
int LineAddress(const MemDumpView* v, int line) { return v->top + BytesPerLine(v) * line; }

// Turns field, column and typed digits into a text column that must match the layout of
// MemDumpLineText. The address and its separators take 7 characters. In byte mode an item takes 3,
// so column 2 with one digit typed gives 3 * 2 + 1 + 7 = 14. The character part starts two spaces
// after the items, hence the 9.
void UpdateCaret(MemDumpView* v) {
  const int w = v->item_gap + v->item_digits;
  switch (v->field) {
    case 0: v->caret_column = v->digits; break;
    case 1: v->caret_column = w * v->column + v->digits + 7; break;
    default: v->caret_column = w * v->items + v->column + 9; break;
  }
  v->caret_row = v->row;
}

// Digits plus gap must equal the width printed by MemDumpLineText: 2 + 1 for bytes, 4 + 2 for
// words. The number of items per line depends on the mode, so a view that already has a size needs
// MemDumpResize afterwards.
void SetMode(MemDumpView* v, int mode) {
  v->mode = mode;
  v->item_bytes = mode ? 2 : 1;
  v->item_digits = mode ? 4 : 2;
  v->item_gap = mode ? 2 : 1;
}

// Moves the cursor up, or scrolls by one line when it is already on the first row. The top address
// may go below zero here; it is cut to 16 bits where the line is printed and where ReadMemoryBytes
// reads.
void DumpUp(MemDumpView* v) {
  if (--v->row < 0) {
    v->row = 0;
    v->top -= BytesPerLine(v);
  }
}

void DumpDown(MemDumpView* v) {
  if (++v->row > v->rows - 1) {
    v->row = v->rows > 0 ? v->rows - 1 : 0;
    v->top += BytesPerLine(v);
  }
}

// Going left from the first item continues at the last item of the line above. In the address
// field there are no columns, so the cursor goes straight up a row.
void DumpLeft(MemDumpView* v) {
  v->column--;
  if (v->field == 0 || v->column < 0) {
    v->column = (v->field == 0 || v->items <= 0) ? 0 : v->items - 1;
    DumpUp(v);
  }
  UpdateCaret(v);
}

void DumpRight(MemDumpView* v) {
  v->column++;
  if (v->field == 0 || v->column >= v->items) {
    v->column = 0;
    DumpDown(v);
  }
  UpdateCaret(v);
}

// Finishes a pending edit and steps to the next item. The cursor, page and click handlers call it
// first, so a partly typed value is stored at the place where it was typed. Without a pending edit
// it does nothing.
void Commit(MemDumpView* v) {
  if (!v->editing) return;
  const int line = LineAddress(v, v->row);
  if (v->field == 0) {
    // Shifts the whole view so that the cursor's row, not the top row, shows the typed address.
    // With top 4000 hex, 16 bytes per line and the cursor on row 2, the row's address is 4020;
    // typing 8000 gives top 7FE0, and row 2 then shows 8000.
    v->top += v->value - line;
    MemDumpResize(v);
  } else if (v->field == 1) {
    v->write(line + v->item_bytes * v->column, v->value, v->item_bytes);
  } else {
    v->write(line + v->column, v->value, 1);
  }
  v->editing = 0;
  v->digits = 0;
  v->value = 0;
  DumpRight(v);
}

int MaxRow(int lines) { return lines > 0 ? lines - 1 : 0; }

// Source 0 is Z80 code, which may start at any address. The other sources are DMA lists, whose
// instructions are looked up at even addresses.
int LengthAt(const DisasmView* v, int address) {
  if (v->source == 0) return Z80InstructionLength(static_cast<uint16_t>(address));
  return DmaInstructionLength(static_cast<uint16_t>(address & 0xFFFE));
}

// Instruction lengths vary, so the way to the next line is to decode from a known start. A count
// of zero or less returns the address unchanged.
int Advance(const DisasmView* v, int address, int count) {
  for (int k = 0; k < count; k++) address = (address + LengthAt(v, address)) & 0xFFFF;
  return address;
}

// The nearest address before a from which `lines` instructions end at or before a without
// reaching a earlier; a itself when none of the candidates qualifies.
int FindBack(const DisasmView* v, int a) {
  // Instructions cannot be decoded backwards, so this tries starts one byte further back each time
  // and decodes forwards from there. With one-byte instructions and 3 lines, starts 1 and 2 bytes
  // back give too few instructions, and the start 3 bytes back is returned.
  const int lines = v->lines > 0 ? v->lines : 0;
  // A Z80 instruction takes at most four bytes, so four per line bounds the distance worth trying,
  // with a few to spare.
  const int candidates = 4 * lines + 4;
  for (int k = 0; k < candidates; k++) {
    const int b = (a - k) & 0xFFFF;
    int offset = 0;  // from b, so that the 64 KB wrap needs no care
    int n = 0;
    while (n < lines && offset < k) {
      offset += LengthAt(v, (b + offset) & 0xFFFF);
      n++;
    }
    // The last instruction decoded may run past a, which makes offset larger than k; such a start
    // is out of step with a and is rejected.
    if (n == lines && offset <= k) return b;
  }
  return a & 0xFFFF;
}

void DmaText(uint16_t address, char* text) { DisassembleDma(address, text); }

// Line parts of the disassembly view.
char g_disasm_line[128];

}  // namespace

// ---- Run control --------------------------------------------------------------------------

void DebuggerInit(void) {
  // The fields are reset one by one, not by assigning a fresh RunControl: that would drop the
  // host's routines and lose the breakpoint nodes without freeing them.
  g_run.state = DEBUG_RUNNING;
  g_run.run_to = 0;
  g_run.run_to_address = 0;
  g_run.resume = 0;
  g_run.quitting = 0;
  FreeBreakpoints();
}

// The breakpoint list lives for the process (DebuggerInit starts each run with an empty one),
// and the host's routines stay installed: there is nothing to release.
void DebuggerFree(void) {}

void SetDebuggerStateCallback(DebuggerCallback routine) { g_run.state_routine = routine; }
void SetBreakpointCallback(DebuggerCallback routine) { g_run.breakpoint_routine = routine; }

// The routine runs before a stopped state is left and after one is entered, so GetDebugRunState
// answers DEBUG_STOPPED at the start of both calls. Setting DEBUG_STOPPED while already stopped
// runs it twice.
void SetDebugRunState(int state) {
  if (g_run.state == DEBUG_STOPPED && g_run.state_routine) g_run.state_routine();
  g_run.state = state;
  if (state == DEBUG_STOPPED && g_run.state_routine) g_run.state_routine();
}

int GetDebugRunState(void) { return g_run.state; }

// Sets the machine running with a one-time target. The stop comes before the instruction at the
// address executes, and IsBreakpointHit clears the flag when it reports the target.
void DebugRunTo(int address) {
  SetDebugRunState(DEBUG_RUNNING);
  g_run.run_to = 1;
  g_run.run_to_address = static_cast<uint16_t>(address);
}

// Executes one instruction and returns the value of Z80ExecuteInstruction, or returns 0 when
// nothing was executed. A stop at a breakpoint happens before its instruction, and the calls that
// follow pump the host's messages until the state changes.
int DebugStep(void) {
  if (g_run.state == DEBUG_RUNNING || g_run.state == DEBUG_SINGLE_STEP) {
    const int pc = Z80GetRegister(Z80_REG_PC);
    // The order matters: IsBreakpointHit uses up the run-to target, so it is asked last, after the
    // cases that would ignore its answer.
    if ((g_run.resume && g_run.resume_at == pc) || g_run.quitting || !IsBreakpointHit(pc)) {
      g_run.resume = 0;
      const int t = Z80ExecuteInstruction();
      // The state is tested again after the instruction, so a change made while it executed is
      // kept. The assignment is direct and does not run the state routine.
      if (g_run.state == DEBUG_SINGLE_STEP) g_run.state = DEBUG_STOPPED;
      return t;
    }
    g_run.state = DEBUG_AT_BREAKPOINT;
    // Set before the routine is called, so that a routine which restarts the machine at once
    // already finds the resume address in place.
    g_run.resume = 1;
    g_run.resume_at = static_cast<uint16_t>(pc);
    if (g_run.breakpoint_routine) g_run.breakpoint_routine();
    return 0;
  }
  // Stopped: the host's windows run here.  A quit (the main window closed) lets the machine
  // run on to the frame's end, where the frame loop sees the quit from its own pump.
  if (HostPumpMessages()) {
    // Without this flag a breakpoint in the rest of the frame would stop the machine again.
    g_run.quitting = 1;
    g_run.state = DEBUG_RUNNING;
  }
  return 0;
}

// More than a test: a match with the run-to target clears it, so asking twice at that address
// gives 1 and then 0. Use IsBreakpoint for a query without side effects.
int IsBreakpointHit(int address) {
  if (IsBreakpoint(address)) return 1;
  if (g_run.run_to && g_run.run_to_address == static_cast<uint16_t>(address)) {
    g_run.run_to = 0;
    return 1;
  }
  return 0;
}

// An address is listed at most once, which lets RemoveBreakpoint stop at the first match.
// Addresses are cut to 16 bits. When memory runs out, the breakpoint is silently not set.
void AddBreakpoint(int address) {
  if (IsBreakpoint(address)) return;
  Breakpoint* b = static_cast<Breakpoint*>(std::malloc(sizeof *b));
  if (!b) return;
  b->address = static_cast<uint16_t>(address);
  b->next = g_run.breakpoints;
  g_run.breakpoints = b;
}

// Walks the links instead of the nodes, so the first node is unlinked in the same way as a later
// one. An unknown address changes nothing.
void RemoveBreakpoint(int address) {
  for (Breakpoint** p = &g_run.breakpoints; *p; p = &(*p)->next) {
    if ((*p)->address == static_cast<uint16_t>(address)) {
      Breakpoint* b = *p;
      *p = b->next;
      std::free(b);
      return;
    }
  }
}

int IsBreakpoint(int address) {
  for (const Breakpoint* b = g_run.breakpoints; b; b = b->next)
    if (b->address == static_cast<uint16_t>(address)) return 1;
  return 0;
}

// ---- Memory -------------------------------------------------------------------------------

int ReadMemoryBytes(int address, int count) {
  // Builds the value low byte first, as the Z80 stores words: bytes 34 and 12 hex read as 1234. At
  // most four bytes are read, and addresses wrap from FFFF to 0000.
  uint32_t v = 0;
  for (int k = 0; k < count && k < 4; k++)
    v |= static_cast<uint32_t>(ReadMemory(static_cast<uint16_t>(address + k))) << (8 * k);
  return static_cast<int>(v);
}

void WriteMemoryBytes(int address, int value, int count) {
  // Mirrors ReadMemoryBytes: the low byte goes to the lowest address, so a value read and written
  // back with the same count keeps its byte order.
  for (int k = 0; k < count && k < 4; k++)
    WriteMemory(static_cast<uint16_t>(address + k),
                static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * k)));
}

// The buffer must hold 65536 bytes. The copy goes through ReadMemory, so it has the memory as
// currently mapped.
void CopyAddressSpace(uint8_t* buffer) {
  for (int a = 0; a < 0x10000; a++) buffer[a] = ReadMemory(static_cast<uint16_t>(a));
}

// Returns 0 when the buffer cannot be allocated, otherwise the answer of HostSaveFile.
int SaveMemoryDump(const char* path) {
  uint8_t* bytes = static_cast<uint8_t*>(std::malloc(0x10000));
  if (!bytes) return 0;
  CopyAddressSpace(bytes);
  const int ok = HostSaveFile(path, bytes, 0x10000);
  std::free(bytes);
  return ok;
}

// Finds the next place where the bytes agree in the bits set in the masks; a mask of 0 matches any
// byte. The result stays in search->found, so a repeated call continues from there. The view may
// be null; if given, it is moved to the match.
int SearchMemory(MemDumpView* view, MemorySearch* search) {
  if (!search || search->length <= 0 || !search->values || !search->masks) return -1;
  // A repeated search starts behind the last match: found at 1000 hex with length 3, it goes on at
  // 1003, so overlapping matches are passed over.
  const int start = search->found == -1 ? (view ? view->top : 0) : search->found + search->length;
  search->found = -1;
  // Tries all 65536 starts with wrap-around, so the last one tried can be the previous match, and
  // a pattern that occurs once is found again.
  for (int k = 0; k < 0x10000; k++) {
    const int a = (start + k) & 0xFFFF;
    int i = 0;
    while (i < search->length &&
           (ReadMemory(static_cast<uint16_t>(a + i)) & search->masks[i]) ==
               (search->values[i] & search->masks[i]))
      i++;
    if (i == search->length) {
      search->found = a;
      if (view) MemDumpShowAddress(view, a);
      break;
    }
  }
  return search->found;
}

// A set flag shows its letter, a clear one a dash: F = 41 hex has bits 6 and 0 set and gives
// "-Z-----C". The text is in a static buffer that the next call overwrites.
const char* FlagsText(void) {
  // Text position and the F bit it shows.
  static const struct {
    char letter;
    int bit;
  } kFlags[8] = {{'N', 7}, {'Z', 6}, {'1', 3}, {'H', 4}, {'2', 5}, {'P', 2}, {'S', 1}, {'C', 0}};
  static char text[9];
  const int f = Z80GetRegister(Z80_REG_AF) & 0xFF;
  for (int k = 0; k < 8; k++) text[k] = (f >> kFlags[k].bit) & 1 ? kFlags[k].letter : '-';
  text[8] = 0;
  return text;
}

int IsHexDigit(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Accepts hex digits alone, without prefix or spaces; on any other character it returns 0 and
// leaves *value untouched. Empty text counts as 0, and beyond eight digits the highest ones are
// shifted out.
int ParseHex(const char* text, uint32_t* value) {
  uint32_t v = 0;
  for (const char* p = text; *p; p++) {
    if (!IsHexDigit(static_cast<unsigned char>(*p))) return 0;
    // Setting bit 20 hex turns a capital letter into a small one, so F and f both give 15. Digits
    // sort before letters, which makes the first comparison enough.
    const int d = *p <= '9' ? *p - '0' : (*p | 0x20) - 'a' + 10;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  if (value) *value = v;
  return 1;
}

// ---- Memory-dump view ---------------------------------------------------------------------

MemDumpView* MemDumpViewNew(void) {
  // The zeroed view has no width, rows or items. The caller sets width and rows and then calls
  // MemDumpResize before there are lines to show.
  MemDumpView* v = static_cast<MemDumpView*>(std::calloc(1, sizeof(MemDumpView)));
  if (!v) return nullptr;
  SetMode(v, 0);
  v->line = static_cast<char*>(std::calloc(1, 1));
  v->read = ReadMemoryBytes;
  v->write = WriteMemoryBytes;
  return v;
}

void MemDumpViewFree(MemDumpView* v) {
  if (!v) return;
  std::free(v->line);
  std::free(v);
}

// To be called after width, rows or mode change. A byte needs 3 columns as hex and 1 as a
// character beside 9 fixed ones, a word needs 6 beside 7: a width of 80 gives 17 bytes or 12
// words. The cursor is pulled back inside, and the line buffer is replaced, which ends the life of
// text returned earlier.
void MemDumpResize(MemDumpView* v) {
  v->items = v->mode ? (v->width - 7) / 6 : (v->width - 9) / 4;
  if (v->items < 0) v->items = 0;
  if (v->column >= v->items) v->column = v->items > 0 ? v->items - 1 : 0;
  if (v->row >= v->rows) v->row = v->rows > 0 ? v->rows - 1 : 0;
  std::free(v->line);
  v->line = static_cast<char*>(std::calloc(static_cast<size_t>(v->width > 0 ? v->width : 0) + 1, 1));
  UpdateCaret(v);
}

// The text belongs to the view and is valid until the next call or resize. A window too narrow for
// one item gives an empty line.
const char* MemDumpLineText(MemDumpView* v, int n) {
  static char empty[1];
  if (!v->line) return empty;
  v->line[0] = 0;
  if (v->items <= 0) return v->line;
  LineWriter w{v->line, static_cast<size_t>(v->width > 0 ? v->width : 0) + 1, 0};
  const int address = LineAddress(v, n);
  w.Add("%04x:  ", address & 0xFFFF);
  if (v->mode == 0) {
    for (int k = 0; k < v->items; k++) w.Add("%02x ", v->read(address + k, 1) & 0xFF);
    w.Add("  ");
    for (int k = 0; k < v->items; k++) w.Char(Printable(v->read(address + k, 1) & 0xFF));
  } else {
    for (int k = 0; k < v->items; k++) w.Add("%04x  ", v->read(address + 2 * k, 2) & 0xFFFF);
  }
  return v->line;
}

void MemDumpKeyChar(MemDumpView* v, int c) {
  if (v->field == 2) {
    if ((c & 0x20) && !(c & 0x80)) {
      v->value = c;
      v->editing = 1;
      Commit(v);
    }
  } else if (IsHexDigit(c)) {
    // Digits shift in from the right, and the item is stored when it is full: in byte mode 3 and
    // then F give 3 * 16 + 15 = 63, and the second digit commits. The address field waits for four
    // digits.
    v->value = v->value * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    v->digits++;
    v->editing = 1;
    if (v->digits >= (v->field == 0 ? 4 : v->item_digits)) Commit(v);
  }
  UpdateCaret(v);
}

void MemDumpCursorUp(MemDumpView* v) {
  Commit(v);
  DumpUp(v);
  UpdateCaret(v);
}

void MemDumpCursorDown(MemDumpView* v) {
  Commit(v);
  DumpDown(v);
  UpdateCaret(v);
}

void MemDumpCursorLeft(MemDumpView* v) {
  Commit(v);
  DumpLeft(v);
}

void MemDumpCursorRight(MemDumpView* v) {
  Commit(v);
  DumpRight(v);
}

// Only the top moves, so the cursor stays at its place in the window.
void MemDumpPageUp(MemDumpView* v) {
  Commit(v);
  v->top -= v->rows * BytesPerLine(v);
}

void MemDumpPageDown(MemDumpView* v) {
  Commit(v);
  v->top += v->rows * BytesPerLine(v);
}

void MemDumpSetAddress(MemDumpView* v, int address) { v->top = address; }

void MemDumpNextField(MemDumpView* v) {
  v->field = (v->field + 1) % 3;
  UpdateCaret(v);
}

void MemDumpToggleWords(MemDumpView* v) {
  // The mode must change before the resize, which works out the items per line from it.
  SetMode(v, !v->mode);
  MemDumpResize(v);
}

void MemDumpClick(MemDumpView* v, int x, int y) {
  // Committed before row, column and field change, because they say where the typed value belongs.
  Commit(v);
  v->row = y < 0 ? 0 : (y > MaxRow(v->rows) ? MaxRow(v->rows) : y);
  const int w = v->item_gap + v->item_digits;
  if (x < 7) {
    v->field = 0;
    v->column = 0;
  } else if (x <= w * v->items + 8) {
    v->field = 1;
    v->column = (x - 7) / w;
  } else {
    v->field = 2;
    v->column = x - w * v->items - 9;
  }
  // A click in the gap behind the last item still counts as the item field, so its column must be
  // limited: with 16 bytes per line, x = 56 gives (56 - 7) / 3 = 16, which becomes 15.
  if (v->column >= v->items) v->column = v->items > 0 ? v->items - 1 : 0;
  if (v->column < 0) v->column = 0;
  UpdateCaret(v);
}

void MemDumpShowAddress(MemDumpView* v, int address) {
  const int L = BytesPerLine(v);
  if (L <= 0) return;  // a window too narrow for one item shows nothing to move to
  // Scrolls when the address is outside the window, and then starts at a multiple of the line
  // length: with 16 bytes per line, address 1234 hex gives top 1230, row 0, column 4.
  if (address < v->top || address >= v->top + v->rows * L) v->top = address - address % L;
  v->row = (address - v->top) / L;
  v->column = ((address - v->top) % L) / v->item_bytes;
  v->digits = 0;
  UpdateCaret(v);
}

// ---- Disassembly view ---------------------------------------------------------------------

DisasmView* DisasmViewNew(void) {
  return static_cast<DisasmView*>(std::calloc(1, sizeof(DisasmView)));
}

void DisasmCursorUp(DisasmView* v) {
  if (--v->row < 0) {
    v->row = 0;
    // Decodes a full window back from the top and then steps over all but the last of those
    // instructions, so the view scrolls by about one line. The long run-up gives the decoding room
    // to fall into step with the real instruction borders.
    v->top = Advance(v, FindBack(v, v->top), v->lines - 1);
  }
  v->selected = v->row;
}

void DisasmCursorDown(DisasmView* v) {
  if (++v->row > v->lines - 1) {
    v->row = MaxRow(v->lines);
    v->top = Advance(v, v->top, 1);
  }
  v->selected = v->row;
}

void DisasmPageUp(DisasmView* v) {
  v->top = FindBack(v, v->top);
  v->selected = v->row;
}

void DisasmPageDown(DisasmView* v) {
  v->top = Advance(v, v->top, v->lines);
  v->selected = v->row;
}

// For use after the number of lines changes; DisasmNextSource also calls it.
void DisasmClampCursor(DisasmView* v) {
  if (v->row > MaxRow(v->lines)) v->row = MaxRow(v->lines);
  if (v->row < 0) v->row = 0;
  v->selected = v->row;
}

void DisasmSetCursorRow(DisasmView* v, int, int row) {
  v->row = row < 0 ? 0 : (row > MaxRow(v->lines) ? MaxRow(v->lines) : row);
  v->selected = v->row;
}

int DisasmCursorAddress(DisasmView* v) { return Advance(v, v->top, v->row); }

// Leaves the view alone if a visible line starts at the address. An address inside a longer
// instruction does not count, so the view then restarts with that address as its top line.
void DisasmShowAddress(DisasmView* v, int address) {
  int a = v->top;
  for (int k = 0; k < v->lines; k++) {
    if ((a & 0xFFFF) == (address & 0xFFFF)) return;
    a = Advance(v, a, 1);
  }
  v->top = address & 0xFFFF;
}

void DisasmToggleBytes(DisasmView* v) { v->flags ^= DISASM_SHOW_BYTES; }
void DisasmToggleFlag2(DisasmView* v) { v->flags ^= DISASM_SHOW_CHARS; }

void DisasmToggleBreakpoint(DisasmView* v) {
  // Breakpoints are tested against the Z80's PC, so they have no meaning in a DMA list.
  if (v->source != 0) return;
  const int a = DisasmCursorAddress(v);
  if (IsBreakpoint(a))
    RemoveBreakpoint(a);
  else
    AddBreakpoint(a);
}

void DisasmNextSource(DisasmView* v) {
  v->source = v->source >= 3 ? 0 : v->source + 1;
  DisasmClampCursor(v);
}

const char* DisasmSourceName(DisasmView* v) {
  static const char* const kNames[4] = {"Z80", "ASIC DMA Channel 0", "ASIC DMA Channel 1",
                                        "ASIC DMA Channel 2"};
  return kNames[(v->source >= 0 && v->source <= 3) ? v->source : 0];
}

// Starts a pass over the lines: it puts the address back to the top and picks the decoder for the
// source. Call it before each redraw and after a change of source, because DisasmNextLine keeps
// using what was set here.
void DisasmBeginLines(DisasmView* v) {
  if (v->source == 0) {
    v->address = v->top & 0xFFFF;
    v->pc = Z80GetRegister(Z80_REG_PC) & 0xFFFF;
    v->length = Z80InstructionLength;
    v->text = DisassembleZ80;
  } else {
    v->address = v->top & 0xFFFE;
    // Source 1 is DMA channel 0, so the channel number is one lower. The address takes the role of
    // the PC for the current-line mark.
    v->pc = AsicGetDmaAddress(v->source - 1);
    v->length = DmaInstructionLength;
    v->text = DmaText;
  }
}

// Builds the line at v->address and moves on to the next instruction, so successive calls give
// successive lines. The text is in one buffer shared by all views and lasts until the next call.
const char* DisasmNextLine(DisasmView* v) {
  if (!v->length || !v->text) DisasmBeginLines(v);
  const uint16_t a = static_cast<uint16_t>(v->address);
  int marks = v->flags & (DISASM_SHOW_BYTES | DISASM_SHOW_CHARS);
  if (a == v->pc) marks |= 4;
  if (v->source == 0 && IsBreakpoint(a)) marks |= 8;
  const int length = v->length(a);
  uint8_t bytes[4];
  for (int k = 0; k < length && k < 4; k++) {
    const uint16_t at = static_cast<uint16_t>(a + k);
    // The bytes of a DMA list come from base RAM, not from the memory the Z80 has mapped at that
    // address.
    bytes[k] = v->source == 0 ? ReadMemory(at) : ReadBaseRam(at);
  }
  char text[DMA_TEXT_MAX + 1];
  v->text(a, text);
  LineWriter w{g_disasm_line, sizeof g_disasm_line, 0};
  g_disasm_line[0] = 0;
  w.Add("%04x:  ", a);
  if (marks & DISASM_SHOW_BYTES) {
    // The hex bytes are padded to 12 columns, room for four bytes of three characters, so that the
    // marks and instruction text line up.
    const size_t from = w.used;
    for (int k = 0; k < length; k++) w.Add("%02x ", bytes[k]);
    while (w.used < from + 12) w.Char(' ');
    w.Add("   ");
  }
  if (marks & DISASM_SHOW_CHARS) {
    const size_t from = w.used;
    for (int k = 0; k < length; k++) w.Char(Printable(bytes[k]));
    while (w.used < from + 4) w.Char(' ');
    w.Add("   ");
  }
  w.Char(marks & 8 ? '*' : ' ');
  w.Char(marks & 4 ? '>' : ' ');
  w.Add("%s", text);
  // The address wraps at 64 KB, and for a DMA list it also stays even.
  v->address = (v->source == 0 ? a + length : (a + length) & 0xFFFE) & 0xFFFF;
  return g_disasm_line;
}

// ---- Information fields -------------------------------------------------------------------

void InfoFieldsFree(void) {
  InfoFieldsReset();
  g_selected_column = 0;
  g_selected_row = 0;
}

// Empties the list but keeps the selection, so the fields can be built again without losing it;
// InfoFieldsFree clears the selection as well.
void InfoFieldsReset(void) {
  while (g_fields) {
    InfoField* f = g_fields;
    g_fields = f->next;
    std::free(f);
  }
  g_fields_end = &g_fields;
}

// Appends at the end, so the list keeps the order of the calls. A field that cannot be allocated
// is left out.
void AddInfoField(int column, int row, int width) {
  InfoField* f = static_cast<InfoField*>(std::malloc(sizeof *f));
  if (!f) return;
  *f = InfoField{column, row, width, nullptr};
  *g_fields_end = f;
  g_fields_end = &f->next;
}

void SelectInfoField(int column, int row) {
  for (const InfoField* f = g_fields; f; f = f->next) {
    // Both ends count: a field at column 10 with width 4 is hit from 10 to 14. Where fields touch,
    // the one added first wins, and a click outside them all keeps the old selection.
    if (row == f->row && column >= f->column && column <= f->column + f->width) {
      g_selected_column = f->column;
      g_selected_row = f->row;
      return;
    }
  }
}

void GetSelectedInfoField(int* column, int* row) {
  if (column) *column = g_selected_column;
  if (row) *row = g_selected_row;
}
