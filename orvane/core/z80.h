// The Orvane Z80: one process-wide register record, an executor that runs exactly one
// instruction per call and returns its time in microseconds (one NOP on the CPC, four clock
// cycles at 4 MHz), interrupt acceptance in modes 0, 1 and 2, the NMI, and access to every
// register by index.  Memory and ports are reached only through the machine bus (machine.h):
// opcode fetches read the 8 KB read-page table directly, data accesses and ports go through
// the installed routines.  Called by the frame loop (through the debugger's step), the
// machine reset, the snapshots, the debugger and the host's per-instruction hooks.
#pragma once

#include <cstddef>
#include <cstdint>

// The register record.  Its head (PC as a 32-bit word whose high half stays 0, then F, A, L,
// H) is what the host's instruction hooks read; AF and HL are also read as little-endian pairs
// (F and L the low bytes).
struct Z80Registers {
  uint32_t pc;
  uint8_t f, a, l, h;
  uint16_t sp, de, bc, ix, iy;
  uint16_t index_address;  // last IX+d / IY+d address, within one instruction
  uint16_t hl_alt, de_alt, bc_alt, af_alt;
  uint8_t i;
  uint8_t r;          // low seven bits count opcode fetches
  uint8_t iff1, iff2;
  uint8_t r7;         // bit 7 of R as last written: 0x00 or 0x80
  uint8_t im;
  uint8_t operand;    // scratch operand byte, within one instruction
  uint8_t bus;        // data-bus byte for interrupt modes 0 and 2
  uint32_t int_state; // Z80_INT_* bits
};

static_assert(offsetof(Z80Registers, pc) == 0, "PC leads the record");
static_assert(offsetof(Z80Registers, f) == 4 && offsetof(Z80Registers, a) == 5, "AF pair");
static_assert(offsetof(Z80Registers, l) == 6 && offsetof(Z80Registers, h) == 7, "HL pair");
static_assert(offsetof(Z80Registers, sp) == 8 && offsetof(Z80Registers, iy) == 16, "pairs");
static_assert(offsetof(Z80Registers, index_address) == 18, "index address");
static_assert(offsetof(Z80Registers, hl_alt) == 20 && offsetof(Z80Registers, af_alt) == 26,
              "alternate set");
static_assert(offsetof(Z80Registers, i) == 28 && offsetof(Z80Registers, im) == 33, "bytes");
static_assert(offsetof(Z80Registers, bus) == 35, "bus byte");
static_assert(offsetof(Z80Registers, int_state) == 36 && sizeof(Z80Registers) == 40,
              "Z80Registers layout");

// Interrupt state bits.
enum : uint32_t {
  Z80_INT_DONE = 1,     // an instruction completed since the last EI, DI or lone prefix
  Z80_INT_LINE = 2,     // INT line asserted
  Z80_INT_HALTED = 4,   // executing HALT
  Z80_INT_PENDING = 8   // INT pending (set and cleared together with the line)
};

// Register indexes of Z80GetRegister / Z80SetRegister (debugger, snapshots, host).
enum {
  Z80_REG_PC = 0, Z80_REG_SP, Z80_REG_IX, Z80_REG_IY, Z80_REG_I, Z80_REG_R, Z80_REG_AF,
  Z80_REG_BC, Z80_REG_DE, Z80_REG_HL, Z80_REG_IFF1, Z80_REG_IFF2, Z80_REG_IM,
  Z80_REG_AF_ALT, Z80_REG_BC_ALT, Z80_REG_DE_ALT, Z80_REG_HL_ALT,
  Z80_REG_COUNT
};

Z80Registers* Z80GetRegisterRecord(void);

void Z80Reset(void);
int Z80ExecuteInstruction(void);   // hooks, one instruction, pending interrupt; microseconds
int Z80AcceptInterrupt(void);      // 0 when IFF1 is 0
int Z80ExecuteBusOpcode(uint8_t opcode);  // IM 0: runs the bus byte; microseconds
void Z80Nmi(void);
void Z80RaiseInt(void);
void Z80ClearInt(void);
int Z80IsIntPending(void);
void Z80SetBusVector(uint8_t value);
int Z80GetRegister(int index);
void Z80SetRegister(int index, int value);
void Z80BuildFlagTables(void);
