// ZEXDOC, the documented-flags instruction exerciser, in a CPU-only machine: all 64 KB RAM,
// the program at 0100h, BDOS functions 2 (character) and 9 (string) served by an instruction
// hook at 0005h, and a jump to 0000h ending the run.  The whole transcript is printed; every
// group must report OK.  Long: about a minute.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core.h"
#include "shared_testdata.h"
#include "z80.h"
#include "z80_test_bus.h"

namespace {

struct Cpm {
  z80test::FlatMachine* m;
  std::string transcript;
  bool done = false;
};

void Out(Cpm* cpm, char c) {
  cpm->transcript += c;
  std::putchar(c);
  if (c == '\n') std::fflush(stdout);
}

void Bdos(Z80Registers* regs, void* user) {
  Cpm* cpm = static_cast<Cpm*>(user);
  if (regs->pc == 0x0000) {
    cpm->done = true;
  } else if (regs->pc == 0x0005) {
    const int function = Z80GetRegister(Z80_REG_BC) & 0xFF;
    if (function == 2) {
      Out(cpm, static_cast<char>(Z80GetRegister(Z80_REG_DE) & 0xFF));
    } else if (function == 9) {
      for (uint16_t a = static_cast<uint16_t>(Z80GetRegister(Z80_REG_DE)); cpm->m->ram[a] != '$'; ++a)
        Out(cpm, static_cast<char>(cpm->m->ram[a]));
    }
  }
}

TEST(Z80Zexdoc, EveryGroupReportsOk) {
  const std::string path = std::string(TARNBOX_TESTDATA) + "/z80/zexdoc.com";
  std::vector<uint8_t> program(0x10000);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << path;
  program.resize(std::fread(program.data(), 1, program.size(), f));
  std::fclose(f);
  ASSERT_LE(program.size(), 0x10000u - 0x100u);
  Cpm cpm;
  cpm.m = z80test::InstallFlatMachine();
  std::copy(program.begin(), program.end(), cpm.m->ram + 0x100);
  z80test::Poke(cpm.m, 0x0005, {0xC9, 0x00, 0xF0});  // BDOS: RET; top of memory F000h
  Z80SetRegister(Z80_REG_PC, 0x100);
  Z80SetRegister(Z80_REG_SP, 0xF000);
  InstructionHook* hook = AddInstructionHook(Bdos, &cpm);
  uint64_t instructions = 0, microseconds = 0;
  while (!cpm.done) {
    microseconds += static_cast<uint64_t>(Z80ExecuteInstruction());
    ++instructions;
  }
  RemoveInstructionHook(&hook);
  std::printf("\n[zexdoc] %llu instructions, %llu emulated microseconds\n",
              static_cast<unsigned long long>(instructions), static_cast<unsigned long long>(microseconds));
  int ok = 0;
  for (size_t at = 0; (at = cpm.transcript.find("OK", at)) != std::string::npos; at += 2) ++ok;
  EXPECT_EQ(cpm.transcript.find("ERROR"), std::string::npos);
  EXPECT_NE(cpm.transcript.find("Tests complete"), std::string::npos);
  EXPECT_EQ(ok, 67);
  z80test::Current() = nullptr;
  BusInstall(nullptr);
  BusSetReadPages(nullptr);
}

}  // namespace
