// The emulator's YM3 log (ay.h): the chip's registers 0 to 13, one 14-byte record per frame,
// into the raw log "000N.YM!", turned into the interleaved "YM3!" file "000N.YM" when the
// YM2149_LOG option goes off or the machine shuts down.  Called by vexmoor95's machine start,
// frame and shutdown; reaches files through the file layer only.
#include <cstring>

#include "ay.h"
#include "files.h"
#include "hostlayer.h"
#include "options.h"
#include "text.h"
#include "window.h"

namespace {

enum { RECORD = 14, CHUNK_RECORDS = 41, OUT_BUFFER = 582 };

struct ym3_log_state {
    file_handle raw;
    uint32_t frames;
    char name_template[8];  // "0000.YM"
    char name[PATH_SIZE];   // the final name of the running (or last) log
    char raw_name[PATH_SIZE];
};
ym3_log_state g_log = {0, 0, "0000.YM", "", ""};

uint16_t rotate_left(uint16_t v)
{
    return static_cast<uint16_t>((v << 1) | (v >> 15));
}

void put_rotated(uint8_t *out, int low)
{
    uint16_t v = rotate_left(static_cast<uint16_t>(g_ay.reg[low] | (g_ay.reg[low + 1] << 8)));
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
}

int write_all(file_handle file, const void *data, uint32_t bytes)
{
    uint32_t done = 0;
    return file_write(file, data, bytes, &done) && done == bytes;
}

// The raw log's records, register by register: "YM3!" and 14 streams of frames bytes.
int write_interleaved(file_handle raw, file_handle out, uint32_t frames)
{
    if (!write_all(out, "YM3!", 4))
        return 0;
    uint8_t chunk[RECORD * CHUNK_RECORDS];
    uint8_t buffer[OUT_BUFFER];
    for (int r = 0; r < RECORD; ++r) {
        uint32_t position = 0;
        if (!file_seek(raw, 0, 0, &position))
            return 0;
        uint32_t fill = 0;
        for (uint32_t left = frames; left;) {
            uint32_t records = left < CHUNK_RECORDS ? left : uint32_t(CHUNK_RECORDS);
            uint32_t got = 0;
            if (!file_read(raw, chunk, records * RECORD, &got) || got != records * RECORD)
                return 0;
            for (uint32_t i = 0; i < records; ++i) {
                buffer[fill++] = chunk[i * RECORD + static_cast<uint32_t>(r)];
                if (fill == sizeof buffer) {
                    if (!write_all(out, buffer, fill))
                        return 0;
                    fill = 0;
                }
            }
            left -= records;
        }
        if (fill && !write_all(out, buffer, fill))
            return 0;
    }
    return 1;
}

}  // namespace

void ym3_log_reset(void)
{
    if (g_log.raw)
        file_close(g_log.raw);
    g_log = ym3_log_state();
    text_copy(g_log.name_template, sizeof g_log.name_template, "0000.YM");
}

int ym3_log_open(void)
{
    return g_log.raw != 0;
}

uint32_t ym3_log_frames(void)
{
    return g_log.frames;
}

const char *ym3_log_name(void)
{
    return g_log.name;
}

int ym3_log_start(void)
{
    if (g_log.raw)
        return 1;
    g_option[OPT_YM2149_LOG] = 0;
    // A raw log kept from a failed conversion holds a recording: its number is not reused.
    int named = 0;
    while (numbered_name_next(g_log.name_template)) {
        if (!text_join(g_log.raw_name, sizeof g_log.raw_name, g_log.name_template, "!"))
            break;
        if (!file_exists(g_log.raw_name)) {
            named = 1;
            break;
        }
    }
    if (named) {
        file_handle raw = file_create(g_log.raw_name);
        if (raw) {
            g_log.raw = raw;
            g_log.frames = 0;
            text_copy(g_log.name, sizeof g_log.name, g_log.name_template);
            g_option[OPT_YM2149_LOG] = 1;
            // The first frame carries register 13 as it stands, so a player starts the
            // envelope that is sounding.
            g_ay.r13_written = 1;
        }
    }
    menu_check(YM3_LOG_CHECK_ID, option_on(OPT_YM2149_LOG));
    return g_log.raw != 0;
}

void ym3_log_frame(void)
{
    if (!g_log.raw) {
        if (!option_on(OPT_YM2149_LOG) || !ym3_log_start())
            return;
    } else if (!option_on(OPT_YM2149_LOG)) {
        ym3_log_finish();
        return;
    }
    uint8_t record[RECORD];
    memcpy(record, g_ay.reg, RECORD);
    put_rotated(record + 0, 0);
    put_rotated(record + 2, 2);
    put_rotated(record + 4, 4);
    put_rotated(record + 11, 11);
    record[13] = g_ay.r13_written ? g_ay.reg[13] : 0xFF;  // 0xFF: no envelope restart
    g_ay.r13_written = 0;
    if (!write_all(g_log.raw, record, RECORD)) {
        g_option[OPT_YM2149_LOG] = 0;  // a full disc ends the log; what was written is kept
        menu_check(YM3_LOG_CHECK_ID, 0);
        return;
    }
    if (++g_log.frames == 0xFFFFFFFFu) {
        g_option[OPT_YM2149_LOG] = 0;
        menu_check(YM3_LOG_CHECK_ID, 0);
    }
}

void ym3_log_finish(void)
{
    if (!g_log.raw)
        return;
    g_option[OPT_YM2149_LOG] = 0;
    file_close(g_log.raw);
    g_log.raw = 0;
    emu_pause();
    const uint32_t frames = g_log.frames;
    if (frames == 0) {
        file_delete(g_log.raw_name);
        return;
    }
    int written = 0;
    file_handle raw = file_open(g_log.raw_name, FILE_MODE_READ);
    if (raw) {
        file_handle out = file_create(g_log.name);
        if (out) {
            written = write_interleaved(raw, out, frames);
            written = file_close(out) && written;  // a close that fails may lose the last bytes
            if (!written)
                file_delete(g_log.name);
        }
        file_close(raw);
    }
    if (written) {
        file_delete(g_log.raw_name);
        return;
    }
    char text[2 * PATH_SIZE + 64];
    text_join(text, sizeof text, "The YM3 file cannot be written: the registers are kept in ", g_log.raw_name);
    text_append(text, sizeof text, ".");
    message_box(title_line(), text);
}
