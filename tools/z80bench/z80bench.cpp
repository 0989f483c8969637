// Benchmark: ZEXDOC's emulated instructions per second in the three Z80 cores of this project
// (Orvane, Solvind32, vexmoor95) and in libz80ex, all driven by one loop over one memory model
// (native build only).  Each core holds the exerciser in a flat 64 KB RAM of its own with RET at
// 0005h and ports answering their high byte; the one loop steps a core one instruction at a
// time, counts the BDOS output (functions 2 and 9) when PC reaches 0005h and stops after N
// instructions or at 0000h.  No hook, breakpoint or slice exit of a core is used, so every core
// pays the same per-instruction loop cost.  The cores run in alternated rounds (libz80ex,
// Orvane, Solvind32, vexmoor95, then again); the program prints each round, then per core the
// minimum and the median rate and of its ratio to libz80ex's rate in the same round.  Rates are taken over the process's
// processor time, so other work on the machine does not count.
// Usage: z80bench [instructions per run] [rounds] [path of zexdoc.com]
#include <z80ex/z80ex.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "z80bench_loop.h"

namespace z80bench {
uint8_t g_image[0x10000];
}  // namespace z80bench

namespace {

using namespace z80bench;

// The exerciser at 0100h, RET at the BDOS entry 0005h; returns false when it cannot be read.
bool LoadImage(const std::string& path) {
  std::memset(g_image, 0, sizeof g_image);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const size_t n = std::fread(g_image + 0x100, 1, sizeof g_image - 0x100, f);
  std::fclose(f);
  g_image[5] = 0xC9;
  return n > 0;
}

// ---- libz80ex behind the same loop ------------------------------------------------------

uint8_t g_ref_ram[0x10000];
Z80EX_CONTEXT* g_ref = nullptr;
Z80EX_BYTE RefRead(Z80EX_CONTEXT*, Z80EX_WORD a, int, void*) { return g_ref_ram[a]; }
void RefWrite(Z80EX_CONTEXT*, Z80EX_WORD a, Z80EX_BYTE v, void*) { g_ref_ram[a] = v; }
Z80EX_BYTE RefIn(Z80EX_CONTEXT*, Z80EX_WORD p, void*) { return static_cast<Z80EX_BYTE>(p >> 8); }
void RefOut(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
Z80EX_BYTE RefInt(Z80EX_CONTEXT*, void*) { return 0xFF; }

struct Z80ex {
  static void Load() {
    std::memcpy(g_ref_ram, g_image, sizeof g_ref_ram);
    if (g_ref) z80ex_destroy(g_ref);
    g_ref = z80ex_create(RefRead, nullptr, RefWrite, nullptr, RefIn, nullptr, RefOut, nullptr,
                         RefInt, nullptr);
    z80ex_set_reg(g_ref, regPC, 0x100);
    z80ex_set_reg(g_ref, regSP, 0xF000);
  }
  static uint16_t Pc() { return z80ex_get_reg(g_ref, regPC); }
  static int C() { return z80ex_get_reg(g_ref, regBC) & 0xFF; }
  static uint16_t De() { return z80ex_get_reg(g_ref, regDE); }
  static const uint8_t* Ram() { return g_ref_ram; }
  // A prefix is a step of its own in libz80ex; here it counts as part of its instruction.
  static void Step() {
    do z80ex_step(g_ref);
    while (z80ex_last_op_type(g_ref) != 0);
  }
};

struct Series {
  const char* name;
  Run (*run)(long long);
  std::vector<double> rates;   // million instructions per second, one per round
  std::vector<double> ratios;  // the rate over libz80ex's rate of the same round
  Run last;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

Run z80bench::RunZ80ex(long long budget) { return RunCore<Z80ex>(budget); }

int main(int argc, char** argv) {
  const long long budget = argc > 1 ? std::atoll(argv[1]) : 200000000LL;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::string path = argc > 3 ? argv[3] : std::string(TARNBOX_TESTDATA) + "/z80/zexdoc.com";
  if (budget <= 0 || !LoadImage(path)) {
    std::fprintf(stderr, "z80bench: cannot read %s\n", path.c_str());
    return 1;
  }
  Series series[] = {
      {"libz80ex", RunZ80ex, {}, {}, {}},
      {"Orvane", RunOrvane, {}, {}, {}},
      {"Solvind32", RunSolvind, {}, {}, {}},
      {"vexmoor95", RunVexmoor, {}, {}, {}},
  };
  std::printf("ZEXDOC, %lld instructions per run, %d alternated rounds\n", budget, rounds);
  int status = 0;
  for (int round = 1; round <= rounds; ++round) {
    std::printf("round %d:", round);
    for (Series& s : series) {
      s.last = s.run(budget);
      const double rate = static_cast<double>(s.last.instructions) / s.last.seconds / 1e6;
      s.rates.push_back(rate);
      s.ratios.push_back(rate / series[0].rates.back());
      std::printf("  %s %.1f", s.name, rate);
      std::fflush(stdout);
    }
    std::printf("  (million instructions per second)\n");
    // Every core must have run the same instructions: the same count and the same output.
    for (const Series& s : series)
      if (s.last.instructions != series[0].last.instructions || s.last.chars != series[0].last.chars) {
        std::printf("  %s ran %lld instructions with %ld output characters, libz80ex %lld with %ld\n",
                    s.name, s.last.instructions, s.last.chars, series[0].last.instructions,
                    series[0].last.chars);
        status = 1;
      }
  }
  // A core's ratio is taken within each round (its rate over libz80ex's of the same round), so
  // a drift of the machine's speed between rounds does not enter it.
  std::printf("%-10s %9s %9s %17s %17s\n", "core", "min", "median", "ratio (min)", "ratio (median)");
  for (const Series& s : series)
    std::printf("%-10s %9.1f %9.1f %17.2f %17.2f\n", s.name, Min(s.rates), Median(s.rates),
                Min(s.ratios), Median(s.ratios));
  if (g_ref) z80ex_destroy(g_ref);
  return status;
}
