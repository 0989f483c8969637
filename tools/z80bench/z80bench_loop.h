// The one loop of the Z80 benchmark (z80bench.cpp), instantiated once per core in the core's
// own source file: it steps the core one instruction at a time, counts the BDOS output
// (functions 2 and 9) when PC reaches 0005h and stops after the budget or at 0000h.  A core is
// a struct with Load (the image into its RAM, registers set), Pc, C, De, Ram and Step.
#pragma once

#include <time.h>

#include <cstdint>

namespace z80bench {

// The exerciser at 0100h with RET at 0005h, filled by the main program.
extern uint8_t g_image[0x10000];

// The process's processor time in seconds: on a machine shared with other work the wall clock
// would count the time the benchmark waits for a processor.
inline double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Run {
  long long instructions;
  long chars;  // BDOS output characters, the same in every core for the same instructions
  double seconds;
};

template <class Core>
Run RunCore(long long budget) {
  Core::Load();
  Run r = {0, 0, 0.0};
  const double start = CpuSeconds();
  while (r.instructions < budget) {
    const uint16_t pc = Core::Pc();
    if (pc == 0x0005) {
      const int c = Core::C();
      if (c == 2) ++r.chars;
      if (c == 9) {
        const uint8_t* ram = Core::Ram();
        for (uint16_t a = Core::De(); ram[a] != '$'; ++a) ++r.chars;
      }
    } else if (pc == 0x0000) {
      break;
    }
    Core::Step();
    ++r.instructions;
  }
  r.seconds = CpuSeconds() - start;
  return r;
}

Run RunZ80ex(long long budget);
Run RunOrvane(long long budget);
Run RunSolvind(long long budget);
Run RunVexmoor(long long budget);

}  // namespace z80bench
