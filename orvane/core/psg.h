// The sound chip (AY-3-8912) of the Orvane core at its two levels, and the sound event log
// that joins them.
//  - Chip level (psg.cpp): the 16 registers the CPU reaches through the PPI, their read masks,
//    the port directions of register 7 and register 14 wired to the keyboard; every register
//    write is noted for the YM recorder and logged with its time as a sound event.
//  - Synthesis (psg.cpp): tone, noise and envelope generators and the mixer, fed by the
//    logged writes at their sample positions.
//  - Events and frames (sound.cpp): the event buffer, the host's sample format, and once a
//    frame the rendering of the frame's events into samples, the Digiblaster levels added,
//    converted to the host's format and handed to the host's sound buffer and to the WAV
//    recorder.
// The PPI and the machine reset call the chip level; the frame loop (RenderFrameSound) calls
// the frame rendering; snapshots and the debugger read the registers.
#pragma once
#include <cstdint>

// One logged event: kind 1 a sound-chip register write (value the register, value2 the data),
// kind 4 the cassette write level; only kind 1 is rendered.
struct SoundEvent {
  uint32_t time;  // core microseconds
  uint32_t kind;
  uint32_t value;
  uint32_t value2;
};
static_assert(sizeof(SoundEvent) == 16, "four 32-bit fields");

enum {
  SOUND_EVENT_PSG = 1,
  SOUND_EVENT_TAPE = 4,
  SOUND_EVENT_BUFFER_BYTES = 0x4E000,
  SOUND_EVENT_CAPACITY = SOUND_EVENT_BUFFER_BYTES / (int)sizeof(SoundEvent)  // 19968
};

// ---- Chip level ----------------------------------------------------------------------------
void PsgReset(void);  // registers 0-14 written 0 in order (noted, logged), then PsgSynthReset
void PsgSelectRegister(uint8_t value);
int PsgGetSelected(void);
uint8_t PsgReadRegister(void);
void PsgWriteRegister(uint8_t value);
uint8_t PsgGetRegister(int reg);

// ---- Synthesis -------------------------------------------------------------------------------
void PsgInitEnvelopes(void);           // the 16 envelope shapes (core start-up)
void PsgSynthReset(void);
void PsgSetClockStep(int rate);        // 125000 / rate as 16.16
void PsgSynthWrite(int reg, uint8_t value);
// One host sample: the three channel bytes (128 is silence).
void PsgNextSample(uint8_t out[3]);
uint8_t PsgEnvelopeLevel(int shape, int position);  // shape 0-15, position 0-47; 0-31

// ---- Event buffer ------------------------------------------------------------------------
void SoundBufferInit(void);
void SoundBufferFree(void);
void SoundBufferReset(void);  // the event buffer from now; the Digiblaster time 0
void RestartSoundEvents(uint32_t frame_start);
void LogSoundEvent(int kind, int value, int value2);
int SoundEventCount(void);
const SoundEvent* SoundEvents(void);

// ---- Host format and frames ------------------------------------------------------------------
void SetSoundFormat(int rate, int bits, int channels);
void SoundSetHostFormat(int rate, int bits, int channels);
int SoundSamplesPerFrame(void);
void RenderSoundEvents(uint32_t frame_end, int frame_length);
void SoundFreeBuffers(void);
