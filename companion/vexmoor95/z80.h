// The emulator's Z80: registers, the slice loop that runs whole instructions against the
// machine's cycle budget (in microseconds), the interrupt step, HALT, R and the breakpoint.
// The machine (machine.cpp) calls cpu_run once per slice and cpu_reset from cpc_reset; the
// debugger view steps it one instruction at a time.
#pragma once

#include <cstdint>

// Interrupt flags (z80_state::int_flags).
enum {
    INT_EI_DELAY = 0x01,  // EI ran: IFF is set before the next instruction
    INT_RAISED = 0x02,    // the gate array raised a request in the last slice
    INT_WAITING = 0x04,   // a request came while interrupts were disabled
    INT_DUE = 0x08,       // a request is due before the next instruction
};

// A register pair in the machine's (little-endian) byte order.
union z80_pair {
    uint16_t w;
    struct {
        uint8_t l, h;
    } b;
};

struct z80_state {
    z80_pair af, bc, de, hl, ix, iy, sp, pc;
    z80_pair af2, bc2, de2, hl2;
    uint8_t i;
    uint8_t r;        // bits 0 to 6 count opcode fetches
    uint8_t r7;       // bit 7 of the last LD R,A
    uint8_t im;       // interrupt mode 0, 1 or 2
    uint8_t iff;      // the one interrupt-enable flag
    uint8_t int_flags;
    uint8_t halted;   // PC stays on a HALT
};
extern z80_state g_z80;

// The cycle budget of the slice: microseconds still to run (negative when the slice is over).
extern int16_t g_cycle_budget;

// The breakpoint: an address and whether it is set.
struct breakpoint_state {
    uint16_t address;
    uint8_t on;
};
extern breakpoint_state g_breakpoint;

// R as read by LD A,R: the count's bits 0 to 6 and the kept bit 7.
uint8_t cpu_r(void);

// Runs whole instructions while the budget is not negative; stops early at the breakpoint
// (setting DEBUG).  The first instruction after the debugger view runs without the check.
void cpu_run(void);
// IFF and the interrupt flags 0, PC 0, interrupt mode 0; other registers keep their values.
void cpu_reset(void);
// After the debugger view: the next instruction is not checked against the breakpoint.
void cpu_skip_breakpoint_once(void);
// One instruction whatever the budget (the debugger's step): only the EI delay of the
// interrupt flags takes effect; the others are held back and restored.
void cpu_step(void);

// Cost in microseconds of the unprefixed opcodes, for the condition false and true (equal
// for unconditional opcodes; 0 for the prefixes CB, DD, ED and FD).
extern const uint8_t kCostMain[256];
extern const uint8_t kCostMainTaken[256];
// Total cost of DD/FD opcodes that use HL; 0 where the prefix only costs 1 and the opcode
// then runs unprefixed.
extern const uint8_t kCostIndex[256];
// Total cost of ED opcodes (block repeats cost kCostRepeat per repetition).
extern const uint8_t kCostEd[256];
enum { COST_REPEAT = 6, COST_PREFIX = 1, COST_ACCEPT = 5 };
