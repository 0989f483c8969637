// The Z80 against an independent one (Debian's libz80ex, native test builds only) over random
// instruction streams: both start from the same random registers and 64 KB of random memory,
// and after every instruction the registers are compared (flag bits 5 and 3 masked after BIT,
// whose bits follow this core's own rule; the interrupt flip-flops not compared while this
// core's EI delay is pending), memory every 64 instructions and at the end.  A stream ends at a
// HALT, and a prefix chain counts as one instruction.  The same streams compared without the masks must show differences, so the comparison
// is live.
#include <z80ex/z80ex.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "flat_machine.h"

namespace {

using solvind::z80;

uint8_t g_ref_ram[0x10000];

Z80EX_BYTE RefRead(Z80EX_CONTEXT*, Z80EX_WORD a, int, void*) { return g_ref_ram[a]; }
void RefWrite(Z80EX_CONTEXT*, Z80EX_WORD a, Z80EX_BYTE v, void*) { g_ref_ram[a] = v; }
Z80EX_BYTE RefIn(Z80EX_CONTEXT*, Z80EX_WORD p, void*) { return static_cast<Z80EX_BYTE>(p >> 8); }
void RefOut(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
Z80EX_BYTE RefInt(Z80EX_CONTEXT*, void*) { return 0xFF; }

// Instructions whose flag bits 5 and 3 follow this core's own rule: BIT n,r / BIT n,(HL) /
// BIT n,(IX+d) (from the tested value).
bool OwnBits53(const uint8_t* ram, uint16_t pc) {
  bool indexed = false;
  while (ram[pc] == 0xDD || ram[pc] == 0xFD) {
    indexed = true;
    ++pc;
  }
  if (ram[pc] != 0xCB) return false;
  const uint8_t sub = ram[static_cast<uint16_t>(pc + (indexed ? 2 : 1))];
  return sub >= 0x40 && sub < 0x80;
}

// The first difference in registers as text, empty when they agree.
std::string Registers(Z80EX_CONTEXT* ref, uint8_t flag_mask, bool compare_iff) {
  std::string diff;
  char buf[64];
  auto reg = [&](const char* name, unsigned ours, unsigned theirs, unsigned mask) {
    if ((ours & mask) != (theirs & mask)) {
      std::snprintf(buf, sizeof buf, " %s=%04x(ref %04x)", name, ours & mask, theirs & mask);
      diff += buf;
    }
  };
  reg("AF", z80.af.w, z80ex_get_reg(ref, regAF), 0xFF00u | flag_mask);
  reg("BC", z80.bc.w, z80ex_get_reg(ref, regBC), 0xFFFF), reg("DE", z80.de.w, z80ex_get_reg(ref, regDE), 0xFFFF);
  reg("HL", z80.hl.w, z80ex_get_reg(ref, regHL), 0xFFFF), reg("AF'", z80.af2.w, z80ex_get_reg(ref, regAF_), 0xFFFF);
  reg("BC'", z80.bc2.w, z80ex_get_reg(ref, regBC_), 0xFFFF), reg("DE'", z80.de2.w, z80ex_get_reg(ref, regDE_), 0xFFFF);
  reg("HL'", z80.hl2.w, z80ex_get_reg(ref, regHL_), 0xFFFF), reg("IX", z80.ix.w, z80ex_get_reg(ref, regIX), 0xFFFF);
  reg("IY", z80.iy.w, z80ex_get_reg(ref, regIY), 0xFFFF), reg("SP", z80.sp.w, z80ex_get_reg(ref, regSP), 0xFFFF);
  reg("PC", z80.pc.w, z80ex_get_reg(ref, regPC), 0xFFFF), reg("I", z80.i, z80ex_get_reg(ref, regI), 0xFF);
  reg("R", (z80.r & 0x7F) | (z80.r7 & 0x80), (z80ex_get_reg(ref, regR) & 0x7F) | (z80ex_get_reg(ref, regR7) & 0x80), 0xFF);
  reg("IM", z80.im, z80ex_get_reg(ref, regIM), 3);
  if (compare_iff) reg("IFF1", z80.iff1, z80ex_get_reg(ref, regIFF1), 1), reg("IFF2", z80.iff2, z80ex_get_reg(ref, regIFF2), 1);
  return diff;
}

struct Tally {
  long instructions = 0;
  int differing_streams = 0;
  std::string first;
};

// Runs `streams` random streams of up to `length` instructions; masked or not.
Tally RunStreams(int streams, int length, bool masked) {
  Tally t;
  std::mt19937 rng(20261216);
  for (int s = 0; s < streams; ++s) {
    flat::install();
    flat::m.log_ports = false;
    for (uint8_t& b : flat::m.ram) b = static_cast<uint8_t>(rng());
    std::memcpy(g_ref_ram, flat::m.ram, sizeof g_ref_ram);
    Z80EX_CONTEXT* ref = z80ex_create(RefRead, nullptr, RefWrite, nullptr, RefIn, nullptr, RefOut, nullptr, RefInt, nullptr);
    const uint16_t start[12] = {
        static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()),
        static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()),
        static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()),
        static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng())};
    z80.af.w = start[0], z80.bc.w = start[1], z80.de.w = start[2], z80.hl.w = start[3];
    z80.af2.w = start[4], z80.bc2.w = start[5], z80.de2.w = start[6], z80.hl2.w = start[7];
    z80.ix.w = start[8], z80.iy.w = start[9], z80.sp.w = start[10], z80.pc.w = start[11];
    z80.i = 0x3F, z80.r = 0x11, z80.r7 = 0, z80.im = 1, z80.iff1 = z80.iff2 = 0;
    const Z80_REG_T order[12] = {regAF, regBC, regDE, regHL, regAF_, regBC_, regDE_, regHL_, regIX, regIY, regSP, regPC};
    for (int k = 0; k < 12; ++k) z80ex_set_reg(ref, order[k], start[k]);
    z80ex_set_reg(ref, regI, 0x3F), z80ex_set_reg(ref, regR, 0x11), z80ex_set_reg(ref, regR7, 0);
    z80ex_set_reg(ref, regIM, 1), z80ex_set_reg(ref, regIFF1, 0), z80ex_set_reg(ref, regIFF2, 0);
    std::string diff;
    for (int n = 0; n < length && diff.empty(); ++n) {
      const uint16_t pc = z80.pc.w;
      const bool bit = OwnBits53(flat::m.ram, pc);
      uint8_t code[4];
      for (int k = 0; k < 4; ++k) code[k] = flat::m.ram[static_cast<uint16_t>(pc + k)];
      // A prefix followed by another prefix is a step of its own here: the chain runs to its end.
      do flat::step();
      while (z80.prefix_chain);
      do z80ex_step(ref);
      while (z80ex_last_op_type(ref) != 0);
      ++t.instructions;
      const uint8_t mask = masked && bit ? 0xD7 : 0xFF;
      diff = Registers(ref, mask, !(masked && z80.ei_delay));
      // The masked bits then take the reference's values, so that later instructions that keep
      // or read them (SCF, CCF, PUSH AF) compare from the same state.
      if (mask != 0xFF)
        z80.af.b.l = static_cast<uint8_t>((z80.af.b.l & ~0x28) | (z80ex_get_reg(ref, regAF) & 0x28));
      if (diff.empty() && (n % 64 == 63 || n == length - 1 || z80.halt)) {
        for (int a = 0; a < 0x10000 && diff.empty(); ++a)
          if (flat::m.ram[a] != g_ref_ram[a]) {
            char buf[64];
            std::snprintf(buf, sizeof buf, " mem[%04x]=%02x(ref %02x)", a, flat::m.ram[a], g_ref_ram[a]);
            diff = buf;
          }
      }
      if (!diff.empty()) {
        char at[80];
        std::snprintf(at, sizeof at, "stream %d, instruction %d at %04x (%02x %02x %02x %02x):", s, n, pc, code[0],
                      code[1], code[2], code[3]);
        diff = at + diff;
      }
      if (z80.halt) break;
    }
    z80ex_destroy(ref);
    if (!diff.empty()) {
      ++t.differing_streams;
      if (t.first.empty()) t.first = diff;
    }
  }
  return t;
}

TEST(SolvindZ80Compare, RandomStreamsMatchTheReference) {
  const Tally t = RunStreams(300, 3000, true);
  std::printf("compared %ld instructions in 300 streams\n", t.instructions);
  EXPECT_EQ(t.differing_streams, 0) << t.first;
  EXPECT_GT(t.instructions, 100000);
}

TEST(SolvindZ80Compare, UnmaskedComparisonSeesTheOwnRules) {
  const Tally t = RunStreams(300, 3000, false);
  EXPECT_GT(t.differing_streams, 0);
  std::printf("unmasked: %d streams differ; first: %s\n", t.differing_streams, t.first.c_str());
}

}  // namespace
