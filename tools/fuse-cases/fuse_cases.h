// The reader of the Z80 per-instruction test suite (tests.in and tests.expected of the shared
// test data's z80/fuse folder), shared by the Z80 tests of both emulators: each case's start
// state and memory, its expected state and changed memory, and the port reads its expected
// events record.  Test programs only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fuse_cases {

struct State {
  uint16_t af, bc, de, hl, af2, bc2, de2, hl2, ix, iy, sp, pc;
  int i, r, iff1, iff2, im, halted;
};

struct Case {
  std::string name;
  State start, want;
  std::vector<std::pair<uint16_t, uint8_t>> memory, changed;
  std::vector<std::pair<uint16_t, uint8_t>> port_reads;  // from the expected events
};

// Every case of the folder; empty when its files are missing.
std::vector<Case> Load(const std::string& dir);

// Port reads answer what the current case's events recorded (the high byte of the port
// otherwise).  SetPorts installs the case's reads (null: none).
void SetPorts(const Case* c);
uint8_t PortRead(uint16_t port);

}  // namespace fuse_cases
