/* fs_zip.cpp - the zip archive file system: an archive opened for reading lists and reads its
 * members; an archive created for writing receives deflated members.  The archive file lives
 * in a container file system and minizip reaches it only through the archive stream table,
 * so archives in folders, in other archives and in memory (open_buffer, program resources)
 * all work alike.  One member is open at a time.  Separator '/'.
 * Called through fs_zip_ops by the package reader, the batch tools, the console shell and the
 * copy routines (extract_all, copy_from). */
#include "vennkit.h"

#include <stdlib.h>
#include <string.h>
#include <unzip.h>
#include <windows.h>
#include <zip.h>
#include <zlib.h>


/* Copies a name into a FS_PATH_MAX field, cut to fit and always terminated. */
static void copy_name(char* dst, const char* src)
{
    size_t n = strlen(src);
    if (n > FS_PATH_MAX - 1) n = FS_PATH_MAX - 1;
    memcpy(dst, src, n);
    dst[n] = 0;
}

static_assert(sizeof(stream_table) == sizeof(zlib_filefunc64_def),
              "the stream table is handed to minizip as its 64-bit file-function table");

/* What the entry cache keeps beside each listed fs_info. */
struct zip_entry {
    unz64_file_pos pos;       /* where minizip finds the entry */
    char*          stored;    /* the stored name */
    uint32_t       crc;
    uint64_t       size;      /* uncompressed */
    int            encrypted;
};

struct zip_data {
    unzFile      reader;
    fs_info*     entries;      /* cached listing, built on first use */
    int          entry_count;
    zipFile      writer;
    stream_table archive;      /* handed to minizip */
    fs_file*     memory_member;   /* open_buffer: the memory file holding the bytes */
    fs_file*     open_member;
    zip_entry*   meta;
    int          cached;
    char**       dropped;         /* names too long to hold, left out of the cache (cut) */
    int          dropped_count;
    int          write_failed;    /* a member could not be finished: the archive is not whole */
    int          cut;             /* a member was cut short: nothing more reaches the archive */
    unsigned long (*archive_write)(void*, void*, const void*, unsigned long);
    /* A writer in a native folder writes a scratch file beside the target, which replaces
     * the target at release only when the archive is whole: both full paths, else empty. */
    char         scratch[FS_PATH_MAX];
    char         target[FS_PATH_MAX];
};

/* Member file handle. */
struct zip_member {
    fs_system* fs;
    int        writing;
    int        started;
    int        has_info;
    fs_info    info;          /* given at open (writing) */
    char       name[FS_PATH_MAX];
    uint64_t   size;          /* reading: uncompressed size */
    uint64_t   position;      /* reading: position; writing: bytes written */
    uint32_t   crc_expected;
    uint32_t   crc;           /* of the bytes 0 .. position delivered so far */
    int        bad;           /* the member failed its CRC: it delivers nothing more */
    fs_info    entry;         /* reading: the entry's information */
    int        dropped;       /* writing: its copy failed before it started: no entry */
    int        cut;           /* writing: bytes were lost after it started */
};

static zip_data* zd(fs_system* fs) { return (zip_data*)fs->data; }
static zip_member* zm(fs_file* file) { return (zip_member*)file->handle; }

/* Skipping forward after a seek reads through a buffer of this size. */
#define SKIP_CHUNK 16384

/* ---------------------------------------------------------------------------------------- */
/* Entry information                                                                         */
/* ---------------------------------------------------------------------------------------- */

/* Attributes, times, size and name of an entry.  The external attributes' low byte holds the
 * DOS attributes (the rest is the maker's own, such as a Unix mode). */
static void info_from_entry(const unz_file_info64* fi, const char* stored, fs_info* info)
{
    memset(info, 0, sizeof *info);
    time_t t = fs_dos_to_time((uint32_t)fi->dosDate);
    if (t == (time_t)-1) t = 0;
    info->created = info->accessed = info->written = t;
    info->size = (int64_t)fi->uncompressed_size;
    info->attributes = (uint32_t)(fi->external_fa & 0xFF);
    size_t n = strlen(stored);
    if (n && (stored[n - 1] == '/' || stored[n - 1] == '\\')) info->attributes |= FS_ATTR_FOLDER;
    if (fi->flag & 1) info->attributes |= FS_ATTR_ENCRYPTED;
    copy_name(info->name, stored);
    if (info->attributes & FS_ATTR_FOLDER) {
        n = strlen(info->name);
        if (n + 2 < FS_PATH_MAX) {
            if (!n || (info->name[n - 1] != '/' && info->name[n - 1] != '\\'))
                info->name[n++] = '\\';
            info->name[n++] = '.';
            info->name[n] = 0;
        }
    }
}

static void free_cache(zip_data* d)
{
    for (int i = 0; i < d->entry_count; i++) free(d->meta[i].stored);
    for (int i = 0; i < d->dropped_count; i++) free(d->dropped[i]);
    free(d->meta);
    free(d->entries);
    free(d->dropped);
    d->meta = NULL;
    d->entries = NULL;
    d->dropped = NULL;
    d->entry_count = 0;
    d->dropped_count = 0;
    d->cached = 0;
}

/* Remembers (cut to a path's length) the name of an entry left out of the cache. */
static int note_dropped(zip_data* d, const char* name)
{
    char** grown = (char**)realloc(d->dropped, (size_t)(d->dropped_count + 1) * sizeof *grown);
    if (!grown) return -1;
    d->dropped = grown;
    char cut[FS_PATH_MAX];
    copy_name(cut, name);
    d->dropped[d->dropped_count] = _strdup(cut);
    if (!d->dropped[d->dropped_count]) return -1;
    d->dropped_count++;
    return 0;
}

/* Builds the entry cache once; 0, or -1.  The walk must end at the end of the central
 * directory: any other error (a damaged directory, a failed read) leaves no cache, so no
 * listing or extraction passes for complete with members missing. */
static int load_cache(zip_data* d)
{
    if (d->cached) return 0;
    if (!d->reader) return -1;
    int capacity = 0;
    int r = unzGoToFirstFile(d->reader);
    while (r == UNZ_OK) {
        unz_file_info64 fi;
        char name[1024];
        if (unzGetCurrentFileInfo64(d->reader, &fi, name, sizeof name, NULL, 0, NULL, 0) !=
            UNZ_OK)
            break;
        name[sizeof name - 1] = 0;   /* minizip leaves a name that fills the buffer open */
        /* Names that do not fit a path are left out rather than cut into other names; they
         * are remembered so that extraction reports them. */
        if (fi.size_filename + 2 >= FS_PATH_MAX) {
            if (note_dropped(d, name) != 0) break;
        } else if (fi.size_filename > 0) {
            if (d->entry_count == capacity) {
                int grow = capacity ? capacity * 2 : 64;
                fs_info* e = (fs_info*)realloc(d->entries, (size_t)grow * sizeof *e);
                if (e) d->entries = e;
                zip_entry* m = (zip_entry*)realloc(d->meta, (size_t)grow * sizeof *m);
                if (m) d->meta = m;
                if (!e || !m) break;
                capacity = grow;
            }
            zip_entry* m = &d->meta[d->entry_count];
            if (unzGetFilePos64(d->reader, &m->pos) != UNZ_OK) break;
            m->stored = _strdup(name);
            if (!m->stored) break;
            m->crc = (uint32_t)fi.crc;
            m->size = fi.uncompressed_size;
            m->encrypted = (fi.flag & 1) != 0;
            info_from_entry(&fi, name, &d->entries[d->entry_count]);
            d->entry_count++;
        }
        r = unzGoToNextFile(d->reader);
    }
    if (r != UNZ_END_OF_LIST_OF_FILE) {
        free_cache(d);
        return -1;
    }
    d->cached = 1;
    return 0;
}

/* The cache index of a name (without case, '/' equal to '\\', a trailing '.' ignored). */
static int find_entry(zip_data* d, const char* name)
{
    if (load_cache(d) != 0) return -1;
    for (int i = 0; i < d->entry_count; i++)
        if (fs_compare_path(d->meta[i].stored, name, 0) == 0) return i;
    return -1;
}

/* ---------------------------------------------------------------------------------------- */
/* Member reader stream                                                                      */
/* ---------------------------------------------------------------------------------------- */

static unsigned long mr_read_raw(zip_member* m, void* buffer, unsigned long count)
{
    zip_data* d = zd(m->fs);
    if (m->bad || m->position >= m->size) return 0;
    uint64_t left = m->size - m->position;
    if (count > left) count = (unsigned long)left;
    unsigned long done = 0;
    while (done < count) {
        unsigned chunk = count - done > 0x40000000ul ? 0x40000000u : (unsigned)(count - done);
        int n = unzReadCurrentFile(d->reader, (char*)buffer + done, chunk);
        if (n <= 0) break;
        done += (unsigned long)n;
    }
    if (!done) return 0;
    uint32_t crc = (uint32_t)crc32(m->crc, (const Bytef*)buffer, (uInt)done);
    if (m->position + done >= m->size && crc != m->crc_expected) {
        /* Corrupt data: the last bytes are withheld so a copy cannot complete. */
        m->bad = 1;
        m->position = m->size;
        return 0;
    }
    m->crc = crc;
    m->position += done;
    return done;
}

static unsigned long mr_read(void* opaque, void*, void* buffer, unsigned long count)
{
    return mr_read_raw((zip_member*)opaque, buffer, count);
}

static uint64_t mr_tell(void* opaque, void*)
{
    return ((zip_member*)opaque)->position;
}

/* Reopens the member and reads up to the position in fixed chunks. */
static long member_seek(zip_member* m, int64_t offset, int origin)
{
    zip_data* d = zd(m->fs);
    int64_t target = fs_seek_calc(offset, origin, (int64_t)m->position, (int64_t)m->size);
    if (target < 0) return -1;
    if ((uint64_t)target == m->position) return 0;
    unzCloseCurrentFile(d->reader);
    if (unzOpenCurrentFilePassword(d->reader, NULL) != UNZ_OK) {
        m->bad = 1;
        return -1;
    }
    m->position = 0;
    m->crc = (uint32_t)crc32(0L, Z_NULL, 0);
    m->bad = 0;
    uint64_t want = (uint64_t)target < m->size ? (uint64_t)target : m->size;
    char chunk[SKIP_CHUNK];
    while (m->position < want) {
        uint64_t n = want - m->position;
        if (n > sizeof chunk) n = sizeof chunk;
        if (mr_read_raw(m, chunk, (unsigned long)n) != n) break;
    }
    m->position = (uint64_t)target;
    return 0;
}

static long mr_seek(void* opaque, void*, uint64_t offset, int origin)
{
    return member_seek((zip_member*)opaque, (int64_t)offset, origin);
}

static int mr_close(void*, void*) { return 0; }
static int mr_error(void*, void*) { return 0; }

static const stream_table member_reader = {
    NULL, mr_read, NULL, mr_tell, mr_seek, mr_close, mr_error, NULL
};

/* ---------------------------------------------------------------------------------------- */
/* Member writer stream                                                                      */
/* ---------------------------------------------------------------------------------------- */

/* Starts the member being written: its DOS time from the write time given at open (the
 * current time without one), its attributes, deflate at level 9, no password. */
static int begin_member(zip_member* m)
{
    zip_data* d = zd(m->fs);
    if (m->started) return 0;
    zip_fileinfo zi;
    memset(&zi, 0, sizeof zi);
    time_t t = m->has_info && m->info.written ? m->info.written : time(NULL);
    zi.dosDate = fs_time_to_dos(t, 0);
    zi.internal_fa = 0;
    zi.external_fa = m->has_info ? m->info.attributes : 0;
    if (zipOpenNewFileInZip3(d->writer, m->name, &zi, NULL, 0, NULL, 0, NULL, Z_DEFLATED, 9, 0,
                             -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, NULL, 0) != ZIP_OK)
        return -1;
    m->started = 1;
    return 0;
}

static unsigned long mw_write(void* opaque, void*, const void* bytes, unsigned long count)
{
    zip_member* m = (zip_member*)opaque;
    zip_data* d = zd(m->fs);
    if (!d->writer || begin_member(m) != 0) return 0;
    unsigned long done = 0;
    while (done < count) {
        unsigned chunk = count - done > 0x40000000ul ? 0x40000000u : (unsigned)(count - done);
        if (zipWriteInFileInZip(d->writer, (const char*)bytes + done, chunk) != ZIP_OK) break;
        done += chunk;
    }
    if (done < count) m->cut = 1;
    m->position += done;
    return done;
}

static uint64_t mw_tell(void* opaque, void*) { return ((zip_member*)opaque)->position; }
static int mw_close(void*, void*) { return 0; }

static const stream_table member_writer = {
    NULL, NULL, mw_write, mw_tell, NULL, mw_close, NULL, NULL
};

/* ---------------------------------------------------------------------------------------- */
/* File operations                                                                           */
/* ---------------------------------------------------------------------------------------- */

static void zf_close(fs_file** handle)
{
    if (!handle || !*handle) return;
    fs_file* file = *handle;
    zip_member* m = zm(file);
    zip_data* d = zd(m->fs);
    if (m->writing && m->cut) {
        /* A member cut short would be finished with the CRC of the bytes it got, and pass
         * every test: the archive takes no further byte, so it never gets its central
         * directory and fails as a whole. */
        d->cut = 1;
        zipCloseFileInZip(d->writer);
        d->write_failed = 1;
        fs_note_write_failure();
    } else if (m->writing && !m->dropped) {
        /* A member closed without any write is an empty file: it is stored all the same.  A
         * member that cannot be finished leaves the archive without it. */
        if (begin_member(m) != 0 || zipCloseFileInZip(d->writer) != ZIP_OK) {
            d->write_failed = 1;
            fs_note_write_failure();
        }
    } else if (!m->writing) {
        unzCloseCurrentFile(d->reader);
    }
    if (d->open_member == file) d->open_member = NULL;
    free(m);
    fs_file_free(handle);
}

static size_t zf_read(fs_file* file, void* buffer, size_t count)
{
    zip_member* m = zm(file);
    if (m->writing) return 0;
    size_t done = 0;
    while (done < count) {
        unsigned long chunk = count - done > 0x40000000u ? 0x40000000ul
                                                         : (unsigned long)(count - done);
        unsigned long n = mr_read_raw(m, (char*)buffer + done, chunk);
        done += n;
        if (n < chunk) break;
    }
    return done;
}

static size_t zf_write(fs_file* file, const void* bytes, size_t count)
{
    zip_member* m = zm(file);
    if (!m->writing) return 0;
    size_t done = 0;
    while (done < count) {
        unsigned long chunk = count - done > 0x40000000u ? 0x40000000ul
                                                         : (unsigned long)(count - done);
        unsigned long n = mw_write(m, NULL, (const char*)bytes + done, chunk);
        done += n;
        if (n < chunk) break;
    }
    if (done) fs_changed(file->owner, file->name);
    return done;
}

static int zf_seek(fs_file* file, int64_t offset, int origin)
{
    zip_member* m = zm(file);
    if (m->writing) return -1;
    return member_seek(m, offset, origin) == 0 ? 0 : -1;
}

static char* zf_read_line(fs_file* file, char* buffer, int size)
{
    if (zm(file)->writing) return NULL;
    return fs_read_line(file->handle, file->stream, buffer, size, &file->line_state);
}

static int zf_tell(fs_file* file, int64_t* position)
{
    if (position) *position = (int64_t)zm(file)->position;
    return 0;
}

static int zf_stat(fs_file* file, fs_info* info)
{
    zip_member* m = zm(file);
    if (!info) return 0;
    if (m->writing) {
        if (m->has_info) *info = m->info;
        else memset(info, 0, sizeof *info);
        info->size = (int64_t)m->position;
        copy_name(info->name, m->name);
        info->name[FS_PATH_MAX - 1] = 0;
    } else {
        *info = m->entry;
    }
    return 0;
}

static int64_t zf_length(fs_file* file)
{
    zip_member* m = zm(file);
    return (int64_t)(m->writing ? m->position : m->size);
}

static int zf_name(fs_file* file, char* buffer, size_t size)
{
    if (!size) return 0;
    const char* name = zm(file)->name;
    size_t n = strlen(name);
    if (n >= size) n = size - 1;
    memcpy(buffer, name, n);
    buffer[n] = 0;
    return (int)n;
}

static int zf_eof(fs_file* file)
{
    zip_member* m = zm(file);
    return m->writing || m->position >= m->size;
}

/* Sources up to this size are read whole before their member starts. */
#define WHOLE_SOURCE_MAX (64 * 1024 * 1024)

/* A source that fails part-way must not leave a member with the bytes it gave: one of known
 * size (up to WHOLE_SOURCE_MAX) is read whole first, and when it fails the member is dropped
 * (no entry).  A larger one, or a failing write, cuts the member and fails the archive. */
static int zf_copy_from(fs_file* target, fs_file* source, fs_transfer_options* options,
                        const fs_info* source_info)
{
    zip_member* m = zm(target);
    if (!m->writing) return 0;
    int64_t size = source_info ? source_info->size : source->ops->length(source);
    if (!m->started && size > 0 && size <= WHOLE_SOURCE_MAX) {
        char* bytes = (char*)malloc((size_t)size);
        int64_t done = 0;
        while (bytes && done < size) {
            size_t n = source->ops->read(source, bytes + done, (size_t)(size - done));
            if (n == 0) break;
            done += (int64_t)n;
        }
        int ok = bytes && done == size &&
                 (!options || !options->progress || options->progress(size, size, options->user));
        if (ok) ok = zf_write(target, bytes, (size_t)size) == (size_t)size;
        else m->dropped = 1;
        free(bytes);
        return ok;
    }
    if (begin_member(m) != 0) return 0;
    int ok = fs_copy_data(target, source, options, source_info);
    if (!ok) m->cut = 1;
    return ok;
}

static int zf_set_time(fs_file*, time_t) { return -1; }

static const fs_file_ops zip_file_ops = {
    zf_close, zf_read, zf_write, zf_seek, zf_read_line, zf_tell, fs_shared_printf, zf_stat,
    zf_length, zf_name, zf_eof, zf_copy_from, zf_set_time
};

/* Opens the member of cache index i for reading; null when it cannot be read. */
static fs_file* open_entry(fs_system* fs, int i, const char* name)
{
    zip_data* d = zd(fs);
    zip_entry* e = &d->meta[i];
    /* No password is ever available: an encrypted member has no usable data. */
    if (e->encrypted || (d->entries[i].attributes & FS_ATTR_FOLDER)) return NULL;
    if (unzGoToFilePos64(d->reader, &e->pos) != UNZ_OK) return NULL;
    if (unzOpenCurrentFilePassword(d->reader, NULL) != UNZ_OK) return NULL;
    zip_member* m = (zip_member*)calloc(1, sizeof *m);
    if (!m) {
        unzCloseCurrentFile(d->reader);
        return NULL;
    }
    m->fs = fs;
    m->started = 1;
    copy_name(m->name, e->stored);
    m->size = e->size;
    m->crc_expected = e->crc;
    m->crc = (uint32_t)crc32(0L, Z_NULL, 0);
    m->entry = d->entries[i];
    copy_name(m->entry.name, e->stored);
    stream_table table = member_reader;
    table.opaque = m;
    fs_file* file = fs_file_new(fs, &zip_file_ops, &table, m, name);
    if (!file) {
        unzCloseCurrentFile(d->reader);
        free(m);
        return NULL;
    }
    d->open_member = file;
    return file;
}

/* ---------------------------------------------------------------------------------------- */
/* File-system operations                                                                    */
/* ---------------------------------------------------------------------------------------- */

/* The archive file's writes, refused once a member was cut short. */
static unsigned long archive_write(void* opaque, void* handle, const void* bytes,
                                   unsigned long count)
{
    zip_data* d = zd((fs_system*)opaque);
    return d->cut ? 0 : d->archive_write(opaque, handle, bytes, count);
}

static zlib_filefunc64_def* minizip_table(zip_data* d)
{
    return reinterpret_cast<zlib_filefunc64_def*>(&d->archive);
}

/* An archive created in a native folder (or the root of all drives) is written under a scratch
 * name beside it: the old archive of that name stays whole until the new one is.  Fills the
 * scratch and target paths; 0, or -1 when the target may not be written (read-only, a folder)
 * or no scratch name fits.  Other containers (memory, an archive being written) write the
 * name itself. */
static int native_scratch(fs_system* fs, const char* path)
{
    zip_data* d = zd(fs);
    fs_system* c = fs->container ? fs->container : fs->context ? fs->context->root : NULL;
    if (!c || c->ops != &fs_native_ops) return 0;
    if (fs_native_resolve(c, path, d->target, sizeof d->target) != 0) return -1;
    DWORD attributes = GetFileAttributesA(d->target);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return -1;
    return fs_native_scratch_name(d->target, d->scratch, sizeof d->scratch);
}

static fs_system* zip_open(fs_context* context, fs_system* container, const char* path,
                           int kind, const char*)
{
    if (!path || !*path) return NULL;
    fs_system* fs = fs_system_new();
    if (!fs) return NULL;
    zip_data* d = (zip_data*)calloc(1, sizeof *d);
    if (!d) {
        free(fs);
        return NULL;
    }
    fs->context = context;
    fs->container = container;
    fs->ops = &fs_zip_ops;
    fs->separator = '/';
    fs->data = d;
    fs_archive_stream_table(&d->archive, fs);
    d->archive_write = d->archive.write;
    d->archive.write = archive_write;
    if (kind == 0) {
        d->reader = unzOpen2_64(path, minizip_table(d));
    } else if (native_scratch(fs, path) == 0) {
        d->writer = zipOpen2_64(d->scratch[0] ? d->scratch : path, APPEND_STATUS_CREATE, NULL,
                                minizip_table(d));
        /* The file system is the archive of that name, not of its scratch file. */
        copy_name(fs->path, path);
    }
    if (!d->reader && !d->writer) {
        if (d->scratch[0]) DeleteFileA(d->scratch);
        free(d);
        free(fs);
        return NULL;
    }
    return fs;
}

/* Ends the file system; the bytes of an open_buffer archive are handed back. */
static void* zip_end(fs_system* fs)
{
    zip_data* d = zd(fs);
    /* A member still open belongs to its caller; minizip ends it with the archive. */
    free_cache(d);
    if (d->reader) unzClose(d->reader);
    /* The central directory is written here: without it the archive holds nothing.  A
     * scratch file replaces the old archive only when the new one closed whole; otherwise
     * it goes and the old archive stays. */
    if (d->writer) {
        unsigned failures = fs_write_failures();
        int whole = zipClose(d->writer, NULL) == ZIP_OK && !d->write_failed &&
                    fs_write_failures() == failures;
        if (!whole) {
            if (fs_write_failures() == failures) fs_note_write_failure();
            if (d->scratch[0]) DeleteFileA(d->scratch);
        } else if (d->scratch[0] && fs_native_replace(d->scratch, d->target) != 0) {
            fs_note_write_failure();
        }
    }
    void* bytes = fs_archive_end_memory(fs, &d->memory_member);
    free(d);
    free(fs);
    return bytes;
}

static void zip_release(fs_system** handle) { fs_archive_release(handle, zip_end); }

static fs_system* zip_open_buffer(fs_context* context, void* bytes, size_t size)
{
    fs_file* member = NULL;
    fs_system* fs = fs_archive_open_buffer(context, bytes, size, zip_open, &member);
    if (fs) zd(fs)->memory_member = member;
    return fs;
}

static void* zip_detach(fs_system** handle) { return fs_archive_detach(handle, zip_end); }

static int zip_is_readonly(fs_system* fs) { return zd(fs)->writer == NULL; }

static int zip_check(fs_system* fs)
{
    zip_data* d = zd(fs);
    if (d->writer) return 1;
    if (d->open_member) return 0;
    /* Sound means every member opens and the walk reaches the directory's end. */
    int r = unzGoToFirstFile(d->reader);
    while (r == UNZ_OK) {
        if (unzOpenCurrentFilePassword(d->reader, NULL) != UNZ_OK) return 0;
        unzCloseCurrentFile(d->reader);
        r = unzGoToNextFile(d->reader);
    }
    return r == UNZ_END_OF_LIST_OF_FILE;
}

static int zip_make_dir(fs_system* fs, const char* name, time_t t)
{
    zip_data* d = zd(fs);
    if (!d->writer || !name || !*name || d->open_member) return -1;
    char folder[FS_PATH_MAX + 1];
    size_t n = strlen(name);
    if (n >= FS_PATH_MAX - 1) return -1;
    memcpy(folder, name, n + 1);
    if (folder[n - 1] != '/' && folder[n - 1] != '\\') {
        folder[n] = '/';
        folder[n + 1] = 0;
    }
    zip_fileinfo zi;
    memset(&zi, 0, sizeof zi);
    zi.dosDate = fs_time_to_dos(t == (time_t)-1 ? time(NULL) : t, 0);
    zi.external_fa = FS_ATTR_FOLDER;
    if (zipOpenNewFileInZip(d->writer, folder, &zi, NULL, 0, NULL, 0, NULL, 0, 0) != ZIP_OK)
        return -1;
    if (zipCloseFileInZip(d->writer) != ZIP_OK) return -1;
    fs_changed(fs, name);
    return 0;
}

static int zip_minus_one(fs_system*, const char*, const char*) { return -1; }
static int zip_remove(fs_system*, const char*, int) { return -1; }
static int zip_print_info(fs_system*, const char*, fs_file*) { return 0; }
static int zip_set_time(fs_system*, const char*, time_t) { return -1; }

/* The member list for the shared stat and find_first (none while writing). */
static int zip_list(fs_system* fs, const fs_info** entries, int* count)
{
    zip_data* d = zd(fs);
    if (!d->reader || load_cache(d) != 0) return -1;
    *entries = d->entries;
    *count = d->entry_count;
    return 0;
}

static int zip_stat(fs_system* fs, const char* name, fs_info* info)
{
    return fs_archive_stat(fs, name, info, zip_list);
}

static fs_find* zip_find_first(fs_system* fs, const char* pattern, fs_info* info)
{
    return fs_archive_find_first(fs, pattern, info, zip_list);
}

static int zip_volume_name(fs_system*, char* buffer, size_t size)
{
    if (size < 4) return 0;
    strcpy(buffer, "zip");
    return 3;
}

static int zip_free_space(fs_system* fs, int64_t* total, int64_t* free_bytes)
{
    if (!zd(fs)->reader) return -1;
    if (total) *total = fs->container_length;
    if (free_bytes) *free_bytes = 0;
    return 0;
}

/* An entry name that stays inside the folder it is extracted to: no leading separator, no
 * drive, no ':' and no ".." part. */
static int safe_member_name(const char* name)
{
    if (!name[0] || name[0] == '/' || name[0] == '\\' || strchr(name, ':')) return 0;
    const char* p = name;
    while (*p) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\') end++;
        if (end - p == 2 && p[0] == '.' && p[1] == '.') return 0;
        p = *end ? end + 1 : end;
    }
    return 1;
}

static void message(fs_copy_options* o, const char* format, const char* name)
{
    if (o->message) o->message(o->message_user, format, name);
}

static int zip_extract_all(fs_system* fs, fs_system* target, const char* target_folder,
                           fs_copy_options* options)
{
    zip_data* d = zd(fs);
    fs_copy_options defaults;
    if (!options) {
        memset(&defaults, 0, sizeof defaults);
        defaults.recursive = 1;
        defaults.overwrite_always = 1;
        options = &defaults;
    }
    if (!d->reader || !target || d->open_member || load_cache(d) != 0) return -1;
    if (unzGoToFirstFile(d->reader) != UNZ_OK) return -1;
    const char* folder = target_folder ? target_folder : "";
    char sep = target->separator;
    char last_made[FS_PATH_MAX] = "";
    int made_any = 0, failed = 0;
    for (int i = 0; i < d->dropped_count; i++) {
        message(options, "Skipped %s: the name is too long\n", d->dropped[i]);
        failed = 1;
    }
    for (int i = 0; i < d->entry_count; i++) {
        const char* stored = d->meta[i].stored;
        const fs_info* entry = &d->entries[i];
        if (!safe_member_name(stored)) {
            message(options, "Skipped %s: the name leaves the target folder\n", stored);
            continue;
        }
        char name[FS_PATH_MAX];
        size_t fl = strlen(folder), nl = strlen(stored);
        int need_sep = fl && folder[fl - 1] != '/' && folder[fl - 1] != '\\';
        if (fl + (size_t)need_sep + nl >= FS_PATH_MAX) {
            message(options, "Skipped %s: the name is too long\n", stored);
            failed = 1;
            continue;
        }
        memcpy(name, folder, fl);
        if (need_sep) name[fl++] = sep;
        memcpy(name + fl, stored, nl + 1);
        fs_set_separators(name + fl, sep);
        if (entry->attributes & FS_ATTR_FOLDER) {
            fs_trim_right(name, "./\\ ");
            fs_make_dirs(target, name);
            strcpy(last_made, name);
            made_any = 1;
            continue;
        }
        char parent[FS_PATH_MAX];
        fs_pattern_folder(name, parent, sizeof parent);
        if (parent[0] && (!made_any || _stricmp(parent, last_made) != 0)) {
            fs_make_dirs(target, parent);
            strcpy(last_made, parent);
            made_any = 1;
        }
        if (d->meta[i].encrypted) {
            message(options, "Encrypted %s: no password\n", stored);
            return -1;
        }
        fs_info existing;
        if (!options->overwrite_always && options->overwrite &&
            target->ops->stat(target, name, &existing) == 0) {
            int answer = options->overwrite(target, name, &existing, options);
            if (answer == 0) return -1;
            if (answer != 1) continue;
        }
        /* A member that cannot be read, or a target that cannot be made, is skipped; the
         * extraction goes on but does not report success. */
        fs_file* member = open_entry(fs, i, stored);
        if (!member) {
            message(options, "%s: the member cannot be read\n", stored);
            failed = 1;
            continue;
        }
        fs_info info = *entry;
        info.attributes &= ~(uint32_t)(FS_ATTR_ENCRYPTED | 0x200);
        fs_file* out = target->ops->open_file(target, name, FS_MODE_MAKE, &info);
        if (!out) {
            zf_close(&member);
            message(options, "%s failed\n", name);
            failed = 1;
            continue;
        }
        int ok = fs_copy_file_ex(target, fs, name, stored, &options->transfer, member, out);
        out->ops->close(&out);
        zf_close(&member);
        if (!ok) {
            message(options, "%s failed\n", name);
            target->ops->remove(target, name, 0);
            failed = 1;
        }
    }
    return failed ? -1 : 0;
}

static fs_file* zip_open_file(fs_system* fs, const char* name, int mode, const fs_info* info)
{
    zip_data* d = zd(fs);
    if (d->open_member || !name || !*name) return NULL;
    if (d->reader) {
        if (mode & (FS_MODE_WRITE | FS_MODE_CREATE)) return NULL;
        int i = find_entry(d, name);
        if (i < 0) return NULL;
        return open_entry(fs, i, name);
    }
    if ((mode & FS_MODE_MAKE) != FS_MODE_MAKE || strlen(name) >= FS_PATH_MAX) return NULL;
    zip_member* m = (zip_member*)calloc(1, sizeof *m);
    if (!m) return NULL;
    m->fs = fs;
    m->writing = 1;
    strcpy(m->name, name);
    if (info) {
        m->info = *info;
        m->has_info = 1;
    }
    stream_table table = member_writer;
    table.opaque = m;
    fs_file* file = fs_file_new(fs, &zip_file_ops, &table, m, name);
    if (!file) {
        free(m);
        return NULL;
    }
    d->open_member = file;
    fs_changed(fs, name);
    return file;
}

const fs_system_ops fs_zip_ops = {
    zip_open, zip_release, zip_open_buffer, zip_detach, zip_is_readonly, zip_check,
    zip_make_dir, zip_minus_one, zip_remove, zip_stat, NULL, zip_print_info, zip_set_time,
    zip_find_first, zip_volume_name, zip_free_space, zip_extract_all, zip_open_file
};
