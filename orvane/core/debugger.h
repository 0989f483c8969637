// The Orvane debugger's back end, free of windows: the run state through which the frame loop
// stops, steps and runs to an address; the breakpoint list; reading, writing, copying, saving
// and searching the address space as the Z80 sees it; and the models behind the host's
// debugger windows (memory dump, disassembly, information fields), which keep position,
// cursor and edit state and give each line as text.  Called by the frame loop (DebugStep,
// machine.h), the core's start-up and shutdown, and the host's debugger windows; everything
// runs on the emulation thread.
#pragma once

#include <cstdint>

// ---- Run control and breakpoints ---------------------------------------------------------

enum {
  DEBUG_STOPPED = 0,
  DEBUG_RUNNING = 1,     // the state after DebuggerInit
  DEBUG_AT_BREAKPOINT = 2,
  DEBUG_SINGLE_STEP = 3
};

typedef void (*DebuggerCallback)(void);
// The state routine runs when the machine leaves or enters the stopped state through
// SetDebugRunState; the breakpoint routine runs when a breakpoint or run-to address stops it.
// Either may be null.  DebuggerInit keeps both.
void SetDebuggerStateCallback(DebuggerCallback routine);
void SetBreakpointCallback(DebuggerCallback routine);

void SetDebugRunState(int state);
int GetDebugRunState(void);
// Runs until PC reaches the address (once; then the address is forgotten).
void DebugRunTo(int address);
// 1 when the address has a breakpoint, or is the run-to address (which is then forgotten).
int IsBreakpointHit(int address);
void AddBreakpoint(int address);
void RemoveBreakpoint(int address);
int IsBreakpoint(int address);

// ---- Memory ------------------------------------------------------------------------------

// count (1 to 4) bytes from the address upwards (wrapping at 64 KB), little-endian.
int ReadMemoryBytes(int address, int count);
void WriteMemoryBytes(int address, int value, int count);
// The 65536 bytes of the address space as the Z80 reads it now.
void CopyAddressSpace(uint8_t* buffer);
// The same bytes into a new file (an older one replaced only once it is written whole); 1
// when saved, 0 when memory or the file cannot be had (nothing else happens then).
int SaveMemoryDump(const char* path);

// One memory search of a Memory Dump window (owned by the host).
struct MemorySearch {
  int32_t found;          // last found address, -1 when there is none
  const uint8_t* values;  // pattern values
  const uint8_t* masks;   // pattern masks: 0xFF must match, 0 any byte
  int32_t length;         // pattern length
};

// Eight characters of F: N Z 1 H 2 P S C for bits 7 6 3 4 5 2 1 0, '-' for a clear bit.
const char* FlagsText(void);
int IsHexDigit(int c);
// 1 and the value when every character is a hexadecimal digit (the empty text gives 0); only
// the last eight digits count.  0 and no value otherwise.
int ParseHex(const char* text, uint32_t* value);

// ---- Memory-dump view --------------------------------------------------------------------

typedef int (*MemReadFn)(int address, int count);
typedef void (*MemWriteFn)(int address, int value, int count);

struct MemDumpView {
  int32_t width;         // characters per line (set by the host before MemDumpResize)
  int32_t rows;          // lines shown (set by the host)
  int32_t editing;       // 1 while a typed entry is pending
  int32_t field;         // 0 address, 1 hexadecimal data, 2 characters
  int32_t mode;          // 0 bytes, 1 words
  int32_t top;           // address of the first line (shown and read modulo 64 KB)
  int32_t column;        // the cursor's item within its line
  int32_t digits;        // digits typed into the pending entry
  int32_t row;           // the cursor's line
  int32_t caret_column;  // in character cells
  int32_t caret_row;
  int32_t items;         // items per line
  int32_t item_bytes;    // 1 or 2
  int32_t item_digits;   // 2 or 4
  int32_t item_gap;      // 1 or 2 spaces
  char* line;            // width + 1 characters, owned by the view
  int32_t value;         // pending value
  MemReadFn read;
  MemWriteFn write;
};

MemDumpView* MemDumpViewNew(void);
void MemDumpViewFree(MemDumpView* view);
void MemDumpResize(MemDumpView* view);
// The text of line n (empty when the line holds no item); valid until the next call.
const char* MemDumpLineText(MemDumpView* view, int line);
void MemDumpKeyChar(MemDumpView* view, int character);
void MemDumpCursorUp(MemDumpView* view);
void MemDumpCursorDown(MemDumpView* view);
void MemDumpCursorLeft(MemDumpView* view);
void MemDumpCursorRight(MemDumpView* view);
void MemDumpPageUp(MemDumpView* view);
void MemDumpPageDown(MemDumpView* view);
void MemDumpSetAddress(MemDumpView* view, int address);
void MemDumpNextField(MemDumpView* view);
void MemDumpToggleWords(MemDumpView* view);
void MemDumpClick(MemDumpView* view, int column, int row);
// Brings the address into view with the cursor on it (nothing while a line holds no item).
void MemDumpShowAddress(MemDumpView* view, int address);
// Looks for the search's pattern from the view's top (or behind the last find), shows a find
// in the view and returns it, or -1.
int SearchMemory(MemDumpView* view, MemorySearch* search);

// ---- Disassembly view --------------------------------------------------------------------

typedef int (*InstructionLengthFn)(uint16_t address);
typedef void (*InstructionTextFn)(uint16_t address, char* text);

enum { DISASM_SHOW_BYTES = 1, DISASM_SHOW_CHARS = 2 };

struct DisasmView {
  int32_t flags;     // DISASM_SHOW_*
  int32_t top;       // address of the first line
  int32_t width;     // characters (set by the host)
  int32_t lines;     // lines shown (set by the host)
  int32_t row;       // cursor row
  int32_t selected;  // the cursor row after each move
  int32_t source;    // 0 the Z80, 1 to 3 ASIC DMA channel 0 to 2
  int32_t address;   // the next line's address while lines are produced
  int32_t pc;        // the source's current PC
  InstructionLengthFn length;
  InstructionTextFn text;
};

// A zeroed view, which the window frees as plain memory (free).
DisasmView* DisasmViewNew(void);
void DisasmCursorUp(DisasmView* view);
void DisasmCursorDown(DisasmView* view);
void DisasmPageUp(DisasmView* view);
void DisasmPageDown(DisasmView* view);
void DisasmClampCursor(DisasmView* view);
void DisasmSetCursorRow(DisasmView* view, int column, int row);
void DisasmShowAddress(DisasmView* view, int address);
void DisasmToggleBytes(DisasmView* view);
void DisasmToggleFlag2(DisasmView* view);
void DisasmToggleBreakpoint(DisasmView* view);
void DisasmNextSource(DisasmView* view);
const char* DisasmSourceName(DisasmView* view);
int DisasmCursorAddress(DisasmView* view);
void DisasmBeginLines(DisasmView* view);
// The next line's text (a static buffer valid until the next line).
const char* DisasmNextLine(DisasmView* view);

// ---- Information fields ------------------------------------------------------------------

struct InfoField {
  int32_t column;
  int32_t row;
  int32_t width;
  InfoField* next;
};

void InfoFieldsFree(void);
void InfoFieldsReset(void);
void AddInfoField(int column, int row, int width);
void SelectInfoField(int column, int row);
void GetSelectedInfoField(int* column, int* row);
