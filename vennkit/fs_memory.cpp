/* fs_memory.cpp - the memory file system: named files in heap buffers behind fs_system_ops,
 * the memory-file stream, the hand-over of archive bytes (fs_mem_add_buffer,
 * fs_mem_take_buffer) used by the zip and ARJ backends, and archives stored as program
 * resources (fs_open_resource).
 * Called by the frontend (a collection's database in memory), by the archive backends'
 * open_buffer and by whoever opens a resource archive.  Separator '/'. */
#include "vennkit.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* Copies a name into a FS_PATH_MAX field, cut to fit and always terminated. */
static void copy_name(char* dst, const char* src)
{
    size_t n = strlen(src);
    if (n > FS_PATH_MAX - 1) n = FS_PATH_MAX - 1;
    memcpy(dst, src, n);
    dst[n] = 0;
}

/* One memory file. */
struct fs_mem_file {
    int          modified;
    time_t       time;
    int64_t      size;
    uint8_t*     data;       /* at least size bytes, or null */
    char*        name;
    // Null on the last record. New files are appended, so the list keeps the order in which the
    // files were made.
    fs_mem_file* next;
    int64_t      capacity;   /* bytes allocated for data */
};

/* The handle of the memory-file stream. */
struct mem_stream {
    // Borrowed from the file system's list. Several streams may share one record, each with its
    // own position.
    fs_mem_file* file;
    int64_t      position;
};

// The list head is the fs->data pointer itself, so null there means no files. Handing out its
// address lets the insert and unlink loops treat the first record like the others.
static fs_mem_file** mem_head(fs_system* fs) { return (fs_mem_file**)&fs->data; }

static fs_mem_file* mem_find(fs_system* fs, const char* name)
{
    for (fs_mem_file* f = *mem_head(fs); f; f = f->next)
        if (fs_compare_path(f->name, name, 0) == 0) return f;
    return NULL;
}

static void mem_file_free(fs_mem_file* f)
{
    free(f->data);
    free(f->name);
    free(f);
}

// Fills info from the record. A null info is accepted, so a stat can serve as a plain test for
// existence.
static void mem_describe(const fs_mem_file* f, fs_info* info)
{
    if (!info) return;
    memset(info, 0, sizeof *info);
    info->created = info->accessed = info->written = f->time;
    info->size = f->size;
    copy_name(info->name, f->name);
}


/* ---------------------------------------------------------------------------------------- */
/* Memory-file stream                                                                        */
/* ---------------------------------------------------------------------------------------- */

static unsigned long ms_read(void*, void* handle, void* buffer, unsigned long count)
{
    mem_stream* s = (mem_stream*)handle;
    fs_mem_file* f = s->file;
    // The position may lie past the end after a seek, or after another open cut the file to
    // nothing. Such a read gives 0 bytes. The test also covers an empty file, whose data may be
    // null.
    if (s->position < 0 || s->position >= f->size) return 0;
    int64_t left = f->size - s->position;
    // With 10 bytes in the file and the position at 8, a read of 5 is cut to 2.
    if ((int64_t)count > left) count = (unsigned long)left;
    memcpy(buffer, f->data + s->position, count);
    s->position += count;
    return count;
}

/* The largest memory file: the database files and archives held in memory are far
 * smaller, and the bound keeps position + count and the doubling below from overflowing
 * after a seek far past the end. */
static const int64_t kMemFileMax = 0x7FFFFFFF;

// Makes room for size bytes and leaves f->size alone, which the caller raises once the bytes are
// in. Returns 0, or -1 with the record unchanged.
static int mem_reserve(fs_mem_file* f, int64_t size)
{
    if (size <= f->capacity) return 0;
    if (size > kMemFileMax) return -1;
    // Doubling keeps a run of small writes from reallocating each time. A new file starts at 256,
    // so a need of 1000 goes 512, 1024. A buffer taken over at 300 bytes grows from there to 600.
    int64_t capacity = f->capacity ? f->capacity : 256;
    while (capacity < size) capacity *= 2;
    // Doubling can step over the limit, as from 0x40000000 to 0x80000000. The size asked for was
    // checked above, so the trimmed capacity still holds it.
    if (capacity > kMemFileMax) capacity = kMemFileMax;
    if ((uint64_t)capacity > (uint64_t)SIZE_MAX) return -1;
    // The result goes to p first, because a failed realloc leaves the old block allocated and
    // f->data must go on pointing at it.
    uint8_t* p = (uint8_t*)realloc(f->data, (size_t)capacity);
    if (!p) return -1;
    f->data = p;
    f->capacity = capacity;
    return 0;
}

// Stores bytes at the position, growing the file as needed. Returns the number stored: 0 when
// there is no memory, and less than count when the size limit cuts the write.
static unsigned long ms_write(void*, void* handle, const void* bytes, unsigned long count)
{
    mem_stream* s = (mem_stream*)handle;
    fs_mem_file* f = s->file;
    if (s->position < 0 || count == 0 || s->position >= kMemFileMax) return 0;
    /* A write that would pass the largest size stores what fits. */
    if ((int64_t)count > kMemFileMax - s->position)
        count = (unsigned long)(kMemFileMax - s->position);
    // Cannot pass kMemFileMax, since count was cut to the room left. At position 0x7FFFFFF0 a
    // write of 100 is cut to 15.
    int64_t end = s->position + (int64_t)count;
    if (mem_reserve(f, end) != 0) return 0;
    // Clears the gap left by a seek past the end, since the buffer may hold old or uninitialised
    // bytes there. With size 4 and position 10, bytes 4 to 9 become zero. It has to run before
    // f->size is raised.
    if (s->position > f->size) memset(f->data + f->size, 0, (size_t)(s->position - f->size));
    memcpy(f->data + s->position, bytes, count);
    s->position = end;
    // A write inside the file leaves the size as it was; only one that ends past it makes the file
    // longer.
    if (end > f->size) f->size = end;
    f->modified = 1;
    f->time = time(NULL);
    return count;
}

static uint64_t ms_tell(void*, void* handle)
{
    return (uint64_t)((mem_stream*)handle)->position;
}

// Moves the position, which may go past the end: a read there gives nothing and a write fills the
// gap with zeros. A negative result is refused and the old position stays.
static long ms_seek(void*, void* handle, uint64_t offset, int origin)
{
    mem_stream* s = (mem_stream*)handle;
    int64_t p = fs_seek_calc((int64_t)offset, origin, s->position, s->file->size);
    if (p < 0) return -1;
    s->position = p;
    return 0;
}

// Frees the stream alone. The file record and its bytes stay in the list, so the content can be
// opened again by name.
static int ms_close(void*, void* handle)
{
    free(handle);
    return 0;
}

static int ms_error(void*, void*) { return 0; }

// These functions take the stream from their second argument and ignore the first.
static const stream_table mem_stream_table = {
    NULL, ms_read, ms_write, ms_tell, ms_seek, ms_close, ms_error, NULL
};

/* ---------------------------------------------------------------------------------------- */
/* File operations                                                                           */
/* ---------------------------------------------------------------------------------------- */

static mem_stream* file_stream(fs_file* file) { return (mem_stream*)file->handle; }

static int mf_stat(fs_file* file, fs_info* info)
{
    if (!info) return 0;
    fs_mem_file* f = file_stream(file)->file;
    memset(info, 0, sizeof *info);
    info->attributes = FS_ATTR_ARCHIVE;
    info->size = f->size;
    copy_name(info->name, f->name);
    return 0;
}

static int64_t mf_length(fs_file* file) { return file_stream(file)->file->size; }

// Copies the name, cut to fit, and returns the length copied without the terminator. With size 5,
// "MEMFILE" gives "MEMF" and 4.
static int mf_name(fs_file* file, char* buffer, size_t size)
{
    if (!size) return 0;
    const char* name = file_stream(file)->file->name;
    size_t n = strlen(name);
    if (n >= size) n = size - 1;
    memcpy(buffer, name, n);
    buffer[n] = 0;
    return (int)n;
}

// True as soon as the position reaches the size, with no failed read needed first. An empty file
// is at its end from the start.
static int mf_eof(fs_file* file)
{
    mem_stream* s = file_stream(file);
    return s->position >= s->file->size;
}

static int mf_set_time(fs_file* file, time_t t)
{
    file_stream(file)->file->time = t;
    return 0;
}

static const fs_file_ops mem_file_ops = {
    fs_shared_close, fs_shared_read, fs_shared_write, fs_shared_seek, fs_shared_read_line,
    fs_shared_tell, fs_shared_printf, mf_stat, mf_length, mf_name, mf_eof, NULL, mf_set_time
};

/* ---------------------------------------------------------------------------------------- */
/* File-system operations                                                                    */
/* ---------------------------------------------------------------------------------------- */

static fs_system* mem_open(fs_context* context, fs_system*, const char* name, int, const char*)
{
    fs_system* fs = fs_system_new();
    if (!fs) return NULL;
    fs->context = context;
    fs->ops = &fs_mem_ops;
    fs->separator = '/';
    if (name) copy_name(fs->path, name);
    return fs;
}

static void mem_release(fs_system** handle)
{
    // Null while other references remain; only the last holder goes on to free the files and the
    // record.
    fs_system* fs = fs_drop_ref(handle);
    if (!fs) return;
    fs_mem_file* f = *mem_head(fs);
    while (f) {
        fs_mem_file* next = f->next;
        mem_file_free(f);
        f = next;
    }
    free(fs);
}

static fs_system* mem_open_buffer(fs_context*, void*, size_t) { return NULL; }
static void* mem_detach(fs_system**) { return NULL; }
static int mem_is_readonly(fs_system*) { return 0; }
static int mem_check(fs_system*) { return 1; }
static int mem_make_dir(fs_system*, const char*, time_t) { return -1; }
static int mem_rename(fs_system*, const char*, const char*) { return 0; }

static int mem_remove(fs_system* fs, const char* name, int)
{
    // link points at the pointer that leads to the current record, so unlinking the first record
    // also updates the list head.
    for (fs_mem_file** link = mem_head(fs); *link; link = &(*link)->next) {
        fs_mem_file* f = *link;
        if (_stricmp(f->name, name) == 0) {
            *link = f->next;
            mem_file_free(f);
            // The record is already freed here, so name must not point into the record's own name.
            fs_changed(fs, name);
            return 0;
        }
    }
    return -1;
}

static int mem_stat(fs_system* fs, const char* name, fs_info* info)
{
    fs_mem_file* f = mem_find(fs, name);
    if (!f) return -1;
    mem_describe(f, info);
    return 0;
}

static int mem_print_info(fs_system*, const char*, fs_file*) { return 0; }

static int mem_set_time(fs_system* fs, const char* name, time_t t)
{
    fs_mem_file* f = mem_find(fs, name);
    if (!f) return -1;
    f->time = t;
    return 0;
}

/* Without a pattern, every memory file in list order.  With one, the names (which may
 * hold '/') are filtered as archive members are: files at the pattern's level and the
 * folders that deeper names imply, so trees copy in and out. */
static fs_find* mem_find_first(fs_system* fs, const char* pattern, fs_info* info)
{
    // The files are counted, then described into one array, so the search works on a snapshot and
    // files removed later do not disturb it. An empty file system gives null.
    int count = 0;
    for (fs_mem_file* f = *mem_head(fs); f; f = f->next) count++;
    if (!count) return NULL;
    fs_info* all = (fs_info*)calloc((size_t)count, sizeof *all);
    if (!all) return NULL;
    int i = 0;
    for (fs_mem_file* f = *mem_head(fs); f; f = f->next) mem_describe(f, &all[i++]);
    fs_array_listing* list;
    char folder[FS_PATH_MAX] = "";
    if (!pattern || !*pattern) {
        list = fs_array_new(0);
        // A failed add ends the loop because list is then null, which relies on fs_array_free
        // clearing it through the pointer. The test after free(all) turns that into a null result.
        for (i = 0; list && i < count; i++)
            if (fs_array_add(list, &all[i]) != 0) fs_array_free(&list);
    } else {
        list = fs_collect_match(all, count, pattern, 0);
        fs_pattern_folder(pattern, folder, sizeof folder);
    }
    free(all);
    if (!list) return NULL;
    return fs_find_from_array(fs, folder, list, info);
}

static int mem_volume_name(fs_system*, char* buffer, size_t size)
{
    // Room for the three letters and the terminator; the length returned leaves the terminator
    // out.
    if (size < 4) return 0;
    strcpy(buffer, "mem");
    return 3;
}

static int mem_free_space(fs_system*, int64_t*, int64_t*) { return -1; }

// Opens the named file. A name not yet in the list is added as an empty file, and mode is not
// consulted for that.
static fs_file* mem_open_file(fs_system* fs, const char* name, int mode, const fs_info*)
{
    if (!name) return NULL;
    fs_mem_file* f = mem_find(fs, name);
    if (!f) {
        f = (fs_mem_file*)calloc(1, sizeof *f);
        if (!f) return NULL;
        f->name = _strdup(name);
        if (!f->name) {
            free(f);
            return NULL;
        }
        f->time = time(NULL);
        fs_mem_file** link = mem_head(fs);
        while (*link) link = &(*link)->next;
        *link = f;
    }
    // Only the size drops to 0. The buffer and its capacity stay, so new content reuses the
    // memory.
    if (mode & FS_MODE_CREATE) f->size = 0;
    mem_stream* s = (mem_stream*)calloc(1, sizeof *s);
    if (!s) return NULL;
    s->file = f;
    // A local copy, so that opaque can name this stream while the shared table stays constant.
    stream_table table = mem_stream_table;
    table.opaque = s;
    fs_file* file = fs_file_new(fs, &mem_file_ops, &table, s, name);
    if (!file) {
        free(s);
        return NULL;
    }
    if (mode & (FS_MODE_WRITE | FS_MODE_CREATE)) fs_changed(fs, name);
    return file;
}

const fs_system_ops fs_mem_ops = {
    mem_open, mem_release, mem_open_buffer, mem_detach, mem_is_readonly, mem_check,
    mem_make_dir, mem_rename, mem_remove, mem_stat, NULL, mem_print_info, mem_set_time,
    mem_find_first, mem_volume_name, mem_free_space, NULL, mem_open_file
};

/* ---------------------------------------------------------------------------------------- */
/* Archive bytes                                                                             */
/* ---------------------------------------------------------------------------------------- */

fs_file* fs_mem_add_buffer(fs_system* mem, const char* name, void* bytes, int64_t size)
{
    // The ops test must come before anything else touches mem: only a memory file system keeps a
    // list of fs_mem_file records in its data field.
    if (!mem || mem->ops != &fs_mem_ops || size < 0) return NULL;
    fs_file* file = mem_open_file(mem, name, FS_MODE_MAKE, NULL);
    if (!file) return NULL;
    fs_mem_file* f = file_stream(file)->file;
    // A file of that name may have existed and still hold a buffer, which would leak if it were
    // simply overwritten.
    free(f->data);
    // From here the record owns the bytes: mem_file_free frees them and a growing write
    // reallocates them, so they must come from malloc or be taken back with fs_mem_take_buffer
    // first. When null was returned above, they still belong to the caller.
    f->data = (uint8_t*)bytes;
    f->size = f->capacity = size;
    return file;
}

// Closes the file, removes it from its file system and hands its bytes to the caller, who then
// owns them. The result is null for a file that never had a buffer.
void* fs_mem_take_buffer(fs_file** handle)
{
    if (!handle || !*handle) return NULL;
    fs_file* file = *handle;
    // The owner and the record are fetched before the close, as file must not be used after it.
    fs_system* fs = file->owner;
    fs_mem_file* f = file_stream(file)->file;
    void* bytes = f->data;
    // Detaching the buffer first means that mem_file_free below frees the record and name but not
    // the bytes being returned.
    f->data = NULL;
    f->size = f->capacity = 0;
    file->ops->close(handle);
    for (fs_mem_file** link = mem_head(fs); *link; link = &(*link)->next) {
        if (*link == f) {
            *link = f->next;
            mem_file_free(f);
            break;
        }
    }
    return bytes;
}

/* ---------------------------------------------------------------------------------------- */
/* Resource archives                                                                         */
/* ---------------------------------------------------------------------------------------- */

/* File systems whose bytes are a locked program resource; their release must not free
 * the bytes.  Few are open at a time, so a short list serves. */
#define RESOURCE_SLOTS 64
// A null entry is a free slot.
static const fs_system* resource_systems[RESOURCE_SLOTS];

int fs_is_resource(const fs_system* fs)
{
    // Without this test a null fs would match the first free slot and be reported as a resource.
    if (!fs) return 0;
    for (int i = 0; i < RESOURCE_SLOTS; i++)
        if (resource_systems[i] == fs) return 1;
    return 0;
}

// Must run before the file system's memory is reused. A later file system at the same address
// would otherwise pass for a resource and its bytes would never be freed.
void fs_resource_forget(const fs_system* fs)
{
    for (int i = 0; i < RESOURCE_SLOTS; i++)
        if (resource_systems[i] == fs) resource_systems[i] = NULL;
}

fs_system* fs_open_resource(fs_context* context, const fs_system_ops* ops, const char* name,
                            const char* type, void* module)
{
    if (!ops || !ops->open_buffer) return NULL;
    // The slot is found before anything is opened, so a full table fails with nothing to undo. It
    // is filled only after open_buffer succeeds.
    int slot = -1;
    for (int i = 0; i < RESOURCE_SLOTS && slot < 0; i++)
        if (!resource_systems[i]) slot = i;
    if (slot < 0) return NULL;
    HMODULE m = (HMODULE)module;
    HRSRC found = FindResourceA(m, name, type);
    if (!found) return NULL;
    HGLOBAL loaded = LoadResource(m, found);
    DWORD size = SizeofResource(m, found);
    // The pointer leads into the loaded module, so it stays valid only while the module is loaded
    // and must not go to free.
    void* bytes = loaded ? LockResource(loaded) : NULL;
    if (!bytes || !size) return NULL;
    fs_system* fs = ops->open_buffer(context, bytes, size);
    if (fs) resource_systems[slot] = fs;
    return fs;
}

/* ---------------------------------------------------------------------------------------- */
/* Archive backends over memory                                                              */
/* ---------------------------------------------------------------------------------------- */

fs_system* fs_archive_open_buffer(fs_context* context, void* bytes, size_t size,
                                  fs_archive_open_fn open, fs_file** memory_member)
{
    // The archive code reads from a file system, so the bytes are wrapped as the single member of
    // a private one. On success that file system and its open member live on until
    // fs_archive_end_memory.
    fs_system* mem = fs_mem_ops.open(context, NULL, "ROOT", 0, NULL);
    if (!mem) return NULL;
    fs_file* member = fs_mem_add_buffer(mem, "MEMFILE", bytes, (int64_t)size);
    if (!member) {
        mem->ops->release(&mem);
        return NULL;
    }
    fs_system* fs = open(context, mem, "MEMFILE", 0, NULL);
    if (!fs) {
        // Has to come before the release, which frees the buffers of the files still listed.
        fs_mem_take_buffer(&member);   /* the caller keeps its bytes */
        mem->ops->release(&mem);
        return NULL;
    }
    *memory_member = member;
    return fs;
}

// Undoes fs_archive_open_buffer and returns the bytes. For an archive not opened from memory,
// *memory_member is null and so is the result.
void* fs_archive_end_memory(fs_system* fs, fs_file** memory_member)
{
    void* bytes = NULL;
    if (*memory_member) {
        // The bytes are taken out before the container is released, as the release would free them
        // with the member.
        bytes = fs_mem_take_buffer(memory_member);
        fs_system* mem = fs->container;
        if (mem) mem->ops->release(&mem);
    }
    fs_resource_forget(fs);
    return bytes;
}

void fs_archive_release(fs_system** handle, void* (*end)(fs_system* fs))
{
    fs_system* fs = fs_drop_ref(handle);
    if (!fs) return;
    /* Bytes of a program resource belong to the program image: never freed. */
    int borrowed = fs_is_resource(fs);
    // The resource question is settled before this call because an end that uses
    // fs_archive_end_memory clears the slot, and the bytes would then look like heap memory. A
    // null result is fine for free.
    void* bytes = end(fs);
    if (!borrowed) free(bytes);
}

// Ends the file system and passes its bytes on without freeing them. Unlike fs_archive_release it
// does not go through fs_drop_ref, so the end is immediate.
void* fs_archive_detach(fs_system** handle, void* (*end)(fs_system* fs))
{
    if (!handle || !*handle) return NULL;
    fs_system* fs = *handle;
    *handle = NULL;
    return end(fs);
}

int fs_archive_stat(fs_system* fs, const char* name, fs_info* info, fs_archive_list_fn list)
{
    char plain[FS_PATH_MAX];
    // Trailing separators are dropped in a copy: "docs/" becomes "docs", and "/" becomes empty and
    // so means the archive itself. A name too long for the copy is used as given.
    if (name && strlen(name) < sizeof plain) {
        strcpy(plain, name);
        fs_trim_right(plain, "/\\");
        name = plain;
    }
    if (!name || !*name) {
        /* The archive itself, as a folder. */
        fs_system* container = fs->container ? fs->container : fs->context->root;
        fs_info archive;
        // Size and times come from the archive's own entry in its container, or in the context's
        // root when it has none. The attributes are then replaced, so that it shows as a folder
        // only.
        if (!container || container->ops->stat(container, fs->path, &archive) != 0)
            return -1;
        archive.attributes = FS_ATTR_FOLDER;
        if (info)
            *info = archive;
        return 0;
    }
    const fs_info* entries;
    int count;
    // Wildcards are refused because fs_collect_match takes a pattern, and the first match would
    // pass for the file asked about.
    if (strpbrk(name, "*?") || list(fs, &entries, &count) != 0)
        return -1;
    fs_array_listing* kept = fs_collect_match(entries, count, name, 0);
    if (!kept)
        return -1;
    fs_info first;
    // The entry is copied out, so the list can be freed once for both outcomes; info is written
    // only on success.
    int r = fs_array_first(kept, &first);
    fs_array_free(&kept);
    if (r != 0)
        return -1;
    if (info)
        *info = first;
    return 0;
}

// Lists the members that match the pattern, with none given meaning "*". The entries stay with the
// backend and are not freed here. Null means that the listing failed or nothing could be
// collected.
fs_find* fs_archive_find_first(fs_system* fs, const char* pattern, fs_info* info,
                               fs_archive_list_fn list)
{
    const fs_info* entries;
    int count;
    if (list(fs, &entries, &count) != 0)
        return NULL;
    if (!pattern || !*pattern)
        pattern = "*";
    fs_array_listing* kept = fs_collect_match(entries, count, pattern, 0);
    if (!kept)
        return NULL;
    char folder[FS_PATH_MAX];
    fs_pattern_folder(pattern, folder, sizeof folder);
    return fs_find_from_array(fs, folder, kept, info);
}
