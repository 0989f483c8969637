// Wave output (wave.h): the ring of 16 frame buffers on one wave-out device, the sound filter
// and the numbered WAV log.  Called by the start-up and shutdown orders of the host layer,
// by emu_pause/emu_resume, by the programs' frame routines and by the window procedure
// (MM_WOM_DONE).  The device is reached only through its table of operations.  A log that a
// full disc stops ends with what it holds, its check off and a box.
#include "wave.h"

#include <cstring>

#include "companion_host.h"
#include "files.h"
#include "hostlayer.h"
#include "options.h"
#include "text.h"
#include "window.h"

uint32_t g_wav_log_limit = 0xFFFFFFFFu - 36;

namespace {

struct wave_state {
    const wave_out_ops *ops;
    uintptr_t handle;  // 0: no device open
    uint8_t *ring;     // WAVE_RING headers, then WAVE_RING frame buffers
    wave_layout layout;
    int index;
    int in_flight;
    int sound_on;
    int playing;
    // The buffer given out for this frame (null: none).
    uint8_t *given;
    uint32_t given_count;
    uint16_t filter_previous[2];
    int filter_primed;
    // WAV log.
    file_handle log;
    uint32_t log_count;
    uint16_t log_check_id;
    char log_template[9];
};
wave_state g_wave = {};

// Samples of a frame when no device plays: 882 at 44100 Hz, not rounded.
uint8_t g_scratch[882 * 2 * 2];

const uint32_t kCloseTries = 40;  // 50 ms apart: about 2 seconds

uint8_t *header_at(int i)
{
    return g_wave.ring + static_cast<size_t>(i) * WAVE_HEADER_SIZE;
}

uint8_t *buffer_at(int i)
{
    return g_wave.ring + WAVE_RING * WAVE_HEADER_SIZE + static_cast<size_t>(i) * g_wave.layout.frame_bytes;
}

// Device silence: 0x80 for 8-bit samples, signed 0 for 16-bit ones (after the bit 15 flip).
void fill_silence(uint8_t *buffer, uint32_t bytes, int bits)
{
    memset(buffer, bits == 16 ? 0x00 : 0x80, bytes);
}

int wave_submit(void)
{
    if (g_wave.in_flight >= WAVE_RING)
        return 0;  // the ring is full: this frame's sound is dropped
    uint8_t *header = header_at(g_wave.index);
    uint8_t *buffer = buffer_at(g_wave.index);
    if (!g_wave.sound_on)
        fill_silence(buffer, g_wave.layout.frame_bytes, g_wave.layout.bits);
    if (g_wave.ops->unprepare(g_wave.handle, header) != 0)
        return 0;  // still playing
    if (g_wave.ops->prepare(g_wave.handle, header, buffer, g_wave.layout.frame_bytes) != 0)
        return 0;
    if (g_wave.ops->write(g_wave.handle, header) != 0) {
        g_wave.ops->unprepare(g_wave.handle, header);
        return 0;
    }
    ++g_wave.in_flight;
    g_wave.index = (g_wave.index + 1) % WAVE_RING;
    return 1;
}

void device_open(void)
{
    if (!g_wave.ops)
        return;
    wave_layout l = wave_layout_now();
    uint32_t bytes = WAVE_RING * WAVE_HEADER_SIZE + WAVE_RING * l.frame_bytes;
    uint8_t *ring = static_cast<uint8_t *>(mem_block_alloc((bytes + 15) / 16));
    if (!ring)
        return;
    g_wave.ring = ring;
    g_wave.layout = l;
    for (int i = 0; i < WAVE_RING; ++i) {
        fill_silence(buffer_at(i), l.frame_bytes, l.bits);
        g_wave.ops->header_init(header_at(i));
    }
    wave_format format = {static_cast<uint16_t>(l.channels), static_cast<uint16_t>(l.bits), l.device_rate};
    uint32_t devices = g_wave.ops->device_count();
    uintptr_t handle = 0;
    for (uint32_t id = 0; id < devices && !handle; ++id) {
        if (g_wave.ops->open(id, &format, &handle) != 0)
            handle = 0;
    }
    if (!handle) {
        mem_block_free(ring);
        g_wave.ring = nullptr;
        return;
    }
    g_wave.handle = handle;
    g_wave.ops->pause(handle);
    g_wave.sound_on = 1;
    g_wave.playing = 0;
    g_wave.index = 0;
    g_wave.in_flight = 0;
    for (int i = 0; i < 8; ++i)
        wave_submit();  // silence, started by the first emu_resume
}

void device_close(void)
{
    if (!g_wave.handle)
        return;
    g_wave.ops->pause(g_wave.handle);
    g_wave.ops->reset(g_wave.handle);
    for (int i = 0; i < WAVE_RING; ++i)
        g_wave.ops->unprepare(g_wave.handle, header_at(i));
    for (uint32_t tries = 0; tries < kCloseTries; ++tries) {
        if (g_wave.ops->close(g_wave.handle) != WAVE_STILL_PLAYING)
            break;
        companion_host_table()->sleep(50);
    }
    g_wave.handle = 0;
    g_wave.sound_on = 0;
    g_wave.in_flight = 0;
    mem_block_free(g_wave.ring);
    g_wave.ring = nullptr;
}

int file_write_all(file_handle file, const void *data, uint32_t bytes)
{
    uint32_t done = 0;
    return file_write(file, data, bytes, &done) && done == bytes;
}

void wav_log_open(void)
{
    g_option[OPT_SOUND_LOG] = 0;
    if (numbered_name_next(g_wave.log_template)) {
        file_handle file = file_create(g_wave.log_template);
        if (file) {
            wave_layout l = wave_layout_now();
            uint8_t header[44];
            wav_header(header, 0, l.quality, l.channels, l.bits);
            if (file_write_all(file, header, sizeof header)) {
                g_wave.log = file;
                g_wave.log_count = 0;
                g_wave.layout.quality = l.quality;
                g_option[OPT_SOUND_LOG] = 1;
            } else {
                file_close(file);
                file_delete(g_wave.log_template);
            }
        }
    }
    // The check shows whether a recording really runs.
    menu_check(g_wave.log_check_id, option_on(OPT_SOUND_LOG));
}

// The box of a log that could not be written, naming its file.
void wav_log_box(const char *before, const char *after)
{
    char path[PATH_SIZE], text[PATH_SIZE + 160];
    if (!path_join(g_wave.log_template, path, sizeof path))
        text_copy(path, sizeof path, g_wave.log_template);
    text_join(text, sizeof text, before, path);
    text_append(text, sizeof text, after);
    message_box(nullptr, text);
}

// Writes the header with the sizes of the data written and closes the log; non-zero when
// both reached the file.
int wav_log_finish(void)
{
    wave_layout l = wave_layout_now();
    uint8_t header[44];
    wav_header(header, g_wave.log_count, l.quality, l.channels, l.bits);
    uint32_t position = 0;
    int ok = file_seek(g_wave.log, 0, 0, &position) && file_write_all(g_wave.log, header, sizeof header);
    ok = file_close(g_wave.log) && ok;
    g_wave.log = 0;
    g_wave.log_count = 0;
    return ok;
}

void wav_log_close(void)
{
    g_option[OPT_SOUND_LOG] = 0;
    if (g_wave.log && !wav_log_finish())
        wav_log_box("Unable to finish the WAV sound file ", ".");
}

// A frame that did not reach the file (a full disc): the log ends there with the samples
// written up to then, its header telling their size, the check goes off and a box says so.
void wav_log_failed(void)
{
    g_option[OPT_SOUND_LOG] = 0;
    menu_check(g_wave.log_check_id, 0);
    if (wav_log_finish())
        wav_log_box("Unable to write the WAV sound to ",
                    "; the recording has been stopped, and the sound recorded up to then is kept.");
    else
        wav_log_box("Unable to write the WAV sound to ", "; the recording has been stopped.");
}

void wav_log_frame(const uint8_t *samples, uint32_t bytes)
{
    if (option_on(OPT_SOUND_LOG) && !g_wave.log) {
        wav_log_open();  // this frame is not written
        return;
    }
    if (!option_on(OPT_SOUND_LOG)) {
        if (g_wave.log)
            wav_log_close();
        return;
    }
    if (bytes > g_wav_log_limit - g_wave.log_count) {
        // The sizes are 32-bit: go on in the next numbered file.
        wav_log_close();
        g_option[OPT_SOUND_LOG] = 1;
        wav_log_open();
        if (!g_wave.log)
            return;
    }
    uint32_t done = 0;
    if (file_write(g_wave.log, samples, bytes, &done) && done == bytes) {
        g_wave.log_count += bytes;
        return;
    }
    // Of a short write, the whole sample frames count; a part of one is left past the data.
    wave_layout l = wave_layout_now();
    uint32_t align = static_cast<uint32_t>(l.channels * l.bits / 8);
    if (done < bytes)
        g_wave.log_count += done - done % align;
    wav_log_failed();
}

}  // namespace

void wave_reset(void)
{
    g_wave = wave_state();
    g_wave.log_check_id = 0x158;
    text_copy(g_wave.log_template, sizeof g_wave.log_template, "0000.WAV");
    g_wav_log_limit = 0xFFFFFFFFu - 36;
}

void wave_use_device(const wave_out_ops *ops)
{
    g_wave.ops = ops;
}

wave_layout wave_layout_now(void)
{
    wave_layout l;
    l.quality = g_option[OPT_SOUND_QUALITY] > 2 ? 2 : g_option[OPT_SOUND_QUALITY];
    l.channels = option_on(OPT_SOUND_STEREO) ? 2 : 1;
    l.bits = option_on(OPT_SOUND_16BITS) ? 16 : 8;
    int shift = 2 - l.quality;
    l.frame_samples = ((882u >> shift) + 3) & ~3u;
    l.device_rate = ((44100u >> shift) + 3) & ~3u;
    l.file_rate = 44100u >> shift;
    l.frame_bytes = l.frame_samples * static_cast<uint32_t>(l.channels * l.bits / 8);
    return l;
}

int wave_start(void)
{
    if (!g_wave.log_template[0]) {
        g_wave.log_check_id = 0x158;
        text_copy(g_wave.log_template, sizeof g_wave.log_template, "0000.WAV");
    }
    if (option_on(OPT_SOUND))
        device_open();
    if (option_on(OPT_SOUND_LOG))
        wav_log_open();
    return 1;
}

void wave_stop(void)
{
    wav_log_close();
    g_wave.playing = 0;
    device_close();
}

void wave_pause(void)
{
    if (!g_wave.handle)
        return;
    g_wave.ops->pause(g_wave.handle);
    g_wave.playing = 0;
}

void wave_restart(void)
{
    if (!g_wave.handle)
        return;
    g_wave.ops->restart(g_wave.handle);
    g_wave.playing = 1;
}

int wave_device_open(void)
{
    return g_wave.handle != 0;
}

int wave_sound_on(void)
{
    return g_wave.handle != 0 && g_wave.sound_on;
}

int wave_sound_toggle(void)
{
    if (g_wave.handle)
        g_wave.sound_on ^= 1;
    return wave_sound_on();
}

int wave_frame_size(wave_frame *frame)
{
    g_wave.given = nullptr;
    g_wave.given_count = 0;
    wave_layout l = wave_layout_now();
    if (g_wave.handle && g_wave.sound_on) {
        g_wave.given = buffer_at(g_wave.index);
        g_wave.given_count = g_wave.layout.frame_samples;
    } else if (g_wave.log) {
        g_wave.given = g_scratch;
        g_wave.given_count = 882u >> (2 - l.quality);
    } else {
        return 0;
    }
    frame->samples = g_wave.given;
    frame->count = g_wave.given_count;
    frame->quality = l.quality;
    return 1;
}

void wave_frame_done(void)
{
    wave_layout l = wave_layout_now();
    if (g_wave.given) {
        wave_filter(g_wave.given, g_wave.given_count, l.channels, l.bits);
        wav_log_frame(g_wave.given, g_wave.given_count * static_cast<uint32_t>(l.channels * l.bits / 8));
    } else {
        wav_log_frame(nullptr, 0);  // opens or closes the log only
    }
    g_wave.given = nullptr;
    if (g_wave.handle) {
        g_wave.playing = 1;
        wave_submit();
    }
}

void wave_buffer_done(void)
{
    if (g_wave.in_flight > 0)
        --g_wave.in_flight;
}

int wave_in_flight(void)
{
    return g_wave.in_flight;
}

void wave_filter(void *samples, uint32_t count, int channels, int bits)
{
    if (!g_wave.filter_primed) {
        // The first frame starts from the middle value, not from a full-scale step.
        g_wave.filter_previous[0] = g_wave.filter_previous[1] = bits == 16 ? 0x8000 : 0x80;
        g_wave.filter_primed = 1;
    }
    uint32_t total = count * static_cast<uint32_t>(channels);
    if (bits == 16) {
        uint8_t *p = static_cast<uint8_t *>(samples);
        for (uint32_t i = 0; i < total; ++i, p += 2) {
            uint32_t v = static_cast<uint32_t>(p[0] | (p[1] << 8));
            if (option_on(OPT_SOUND_FILTER)) {
                uint16_t &previous = g_wave.filter_previous[i % static_cast<uint32_t>(channels)];
                v = (previous + v) >> 1;  // 17-bit sum, halved
                previous = static_cast<uint16_t>(v);
            }
            v ^= 0x8000;  // offset binary to signed
            p[0] = static_cast<uint8_t>(v);
            p[1] = static_cast<uint8_t>(v >> 8);
        }
        return;
    }
    if (!option_on(OPT_SOUND_FILTER))
        return;
    uint8_t *p = static_cast<uint8_t *>(samples);
    for (uint32_t i = 0; i < total; ++i) {
        uint16_t &previous = g_wave.filter_previous[i % static_cast<uint32_t>(channels)];
        previous = static_cast<uint16_t>((previous + p[i]) >> 1);  // 9-bit sum, halved
        p[i] = static_cast<uint8_t>(previous);
    }
}

void wav_header(uint8_t out[44], uint32_t data_count, int quality, int channels, int bits)
{
    uint32_t rate = 44100u >> (2 - quality);
    uint32_t align = static_cast<uint32_t>(channels * bits / 8);
    struct field {
        int offset, size;
        uint32_t value;
    } fields[] = {
        {4, 4, data_count + 36}, {16, 4, 16},        {20, 2, 1},  {22, 2, static_cast<uint32_t>(channels)},
        {24, 4, rate},           {28, 4, rate * align}, {32, 2, align}, {34, 2, static_cast<uint32_t>(bits)},
        {40, 4, data_count},
    };
    memcpy(out, "RIFF", 4);
    memcpy(out + 8, "WAVEfmt ", 8);
    memcpy(out + 36, "data", 4);
    for (const field &f : fields) {
        for (int i = 0; i < f.size; ++i)
            out[f.offset + i] = static_cast<uint8_t>(f.value >> (8 * i));
    }
}

void wav_log_check_id(uint16_t id)
{
    g_wave.log_check_id = id;
}

uint32_t wav_log_data_count(void)
{
    return g_wave.log_count;
}

int wav_log_is_open(void)
{
    return g_wave.log != 0;
}
