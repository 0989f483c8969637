/* fs_arj.cpp - the ARJ archive file system: a read-only view of an ARJ archive through the
 * reader of arj_reader.cpp.  The archive file lives in a container file system (the context's
 * root when none is given) and is read through the archive stream table, so archives in
 * folders, in other archives and in memory (open_buffer, program resources) work alike.  The
 * member list is read once, on first use; one member is open at a time, since the archive
 * stream has one position.  The reader's format errors go to the standard output stream.
 * Separator '/'.
 * Called through fs_arj_ops by the package reader, the console shell and the copy routines. */
#include "vennkit.h"
#include "arj_reader.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct arj_data {
    arj_archive* archive;
    stream_table table;          /* the archive file in its container */
    fs_file*     memory_member;  /* open_buffer: the memory file holding the bytes */
    fs_file*     open_member;
    fs_info*     entries;        /* the member list, built on first use */
    int64_t*     header_pos;     /* where each listed member's header begins */
    int          entry_count;
    int          cached;
};

/* An open member file: the reader's member and its information. */
struct arj_open_member {
    arj_member* member;
    fs_info     info;
};

static arj_data* ad(fs_system* fs) { return (arj_data*)fs->data; }

static int print_stdout(void* output, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vfprintf((FILE*)output, format, args);
    va_end(args);
    fflush((FILE*)output);
    return n;
}

/* ---- member list ----------------------------------------------------------------------------- */

static void free_cache(arj_data* d)
{
    free(d->entries);
    d->entries = NULL;
    free(d->header_pos);
    d->header_pos = NULL;
    d->entry_count = 0;
    d->cached = 0;
}

/* Reads the member list once.  Names that do not fit a path are left out and reported; a
 * name is never cut into another one. */
static int load_cache(arj_data* d)
{
    if (d->cached)
        return 0;
    if (!d->archive || d->open_member)
        return -1;
    int capacity = 0;
    fs_info info;
    void* search = arj_find_table.first(d->archive, "", &info);
    for (int more = search != NULL; more; more = arj_find_table.next(search, &info) == 0) {
        arj_archive* a = d->archive;
        size_t n = strlen(a->name);
        int folder = (info.attributes & FS_ATTR_FOLDER) != 0;
        if (a->name_cut || n + (folder ? 2 : 0) >= FS_PATH_MAX) {
            print_stdout(stdout, "\nName too long: %.200s...\n", a->name);
            continue;
        }
        if (!n)
            continue;
        if (d->entry_count == capacity) {
            int grow = capacity ? capacity * 2 : 64;
            fs_info* e = (fs_info*)realloc(d->entries, (size_t)grow * sizeof *e);
            if (e)
                d->entries = e;
            int64_t* p = (int64_t*)realloc(d->header_pos, (size_t)grow * sizeof *p);
            if (p)
                d->header_pos = p;
            if (!e || !p)
                break;
            capacity = grow;
        }
        d->header_pos[d->entry_count] = a->header_pos;
        fs_info* e = &d->entries[d->entry_count++];
        *e = info;
        fs_set_separators(e->name, '/');
        if (folder) {
            /* A folder entry lists as the folder's "." so the whole-path rule shows it. */
            n = strlen(e->name);
            if (e->name[n - 1] != '/')
                e->name[n++] = '/';
            e->name[n++] = '.';
            e->name[n] = 0;
        }
    }
    if (search)
        arj_find_table.close(search);
    d->cached = 1;
    return 0;
}

/* ---- files ----------------------------------------------------------------------------------- */

static arj_open_member* om(fs_file* file) { return (arj_open_member*)file->stream->opaque; }

static void af_close(fs_file** handle)
{
    if (!handle || !*handle)
        return;
    fs_file* file = *handle;
    arj_data* d = ad(file->owner);
    arj_open_member* o = om(file);
    if (d->open_member == file)
        d->open_member = NULL;
    arj_member_close(&o->member);
    free(o);
    fs_file_free(handle);
}

static size_t af_read(fs_file* file, void* buffer, size_t count)
{
    return arj_member_read(om(file)->member, buffer, count);
}

static int af_seek(fs_file* file, int64_t offset, int origin)
{
    return arj_member_seek(om(file)->member, offset, origin);
}

static int af_tell(fs_file* file, int64_t* position)
{
    if (position)
        *position = (int64_t)om(file)->member->position;
    return 0;
}

static int af_stat(fs_file* file, fs_info* info)
{
    if (info)
        *info = om(file)->info;
    return 0;
}

static int64_t af_length(fs_file* file) { return (int64_t)om(file)->member->header.original_size; }

static int af_name(fs_file* file, char* buffer, size_t size)
{
    if (!size)
        return 0;
    const char* name = om(file)->member->name;
    size_t n = strlen(name);
    if (n >= size)
        n = size - 1;
    memcpy(buffer, name, n);
    buffer[n] = 0;
    return (int)n;
}

static int af_eof(fs_file* file)
{
    arj_member* m = om(file)->member;
    return m->position >= m->header.original_size;
}

static int af_set_time(fs_file*, time_t) { return -1; }

static unsigned long os_read(void* opaque, void*, void* buffer, unsigned long count)
{
    return (unsigned long)arj_member_read(((arj_open_member*)opaque)->member, buffer, count);
}
static uint64_t os_tell(void* opaque, void*) { return ((arj_open_member*)opaque)->member->position; }
static long os_seek(void* opaque, void*, uint64_t offset, int origin)
{
    return arj_member_seek(((arj_open_member*)opaque)->member, (int64_t)offset, origin);
}
static int os_close(void*, void*) { return 0; }
static int os_error(void*, void*) { return 0; }

/* The file's stream (the line reader runs over it). */
static const stream_table member_stream = {
    NULL, os_read, NULL, os_tell, os_seek, os_close, os_error, NULL
};

static char* af_read_line(fs_file* file, char* buffer, int size)
{
    return fs_read_line(file->handle, file->stream, buffer, size, &file->line_state);
}

static const fs_file_ops arj_file_ops = {
    af_close, af_read, NULL, af_seek, af_read_line, af_tell, fs_shared_printf, af_stat,
    af_length, af_name, af_eof, NULL, af_set_time
};

/* ---- file system ----------------------------------------------------------------------------- */

static fs_system* arj_fs_open(fs_context* context, fs_system* container, const char* path,
                              int kind, const char*)
{
    if (kind != 0 || !path || !*path)
        return NULL;
    fs_system* fs = fs_system_new();
    if (!fs)
        return NULL;
    arj_data* d = (arj_data*)calloc(1, sizeof *d);
    if (!d) {
        free(fs);
        return NULL;
    }
    fs->context = context;
    fs->container = container;
    fs->ops = &fs_arj_ops;
    fs->separator = '/';
    fs->data = d;
    fs_archive_stream_table(&d->table, fs);
    d->archive = arj_open(path, FS_MODE_READ, &d->table, print_stdout, stdout);
    if (!d->archive) {
        free(d);
        free(fs);
        return NULL;
    }
    return fs;
}

/* Ends the file system; the bytes of an open_buffer archive are handed back. */
static void* arj_end(fs_system* fs)
{
    arj_data* d = ad(fs);
    free_cache(d);
    arj_close(&d->archive);
    void* bytes = fs_archive_end_memory(fs, &d->memory_member);
    free(d);
    free(fs);
    return bytes;
}

static void arj_release(fs_system** handle) { fs_archive_release(handle, arj_end); }

static fs_system* arj_open_buffer(fs_context* context, void* bytes, size_t size)
{
    fs_file* member = NULL;
    fs_system* fs = fs_archive_open_buffer(context, bytes, size, arj_fs_open, &member);
    if (fs)
        ad(fs)->memory_member = member;
    return fs;
}

static void* arj_detach(fs_system** handle) { return fs_archive_detach(handle, arj_end); }

static int arj_one(fs_system*) { return 1; }
static int arj_make_dir(fs_system*, const char*, time_t) { return -1; }
/* Nothing is ever renamed or removed in an archive opened for reading: both fail, so that
 * whoever asked (the console shell's "del", a copy putting a new file in place) tells the
 * user instead of taking the name as changed. */
static int arj_rename(fs_system*, const char*, const char*) { return -1; }
static int arj_remove(fs_system*, const char*, int) { return -1; }
static int arj_print_info(fs_system*, const char*, fs_file*) { return 0; }
static int arj_set_time(fs_system*, const char*, time_t) { return -1; }

/* The member list for the shared stat and find_first. */
static int arj_list(fs_system* fs, const fs_info** entries, int* count)
{
    arj_data* d = ad(fs);
    if (load_cache(d) != 0)
        return -1;
    *entries = d->entries;
    *count = d->entry_count;
    return 0;
}

static int arj_stat(fs_system* fs, const char* name, fs_info* info)
{
    return fs_archive_stat(fs, name, info, arj_list);
}

static fs_find* arj_find_first(fs_system* fs, const char* pattern, fs_info* info)
{
    return fs_archive_find_first(fs, pattern, info, arj_list);
}

static int arj_volume_name(fs_system*, char* buffer, size_t size)
{
    if (size < 4)
        return 0;
    strcpy(buffer, "arj");
    return 3;
}

static int arj_free_space(fs_system* fs, int64_t* total, int64_t* free_bytes)
{
    if (total)
        *total = fs->container_length;
    if (free_bytes)
        *free_bytes = 0;
    return 0;
}

static fs_file* arj_open_file(fs_system* fs, const char* name, int, const fs_info*)
{
    arj_data* d = ad(fs);
    if (d->open_member || !name || !*name || strlen(name) >= FS_PATH_MAX)
        return NULL;
    if (load_cache(d) != 0)
        return NULL;
    char wanted[FS_PATH_MAX];
    strcpy(wanted, name);
    fs_set_separators(wanted, '/');
    arj_open_member* o = (arj_open_member*)calloc(1, sizeof *o);
    if (!o)
        return NULL;
    /* The walk for the member starts at the first listed header of that name rather than at the
     * first member, so opening every member in turn does not read the archive over and over;
     * should it not be found from there, the walk from the first member decides. */
    for (int i = 0; i < d->entry_count; i++) {
        if (!(d->entries[i].attributes & FS_ATTR_FOLDER) && arj_same_name(d->entries[i].name, wanted)) {
            arj_seek_header(d->archive, d->header_pos[i]);
            o->member = arj_member_open(d->archive, wanted);
            break;
        }
    }
    if (!o->member)
        o->member = arj_member_open(d->archive, wanted);
    if (!o->member) {
        free(o);
        return NULL;
    }
    arj_member_info(o->member, &o->info);
    fs_set_separators(o->info.name, '/');
    stream_table table = member_stream;
    table.opaque = o;
    fs_file* file = fs_file_new(fs, &arj_file_ops, &table, o->member, name);
    if (!file) {
        arj_member_close(&o->member);
        free(o);
        return NULL;
    }
    d->open_member = file;
    return file;
}

const fs_system_ops fs_arj_ops = {
    arj_fs_open, arj_release, arj_open_buffer, arj_detach, arj_one, arj_one,
    arj_make_dir, arj_rename, arj_remove, arj_stat, NULL, arj_print_info, arj_set_time,
    arj_find_first, arj_volume_name, arj_free_space, NULL, arj_open_file
};
