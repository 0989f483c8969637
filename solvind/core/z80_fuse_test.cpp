// The Z80 against the per-instruction test suite (testdata z80/fuse): for each case the
// registers and memory are set up, instructions run until PC reaches the expected value (this
// core counts the CPC's stretched 4 MHz cycles, so T-states are not compared), and registers
// and memory are compared; flag bits 5 and 3 are masked only where this core has its own rule
// for them (BIT n, whose bits 5 and 3 come from the tested bit); EI is checked for its delay.
// Every other case must match.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "flat_machine.h"

namespace {

using solvind::z80;

struct FuseState {
  uint16_t af, bc, de, hl, af2, bc2, de2, hl2, ix, iy, sp, pc;
  int i, r, iff1, iff2, im, halted;
};

struct FuseCase {
  std::string name;
  FuseState start, want;
  std::vector<std::pair<uint16_t, uint8_t>> memory, changed;
  std::vector<std::pair<uint16_t, uint8_t>> port_reads;  // from the expected events
};

bool ReadState(std::istream& in, FuseState* s) {
  unsigned v[13];
  for (unsigned& x : v)
    if (!(in >> std::hex >> x)) return false;
  s->af = v[0], s->bc = v[1], s->de = v[2], s->hl = v[3], s->af2 = v[4], s->bc2 = v[5];
  s->de2 = v[6], s->hl2 = v[7], s->ix = v[8], s->iy = v[9], s->sp = v[10], s->pc = v[11];
  unsigned i, r;
  int tstates;
  if (!(in >> std::hex >> i >> r >> std::dec >> s->iff1 >> s->iff2 >> s->im >> s->halted >> tstates))
    return false;
  s->i = static_cast<int>(i), s->r = static_cast<int>(r);
  return true;
}

bool ReadMemoryBlocks(std::istream& in, std::vector<std::pair<uint16_t, uint8_t>>* out) {
  for (;;) {
    std::string token;
    if (!(in >> token)) return false;
    if (token == "-1") return true;
    unsigned address = std::stoul(token, nullptr, 16);
    for (;;) {
      if (!(in >> token)) return false;
      if (token == "-1") break;
      out->push_back({static_cast<uint16_t>(address++), static_cast<uint8_t>(std::stoul(token, nullptr, 16))});
    }
  }
}

std::vector<FuseCase> LoadCases(const std::string& dir) {
  std::vector<FuseCase> cases;
  std::ifstream in(dir + "/tests.in");
  std::string name;
  while (in >> name) {
    FuseCase c;
    c.name = name;
    if (!ReadState(in, &c.start)) break;
    if (!ReadMemoryBlocks(in, &c.memory)) break;
    cases.push_back(c);
  }
  std::map<std::string, size_t> index;
  for (size_t k = 0; k < cases.size(); ++k) index[cases[k].name] = k;
  std::ifstream ex(dir + "/tests.expected");
  std::string line;
  while (std::getline(ex, line)) {
    if (line.empty()) continue;
    auto it = index.find(line);
    if (it == index.end()) continue;
    FuseCase& c = cases[it->second];
    // Events, then the state lines, then changed memory up to a blank line.
    std::string state_lines;
    while (std::getline(ex, line) && !line.empty() && line[0] == ' ') {
      std::istringstream ev(line);
      int time;
      std::string type;
      unsigned address, data;
      if (ev >> time >> type >> std::hex >> address && type == "PR" && ev >> data)
        c.port_reads.push_back({static_cast<uint16_t>(address), static_cast<uint8_t>(data)});
    }
    std::string rest = line + "\n";
    while (std::getline(ex, line) && !line.empty()) rest += line + "\n";
    std::istringstream st(rest);
    ReadState(st, &c.want);
    std::string tail;
    std::getline(st, tail);
    std::string memory_text;
    while (std::getline(st, tail)) memory_text += tail + " ";
    std::istringstream mem(memory_text + " -1");
    ReadMemoryBlocks(mem, &c.changed);
  }
  return cases;
}

// Port reads answer what the case's events recorded (the high byte of the port otherwise).
std::map<uint16_t, uint8_t>* g_ports = nullptr;
uint8_t CasePort(uint16_t port) {
  auto it = g_ports->find(port);
  return it != g_ports->end() ? it->second : static_cast<uint8_t>(port >> 8);
}

void Load(const FuseState& s) {
  z80.af.w = s.af, z80.bc.w = s.bc, z80.de.w = s.de, z80.hl.w = s.hl;
  z80.af2.w = s.af2, z80.bc2.w = s.bc2, z80.de2.w = s.de2, z80.hl2.w = s.hl2;
  z80.ix.w = s.ix, z80.iy.w = s.iy, z80.sp.w = s.sp, z80.pc.w = s.pc;
  z80.i = static_cast<uint8_t>(s.i);
  z80.r = static_cast<uint8_t>(s.r & 0x7F), z80.r7 = static_cast<uint8_t>(s.r & 0x80);
  z80.iff1 = static_cast<uint8_t>(s.iff1), z80.iff2 = static_cast<uint8_t>(s.iff2);
  z80.im = static_cast<uint8_t>(s.im), z80.halt = static_cast<uint8_t>(s.halted);
}

// BIT n (CB 40-7F and the indexed forms): bits 5 and 3 follow this core's rule.
int FlagMask(const std::string& name) {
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
  std::vector<FuseCase> cases = LoadCases(dir);
  if (cases.empty()) GTEST_SKIP() << "no FUSE test cases in " << dir;
  static uint8_t want_ram[0x10000];
  int passed = 0;
  std::vector<std::string> failures;
  for (const FuseCase& c : cases) {
    flat::install();
    std::map<uint16_t, uint8_t> ports(c.port_reads.begin(), c.port_reads.end());
    g_ports = &ports;
    flat::m.port_read = CasePort;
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
  g_ports = nullptr;
}

}  // namespace
