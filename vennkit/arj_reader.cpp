/* arj_reader.cpp - the ARJ archive reader over any stream_table: finding the main header
 * (also behind a self-extractor stub), reading headers with their CRC and bounds checks, the
 * member stream (stored members read straight, methods 1 to 4 through the decoders of
 * arj_decode.cpp, each checked against the member's CRC-32) and the member listing.  The
 * archive stream has one position, shared by the listing and the member stream; both put it
 * back at the first member when they end.  Format errors are printed through the archive's
 * printf routine as a newline, the message and a newline.
 * Called by the ARJ file system (fs_arj.cpp).  Calls no platform. */
#include "arj_reader.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* ---- CRC-32 ---------------------------------------------------------------------------------- */

static uint32_t crc_table[256];
static int crc_ready;

void arj_make_crc_table(void)
{
    if (crc_ready)
        return;
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        crc_table[i] = c;
    }
    crc_ready = 1;
}

uint32_t arj_crc32(uint32_t crc, const void* bytes, size_t n)
{
    arj_make_crc_table();
    const uint8_t* p = (const uint8_t*)bytes;
    crc = ~crc;
    while (n--)
        crc = crc_table[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

/* ---- stream helpers -------------------------------------------------------------------------- */

static int64_t tell(arj_archive* a)
{
    return a->pos;
}

/* Moves the reader's position: within the bytes the buffer holds (or just past them) nothing is
 * asked of the stream; anywhere else the stream is sought there, and a seek the stream refuses
 * leaves the position as it was.  The buffer keeps its bytes either way. */
static int seek_to(arj_archive* a, int64_t pos)
{
    if (pos < 0 || !a->table.seek)
        return -1;
    if (pos >= a->inbuf_pos && pos <= a->inbuf_pos + (int64_t)a->inbuf_len) {
        a->pos = pos;
        return 0;
    }
    if (a->table.seek(a->table.opaque, a->handle, (uint64_t)pos, FS_SEEK_SET) != 0) {
        a->stream_pos = -1;
        return -1;
    }
    a->pos = a->stream_pos = pos;
    return 0;
}

/* Back to a place the reader has read from before (a header or a member's data), which the
 * stream is known to have: the stream is sought only when a read needs it. */
static void seek_known(arj_archive* a, int64_t pos)
{
    a->pos = pos;
}

/* One read of the stream at the reader's position into the buffer: the bytes it holds now.
 * After a seek a refill reads ARJ_INBUF_FIRST bytes (a header is all a walk over the members
 * needs), and each further refill in a row twice as much, up to the whole buffer. */
static size_t refill(arj_archive* a)
{
    if (!a->table.read)
        return 0;
    if (a->stream_pos != a->pos) {
        if (!a->table.seek ||
            a->table.seek(a->table.opaque, a->handle, (uint64_t)a->pos, FS_SEEK_SET) != 0) {
            a->stream_pos = -1;
            return 0;
        }
        a->stream_pos = a->pos;
        a->sequential = 0;
    }
    unsigned long want = ARJ_INBUF_FIRST << a->sequential;
    if (want >= ARJ_INBUF_SIZE)
        want = ARJ_INBUF_SIZE;
    else
        a->sequential++;
    unsigned long got = a->table.read(a->table.opaque, a->handle, a->inbuf, want);
    if (got > want)
        got = 0;
    a->inbuf_pos = a->pos;
    a->inbuf_len = got;
    a->stream_pos = a->pos + (int64_t)got;
    return got;
}

size_t arj_read(arj_archive* a, void* buffer, size_t n)
{
    size_t done = 0;
    while (done < n) {
        int64_t at = a->pos - a->inbuf_pos;
        if (at < 0 || at >= (int64_t)a->inbuf_len) {
            if (!refill(a))
                break;
            at = 0;
        }
        size_t take = a->inbuf_len - (size_t)at;
        if (take > n - done)
            take = n - done;
        memcpy((char*)buffer + done, a->inbuf + at, take);
        done += take;
        a->pos += (int64_t)take;
    }
    return done;
}

static size_t read_bytes(arj_archive* a, void* buffer, size_t n)
{
    return arj_read(a, buffer, n);
}

static unsigned get16(const uint8_t* p) { return (unsigned)p[0] | (unsigned)p[1] << 8; }
static uint32_t get32(const uint8_t* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static void message(arj_archive* a, const char* text, const char* arg)
{
    if (!a->print)
        return;
    char line[FS_PATH_MAX + 64];
    size_t n = 0;
    for (const char* p = text; *p && n < sizeof line - 1; p++) {
        if (p[0] == '%' && p[1] == 's' && arg) {
            for (const char* q = arg; *q && n < sizeof line - 1; q++)
                line[n++] = *q;
            p++;
        } else {
            line[n++] = *p;
        }
    }
    line[n] = 0;
    a->print(a->output, "\n%s\n", line);
}

/* ---- opening --------------------------------------------------------------------------------- */

arj_archive* arj_open(const char* name, int mode, const stream_table* table, fs_printf_fn print,
                      void* output)
{
    if (!table || !table->open)
        return NULL;
    void* handle = table->open(table->opaque, name, mode);
    if (!handle)
        return NULL;
    arj_archive* a = arj_open_stream(handle, table, print, output);
    if (!a) {
        if (table->close)
            table->close(table->opaque, handle);
        return NULL;
    }
    if (name) {
        size_t n = strlen(name);
        if (n >= sizeof a->archive_name)
            n = sizeof a->archive_name - 1;
        memcpy(a->archive_name, name, n);
        a->archive_name[n] = 0;
    }
    return a;
}

arj_archive* arj_open_stream(void* handle, const stream_table* table, fs_printf_fn print,
                             void* output)
{
    arj_make_crc_table();
    if (!table)
        return NULL;
    arj_archive* a = (arj_archive*)calloc(1, sizeof *a);
    if (!a)
        return NULL;
    a->table = *table;
    a->table.open = NULL;
    a->handle = handle;
    a->print = print;
    a->output = output;
    a->inbuf = (uint8_t*)malloc(ARJ_INBUF_SIZE);
    a->pos = a->stream_pos = a->inbuf_pos =
        a->table.tell ? (int64_t)a->table.tell(a->table.opaque, handle) : -1;
    if (!a->inbuf || a->pos < 0 || arj_find_header(a) < 0 ||
        arj_read_header(a, 1, a->archive_name) != 1) {
        free(a->inbuf);
        free(a);
        return NULL;
    }
    a->first_member = tell(a);
    return a;
}

void arj_close(arj_archive** archive)
{
    if (!archive || !*archive)
        return;
    arj_archive* a = *archive;
    if (a->table.close)
        a->table.close(a->table.opaque, a->handle);
    if (a->decoder)
        free(a->decoder->text);
    free(a->decoder);
    free(a->inbuf);
    free(a);
    *archive = NULL;
}

void arj_rewind(arj_archive* a)
{
    seek_known(a, a->first_member);
}

int arj_seek_header(arj_archive* a, int64_t header_pos)
{
    if (!a || a->member_open || header_pos < a->first_member)
        return -1;
    seek_known(a, header_pos);
    return 0;
}

/* ---- finding the main header ----------------------------------------------------------------- */

int64_t arj_find_header(arj_archive* a)
{
    int64_t p = tell(a);
    int64_t length = fs_stream_length(a->handle, &a->table);
    if (p < 0 || length < 0)
        return -1;
    int64_t limit = length - 2;
    if (limit > ARJ_STUB_LIMIT)
        limit = ARJ_STUB_LIMIT;
    enum { BLOCK = 8192 };
    uint8_t block[BLOCK + 1];
    int64_t block_at = -1;
    size_t block_len = 0;
    uint8_t* header = a->buffer;
    for (int64_t at = p; at < limit; at++) {
        if (block_at < 0 || at < block_at || at + 1 >= block_at + (int64_t)block_len) {
            if (seek_to(a, at) != 0)
                return -1;
            block_len = read_bytes(a, block, BLOCK + 1);
            block_at = at;
            if (block_len < 2)
                return -1;
        }
        const uint8_t* b = block + (at - block_at);
        if (b[0] != 0x60 || b[1] != 0xEA)
            continue;
        uint8_t sz[2];
        if (seek_to(a, at + 2) != 0 || read_bytes(a, sz, 2) != 2) {
            block_at = -1;
            continue;
        }
        unsigned size = get16(sz);
        block_at = -1;
        if (size > ARJ_HEADER_MAX || size == 0)
            continue;
        if (read_bytes(a, header, size + 4) != size + 4)
            continue;
        if (arj_crc32(0, header, size) == get32(header + size)) {
            seek_to(a, at);
            return at;
        }
    }
    return -1;
}

/* ---- headers --------------------------------------------------------------------------------- */

/* Copies a NUL-terminated text starting at from (before end) into a field; the offset after
 * its NUL, or -1 when the header holds no NUL.  *cut is set when it did not fit. */
static int take_text(const uint8_t* header, int from, int end, char* field, size_t size, int* cut)
{
    int at = from;
    while (at < end && header[at])
        at++;
    if (at >= end)
        return -1;
    size_t n = (size_t)(at - from);
    if (cut)
        *cut = n >= size;
    if (n >= size)
        n = size - 1;
    memcpy(field, header + from, n);
    field[n] = 0;
    return at + 1;
}

int arj_read_header(arj_archive* a, int first, const char* archive_name)
{
    uint8_t* header = a->buffer;
    uint8_t id[4];
    a->header_pos = tell(a);
    a->ended = 1;
    if (read_bytes(a, id, 2) != 2 || get16(id) != 0xEA60) {
        if (first)
            message(a, "%s is not an ARJ archive", archive_name ? archive_name : "");
        else
            message(a, "Bad header", NULL);
        return 0;
    }
    if (read_bytes(a, id + 2, 2) != 2) {
        message(a, "Bad header", NULL);
        return 0;
    }
    unsigned size = get16(id + 2);
    if (size == 0)
        return 0;   /* the end of the archive */
    if (size > ARJ_HEADER_MAX) {
        message(a, "Bad header", NULL);
        return 0;
    }
    if (read_bytes(a, header, size + 4) != size + 4) {
        message(a, "Bad header", NULL);
        return 0;
    }
    if (arj_crc32(0, header, size) != get32(header + size)) {
        message(a, "Header CRC error!", NULL);
        return 0;
    }
    arj_header h;
    h.first_size = header[0];
    /* The fixed fields end at 30; the name begins at the first header size. */
    if (size < ARJ_FIRST_SIZE_MIN || h.first_size < ARJ_FIRST_SIZE_MIN || h.first_size > size) {
        message(a, "Bad header", NULL);
        return 0;
    }
    h.version = header[1];
    h.min_version = header[2];
    h.host_os = header[3];
    h.flags = header[4];
    h.method = header[5];
    h.file_type = header[6];
    h.reserved = header[7];
    h.time = get32(header + 8);
    h.compressed_size = get32(header + 12);
    h.original_size = get32(header + 16);
    h.file_crc = get32(header + 20);
    h.entry_pos = (uint16_t)get16(header + 24);
    h.file_mode = (uint16_t)get16(header + 26);
    h.host_data = (uint16_t)get16(header + 28);
    if ((int32_t)h.compressed_size < 0 || (int32_t)h.original_size < 0) {
        message(a, "Header CRC error!", NULL);
        return 0;
    }
    int cut = 0;
    int after = take_text(header, h.first_size, (int)size, a->name, sizeof a->name, &cut);
    if (after < 0) {
        message(a, "Bad header", NULL);
        return 0;
    }
    a->name_cut = cut;
    if (take_text(header, after, (int)size, a->comment, sizeof a->comment, NULL) < 0)
        a->comment[0] = 0;
    if (h.host_os != ARJ_HOST_UNIX) {
        for (char* p = a->name; *p; p++)
            *p = (char)(*p & 0x7F);
        for (char* p = a->comment; *p; p++)
            *p = (char)(*p & 0x7F);
    }
    /* Extended headers: size, data and CRC each, until a size of 0. */
    for (;;) {
        uint8_t ext[2];
        if (read_bytes(a, ext, 2) != 2) {
            message(a, "Bad header", NULL);
            return 0;
        }
        unsigned ext_size = get16(ext);
        if (!ext_size)
            break;
        int64_t here = tell(a);
        if (here < 0 || seek_to(a, here + ext_size + 4) != 0) {
            message(a, "Bad header", NULL);
            return 0;
        }
    }
    a->header = h;
    a->data_pos = tell(a);
    a->ended = 0;
    return 1;
}

/* ---- member information ---------------------------------------------------------------------- */

static time_t dos_to_local(uint32_t dos)
{
    int month = (int)(dos >> 21 & 15), day = (int)(dos >> 16 & 31);
    int hour = (int)(dos >> 11 & 31), minute = (int)(dos >> 5 & 63), sec2 = (int)(dos & 31);
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || sec2 > 29)
        return 0;
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    tm.tm_year = (int)(dos >> 25) + 80;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = sec2 * 2;
    tm.tm_isdst = -1;
    time_t t = mktime(&tm);
    return t == (time_t)-1 ? 0 : t;
}

static int dos_family(unsigned host)
{
    return host == ARJ_HOST_MSDOS || host == ARJ_HOST_OS2 || host == ARJ_HOST_WIN95 ||
           host == ARJ_HOST_WIN32;
}

static void fill_info(const arj_header* h, const char* name, fs_info* info)
{
    memset(info, 0, sizeof *info);
    if (dos_family(h->host_os)) {
        /* DOS attributes, without the volume-label bit. */
        info->attributes = (uint32_t)(h->file_mode & 0x37);
    } else {
        /* A Unix-style mode: only folder and owner-write mean something here. */
        info->attributes = FS_ATTR_ARCHIVE;
        if (!(h->file_mode & 0x80))
            info->attributes |= FS_ATTR_READONLY;
    }
    if (h->file_type == ARJ_TYPE_DIRECTORY)
        info->attributes = (info->attributes & ~(uint32_t)FS_ATTR_ARCHIVE) | FS_ATTR_FOLDER;
    if (h->flags & ARJ_FLAG_GARBLED)
        info->attributes |= FS_ATTR_ENCRYPTED;
    info->created = info->accessed = info->written = dos_to_local(h->time);
    info->size = (int64_t)h->original_size;
    size_t n = strlen(name);
    if (n >= FS_PATH_MAX)
        n = FS_PATH_MAX - 1;
    memcpy(info->name, name, n);
    info->name[n] = 0;
}

void arj_member_info_fill(const arj_archive* a, fs_info* info)
{
    fill_info(&a->header, a->name, info);
}

void arj_member_info(const arj_member* m, fs_info* info)
{
    fill_info(&m->header, m->name, info);
}

/* ---- member stream --------------------------------------------------------------------------- */

int arj_same_name(const char* a, const char* b)
{
    for (;; a++, b++) {
        char ca = *a == '\\' ? '/' : (char)tolower((unsigned char)*a);
        char cb = *b == '\\' ? '/' : (char)tolower((unsigned char)*b);
        if (ca != cb)
            return 0;
        if (!ca)
            return 1;
    }
}

static int skip_data(arj_archive* a)
{
    return seek_to(a, a->data_pos + (int64_t)a->header.compressed_size);
}

static int decoder_ready(arj_archive* a)
{
    if (!a->decoder) {
        a->decoder = (arj_decoder*)calloc(1, sizeof *a->decoder);
        if (a->decoder) {
            a->decoder->text = (uint8_t*)malloc(ARJ_DICSIZ);
            if (!a->decoder->text) {
                free(a->decoder);
                a->decoder = NULL;
            }
        }
    }
    if (!a->decoder) {
        message(a, "Out of memory", NULL);
        return -1;
    }
    return 0;
}

/* Back to the member's first byte: the dictionary is cleared so that no match can deliver
 * bytes of an earlier member or of an earlier pass. */
static int member_rewind(arj_member* m)
{
    arj_archive* a = m->archive;
    m->position = 0;
    m->decoded = 0;
    m->avail = m->taken = 0;
    m->crc = 0;
    m->bad = 0;
    seek_known(a, m->data_pos);
    if (m->header.method >= 1 && m->header.method <= 4) {
        if (decoder_ready(a) != 0) {
            m->bad = 1;
            return -1;
        }
        memset(a->decoder->text, 0, ARJ_DICSIZ);
        arj_decode_start(a->decoder, m->header.method, m->header.original_size, a,
                         m->header.compressed_size);
    }
    return 0;
}

arj_member* arj_member_open(arj_archive* a, const char* name)
{
    if (!a || !name || a->member_open)
        return NULL;
    while (arj_read_header(a, 0, a->archive_name)) {
        if (!a->name_cut && !(a->header.flags & ARJ_FLAG_GARBLED) &&
            a->header.file_type != ARJ_TYPE_DIRECTORY && arj_same_name(a->name, name)) {
            arj_member* m = (arj_member*)calloc(1, sizeof *m);
            if (!m)
                break;
            m->archive = a;
            m->header = a->header;
            memcpy(m->name, a->name, sizeof m->name);
            m->data_pos = a->data_pos;
            if (member_rewind(m) != 0) {
                free(m);
                break;
            }
            a->member_open = 1;
            return m;
        }
        if (skip_data(a) != 0)
            break;
    }
    arj_rewind(a);
    return NULL;
}

/* Delivers up to count bytes of the member from its current position. */
static size_t member_fetch(arj_member* m, uint8_t* out, size_t count)
{
    arj_archive* a = m->archive;
    size_t done = 0;
    if (m->header.method == 0) {
        /* Stored: never past the member's own bytes, whatever the sizes claim. */
        uint64_t left = m->header.compressed_size > m->decoded
                            ? m->header.compressed_size - m->decoded : 0;
        size_t want = count < left ? count : (size_t)left;
        done = read_bytes(a, out, want);
        m->decoded += done;
        return done;
    }
    if (m->header.method > 4)
        return 0;
    arj_decoder* d = a->decoder;
    while (done < count) {
        if (m->taken < m->avail) {
            size_t n = m->avail - m->taken;
            if (n > count - done)
                n = count - done;
            memcpy(out + done, d->text + m->taken, n);
            m->taken += (unsigned)n;
            done += n;
            continue;
        }
        if (m->decoded >= m->header.original_size || d->failed)
            break;
        unsigned n = arj_decode_run(d);
        if (d->failed) {
            message(a, "Bad file data", NULL);
            m->bad = 1;
            m->avail = m->taken = 0;
            break;
        }
        m->avail = n;
        m->taken = 0;
        m->decoded += n;
        if (!n)
            break;
    }
    return done;
}

size_t arj_member_read(arj_member* m, void* buffer, size_t count)
{
    if (!m || m->bad || m->position >= m->header.original_size)
        return 0;
    uint64_t left = m->header.original_size - m->position;
    if (count > left)
        count = (size_t)left;
    size_t n = member_fetch(m, (uint8_t*)buffer, count);
    uint32_t crc = arj_crc32(m->crc, buffer, n);
    if (m->position + n >= m->header.original_size && crc != m->header.file_crc) {
        /* Corrupt data: the last bytes are withheld so no copy completes. */
        message(m->archive, "Bad CRC: %s", m->name);
        m->bad = 1;
        return 0;
    }
    m->crc = crc;
    m->position += n;
    return n;
}

int arj_member_seek(arj_member* m, int64_t offset, int origin)
{
    if (!m)
        return -1;
    int64_t target = fs_seek_calc(offset, origin, (int64_t)m->position,
                                  (int64_t)m->header.original_size);
    if (target < 0)
        return -1;
    if ((uint64_t)target == m->position)
        return 0;
    /* Forward from here, or from the start: every byte passed over goes through the CRC. */
    if ((uint64_t)target < m->position || m->bad)
        member_rewind(m);
    uint64_t want = (uint64_t)target < m->header.original_size ? (uint64_t)target
                                                               : m->header.original_size;
    uint8_t chunk[4096];
    while (m->position < want && !m->bad) {
        uint64_t n = want - m->position;
        if (n > sizeof chunk)
            n = sizeof chunk;
        if (arj_member_read(m, chunk, (size_t)n) != n)
            break;
    }
    if (!m->bad)
        m->position = (uint64_t)target;
    return 0;
}

void arj_member_close(arj_member** member)
{
    if (!member || !*member)
        return;
    arj_member* m = *member;
    m->archive->member_open = 0;
    arj_rewind(m->archive);
    free(m);
    *member = NULL;
}

static void* ms_open(void* opaque, const void* name, int)
{
    return arj_member_open((arj_archive*)opaque, (const char*)name);
}

static unsigned long ms_read(void*, void* handle, void* buffer, unsigned long count)
{
    return (unsigned long)arj_member_read((arj_member*)handle, buffer, count);
}

static unsigned long ms_write(void*, void*, const void*, unsigned long) { return 0; }

static uint64_t ms_tell(void*, void* handle) { return ((arj_member*)handle)->position; }

static long ms_seek(void*, void* handle, uint64_t offset, int origin)
{
    return arj_member_seek((arj_member*)handle, (int64_t)offset, origin);
}

static int ms_close(void*, void* handle)
{
    arj_member* m = (arj_member*)handle;
    arj_member_close(&m);
    return 0;
}

static int ms_error(void*, void*) { return 0; }

const stream_table arj_member_table = {
    ms_open, ms_read, ms_write, ms_tell, ms_seek, ms_close, ms_error, NULL
};

/* ---- listing --------------------------------------------------------------------------------- */

static int list_step(arj_archive* a, fs_info* info)
{
    if (!arj_read_header(a, 0, a->archive_name))
        return -1;
    skip_data(a);
    if (info)
        arj_member_info_fill(a, info);
    return 0;
}

static void* lf_first(void* source, const char*, fs_info* info)
{
    arj_archive* a = (arj_archive*)source;
    if (!a || a->member_open)
        return NULL;
    if (list_step(a, info) != 0) {
        arj_rewind(a);
        return NULL;
    }
    return a;
}

static int lf_next(void* search, fs_info* info)
{
    return list_step((arj_archive*)search, info);
}

static void lf_close(void* search)
{
    if (search)
        arj_rewind((arj_archive*)search);
}

const fs_find_table arj_find_table = { lf_first, lf_next, lf_close };
