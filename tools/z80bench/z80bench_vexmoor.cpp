// The vexmoor95 Z80 behind the benchmark's one loop: the machine in RAM configuration 0 with
// both ROMs off (one flat 64 KB space), no breakpoint set.
#include <cstring>
#include <initializer_list>

#include "z80_flat.h"
#include "z80bench_loop.h"

namespace z80bench {
namespace {

struct Vexmoor {
  static void Load() {
    uint8_t* ram = z80flat::install();
    std::memcpy(ram, g_image, 0x10000);
    g_z80.pc.w = 0x100;
    g_z80.sp.w = 0xF000;
  }
  static uint16_t Pc() { return g_z80.pc.w; }
  static int C() { return g_z80.bc.b.l; }
  static uint16_t De() { return g_z80.de.w; }
  static const uint8_t* Ram() { return z80flat::ram(); }
  // A budget of 0 cycles runs exactly one instruction.
  static void Step() {
    g_cycle_budget = 0;
    cpu_run();
  }
};

}  // namespace

Run RunVexmoor(long long budget) { return RunCore<Vexmoor>(budget); }

}  // namespace z80bench
