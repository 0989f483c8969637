// ZEXDOC, the documented-flags instruction exerciser, in the CPU-only machine: 64 KB of flat
// RAM, the program at 0100h, the BDOS at 0005h a short routine (OUT (FEh),A; RET) that hands C,
// E and DE to the harness's port handler, and 0000h ending the run the same way (OUT (FFh),A).
// The whole transcript is printed; every group must report OK.  Long.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "flat_machine.h"

namespace {

std::string g_transcript;
bool g_done;

void Put(char c) {
  g_transcript += c;
  std::putchar(c);
  if (c == '\n') std::fflush(stdout);
}

void Bdos(uint16_t port, uint8_t) {
  using solvind::z80;
  if ((port & 0xFF) == 0xFF) {
    g_done = true;
    flat::m.stop = true;
    return;
  }
  if ((port & 0xFF) != 0xFE) return;
  if (z80.bc.b.l == 2) Put(static_cast<char>(z80.de.b.l));
  if (z80.bc.b.l == 9)
    for (uint16_t a = z80.de.w; flat::m.ram[a] != '$'; ++a) Put(static_cast<char>(flat::m.ram[a]));
}

TEST(SolvindZexdoc, EveryGroupReportsOk) {
  const std::string path = std::string(TARNBOX_TESTDATA) + "/z80/zexdoc.com";
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) GTEST_SKIP() << "ZEXDOC is missing: " << path;
  flat::install();
  const size_t n = std::fread(flat::m.ram + 0x100, 1, 0x10000 - 0x100, f);
  std::fclose(f);
  ASSERT_GT(n, 0u);
  flat::poke(0x0000, {0xD3, 0xFF});
  flat::poke(0x0005, {0xD3, 0xFE, 0xC9});
  flat::m.log_ports = false;
  flat::m.port_write = Bdos;
  flat::m.slice_length = 80000;
  flat::m.slice_cycles = 80000;
  solvind::z80.pc.w = 0x100;
  solvind::z80.sp.w = 0xF000;
  g_done = false;
  while (!g_done) solvind::z80_run();
  std::printf("\n[zexdoc] %llu instructions, %llu cycles\n",
              static_cast<unsigned long long>(flat::m.steps), static_cast<unsigned long long>(flat::m.cycles));
  int ok = 0;
  for (size_t at = 0; (at = g_transcript.find("OK", at)) != std::string::npos; at += 2) ++ok;
  EXPECT_EQ(g_transcript.find("ERROR"), std::string::npos);
  EXPECT_NE(g_transcript.find("Tests complete"), std::string::npos);
  EXPECT_EQ(ok, 67);
}

}  // namespace
