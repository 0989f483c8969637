// The Orvane Z80 behind the benchmark's one loop: flat 64 KB RAM in all eight read pages and
// behind the bus's read and write routines, ports answering their high byte, no hook installed.
#include "core.h"
#include "machine.h"
#include "z80.h"
#include "z80bench_loop.h"

#include <cstring>

namespace z80bench {
namespace {

uint8_t g_ram[0x10000];
MemoryPage g_pages[8];
uint8_t Read(uint16_t a) { return g_ram[a]; }
void Write(uint16_t a, uint8_t v) { g_ram[a] = v; }
uint8_t In(uint16_t p) { return static_cast<uint8_t>(p >> 8); }
void Out(uint16_t, uint8_t) {}
void Ack(void) {}
const MachineBus kBus = {Read, Write, In, Out, Ack};
const Z80Registers* const g_regs = Z80GetRegisterRecord();

struct Orvane {
  static void Load() {
    std::memcpy(g_ram, g_image, sizeof g_ram);
    for (MemoryPage& p : g_pages) p = g_ram;
    BusSetReadPages(g_pages);
    BusInstall(&kBus);
    ClearInstructionHooks();
    Z80BuildFlagTables();
    Z80Reset();
    Z80SetRegister(Z80_REG_PC, 0x100);
    Z80SetRegister(Z80_REG_SP, 0xF000);
  }
  // The head of the register record, as the host's instruction hooks read it.
  static uint16_t Pc() { return static_cast<uint16_t>(g_regs->pc); }
  static int C() { return Z80GetRegister(Z80_REG_BC) & 0xFF; }
  static uint16_t De() { return static_cast<uint16_t>(Z80GetRegister(Z80_REG_DE)); }
  static const uint8_t* Ram() { return g_ram; }
  static void Step() { Z80ExecuteInstruction(); }
};

}  // namespace

Run RunOrvane(long long budget) { return RunCore<Orvane>(budget); }

}  // namespace z80bench
