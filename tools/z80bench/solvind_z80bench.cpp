// Benchmark: ZEXDOC's emulated instructions per second in the Solvind32 Z80 and in libz80ex,
// side by side in one run (native build only).  Both run the same first N instructions of the
// exerciser (default 400 million) in a flat 64 KB machine; Solvind's runs in the CPU-only test
// machine with the BDOS routine at 0005h handing its calls to a port, libz80ex with the BDOS
// counted at 0005h.  Prints both rates and the ratio.
// Usage: solvind_z80bench [instructions] [path of zexdoc.com]
#include <z80ex/z80ex.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flat_machine.h"

namespace {

uint8_t g_ram[0x10000];
long g_chars = 0;
long long g_budget = 0;
bool g_done = false;  // the program jumped to 0000h

// BDOS 2 and 9, counted rather than printed so that both cores do the same work.
void Count(int c, uint16_t de, const uint8_t* ram) {
  if (c == 2) ++g_chars;
  if (c == 9)
    for (uint16_t a = de; ram[a] != '$'; ++a) ++g_chars;
}

void SolvindBdos(uint16_t port, uint8_t) {
  using solvind::z80;
  if ((port & 0xFF) == 0xFE) Count(z80.bc.b.l, z80.de.w, flat::m.ram);
  if ((port & 0xFF) == 0xFF) g_done = flat::m.stop = true;
}

Z80EX_BYTE RefRead(Z80EX_CONTEXT*, Z80EX_WORD a, int, void*) { return g_ram[a]; }
void RefWrite(Z80EX_CONTEXT*, Z80EX_WORD a, Z80EX_BYTE v, void*) { g_ram[a] = v; }
Z80EX_BYTE RefIn(Z80EX_CONTEXT*, Z80EX_WORD p, void*) { return static_cast<Z80EX_BYTE>(p >> 8); }
void RefOut(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
Z80EX_BYTE RefInt(Z80EX_CONTEXT*, void*) { return 0xFF; }

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  g_budget = argc > 1 ? std::atoll(argv[1]) : 400000000LL;
  const std::string path = argc > 2 ? argv[2] : std::string(TARNBOX_TESTDATA) + "/z80/zexdoc.com";
  static uint8_t image[0x10000];
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    std::fprintf(stderr, "solvind_z80bench: cannot read %s\n", path.c_str());
    return 1;
  }
  const size_t size = std::fread(image + 0x100, 1, 0x10000 - 0x100, f);
  std::fclose(f);
  if (!size) return 1;

  // The Solvind32 Z80 in slices; the run stops at the first slice past the budget.
  flat::install();
  std::memcpy(flat::m.ram + 0x100, image + 0x100, 0x10000 - 0x100);
  flat::poke(0x0000, {0xD3, 0xFF});
  flat::poke(0x0005, {0xD3, 0xFE, 0xC9});
  flat::m.log_ports = false;
  flat::m.port_write = SolvindBdos;
  flat::m.slice_length = flat::m.slice_cycles = 80000;
  solvind::z80.pc.w = 0x100;
  solvind::z80.sp.w = 0xF000;
  auto start = std::chrono::steady_clock::now();
  while (!g_done && static_cast<long long>(flat::m.steps) < g_budget) solvind::z80_run();
  const long long n = static_cast<long long>(flat::m.steps);
  const double ours = static_cast<double>(n) / Seconds(start);
  const long ours_chars = g_chars;

  // libz80ex over the same number of instructions; prefixes count as part of their instruction.
  std::memcpy(g_ram, image, sizeof g_ram);
  g_ram[5] = 0xC9;
  Z80EX_CONTEXT* ref = z80ex_create(RefRead, nullptr, RefWrite, nullptr, RefIn, nullptr, RefOut,
                                    nullptr, RefInt, nullptr);
  z80ex_set_reg(ref, regPC, 0x100);
  z80ex_set_reg(ref, regSP, 0xF000);
  g_chars = 0;
  start = std::chrono::steady_clock::now();
  long long m = 0;
  while (m < n && z80ex_get_reg(ref, regPC) != 0) {
    if (z80ex_get_reg(ref, regPC) == 0x0005)
      Count(z80ex_get_reg(ref, regBC) & 0xFF, z80ex_get_reg(ref, regDE), g_ram);
    do z80ex_step(ref);
    while (z80ex_last_op_type(ref) != 0);
    ++m;
  }
  const double theirs = static_cast<double>(m) / Seconds(start);
  z80ex_destroy(ref);

  std::printf("ZEXDOC, %lld / %lld instructions (output characters %ld / %ld)\n", n, m, ours_chars, g_chars);
  std::printf("  Solvind32 Z80: %.1f million instructions per second\n", ours / 1e6);
  std::printf("  libz80ex:      %.1f million instructions per second\n", theirs / 1e6);
  std::printf("  ratio Solvind32 / libz80ex: %.2f\n", ours / theirs);
  return 0;
}
