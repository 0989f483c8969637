// The sound event log and frame rendering of the Orvane core.  The sound chip and the PPI log
// time-stamped events during a frame; once a frame (RenderFrameSound in core.cpp, called back
// from the host's frame pacing) the frame's events are applied to the synthesis at their
// sample positions, the samples are mixed (left A/2 + B/2, right C/2 + B/2), the Digiblaster
// level is added, the result is converted to the host's format and handed to the host's
// sound buffer and to the WAV recorder.  Without host sound the event buffer is only
// restarted every frame.
//
// Timing: a frame of 19968 microseconds holds floor(rate x 0.01996805) samples (440 at
// 22050 Hz); one sample lasts 50.08 x 19968 / rate microseconds, counted in 16.16 with the
// fraction carried from frame to frame.
#include "psg.h"

#include <cstdlib>
#include <cstring>

#include "machine.h"
#include "orvane_host.h"
#include "printer.h"
#include "recorder.h"

namespace {

struct EventLog {
  SoundEvent* events;  // SOUND_EVENT_CAPACITY of them, or null
  int count;
  uint32_t frame_start;
};

struct Frames {
  int rate, bits, channels;
  int samples;              // per frame
  uint32_t sample_time;     // microseconds per sample, 16.16
  uint32_t leftover;        // fraction of a microsecond from the last frame, 16 bits
  uint8_t* mix;             // per sample: left, right (4 bytes apart)
  uint8_t* levels;          // Digiblaster level per sample (signed)
  uint8_t* output;          // the frame in the host's format
};

EventLog g_log;
Frames g_frames;

uint8_t Clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

void Put16(uint8_t* p, int v) {
  const int16_t s = static_cast<int16_t>((v - 128) * 256);
  p[0] = static_cast<uint8_t>(s & 0xFF);
  p[1] = static_cast<uint8_t>((s >> 8) & 0xFF);
}

// Converts the mixed frame into the host's format; returns the number of bytes.
uint32_t ConvertFrame() {
  Frames& f = g_frames;
  uint8_t* o = f.output;
  for (int i = 0; i < f.samples; i++) {
    const int left = f.mix[4 * i], right = f.mix[4 * i + 2];
    const int digi = static_cast<int8_t>(f.levels[i]);
    if (f.channels == 2) {
      const uint8_t l = Clamp(left + digi), r = Clamp(right + digi);
      if (f.bits == 16) {
        Put16(o + 4 * i, l);
        Put16(o + 4 * i + 2, r);
      } else {
        o[2 * i] = l;
        o[2 * i + 1] = r;
      }
    } else {
      const int m = (left + right) / 2;
      if (f.bits == 16)
        Put16(o + 2 * i, m);
      else
        o[i] = static_cast<uint8_t>(m);
    }
  }
  return static_cast<uint32_t>(f.bits / 8 * f.channels * f.samples);
}

void SoundOutputFrame(uint32_t bytes) {
  void *first = nullptr, *second = nullptr;
  uint32_t first_length = 0, second_length = 0;
  if (!HostLockSoundBuffer(&first, &first_length, &second, &second_length, bytes)) return;
  uint32_t done = 0;
  if (first && first_length) {
    const uint32_t n = first_length < bytes ? first_length : bytes;
    memcpy(first, g_frames.output, n);
    WavRecordWrite(g_frames.output, n);
    done = n;
  }
  if (second && second_length && done < bytes) {
    const uint32_t n = second_length < bytes - done ? second_length : bytes - done;
    memcpy(second, g_frames.output + done, n);
    WavRecordWrite(g_frames.output + done, n);
  }
  HostUnlockSoundBuffer();
}

}  // namespace

// ---- Event buffer ------------------------------------------------------------------------

void SoundBufferInit(void) {
  SoundBufferFree();
  g_log.events = static_cast<SoundEvent*>(malloc(SOUND_EVENT_BUFFER_BYTES));
  g_log.count = 0;
  g_log.frame_start = GetCycleCounter();
}

void SoundBufferFree(void) {
  free(g_log.events);
  g_log.events = nullptr;
  g_log.count = 0;
}

void SoundBufferReset(void) {
  RestartSoundEvents(GetCycleCounter());
  DigiblasterReset();
}

void RestartSoundEvents(uint32_t frame_start) {
  g_log.count = 0;
  g_log.frame_start = frame_start;
}

void LogSoundEvent(int kind, int value, int value2) {
  if (!g_log.events || g_log.count >= SOUND_EVENT_CAPACITY) return;
  SoundEvent& e = g_log.events[g_log.count++];
  e.time = GetCycleCounter();
  e.kind = static_cast<uint32_t>(kind);
  e.value = static_cast<uint32_t>(value);
  e.value2 = static_cast<uint32_t>(value2);
}

int SoundEventCount(void) { return g_log.count; }
const SoundEvent* SoundEvents(void) { return g_log.events; }

// ---- Host format and frames ------------------------------------------------------------------

void SetSoundFormat(int rate, int bits, int channels) { SoundSetHostFormat(rate, bits, channels); }

void SoundSetHostFormat(int rate, int bits, int channels) {
  SoundFreeBuffers();
  if (rate <= 0 || (bits != 8 && bits != 16) || (channels != 1 && channels != 2)) return;
  Frames& f = g_frames;
  f.rate = rate;
  f.bits = bits;
  f.channels = channels;
  f.samples = static_cast<int>(rate * 0.01996805);
  f.sample_time = static_cast<uint32_t>(50.08 * 19968.0 / rate * 65536.0);
  f.leftover = 0;
  const size_t size = static_cast<size_t>(f.samples) * 4;
  f.mix = static_cast<uint8_t*>(malloc(size ? size : 4));
  f.levels = static_cast<uint8_t*>(calloc(size ? size : 4, 1));
  f.output = static_cast<uint8_t*>(malloc(size ? size : 4));
  if (!f.mix || !f.levels || !f.output) {
    SoundFreeBuffers();
    return;
  }
  memset(f.mix, 128, size);
  DigiblasterSetFormat(f.levels, f.samples,
                       static_cast<uint32_t>(static_cast<uint64_t>(rate) * 65536 / 1000000));
  PsgSetClockStep(rate);
  WavSetFormat(channels, rate, bits);
}

int SoundSamplesPerFrame(void) { return g_frames.mix ? g_frames.samples : 0; }

void RenderSoundEvents(uint32_t frame_end, int frame_length) {
  (void)frame_length;
  Frames& f = g_frames;
  if (f.mix && f.samples > 0) {
    uint64_t clock = f.leftover;
    int next = 0;
    const int count = g_log.events ? g_log.count : 0;
    for (int i = 0; i < f.samples; i++) {
      const uint64_t window_end = clock + f.sample_time;
      const bool last = i == f.samples - 1;
      while (next < count) {
        const SoundEvent& e = g_log.events[next];
        const uint64_t at = static_cast<uint64_t>(CyclesBetween(g_log.frame_start, e.time)) << 16;
        if (!last && at >= window_end) break;
        if (e.kind == SOUND_EVENT_PSG) PsgSynthWrite(static_cast<int>(e.value), static_cast<uint8_t>(e.value2));
        next++;
      }
      uint8_t ch[3];
      PsgNextSample(ch);
      f.mix[4 * i] = static_cast<uint8_t>(ch[0] / 2 + ch[1] / 2);
      f.mix[4 * i + 2] = static_cast<uint8_t>(ch[2] / 2 + ch[1] / 2);
      clock = window_end;
    }
    f.leftover = static_cast<uint32_t>(clock & 0xFFFF);
    SoundOutputFrame(ConvertFrame());
  }
  RestartSoundEvents(frame_end);
}

void SoundFreeBuffers(void) {
  DigiblasterSetFormat(nullptr, 0, 0);
  free(g_frames.mix);
  free(g_frames.levels);
  free(g_frames.output);
  memset(&g_frames, 0, sizeof g_frames);
}
