// Wave output of the companion programs: one wave-out device with a ring of 16 buffers, one
// per 50 Hz frame, reached through a table of the device's operations (the system's wave-out
// calls in the Windows build, a fake in tests, none at all until one is installed); the
// sound filter; the numbered WAV log with its header.  The device is opened at start-up when
// SOUND is on, paused and restarted around modal interactions, and closed at shutdown.
#pragma once

#include <cstddef>
#include <cstdint>

struct wave_format {
    uint16_t channels;
    uint16_t bits;
    uint32_t rate;
};

// The device's operations; results are the system's codes (0 success).  Headers are opaque
// records of WAVE_HEADER_SIZE bytes kept in the ring; header_init marks one done.
enum { WAVE_HEADER_SIZE = 64, WAVE_RING = 16, WAVE_STILL_PLAYING = 33 };
struct wave_out_ops {
    uint32_t (*device_count)(void);
    uint32_t (*open)(uint32_t device, const wave_format *format, uintptr_t *handle);
    void (*header_init)(void *header);
    uint32_t (*prepare)(uintptr_t handle, void *header, void *data, uint32_t bytes);
    uint32_t (*unprepare)(uintptr_t handle, void *header);
    uint32_t (*write)(uintptr_t handle, void *header);
    uint32_t (*pause)(uintptr_t handle);
    uint32_t (*restart)(uintptr_t handle);
    uint32_t (*reset)(uintptr_t handle);
    uint32_t (*close)(uintptr_t handle);
};
// Installs the device table (null: no wave-out at all).
void wave_use_device(const wave_out_ops *ops);

// Opens the device when SOUND is on, then the WAV log when SOUND_LOG is on; never fails.
int wave_start(void);
// Closes the WAV log, then the device.
void wave_stop(void);
void wave_pause(void);
void wave_restart(void);
int wave_device_open(void);
// Sound on/off (F4): queued buffers carry the samples or silence.
int wave_sound_on(void);
int wave_sound_toggle(void);

// Format of the options: rate index (SOUND_QUALITY), channels, bits; the frame's sample
// count (220, 444, 884), the device rate (11028, 22052, 44100) and the WAV file's rate
// (11025, 22050, 44100).
struct wave_layout {
    int quality, channels, bits;
    uint32_t frame_samples, device_rate, file_rate, frame_bytes;
};
wave_layout wave_layout_now(void);

// The frame's sound buffer: samples 8-bit unsigned or 16-bit offset binary (0x8000 middle),
// interleaved in stereo.  Fails when nothing would use the samples.
struct wave_frame {
    void *samples;
    uint32_t count;  // samples per channel
    int quality;
};
int wave_frame_size(wave_frame *frame);
// Filter, WAV log, then the buffer is queued on the device.
void wave_frame_done(void);
// A finished buffer (MM_WOM_DONE).
void wave_buffer_done(void);
int wave_in_flight(void);

// Averages each sample with the previous output of its channel (carried from frame to
// frame) when SOUND_FILTER is on; then, for 16 bits, turns offset binary into signed.
void wave_filter(void *samples, uint32_t count, int channels, int bits);

// The 44-byte header of a WAV log of data_count bytes.
void wav_header(uint8_t out[44], uint32_t data_count, int quality, int channels, int bits);
// The WAV log: the menu item whose check shows it (Save WAV sound), the byte count so far.
void wav_log_check_id(uint16_t id);
uint32_t wav_log_data_count(void);
int wav_log_is_open(void);
// Largest data count of one file: the next frame that would pass it goes on in the next
// numbered file (the RIFF sizes are 32-bit).
extern uint32_t g_wav_log_limit;

// Back to the start state (tests): no device table, template "0000.WAV".
void wave_reset(void);
