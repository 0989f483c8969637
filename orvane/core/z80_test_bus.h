// A flat 64 KB machine for the Z80's tests: all RAM, ports answering a programmable routine,
// a log of every port write and interrupt acknowledge, and a log of memory writes that is kept
// only when a test asks for it (log_writes): a long run such as the instruction exerciser
// writes memory billions of times.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "machine.h"
#include "z80.h"

namespace z80test {

struct FlatMachine {
  uint8_t ram[0x10000];
  MemoryPage pages[8];
  std::vector<uint32_t> port_writes;   // port << 8 | value
  std::vector<uint16_t> mem_writes;    // addresses written, while log_writes is set
  bool log_writes = false;
  int acknowledges = 0;
  uint8_t (*port_read)(uint16_t port) = nullptr;  // null: the port's high byte
};

inline FlatMachine*& Current() {
  static FlatMachine* m = nullptr;
  return m;
}

inline uint8_t FlatRead(uint16_t a) { return Current()->ram[a]; }
inline void FlatWrite(uint16_t a, uint8_t v) {
  FlatMachine* m = Current();
  m->ram[a] = v;
  if (m->log_writes) m->mem_writes.push_back(a);
}
inline uint8_t FlatIn(uint16_t p) {
  return Current()->port_read ? Current()->port_read(p) : static_cast<uint8_t>(p >> 8);
}
inline void FlatOut(uint16_t p, uint8_t v) { Current()->port_writes.push_back(uint32_t(p) << 8 | v); }
inline void FlatAck(void) { Current()->acknowledges++; }

inline const MachineBus kFlatBus = {FlatRead, FlatWrite, FlatIn, FlatOut, FlatAck};

// Installs a fresh machine of zeroed RAM and a Z80 after reset with every register 0.
inline FlatMachine* InstallFlatMachine() {
  static FlatMachine machine;
  std::memset(machine.ram, 0, sizeof machine.ram);
  for (int n = 0; n < 8; ++n) machine.pages[n] = machine.ram;
  machine.port_writes.clear();
  machine.mem_writes.clear();
  machine.log_writes = false;
  machine.acknowledges = 0;
  machine.port_read = nullptr;
  Current() = &machine;
  BusSetReadPages(machine.pages);
  BusInstall(&kFlatBus);
  Z80BuildFlagTables();
  Z80Registers* r = Z80GetRegisterRecord();
  std::memset(r, 0, sizeof *r);
  Z80Reset();
  return &machine;
}

inline void Poke(FlatMachine* m, uint16_t at, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) m->ram[at++] = b;
}

}  // namespace z80test
