// Stand-in for the sound chip until it is written: register writes are kept, no samples made.
#include "solvind.h"

namespace solvind {

void (*sample_function)(void);

void psg_write_register(int reg, uint8_t value) {
  if (reg >= 0 && reg < 16) PSG.registers[reg] = value;
}

void psg_reset_mixer(void) {}

}  // namespace solvind
