// The Solvind32 sound chip's generator state, the amplitude tables, the sample functions and
// the ring of six SDL buffers that they fill (drained by SDL's audio thread).
#pragma once

#include <atomic>
#include <cstdint>

namespace solvind {

struct psg_state {
  int tone_counter[3], tone_output[3];
  int tone_enable[3], noise_enable[3], fixed_amplitude[3];
  int noise_counter;
  uint32_t noise_register;  // 17 bits
  int env_counter, env_level, env_running;
  void (*env_step)(void);
  int amplitude[3][2][32];  // by channel and side; mono uses side 0
  int tape_offset;
  int pp_table[256];
  int rate;
  uint64_t steps_per_sample;  // 32.32
  uint64_t steps_fraction;
  int steps_this_sample;
  int64_t sum_left, sum_right;
  int offset8;  // 0x80 when SDL granted unsigned 8-bit samples
};
extern psg_state Psg;

// The ring: the emulation moves the write position, the audio thread the read position.
struct sound_ring {
  uint8_t* start;
  uint8_t* end;
  int buffer_size;
  std::atomic<uint8_t*> read;
  std::atomic<uint8_t*> write;
};
extern sound_ring Ring;

void psg_init(int rate, bool unsigned8);
void psg_build_amplitude_tables(void);
void psg_set_rate(int rate);
void psg_step(void);
void psg_mix(void);
void psg_sample_s16_stereo(void);
void psg_sample_s8_stereo(void);
void psg_sample_s16_mono(void);
void psg_sample_s8_mono(void);
void psg_clear(void);

}  // namespace solvind
