// The SDL side of Solvind32's sound: opens SDL's audio at the chosen rate, format and channels,
// keeps the granted format, makes the ring of six SDL buffers that the sample functions fill,
// and copies from it on SDL's audio thread.  Called by emulator_main (start, pause, resume,
// shutdown, pacing).
#include <SDL.h>
#undef main

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emulator.h"
#include "psg.h"
#include "solvind.h"

namespace solvind {

namespace {

const int kRates[5] = {11025, 22050, 44100, 48000, 96000};
bool g_open;
SDL_AudioSpec g_granted;

// Copies len bytes from the read position, in two pieces when the ring's end falls inside.
void audio_callback(void*, Uint8* stream, int len) {
  uint8_t* r = Ring.read.load(std::memory_order_acquire);
  if (!r || !Ring.start) {
    std::memset(stream, g_granted.silence, static_cast<size_t>(len));
    return;
  }
  while (len > 0) {
    const int chunk = static_cast<int>(Ring.end - r) < len ? static_cast<int>(Ring.end - r) : len;
    std::memcpy(stream, r, static_cast<size_t>(chunk));
    stream += chunk;
    len -= chunk;
    r += chunk;
    if (r >= Ring.end) r = Ring.start;
  }
  Ring.read.store(r, std::memory_order_release);
}

}  // namespace

int audio_buffer_samples(int n) {
  int s = 1;
  while (s < n) s *= 4;
  return s;
}

int audio_init(void) {
  if (!solvind_config.snd_enabled) return 0;
  const int rate = kRates[solvind_config.snd_playback_rate >= 0 && solvind_config.snd_playback_rate < 5
                              ? solvind_config.snd_playback_rate : 2];
  SDL_AudioSpec want;
  std::memset(&want, 0, sizeof want);
  want.freq = rate;
  want.format = solvind_config.snd_bits ? AUDIO_S16LSB : AUDIO_S8;
  want.channels = static_cast<Uint8>(solvind_config.snd_stereo + 1);
  want.samples = static_cast<Uint16>(audio_buffer_samples(rate / 50));
  want.callback = audio_callback;
  if (SDL_OpenAudio(&want, &g_granted) < 0) {
    std::fprintf(stderr, "Could not open audio: %s\n", SDL_GetError());
    return 1;
  }
  g_open = true;
  // Keep what SDL granted: the sample functions follow its format and rate.
  solvind_config.snd_bits = (g_granted.format == AUDIO_S16LSB || g_granted.format == AUDIO_U16LSB) ? 1 : 0;
  solvind_config.snd_stereo = g_granted.channels > 1 ? 1 : 0;
  solvind_config.snd_buffer_size = static_cast<int>(g_granted.size);
  Ring.buffer_size = static_cast<int>(g_granted.size);
  Ring.start = static_cast<uint8_t*>(std::calloc(6, g_granted.size));
  if (!Ring.start) {
    SDL_CloseAudio();
    g_open = false;
    return 1;
  }
  if (g_granted.format == AUDIO_U8) std::memset(Ring.start, 0x80, 6 * g_granted.size);
  Ring.end = Ring.start + 6 * g_granted.size;
  Ring.read.store(Ring.start);
  Ring.write.store(Ring.start + 3 * g_granted.size);
  solvind_config.snd_write_pos = Ring.start + 3 * g_granted.size;
  psg_init(g_granted.freq, g_granted.format == AUDIO_U8);
  for (int reg = 0; reg < 16; ++reg) psg_write_register(reg, PSG.registers[reg]);
  return 0;
}

bool audio_active(void) { return g_open && solvind_config.snd_enabled; }

int audio_ring_fill(void) {
  const uint8_t* r = Ring.read.load(std::memory_order_acquire);
  const uint8_t* w = Ring.write.load(std::memory_order_acquire);
  if (!r || !w) return 0;
  return r < w ? static_cast<int>(w - r) : static_cast<int>((Ring.end - r) + (w - Ring.start));
}

void audio_pause(void) {
  if (audio_active()) SDL_PauseAudio(1);
}

void audio_resume(void) {
  if (audio_active()) SDL_PauseAudio(0);
}

void audio_shutdown(void) {
  if (g_open) SDL_CloseAudio();
  g_open = false;
  std::free(Ring.start);
  Ring.start = Ring.end = nullptr;
  Ring.read.store(nullptr);
  Ring.write.store(nullptr);
  sample_function = nullptr;
  std::memset(&g_granted, 0, sizeof g_granted);
}

}  // namespace solvind
