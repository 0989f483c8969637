// The disc drives A and B with their DSK and extended DSK images and the uPD765 controller
// (machine.h, media.h): opening and creating images with their track tables, the command,
// parameter, execution and result phases with the main status register, the sector commands
// straight on the image file, SEEK and the sense commands, and FORMAT TRACK, which builds the
// whole new image in a scratch file beside the old one and replaces the old one with it in one
// move.  The machine's ports, reset and shutdown and the dispatcher's drive commands call it.
#include <cstring>

#include "files.h"
#include "hostlayer.h"
#include "machine.h"
#include "media.h"
#include "options.h"
#include "text.h"

namespace {

enum {
    TRACK_ENTRIES = 200,
    BUFFER_SIZE = 5632,
    MAX_SECTORS = 29,  // the sector list entries a 256-byte Track Information Block holds
    MAX_TRACK_UNITS = 0xFF,
};
enum { PHASE_COMMAND, PHASE_PARAMETERS, PHASE_WRITE, PHASE_READ, PHASE_RESULT };

struct drive_state {
    file_handle image;
    uint8_t write_protected;
    uint8_t tracks, sides;
    uint8_t cylinder;
    uint8_t head;
    uint8_t last_id;  // index of the sector READ ID reported last, 0xFF none
    uint32_t table[TRACK_ENTRIES + 1];  // offsets in 256-byte units; the last is the end
    char path[PATH_SIZE];
};
drive_state g_drive[2];

struct controller_state {
    uint8_t phase;
    uint8_t command;
    uint8_t param[8];
    uint8_t st0, st1, st2;
    uint8_t seek_st0;
    uint8_t motor;
    uint8_t buffer[BUFFER_SIZE];
    uint32_t position, remaining;
    uint8_t track_info[256];  // of the track located last
    uint32_t track_base;      // its offset in bytes
    uint32_t track_bytes;     // its size
};
controller_state g_fdc;

// Parameter bytes by command (low 5 bits of the command byte).
const uint8_t kParameterCount[32] = {0, 0, 8, 2, 1, 8, 8, 1, 0, 8, 1, 0, 8, 5, 0, 2,
                                     0, 8, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0};

void format_finish(void);

drive_state &selected(void)
{
    return g_drive[g_fdc.param[0] & 1];
}
uint8_t unit_bits(void)
{
    return static_cast<uint8_t>(g_fdc.param[0] & 7);
}

int read_at(file_handle f, uint32_t offset, void *to, uint32_t bytes)
{
    uint32_t position = 0, done = 0;
    return file_seek(f, static_cast<int32_t>(offset), 0, &position) && file_read(f, to, bytes, &done) &&
           done == bytes;
}
int write_at(file_handle f, uint32_t offset, const void *from, uint32_t bytes)
{
    uint32_t position = 0, done = 0;
    return file_seek(f, static_cast<int32_t>(offset), 0, &position) && file_write(f, from, bytes, &done) &&
           done == bytes;
}

uint32_t sector_bytes(uint8_t n)
{
    return n < 6 ? 128u << n : 0u;
}

int entry_of(const drive_state &d, int cylinder, int head)
{
    return d.sides == 2 ? cylinder * 2 + (head & 1) : cylinder;
}

uint8_t entry_units(const drive_state &d, int entry)
{
    return static_cast<uint8_t>(d.table[entry + 1] - d.table[entry]);
}

// Reads the Disk Information Block and builds the track table; closes the image when it is of
// no known kind or holds more than 200 tracks.
int header_parse(drive_state &d)
{
    uint8_t h[256];
    if (!read_at(d.image, 0, h, sizeof h))
        return 0;
    int extended;
    if (memcmp(h, "MV - CPC", 8) == 0)
        extended = 0;
    else if (memcmp(h, "EXTENDED", 8) == 0)
        extended = 1;
    else
        return 0;
    d.tracks = h[0x30];
    d.sides = (h[0x31] & 1) ? 1 : 2;
    int entries = d.tracks * d.sides;
    if (entries > TRACK_ENTRIES)
        return 0;
    uint32_t offset = 1;
    for (int k = 0; k <= TRACK_ENTRIES; ++k) {
        d.table[k] = offset;
        if (k < entries)
            offset += extended ? h[0x34 + k] : h[0x33];
    }
    d.last_id = 0xFF;
    return 1;
}

void drive_close(drive_state &d)
{
    if (d.image)
        file_close_any(d.image);
    d.image = 0;
    d.write_protected = 0;
    d.tracks = 0;
}

// ---- Locating tracks and sectors ---------------------------------------------------------------

int track_locate(void)
{
    drive_state &d = selected();
    g_fdc.st1 = g_fdc.st2 = 0;
    if (!d.image || !g_fdc.motor) {
        g_fdc.st0 = static_cast<uint8_t>(0xD8 | unit_bits());
        return 0;
    }
    g_fdc.st0 = static_cast<uint8_t>(0x80 | unit_bits());
    g_fdc.st1 = 0x01;
    if (d.cylinder >= d.tracks)
        return 0;
    int entry = entry_of(d, d.cylinder, d.sides == 2 ? g_fdc.param[2] : 0);
    uint8_t units = entry_units(d, entry);
    if (units < 1)
        return 0;
    g_fdc.track_base = d.table[entry] * 256;
    g_fdc.track_bytes = units * 256u;
    return read_at(d.image, g_fdc.track_base, g_fdc.track_info, sizeof g_fdc.track_info);
}

int sector_count(void)
{
    return g_fdc.track_info[0x15] < MAX_SECTORS ? g_fdc.track_info[0x15] : static_cast<int>(MAX_SECTORS);
}

// The sector of the parameters' C, H, R and N (bytes 1 to 4): its data's offset in the image.
int sector_locate(uint32_t *offset)
{
    if (!track_locate())
        return 0;
    g_fdc.st1 = 0x04;
    const uint8_t *list = g_fdc.track_info + 0x18;
    uint32_t at = 0;
    for (int i = 0; i < sector_count(); ++i, list += 8) {
        if (memcmp(list, g_fdc.param + 1, 4) != 0) {
            at += sector_bytes(list[3]);
            continue;
        }
        if (g_fdc.track_info[0x14] >= 6)
            at = 0;
        uint32_t bytes = sector_bytes(g_fdc.param[4]);
        if (!bytes || 256 + at + bytes > g_fdc.track_bytes)
            return 0;  // no such size, or the sector would pass the track's end
        g_fdc.st1 = static_cast<uint8_t>(list[4] & 0x7F);
        g_fdc.st2 = list[5];
        *offset = g_fdc.track_base + 256 + at;
        return 1;
    }
    return 0;
}

// ---- Phases ------------------------------------------------------------------------------------

void controller_reset(void)
{
    g_fdc.phase = PHASE_COMMAND;
    g_fdc.position = 0;
    g_fdc.remaining = 1;
}

void result_bytes(const uint8_t *bytes, uint32_t count)
{
    memcpy(g_fdc.buffer, bytes, count);
    g_fdc.position = 0;
    g_fdc.remaining = count;
    g_fdc.phase = PHASE_RESULT;
}

// The 7-byte result: the prepared status, or success with the sector's status; a transfer
// that ended at EOT reports the end of the cylinder.
void result_seven(int ok, int at_eot)
{
    uint8_t r[7] = {g_fdc.st0, g_fdc.st1, g_fdc.st2, g_fdc.param[1], g_fdc.param[2], g_fdc.param[3],
                    g_fdc.param[4]};
    if (ok) {
        r[0] = unit_bits();
        if (at_eot) {
            r[0] |= 0x40;
            r[1] = 0x80;
            r[2] = 0;
        }
    }
    result_bytes(r, sizeof r);
}

void read_data(uint8_t eot)
{
    uint32_t used = 0;
    uint8_t first = g_fdc.param[3];
    if (eot < first) {
        g_fdc.st0 = static_cast<uint8_t>(0x80 | unit_bits());
        g_fdc.st1 = 0x04;
        return result_seven(0, 0);
    }
    for (unsigned r = first; r <= eot; ++r) {
        g_fdc.param[3] = static_cast<uint8_t>(r);
        uint32_t bytes = sector_bytes(g_fdc.param[4]);
        if (used && used + bytes > BUFFER_SIZE) {
            g_fdc.param[3] = static_cast<uint8_t>(r - 1);
            break;
        }
        uint32_t offset = 0;
        if (!sector_locate(&offset))
            return result_seven(0, 0);
        if (bytes > BUFFER_SIZE || !read_at(selected().image, offset, g_fdc.buffer + used, bytes)) {
            g_fdc.st0 = static_cast<uint8_t>(0x40 | unit_bits());  // the image ends early
            g_fdc.st1 = 0x04;
            g_fdc.st2 = 0;
            return result_seven(0, 0);
        }
        used += bytes;
    }
    g_fdc.position = 0;
    g_fdc.remaining = used;
    g_fdc.phase = PHASE_READ;
}

void write_start(void)
{
    g_fdc.st0 = static_cast<uint8_t>(0x80 | unit_bits());
    g_fdc.st1 = 0x02;
    g_fdc.st2 = 0;
    if (selected().write_protected)
        return result_seven(0, 0);
    uint8_t r = g_fdc.param[3], eot = g_fdc.param[5];
    uint32_t bytes = sector_bytes(g_fdc.param[4]);
    uint32_t total = (eot >= r) ? (eot - r + 1u) * bytes : 0;
    if (eot < r || !bytes || total >= BUFFER_SIZE) {
        g_fdc.st1 = 0x04;
        return result_seven(0, 0);
    }
    g_fdc.position = 0;
    g_fdc.remaining = total;
    g_fdc.phase = PHASE_WRITE;
}

void write_finish(void)
{
    uint32_t bytes = sector_bytes(g_fdc.param[4]), used = 0;
    uint8_t first = g_fdc.param[3], eot = g_fdc.param[5];
    for (unsigned r = first; r <= eot; ++r, used += bytes) {
        g_fdc.param[3] = static_cast<uint8_t>(r);
        uint32_t offset = 0;
        if (!sector_locate(&offset))
            return result_seven(0, 0);
        if (!write_at(selected().image, offset, g_fdc.buffer + used, bytes)) {
            g_fdc.st0 = static_cast<uint8_t>(0x40 | unit_bits());
            g_fdc.st1 = 0x02;
            return result_seven(0, 0);
        }
    }
    result_seven(1, 1);
}

void read_id(void)
{
    drive_state &d = selected();
    g_fdc.param[1] = d.cylinder;
    g_fdc.param[2] = static_cast<uint8_t>((g_fdc.param[0] >> 2) & 1);  // the head of the drive select
    if (!track_locate() || sector_count() == 0)
        return result_seven(0, 0);
    int next = (d.last_id == 0xFF || d.last_id + 1 >= sector_count()) ? 0 : d.last_id + 1;
    d.last_id = static_cast<uint8_t>(next);
    const uint8_t *entry = g_fdc.track_info + 0x18 + next * 8;
    memcpy(g_fdc.param + 1, entry, 4);
    g_fdc.st1 = static_cast<uint8_t>(entry[4] & 0x7F);
    g_fdc.st2 = entry[5];
    result_seven(1, 0);
}

// ---- FORMAT TRACK and the image rewrite ----------------------------------------------------------

void format_start(void)
{
    drive_state &d = selected();
    g_fdc.st0 = static_cast<uint8_t>(0x80 | unit_bits());
    g_fdc.st1 = 0x02;
    g_fdc.st2 = 0;
    if (d.write_protected)
        return result_seven(0, 0);
    if (!d.image || !g_fdc.motor || d.cylinder >= 100) {
        g_fdc.st0 = static_cast<uint8_t>(0xD8 | unit_bits());
        return result_seven(0, 0);
    }
    uint8_t sectors = g_fdc.param[2];
    if (sectors > MAX_SECTORS)
        return result_seven(0, 0);
    g_fdc.position = 0;
    g_fdc.remaining = sectors * 4u;
    g_fdc.phase = PHASE_WRITE;
    if (!g_fdc.remaining) {
        g_fdc.phase = PHASE_RESULT;
        format_finish();
    }
}

// Why a format left the image as it was: read-only, no scratch file, the scratch file not
// written whole, the move over the image refused.
const char *const kNotFormatted[] = {
    " was not formatted: the file is read-only. It is left as it was.",
    " was not formatted: no new file could be made beside it. It is left as it was.",
    " was not formatted: its new content could not be written beside it (the drive may be full). It is "
    "left as it was.",
    " was not formatted: it could not be replaced (another program may hold it open). It is left as it "
    "was.",
};

int copy_range(file_handle from, uint32_t offset, uint32_t bytes, file_replacement *to)
{
    static uint8_t chunk[0x4000];
    while (bytes) {
        uint32_t n = bytes < sizeof chunk ? bytes : static_cast<uint32_t>(sizeof chunk);
        if (!read_at(from, offset, chunk, n) || !replace_write(to, chunk, n))
            return 0;
        offset += n;
        bytes -= n;
    }
    return 1;
}

int write_fill(file_replacement *to, uint8_t value, uint32_t bytes)
{
    uint8_t chunk[256];
    memset(chunk, value, sizeof chunk);
    while (bytes) {
        uint32_t n = bytes < sizeof chunk ? bytes : static_cast<uint32_t>(sizeof chunk);
        if (!replace_write(to, chunk, n))
            return 0;
        bytes -= n;
    }
    return 1;
}

// Opens the drive's image again after its file was replaced (or not); the drive is empty
// when that fails.
int image_reopen(drive_state &d)
{
    d.image = file_open(d.path, FILE_MODE_READ_WRITE);
    if (d.image && header_parse(d))
        return 1;
    drive_close(d);
    return 0;
}

void format_finish(void)
{
    drive_state &d = selected();
    const uint8_t n = g_fdc.param[1], sectors = g_fdc.param[2], gap = g_fdc.param[3], filler = g_fdc.param[4];
    const int entry = entry_of(d, d.cylinder, (g_fdc.param[0] >> 2) & 1);

    // The new track: its Track Information Block and its sector area.
    uint8_t info[256] = {0};
    uint32_t area = 0;
    uint8_t units = 0;
    if (sectors && n < 6) {
        memcpy(info, "Track-Info\r\n", 12);
        info[0x10] = d.cylinder;
        info[0x11] = static_cast<uint8_t>((g_fdc.param[0] >> 2) & 1);
        info[0x14] = n;
        info[0x15] = sectors;
        info[0x16] = gap;
        info[0x17] = filler;
        for (int i = 0; i < sectors; ++i) {
            uint8_t *e = info + 0x18 + i * 8;
            memcpy(e, g_fdc.buffer + i * 4, 4);
            uint32_t bytes = sector_bytes(e[3]);
            e[6] = static_cast<uint8_t>(bytes);
            e[7] = static_cast<uint8_t>(bytes >> 8);
            area += bytes;
        }
        uint32_t total_units = 1 + (area + 255) / 256;
        if (total_units > MAX_TRACK_UNITS)
            return result_seven(0, 0);  // its size would not fit the header's byte
        units = static_cast<uint8_t>(total_units);
    }

    // Sizes of every entry after the format.
    uint8_t sizes[TRACK_ENTRIES] = {0};
    for (int k = 0; k < TRACK_ENTRIES; ++k)
        sizes[k] = entry_units(d, k);
    sizes[entry] = units;
    int used = 0;
    for (int k = 0; k < TRACK_ENTRIES; ++k) {
        if (sizes[k])
            used = k + 1;
    }

    uint8_t h[256] = {0};
    char top[64];
    text_join(top, sizeof top, "MV - CPC Disk-File\r\n", title_line());
    text_append(top, sizeof top, "\r\n\x1A");
    memcpy(h, top, strlen(top));
    h[0x31] = d.sides;
    int tracks = d.sides == 2 ? (used + 1) / 2 : used;
    h[0x30] = static_cast<uint8_t>(tracks);
    int entries = tracks * d.sides;
    int equal = 1;
    for (int k = 1; k < entries; ++k)
        equal = equal && sizes[k] == sizes[0];
    if (equal) {
        h[0x33] = entries ? sizes[0] : 0;
    } else {
        memcpy(h, "EXTENDED", 8);
        memcpy(h + 0x34, sizes, TRACK_ENTRIES);
    }

    // The whole new image goes to a scratch file beside the old one, which it replaces in one
    // move only once all of it is written: on any failure the old image stays whole.
    file_replacement out;
    const int begun = replace_begin(&out, d.path);
    if (begun != REPLACE_OPEN) {
        replace_failure_box("The disc image ", d.path,
                            begun == REPLACE_READ_ONLY ? kNotFormatted[0] : kNotFormatted[1]);
        return result_seven(0, 0);
    }
    int ok = replace_write(&out, h, sizeof h) && copy_range(d.image, 256, (d.table[entry] - 1) * 256, &out);
    if (ok && units)
        ok = replace_write(&out, info, sizeof info) && write_fill(&out, filler, (units - 1) * 256u);
    ok = ok &&
         copy_range(d.image, d.table[entry + 1] * 256, (d.table[TRACK_ENTRIES] - d.table[entry + 1]) * 256, &out);
    // The image is closed for the move (an open file cannot be replaced), then opened again:
    // the new one, or the old one when it was not replaced.
    file_close_any(d.image);
    d.image = 0;
    const int replaced = replace_finish(&out, ok);
    if (replaced != REPLACE_DONE) {
        if (replaced == REPLACE_NOT_MOVED)
            file_delete(out.scratch);  // the drive goes on with the old image
        replace_failure_box("The disc image ", d.path,
                            replaced == REPLACE_NOT_WRITTEN ? kNotFormatted[2] : kNotFormatted[3]);
        g_fdc.st0 = static_cast<uint8_t>(0x40 | unit_bits());
        image_reopen(d);
        return result_seven(0, 0);
    }
    if (!image_reopen(d))
        return result_seven(0, 0);
    result_seven(1, 0);
}

void seek(uint8_t cylinder)
{
    drive_state &d = selected();
    d.cylinder = cylinder;
    g_fdc.seek_st0 = static_cast<uint8_t>(((g_fdc.motor && d.image) ? 0x20 : 0xD8) | unit_bits());
    controller_reset();
}

void execute(void)
{
    const uint8_t c = g_fdc.command & 0x1F;
    switch (c) {
    case 6:
    case 12:
        return read_data(g_fdc.param[5]);
    case 2:
        g_fdc.param[5] = static_cast<uint8_t>(g_fdc.param[5] + g_fdc.param[3] - 1);
        return read_data(g_fdc.param[5]);
    case 5:
    case 9:
        return write_start();
    case 10:
        return read_id();
    case 13:
        return format_start();
    case 15:
        return seek(g_fdc.param[1]);
    case 7:
        return seek(0);
    case 3:
        return controller_reset();
    case 8: {
        uint8_t r[2] = {g_fdc.seek_st0, g_drive[g_fdc.seek_st0 & 1].cylinder};
        return result_bytes(r, 2);
    }
    case 4: {
        drive_state &d = selected();
        uint8_t st3 = unit_bits();
        if (d.write_protected)
            st3 |= 0x40;
        if (d.image)
            st3 |= 0x20;
        if (d.cylinder == 0)
            st3 |= 0x10;
        if (st3 & 0x04)
            st3 |= 0x08;
        return result_bytes(&st3, 1);
    }
    default: {
        uint8_t invalid = 0x80;
        return result_bytes(&invalid, 1);
    }
    }
}

int image_open(int drive, const char *argument, int create)
{
    drive_state &d = g_drive[drive & 1];
    drive_close(d);
    char path[PATH_SIZE];
    if (!media_path(path, sizeof path, argument, TEXT_DISC_PATH, ".DSK"))
        return 0;
    if (create && !file_exists(path)) {
        // A blank image of no tracks, which the CPC can format.
        uint8_t h[256] = {0};
        char top[64];
        text_join(top, sizeof top, "MV - CPC Disk-File\r\n", title_line());
        text_append(top, sizeof top, "\r\n\x1A");
        memcpy(h, top, strlen(top));
        h[0x31] = 1;
        file_handle f = file_create(path);
        uint32_t done = 0;
        if (f)
            file_write(f, h, sizeof h, &done);
        file_close(f);
    }
    d.image = file_open(path, FILE_MODE_READ_WRITE);
    if (!d.image) {
        d.write_protected = 1;
        d.image = file_open_any(path, FILE_MODE_READ);
    }
    if (!d.image || !header_parse(d)) {
        drive_close(d);
        return 0;
    }
    text_copy(d.path, sizeof d.path, path);
    text_copy(option_text(TEXT_DISC_PATH), option_text_size(TEXT_DISC_PATH), path);
    return 1;
}

}  // namespace

int disc_open(int drive, const char *argument)
{
    return image_open(drive, argument, 0);
}

int disc_insert(int drive, const char *argument)
{
    return image_open(drive, argument, 1);
}

void disc_eject(int drive)
{
    drive_close(g_drive[drive & 1]);
}

drive_info disc_info(int drive)
{
    const drive_state &d = g_drive[drive & 1];
    return {d.image != 0, d.write_protected, d.tracks, d.sides, d.cylinder};
}

uint8_t upd765_status(void)
{
    static const uint8_t kStatus[5] = {0x80, 0x90, 0xB0, 0xF0, 0xD0};
    return kStatus[g_fdc.phase];
}

void upd765_data_write(uint8_t value)
{
    if (g_fdc.phase == PHASE_READ || g_fdc.phase == PHASE_RESULT)
        return;
    if (g_fdc.position < BUFFER_SIZE)
        g_fdc.buffer[g_fdc.position++] = value;
    if (--g_fdc.remaining)
        return;
    switch (g_fdc.phase) {
    case PHASE_COMMAND:
        g_fdc.command = value;
        g_fdc.phase = PHASE_PARAMETERS;
        g_fdc.position = 0;
        g_fdc.remaining = kParameterCount[value & 0x1F];
        memset(g_fdc.param, 0, sizeof g_fdc.param);
        if (!g_fdc.remaining)
            execute();
        break;
    case PHASE_PARAMETERS:
        memcpy(g_fdc.param, g_fdc.buffer, sizeof g_fdc.param);
        execute();
        break;
    default:  // the CPU's data for a write or a format is in
        g_fdc.phase = PHASE_RESULT;
        if ((g_fdc.command & 0x1F) == 13)
            format_finish();
        else
            write_finish();
        break;
    }
}

uint8_t upd765_data_read(void)
{
    if (g_fdc.phase != PHASE_READ && g_fdc.phase != PHASE_RESULT)
        return 0xFF;
    uint8_t value = g_fdc.position < BUFFER_SIZE ? g_fdc.buffer[g_fdc.position++] : 0xFF;
    if (g_fdc.remaining && --g_fdc.remaining)
        return value;
    if (g_fdc.phase == PHASE_READ)
        result_seven(1, g_fdc.param[3] == g_fdc.param[5]);
    else
        controller_reset();
    return value;
}

void upd765_motor(uint8_t value)
{
    g_fdc.motor = value & 1;
}

void upd765_reset(void)
{
    controller_reset();
}

// The machine's names of the same.
uint8_t fdc_read(int data_register)
{
    return data_register ? upd765_data_read() : upd765_status();
}
void fdc_write(int, uint8_t value)
{
    upd765_data_write(value);
}
void fdc_motor(uint8_t value)
{
    upd765_motor(value);
}
void fdc_reset(void)
{
    upd765_reset();
}
int drive_offer(const char *path)
{
    return disc_open(0, path);
}
int drive_loaded(int drive)
{
    return g_drive[drive & 1].image != 0;
}
void drives_close(void)
{
    disc_eject(0);
    disc_eject(1);
}
