// The CPU-only machine of the Z80 tests: defines what the Z80 needs from a machine (pages,
// ports, device stepping, exits, acknowledge) over 64 KB of flat RAM.
#include "flat_machine.h"

#include <cstring>

namespace solvind {

uint8_t* read_pages[4];
uint8_t* write_pages[4];

uint8_t z80_in_handler(uint16_t port) {
  return flat::m.port_read ? flat::m.port_read(port) : static_cast<uint8_t>(port >> 8);
}

void z80_out_handler(uint16_t port, uint8_t value) {
  if (flat::m.log_ports) flat::m.port_writes.push_back(uint32_t(port) << 8 | value);
  if (flat::m.port_write) flat::m.port_write(port, value);
}

void z80_step_devices(int c) {
  flat::m.cycles += static_cast<uint64_t>(c);
  ++flat::m.steps;
  flat::m.slice_cycles -= c;
}

// Called after every instruction.  Frame and slice exits are rare, while the stop flag is how
// the harness runs one instruction at a time (step, the Z80 benchmark): the hints keep that
// path free of taken branches.
int z80_check_exit(void) {
  if (__builtin_expect(flat::m.frame_at >= 0, 0) &&
      flat::m.cycles >= static_cast<uint64_t>(flat::m.frame_at)) {
    flat::m.frame_at = -1;
    return EXIT_FRAME;
  }
  if (__builtin_expect(flat::m.slice_length != 0, 0) && flat::m.slice_cycles <= 0) {
    flat::m.slice_cycles += flat::m.slice_length;
    return EXIT_SLICE;
  }
  if (__builtin_expect(flat::m.stop, 1)) {
    flat::m.stop = false;
    return EXIT_SLICE;
  }
  return 0;
}

void z80_acknowledge(void) { ++flat::m.acknowledges; }

}  // namespace solvind

namespace flat {

machine m;

void install(void) {
  std::memset(m.ram, 0, sizeof m.ram);
  m.port_writes.clear();
  m.port_read = nullptr;
  m.port_write = nullptr;
  m.log_ports = true;
  m.cycles = m.steps = 0;
  m.acknowledges = 0;
  m.slice_cycles = m.slice_length = 0;
  m.frame_at = -1;
  m.stop = false;
  for (int p = 0; p < 4; ++p) solvind::read_pages[p] = solvind::write_pages[p] = m.ram + p * 0x4000;
  solvind::z80_init_tables();
  std::memset(&solvind::z80, 0, sizeof solvind::z80);
}

void poke(uint16_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) m.ram[at++] = b;
}

int step(void) {
  const uint64_t before = m.cycles;
  m.stop = true;
  solvind::z80_run();
  m.stop = false;
  return static_cast<int>(m.cycles - before);
}

}  // namespace flat
