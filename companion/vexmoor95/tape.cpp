// Tape images and tape recording (machine.h, media.h): opening a VOC, WAV, CSW or TZX/CDT file
// and its format choice, the frame's pulse buffer of 1,248 entries of 16 microseconds filled
// from the sampled formats through a fraction counter or from the TZX blocks through a
// T-state budget, and the CPC's cassette writes stored as a VOC file of one block a frame (a
// write that fails stops the recording with a message).  A recording goes to a scratch file
// that replaces its target when the tape is ejected; an existing target is replaced only when
// the user says so, and only by a recording that holds a frame.
// The machine's frame calls tape_frame while the cassette motor runs; the dispatcher's tape
// commands, a dropped file and the command line open and eject.
#include <cstring>

#include "files.h"
#include "hostlayer.h"
#include "machine.h"
#include "media.h"
#include "options.h"
#include "text.h"
#include "window.h"

namespace {

enum { MODE_RECORD, MODE_WAV, MODE_VOC, MODE_CSW, MODE_TZX, MODE_OPENING = 0xFF };
enum { NEXT_BLOCK, PILOT, SYNC, DATA, PAUSE, DIRECT };
enum { T_PER_ENTRY = 56, T_PER_MS = 3500 };

struct tape_state {
    file_handle handle;
    uint8_t mode;
    uint8_t buffer[128];
    uint32_t position, count;
    int failed;  // a read error or an early end: the tape ejects
    int at_end;  // the file ended where a block could start
    uint8_t level;
    int fraction;
    uint8_t rate;
    uint32_t left;          // bytes left in the chunk, block or run
    uint32_t silence;       // VOC silence samples still to play
    uint8_t last_written;   // recording: the level carried over from frame to frame
    uint32_t frames;        // recording: the blocks written whole
};
tape_state g_tape;
// The recording's scratch file and its target (g_tape.handle is the scratch file's handle).
file_replacement g_recording;

struct tzx_state {
    uint8_t block;     // the current block's id
    uint8_t previous;  // the block id before the end of the file
    uint8_t state;
    int32_t budget;
    uint32_t pilot_length, pilot_count;
    uint32_t sync1, sync2, zero, one;
    uint8_t used_bits;
    uint32_t pause_ms;
    uint8_t half;       // the second pulse of a bit is pending
    uint8_t bit;        // bits left in the current byte
    uint8_t byte;
    uint8_t sync_index;
    uint32_t sync_count;  // 0x13: pulses left
    uint32_t sample_t;    // 0x15: T-states per sample
    uint8_t after_pilot;  // 0x12: the next block follows the pulses
    uint8_t pause_after;  // 0x10, 0x11: the pause follows the data
    uint8_t edge_due;     // a pulse played since the last pause still needs its closing edge
};
tzx_state g_tzx;

// ---- Field readers -------------------------------------------------------------------------------

int tape_byte(uint8_t *out)
{
    if (g_tape.position >= g_tape.count) {
        uint32_t done = 0;
        if (g_tape.failed || !file_read(g_tape.handle, g_tape.buffer, sizeof g_tape.buffer, &done) || !done) {
            g_tape.at_end = !g_tape.failed && done == 0;
            g_tape.failed = 1;
            return 0;
        }
        g_tape.count = done;
        g_tape.position = 0;
    }
    *out = g_tape.buffer[g_tape.position++];
    return 1;
}

uint32_t tape_number(int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        uint8_t b = 0;
        tape_byte(&b);
        value |= static_cast<uint32_t>(b) << (8 * i);
    }
    return value;
}
uint32_t tape_len8(void) { return tape_number(1); }
uint32_t tape_word(void) { return tape_number(2); }
uint32_t tape_len24(void) { return tape_number(3); }
uint32_t tape_dword(void) { return tape_number(4); }

void tape_skip(uint32_t bytes)
{
    uint8_t b;
    while (bytes--) {
        if (!tape_byte(&b))
            return;
    }
}

// ---- VOC, WAV and CSW samples --------------------------------------------------------------------

// The next sample of the sampled formats into the level; 0 at the end of the tape.
int voc_next_block(void);

int sample_next(void)
{
    uint8_t b = 0;
    switch (g_tape.mode) {
    case MODE_WAV:
        if (!g_tape.left || !tape_byte(&b))
            return 0;
        --g_tape.left;
        g_tape.level = b;
        return 1;
    case MODE_VOC:
        while (!g_tape.left && !g_tape.silence) {
            if (!voc_next_block())
                return 0;
        }
        if (g_tape.silence) {
            --g_tape.silence;
            g_tape.level = 0;
            return 1;
        }
        if (!tape_byte(&b))
            return 0;
        --g_tape.left;
        g_tape.level = b;
        return 1;
    default:  // CSW: runs of one level, each flipping it first
        while (!g_tape.left) {
            if (!tape_byte(&b))
                return 0;
            g_tape.left = b ? b : tape_dword();
            if (g_tape.failed)
                return 0;
            g_tape.level = static_cast<uint8_t>(~g_tape.level);
        }
        --g_tape.left;
        return 1;
    }
}

int voc_next_block(void)
{
    uint8_t type = 0;
    if (!tape_byte(&type) || type == 0)
        return 0;
    uint32_t length = tape_len24();
    switch (type) {
    case 1: {
        uint8_t t = static_cast<uint8_t>(tape_len8());
        uint8_t pack = static_cast<uint8_t>(tape_len8());
        if (pack != 0 || length < 2)
            return 0;
        if (256 - t >= 16)
            g_tape.rate = static_cast<uint8_t>(3906 / (256 - t));
        g_tape.left = length - 2;
        break;
    }
    case 2:
        g_tape.left = length;
        break;
    case 3:
        g_tape.silence = tape_word() + 1;
        tape_len8();
        if (length > 3)
            tape_skip(length - 3);
        break;
    default:
        tape_skip(length);
        break;
    }
    return !g_tape.failed;
}

// ---- TZX ------------------------------------------------------------------------------------------

void tzx_pause(uint32_t ms)
{
    if (ms == 0) {
        g_tzx.state = NEXT_BLOCK;
        return;
    }
    g_tzx.pause_ms = ms;
    g_tzx.state = PAUSE;
}

void tzx_data(uint32_t length)
{
    g_tape.left = length;
    g_tzx.bit = 0;
    g_tzx.half = 0;
    g_tzx.state = length ? DATA : (g_tzx.pause_after ? PAUSE : NEXT_BLOCK);
}

uint32_t even(uint32_t count)
{
    return count + (count & 1);  // 65535 gives 65536
}

// Reads blocks until one gives pulses; 0 when the tape ends.
int tzx_block(void)
{
    for (;;) {
        uint8_t id = 0;
        if (!tape_byte(&id)) {
            if (g_tape.at_end && g_tzx.previous != 0) {
                // The end of the file: a last second of low level, then the tape ejects.
                g_tape.failed = g_tape.at_end = 0;
                g_tzx.previous = 0;
                g_tzx.block = 0;
                tzx_pause(1000);
                return 1;
            }
            return 0;
        }
        g_tzx.previous = g_tzx.block = id;
        g_tzx.after_pilot = 0;
        g_tzx.pause_after = 0;
        switch (id) {
        case 0x10:
            g_tzx.pilot_length = 2168;
            g_tzx.pilot_count = 3220;
            g_tzx.sync1 = 667;
            g_tzx.sync2 = 735;
            g_tzx.zero = 855;
            g_tzx.one = 1710;
            g_tzx.used_bits = 8;
            g_tzx.pause_ms = tape_word();
            g_tape.left = tape_word();
            g_tzx.pause_after = 1;
            g_tzx.state = PILOT;
            break;
        case 0x11:
            g_tzx.pilot_length = tape_word();
            g_tzx.sync1 = tape_word();
            g_tzx.sync2 = tape_word();
            g_tzx.zero = tape_word();
            g_tzx.one = tape_word();
            g_tzx.pilot_count = even(tape_word());
            g_tzx.used_bits = static_cast<uint8_t>(tape_len8());
            g_tzx.pause_ms = tape_word();
            g_tape.left = tape_len24();
            g_tzx.pause_after = 1;
            g_tzx.state = PILOT;
            break;
        case 0x12:
            g_tzx.pilot_length = tape_word();
            g_tzx.pilot_count = even(tape_word());
            g_tzx.after_pilot = 1;
            g_tzx.state = PILOT;
            break;
        case 0x13:
            g_tzx.sync_count = tape_len8();
            g_tzx.state = g_tzx.sync_count ? SYNC : NEXT_BLOCK;
            break;
        case 0x14:
            g_tzx.zero = tape_word();
            g_tzx.one = tape_word();
            g_tzx.used_bits = static_cast<uint8_t>(tape_len8());
            tape_word();  // the pause is not played
            tzx_data(tape_len24());
            break;
        case 0x15:
            g_tzx.sample_t = tape_word();
            tape_word();
            g_tzx.used_bits = static_cast<uint8_t>(tape_len8());
            g_tape.left = tape_len24();
            g_tzx.bit = 0;
            g_tzx.state = g_tape.left ? DIRECT : NEXT_BLOCK;
            break;
        case 0x20:
            tzx_pause(tape_word());
            break;
        case 0x31: {
            tape_len8();  // display time
            uint32_t length = tape_len8();
            char text[256];
            for (uint32_t i = 0; i < length; ++i) {
                uint8_t c = 0;
                tape_byte(&c);
                text[i] = static_cast<char>(c ? c : ' ');
            }
            text[length] = 0;
            if (!g_tape.failed)
                message_box("Tape Message", text);
            g_tzx.state = NEXT_BLOCK;
            break;
        }
        case 0x21:
        case 0x30:
            tape_skip(tape_len8());
            break;
        case 0x22:
        case 0x25:
        case 0x27:
            break;
        case 0x23:
        case 0x24:
            tape_skip(2);
            break;
        case 0x26:
            tape_skip(tape_word() * 2);
            break;
        case 0x28:
        case 0x32:
            tape_skip(tape_word());
            break;
        case 0x33:
            tape_skip(tape_len8() * 3);
            break;
        case 0x34:
            tape_skip(8);
            break;
        case 0x35:
            tape_skip(16);  // the identification string, then its data
            tape_skip(tape_dword());
            break;
        case 0x40:
            tape_skip(1);
            tape_skip(tape_len24());
            break;
        case 0x5A:
            tape_skip(9);
            break;
        default:  // 0x00 to 0x0F, 0x16 to 0x5F not named above, 0x60 and above
            tape_skip(tape_dword());
            break;
        }
        if (g_tape.failed)
            return 0;
        if (g_tzx.state != NEXT_BLOCK)
            return 1;
    }
}

void pulse(uint32_t length)
{
    g_tape.level = static_cast<uint8_t>(~g_tape.level);
    g_tzx.edge_due = 1;
    g_tzx.budget += static_cast<int32_t>(length);
}

// Adds the next pulse (or pause, or sample) to the budget; 0 when the tape ends.  Every call
// uses up one pulse, so a pulse of length 0 still moves on.
int tzx_step(void)
{
    for (;;) {
        switch (g_tzx.state) {
        case NEXT_BLOCK:
            if (!tzx_block())
                return 0;
            continue;
        case PILOT:
            if (g_tzx.pilot_count) {
                --g_tzx.pilot_count;
                pulse(g_tzx.pilot_length);
                return 1;
            }
            if (g_tzx.after_pilot) {
                g_tzx.state = NEXT_BLOCK;
                continue;
            }
            g_tzx.state = SYNC;
            g_tzx.sync_index = 0;
            continue;
        case SYNC:
            if (g_tzx.block == 0x13) {
                if (!g_tzx.sync_count) {
                    g_tzx.state = NEXT_BLOCK;
                    continue;
                }
                --g_tzx.sync_count;
                uint32_t length = tape_word();
                if (g_tape.failed)
                    return 0;
                pulse(length);
                return 1;
            }
            if (g_tzx.sync_index < 2) {
                pulse(g_tzx.sync_index++ ? g_tzx.sync2 : g_tzx.sync1);
                return 1;
            }
            tzx_data(g_tape.left);
            continue;
        case DATA:
            if (g_tzx.half) {
                g_tzx.half = 0;
                pulse((g_tzx.byte & 0x80) ? g_tzx.one : g_tzx.zero);
                g_tzx.byte = static_cast<uint8_t>(g_tzx.byte << 1);
                --g_tzx.bit;
                return 1;
            }
            if (!g_tzx.bit) {
                if (!g_tape.left) {
                    if (g_tzx.pause_after)
                        tzx_pause(g_tzx.pause_ms);
                    else
                        g_tzx.state = NEXT_BLOCK;
                    continue;
                }
                if (!tape_byte(&g_tzx.byte))
                    return 0;
                --g_tape.left;
                g_tzx.bit = g_tape.left ? 8 : (g_tzx.used_bits && g_tzx.used_bits <= 8 ? g_tzx.used_bits : 8);
            }
            g_tzx.half = 1;
            pulse((g_tzx.byte & 0x80) ? g_tzx.one : g_tzx.zero);
            return 1;
        case PAUSE:
            if (g_tzx.edge_due) {
                // The last pulse ends with an edge, as every pulse does: the opposite level for
                // the pause's first millisecond, then low.  A loader that times the last pulse
                // of a block (its checksum's last bit) waits for that edge.
                g_tzx.edge_due = 0;
                g_tape.level = static_cast<uint8_t>(~g_tape.level);
                g_tzx.budget += T_PER_MS;
                if (--g_tzx.pause_ms == 0)
                    g_tzx.state = NEXT_BLOCK;
                return 1;
            }
            g_tape.level = 0;
            g_tzx.budget += static_cast<int32_t>(g_tzx.pause_ms * T_PER_MS);
            g_tzx.state = NEXT_BLOCK;
            return 1;
        default:  // DIRECT: each bit one sample's level
            if (!g_tzx.bit) {
                if (!g_tape.left) {
                    g_tzx.state = NEXT_BLOCK;
                    continue;
                }
                if (!tape_byte(&g_tzx.byte))
                    return 0;
                --g_tape.left;
                g_tzx.bit = g_tape.left ? 8 : (g_tzx.used_bits && g_tzx.used_bits <= 8 ? g_tzx.used_bits : 8);
            }
            g_tape.level = (g_tzx.byte & 0x80) ? 0xFF : 0x00;
            g_tzx.edge_due = 0;
            g_tzx.byte = static_cast<uint8_t>(g_tzx.byte << 1);
            --g_tzx.bit;
            g_tzx.budget += static_cast<int32_t>(g_tzx.sample_t);
            return 1;
        }
    }
}

// One 16-microsecond entry of the playing tape; 0 when the tape ended.
int entry_next(uint8_t *entry)
{
    if (g_tape.mode == MODE_TZX) {
        g_tzx.budget -= T_PER_ENTRY;
        // Each step adds a pulse, so this ends when the pulses of the tape run out.
        while (g_tzx.budget < 0) {
            if (!tzx_step())
                return 0;
        }
    } else {
        g_tape.fraction -= g_tape.rate;
        while (g_tape.fraction < 0) {
            if (!sample_next())
                return 0;
            g_tape.fraction += 243;
        }
    }
    *entry = g_tape.level;
    return 1;
}

// Closes the recording's scratch file and moves it over the target; the frames written up to
// then are whole, so they are kept also when the terminator could not follow them.  A
// recording without a frame holds no sound (BASIC's SAVE served as a file never runs the
// tape): it is dropped when a file of that name exists, which stays as it was.  stopped: a
// write failed and the recording ends here.  Every failure is told in a box.
void recording_finish(int stopped)
{
    g_tape.handle = 0;
    int result = REPLACE_DONE;
    if (!g_tape.frames && file_exists(g_recording.target))
        replace_drop(&g_recording);
    else
        result = replace_finish(&g_recording, 1);
    switch (result) {
    case REPLACE_DONE:
        if (stopped)
            message_box(nullptr, "Unable to write the tape recording; it has been stopped.");
        break;
    case REPLACE_NOT_WRITTEN:
        replace_failure_box("Unable to write the tape recording ", g_recording.target,
                            "; the recording is lost.");
        break;
    default:
        replace_kept_box("Unable to replace the tape recording ", &g_recording);
        break;
    }
}

void record_frame(void)
{
    uint8_t block[630];
    block[0] = 1;
    block[1] = static_cast<uint8_t>(626 & 0xFF);
    block[2] = static_cast<uint8_t>(626 >> 8);
    block[3] = 0;
    block[4] = 0xE0;  // 31,250 Hz
    block[5] = 0;
    uint8_t last = g_tape.last_written;
    for (int i = 0; i < PULSE_ENTRIES; ++i) {
        if (g_pulse_buffer[i] == 1)
            g_pulse_buffer[i] = last;
        else
            last = g_pulse_buffer[i];
    }
    g_tape.last_written = last;
    for (int i = 0; i < PULSE_ENTRIES / 2; ++i)
        block[6 + i] = static_cast<uint8_t>((g_pulse_buffer[2 * i] + g_pulse_buffer[2 * i + 1]) / 2);
    uint32_t done = 0;
    if (!file_write(g_tape.handle, block, sizeof block, &done) || done != sizeof block) {
        // A full disc: the recording stops.  A terminator over the start of the cut block keeps
        // the frames written before it a whole VOC file, which replaces the target.
        uint32_t position = 0;
        const int32_t cut = done < sizeof block ? static_cast<int32_t>(done) : 0;
        if (file_seek(g_tape.handle, -cut, 1, &position))
            file_write_byte(g_tape.handle, 0);
        recording_finish(1);
        return;
    }
    ++g_tape.frames;
    memset(g_pulse_buffer, 1, sizeof g_pulse_buffer);
}

int open_path(const char *argument, char *path, size_t size)
{
    static const char *const kExtensions[] = {"", ".VOC", ".WAV", ".CSW", ".TZX", ".CDT"};
    char base[PATH_SIZE];
    if (!media_path(base, sizeof base, argument, TEXT_VOC_PATH, nullptr))
        return 0;
    for (const char *extension : kExtensions) {
        if (!text_join(path, size, base, extension))
            continue;
        g_tape.handle = file_open_any(path, FILE_MODE_READ);
        if (g_tape.handle)
            return 1;
    }
    return 0;
}

// Reads the start of the file and sets the format; 0 for an unknown kind.
int format_choose(void)
{
    uint8_t h[32] = {0};
    uint32_t got = 0;
    if (!file_read(g_tape.handle, h, sizeof h, &got))
        return 0;
    uint32_t start = 0;
    if (got >= 10 && memcmp(h, "ZXTape!\x1A", 8) == 0 && h[8] == 1) {
        g_tape.mode = MODE_TZX;
        start = 10;
        memset(&g_tzx, 0, sizeof g_tzx);
        g_tzx.previous = 0xFF;
        g_tape.level = 0;
        tzx_pause(1000);
    } else if (got >= 12 && memcmp(h, "RIFF", 4) == 0 && memcmp(h + 8, "WAVE", 4) == 0) {
        g_tape.mode = MODE_WAV;
        start = 12;
    } else if (got >= 26 && memcmp(h, "Creative Voice File\x1A\x1A\x00", 22) == 0) {
        g_tape.mode = MODE_VOC;
        start = 26;
        g_tape.level = 0x80;  // the first block is read below: type 1 gives the rate
    } else if (got >= 32 && memcmp(h, "Compressed Square Wave\x1A", 23) == 0 && h[23] == 1 && h[27] == 1) {
        g_tape.mode = MODE_CSW;
        start = 32;
        g_tape.rate = h[26];
        g_tape.level = (h[28] & 1) ? 0 : 0xFF;
    } else {
        return 0;
    }
    uint32_t position = 0;
    if (!file_seek(g_tape.handle, static_cast<int32_t>(start), 0, &position))
        return 0;
    g_tape.count = g_tape.position = 0;
    if (g_tape.mode == MODE_VOC)
        return voc_next_block() || g_tape.silence;
    if (g_tape.mode != MODE_WAV)
        return 1;
    // WAV: the chunks up to "data"; "fmt " gives the rate byte.  RIFF pads odd-sized chunks.
    int have_rate = 0;
    for (;;) {
        uint8_t id[4];
        for (uint8_t &b : id) {
            if (!tape_byte(&b))
                return 0;
        }
        uint32_t size = tape_dword();
        if (g_tape.failed)
            return 0;
        if (memcmp(id, "fmt ", 4) == 0) {
            if (size < 8)
                return 0;
            tape_skip(4);
            uint32_t rate = tape_dword();
            if (rate >= 65536 || rate < 256)
                return 0;
            g_tape.rate = static_cast<uint8_t>(rate >> 8);
            have_rate = 1;
            tape_skip(size - 8 + (size & 1));
        } else if (memcmp(id, "data", 4) == 0) {
            if (!have_rate)
                return 0;
            g_tape.left = size;
            g_tape.level = 0x80;
            return 1;
        } else {
            tape_skip(size + (size & 1));
        }
        if (g_tape.failed)
            return 0;
    }
}

}  // namespace

int tape_open(const char *argument)
{
    tape_eject();
    char path[PATH_SIZE];
    memset(&g_tape, 0, sizeof g_tape);
    if (!open_path(argument, path, sizeof path))
        return 0;
    g_tape.mode = MODE_OPENING;
    if (!format_choose()) {
        file_close_any(g_tape.handle);
        memset(&g_tape, 0, sizeof g_tape);
        return 0;
    }
    text_copy(option_text(TEXT_VOC_PATH), option_text_size(TEXT_VOC_PATH), path);
    return 1;
}

int voc_record_open(const char *argument)
{
    tape_eject();
    memset(&g_tape, 0, sizeof g_tape);
    char path[PATH_SIZE], full[PATH_SIZE];
    if (!media_path(path, sizeof path, argument, TEXT_VOC_PATH, ".VOC") || !path_join(path, full, sizeof full))
        return 0;
    static const uint8_t kHeader[26] = {'C', 'r', 'e', 'a', 't', 'i', 'v', 'e', ' ', 'V', 'o', 'i', 'c',
                                        'e', ' ', 'F', 'i', 'l', 'e', 0x1A, 0x1A, 0x00, 0x0A, 0x01,
                                        0x29, 0x11};
    // A read-only file or a folder of that name is refused before anything is asked.
    const int begun = replace_begin(&g_recording, full);
    if (begun == REPLACE_OPEN && !replace_asked(&g_recording))
        return 0;  // No: nothing is recorded and the file stays as it is
    if (begun != REPLACE_OPEN || !replace_write(&g_recording, kHeader, sizeof kHeader)) {
        replace_drop(&g_recording);
        replace_failure_box("Unable to create the tape recording ", full,
                            begun == REPLACE_READ_ONLY ? ": the file is read-only; nothing is recorded."
                                                       : "; nothing is recorded.");
        return 0;
    }
    g_tape.handle = g_recording.handle;
    g_tape.mode = MODE_RECORD;
    g_tape.last_written = 0;
    text_copy(option_text(TEXT_VOC_PATH), option_text_size(TEXT_VOC_PATH), path);
    memset(g_pulse_buffer, 1, sizeof g_pulse_buffer);
    return 1;
}

void tape_eject(void)
{
    if (!g_tape.handle)
        return;
    if (g_tape.mode == MODE_RECORD) {
        file_write_byte(g_tape.handle, 0);  // the terminator block
        recording_finish(0);
        return;
    }
    file_close_any(g_tape.handle);
    g_tape.handle = 0;
}

void tape_signal_frame(void)
{
    if (!g_tape.handle)
        return;
    if (g_tape.mode == MODE_RECORD)
        return record_frame();
    int i = 0;
    for (; i < PULSE_ENTRIES; ++i) {
        if (!entry_next(&g_pulse_buffer[i]))
            break;
    }
    if (i < PULSE_ENTRIES) {
        memset(g_pulse_buffer + i, 0, PULSE_ENTRIES - i);
        tape_eject();
    }
}

int tape_mode(void)
{
    return g_tape.handle ? g_tape.mode : -1;
}

int tape_playing(void)
{
    return g_tape.handle && g_tape.mode != MODE_RECORD;
}

int tape_recording(void)
{
    return g_tape.handle && g_tape.mode == MODE_RECORD;
}

int tape_in_use(void)
{
    return g_tape.handle != 0;
}

void tape_frame(void)
{
    tape_signal_frame();
}

void tape_close_all(void)
{
    tape_eject();
}

int tape_offer(const char *path)
{
    return tape_open(path);
}
