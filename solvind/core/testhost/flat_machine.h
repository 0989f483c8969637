// A CPU-only machine for the Z80's tests: 64 KB of flat RAM in the four pages, ports answered
// by a routine the test sets (the port's high byte otherwise), a log of port writes, cycles and
// acknowledges, and exits the test controls: a frame exit after a given number of cycles, a
// slice exit every slice of cycles, and an exit as soon as the harness's own stop flag is set.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "z80.h"

namespace flat {

struct machine {
  uint8_t ram[0x10000];
  std::vector<uint32_t> port_writes;  // port << 8 | value
  uint8_t (*port_read)(uint16_t port);
  void (*port_write)(uint16_t port, uint8_t value);  // called besides the log when set
  bool log_ports;
  uint64_t cycles;         // every cycle the devices were stepped by
  uint64_t steps;          // device steps (instructions and acknowledges)
  int acknowledges;
  int slice_cycles;        // counts down; 40 when it reaches 0 (when slice_length is set)
  int slice_length;        // 0: no slice exits
  int64_t frame_at;        // a frame exit once cycles reach this (-1: none)
  bool stop;               // an exit (40) at the next check
};

extern machine m;

// Resets RAM, logs and exits, clears the Z80 record (IX, IY 0xFFFF, AF 0x0040 as reset does
// them only when asked) and builds the flag tables.
void install(void);
void poke(uint16_t at, std::initializer_list<uint8_t> bytes);
// Runs one instruction (z80_run with an exit after the next step): the cycles it took.
int step(void);

}  // namespace flat
