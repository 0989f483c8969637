/* fs_stream.cpp - the stream table instances of the core: the C library's file streams, any
 * file system's files, and the archive file of a zip or ARJ file system; the length of an
 * open stream, the position arithmetic shared by the bounded streams, and the line reader.
 * Called by minizip (through the zip backend), the dBase engine, the settings store, the PNG
 * code, the backends' file routines and the native backend. */
#include "vennkit.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

/* ---- write failures at close and release --------------------------------------------------- */

/* Everything in the library runs on the user-interface thread; a plain counter serves. */
static unsigned write_failure_count;

unsigned fs_write_failures(void)
{
    return write_failure_count;
}

void fs_note_write_failure(void)
{
    ++write_failure_count;
}

/* ---- C library streams --------------------------------------------------------------------- */

#ifdef _WIN32
/* The C library's file position is the 64-bit offset itself. */
static_assert(sizeof(fpos_t) == sizeof(int64_t), "fpos_t is a 64-bit file position");

static int64_t stdio_pos(FILE* f)
{
    fpos_t pos;
    if (fgetpos(f, &pos) != 0)
        return -1;
    int64_t p;
    memcpy(&p, &pos, sizeof p);
    return p;
}

static int stdio_set_pos(FILE* f, int64_t p)
{
    fpos_t pos;
    memcpy(&pos, &p, sizeof p);
    return fsetpos(f, &pos) == 0 ? 0 : -1;
}
#else
/* The native sanitizer build of the platform-free parts. */
static int64_t stdio_pos(FILE* f)
{
    return (int64_t)ftello(f);
}

static int stdio_set_pos(FILE* f, int64_t p)
{
    return fseeko(f, (off_t)p, SEEK_SET) == 0 ? 0 : -1;
}

#define fseeko64 fseeko
#endif

static void* stdio_open(void*, const void* name, int mode)
{
    const char* how = nullptr;
    if ((mode & (FS_MODE_READ | FS_MODE_WRITE)) == FS_MODE_READ)
        how = "rb";
    else if (mode & FS_MODE_EXISTING)
        how = "r+b";
    else if (mode & FS_MODE_CREATE)
        how = "wb";
    if (!how || !name)
        return nullptr;
    return fopen((const char*)name, how);
}

static unsigned long stdio_read(void*, void* handle, void* buffer, unsigned long count)
{
    if (!handle || !buffer)
        return 0;
    return (unsigned long)fread(buffer, 1, count, (FILE*)handle);
}

static unsigned long stdio_write(void*, void* handle, const void* bytes, unsigned long count)
{
    if (!handle || !bytes)
        return 0;
    return (unsigned long)fwrite(bytes, 1, count, (FILE*)handle);
}

static uint64_t stdio_tell(void*, void* handle)
{
    if (!handle)
        return (uint64_t)-1;
    return (uint64_t)stdio_pos((FILE*)handle);
}

static long stdio_seek(void*, void* handle, uint64_t offset, int origin)
{
    FILE* f = (FILE*)handle;
    if (!f)
        return -1;
    int64_t off = (int64_t)offset, base;
    switch (origin) {
    case FS_SEEK_SET:
        base = 0;
        break;
    case FS_SEEK_CUR:
        base = stdio_pos(f);
        break;
    case FS_SEEK_END: {
        /* The file's 64-bit length: flush what is buffered, then ask for the end. */
        fflush(f);
        int64_t here = stdio_pos(f);
        if (here < 0 || fseeko64(f, 0, SEEK_END) != 0)
            return -1;
        base = stdio_pos(f);
        stdio_set_pos(f, here);
        break;
    }
    default:
        return -1;
    }
    if (base < 0)
        return -1;
    int64_t target;
    if (__builtin_add_overflow(base, off, &target) || target < 0)
        return -1;
    return stdio_set_pos(f, target);
}

/* fclose's result: on a full disk a small file fails only here, when its buffer is written
 * out, so callers that complete a file must see it.  The buffer is flushed first on its own:
 * some C libraries answer 0 from an fclose whose own flush failed. */
static int stdio_close(void*, void* handle)
{
    if (!handle)
        return 0;
    FILE* f = (FILE*)handle;
    int flushed = fflush(f);
    int closed = fclose(f);
    return flushed != 0 || closed != 0 ? EOF : 0;
}

static int stdio_error(void*, void* handle)
{
    return handle ? ferror((FILE*)handle) : 1;
}

void fs_fill_stdio_table(stream_table* table)
{
    if (!table)
        return;
    table->open = stdio_open;
    table->read = stdio_read;
    table->write = stdio_write;
    table->tell = stdio_tell;
    table->seek = stdio_seek;
    table->close = stdio_close;
    table->error = stdio_error;
    table->opaque = nullptr;
}

/* ---- over a file system -------------------------------------------------------------------- */

static void* fs_stream_open(void* opaque, const void* name, int mode)
{
    fs_system* fs = (fs_system*)opaque;
    if (!fs || !fs->ops || !fs->ops->open_file || !name)
        return nullptr;
    return fs->ops->open_file(fs, (const char*)name, mode, nullptr);
}

static unsigned long fs_stream_read(void*, void* handle, void* buffer, unsigned long count)
{
    fs_file* f = (fs_file*)handle;
    if (!f || !f->ops->read)
        return 0;
    return (unsigned long)f->ops->read(f, buffer, count);
}

static unsigned long fs_stream_write(void*, void* handle, const void* bytes, unsigned long count)
{
    fs_file* f = (fs_file*)handle;
    if (!f || !f->ops->write)
        return 0;
    return (unsigned long)f->ops->write(f, bytes, count);
}

static uint64_t fs_stream_tell(void*, void* handle)
{
    fs_file* f = (fs_file*)handle;
    int64_t pos = 0;
    if (!f || !f->ops->tell || f->ops->tell(f, &pos) != 0)
        return 0;
    return (uint64_t)pos;
}

static long fs_stream_seek_any(void*, void* handle, uint64_t offset, int origin)
{
    fs_file* f = (fs_file*)handle;
    if (!f || !f->ops->seek)
        return -1;
    return f->ops->seek(f, (int64_t)offset, origin) == 0 ? 0 : -1;
}

static long fs_stream_seek(void* opaque, void* handle, uint64_t offset, int origin)
{
    if (origin != FS_SEEK_SET && origin != FS_SEEK_CUR && origin != FS_SEEK_END)
        return -1;
    return fs_stream_seek_any(opaque, handle, offset, origin);
}

/* A file's close returns nothing; one that could not finish its write counts a write
 * failure, which turns into this close's -1. */
static int fs_stream_close(void*, void* handle)
{
    fs_file* f = (fs_file*)handle;
    if (!f || !f->ops->close)
        return 0;
    unsigned failures = fs_write_failures();
    f->ops->close(&f);
    return fs_write_failures() == failures ? 0 : -1;
}

static int fs_stream_error(void*, void*)
{
    return 0;
}

void fs_stream_table(stream_table* table, fs_system* fs)
{
    if (!table)
        return;
    table->open = fs_stream_open;
    table->read = fs_stream_read;
    table->write = fs_stream_write;
    table->tell = fs_stream_tell;
    table->seek = fs_stream_seek;
    table->close = fs_stream_close;
    table->error = fs_stream_error;
    table->opaque = fs;
}

/* ---- the archive file of a zip or ARJ file system ------------------------------------------ */

static void* archive_stream_open(void* opaque, const void* name, int mode)
{
    fs_system* archive = (fs_system*)opaque;
    if (!archive || !name)
        return nullptr;
    fs_system* container = archive->container;
    if (!container && archive->context)
        container = archive->context->root;
    if (!container || !container->ops->open_file)
        return nullptr;
    fs_file* f = container->ops->open_file(container, (const char*)name, mode, nullptr);
    if (!f)
        return nullptr;
    const char* text = (const char*)name;
    size_t n = strlen(text);
    if (n >= sizeof archive->path)
        n = sizeof archive->path - 1;
    memmove(archive->path, text, n);
    archive->path[n] = 0;
    if (!(mode & FS_MODE_CREATE) && f->ops->length)
        archive->container_length = f->ops->length(f);
    return f;
}

void fs_archive_stream_table(stream_table* table, fs_system* archive)
{
    if (!table)
        return;
    fs_stream_table(table, archive);
    table->open = archive_stream_open;
    table->seek = fs_stream_seek_any;
}

/* ---- length and position arithmetic -------------------------------------------------------- */

int64_t fs_stream_length(void* handle, const stream_table* table)
{
    if (!table || !table->tell || !table->seek)
        return -1;
    uint64_t here = table->tell(table->opaque, handle);
    if (table->seek(table->opaque, handle, 0, FS_SEEK_END) != 0)
        return -1;
    int64_t length = (int64_t)table->tell(table->opaque, handle);
    table->seek(table->opaque, handle, here, FS_SEEK_SET);
    return length;
}

int64_t fs_seek_calc(int64_t offset, int origin, int64_t current, int64_t size)
{
    int64_t target;
    switch (origin) {
    case FS_SEEK_SET:
        /* Past the end is allowed (reads there give 0); before the start is not. */
        return offset < 0 ? -1 : offset;
    case FS_SEEK_CUR:
        if (__builtin_add_overflow(current, offset, &target))
            return -1;
        break;
    case FS_SEEK_END:
        if (__builtin_add_overflow(size, offset, &target))
            return -1;
        break;
    default:
        return -1;
    }
    return target < 0 || target > size ? -1 : target;
}

/* ---- line reader --------------------------------------------------------------------------- */

/* Reads one byte; -1 at the end or on failure. */
static int read_byte(void* handle, const stream_table* t)
{
    unsigned char c;
    if (t->read(t->opaque, handle, &c, 1) != 1)
        return -1;
    return c;
}

static void seek_to_end(void* handle, const stream_table* t)
{
    if (t->seek)
        t->seek(t->opaque, handle, 0, FS_SEEK_END);
}

/* UTF-16 (little-endian) lines, converted to the program's code page. */
static char* read_line_utf16(void* handle, const stream_table* t, char* buffer, int size)
{
    wchar_t units[FS_PATH_MAX * 4];
    int limit = size - 1;
    if (limit > (int)(sizeof units / sizeof units[0]) - 1)
        limit = (int)(sizeof units / sizeof units[0]) - 1;
    int n = 0;
    while (n < limit) {
        unsigned char two[2];
        if (t->read(t->opaque, handle, two, 2) != 2)
            break;
        unsigned unit = two[0] | (unsigned)two[1] << 8;
        if (unit == 13)
            continue;
        if (unit == 0)
            break;
        units[n++] = (wchar_t)unit;
        if (unit == 10)
            break;
    }
    units[n] = 0;
    if (n == 0)
        return nullptr;
    size_t out = wcstombs(buffer, units, (size_t)size - 1);
    if (out == (size_t)-1) {
        /* A character the code page lacks: convert one by one, '?' for those. */
        out = 0;
        for (int i = 0; i < n && out + 1 < (size_t)size; ++i) {
            char mb[16];
            int len = wctomb(mb, units[i]);
            if (len <= 0 || out + (size_t)len >= (size_t)size) {
                buffer[out++] = '?';
                continue;
            }
            memcpy(buffer + out, mb, (size_t)len);
            out += (size_t)len;
        }
    }
    buffer[out < (size_t)size ? out : (size_t)size - 1] = 0;
    return buffer;
}

char* fs_read_line(void* handle, const stream_table* table, char* buffer, int size, int* utf16)
{
    if (!table || !table->read || !buffer || size <= 0)
        return nullptr;
    buffer[0] = 0;
    if (size == 1)
        return nullptr;
    if (utf16 && *utf16)
        return read_line_utf16(handle, table, buffer, size);

    /* The byte-order mark is recognised by position: 0xFF as the stream's first byte is held
     * back, and 0xFE right after it completes the mark and switches to UTF-16.  Either byte
     * alone is text: a held 0xFF is put back in front of whatever follows it. */
    int64_t pos = table->tell ? (int64_t)table->tell(table->opaque, handle) : -1;
    bool saw_ff = false;
    int n = 0;
    while (n < size - 1) {
        int c = read_byte(handle, table);
        if (c < 0)
            break;
        int64_t at = pos;
        if (pos >= 0)
            ++pos;
        if (at == 0 && c == 0xFF) {
            saw_ff = true;
            continue;
        }
        if (saw_ff) {
            saw_ff = false;
            if (at == 1 && c == 0xFE) {
                /* FF FE: the UTF-16 mark. */
                if (utf16)
                    *utf16 = 1;
                return read_line_utf16(handle, table, buffer, size);
            }
            buffer[n++] = (char)0xFF;
            if (n >= size - 1) {
                /* No room for this byte: it starts the next line. */
                if (table->seek)
                    table->seek(table->opaque, handle, (uint64_t)at, FS_SEEK_SET);
                break;
            }
        }
        if (c == '\r')
            continue;
        if (c == 0)
            break;
        if (c == 0x1A) {
            seek_to_end(handle, table);
            break;
        }
        buffer[n++] = (char)c;
        if (c == '\n')
            break;
    }
    if (saw_ff)
        buffer[n++] = (char)0xFF; /* the stream held nothing after it */
    buffer[n] = 0;
    return n > 0 ? buffer : nullptr;
}
