// Differential test against an independent Z80 (Debian's libz80ex, linked into this native
// test only): random instruction streams from random registers and memory, registers, port
// writes and written memory compared after each instruction.  Flag bits 5 and 3 are masked
// (this core has its own rules for them); where this core's documented rule for an instruction
// differs from the chip (BIT: S and P/V; block I/O: all but Z; RETI: the IFFs), only the rest
// is compared and the reference takes this core's value before the stream goes on.
#include <gtest/gtest.h>

#include <z80ex/z80ex.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "z80.h"
#include "z80_test_bus.h"

namespace {

uint8_t g_ref_ram[0x10000];
std::vector<uint16_t> g_ref_writes;
std::vector<uint32_t> g_ref_ports;

uint8_t PortValue(uint16_t port) { return static_cast<uint8_t>((port * 0x9E37u) >> 7); }

Z80EX_BYTE RefRead(Z80EX_CONTEXT*, Z80EX_WORD addr, int, void*) { return g_ref_ram[addr]; }
void RefWrite(Z80EX_CONTEXT*, Z80EX_WORD addr, Z80EX_BYTE v, void*) {
  g_ref_ram[addr] = v;
  g_ref_writes.push_back(addr);
}
Z80EX_BYTE RefIn(Z80EX_CONTEXT*, Z80EX_WORD port, void*) { return PortValue(port); }
void RefOut(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE v, void*) {
  g_ref_ports.push_back(uint32_t(port) << 8 | v);
}
Z80EX_BYTE RefInt(Z80EX_CONTEXT*, void*) { return 0xFF; }

struct Pair {
  int ours;
  Z80_REG_T ref;
  const char* name;
};
const Pair kPairs[] = {
    {Z80_REG_BC, regBC, "BC"},   {Z80_REG_DE, regDE, "DE"},    {Z80_REG_HL, regHL, "HL"},
    {Z80_REG_AF_ALT, regAF_, "AF'"}, {Z80_REG_BC_ALT, regBC_, "BC'"}, {Z80_REG_DE_ALT, regDE_, "DE'"},
    {Z80_REG_HL_ALT, regHL_, "HL'"}, {Z80_REG_IX, regIX, "IX"},  {Z80_REG_IY, regIY, "IY"},
    {Z80_REG_SP, regSP, "SP"},   {Z80_REG_PC, regPC, "PC"},    {Z80_REG_I, regI, "I"},
    {Z80_REG_IM, regIM, "IM"},   {Z80_REG_IFF2, regIFF2, "IFF2"},
};

// The instruction at address a, as its opcode bytes for the rules below.
struct Decoded {
  uint8_t prefix, op;  // prefix 0, 0xCB, 0xED, or 0xDD/0xFD with op after CB d
  bool index_cb;
};

Decoded Decode(const uint8_t* ram, uint16_t a) {
  Decoded d{0, ram[a], false};
  if (d.op == 0xCB || d.op == 0xED) return {d.op, ram[static_cast<uint16_t>(a + 1)], false};
  if ((d.op == 0xDD || d.op == 0xFD) && ram[static_cast<uint16_t>(a + 1)] == 0xCB)
    return {d.op, ram[static_cast<uint16_t>(a + 3)], true};
  return d;
}

// The flags compared for this instruction (documented ones where the rules agree).
int FlagMask(const Decoded& d) {
  if ((d.prefix == 0xCB || d.index_cb) && d.op >= 0x40 && d.op < 0x80) return 0x53;  // BIT
  if (d.prefix == 0xED && (d.op & 0xE4) == 0xA0 && (d.op & 3) >= 2) return 0x40;   // block I/O
  return 0xD7;
}

TEST(Z80Reference, RandomStreamsAgree) {
  std::mt19937 rng(20261215);
  z80test::FlatMachine* m = z80test::InstallFlatMachine();
  m->port_read = PortValue;
  m->log_writes = true;  // every step's writes are compared with the reference's
  Z80EX_CONTEXT* ref = z80ex_create(RefRead, nullptr, RefWrite, nullptr, RefIn, nullptr, RefOut,
                                    nullptr, RefInt, nullptr);
  ASSERT_NE(ref, nullptr);
  const int kStreams = 3000, kSteps = 300;
  long compared = 0;
  int failures = 0;
  for (int stream = 0; stream < kStreams && failures < 10; ++stream) {
    for (int a = 0; a < 0x10000; ++a) {
      uint8_t b = static_cast<uint8_t>(rng());
      if (b == 0x76) b = 0x00;  // no HALT: the two cores park on it differently
      m->ram[a] = b;
    }
    std::memcpy(g_ref_ram, m->ram, sizeof g_ref_ram);
    z80ex_reset(ref);
    Z80Reset();
    for (const Pair& p : kPairs) {
      const uint16_t v = static_cast<uint16_t>(rng());
      const int value = p.ours == Z80_REG_IM ? 1 : (p.ours == Z80_REG_IFF2 ? 0 : v);
      Z80SetRegister(p.ours, value);
      z80ex_set_reg(ref, p.ref, static_cast<Z80EX_WORD>(value));
    }
    const uint16_t af = static_cast<uint16_t>(rng());
    Z80SetRegister(Z80_REG_AF, af);
    z80ex_set_reg(ref, regAF, af);
    Z80SetRegister(Z80_REG_R, 0);
    z80ex_set_reg(ref, regR, 0);
    z80ex_set_reg(ref, regR7, 0);
    for (int step = 0; step < kSteps; ++step) {
      const uint16_t pc = static_cast<uint16_t>(Z80GetRegister(Z80_REG_PC));
      if (m->ram[pc] == 0x76) break;
      const Decoded d = Decode(m->ram, pc);
      m->mem_writes.clear();
      m->port_writes.clear();
      g_ref_writes.clear();
      g_ref_ports.clear();
      Z80ExecuteInstruction();
      for (int k = 0; k < 4; ++k) {
        z80ex_step(ref);
        if (z80ex_get_reg(ref, regPC) == Z80GetRegister(Z80_REG_PC) && z80ex_last_op_type(ref) == 0) break;
        if (z80ex_get_reg(ref, regPC) == Z80GetRegister(Z80_REG_PC) &&
            (m->ram[Z80GetRegister(Z80_REG_PC)] != 0xCB))
          break;
      }
      std::string diff;
      char buf[80];
      for (const Pair& p : kPairs) {
        const int mine = Z80GetRegister(p.ours), theirs = z80ex_get_reg(ref, p.ref);
        if (mine != theirs) {
          std::snprintf(buf, sizeof buf, " %s %04x/%04x", p.name, mine, theirs);
          diff += buf;
        }
      }
      const int mask = FlagMask(d);
      const int mine_af = Z80GetRegister(Z80_REG_AF), theirs_af = z80ex_get_reg(ref, regAF);
      if ((mine_af & (0xFF00 | mask)) != (theirs_af & (0xFF00 | mask))) {
        std::snprintf(buf, sizeof buf, " AF %04x/%04x", mine_af, theirs_af);
        diff += buf;
      }
      const int ref_r = (z80ex_get_reg(ref, regR) & 0x7F) | (z80ex_get_reg(ref, regR7) & 0x80);
      if (Z80GetRegister(Z80_REG_R) != ref_r) {
        std::snprintf(buf, sizeof buf, " R %02x/%02x", Z80GetRegister(Z80_REG_R), ref_r);
        diff += buf;
      }
      const bool reti = d.prefix == 0xED && d.op == 0x4D;
      if (!reti && Z80GetRegister(Z80_REG_IFF1) != z80ex_get_reg(ref, regIFF1)) diff += " IFF1";
      for (uint16_t a : m->mem_writes)
        if (m->ram[a] != g_ref_ram[a]) {
          std::snprintf(buf, sizeof buf, " mem[%04x] %02x/%02x", a, m->ram[a], g_ref_ram[a]);
          diff += buf;
        }
      for (uint16_t a : g_ref_writes)
        if (m->ram[a] != g_ref_ram[a]) diff += " memory written by the reference only";
      if (m->port_writes != g_ref_ports) diff += " port writes";
      ++compared;
      if (!diff.empty()) {
        std::printf("stream %d step %d at %04x (%02x %02x):%s\n", stream, step, pc, d.prefix, d.op,
                    diff.c_str());
        ++failures;
        break;
      }
      // Where the rules differ the reference takes this core's value.
      z80ex_set_reg(ref, regAF, static_cast<Z80EX_WORD>(mine_af));
      z80ex_set_reg(ref, regIFF1, static_cast<Z80EX_WORD>(Z80GetRegister(Z80_REG_IFF1)));
    }
  }
  std::printf("%ld instructions compared\n", compared);
  z80ex_destroy(ref);
  EXPECT_EQ(failures, 0);
  z80test::Current() = nullptr;
  BusInstall(nullptr);
  BusSetReadPages(nullptr);
}

}  // namespace
