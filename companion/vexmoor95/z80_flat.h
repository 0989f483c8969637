// A flat 64 KB machine for the processor's tests: the machine memory block in static storage,
// RAM configuration 0 with both ROMs disabled (so the page tables give the main RAM as one
// 64 KB space), and helpers that run one instruction or a whole slice against the budget.
#pragma once

#include <cstdint>
#include <cstring>

#include "machine.h"
#include "options.h"
#include "z80.h"

namespace z80flat {

inline uint8_t *install(void)
{
    static uint8_t block[MEM_SIZE];
    memset(block, 0, sizeof block);
    memset(&g_machine, 0, sizeof g_machine);
    memset(&g_z80, 0, sizeof g_z80);
    g_breakpoint = breakpoint_state();
    g_machine.memory = block;
    g_machine.cycles_per_line = 64;
    g_machine.slice_lines = 52;
    cpc_port_out(0x7F00, 0x8C);  // mode 0, both ROMs off
    cpc_port_out(0x7F00, 0xC0);  // RAM configuration 0
    return block + MEM_MAIN_RAM;
}

inline uint8_t *ram(void)
{
    return g_machine.memory + MEM_MAIN_RAM;
}

inline void put(uint16_t address, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t b : bytes)
        ram()[address++] = b;
}

// One instruction (with the interrupt step before it); gives the microseconds it took.
inline int step(void)
{
    g_cycle_budget = 0;
    cpu_run();
    return -g_cycle_budget;
}

}  // namespace z80flat
