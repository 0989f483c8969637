// The Z80's timing and control in the CPU-only machine: cycles of every table (main, CB, ED,
// DD/FD, DD CB) with the conditional and repeating extras, the acknowledge costs with and
// without the reduced-acknowledge flag, EI's delay (also across a prefix chain), HALT, the IM 2
// vector, R counting, the frame and slice exits, and a chain of prefixes over all of memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "flat_machine.h"

namespace {

using solvind::z80;

struct CycleCase {
  const char* what;
  std::vector<uint8_t> code;
  uint8_t f;       // flags before (for conditions)
  uint16_t bc;     // BC before (block instructions, DJNZ)
  int cycles;
};

// Each instruction is placed at 0x8000 with SP 0xC000, HL 0x9000, IX and IY 0x9000.
const CycleCase kCycles[] = {
    {"NOP", {0x00}, 0, 0, 4},
    {"LD BC,nn", {0x01, 0x34, 0x12}, 0, 0, 12},
    {"LD (nn),HL", {0x22, 0x00, 0xA0}, 0, 0, 20},
    {"INC (HL)", {0x34}, 0, 0, 12},
    {"LD (HL),n", {0x36, 0x12}, 0, 0, 12},
    {"EX (SP),HL", {0xE3}, 0, 0, 24},
    {"CALL nn", {0xCD, 0x00, 0xA0}, 0, 0, 20},
    {"RST 38", {0xFF}, 0, 0, 16},
    {"PUSH BC", {0xC5}, 0, 0, 16},
    {"JR taken", {0x18, 0x02}, 0, 0, 12},
    {"JR Z not taken", {0x28, 0x02}, 0x00, 0, 8},
    {"JR Z taken", {0x28, 0x02}, 0x40, 0, 12},
    {"DJNZ taken", {0x10, 0x02}, 0, 0x0200, 16},
    {"DJNZ last", {0x10, 0x02}, 0, 0x0100, 12},
    {"RET Z not taken", {0xC8}, 0x00, 0, 8},
    {"RET Z taken", {0xC8}, 0x40, 0, 16},
    {"CALL Z not taken", {0xCC, 0x00, 0xA0}, 0x00, 0, 12},
    {"CALL Z taken", {0xCC, 0x00, 0xA0}, 0x40, 0, 20},
    {"RLC B", {0xCB, 0x00}, 0, 0, 8},
    {"RLC (HL)", {0xCB, 0x06}, 0, 0, 16},
    {"BIT 0,(HL)", {0xCB, 0x46}, 0, 0, 12},
    {"SET 0,(HL)", {0xCB, 0xC6}, 0, 0, 16},
    {"IN A,(C)", {0xED, 0x78}, 0, 0, 16},
    {"SBC HL,BC", {0xED, 0x42}, 0, 0, 16},
    {"LD (nn),BC", {0xED, 0x43, 0x00, 0xA0}, 0, 0, 24},
    {"NEG", {0xED, 0x44}, 0, 0, 8},
    {"RETN", {0xED, 0x45}, 0, 0, 16},
    {"LD A,I", {0xED, 0x57}, 0, 0, 12},
    {"RRD", {0xED, 0x67}, 0, 0, 20},
    {"ED 00 (undefined)", {0xED, 0x00}, 0, 0, 8},
    {"LDI", {0xED, 0xA0}, 0, 2, 20},
    {"LDIR repeating", {0xED, 0xB0}, 0, 2, 24},
    {"LDIR last", {0xED, 0xB0}, 0, 1, 20},
    {"CPI", {0xED, 0xA1}, 0, 2, 16},
    {"CPIR repeating", {0xED, 0xB1}, 0, 2, 24},
    {"CPIR last", {0xED, 0xB1}, 0, 1, 16},
    {"OTIR repeating", {0xED, 0xB3}, 0, 0x0200, 24},
    {"OTIR last", {0xED, 0xB3}, 0, 0x0100, 20},
    {"LD IX,nn", {0xDD, 0x21, 0x00, 0x00}, 0, 0, 16},
    {"INC (IX+d)", {0xDD, 0x34, 0x01}, 0, 0, 24},
    {"DEC (IY+d)", {0xFD, 0x35, 0x01}, 0, 0, 24},
    {"LD (IX+d),n", {0xDD, 0x36, 0x01, 0x05}, 0, 0, 24},
    {"LD A,(IX+d)", {0xDD, 0x7E, 0x01}, 0, 0, 20},
    {"LD (IY+d),B", {0xFD, 0x70, 0x01}, 0, 0, 20},
    {"ADD A,(IX+d)", {0xDD, 0x86, 0x01}, 0, 0, 20},
    {"CP (IY+d)", {0xFD, 0xBE, 0x01}, 0, 0, 20},
    {"LD IXH,B", {0xDD, 0x60}, 0, 0, 8},
    {"DD NOP", {0xDD, 0x00}, 0, 0, 8},
    {"RLC (IX+d)", {0xDD, 0xCB, 0x01, 0x06}, 0, 0, 24},
    {"BIT 0,(IY+d)", {0xFD, 0xCB, 0x01, 0x46}, 0, 0, 20},
    {"SET 7,(IX+d),A", {0xDD, 0xCB, 0x01, 0xFF}, 0, 0, 24},
};

void Start(const std::vector<uint8_t>& code, uint8_t f, uint16_t bc) {
  flat::install();
  for (size_t n = 0; n < code.size(); ++n) flat::m.ram[0x8000 + n] = code[n];
  z80.pc.w = 0x8000;
  z80.sp.w = 0xC000;
  z80.hl.w = z80.ix.w = z80.iy.w = 0x9000;
  z80.de.w = 0xA000;
  z80.af.b.l = f;
  z80.af.b.h = 0x55;
  z80.bc.w = bc;
  flat::m.ram[0x9000] = 0x11;  // CPIR never matches A
}

TEST(SolvindZ80Cycles, EveryTableAndItsExtras) {
  for (const CycleCase& c : kCycles) {
    Start(c.code, c.f, c.bc);
    EXPECT_EQ(flat::step(), c.cycles) << c.what;
  }
}

// A chain of prefixes costs 4 per prefix byte, and each prefix is a step of its own.
TEST(SolvindZ80Cycles, PrefixChainsCountEachPrefix) {
  Start({0xDD, 0xFD, 0xDD, 0x21, 0x34, 0x12}, 0, 0);
  int total = 0;
  while (z80.pc.w != 0x8006) total += flat::step();
  EXPECT_EQ(total, 4 + 4 + 16);
  EXPECT_EQ(z80.ix.w, 0x1234);  // the last prefix decides
  EXPECT_EQ(z80.iy.w, 0x9000);
  Start({0xFD, 0xED, 0x44}, 0, 0);  // the index prefix is dropped before ED
  EXPECT_EQ(flat::step() + flat::step(), 12);
  EXPECT_EQ(z80.af.b.h, 0xAB);
}

// Interrupt acknowledge: 20 in IM 1, 28 in IM 2, 4 fewer after a reduced-acknowledge instruction.
TEST(SolvindZ80Interrupts, AcknowledgeCosts) {
  struct Case {
    int im;
    uint8_t op;
    int cost;
  } cases[] = {{1, 0x00, 20}, {2, 0x00, 28}, {0, 0x00, 20}, {1, 0x03, 16}, {2, 0x03, 24}, {2, 0xF9, 24}};
  for (const Case& c : cases) {
    Start({c.op}, 0, 0);
    z80.im = static_cast<uint8_t>(c.im);
    z80.iff1 = z80.iff2 = 1;
    z80.int_pending = 1;
    z80.i = 0x38;
    const int took = flat::step();
    EXPECT_EQ(took - solvind::cc_main[c.op], c.cost) << "IM " << c.im << " after " << int(c.op);
    EXPECT_EQ(flat::m.acknowledges, 1);
    EXPECT_EQ(z80.iff1, 0);
    EXPECT_EQ(z80.int_pending, 0);
  }
}

TEST(SolvindZ80Interrupts, EiThenRetTakesTheRequestAfterTheRet) {
  Start({0xFB, 0xC9}, 0, 0);
  flat::poke(0xC000, {0x00, 0x70});  // RET to 0x7000
  z80.im = 1;
  z80.int_pending = 1;
  flat::step();  // EI
  EXPECT_EQ(z80.pc.w, 0x8001);
  EXPECT_EQ(flat::m.acknowledges, 0);
  flat::step();  // RET, then the interrupt
  EXPECT_EQ(flat::m.acknowledges, 1);
  EXPECT_EQ(z80.pc.w, 0x0038);
  EXPECT_EQ(flat::m.ram[0xC000], 0x00);  // the return address pushed is the RET's target
  EXPECT_EQ(flat::m.ram[0xC001], 0x70);
}

// EI's delay counts instructions, not prefix bytes: after EI, a DD that hands over to FD does
// not end the delay, so the request is taken after the whole LD IY,nn.
TEST(SolvindZ80Interrupts, EiDelayWaitsForTheEndOfAPrefixChain) {
  Start({0xFB, 0xDD, 0xFD, 0x21, 0x34, 0x12, 0x00}, 0, 0);
  z80.im = 1;
  z80.int_pending = 1;
  flat::step();  // EI
  flat::step();  // DD, a prefix of its own
  EXPECT_EQ(z80.pc.w, 0x8002);
  EXPECT_EQ(flat::m.acknowledges, 0);
  EXPECT_EQ(z80.iff1, 0);
  flat::step();  // FD 21 34 12, then the interrupt
  EXPECT_EQ(z80.iy.w, 0x1234);
  EXPECT_EQ(flat::m.acknowledges, 1);
  EXPECT_EQ(z80.pc.w, 0x0038);
  EXPECT_EQ(flat::m.ram[0xBFFE] | flat::m.ram[0xBFFF] << 8, 0x8006);
}

TEST(SolvindZ80Interrupts, HaltIsLeftToTheNextInstruction) {
  Start({0x76, 0x00}, 0, 0);
  z80.im = 1;
  z80.iff1 = z80.iff2 = 1;
  for (int n = 0; n < 5; ++n) flat::step();
  EXPECT_EQ(z80.pc.w, 0x8000);
  EXPECT_EQ(z80.halt, 1);
  z80.int_pending = 1;
  flat::step();
  EXPECT_EQ(z80.halt, 0);
  EXPECT_EQ(z80.pc.w, 0x0038);
  EXPECT_EQ(flat::m.ram[0xBFFE] | flat::m.ram[0xBFFF] << 8, 0x8001);
}

TEST(SolvindZ80Interrupts, Im2VectorAt38FF) {
  Start({0x00}, 0, 0);
  flat::poke(0x38FF, {0x34, 0x12});
  z80.i = 0x38;
  z80.im = 2;
  z80.iff1 = z80.iff2 = 1;
  z80.int_pending = 1;
  flat::step();
  EXPECT_EQ(z80.pc.w, 0x1234);
}

TEST(SolvindZ80Registers, RCountsFetchesAndKeepsBit7) {
  Start({0x00, 0xDD, 0x00, 0xED, 0x44, 0xCB, 0x00, 0xDD, 0xCB, 0x00, 0x06, 0xED, 0x5F}, 0, 0);
  z80.r = 0x7E;
  z80.r7 = 0x80;
  flat::step();  // NOP: +1
  EXPECT_EQ(z80.r & 0x7F, 0x7F);
  flat::step();  // DD NOP: +2, bit 7 of the count wraps within 7 bits
  EXPECT_EQ(z80.r & 0x7F, 0x01);
  flat::step();  // ED 44: +2
  EXPECT_EQ(z80.r & 0x7F, 0x03);
  flat::step();  // CB 00: +2
  flat::step();  // DD CB d 06: +2
  EXPECT_EQ(z80.r & 0x7F, 0x07);
  flat::step();  // LD A,R: +2, then A = R with bit 7 as last loaded
  EXPECT_EQ(z80.af.b.h, 0x89);
  Start({0x3E, 0x05, 0xED, 0x4F, 0xED, 0x5F}, 0, 0);  // LD A,5; LD R,A; LD A,R
  flat::step(), flat::step(), flat::step();
  EXPECT_EQ(z80.af.b.h, 0x07);
}

// Exits: a slice that ends inside a frame gives 40; a frame ending on the same instruction as
// a slice gives 30 first, then 40.
TEST(SolvindZ80Exits, FrameBeforeSliceOnOneInstruction) {
  Start({0x00}, 0, 0);
  flat::m.slice_length = 100;
  flat::m.slice_cycles = 100;
  flat::m.frame_at = 1000;
  int slices = 0;
  while (flat::m.cycles < 900) {
    EXPECT_EQ(solvind::z80_run(), solvind::EXIT_SLICE);
    ++slices;
    z80.pc.w = 0x8000;
  }
  EXPECT_EQ(slices, 9);
  // Both the frame (at 1000) and the slice (at 1000) end on the same NOP.
  z80.pc.w = 0x8000;
  EXPECT_EQ(solvind::z80_run(), solvind::EXIT_FRAME);
  EXPECT_EQ(flat::m.cycles, 1000u);
  EXPECT_EQ(solvind::z80_run(), solvind::EXIT_SLICE);  // after the next instruction
  EXPECT_EQ(flat::m.cycles, 1004u);
}

// A crashed program: 64 KB of 0xDD run as a chain of prefixes still steps the devices and
// returns its exits, and takes no interrupt between the prefixes.
TEST(SolvindZ80Exits, AllMemoryOfDdReturnsItsExits) {
  for (uint8_t prefix : {uint8_t(0xDD), uint8_t(0xFD)}) {
    flat::install();
    std::memset(flat::m.ram, prefix, sizeof flat::m.ram);
    flat::m.slice_length = 80000;
    flat::m.slice_cycles = 80000;
    z80.im = 1;
    z80.iff1 = z80.iff2 = 1;
    z80.int_pending = 1;
    for (int n = 0; n < 10; ++n) EXPECT_EQ(solvind::z80_run(), solvind::EXIT_SLICE);
    EXPECT_EQ(flat::m.cycles, 800000u);
    EXPECT_EQ(flat::m.acknowledges, 0);
  }
}

// BIT and the rotates: flags as the tables give them.
TEST(SolvindZ80Flags, BitAndRotates) {
  Start({0xCB, 0x7F}, 0x01, 0);  // BIT 7,A with A = 0x55: Z and P/V set, H set, C kept
  flat::step();
  EXPECT_EQ(z80.af.b.l, 0x40 | 0x10 | 0x04 | 0x01);
  Start({0xCB, 0x37}, 0, 0);     // SLL A: 0x55 -> 0xAB, C from bit 7 (0)
  flat::step();
  EXPECT_EQ(z80.af.b.h, 0xAB);
  EXPECT_EQ(z80.af.b.l & 0x01, 0);
}

// SCF and CCF take flag bits 5 and 3 from A alone: bits set only in F are dropped, bits of A
// appear whatever F held.
TEST(SolvindZ80Flags, ScfAndCcfTakeBits5And3FromA) {
  const struct {
    const char* what;
    uint8_t op, a, f, want;
  } kCases[] = {
      {"SCF, bits only in F", 0x37, 0x00, 0x28, 0x01},
      {"SCF, bits only in A", 0x37, 0x28, 0x00, 0x29},
      {"SCF keeps S, Z, P", 0x37, 0x08, 0xC4, 0xCD},
      {"CCF, bits only in F, carry set", 0x3F, 0x00, 0x29, 0x10},
      {"CCF, bits only in A, carry clear", 0x3F, 0x28, 0x00, 0x29},
  };
  for (const auto& c : kCases) {
    Start({c.op}, c.f, 0);
    z80.af.b.h = c.a;
    flat::step();
    EXPECT_EQ(z80.af.b.l, c.want) << c.what;
  }
}

}  // namespace
