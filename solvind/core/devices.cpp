// The stepping of the machine's timed devices after each Z80 instruction (the CRTC, the sound
// sampler, the floppy byte timer, the tape and the slice of 80000 cycles), the frame and slice
// exits and the interrupt acknowledge.  Called by z80_run.
#include "solvind.h"

namespace solvind {

uint64_t sample_count;

void z80_step_devices(int c) {
  crtc_step(c >> 2);
  if (solvind_config.snd_enabled && sample_function) {
    sample_count += static_cast<uint64_t>(c) << 32;
    if ((sample_count >> 32) >= (solvind_config.snd_cycles_per_sample >> 32)) {
      sample_count -= solvind_config.snd_cycles_per_sample;
      sample_function();
    }
  }
  if (fdc_in_execution()) fdc_byte_timer(c);
  if (solvind_config.tape_motor && solvind_config.tape_play_button) tape_timer(c);
  solvind_config.slice_cycles -= c;
}

// Called after every instruction; both exits are rare, so the hints keep the path that
// continues free of taken branches.
int z80_check_exit(void) {
  if (__builtin_expect(frame_complete, 0)) {
    frame_complete = false;
    return EXIT_FRAME;
  }
  if (__builtin_expect(solvind_config.slice_cycles <= 0, 0)) {
    solvind_config.slice_cycles += 80000;
    return EXIT_SLICE;
  }
  return 0;
}

void z80_acknowledge(void) { GateArray.int_counter &= static_cast<uint8_t>(~0x20); }

}  // namespace solvind
