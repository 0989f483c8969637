// The machine bus and the running cycle counter (machine.h): the read-page table address that
// the Z80's fetches use, the installed table of data, port and acknowledge routines, and the
// unsigned 32-bit microsecond counter.  The memory module installs its tables; the Z80, the
// frame loop and every timed chip read through here.
#include "machine.h"

namespace {

uint8_t g_idle_memory[0x10000];  // what fetches read while no machine is installed

uint8_t IdleRead(uint16_t) { return 0xFF; }
void IdleWrite(uint16_t, uint8_t) {}
uint8_t IdlePortIn(uint16_t) { return 0xFF; }
void IdlePortOut(uint16_t, uint8_t) {}
void IdleAcknowledge(void) {}

const MachineBus kIdleBus = {IdleRead, IdleWrite, IdlePortIn, IdlePortOut, IdleAcknowledge};

MemoryPage const kIdlePages[8] = {g_idle_memory, g_idle_memory, g_idle_memory, g_idle_memory,
                                  g_idle_memory, g_idle_memory, g_idle_memory, g_idle_memory};

uint32_t g_cycles = 0;

}  // namespace

namespace bus_detail {
MemoryPage const* read_pages = kIdlePages;
const MachineBus* routines = &kIdleBus;
}  // namespace bus_detail

void BusSetReadPages(MemoryPage const* pages) {
  bus_detail::read_pages = pages ? pages : kIdlePages;
}

MemoryPage const* BusGetReadPages(void) { return bus_detail::read_pages; }

void BusInstall(const MachineBus* bus) { bus_detail::routines = bus ? bus : &kIdleBus; }
const MachineBus* BusGet(void) { return bus_detail::routines; }

void ResetCycleCounter(void) { g_cycles = 0; }
void AddCycles(uint32_t n) { g_cycles += n; }
uint32_t GetCycleCounter(void) { return g_cycles; }
