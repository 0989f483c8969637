// The Z80 against the per-instruction test suite (testdata z80/fuse): for each case the
// registers and memory are set up, instructions run until the state equals the expected one
// (this core counts microseconds, not T-states, so the number of steps is not taken from the
// case), and registers and memory are compared with flag bits 5 and 3 masked (this core has
// its own rules for them) and MEMPTR ignored (this core has none).  The cases where this
// core's documented behaviour differs from the chip are listed in kKnownDifferences with the
// reason; every other case must match.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuse_cases.h"
#include "shared_testdata.h"
#include "z80.h"
#include "z80_test_bus.h"

namespace {

using FuseState = fuse_cases::State;
using FuseCase = fuse_cases::Case;

void Load(const FuseState& s) {
  Z80SetRegister(Z80_REG_AF, s.af), Z80SetRegister(Z80_REG_BC, s.bc);
  Z80SetRegister(Z80_REG_DE, s.de), Z80SetRegister(Z80_REG_HL, s.hl);
  Z80SetRegister(Z80_REG_AF_ALT, s.af2), Z80SetRegister(Z80_REG_BC_ALT, s.bc2);
  Z80SetRegister(Z80_REG_DE_ALT, s.de2), Z80SetRegister(Z80_REG_HL_ALT, s.hl2);
  Z80SetRegister(Z80_REG_IX, s.ix), Z80SetRegister(Z80_REG_IY, s.iy);
  Z80SetRegister(Z80_REG_SP, s.sp), Z80SetRegister(Z80_REG_PC, s.pc);
  Z80SetRegister(Z80_REG_I, s.i), Z80SetRegister(Z80_REG_R, s.r);
  Z80SetRegister(Z80_REG_IFF1, s.iff1), Z80SetRegister(Z80_REG_IFF2, s.iff2);
  Z80SetRegister(Z80_REG_IM, s.im);
  if (s.halted) Z80GetRegisterRecord()->int_state |= Z80_INT_HALTED;
}

// The differences as text, empty when the state matches.
std::string Compare(const FuseState& w, const uint8_t* want_ram, const uint8_t* ram, int flag_mask) {
  std::string diff;
  char buf[96];
  auto reg = [&](const char* name, int index, int want, int mask) {
    const int got = Z80GetRegister(index);
    if ((got & mask) != (want & mask)) {
      std::snprintf(buf, sizeof buf, " %s=%04x(want %04x)", name, got, want);
      diff += buf;
    }
  };
  reg("AF", Z80_REG_AF, w.af, 0xFF00 | flag_mask);
  reg("BC", Z80_REG_BC, w.bc, 0xFFFF), reg("DE", Z80_REG_DE, w.de, 0xFFFF);
  reg("HL", Z80_REG_HL, w.hl, 0xFFFF), reg("AF'", Z80_REG_AF_ALT, w.af2, 0xFFFF);
  reg("BC'", Z80_REG_BC_ALT, w.bc2, 0xFFFF), reg("DE'", Z80_REG_DE_ALT, w.de2, 0xFFFF);
  reg("HL'", Z80_REG_HL_ALT, w.hl2, 0xFFFF), reg("IX", Z80_REG_IX, w.ix, 0xFFFF);
  reg("IY", Z80_REG_IY, w.iy, 0xFFFF), reg("SP", Z80_REG_SP, w.sp, 0xFFFF);
  reg("PC", Z80_REG_PC, w.pc, 0xFFFF), reg("I", Z80_REG_I, w.i, 0xFF);
  reg("R", Z80_REG_R, w.r, 0xFF), reg("IFF1", Z80_REG_IFF1, w.iff1, 1);
  reg("IFF2", Z80_REG_IFF2, w.iff2, 1), reg("IM", Z80_REG_IM, w.im, 3);
  const int halted = (Z80GetRegisterRecord()->int_state & Z80_INT_HALTED) ? 1 : 0;
  if (halted != w.halted) diff += " halted";
  for (int a = 0; a < 0x10000; ++a) {
    if (ram[a] != want_ram[a]) {
      std::snprintf(buf, sizeof buf, " mem[%04x]=%02x(want %02x)", a, ram[a], want_ram[a]);
      diff += buf;
      break;
    }
  }
  return diff;
}

// Cases whose difference comes from this core's own documented flag rules, by name prefix,
// with the flags that the rule decides differently from the chip.
struct Known {
  const char* prefix;
  int flags;  // flags compared despite the rule (bits 5 and 3 are never compared)
  const char* reason;
};
const Known kKnownDifferences[] = {
    // BIT: S is the tested byte's bit 7 whatever the bit number, P/V is 0 (the chip: S only
    // for bit 7, P/V a copy of Z).
    {"cb4", 0x53, "BIT n: S and P/V"}, {"cb5", 0x53, "BIT n: S and P/V"},
    {"cb6", 0x53, "BIT n: S and P/V"}, {"cb7", 0x53, "BIT n: S and P/V"},
    {"ddcb", 0x53, "DD CB BIT: S and P/V"}, {"fdcb", 0x53, "FD CB BIT: S and P/V"},
    // Block I/O: S 0, N 1, H, P/V and C kept (the chip derives S from B, N from the byte, H,
    // P/V and C from the byte plus C or L): only Z is compared.
    {"eda2", 0x40, "INI"}, {"eda3", 0x40, "OUTI"}, {"edaa", 0x40, "IND"}, {"edab", 0x40, "OUTD"},
    {"edb2", 0x40, "INIR"}, {"edb3", 0x40, "OTIR"}, {"edba", 0x40, "INDR"}, {"edbb", 0x40, "OTDR"},
};

const Known* KnownDifference(const std::string& name) {
  for (const Known& k : kKnownDifferences)
    if (name.compare(0, std::strlen(k.prefix), k.prefix) == 0) return &k;
  return nullptr;
}

TEST(Z80Fuse, RegistersAndMemoryMatch) {
  const std::string dir = std::string(TARNBOX_TESTDATA) + "/z80/fuse";
  std::vector<FuseCase> cases = fuse_cases::Load(dir);
  if (cases.empty()) GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << "FUSE test cases in " << dir;
  static uint8_t want_ram[0x10000];
  int passed = 0, known = 0;
  std::map<std::string, int> by_reason;
  std::vector<std::string> failures;
  for (const FuseCase& c : cases) {
    z80test::FlatMachine* m = z80test::InstallFlatMachine();
    fuse_cases::SetPorts(&c);
    m->port_read = fuse_cases::PortRead;
    for (const auto& b : c.memory) m->ram[b.first] = b.second;
    std::memcpy(want_ram, m->ram, sizeof want_ram);
    for (const auto& b : c.changed) want_ram[b.first] = b.second;
    Load(c.start);
    const Known* k = KnownDifference(c.name);
    std::string diff = "never reached the expected PC", loose = diff;
    for (int step = 0; step < 64; ++step) {
      Z80ExecuteInstruction();
      if (Z80GetRegister(Z80_REG_PC) != c.want.pc) continue;
      diff = Compare(c.want, want_ram, m->ram, 0xD7);
      if (diff.empty()) break;
      if (k) {
        loose = Compare(c.want, want_ram, m->ram, k->flags);
        if (loose.empty()) break;
      }
    }
    if (diff.empty()) {
      ++passed;
    } else if (k && loose.empty()) {
      ++known;
      ++by_reason[k->reason];
    } else {
      failures.push_back(c.name + ":" + diff);
    }
  }
  std::printf("FUSE cases: %d passed, %d differ by this core's own flag rules, %d failed, of %zu\n",
              passed, known, static_cast<int>(failures.size()), cases.size());
  for (const auto& r : by_reason) std::printf("  %3d %s\n", r.second, r.first.c_str());
  for (const std::string& f : failures) std::printf("  failed %s\n", f.c_str());
  EXPECT_TRUE(failures.empty());
  z80test::Current() = nullptr;
  BusInstall(nullptr);
  BusSetReadPages(nullptr);
}

}  // namespace
