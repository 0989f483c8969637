// Benchmark: ZEXDOC's emulated instructions per second in the Orvane Z80 and in libz80ex, side
// by side in one run (native build only).  Both run the same first N instructions of the
// exerciser (default 400 million; the whole run is about 5.8 billion) in a flat 64 KB machine
// with the BDOS served at 0005h, and print their rates and the ratio.
// Usage: z80bench [instructions] [path of zexdoc.com]
#include <z80ex/z80ex.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core.h"
#include "machine.h"
#include "z80.h"

namespace {

uint8_t g_ram[0x10000];
MemoryPage g_pages[8];
long g_chars = 0;

uint8_t Read(uint16_t a) { return g_ram[a]; }
void Write(uint16_t a, uint8_t v) { g_ram[a] = v; }
uint8_t In(uint16_t p) { return static_cast<uint8_t>(p >> 8); }
void Out(uint16_t, uint8_t) {}
void Ack(void) {}
const MachineBus kBus = {Read, Write, In, Out, Ack};

// BDOS 2 and 9, counted rather than printed so that both cores do the same work.
void Bdos(uint16_t pc, int c, uint16_t de) {
  if (pc != 0x0005) return;
  if (c == 2) ++g_chars;
  if (c == 9)
    for (uint16_t a = de; g_ram[a] != '$'; ++a) ++g_chars;
}

void OrvaneHook(Z80Registers* r, void*) {
  if (r->pc == 0x0005) Bdos(0x0005, r->bc & 0xFF, r->de);
}

Z80EX_BYTE RefRead(Z80EX_CONTEXT*, Z80EX_WORD a, int, void*) { return g_ram[a]; }
void RefWrite(Z80EX_CONTEXT*, Z80EX_WORD a, Z80EX_BYTE v, void*) { g_ram[a] = v; }
Z80EX_BYTE RefIn(Z80EX_CONTEXT*, Z80EX_WORD p, void*) { return static_cast<Z80EX_BYTE>(p >> 8); }
void RefOut(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
Z80EX_BYTE RefInt(Z80EX_CONTEXT*, void*) { return 0xFF; }

bool LoadProgram(const std::string& path, uint8_t* image) {
  std::memset(image, 0, 0x10000);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const size_t n = std::fread(image + 0x100, 1, 0x10000 - 0x100, f);
  std::fclose(f);
  image[5] = 0xC9, image[6] = 0x00, image[7] = 0xF0;
  return n > 0;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long long budget = argc > 1 ? std::atoll(argv[1]) : 400000000LL;
  const std::string path = argc > 2 ? argv[2] : std::string(TARNBOX_TESTDATA) + "/z80/zexdoc.com";
  static uint8_t image[0x10000];
  if (!LoadProgram(path, image)) {
    std::fprintf(stderr, "z80bench: cannot read %s\n", path.c_str());
    return 1;
  }

  // The Orvane Z80, with its hook list and machine bus as in the emulator.
  std::memcpy(g_ram, image, sizeof g_ram);
  for (MemoryPage& p : g_pages) p = g_ram;
  BusSetReadPages(g_pages);
  BusInstall(&kBus);
  Z80BuildFlagTables();
  Z80Reset();
  Z80SetRegister(Z80_REG_PC, 0x100);
  Z80SetRegister(Z80_REG_SP, 0xF000);
  InstructionHook* hook = AddInstructionHook(OrvaneHook, nullptr);
  g_chars = 0;
  auto start = std::chrono::steady_clock::now();
  long long n = 0;
  while (n < budget && Z80GetRegister(Z80_REG_PC) != 0) {
    Z80ExecuteInstruction();
    ++n;
  }
  const double ours = static_cast<double>(n) / Seconds(start);
  const long ours_chars = g_chars;
  RemoveInstructionHook(&hook);

  // libz80ex over the same program; prefixes count as part of their instruction.
  std::memcpy(g_ram, image, sizeof g_ram);
  Z80EX_CONTEXT* ref = z80ex_create(RefRead, nullptr, RefWrite, nullptr, RefIn, nullptr, RefOut,
                                    nullptr, RefInt, nullptr);
  z80ex_set_reg(ref, regPC, 0x100);
  z80ex_set_reg(ref, regSP, 0xF000);
  g_chars = 0;
  start = std::chrono::steady_clock::now();
  long long m = 0;
  while (m < budget && z80ex_get_reg(ref, regPC) != 0) {
    const uint16_t pc = z80ex_get_reg(ref, regPC);
    Bdos(pc, z80ex_get_reg(ref, regBC) & 0xFF, z80ex_get_reg(ref, regDE));
    do z80ex_step(ref);
    while (z80ex_last_op_type(ref) != 0);
    ++m;
  }
  const double theirs = static_cast<double>(m) / Seconds(start);
  z80ex_destroy(ref);

  std::printf("ZEXDOC, %lld instructions each (output characters %ld / %ld)\n", n, ours_chars, g_chars);
  std::printf("  Orvane Z80: %.1f million instructions per second\n", ours / 1e6);
  std::printf("  libz80ex:   %.1f million instructions per second\n", theirs / 1e6);
  std::printf("  ratio Orvane / libz80ex: %.2f\n", ours / theirs);
  return 0;
}
