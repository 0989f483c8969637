// The Solvind32 sound chip (AY-3-8912) at 125000 steps a second of emulated time, its mixing
// into mono or stereo through integer amplitude tables with the tape signal and the
// printer-port device added, and the four sample functions that store samples into the ring
// that SDL's audio thread drains.  Called by the PPI's sound bus (register writes), the Z80
// loop (one sample function call per sample), reset and the SDL audio side.
#include "psg.h"

#include <cmath>
#include <cstring>

#include "solvind.h"

namespace solvind {

// One call of a sample function runs the chip steps due for that sample, mixes after each step,
// averages the sums and stores the result at the ring's write position. Register writes keep the
// raw bytes in PSG and decode them into flags and envelope state in Psg, which stepping and mixing
// read. The sound settings must be in place before psg_init, which derives the tables, timing and
// sample function from them. After psg_clear the envelope function is null, so psg_init or
// psg_reset_mixer has to run before the next step.
void (*sample_function)(void);
sound_ring Ring;
psg_state Psg;

namespace {

const int kLevels[16] = {0, 836, 1212, 1773, 2619, 3875, 5397, 8823,
                         10392, 16706, 23339, 29292, 36969, 46421, 55195, 65535};
const int kPan[3][2] = {{255, 13}, {170, 170}, {13, 255}};  // left, right per channel

// Nearest integer, ties to even.
inline double N(double x) { return std::nearbyint(x); }

// ---- envelope steps --------------------------------------------------------------------------

void env_decay_stop(void) {  // 0-3, 9
  // A write to register 13 starts a decay at 32, so the first step gives 31 and the 32nd gives 0
  // and stops.
  if (!Psg.env_running) return;
  if (--Psg.env_level <= 0) {
    Psg.env_level = 0;
    Psg.env_running = 0;
  }
}
void env_attack_stop(void) {  // 4-7, 15
  if (!Psg.env_running) return;
  if (++Psg.env_level > 31) {
    Psg.env_level = 0;
    Psg.env_running = 0;
  }
}
void env_decay_repeat(void) { Psg.env_level = (Psg.env_level - 1) & 31; }  // 8
// Here env_running holds the direction, 1 for falling and 0 for rising. The step that turns round
// repeats the end level, so 0 and 31 each last two steps.
void env_triangle_down(void) {                                           // 10
  if (Psg.env_running) {
    if (--Psg.env_level < 0) Psg.env_running = 0, Psg.env_level = 0;
  } else if (++Psg.env_level > 31) {
    Psg.env_running = 1, Psg.env_level = 31;
  }
}
void env_decay_hold_high(void) {  // 11
  if (!Psg.env_running) return;
  if (--Psg.env_level < 0) Psg.env_level = 31, Psg.env_running = 0;
}
void env_attack_repeat(void) { Psg.env_level = (Psg.env_level + 1) & 31; }  // 12
void env_attack_hold(void) {                                              // 13
  if (!Psg.env_running) return;
  if (++Psg.env_level > 31) Psg.env_level = 31, Psg.env_running = 0;
}
void env_triangle_up(void) {  // 14
  if (Psg.env_running) {
    if (++Psg.env_level > 31) Psg.env_running = 0, Psg.env_level = 31;
  } else if (--Psg.env_level < 0) {
    Psg.env_running = 1, Psg.env_level = 0;
  }
}

void (*const kEnvelopeSteps[16])(void) = {
    env_decay_stop,   env_decay_stop,      env_decay_stop,    env_decay_stop,
    env_attack_stop,  env_attack_stop,     env_attack_stop,   env_attack_stop,
    env_decay_repeat, env_decay_stop,      env_triangle_down, env_decay_hold_high,
    env_attack_repeat, env_attack_hold,    env_triangle_up,   env_attack_stop,
};

inline int tone_period(int channel) {
  return PSG.registers[2 * channel] | (PSG.registers[2 * channel + 1] << 8);
}

}  // namespace

void psg_step(void) {
  for (int ch = 0; ch < 3; ++ch) {
    ++Psg.tone_counter[ch];
    // The count rises before the test, so period 0 behaves like period 1 and toggles the output at
    // each step.
    if (Psg.tone_counter[ch] >= tone_period(ch)) {
      Psg.tone_output[ch] ^= 1;
      Psg.tone_counter[ch] = 0;
    }
  }
  ++Psg.noise_counter;
  // Testing on even counts makes noise period 0 equal to 1: both shift every two steps.
  if (!(Psg.noise_counter & 1) && Psg.noise_counter >= 2 * PSG.registers[6]) {
    Psg.noise_counter = 0;
    const uint32_t r = Psg.noise_register;
    // The inverted feedback would stay stuck if all 17 bits were set. The reset value 0xFFFF
    // leaves bit 16 clear, so the sequence runs.
    const uint32_t bit = ((r >> 16) ^ (r >> 13) ^ 1) & 1;
    Psg.noise_register = ((r << 1) & 0x1FFFE) | bit;
  }
  // Stepping at count 0, before the increment, lets a write to register 13 take effect on the very
  // next chip step.
  if (Psg.env_counter == 0) Psg.env_step();
  const int env_period = PSG.registers[11] | (PSG.registers[12] << 8);
  if (++Psg.env_counter >= env_period) Psg.env_counter = 0;
}

void psg_mix(void) {
  int base = 0;
  if (tape_level()) base += Psg.tape_offset;
  if (solvind_config.snd_pp_device) base += Psg.pp_table[solvind_config.printer_data & 0xFF];
  int left = base, right = base;
  const int noise = (Psg.noise_register >> 16) & 1;
  for (int ch = 0; ch < 3; ++ch) {
    int gate;
    // A fixed-amplitude tone of period 4 or less is replaced by a constant level; period 4 would
    // be 125000 / 8 = 15625 Hz. Envelope channels keep toggling.
    if (!Psg.tone_enable[ch] || (Psg.fixed_amplitude[ch] && tone_period(ch) <= 4)) gate = 1;
    else gate = Psg.tone_output[ch];
    if (Psg.noise_enable[ch]) gate &= noise;
    if (!gate) continue;
    // A 4-bit volume picks the odd entry of its pair, 15 giving 31, while the envelope indexes all
    // 32 entries directly.
    const int entry = Psg.fixed_amplitude[ch] ? 2 * (PSG.registers[8 + ch] & 15) + 1 : (Psg.env_level & 31);
    if (solvind_config.snd_stereo) {
      left += Psg.amplitude[ch][0][entry];
      right += Psg.amplitude[ch][1][entry];
    } else {
      left += Psg.amplitude[ch][0][entry];
    }
  }
  Psg.sum_left += left;
  Psg.sum_right += right;
}

namespace {

// Runs the chip steps of one sample; the sample values in l and r.
inline void make_sample(int* l, int* r) {
  // At least one step runs, which also keeps the division below from dividing by zero when the
  // rate exceeds 125000.
  const int steps = Psg.steps_this_sample > 0 ? Psg.steps_this_sample : 1;
  for (int n = 0; n < steps; ++n) {
    psg_step();
    psg_mix();
  }
  // The carry out of the low 32 bits adds a step to the next sample. At 44100 Hz, 2.834 steps per
  // sample gives 2, 2, then 3.
  const uint64_t fraction = (Psg.steps_fraction & 0xFFFFFFFFu) + (Psg.steps_per_sample & 0xFFFFFFFFu);
  Psg.steps_fraction = fraction & 0xFFFFFFFFu;
  Psg.steps_this_sample = static_cast<int>(Psg.steps_per_sample >> 32) + static_cast<int>(fraction >> 32);
  *l = static_cast<int>(Psg.sum_left / steps);
  *r = static_cast<int>(Psg.sum_right / steps);
  Psg.sum_left = Psg.sum_right = 0;
}

inline void store(const void* bytes, int n) {
  uint8_t* w = Ring.write.load(std::memory_order_relaxed);
  // Without a ring the sample is dropped, though the chip has already advanced.
  if (!w) return;
  std::memcpy(w, bytes, static_cast<size_t>(n));
  w += n;
  // The wrap is checked after the copy, so the ring's size must be a multiple of the sample size.
  if (w >= Ring.end) w = Ring.start;
  // Release order makes the sample bytes visible to a thread that reads this position with acquire
  // order.
  Ring.write.store(w, std::memory_order_release);
  solvind_config.snd_write_pos = w;
}

inline uint8_t to8(int v) { return static_cast<uint8_t>(static_cast<int8_t>(v) + Psg.offset8); }

}  // namespace

void psg_sample_s16_stereo(void) {
  int l, r;
  make_sample(&l, &r);
  const int16_t s[2] = {static_cast<int16_t>(l), static_cast<int16_t>(r)};
  store(s, 4);
}
void psg_sample_s8_stereo(void) {
  int l, r;
  make_sample(&l, &r);
  const uint8_t s[2] = {to8(l), to8(r)};
  store(s, 2);
}
void psg_sample_s16_mono(void) {
  int l, r;
  make_sample(&l, &r);
  const int16_t s = static_cast<int16_t>(l);
  store(&s, 2);
}
void psg_sample_s8_mono(void) {
  int l, r;
  make_sample(&l, &r);
  const uint8_t s = to8(l);
  store(&s, 1);
}

void psg_build_amplitude_tables(void) {
  const bool stereo = solvind_config.snd_stereo != 0;
  const int divisor = stereo ? 438 : 876;
  // These are 32767 x 255 and 127 x 255, and 438 is the sum of one side's pans. At volume 100
  // three full 16-bit stereo channels give 19076 + 12717 + 973 = 32766, which still fits.
  const int full = solvind_config.snd_bits ? 8355585 : 32385;
  const int w = full / divisor;
  // Volume 0 gives factor 0, 50 about 0.414 and 100 exactly 1.
  const double v = std::pow(2.0, solvind_config.snd_volume / 100.0) - 1.0;
  for (int ch = 0; ch < 3; ++ch) {
    for (int side = 0; side < 2; ++side) {
      const int pan = stereo ? kPan[ch][side] : kPan[ch][0] + kPan[ch][1];
      for (int level = 0; level < 16; ++level) {
        const double e = N(N(static_cast<double>(kLevels[level]) * pan / 255.0) * w / 65535.0);
        const int entry = static_cast<int>(N(e * v));
        Psg.amplitude[ch][side][2 * level] = entry;
        Psg.amplitude[ch][side][2 * level + 1] = entry;
      }
    }
  }
  Psg.tape_offset = -static_cast<int>(N(v * (solvind_config.snd_bits ? 4096 : 16)));
  // Byte 255 adds nothing and byte 0 pulls the level down furthest.
  for (int d = 0; d < 256; ++d)
    Psg.pp_table[d] = -static_cast<int>(N((255 - d) * 256.0 * w / 65535.0 * v));
}

void psg_set_rate(int rate) {
  const double clock = solvind_config.speed * 25 * 0.01 * 4000000.0;
  Psg.rate = rate;
  const double cps = N(clock / rate * 4294967296.0);
  solvind_config.snd_cycles_per_sample = static_cast<uint64_t>(cps);
  // The clock cancels out, leaving 125000 / rate, so speed changes the cycles per sample but not
  // the pitch.
  Psg.steps_per_sample = static_cast<uint64_t>(N(1000000.0 / clock * cps * 0.125));
  Psg.steps_this_sample = static_cast<int>(Psg.steps_per_sample >> 32);
  Psg.steps_fraction = 0;
}

void psg_reset_mixer(void) {
  Psg.noise_register = 0xFFFF;
  std::memset(Psg.tone_counter, 0, sizeof Psg.tone_counter);
  std::memset(Psg.tone_output, 0, sizeof Psg.tone_output);
  Psg.noise_counter = 0;
  Psg.env_counter = 0;
  Psg.sum_left = Psg.sum_right = 0;
  // An envelope shape already chosen survives the reset, as do its level and running flag.
  if (!Psg.env_step) Psg.env_step = kEnvelopeSteps[0];
}

void psg_init(int rate, bool unsigned8) {
  Psg.offset8 = unsigned8 ? 0x80 : 0;
  psg_build_amplitude_tables();
  psg_set_rate(rate);
  psg_reset_mixer();
  if (solvind_config.snd_bits) sample_function = solvind_config.snd_stereo ? psg_sample_s16_stereo : psg_sample_s16_mono;
  else sample_function = solvind_config.snd_stereo ? psg_sample_s8_stereo : psg_sample_s8_mono;
}

void psg_write_register(int reg, uint8_t value) {
  if (reg < 0 || reg > 13) return;
  switch (reg) {
    case 1: case 3: case 5: value &= 0x0F; break;
    case 6: value &= 0x1F; break;
    case 7:
      value &= 0x3F;
      for (int ch = 0; ch < 3; ++ch) {
        // Register 7 enables by clear bits: 0x3E leaves tone A on and everything else off.
        Psg.tone_enable[ch] = !(value & (1 << ch));
        Psg.noise_enable[ch] = !(value & (8 << ch));
      }
      break;
    case 8: case 9: case 10:
      value &= 0x1F;
      Psg.fixed_amplitude[reg - 8] = !(value & 0x10);
      break;
    case 13:
      value &= 0x0F;
      Psg.env_counter = 0;
      Psg.env_running = 1;
      // Both starts lie one step outside 0-31, so the first step lands on 0 for an attack or 31
      // for a decay.
      Psg.env_level = (value & 0x04) ? -1 : 32;
      Psg.env_step = kEnvelopeSteps[value];
      break;
    default: break;
  }
  PSG.registers[reg] = value;
}

void psg_clear(void) {
  std::memset(&Psg, 0, sizeof Psg);
  sample_function = nullptr;
  // These are plain pointers, so no other thread may be using the ring now. Its memory is not
  // freed here.
  Ring.start = Ring.end = nullptr;
  Ring.read.store(nullptr);
  Ring.write.store(nullptr);
}

}  // namespace solvind
