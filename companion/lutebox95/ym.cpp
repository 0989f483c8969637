// The player's loader (player.h): YM2 and YM3 (with or without the loop word), YM5 in
// streams or in 16-byte records, and LHA archives whose first member is run out by the
// external archiver into a fresh folder of the temp folder (or, without one, of the current
// folder) and loaded from there; the copy and the folder are removed again, and no file
// that the player did not make is ever deleted or overwritten.  Every size of a file is
// checked against the bytes it has before anything is allocated or read.  Called by the
// player's start, its Load file and drop commands; reaches files through the file layer and
// the archiver through the process seam.
#include <cstring>

#include "files.h"
#include "hostlayer.h"
#include "options.h"
#include "player.h"
#include "text.h"

ym_song g_song;

namespace {

enum { RECORDS_PER_READ = 256, LHA_HEADER_MAX = 22 + 255 };

const player_seams kNoSeams = {};
const player_seams *g_seams = &kNoSeams;

enum load_result { LOAD_OK, LOAD_NOT_FOUND, LOAD_UNKNOWN, LOAD_UNREADABLE, LOAD_NO_MEMORY };
const char *const kMessages[] = {nullptr, "File not found.", "Unknown file type.", "File cannot be read.",
                                 "Not enough memory."};

struct reader {
    file_handle file;
    uint32_t size;
    uint32_t position;
};

int read_exact(reader &r, void *buffer, uint32_t count)
{
    if (count > r.size - r.position)
        return 0;
    uint32_t done = 0;
    if (!file_read(r.file, buffer, count, &done) || done != count)
        return 0;
    r.position += count;
    return 1;
}

int skip(reader &r, uint32_t count)
{
    if (count > r.size - r.position)
        return 0;
    uint32_t at = 0;
    if (!file_seek(r.file, static_cast<int32_t>(r.position + count), 0, &at))
        return 0;
    r.position += count;
    return 1;
}

uint32_t be(const uint8_t *p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

// A NUL-ended text: the first 255 characters are kept, the rest read on to the NUL.
int read_text(reader &r, char *out)
{
    size_t kept = 0;
    for (;;) {
        uint8_t c;
        if (!read_exact(r, &c, 1))
            return 0;
        if (c == 0)
            break;
        if (kept < YM_TEXT_SIZE - 1)
            out[kept++] = static_cast<char>(c);
    }
    out[kept] = 0;
    return 1;
}

uint32_t clock_bounded(uint64_t units)
{
    if (units < YM_CLOCK_MIN)
        return YM_CLOCK_MIN;
    return units > YM_CLOCK_MAX ? static_cast<uint32_t>(YM_CLOCK_MAX) : static_cast<uint32_t>(units);
}

// Frame data of frames frames (checked against the bytes left): streams or 16-byte records.
load_result read_frames(reader &r, uint32_t frames, int interleaved)
{
    const uint64_t need = static_cast<uint64_t>(frames) * (interleaved ? 14 : 16);
    if (frames == 0 || need > r.size - r.position)
        return LOAD_UNREADABLE;
    const uint64_t paragraphs = (static_cast<uint64_t>(frames) + 15) / 16 * 14;  // 16 frames of 14 bytes each
    g_song.data = static_cast<uint8_t *>(mem_block_alloc(static_cast<uint32_t>(paragraphs)));
    if (!g_song.data)
        return LOAD_NO_MEMORY;
    g_song.frames = frames;
    g_song.interleaved = interleaved;
    if (interleaved)
        return read_exact(r, g_song.data, frames * 14) ? LOAD_OK : LOAD_UNREADABLE;
    static uint8_t records[RECORDS_PER_READ * 16];
    for (uint32_t done = 0; done < frames;) {
        uint32_t n = frames - done < RECORDS_PER_READ ? frames - done : static_cast<uint32_t>(RECORDS_PER_READ);
        if (!read_exact(r, records, n * 16))
            return LOAD_UNREADABLE;
        for (uint32_t i = 0; i < n; ++i)
            memcpy(g_song.data + static_cast<size_t>(done + i) * 14, records + i * 16, 14);
        done += n;
    }
    return LOAD_OK;
}

load_result load_ym5(reader &r)
{
    uint8_t h[22];
    if (!read_exact(r, h, sizeof h))
        return LOAD_UNREADABLE;
    const uint32_t frames = be(h, 4);
    const uint32_t attributes = be(h + 4, 4);
    const uint32_t drums = be(h + 8, 2);
    const uint32_t clock_hz = be(h + 10, 4);
    const uint32_t rate = be(h + 14, 2);
    const uint32_t loop = be(h + 16, 4);
    const uint32_t extra = be(h + 20, 2);
    if (!skip(r, extra))
        return LOAD_UNREADABLE;
    for (uint32_t i = 0; i < drums; ++i) {
        uint8_t size[4];
        if (!read_exact(r, size, 4) || !skip(r, be(size, 4)))
            return LOAD_UNREADABLE;
    }
    if (!read_text(r, g_song.name) || !read_text(r, g_song.author) || !read_text(r, g_song.comment))
        return LOAD_UNREADABLE;
    load_result result = read_frames(r, frames, attributes & 1);
    if (result != LOAD_OK)
        return result;
    g_song.loop_frame = loop < frames ? loop : 0;
    g_play.clock = clock_bounded(clock_hz / 10000);
    g_play.rate = static_cast<uint16_t>(rate ? rate : 1);
    return LOAD_OK;
}

load_result load_ym23(reader &r)
{
    const uint32_t frames = r.size / 14;  // the 4-byte signature counts in, as it always has
    load_result result = read_frames(r, frames, 1);
    if (result != LOAD_OK)
        return result;
    uint8_t loop[4];
    if (r.size - r.position >= 4 && read_exact(r, loop, 4)) {
        uint32_t v = static_cast<uint32_t>(loop[0] | loop[1] << 8 | loop[2] << 16) | static_cast<uint32_t>(loop[3]) << 24;
        g_song.loop_frame = v < frames ? v : 0;
    }
    return LOAD_OK;
}

int is_refused_char(unsigned char c)
{
    return c < 0x20 || c == 0x7F || strchr("\"<>|?*", c) != nullptr;
}

// Appends an argument, quoted by the C run-time's rules when it holds a blank (backslashes
// before the closing quote doubled); arguments never hold quotes.
int append_argument(char *out, size_t size, const char *argument)
{
    if (!text_append(out, size, " "))
        return 0;
    if (!strchr(argument, ' ') && !strchr(argument, '\t') && argument[0])
        return text_append(out, size, argument);
    if (!text_append(out, size, "\"") || !text_append(out, size, argument))
        return 0;
    size_t trailing = 0;
    for (size_t n = strlen(argument); n > trailing && argument[n - trailing - 1] == '\\';)
        ++trailing;
    for (size_t i = 0; i < trailing; ++i) {
        if (!text_append(out, size, "\\"))
            return 0;
    }
    return text_append(out, size, "\"");
}

// The short form of a path, or the path itself when there is none.
void short_or_long(const char *path, char *out, size_t size)
{
    if (g_seams->short_path) {
        uint32_t n = g_seams->short_path(path, out, static_cast<uint32_t>(size));
        if (n > 0 && n < size)
            return;
    }
    text_copy(out, size, path);
}

load_result load_file(const char *path, int may_retry, int may_be_archive);

// The fresh folder the archiver extracts into: the temp folder (the current folder when there
// is none) followed by "LUTE" and four hexadecimal digits; made only where nothing of that
// name exists, so two players, or a file of the member's name, never meet.  out gets the
// folder without and with its final backslash.
int extraction_folder_make(char *out, size_t size, char *slashed, size_t slashed_size)
{
    char base[PATH_SIZE];
    if (!g_seams->make_folder || !g_seams->remove_folder)
        return 0;
    if (temp_folder()[0] ? !text_copy(base, sizeof base, temp_folder()) : !dir_get_current(base, sizeof base))
        return 0;
    for (unsigned n = 0; n < 0x10000; ++n) {
        char digits[5];
        hex_format_word(digits, static_cast<uint16_t>(n));
        if (!text_join(out, size, base, "LUTE") || !text_append(out, size, digits) ||
            !text_join(slashed, slashed_size, out, "\\"))
            return 0;
        if (file_exists(out))
            continue;
        if (g_seams->make_folder(out))
            return 1;
        if (!file_exists(out))
            return 0;  // no folder can be made there (another player's came first: the next)
    }
    return 0;
}

load_result load_archive(reader &r, const char *archive_path)
{
    uint8_t h[LHA_HEADER_MAX];
    uint32_t at = 0;
    if (!file_seek(r.file, 0, 0, &at))
        return LOAD_UNREADABLE;
    r.position = 0;
    if (!read_exact(r, h, 22))
        return LOAD_UNREADABLE;
    if (h[2] != '-' || h[6] != '-' || h[20] > 1)
        return LOAD_UNKNOWN;
    char stored[256];
    if (!read_exact(r, stored, h[21]))
        return LOAD_UNREADABLE;
    stored[h[21]] = 0;
    file_close(r.file);
    r.file = 0;
    char command[3 * PATH_SIZE + 16], target[PATH_SIZE], name[PATH_SIZE], folder[PATH_SIZE],
        slashed[PATH_SIZE];
    if (!lha_member_name(stored, name, sizeof name) ||
        !extraction_folder_make(folder, sizeof folder, slashed, sizeof slashed))
        return LOAD_UNREADABLE;
    load_result result = LOAD_UNREADABLE;
    target[0] = 0;
    if (lha_command_line(archive_path, stored, slashed, command, sizeof command, target, sizeof target) &&
        program_run_wait(command) == 0) {
        g_song.extracted = 1;
        text_copy(g_song.extracted_path, sizeof g_song.extracted_path, target);
        result = load_file(target, 0, 0);
        if (result == LOAD_NOT_FOUND)
            result = LOAD_UNREADABLE;  // the archiver said it worked, but left nothing
        g_song.extracted = 0;
        g_song.extracted_path[0] = 0;
    }
    // The copy (also what a failed run left) is the player's own, in its own folder; the
    // folder goes when it is empty again.
    if (target[0] && strncmp(target, slashed, strlen(slashed)) == 0)
        file_delete(target);
    g_seams->remove_folder(folder);
    return result;
}

load_result load_file(const char *path, int may_retry, int may_be_archive)
{
    reader r = {};
    char tried[PATH_SIZE];
    if (!text_copy(tried, sizeof tried, path))
        return LOAD_NOT_FOUND;
    r.file = file_open(tried, FILE_MODE_READ);
    if (!r.file && may_retry && text_append(tried, sizeof tried, ".YM")) {
        r.file = file_open(tried, FILE_MODE_READ);
        if (r.file)
            text_copy(g_song.path, sizeof g_song.path, tried);
    }
    if (!r.file)
        return LOAD_NOT_FOUND;
    load_result result = LOAD_UNREADABLE;
    uint32_t size = 0, at = 0;
    uint8_t sig[12];
    if (file_seek(r.file, 0, 2, &size) && file_seek(r.file, 0, 0, &at)) {
        r.size = size;
        if (!read_exact(r, sig, sizeof sig)) {
            result = LOAD_UNREADABLE;
        } else if (sig[3] == 'l' && sig[4] == 'h') {
            result = may_be_archive ? load_archive(r, tried) : LOAD_UNKNOWN;
        } else if (sig[0] != 'Y' || sig[1] != 'M' || (sig[2] != '2' && sig[2] != '3' && sig[2] != '5')) {
            result = LOAD_UNKNOWN;
        } else if (sig[2] == '5') {
            result = load_ym5(r);
        } else {
            r.position = 4;
            uint32_t back = 0;
            result = file_seek(r.file, 4, 0, &back) ? load_ym23(r) : LOAD_UNREADABLE;
        }
    }
    if (r.file)
        file_close(r.file);
    return result;
}

}  // namespace

void player_use_seams(const player_seams *seams)
{
    g_seams = seams ? seams : &kNoSeams;
}

int64_t program_run_wait(const char *command_line)
{
    uint32_t code = 0;
    if (!g_seams->run_wait || !g_seams->run_wait(command_line, &code))
        return -1;
    return code;
}

int lha_member_name(const char *stored, char *out, size_t size)
{
    const char *base = stored;
    for (const char *p = stored; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':')
            base = p + 1;
    }
    if (!base[0] || base[0] == '-')
        return 0;
    int dots_only = 1;
    for (const char *p = base; *p; ++p) {
        if (is_refused_char(static_cast<unsigned char>(*p)))
            return 0;
        if (*p != '.')
            dots_only = 0;
    }
    if (dots_only)
        return 0;
    return text_copy(out, size, base);
}

int lha_command_line(const char *archive, const char *member, const char *folder, char *out, size_t size,
                     char *target, size_t target_size)
{
    char name[PATH_SIZE], archive_arg[PATH_SIZE], temp_arg[PATH_SIZE];
    target[0] = 0;
    if (!lha_member_name(member, name, sizeof name) || !text_join(target, target_size, folder, name))
        return 0;
    short_or_long(archive, archive_arg, sizeof archive_arg);
    short_or_long(folder, temp_arg, sizeof temp_arg);
    out[0] = 0;
    return text_copy(out, size, "LHA E") && append_argument(out, size, archive_arg) &&
           append_argument(out, size, temp_arg) && append_argument(out, size, name);
}

uint8_t ym_register(uint32_t frame, int reg)
{
    if (!g_song.data || frame >= g_song.frames)
        return 0;
    if (g_song.interleaved)
        return g_song.data[static_cast<size_t>(reg) * g_song.frames + frame];
    return g_song.data[static_cast<size_t>(frame) * 14 + static_cast<size_t>(reg)];
}

void ym_unload(void)
{
    if (g_song.data)
        mem_block_free(g_song.data);
    if (g_song.extracted && g_song.extracted_path[0])
        file_delete(g_song.extracted_path);
    char path[sizeof g_song.path];
    memcpy(path, g_song.path, sizeof path);
    memset(&g_song, 0, sizeof g_song);
    memcpy(g_song.path, path, sizeof path);  // the current file stays for the selector
}

int ym_load(void)
{
    emu_pause();
    char path[PATH_SIZE];
    if (!text_copy(path, sizeof path, argument_line()))
        path[0] = 0;
    ym_unload();
    text_copy(g_song.path, sizeof g_song.path, path);
    load_result result = load_file(path, 1, 1);
    if (result != LOAD_OK) {
        ym_unload();
        message_box(title_line(), kMessages[result]);
        return 0;
    }
    g_play.position = 0;
    g_play.phase = 0;
    g_play.paused = 0;
    g_play.ticker = 0xFFFFFFFFu;  // the display starts the ticker at the file's name
    return 1;
}
