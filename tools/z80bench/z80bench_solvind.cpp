// The Solvind32 Z80 behind the benchmark's one loop, in its CPU-only test machine (flat 64 KB
// RAM in the four pages, ports answering their high byte, no port log).
#include "flat_machine.h"
#include "z80bench_loop.h"

#include <cstring>

namespace z80bench {
namespace {

struct Solvind {
  static void Load() {
    flat::install();
    std::memcpy(flat::m.ram, g_image, sizeof flat::m.ram);
    flat::m.log_ports = false;
    solvind::z80.pc.w = 0x100;
    solvind::z80.sp.w = 0xF000;
  }
  static uint16_t Pc() { return solvind::z80.pc.w; }
  static int C() { return solvind::z80.bc.b.l; }
  static uint16_t De() { return solvind::z80.de.w; }
  static const uint8_t* Ram() { return flat::m.ram; }
  // z80_run returns after the instruction in which it finds the stop flag set.
  static void Step() {
    flat::m.stop = true;
    solvind::z80_run();
  }
};

}  // namespace

Run RunSolvind(long long budget) { return RunCore<Solvind>(budget); }

}  // namespace z80bench
