// The AY-3-8912 sound chip of the Orvane core: the chip level (registers, read masks, port
// directions, register 14 from the keyboard) and the synthesis level (tone, noise and
// envelope generators and the mixer) that the frame rendering (sound.cpp) drives one host
// sample at a time.  The chip level runs when the CPU writes through the PPI; each write is
// logged with its time, and the synthesis sees it at that time's sample.
//
// Timing: the chip runs at 1 MHz.  A tone output flips every 8 x period chip clocks (the
// generators count a 125 kHz clock, PsgSetClockStep), the noise register shifts at the same
// rate per noise period, and the envelope moves one of its 16 ramp steps every 16 x period
// chip clocks (a ramp lasts 256 x period clocks).  All counting is 16.16 fixed point.
#include "psg.h"

#include <cstring>

#include "ppi.h"
#include "recorder.h"

namespace {

const uint8_t kReadMask[16] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                               0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};

// 4-bit volume to 5-bit level.
const uint8_t kVolumeLevel[16] = {0, 0, 0, 1, 1, 1, 2, 3, 4, 6, 8, 10, 14, 19, 24, 31};

enum { ENVELOPE_POSITIONS = 48, ENVELOPE_LOOP = 16 };

struct Chip {
  uint8_t regs[16];
  int selected;
  uint8_t port_a_mask;  // 0xFF while port A is an input
  uint8_t port_b_mask;
};

// A generator counts chip ticks (16.16) and fires each time a whole period has passed.
struct Counter {
  uint32_t period;  // in ticks
  uint64_t acc;     // ticks accumulated, 16.16
  uint32_t step;    // clock step / period (whole periods per sample, 16.16)
};

struct Synth {
  uint8_t regs[16];
  uint32_t clock_step;  // 125 kHz ticks per host sample, 16.16
  Counter tone[3];
  uint8_t tone_out[3];  // 0 or 0xFF
  Counter noise;
  uint32_t noise_shift;  // 17 bits
  uint8_t noise_out;
  Counter envelope;      // its period counts in ticks of 2 x period (62.5 kHz per step)
  int env_shape;
  int env_position;      // 0-47
  uint8_t env_level;
  uint8_t amplitude[32];  // level to output amplitude
};

Chip g_chip;
Synth g_synth;
uint8_t g_envelopes[16][ENVELOPE_POSITIONS];

void SetPeriod(Counter& c, uint32_t period, int tone) {
  if (period == 0) period = 1;
  c.period = period;
  // A tone of period 4 or less is above hearing: its output stays as it is.
  c.step = (tone && period <= 4) ? 0 : g_synth.clock_step / period;
  // A period shorter than the phase already counted keeps only the fraction.
  if (c.acc >= (static_cast<uint64_t>(period) << 16)) c.acc &= 0xFFFF;
}

// Adds one sample's ticks and returns how many whole periods passed.
uint32_t Advance(Counter& c, uint64_t ticks) {
  if (c.step == 0) return 0;
  c.acc += ticks;
  const uint64_t whole = static_cast<uint64_t>(c.period) << 16;
  if (c.acc < whole) return 0;
  const uint64_t n = c.acc / whole;
  c.acc -= n * whole;
  return static_cast<uint32_t>(n);
}

void EnvelopePeriod() {
  uint32_t p = static_cast<uint32_t>(g_synth.regs[12]) << 8 | g_synth.regs[11];
  // One ramp step takes 2 x period ticks of the 125 kHz clock.
  SetPeriod(g_synth.envelope, (p ? p : 1) * 2, 0);
}

}  // namespace

// ---- Chip level ----------------------------------------------------------------------------

void PsgSelectRegister(uint8_t value) { g_chip.selected = value & 15; }
int PsgGetSelected(void) { return g_chip.selected; }

uint8_t PsgReadRegister(void) {
  const int r = g_chip.selected;
  if (r == 14) {
    const uint8_t row = ReadKeyboardRow(GetPpiKeyboardRow());
    return g_chip.port_a_mask ? row : static_cast<uint8_t>(row & g_chip.regs[14]);
  }
  if (r == 15) return g_chip.port_b_mask ? 0xFF : g_chip.regs[15];
  return static_cast<uint8_t>(g_chip.regs[r] & kReadMask[r]);
}

void PsgWriteRegister(uint8_t value) {
  const int r = g_chip.selected;
  g_chip.regs[r] = value;
  if (r == 7) {
    g_chip.port_a_mask = (value & 0x40) ? 0 : 0xFF;
    g_chip.port_b_mask = (value & 0x80) ? 0 : 0xFF;
  }
  YmNoteRegisterWrite(r, value);
  LogSoundEvent(SOUND_EVENT_PSG, r, value);
}

uint8_t PsgGetRegister(int reg) { return g_chip.regs[reg & 15]; }

void PsgReset(void) {
  for (int r = 0; r <= 14; r++) {
    g_chip.selected = r;
    PsgWriteRegister(0);
  }
  g_chip.selected = 0;
  PsgSynthReset();
}

// ---- Synthesis -------------------------------------------------------------------------------

void PsgInitEnvelopes(void) {
  for (int shape = 0; shape < 16; shape++) {
    uint8_t* e = g_envelopes[shape];
    const bool attack = shape & 4, alternate = shape & 2, hold = shape & 1, cont = shape & 8;
    uint8_t first[16], opposite[16];
    for (int i = 0; i < 16; i++) {
      first[i] = attack ? kVolumeLevel[i] : kVolumeLevel[15 - i];
      opposite[i] = attack ? kVolumeLevel[15 - i] : kVolumeLevel[i];
    }
    memcpy(e, first, 16);
    if (!cont) {
      memset(e + 16, 0, 32);
    } else if (hold) {
      uint8_t last = first[15];
      if (alternate) last = last ? 0 : 31;
      memset(e + 16, last, 32);
    } else {
      memcpy(e + 16, alternate ? opposite : first, 16);
      memcpy(e + 32, first, 16);
    }
  }
}

uint8_t PsgEnvelopeLevel(int shape, int position) {
  return g_envelopes[shape & 15][position < 0 ? 0 : position % ENVELOPE_POSITIONS];
}

void PsgSynthReset(void) {
  g_synth.noise_shift = 1;
  for (int c = 0; c < 3; c++) g_synth.tone_out[c] = 0xFF;
  g_synth.noise_out = 0xFF;
  for (int l = 0; l < 32; l++) g_synth.amplitude[l] = static_cast<uint8_t>(4 * l);
}

void PsgSetClockStep(int rate) {
  g_synth.clock_step = rate > 0 ? static_cast<uint32_t>(125000.0 / rate * 65536.0) : 0;
  for (int c = 0; c < 3; c++) SetPeriod(g_synth.tone[c], g_synth.tone[c].period, 1);
  SetPeriod(g_synth.noise, g_synth.noise.period, 0);
  EnvelopePeriod();
}

void PsgSynthWrite(int reg, uint8_t value) {
  reg &= 15;
  g_synth.regs[reg] = value;
  switch (reg) {
    case 0: case 1: case 2: case 3: case 4: case 5: {
      const int c = reg / 2;
      const uint32_t period =
          static_cast<uint32_t>(g_synth.regs[2 * c + 1] & 0x0F) << 8 | g_synth.regs[2 * c];
      SetPeriod(g_synth.tone[c], period, 1);
      break;
    }
    case 6:
      SetPeriod(g_synth.noise, value & 0x1F, 0);
      break;
    case 11: case 12:
      EnvelopePeriod();
      break;
    case 13:
      g_synth.env_shape = value & 15;
      g_synth.env_position = 0;
      g_synth.envelope.acc = 0;
      break;
    default:
      break;  // mixer and volumes are read at each sample
  }
}

void PsgNextSample(uint8_t out[3]) {
  Synth& s = g_synth;
  const uint64_t ticks = s.clock_step;
  // Envelope.
  uint32_t steps = Advance(s.envelope, ticks);
  if (steps) {
    uint32_t p = static_cast<uint32_t>(s.env_position) + steps;
    if (p >= ENVELOPE_POSITIONS)
      p = ENVELOPE_LOOP + (p - ENVELOPE_LOOP) % (ENVELOPE_POSITIONS - ENVELOPE_LOOP);
    s.env_position = static_cast<int>(p);
  }
  s.env_level = g_envelopes[s.env_shape][s.env_position];
  // Noise: a 17-bit shift register with feedback from bits 0 and 3 (0x28000 when bit 0 is set).
  for (uint32_t n = Advance(s.noise, ticks); n; n--) {
    if (((s.noise_shift ^ (s.noise_shift >> 1)) & 1) != 0) s.noise_out ^= 0xFF;
    if (s.noise_shift & 1) s.noise_shift ^= 0x28000;
    s.noise_shift >>= 1;
  }
  // Tones.
  for (int c = 0; c < 3; c++)
    if (Advance(s.tone[c], ticks) & 1) s.tone_out[c] ^= 0xFF;
  // Mixer.
  const uint8_t mixer = s.regs[7];
  for (int c = 0; c < 3; c++) {
    const int tone = (mixer & (1 << c)) ? 1 : (s.tone_out[c] != 0);
    const int noise = (mixer & (8 << c)) ? 1 : (s.noise_out != 0);
    const uint8_t volume = s.regs[8 + c];
    const int level = (volume & 0x10) ? s.env_level : kVolumeLevel[volume & 0x0F];
    const int amplitude = s.amplitude[level];
    out[c] = static_cast<uint8_t>((tone & noise) ? 128 + amplitude : 128 - amplitude);
  }
}
