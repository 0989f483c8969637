/* vennkit.h - the one public interface of vennkit, the file-system library.
 *
 * vennkit reaches files wherever they live (a native folder, a zip or ARJ archive, a CPC disk
 * image, memory, an FTP folder, an archive stored as a program resource) through one pair of
 * constant operation tables: every backend is one source file that fills one `fs_system_ops`
 * and one `fs_file_ops` table, and callers only ever call through them.  A file system may
 * live inside a file of another one (its container), so a disk image inside a zip archive
 * inside a folder opens as a chain of three.  Modules that open files themselves (minizip,
 * the dBase engine, the ini store, the PNG code) take a `stream_table` instead.
 *
 * Results: 0 for success and -1 for failure unless a routine says otherwise; opens return
 * null; release, close and detach take the address of the handle and clear it.  Nothing here
 * throws, writes to stderr or shows a message.
 *
 * Who defines what (all in vennkit/):
 *   fs_core.cpp    records, context, chains and full paths, shared file routines, formatting
 *   fs_stream.cpp  stream tables, fs_stream_length, fs_seek_calc, the line reader
 *   fs_find.cpp    listings: array listing, filtered listing, wildcard matching
 *   fs_time.cpp    time conversions
 *   fs_native.cpp  the native folder backend (fs_native_ops)
 *   other backends and the utilities (copy, trees, path texts, dump, bit array ...) in their
 *   own files, as marked below.
 */
#ifndef VENNKIT_H
#define VENNKIT_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <time.h>

/* Longest name or path the library handles, terminating NUL included. */
#define FS_PATH_MAX 260

/* fs_info attributes. */
enum {
    FS_ATTR_READONLY  = 0x01,
    FS_ATTR_HIDDEN    = 0x02,
    FS_ATTR_SYSTEM    = 0x04,
    FS_ATTR_FOLDER    = 0x10,
    FS_ATTR_ARCHIVE   = 0x20,
    FS_ATTR_NORMAL    = 0x80,   /* passed to set_attributes to make a file writable */
    FS_ATTR_ENCRYPTED = 0x100   /* encrypted zip member */
};

/* Open modes of open_file and of stream tables, a bit set.  Callers use FS_MODE_READ to
 * read, FS_MODE_WRITE | FS_MODE_CREATE (10) to make a file, FS_MODE_READ | FS_MODE_EXISTING
 * (5) for archive members being extracted. */
enum {
    FS_MODE_READ     = 1,
    FS_MODE_WRITE    = 2,
    FS_MODE_EXISTING = 4,   /* open an existing file for update */
    FS_MODE_CREATE   = 8,   /* create; an existing file is emptied */
    FS_MODE_MAKE     = FS_MODE_WRITE | FS_MODE_CREATE
};

/* Seek origins. */
enum { FS_SEEK_SET = 0, FS_SEEK_CUR = 1, FS_SEEK_END = 2 };

struct fs_context;
struct fs_system;
struct fs_file;
struct fs_find;
struct fs_info;
struct fs_copy_options;
struct fs_transfer_options;

/* ---------------------------------------------------------------------------------------- */
/* Stream table                                                                              */
/* ---------------------------------------------------------------------------------------- */

/* Eight entries with exactly the layout and argument types of minizip's 64-bit file-function
 * table (zlib_filefunc64_def), so one table is handed to minizip unchanged.  Positions and
 * offsets travel as 64-bit two's-complement values: seek's offset is read as signed, tell's
 * result is a position from 0 up.  An entry that an instance does not offer is null. */
typedef void*         (*stream_open_fn)(void* opaque, const void* name, int mode);
typedef unsigned long (*stream_read_fn)(void* opaque, void* handle, void* buffer,
                                        unsigned long count);
typedef unsigned long (*stream_write_fn)(void* opaque, void* handle, const void* bytes,
                                         unsigned long count);
typedef uint64_t      (*stream_tell_fn)(void* opaque, void* handle);
typedef long          (*stream_seek_fn)(void* opaque, void* handle, uint64_t offset, int origin);
typedef int           (*stream_close_fn)(void* opaque, void* handle);
typedef int           (*stream_error_fn)(void* opaque, void* handle);

struct stream_table {
    stream_open_fn  open;    /* (opaque, name, mode) -> handle, or null */
    stream_read_fn  read;    /* bytes read, 0 at the end or on failure */
    stream_write_fn write;   /* bytes written, 0 on failure */
    stream_tell_fn  tell;    /* position */
    stream_seek_fn  seek;    /* 0, or -1 (unknown origin, position out of bounds) */
    stream_close_fn close;   /* 0, non-zero when the file could not be completed */
    stream_error_fn error;   /* non-zero when the stream has failed */
    void*           opaque;  /* first argument of every entry */
};

/* C library streams (opaque null): (mode & 3) == 1 opens "rb", else bit 4 "r+b", else bit 8
 * "wb", else nothing; close returns fclose's result.  (Not named after minizip's own filler,
 * which it must link beside.) */
void fs_fill_stdio_table(stream_table* table);

/* Over a file system (opaque = the fs_system): open is the file system's open_file with no
 * fs_info; the handle is the fs_file. */
void fs_stream_table(stream_table* table, fs_system* fs);

/* The archive file of a zip or ARJ file system: opens the name in archive->container (the
 * context's root when null), copies the name into archive->path and, unless the mode has
 * FS_MODE_CREATE, stores the file's length in archive->container_length. */
void fs_archive_stream_table(stream_table* table, fs_system* archive);

/* Writes that fail where nothing can return the failure.  A file's close and a file
 * system's release return nothing, yet they may have to finish a write: a native file's
 * last buffered bytes, a zip member or the archive's central directory, a disk image
 * written back into its container.  Each such failure adds one to a count; a caller that
 * must know compares fs_write_failures() before and after the close or release.  The
 * stream table over a file system turns a failure counted during a file's close into its
 * close result -1.  Backends count with fs_note_write_failure. */
unsigned fs_write_failures(void);
void fs_note_write_failure(void);

/* Length of an open stream; the position is left where it was.  -1 when it cannot seek. */
int64_t fs_stream_length(void* handle, const stream_table* table);

/* Position arithmetic of the bounded streams (CP/M, memory, zip and ARJ members): the new
 * position for (offset, origin) from current within a stream of size bytes, or -1 (origin
 * unknown, or the result below 0; origins 1 and 2 must also stay at or below size). */
int64_t fs_seek_calc(int64_t offset, int origin, int64_t current, int64_t size);

/* The line reader over a stream (at most size - 1 characters, the line feed kept, carriage
 * returns dropped, NUL and 0x1A end the text; a leading FF FE switches to UTF-16 and sets
 * *utf16, which the caller keeps for later lines).  The buffer, or null at the end. */
char* fs_read_line(void* handle, const stream_table* table, char* buffer, int size, int* utf16);

/* ---------------------------------------------------------------------------------------- */
/* Records                                                                                   */
/* ---------------------------------------------------------------------------------------- */

/* File information of stat, listings and copies.  Times in seconds since 1970 (UTC), 0 when
 * unknown; applied to a file, a write time of 0 sets no times. */
struct fs_info {
    uint32_t attributes;
    time_t   created;
    time_t   accessed;
    time_t   written;
    int64_t  size;
    char     name[FS_PATH_MAX];   /* in listings relative to the listed folder */
};

/* Called by a backend, when set, after each successful change of a name: make_dir, rename
 * (old, then new name), remove, set_attributes, open_file in a write mode, each write. */
typedef void (*fs_change_fn)(fs_system* fs, const char* name, void* user);

struct fs_system_ops {
    /* 0: context, container (null: the context's root), path, kind, credential text */
    fs_system* (*open)(fs_context* context, fs_system* container, const char* path, int kind,
                       const char* credentials);
    /* 1: drops one reference, ends the file system at zero, always clears *fs */
    void (*release)(fs_system** fs);
    /* 2: a file system over heap bytes, which it takes over on success */
    fs_system* (*open_buffer)(fs_context* context, void* bytes, size_t size);
    /* 3: ends the file system whatever its count, clears *fs, gives back the open_buffer
     *    bytes (null for others) */
    void* (*detach)(fs_system** fs);
    /* 4 */ int (*is_readonly)(fs_system* fs);
    /* 5: non-zero when the contents are sound */
    int (*check)(fs_system* fs);
    /* 6: time of the new folder, or -1 */
    int (*make_dir)(fs_system* fs, const char* name, time_t time);
    /* 7 */ int (*rename)(fs_system* fs, const char* old_name, const char* new_name);
    /* 8 */ int (*remove)(fs_system* fs, const char* name, int recycle);
    /* 9: 0, or -1 when absent; info may be null */
    int (*stat)(fs_system* fs, const char* name, fs_info* info);
    /* 10: may be empty (null) */
    int (*set_attributes)(fs_system* fs, const char* name, uint32_t attributes);
    /* 11: 1 after printing, 0 when the backend has no report */
    int (*print_info)(fs_system* fs, const char* path, fs_file* output);
    /* 12 */ int (*set_time)(fs_system* fs, const char* name, time_t time);
    /* 13: a listing with the first entry in *info, or null when nothing matches */
    fs_find* (*find_first)(fs_system* fs, const char* pattern, fs_info* info);
    /* 14: length of the text written */
    int (*volume_name)(fs_system* fs, char* buffer, size_t size);
    /* 15 */ int (*free_space)(fs_system* fs, int64_t* total, int64_t* free_bytes);
    /* 16: may be empty (null) */
    int (*extract_all)(fs_system* fs, fs_system* target, const char* target_folder,
                       fs_copy_options* options);
    /* 17: info (may be null) is applied to a written file when it is closed */
    fs_file* (*open_file)(fs_system* fs, const char* name, int mode, const fs_info* info);
};

struct fs_file_ops {
    /* 0: frees the file and clears *file */
    void (*close)(fs_file** file);
    /* 1: bytes read, 0 at the end or on failure */
    size_t (*read)(fs_file* file, void* buffer, size_t count);
    /* 2: bytes written, 0 on failure */
    size_t (*write)(fs_file* file, const void* bytes, size_t count);
    /* 3 */ int (*seek)(fs_file* file, int64_t offset, int origin);
    /* 4: the buffer, or null at the end */
    char* (*read_line)(fs_file* file, char* buffer, int size);
    /* 5: stores the position, 0 */
    int (*tell)(fs_file* file, int64_t* position);
    /* 6: characters written */
    int (*printf)(fs_file* file, const char* format, va_list args);
    /* 7 */ int (*stat)(fs_file* file, fs_info* info);
    /* 8 */ int64_t (*length)(fs_file* file);
    /* 9: copies the file's name (the name given at open; a disk-image file's CP/M name),
     *    returns its length */
    int (*name)(fs_file* file, char* buffer, size_t size);
    /* 10: non-zero once the end was reached */
    int (*eof)(fs_file* file);
    /* 11: may be empty (null); non-zero when every byte was copied */
    int (*copy_from)(fs_file* target, fs_file* source, fs_transfer_options* options,
                     const fs_info* source_info);
    /* 12 */ int (*set_time)(fs_file* file, time_t time);
};

/* One per program run (fs_open_context .. fs_close_context). */
struct fs_context {
    fs_system* root;          /* native, empty path: all drives, takes full Windows paths */
    fs_file*   console_in;    /* the root's "$CONIN", mode 1 */
    fs_file*   console_out;   /* the root's "$CONOUT", mode 2 */
    fs_file*   debug_out;     /* only printf is filled: to the debugger output */
    char       separator;     /* '\\': joins names when the caller names none */
    char*      work_folder;   /* heap copy of the folder given at open, or null */
    int        console_window; /* non-zero: "$CONIN" and "$CONOUT" are the process's console
                                * ("CONIN$", "CONOUT$") whatever standard streams it inherited;
                                * set by a caller that made that console */
};

struct fs_system {
    fs_context*          context;
    fs_system*           container;   /* holds this one's file, or null */
    const fs_system_ops* ops;         /* also identifies the backend */
    char                 path[FS_PATH_MAX];
    int                  modified;
    char                 separator;   /* '\\' native, '/' every other backend */
    int                  refs;        /* 1 at creation */
    void*                change_user;
    fs_change_fn         on_change;   /* null unless a caller sets it */
    void*                data;        /* the backend's own */
    int64_t              container_length;
};

struct fs_file {
    fs_system*         owner;
    const fs_file_ops* ops;
    stream_table*      stream;       /* heap copy with open cleared, or null */
    int                line_state;   /* 1 once the line reader saw a UTF-16 mark */
    void*              handle;       /* the stream's handle, or the backend's own record */
    char               name[FS_PATH_MAX];
};

struct fs_find_ops {
    int  (*next)(fs_find* find, fs_info* info);   /* 0 while an entry came, non-zero at end */
    void (*close)(fs_find** find);                /* frees, clears *find */
};

struct fs_find {
    char*              folder;    /* heap: the folder part of the pattern */
    fs_system*         owner;
    const fs_find_ops* ops;
    void*              listing;   /* the backend's listing (usually an fs_array_listing) */
};

/* ---------------------------------------------------------------------------------------- */
/* Backend tables (each defined in its backend's file)                                       */
/* ---------------------------------------------------------------------------------------- */

extern const fs_system_ops fs_native_ops;    /* fs_native.cpp */
extern const fs_file_ops   fs_native_file_ops;
extern const fs_system_ops fs_zip_ops;       /* fs_zip.cpp */
extern const fs_system_ops fs_dsk_ops;       /* disk images (CP/M) */
extern const fs_system_ops fs_mem_ops;       /* fs_memory.cpp */
extern const fs_system_ops fs_arj_ops;       /* ARJ archives */
extern const fs_system_ops fs_ftp_ops;       /* FTP folders */

/* ---------------------------------------------------------------------------------------- */
/* Core (fs_core.cpp)                                                                        */
/* ---------------------------------------------------------------------------------------- */

/* Opens the root (all drives), makes the folder when given and missing (null on failure),
 * opens the console files and the debug output. */
fs_context* fs_open_context(const char* work_folder);
/* (Re)opens "$CONIN" (mode 1) and "$CONOUT" (mode 2) in the root, closing open ones first;
 * 0 when both opened, else -1.  With console_window set they are the console's own. */
int fs_context_open_console(fs_context* context);
/* Closes the console files, releases the root, frees the rest; clears *context. */
void fs_close_context(fs_context** context);

/* A zeroed record (calloc; end it with free) with reference count 1. */
fs_system* fs_system_new(void);
/* For release entries: clears *fs; returns the file system when this call dropped its last
 * reference (the caller then ends it), else null. */
fs_system* fs_drop_ref(fs_system** fs);
/* Calls fs->on_change when set. */
void fs_changed(fs_system* fs, const char* name);

/* Full names: the chain's paths from the outermost inward, joined with sep (0 gives '!'),
 * every '/' and '\\' turned into sep; fs_full_path appends name the same way.  Return buffer
 * (always terminated, cut at size - 1). */
char* fs_system_path(const fs_system* fs, char* buffer, size_t size, char sep);
char* fs_full_path(const fs_system* fs, char* buffer, size_t size, char sep, const char* name);

/* A file record (calloc) for a backend's open_file: stream (may be null) is copied to the
 * heap with open cleared; name is copied as given.  fs_file_free frees stream copy and
 * record and clears *file. */
fs_file* fs_file_new(fs_system* owner, const fs_file_ops* ops, const stream_table* stream,
                     void* handle, const char* name);
void fs_file_free(fs_file** file);

/* The shared routines over a file's stream, for backends' fs_file_ops rows. */
void   fs_shared_close(fs_file** file);   /* stream close, then fs_file_free */
size_t fs_shared_read(fs_file* file, void* buffer, size_t count);
size_t fs_shared_write(fs_file* file, const void* bytes, size_t count);  /* + on-change */
int    fs_shared_seek(fs_file* file, int64_t offset, int origin);
char*  fs_shared_read_line(fs_file* file, char* buffer, int size);
int    fs_shared_tell(fs_file* file, int64_t* position);
/* Formats into 512 bytes (longer output is cut) and writes through file->ops->write. */
int    fs_shared_printf(fs_file* file, const char* format, va_list args);

/* vsnprintf that always terminates within size; returns the characters stored. */
int fs_vformat(char* buffer, size_t size, const char* format, va_list args);
/* Formatted output through the file's printf entry; 0 when the file or entry is missing. */
int fs_printf(fs_file* file, const char* format, ...);
/* The same with the file passed as void*, for routines that take an fs_printf_fn. */
int fs_printf_to(void* file, const char* format, ...);
/* At most 255 characters to the debugger output. */
int fs_debug_printf(const char* format, ...);

/* Copies src into a heap record *dst (allocating it), or frees *dst when src is null. */
void fs_info_assign(fs_info** dst, const fs_info* src);

/* ---------------------------------------------------------------------------------------- */
/* Listings (fs_find.cpp)                                                                    */
/* ---------------------------------------------------------------------------------------- */

/* Heap array of fs_info with a cursor. */
struct fs_array_listing {
    fs_info* items;
    int      count;
    int      capacity;
    int      grow;      /* growth step, 1024 when 0 */
    int      cursor;
};
fs_array_listing* fs_array_new(int grow);
int  fs_array_add(fs_array_listing* list, const fs_info* info);   /* 0, or -1 (memory) */
int  fs_array_first(fs_array_listing* list, fs_info* info);       /* 0, or -1 when empty */
int  fs_array_next(fs_array_listing* list, fs_info* info);        /* 0, or -1 after last */
void fs_array_free(fs_array_listing** list);

/* The fs_find over an array listing (takes it over); folder is copied.  The first entry is
 * copied into info (may be null).  Null (and the list freed) when the list is empty. */
extern const fs_find_ops fs_array_find_ops;
fs_find* fs_find_from_array(fs_system* owner, const char* folder, fs_array_listing* list,
                            fs_info* info);
/* Folder part of a pattern (up to its last '/' or '\\', without it) into buffer. */
char* fs_pattern_folder(const char* pattern, char* buffer, size_t size);

/* A backend's raw directory search for the filtered listing: first(source, folder) opens a
 * search of the folder ("" for the current one) and fills the first entry (null when
 * nothing); next gives 0 while an entry came; close ends the search. */
struct fs_find_table {
    void* (*first)(void* source, const char* folder, fs_info* info);
    int   (*next)(void* search, fs_info* info);
    void  (*close)(void* search);
};

/* The filtered listing: splits the pattern at its last separator; without whole_path lists
 * the folder through table and keeps names matching the name pattern; with whole_path
 * (entries carry whole paths) keeps entries matching the whole pattern and the folders
 * implied by deeper entries (fs_collect_match).  0 with *out set and the first entry in
 * *first, or -1 when nothing is kept. */
int fs_find_filtered(void* source, const char* pattern, fs_info* first,
                     fs_array_listing** out, const fs_find_table* table, int whole_path,
                     char separator, int grow);
/* The whole-path rule over a list of entries with whole names: a new array of the kept
 * entries named by their last components, or null when nothing is kept. */
fs_array_listing* fs_collect_match(const fs_info* entries, int count, const char* pattern,
                                   int grow);

/* Listing handles (through find->ops). */
int  fs_find_next(fs_find* find, fs_info* info);
void fs_find_close(fs_find** find);

/* Wildcards: '*' (not '/'), "**", '?', [set] with ranges and '!'/'^', '\\' escapes;
 * "*.*" at the end as "*", "*." only names without a dot.  1 on a match. */
int fs_wildcard_match(const char* name, const char* pattern, int fold_case);
/* The same after turning '\\' into '/' in both. */
int fs_path_match(const char* name, const char* pattern, int fold_case);

/* ---------------------------------------------------------------------------------------- */
/* Times (fs_time.cpp)                                                                       */
/* ---------------------------------------------------------------------------------------- */

/* DOS date and time (bits 25-31 year - 1980, 21-24 month, 16-20 day, 11-15 hour, 5-10
 * minute, 0-4 seconds / 2) from local time (UTC with the flag); 0 when not convertible. */
uint32_t fs_time_to_dos(time_t time, int utc);
/* Local time_t from a DOS date and time; -1 when invalid. */
time_t fs_dos_to_time(uint32_t dos);
/* FILETIME (as a 64-bit count of 100 ns since 1601) from a time_t taken as local time;
 * fs_filetime_to_time leaves *out unchanged when the file time is invalid. */
void fs_time_to_filetime(time_t time, uint64_t* filetime);
void fs_filetime_to_time(time_t* out, uint64_t filetime);

/* ---------------------------------------------------------------------------------------- */
/* Native folder backend helpers (fs_native.cpp)                                             */
/* ---------------------------------------------------------------------------------------- */

/* Resolves a name of a native file system into a full path ('\\' separators, normalised by
 * fs_native_fix_root); 0, or -1 when it does not fit. */
int fs_native_resolve(const fs_system* fs, const char* name, char* out, size_t size);
/* Removes trailing '\\', '/' and blanks except from a drive root such as C:\ ; gives a bare
 * UNC root (\\server\share) a trailing separator. */
void fs_native_fix_root(char* path);
/* Applies attributes and (when info->written is not 0) times to a path; 0, or -1. */
int fs_native_apply_info(const char* path, const fs_info* info);

/* Files replaced whole (a copy over an existing file, a zip archive written over an old one,
 * a disk image written back): the new file is written under a scratch name beside the
 * target and then takes the target's place in one move, so the old file stays whole until
 * the new one is.  fs_native_scratch_name: a full path beside the full path `path` that names
 * nothing yet, unique to this process and call ("<path>.<process id>-<count>.tmp"); 0, or -1.
 * fs_native_replace: moves scratch onto path, replacing it, never removing it first; 0, or -1
 * with the target untouched and the scratch file kept.  fs_replace_note: what the last failed
 * replacement kept and where, for the caller's log (empty after one that succeeded, unless it
 * names old bytes left behind); the copy routines also note there a file lost on a disk
 * image; fs_set_replace_note sets it. */
int fs_native_scratch_name(const char* path, char* out, size_t size);
int fs_native_replace(const char* scratch, const char* path);
const char* fs_replace_note(void);
void fs_set_replace_note(const char* format, ...);
/* The same within a file system that moves files by its rename (an FTP folder, a disk image):
 * fresh takes name's place, and the old file is removed only once the new one has its name.
 * Where the rename onto an existing name is refused, the old file first moves aside to a
 * free name that aside_name (fs, name, out) gives; when the new one then cannot take the
 * name, the old one is moved back.  0: replaced (a note only when the old bytes could not
 * be removed from aside); 1: nothing was moved (the old file is whole under its name, the
 * new one under fresh; noted "not replaced"); -1: failed after the old file may have moved
 * (the note says where each one is). */
int fs_replace_by_rename(fs_system* fs, const char* fresh, const char* name,
                         int (*aside_name)(fs_system* fs, const char* name, char* out));

/* ---------------------------------------------------------------------------------------- */
/* Disk-image backend helpers (cpm_backend.cpp)                                              */
/* ---------------------------------------------------------------------------------------- */

/* Room on a disk image for a file of size bytes: 1 beside everything it holds, 2 only in the
 * place of the file `replaced` (whose blocks and entries a replacement frees first), 0 none;
 * -1 when fs is no disk image. */
int fs_dsk_room(fs_system* fs, const char* replaced, int64_t size);

/* 1 when the file of a disk image ended before every track that its header lists (a write
 * that broke off: the tracks past the end are absent), 0 when it holds them all; -1 when fs is
 * no disk image. */
int fs_dsk_cut_short(fs_system* fs);

/* ---------------------------------------------------------------------------------------- */
/* Utilities: copies, trees, path texts, dumps, bit array (the utilities part)               */
/* ---------------------------------------------------------------------------------------- */

/* printf-like output routine with its output (a file, a FILE*, user data). */
typedef int (*fs_printf_fn)(void* output, const char* format, ...);

/* Options for one file copy. */
struct fs_transfer_options {
    void*  buffer;        /* or null */
    size_t buffer_size;   /* 0: the whole file at once */
    int  (*progress)(int64_t done, int64_t total, void* user);    /* 0 stops */
    int  (*before_copy)(fs_file* source, fs_system* target, const char* target_name,
                        void* user);                              /* 0 skips the file */
    int  (*after_target)(fs_system* target, const char* target_name, void* user);
    int  (*after_source)(fs_system* source, const char* source_name, void* user);
    void*  user;
    int  (*failure)(fs_system* fs, const char* name, fs_transfer_options* options);
};

/* Options for tree copies and zip extraction.  Without options: recursive 1, overwrite
 * always 1, the rest 0. */
struct fs_copy_options {
    int  recursive;
    int  (*keep_going)(fs_system* target, fs_copy_options* options);   /* 0 stops */
    fs_printf_fn message;
    void* message_user;
    fs_transfer_options transfer;
    int  (*overwrite)(fs_system* target, const char* target_name, const fs_info* existing,
                      fs_copy_options* options);                        /* 1 overwrites */
    int  overwrite_always;
    int  depth;
};

int fs_copy_files(fs_system* target, const char* target_folder, fs_system* source,
                  const char* source_pattern, fs_copy_options* options);
int fs_copy_file(fs_system* target, fs_system* source, const char* target_name,
                 const char* source_name, fs_transfer_options* options);
int fs_copy_file_ex(fs_system* target, fs_system* source, const char* target_name,
                    const char* source_name, fs_transfer_options* options,
                    fs_file* source_file, fs_file* target_file);
int fs_copy_data(fs_file* target, fs_file* source, fs_transfer_options* options,
                 const fs_info* source_info);
int fs_is_inside(fs_system* target, const char* target_folder, fs_system* source,
                 const char* source_pattern);

typedef int (*fs_step_fn)(fs_find* listing, fs_info* entry, void* user);
int fs_for_each(fs_system* fs, const char* pattern, fs_info* info, fs_step_fn step, void* user);
int fs_delete_tree(fs_system* fs, const char* pattern, int recursive, int recycle,
                   int (*before)(const char* name, const fs_info* entry, void* user),
                   int (*failure)(const char* name, void* user), void* user);
int fs_make_dirs(fs_system* fs, const char* path);
int fs_walk_path(fs_system* fs, const char* path,
                 int (*step)(fs_system* fs, const char* part, char separator, void* state),
                 void* state);
int fs_change_dir(fs_system* fs, char* current, const char* new_path);

int   fs_split_args(char* text, char** words, int maximum);
int   fs_trim_right(char* text, const char* set);
char* fs_set_separators(char* text, char separator);
char* fs_make_path(char* buffer, const char* drive, const char* folder, const char* name,
                   const char* extension, char separator);
void  fs_split_path(const char* path, char* drive, char* folder, char* name, char* extension);
int   fs_find_text(const char* path, const char* text);
int   fs_compare_names(const char* a, const char* b);
int   fs_is_dot(const char* name);
const char* fs_last_of(const char* text, const char* set);
int   fs_compare_path(const char* a, const char* b, int match_case);
int   fs_compare_prefix(const char* a, const char* b, int n);
char* fs_find_path(fs_find* listing, char* buffer, size_t size, char separator);

int fs_dump(fs_file* file, int64_t offset, int64_t count, fs_printf_fn print, void* output,
            int page_lines);
int fs_type(fs_file* file, fs_printf_fn print, void* output, int page_lines);
int fs_file_starts_with(fs_file* file, const void* bytes, size_t n);
int fs_bytes_equal(const void* a, const void* b, size_t n);
uint32_t fs_crc_of_file(fs_file* file, void* buffer, size_t size);
void fs_set_last_error(unsigned long code);

/* Block-buffered reading (the CP/M streams). */
struct fs_block_reader {
    int64_t  position;
    int64_t  size;
    int      block_size;
    uint8_t* buffer;          /* one block */
    int64_t  base_block;
    int64_t  buffered;        /* block number in the buffer, -1 when none */
    int    (*read_block)(void* owner, int64_t block, uint8_t* buffer, int block_size);
    void*    owner;
};
size_t fs_block_read(fs_block_reader* reader, void* buffer, size_t count);

/* Bit array: bit n is bit n % 8 of byte n / 8. */
struct bitarray {
    uint8_t* bytes;
    int64_t  bits;
};
bitarray* bitarray_new(int64_t bits);
int64_t   bitarray_size(const bitarray* array);
int       bitarray_resize(bitarray* array, int64_t bits);
void      bitarray_clear(bitarray* array);
void      bitarray_free(bitarray** array);

/* ---------------------------------------------------------------------------------------- */
/* Memory file systems and resource archives (the memory part)                               */
/* ---------------------------------------------------------------------------------------- */

/* Opens name with mode 10 in a memory file system and makes the heap bytes its data. */
fs_file* fs_mem_add_buffer(fs_system* mem, const char* name, void* bytes, int64_t size);
/* Takes the bytes back out of such a file, closes it, removes the memory file. */
void* fs_mem_take_buffer(fs_file** file);
/* A backend's open_buffer over a resource of the program (module: an HMODULE, null for the
 * program); end the result with detach, never release. */
fs_system* fs_open_resource(fs_context* context, const fs_system_ops* ops, const char* name,
                            const char* type, void* module);
/* Non-zero when fs was made by fs_open_resource: its bytes belong to the program image, so
 * the backend's release ends it as detach does and frees nothing.  A backend's detach (and
 * every other end of such a file system) calls fs_resource_forget. */
int  fs_is_resource(const fs_system* fs);
void fs_resource_forget(const fs_system* fs);

/* The ends shared by the archive backends (zip, ARJ).  open_buffer: the bytes become the file
 * "MEMFILE" of a private memory file system, which open (the backend's open) opens as the
 * archive's container; on success *memory_member is that file, on failure the caller keeps
 * its bytes.  end_memory hands the bytes back out of *memory_member (null when there is
 * none), releases that memory file system and forgets the resource record; the backend's end
 * calls it last and returns its result.  release and detach over the backend's end: release
 * drops a reference and, at the last, frees the bytes unless they belong to the program
 * image (fs_open_resource); detach ends at once and returns the bytes. */
typedef fs_system* (*fs_archive_open_fn)(fs_context* context, fs_system* container,
                                         const char* path, int kind, const char* options);
fs_system* fs_archive_open_buffer(fs_context* context, void* bytes, size_t size,
                                  fs_archive_open_fn open, fs_file** memory_member);
void* fs_archive_end_memory(fs_system* fs, fs_file** memory_member);
void  fs_archive_release(fs_system** handle, void* (*end)(fs_system* fs));
void* fs_archive_detach(fs_system** handle, void* (*end)(fs_system* fs));
/* stat and find_first of an archive backend (zip, ARJ) over its member list with whole
 * names: list hands out the cached entries (0) or fails (-1).  For stat a trailing separator
 * names the same folder, an empty name is the archive itself (its container's entry, as a
 * folder) and a wildcard matches nothing; find_first lists "*" for an empty pattern. */
typedef int (*fs_archive_list_fn)(fs_system* fs, const fs_info** entries, int* count);
int      fs_archive_stat(fs_system* fs, const char* name, fs_info* info, fs_archive_list_fn list);
fs_find* fs_archive_find_first(fs_system* fs, const char* pattern, fs_info* info,
                               fs_archive_list_fn list);

/* ---------------------------------------------------------------------------------------- */
/* FTP folders (fs_ftp.cpp)                                                                  */
/* ---------------------------------------------------------------------------------------- */

/* Takes the WinINet entry points from "wininet.dll" (tried once per run); 0, or -1. */
int fs_ftp_load(void);
/* A WinINet listing entry (WIN32_FIND_DATAA) as file information. */
struct _WIN32_FIND_DATAA;
void fs_ftp_info_from_find(const struct _WIN32_FIND_DATAA* find, fs_info* info);

#endif /* VENNKIT_H */
