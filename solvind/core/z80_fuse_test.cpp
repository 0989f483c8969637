// The Z80 against the per-instruction test suite (testdata z80/fuse): for each case the
// registers and memory are set up, instructions run until PC reaches the expected value (this
// core counts the CPC's stretched 4 MHz cycles, so T-states are not compared), and registers
// and memory are compared; flag bits 5 and 3 are masked only where this core has its own rule
// for them (BIT n, whose bits 5 and 3 come from the tested bit; SCF and CCF, which take them
// from A as the published tables do, where the suite takes them from A or F); EI is checked
// for its delay.  Every other case must match.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "flat_machine.h"
#include "fuse_cases.h"

namespace {

using solvind::z80;

using FuseState = fuse_cases::State;
using FuseCase = fuse_cases::Case;

void Load(const FuseState& s) {
  z80.af.w = s.af, z80.bc.w = s.bc, z80.de.w = s.de, z80.hl.w = s.hl;
  z80.af2.w = s.af2, z80.bc2.w = s.bc2, z80.de2.w = s.de2, z80.hl2.w = s.hl2;
  z80.ix.w = s.ix, z80.iy.w = s.iy, z80.sp.w = s.sp, z80.pc.w = s.pc;
  z80.i = static_cast<uint8_t>(s.i);
  z80.r = static_cast<uint8_t>(s.r & 0x7F), z80.r7 = static_cast<uint8_t>(s.r & 0x80);
  z80.iff1 = static_cast<uint8_t>(s.iff1), z80.iff2 = static_cast<uint8_t>(s.iff2);
  z80.im = static_cast<uint8_t>(s.im), z80.halt = static_cast<uint8_t>(s.halted);
}

// BIT n (CB 40-7F and the indexed forms), SCF (37) and CCF (3f): bits 5 and 3 follow this
// core's rule (z80_test pins SCF's and CCF's).
int FlagMask(const std::string& name) {
  if (name.compare(0, 2, "37") == 0 || name.compare(0, 2, "3f") == 0) return 0xD7;
  auto bit_op = [](const std::string& op) {
    const unsigned v = std::stoul(op.substr(0, 2), nullptr, 16);
    return v >= 0x40 && v < 0x80;
  };
  if (name.size() >= 4 && name.compare(0, 2, "cb") == 0 && bit_op(name.substr(2))) return 0xD7;
  if (name.size() >= 6 && (name.compare(0, 4, "ddcb") == 0 || name.compare(0, 4, "fdcb") == 0) &&
      bit_op(name.substr(4)))
    return 0xD7;
  return 0xFF;
}

// EI (fb): this core enables interrupts only after the instruction that follows EI, so right
// after EI the flip-flops are still clear and the delay is pending.
bool EiDelayed(const std::string& name) { return name == "fb"; }

std::string Compare(const FuseState& w, const uint8_t* want_ram, int flag_mask, bool ei_delayed) {
  std::string diff;
  char buf[96];
  auto reg = [&](const char* name, int got, int want, int mask) {
    if ((got & mask) != (want & mask)) {
      std::snprintf(buf, sizeof buf, " %s=%04x(want %04x)", name, got, want);
      diff += buf;
    }
  };
  reg("AF", z80.af.w, w.af, 0xFF00 | flag_mask);
  reg("BC", z80.bc.w, w.bc, 0xFFFF), reg("DE", z80.de.w, w.de, 0xFFFF), reg("HL", z80.hl.w, w.hl, 0xFFFF);
  reg("AF'", z80.af2.w, w.af2, 0xFFFF), reg("BC'", z80.bc2.w, w.bc2, 0xFFFF);
  reg("DE'", z80.de2.w, w.de2, 0xFFFF), reg("HL'", z80.hl2.w, w.hl2, 0xFFFF);
  reg("IX", z80.ix.w, w.ix, 0xFFFF), reg("IY", z80.iy.w, w.iy, 0xFFFF);
  reg("SP", z80.sp.w, w.sp, 0xFFFF), reg("PC", z80.pc.w, w.pc, 0xFFFF);
  reg("I", z80.i, w.i, 0xFF), reg("R", (z80.r & 0x7F) | z80.r7, w.r, 0xFF);
  if (ei_delayed) reg("EI delay", z80.ei_delay, 1, 0xFF);
  else reg("IFF1", z80.iff1, w.iff1, 1), reg("IFF2", z80.iff2, w.iff2, 1);
  reg("IM", z80.im, w.im, 3);
  reg("halt", z80.halt, w.halted, 1);
  for (int a = 0; a < 0x10000; ++a) {
    if (flat::m.ram[a] != want_ram[a]) {
      std::snprintf(buf, sizeof buf, " mem[%04x]=%02x(want %02x)", a, flat::m.ram[a], want_ram[a]);
      diff += buf;
      break;
    }
  }
  return diff;
}

TEST(SolvindFuse, RegistersAndMemoryMatch) {
  const std::string dir = std::string(TARNBOX_TESTDATA) + "/z80/fuse";
  std::vector<FuseCase> cases = fuse_cases::Load(dir);
  if (cases.empty()) GTEST_SKIP() << "no FUSE test cases in " << dir;
  static uint8_t want_ram[0x10000];
  int passed = 0;
  std::vector<std::string> failures;
  for (const FuseCase& c : cases) {
    flat::install();
    fuse_cases::SetPorts(&c);
    flat::m.port_read = fuse_cases::PortRead;
    for (const auto& b : c.memory) flat::m.ram[b.first] = b.second;
    std::memcpy(want_ram, flat::m.ram, sizeof want_ram);
    for (const auto& b : c.changed) want_ram[b.first] = b.second;
    Load(c.start);
    std::string diff = "never reached the expected PC";
    for (int step = 0; step < 64; ++step) {
      flat::step();
      if (z80.pc.w != c.want.pc) continue;
      diff = Compare(c.want, want_ram, FlagMask(c.name), EiDelayed(c.name));
      if (diff.empty()) break;
    }
    if (diff.empty()) ++passed;
    else failures.push_back(c.name + ":" + diff);
  }
  std::printf("FUSE cases: %d passed, %d failed, of %zu\n", passed, static_cast<int>(failures.size()), cases.size());
  for (const std::string& f : failures) std::printf("  failed %s\n", f.c_str());
  EXPECT_TRUE(failures.empty());
  fuse_cases::SetPorts(nullptr);
}

}  // namespace
