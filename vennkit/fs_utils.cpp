/* fs_utils.cpp - vennkit's utilities over any file system: copies of files and trees between
 * two file systems, replacing a file by renames within one (fs_replace_by_rename, also for
 * the FTP backend's uploads), the inside test, walking and removing trees, making and changing
 * folders, path texts, the hex dump and text listing of a file, the CRC of a file, the
 * block-buffered reader of the CP/M streams and the bit array.
 * Called by the backends (extraction, listings), the package reader, the batch tools and the
 * console shell.  Everything goes through the operation tables of vennkit.h. */
#include "vennkit.h"

#include <conio.h>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include <zlib.h>

/* ---------------------------------------------------------------------------------------- */
/* Path texts                                                                                */
/* ---------------------------------------------------------------------------------------- */

static int is_sep(char c) { return c == '/' || c == '\\'; }

static int fold(int c) { return tolower((unsigned char)c); }

/* Copies at most size - 1 characters and always terminates. */
static void copy_text(char* dst, size_t size, const char* src)
{
    if (!size) return;
    size_t n = strlen(src);
    if (n >= size) n = size - 1;
    memmove(dst, src, n);
    dst[n] = 0;
}

/* Joins folder and name with sep into out (FS_PATH_MAX); 0, or -1 when it does not fit. */
static int join_name(char* out, const char* folder, char sep, const char* name)
{
    size_t fl = strlen(folder), nl = strlen(name);
    int need_sep = fl > 0 && !is_sep(folder[fl - 1]);
    if (fl + (size_t)need_sep + nl >= FS_PATH_MAX) return -1;
    memmove(out, folder, fl);
    if (need_sep) out[fl++] = sep;
    memcpy(out + fl, name, nl + 1);
    return 0;
}

int fs_split_args(char* text, char** words, int maximum)
{
    int n = 0;
    char* p = text;
    while (p && *p && n < maximum) {
        while (*p == ' ') p++;
        if (!*p) break;
        char* start;
        if (*p == '"') {
            start = ++p;
            while (*p && *p != '"') p++;
        } else {
            start = p;
            while (*p && *p != ' ') p++;
        }
        int more = *p != 0;
        if (more) *p++ = 0;
        if (*start) words[n++] = start;
        if (!more) break;
    }
    return n;
}

int fs_trim_right(char* text, const char* set)
{
    int n = (int)strlen(text);
    while (n > 0 && strchr(set, text[n - 1])) text[--n] = 0;
    return n;
}

char* fs_set_separators(char* text, char separator)
{
    char sep = separator ? separator : '!';
    for (char* p = text; *p; p++)
        if (is_sep(*p)) *p = sep;
    return text;
}

/* Appends src to dst (FS_PATH_MAX), cutting what does not fit. */
static void append_text(char* dst, const char* src)
{
    size_t l = strlen(dst);
    copy_text(dst + l, FS_PATH_MAX - l, src);
}

char* fs_make_path(char* buffer, const char* drive, const char* folder, const char* name,
                   const char* extension, char separator)
{
    buffer[0] = 0;
    if (drive && *drive) {
        char d[3] = { drive[0], ':', 0 };
        append_text(buffer, d);
    }
    if (folder && *folder) {
        append_text(buffer, folder);
        if (!is_sep(folder[strlen(folder) - 1])) append_text(buffer, "\\");
    }
    if (name && *name) append_text(buffer, name);
    if (extension && *extension) {
        if (extension[0] != '.') append_text(buffer, ".");
        append_text(buffer, extension);
    }
    if (separator != 0 && (unsigned char)separator <= 127) fs_set_separators(buffer, separator);
    return buffer;
}

void fs_split_path(const char* path, char* drive, char* folder, char* name, char* extension)
{
    _splitpath(path, drive, folder, name, extension);
}

int fs_find_text(const char* path, const char* text)
{
    if (!path || !text || !*path || !*text) return -1;
    size_t tl = strlen(text);
    for (size_t i = 0; path[i]; i++) {
        size_t k = 0;
        for (; k < tl && path[i + k]; k++) {
            char a = path[i + k], b = text[k];
            if (is_sep(a) && is_sep(b)) continue;
            if (fold(a) != fold(b)) break;
        }
        if (k == tl) return (int)i;
    }
    return -1;
}

int fs_compare_names(const char* a, const char* b)
{
    if (*a == '.') a++;
    if (*b == '.') b++;
    return _stricmp(a, b);
}

int fs_is_dot(const char* name)
{
    return name && (strcmp(name, ".") == 0 || strcmp(name, "..") == 0);
}

const char* fs_last_of(const char* text, const char* set)
{
    for (const char* s = set; *s; s++) {
        const char* p = strrchr(text, *s);
        if (p) return p;
    }
    return NULL;
}

static int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int fs_compare_path(const char* a, const char* b, int match_case)
{
    for (;; a++, b++) {
        if (!*a || !*b) {
            /* One side has ended: a single trailing '.' on the other counts as nothing. */
            if (!*a && b[0] == '.' && !b[1]) return 0;
            if (!*b && a[0] == '.' && !a[1]) return 0;
            return sign((unsigned char)*a - (unsigned char)*b);
        }
        if (is_sep(*a) && is_sep(*b)) continue;
        int ca = match_case ? (unsigned char)*a : fold(*a);
        int cb = match_case ? (unsigned char)*b : fold(*b);
        if (ca != cb) return sign(ca - cb);
    }
}

int fs_compare_prefix(const char* a, const char* b, int n)
{
    for (int i = 0; n < 0 || i < n; i++, a++, b++) {
        if (!*a || !*b) return sign((unsigned char)*a - (unsigned char)*b);
        if (is_sep(*a) && is_sep(*b)) continue;
        int ca = fold(*a), cb = fold(*b);
        if (ca != cb) return sign(ca - cb);
    }
    return 0;
}

char* fs_find_path(fs_find* listing, char* buffer, size_t size, char separator)
{
    const char* folder = listing->folder ? listing->folder : "";
    char own[FS_PATH_MAX];
    fs_system_path(listing->owner, own, sizeof own, '/');
    size_t n = strlen(own);
    if (n && fs_compare_prefix(folder, own, (int)n) == 0 && (!folder[n] || is_sep(folder[n]))) {
        /* The folder is already a full path of this file system. */
        copy_text(buffer, size, folder);
        fs_set_separators(buffer, separator);
    } else {
        fs_full_path(listing->owner, buffer, size, separator, folder);
    }
    fs_trim_right(buffer, "/\\");
    if (separator == 0) fs_trim_right(buffer, "!");
    else {
        char set[2] = { separator, 0 };
        fs_trim_right(buffer, set);
    }
    return buffer;
}

/* ---------------------------------------------------------------------------------------- */
/* Walking, folders                                                                          */
/* ---------------------------------------------------------------------------------------- */

int fs_for_each(fs_system* fs, const char* pattern, fs_info* info, fs_step_fn step, void* user)
{
    fs_info local;
    if (!info) info = &local;
    fs_find* find = fs->ops->find_first(fs, pattern, info);
    if (!find) return 0;
    int r;
    for (;;) {
        r = step(find, info, user);
        if (r == 0 || fs_find_next(find, info) != 0) break;
    }
    fs_find_close(&find);
    return r;
}

int fs_walk_path(fs_system* fs, const char* path,
                 int (*step)(fs_system* fs, const char* part, char separator, void* state),
                 void* state)
{
    char part[FS_PATH_MAX];
    const char* p = path;
    size_t n = 0;
    if (is_sep(p[0]) && is_sep(p[1])) {
        /* \\server\share\ stays one part. */
        int seps = 0;
        while (*p && seps < 4) {
            if (is_sep(*p)) seps++;
            if (seps == 4) break;
            if (n < FS_PATH_MAX - 1) part[n++] = *p;
            p++;
        }
        part[n] = 0;
        char sep = *p;
        if (*p) p++;
        if (!step(fs, part, sep, state)) return 0;
        n = 0;
    }
    while (*p) {
        if (is_sep(*p)) {
            part[n] = 0;
            if (!step(fs, part, *p, state)) return 0;
            n = 0;
        } else if (n < FS_PATH_MAX - 1) {
            part[n++] = *p;
        }
        p++;
    }
    if (n) {
        part[n] = 0;
        if (!step(fs, part, 0, state)) return 0;
    }
    return 1;
}

struct make_dirs_state {
    char path[FS_PATH_MAX];
    int  parts;
    int  failed;
};

static int make_dirs_step(fs_system* fs, const char* part, char separator, void* state)
{
    make_dirs_state* s = (make_dirs_state*)state;
    size_t l = strlen(s->path), pl = strlen(part);
    if (l + pl + 1 >= FS_PATH_MAX) { s->failed = 1; return 0; }
    memcpy(s->path + l, part, pl + 1);
    int first = s->parts++ == 0;
    /* Nothing to make for an empty part (a leading separator), a drive or a share root. */
    int root = pl == 0 || (first && pl == 2 && part[1] == ':') || (first && is_sep(part[0]));
    if (!root && fs->ops->make_dir(fs, s->path, time(NULL)) != 0 &&
        fs->ops->stat(fs, s->path, NULL) != 0) {
        s->failed = 1;
        return 0;
    }
    if (separator) {
        l = strlen(s->path);
        s->path[l] = separator;
        s->path[l + 1] = 0;
    }
    return 1;
}

int fs_make_dirs(fs_system* fs, const char* path)
{
    make_dirs_state s;
    s.path[0] = 0;
    s.parts = 0;
    s.failed = 0;
    fs_walk_path(fs, path, make_dirs_step, &s);
    return s.failed ? -1 : 0;
}

static int is_folder(fs_system* fs, const char* name, fs_info* info)
{
    return fs->ops->stat(fs, name, info) == 0 && (info->attributes & FS_ATTR_FOLDER);
}

int fs_change_dir(fs_system* fs, char* current, const char* new_path)
{
    char text[FS_PATH_MAX];
    copy_text(text, sizeof text, current);
    char sep = fs ? fs->separator : '/';
    char part[FS_PATH_MAX];
    const char* p = new_path;
    for (;;) {
        size_t n = 0;
        while (*p && !is_sep(*p)) {
            if (n < FS_PATH_MAX - 1) part[n++] = *p;
            p++;
        }
        part[n] = 0;
        int at_sep = is_sep(*p);
        if (n == 0) {
            /* A separator with nothing before it at the start goes to the root. */
            if (at_sep && p == new_path) text[0] = 0;
        } else if (part[0] == '.' && part[1] == '.') {
            if (!text[0]) return 0;
            char* last = (char*)fs_last_of(text, "/\\");
            if (last) *last = 0;
            else text[0] = 0;
        } else if (!(part[0] == '.' && part[1] == 0)) {
            char joined[FS_PATH_MAX];
            if (join_name(joined, text, sep, part) != 0) return 0;
            if (fs) {
                fs_info info;
                if (!is_folder(fs, joined, &info)) return 0;
                /* Take the name as the file system spells it. */
                if (info.name[0] && !strchr(info.name, '/') && !strchr(info.name, '\\') &&
                    _stricmp(info.name, part) == 0)
                    join_name(joined, text, sep, info.name);
            }
            copy_text(text, sizeof text, joined);
        }
        if (!*p) break;
        p++;
    }
    if (fs && text[0]) {
        fs_info info;
        if (!is_folder(fs, text, &info)) return 0;
    }
    strcpy(current, text);
    return 1;
}

/* ---------------------------------------------------------------------------------------- */
/* Copies                                                                                    */
/* ---------------------------------------------------------------------------------------- */

/* A heap copy buffer is never larger than this, whatever size a header claims. */
#define COPY_CHUNK_MAX (1024 * 1024)
/* Buffer for sources of unknown length. */
#define COPY_CHUNK_DEFAULT (64 * 1024)

int fs_copy_data(fs_file* target, fs_file* source, fs_transfer_options* options,
                 const fs_info* source_info)
{
    int64_t total = source_info ? source_info->size : source->ops->length(source);
    if (total < 0) total = 0;
    size_t size = options ? options->buffer_size : 0;
    void* buffer = options ? options->buffer : NULL;
    void* own = NULL;
    if (total == 0) {
        /* Nothing announced: report once, then still take whatever the source delivers. */
        int r = options && options->progress ? options->progress(0, 0, options->user) : 1;
        if (!r) return 0;
        if (!buffer || !size) {
            size = size ? size : COPY_CHUNK_DEFAULT;
            if (size > COPY_CHUNK_MAX) size = COPY_CHUNK_MAX;
            buffer = own = malloc(size);
            if (!buffer) return 0;
        }
        int ok = 1, wrote = 0;
        for (;;) {
            size_t n = source->ops->read(source, buffer, size);
            if (n == 0) break;
            if (!target->ops->write || target->ops->write(target, buffer, n) != n) {
                ok = 0;
                break;
            }
            wrote = 1;
        }
        free(own);
        /* An empty copy writes nothing; stamping the target's time still marks it, so a
         * backend that applies the source's information at close does so. */
        if (ok && !wrote && source_info && source_info->written && target->ops->set_time)
            target->ops->set_time(target, source_info->written);
        return ok;
    }
    if (!buffer || !size) {
        if (!size) size = (size_t)(total > COPY_CHUNK_MAX ? COPY_CHUNK_MAX : total);
        else if (size > COPY_CHUNK_MAX) size = COPY_CHUNK_MAX;
        buffer = own = malloc(size);
        if (!buffer) return 0;
    }
    int64_t done = 0;
    int ok = 1;
    for (;;) {
        size_t n = source->ops->read(source, buffer, size);
        if (n) {
            if (!target->ops->write || target->ops->write(target, buffer, n) != n) {
                ok = 0;
                break;
            }
            done += (int64_t)n;
        }
        if (options && options->progress && !options->progress(done, total, options->user)) {
            ok = 0;
            break;
        }
        if (n < size) break;
    }
    free(own);
    return ok && done == total;
}

static int failure_result(fs_transfer_options* options, fs_system* fs, const char* name)
{
    return options && options->failure ? options->failure(fs, name, options) : 0;
}

static const fs_system* outermost(const fs_system* fs)
{
    for (int n = 0; fs->container && n < 64; n++) fs = fs->container;
    return fs;
}

/* Two chains share storage only when they start from the same file system, or from native
 * folders (which may name the same place); names alone cannot tell two memory file systems
 * apart. */
static int same_storage(const fs_system* a, const fs_system* b)
{
    a = outermost(a);
    b = outermost(b);
    return a == b || (a->ops == &fs_native_ops && b->ops == &fs_native_ops);
}

/* A name beside target_name that does not exist yet, into out (FS_PATH_MAX); 0, or -1.  In a
 * native folder the full path of a scratch file unique to this process (two programs copying
 * onto one name never write the same file); elsewhere a name in the target's folder short
 * enough for a CP/M directory. */
static int fresh_name(fs_system* fs, const char* target_name, char* out)
{
    if (fs->ops == &fs_native_ops) {
        char full[FS_PATH_MAX];
        if (fs_native_resolve(fs, target_name, full, sizeof full) != 0) return -1;
        return fs_native_scratch_name(full, out, FS_PATH_MAX);
    }
    char folder[FS_PATH_MAX];
    fs_pattern_folder(target_name, folder, sizeof folder);
    for (unsigned n = 0; n < 100; n++) {
        char name[16];
        snprintf(name, sizeof name, "VKCOPY%02u.TMP", (unsigned)((GetTickCount() + n) % 100));
        if (join_name(out, folder, fs->separator, name) != 0) return -1;
        if (fs->ops->stat(fs, out, NULL) != 0) return 0;
    }
    return -1;
}

/* Removes a fresh copy that is not wanted: in a native folder by its full path. */
static void remove_fresh(fs_system* fs, const char* fresh)
{
    if (fs->ops == &fs_native_ops) DeleteFileA(fresh);
    else if (fs->ops->remove) fs->ops->remove(fs, fresh, 0);
}

/* Whether from now has the name to: the rename answered success and from is gone (the
 * memory backend answers success without renaming anything). */
static int renamed(fs_system* fs, const char* from, const char* to)
{
    return fs->ops->rename(fs, from, to) == 0 && fs->ops->stat(fs, from, NULL) != 0;
}

int fs_replace_by_rename(fs_system* fs, const char* fresh, const char* name,
                         int (*aside_name)(fs_system* fs, const char* name, char* out))
{
    char target[FS_PATH_MAX], kept[FS_PATH_MAX], old[FS_PATH_MAX], aside[FS_PATH_MAX];
    fs_full_path(fs, target, sizeof target, fs->separator, name);
    fs_full_path(fs, kept, sizeof kept, fs->separator, fresh);
    if (renamed(fs, fresh, name)) {
        fs_set_replace_note("");
        return 0;
    }
    /* Refused (an existing name, no right to rename) or not answered: the listing tells. */
    int fresh_there = fs->ops->stat(fs, fresh, NULL) == 0;
    int name_there = fs->ops->stat(fs, name, NULL) == 0;
    if (!fresh_there && name_there) {
        fs_set_replace_note("");   /* the rename went through after all */
        return 0;
    }
    if (fresh_there && !name_there) {
        fs_set_replace_note("%s is not written; the new file is kept as %s", target, kept);
        return 1;
    }
    if (!fresh_there) {
        /* Nothing answers: the rename may or may not have been carried out. */
        fs_set_replace_note("%s holds either its old bytes or the new ones; the new file may "
                            "also be kept as %s", target, kept);
        return -1;
    }
    if (aside_name(fs, name, aside) != 0) {
        fs_set_replace_note("%s is not replaced; the new file is kept as %s", target, kept);
        return 1;
    }
    fs_full_path(fs, old, sizeof old, fs->separator, aside);
    if (!renamed(fs, name, aside)) {
        if (fs->ops->stat(fs, name, NULL) == 0) {
            fs_set_replace_note("%s is not replaced; the new file is kept as %s", target, kept);
            return 1;
        }
        /* It may have moved without an answer: moved back where the server still answers. */
        if (renamed(fs, aside, name)) {
            fs_set_replace_note("%s keeps its old bytes; the new file is kept as %s", target,
                                kept);
            return -1;
        }
        fs_set_replace_note("%s could not be replaced whole: its old bytes are under that "
                            "name or kept as %s, the new ones kept as %s", target, old, kept);
        return -1;
    }
    if (renamed(fs, fresh, name)) {
        if (fs->ops->remove(fs, aside, 0) == 0)
            fs_set_replace_note("");
        else
            fs_set_replace_note("%s is replaced; its old bytes may still be kept as %s", target,
                                old);
        return 0;
    }
    if (renamed(fs, aside, name)) {
        fs_set_replace_note("%s keeps its old bytes; the new file is kept as %s", target, kept);
        return -1;
    }
    fs_set_replace_note("%s could not be replaced whole: its old bytes are kept as %s, the new "
                        "ones under that name or kept as %s", target, old, kept);
    return -1;
}

/* Puts the complete copy in fresh in the place of name; 1 on success, else 0 with the failure
 * counted (fs_note_write_failure) and noted.  In a native folder one move replaces the target
 * (another program may hold it open), and when it cannot, the target stays as it was and the
 * fresh copy stays beside it.  Other backends rename (fs_replace_by_rename: the old file is
 * never removed before the new one has its name); those that do not rename at all (memory,
 * archives, whose files are held in memory and replaced whole in turn) get the old file
 * removed and the bytes copied into place from the fresh file.  Not on FTP: a file written
 * there takes its name by a rename too, so without renames the old file would only be lost. */
static int replace_with(fs_system* fs, const char* fresh, const char* name)
{
    int ok;
    if (fs->ops == &fs_native_ops) {
        char full[FS_PATH_MAX];
        if (fs_native_resolve(fs, name, full, sizeof full) != 0) {
            DeleteFileA(fresh);
            ok = 0;
        } else {
            ok = fs_native_replace(fresh, full) == 0;
        }
    } else {
        int renames = fs_replace_by_rename(fs, fresh, name, fresh_name);
        ok = renames == 0;
        if (renames > 0 && fs->ops != &fs_ftp_ops) {
            fs->ops->remove(fs, name, 0);
            ok = fs_copy_file_ex(fs, fs, name, fresh, NULL, NULL, NULL);
            if (ok) {
                fs->ops->remove(fs, fresh, 0);
            } else {
                char a[FS_PATH_MAX], b[FS_PATH_MAX];
                fs_full_path(fs, a, sizeof a, fs->separator, name);
                fs_full_path(fs, b, sizeof b, fs->separator, fresh);
                fs_set_replace_note("%s is not replaced; the new file is kept as %s", a, b);
            }
        }
    }
    if (!ok) fs_note_write_failure();
    return ok;
}

/* Files replaced in place are held whole in memory, old and new: no larger than this. */
#define IN_PLACE_MAX (64 * 1024 * 1024)

/* Where a file of size bytes fits in place of the existing target_name on a disk image: 1
 * beside it, 2 only in its place, 0 nowhere, -1 unknown or not a disk image.  Only files
 * inside an image are ever replaced in place: the image itself is replaced whole when it is
 * written back.  A user's file in a native folder is always written under a fresh name. */
static int room_for(fs_system* fs, const char* target_name, int64_t size)
{
    return fs_dsk_room(fs, target_name, size);
}

/* Reads a whole file of the given size into a new heap buffer; null unless every byte came. */
static void* read_whole(fs_file* f, int64_t size)
{
    void* bytes = malloc(size > 0 ? (size_t)size : 1);
    if (!bytes) return NULL;
    int64_t done = 0;
    while (done < size) {
        size_t n = f->ops->read(f, (char*)bytes + done, (size_t)(size - done));
        if (n == 0) break;
        done += (int64_t)n;
    }
    if (done != size) {
        free(bytes);
        return NULL;
    }
    return bytes;
}

/* Writes bytes as the whole new content of name; 1 when every byte reached it. */
static int write_whole(fs_system* fs, const char* name, const void* bytes, int64_t size,
                       const fs_info* info)
{
    fs_file* f = fs->ops->open_file(fs, name, FS_MODE_MAKE, info);
    if (!f) return 0;
    unsigned failures = fs_write_failures();
    int ok = size == 0 || (f->ops->write && f->ops->write(f, bytes, (size_t)size) == (size_t)size);
    f->ops->close(&f);
    return ok && fs_write_failures() == failures;
}

/* Replaces target_name on a disk image by the source where only the old file's room holds the
 * new one: the whole source is read first (a source failing part-way changes nothing), the
 * old bytes are kept, and when the new file cannot be written the old one is written back (it
 * fitted before, and the failed write freed its room); a write-back that fails too is noted.
 * 1 copied, 0 failed, -1 not tried (too large, or the old file cannot be read). */
static int replace_in_place(fs_system* target, const char* target_name, const fs_info* existing,
                            fs_file* src, const fs_info* info, fs_transfer_options* options)
{
    if (info->size > IN_PLACE_MAX || existing->size > IN_PLACE_MAX) return -1;
    fs_file* old = target->ops->open_file(target, target_name, FS_MODE_READ, NULL);
    if (!old) return -1;
    int64_t old_size = old->ops->length(old);
    void* old_bytes = old_size >= 0 && old_size <= IN_PLACE_MAX ? read_whole(old, old_size) : NULL;
    old->ops->close(&old);
    if (!old_bytes) return -1;
    void* bytes = read_whole(src, info->size);
    int ok = bytes != NULL;
    if (ok && options && options->progress) ok = options->progress(info->size, info->size, options->user);
    if (ok) {
        ok = write_whole(target, target_name, bytes, info->size, info);
        if (!ok && !write_whole(target, target_name, old_bytes, old_size, existing)) {
            char full[FS_PATH_MAX];
            fs_full_path(target, full, sizeof full, target->separator, target_name);
            fs_set_replace_note("%s is lost: its old bytes could not be written back", full);
        }
    }
    free(bytes);
    free(old_bytes);
    return ok;
}

int fs_copy_file_ex(fs_system* target, fs_system* source, const char* target_name,
                    const char* source_name, fs_transfer_options* options,
                    fs_file* source_file, fs_file* target_file)
{
    fs_set_replace_note("");  /* a failure below never carries an earlier copy's note */
    if (!target && source) target = source->context->root;
    if (!source && target) source = target->context->root;
    if (!target || !source) return 0;
    if (!source_file && !target_file && same_storage(target, source)) {
        /* A file copied onto itself would be emptied by the target's open. */
        char a[FS_PATH_MAX], b[FS_PATH_MAX];
        fs_full_path(target, a, sizeof a, '/', target_name);
        fs_full_path(source, b, sizeof b, '/', source_name);
        if (fs_compare_path(a, b, 0) == 0) return 0;
    }

    char fresh[FS_PATH_MAX];
    const char* write_name = target_name;
    fs_file* src = source_file;
    if (!src) {
        src = source->ops->open_file(source, source_name, FS_MODE_READ, NULL);
        if (!src) return failure_result(options, source, source_name);
    }
    int result = 0, in_place = -1;
    fs_info info;
    fs_file* dst = target_file;
    if (options && options->before_copy &&
        !options->before_copy(src, target, target_name, options->user))
        goto done;
    if (src->ops->stat(src, &info) != 0)
        goto done;   /* the target was never opened: it is left as it is */
    info.attributes &= ~(uint32_t)(FS_ATTR_ENCRYPTED | 0x200);
    if (!dst) {
        /* A source that fails part-way (a corrupt member, a server going away) must not
         * destroy a file that is already there: such a copy goes to a fresh name beside it
         * and replaces the target only once it is complete.  On a disk image, where old and
         * new do not fit side by side but the new one fits in the old one's room, it is
         * replaced in place, the old file kept in memory until the new one is whole.  A
         * read-only file in a native folder is not replaced (as its open for writing would
         * refuse; the move would not). */
        fs_info existing;
        if (target->ops->stat(target, target_name, &existing) == 0 &&
            !(existing.attributes & FS_ATTR_FOLDER)) {
            if (target->ops == &fs_native_ops && (existing.attributes & FS_ATTR_READONLY)) {
                result = failure_result(options, target, target_name);
                goto done;
            }
            if (info.size > 0 && room_for(target, target_name, info.size) == 2) {
                in_place = replace_in_place(target, target_name, &existing, src, &info, options);
                if (in_place >= 0) {
                    result = in_place;
                    goto copied;
                }
            }
            if (fresh_name(target, target_name, fresh) == 0) {
                write_name = fresh;
            } else if (target->ops == &fs_native_ops) {
                result = failure_result(options, target, target_name);
                goto done;
            }
        }
        dst = target->ops->open_file(target, write_name, FS_MODE_MAKE, &info);
        if (!dst) {
            result = failure_result(options, target, target_name);
            goto done;
        }
    }
    result = dst->ops->copy_from ? dst->ops->copy_from(dst, src, options, &info)
                                 : fs_copy_data(dst, src, options, &info);
    if (dst != target_file) {
        /* A target whose last bytes fail at its close is not a copy. */
        unsigned failures = fs_write_failures();
        dst->ops->close(&dst);
        if (fs_write_failures() != failures) result = 0;
        if (fs_write_failures() != failures && write_name == fresh && fs_replace_note()[0]) {
            /* The close's note names the fresh copy: say which file it was to replace. */
            char full[FS_PATH_MAX], note[3 * FS_PATH_MAX + 160];
            fs_full_path(target, full, sizeof full, target->separator, target_name);
            snprintf(note, sizeof note, "%s", fs_replace_note());
            fs_set_replace_note("%s is not replaced: %s", full, note);
        }
        if (!result && write_name == fresh) remove_fresh(target, fresh);
        else if (!result && target->ops->remove) target->ops->remove(target, write_name, 0);
        if (result && write_name == fresh) result = replace_with(target, fresh, target_name);
    }
copied:
    if (result && options) {
        if (options->after_target)
            result = options->after_target(target, target_name, options->user);
        if (result && options->after_source)
            result = options->after_source(source, source_name, options->user);
    }
done:
    if (src != source_file) src->ops->close(&src);
    return result;
}

int fs_copy_file(fs_system* target, fs_system* source, const char* target_name,
                 const char* source_name, fs_transfer_options* options)
{
    return fs_copy_file_ex(target, source, target_name, source_name, options, NULL, NULL);
}

/* The full name of a pattern's folder part, or of a folder, with '/' and no trailing
 * separators. */
static void folder_full_name(fs_system* fs, const char* folder, char* out)
{
    fs_full_path(fs, out, FS_PATH_MAX, '/', folder);
    fs_trim_right(out, "/");
}

int fs_is_inside(fs_system* target, const char* target_folder, fs_system* source,
                 const char* source_pattern)
{
    if (!same_storage(target, source)) return 1;
    char folder[FS_PATH_MAX], src[FS_PATH_MAX], dst[FS_PATH_MAX];
    fs_pattern_folder(source_pattern ? source_pattern : "", folder, sizeof folder);
    folder_full_name(source, folder, src);
    folder_full_name(target, target_folder ? target_folder : "", dst);
    size_t n = strlen(src);
    if (fs_compare_prefix(src, dst, (int)n) == 0 && (dst[n] == 0 || dst[n] == '/'))
        return 0;
    return 1;
}

/* The files a tree copy has written, by the name the target holds each under and the source
 * name it came from: a second source that the target stores under the same name (a CP/M disk
 * packs names to 8.3: LONGFILE1.BAS and LONGFILE2.BAS both become LONGFILE.BAS) would replace
 * the first one's copy. */
struct copied_name {
    char stored[FS_PATH_MAX];
    char source[FS_PATH_MAX];
};
struct copy_run {
    copied_name* names;
    int          count;
    int          capacity;
};

static void stored_name(fs_system* fs, const char* folder, const fs_info* info, char* out)
{
    const char* last = fs_last_of(info->name, "/\\");
    if (join_name(out, folder, fs->separator, last ? last + 1 : info->name) != 0) out[0] = 0;
}

/* The source name of the file that this run stored under the existing target's name. */
static const char* copied_as(const copy_run* run, const char* stored)
{
    for (int i = 0; stored[0] && i < run->count; i++)
        if (fs_compare_path(run->names[i].stored, stored, 0) == 0) return run->names[i].source;
    return NULL;
}

static void note_copied(copy_run* run, const char* stored, const char* source)
{
    if (!stored[0]) return;
    if (run->count == run->capacity) {
        int capacity = run->capacity ? run->capacity * 2 : 64;
        copied_name* p = (copied_name*)realloc(run->names, sizeof *p * (size_t)capacity);
        if (!p) return;
        run->names = p;
        run->capacity = capacity;
    }
    copy_text(run->names[run->count].stored, FS_PATH_MAX, stored);
    copy_text(run->names[run->count].source, FS_PATH_MAX, source);
    run->count++;
}

struct copy_state {
    copy_run*        run;
    fs_system*       target;
    fs_system*       source;
    const char*      target_folder;
    fs_copy_options* options;
    char             folder[FS_PATH_MAX];   /* the pattern's folder part */
    int              number;    /* files seen in this folder */
    int              failed;
    int              stopped;
};

static void say(fs_copy_options* o, const char* format, const char* text)
{
    if (o->message) o->message(o->message_user, format, text);
}

static void say_number(fs_copy_options* o, int number, const char* name)
{
    if (o->message) o->message(o->message_user, "%d: %s...", number, name);
}

/* An entry name that may be joined to a target folder: one plain name part. */
static int plain_name(const char* name)
{
    return name[0] && !fs_is_dot(name) && !strpbrk(name, "/\\:");
}

static int copy_tree(copy_run* run, fs_system* target, const char* target_folder,
                     fs_system* source, const char* pattern, fs_copy_options* o, int* stopped);

static int copy_step(fs_find*, fs_info* entry, void* user)
{
    copy_state* s = (copy_state*)user;
    fs_copy_options* o = s->options;
    int folder = (entry->attributes & FS_ATTR_FOLDER) != 0;
    if (folder && fs_is_dot(entry->name)) goto next;
    if (folder && !o->recursive) goto next;
    {
        char source_name[FS_PATH_MAX], target_name[FS_PATH_MAX];
        int bad = !plain_name(entry->name) ||
                  join_name(source_name, s->folder, s->source->separator, entry->name) != 0 ||
                  join_name(target_name, s->target_folder, s->target->separator,
                            entry->name) != 0;
        if (folder) {
            if (bad) {
                say(o, "%s\n", "failed");
                s->failed = 1;
                goto next;
            }
            s->target->ops->make_dir(s->target, target_name,
                                     entry->written ? entry->written : (time_t)-1);
            char sub[FS_PATH_MAX];
            if (join_name(sub, source_name, s->source->separator, "*.*") != 0) {
                s->failed = 1;
                goto next;
            }
            o->depth++;
            int stopped = 0;
            int ok = copy_tree(s->run, s->target, target_name, s->source, sub, o, &stopped);
            if (ok) {
                if (o->transfer.after_target)
                    o->transfer.after_target(s->target, target_name, o->transfer.user);
                if (o->transfer.after_source)
                    o->transfer.after_source(s->source, source_name, o->transfer.user);
            } else {
                s->failed = 1;
            }
            o->depth--;
            if (stopped) {
                s->stopped = 1;
                return 0;
            }
            goto next;
        }
        say_number(o, ++s->number, bad ? entry->name : source_name);
        if (bad) {
            say(o, "%s\n", "failed");
            s->failed = 1;
            goto next;
        }
        fs_info existing;
        if (s->target->ops->stat(s->target, target_name, &existing) == 0) {
            char stored[FS_PATH_MAX];
            stored_name(s->target, s->target_folder, &existing, stored);
            const char* first = copied_as(s->run, stored);
            if (first && fs_compare_path(first, source_name, 0) != 0) {
                /* Two sources, one name on the target: the first one stays. */
                if (o->message)
                    o->message(o->message_user, "%s and %s have the same name on the disc\n",
                               first, source_name);
                s->failed = 1;
                goto next;
            }
            if (!o->overwrite_always && o->overwrite &&
                o->overwrite(s->target, target_name, &existing, o) != 1) {
                say(o, "%s\n", "skipped");
                goto next;
            }
        } else {
            existing.attributes = 0;
        }
        if (o->keep_going && !o->keep_going(s->target, o)) {
            s->stopped = 1;
            return 0;
        }
        if ((existing.attributes & FS_ATTR_READONLY) && s->target->ops->set_attributes)
            s->target->ops->set_attributes(s->target, target_name, FS_ATTR_NORMAL);
        if (fs_copy_file(s->target, s->source, target_name, source_name, &o->transfer)) {
            fs_info stored_info;
            if (s->target->ops->stat(s->target, target_name, &stored_info) == 0) {
                char stored[FS_PATH_MAX];
                stored_name(s->target, s->target_folder, &stored_info, stored);
                note_copied(s->run, stored, source_name);
            }
            say(o, "%s\n", "");
        } else {
            say(o, "%s\n", "failed");
            /* Where the new copy was kept, or what was lost. */
            if (fs_replace_note()[0]) say(o, "%s\n", fs_replace_note());
            s->failed = 1;
        }
    }
next:
    if (o->keep_going && !o->keep_going(s->target, o)) {
        s->stopped = 1;
        return 0;
    }
    return 1;
}

static int copy_tree(copy_run* run, fs_system* target, const char* target_folder,
                     fs_system* source, const char* pattern, fs_copy_options* o, int* stopped)
{
    copy_state s;
    s.run = run;
    s.target = target;
    s.source = source;
    s.target_folder = target_folder ? target_folder : "";
    s.options = o;
    /* Names are joined to the folder as the caller spelled it: a backend may report its
     * listing's folder as a full path, which name operations would join a second time. */
    fs_pattern_folder(pattern, s.folder, sizeof s.folder);
    s.number = 0;
    s.failed = 0;
    s.stopped = 0;
    fs_for_each(source, pattern, NULL, copy_step, &s);
    *stopped = s.stopped;
    return !s.failed && !s.stopped;
}

int fs_copy_files(fs_system* target, const char* target_folder, fs_system* source,
                  const char* source_pattern, fs_copy_options* options)
{
    fs_copy_options defaults;
    if (!options) {
        memset(&defaults, 0, sizeof defaults);
        defaults.recursive = 1;
        defaults.overwrite_always = 1;
        options = &defaults;
    }
    if (!target || !source) return 0;
    if (fs_is_inside(target, target_folder, source, source_pattern) == 0) {
        if (target->ops == &fs_native_ops || source->ops == &fs_native_ops)
            fs_set_last_error(1001);
        return 0;
    }
    if (options->message) options->message(options->message_user, "File %s:%s\n", source->path, "");
    int stopped = 0;
    copy_run run = { NULL, 0, 0 };
    int ok = copy_tree(&run, target, target_folder, source,
                       source_pattern ? source_pattern : "*.*", options, &stopped);
    free(run.names);
    return ok;
}

/* ---------------------------------------------------------------------------------------- */
/* Tree removal                                                                              */
/* ---------------------------------------------------------------------------------------- */

struct delete_state {
    int  recursive;
    int  recycle;
    int  (*before)(const char* name, const fs_info* entry, void* user);
    int  (*failure)(const char* name, void* user);
    void* user;
    int  stopped;
    int  failed;
    char folder[FS_PATH_MAX];   /* the pattern's folder part */
};

static int delete_step(fs_find* listing, fs_info* entry, void* user)
{
    delete_state* s = (delete_state*)user;
    fs_system* fs = listing->owner;
    if (fs_is_dot(entry->name)) return 1;
    char name[FS_PATH_MAX];
    if (join_name(name, s->folder, fs->separator, entry->name) != 0) {
        s->failed = 1;
        return 1;
    }
    if ((entry->attributes & FS_ATTR_FOLDER) && s->recursive) {
        char sub[FS_PATH_MAX];
        if (join_name(sub, name, fs->separator, "*") != 0 ||
            !fs_delete_tree(fs, sub, 1, s->recycle, s->before, s->failure, s->user)) {
            s->stopped = 1;
            return 0;
        }
    }
    if (s->before && !s->before(name, entry, s->user)) return 1;
    if ((entry->attributes & FS_ATTR_READONLY) && fs->ops->set_attributes)
        fs->ops->set_attributes(fs, name, FS_ATTR_NORMAL);
    if (fs->ops->remove(fs, name, s->recycle) != 0) {
        if (s->failure) {
            if (!s->failure(name, s->user)) {
                s->stopped = 1;
                return 0;
            }
        } else {
            s->failed = 1;
        }
    }
    return 1;
}

int fs_delete_tree(fs_system* fs, const char* pattern, int recursive, int recycle,
                   int (*before)(const char* name, const fs_info* entry, void* user),
                   int (*failure)(const char* name, void* user), void* user)
{
    delete_state s;
    s.recursive = recursive;
    s.recycle = recycle;
    s.before = before;
    s.failure = failure;
    s.user = user;
    s.stopped = 0;
    s.failed = 0;
    fs_pattern_folder(pattern ? pattern : "", s.folder, sizeof s.folder);
    fs_for_each(fs, pattern, NULL, delete_step, &s);
    return !s.stopped && !s.failed;
}

/* ---------------------------------------------------------------------------------------- */
/* Dump and text listing                                                                     */
/* ---------------------------------------------------------------------------------------- */

/* Console output: a pressed key ends the output; every page_lines lines wait for a key.
 * Returns 0 when the output should end. */
static int console_pace(int console, int page_lines, int* lines)
{
    if (!console) return 1;
    if (_kbhit()) {
        _getch();
        return 0;
    }
    if (page_lines > 0 && ++*lines >= page_lines) {
        *lines = 0;
        _getch();
    }
    return 1;
}

static void default_output(fs_file* file, fs_printf_fn* print, void** output)
{
    if (!*output) *output = file->owner && file->owner->context ?
                            file->owner->context->console_out : NULL;
    if (!*print) *print = fs_printf_to;
}

static int is_console(fs_file* file, void* output)
{
    return file->owner && file->owner->context && output &&
           output == (void*)file->owner->context->console_out;
}

int fs_dump(fs_file* file, int64_t offset, int64_t count, fs_printf_fn print, void* output,
            int page_lines)
{
    default_output(file, &print, &output);
    if (!output) return -1;
    if (file->ops->seek(file, offset, FS_SEEK_SET) != 0) return -1;
    int console = is_console(file, output), lines = 0;
    unsigned char bytes[16];
    char line[160];
    while (count < 0 || count > 0) {
        size_t want = count < 0 || count > 16 ? 16 : (size_t)count;
        size_t n = file->ops->read(file, bytes, want);
        if (n == 0) break;
        int len = snprintf(line, sizeof line, "%08llX%s", (unsigned long long)offset, "  ");
        for (int col = 0; col < 16; col++) {
            char hex[4] = "";
            if ((size_t)col < n) snprintf(hex, sizeof hex, "%0*X", 2, bytes[col]);
            len += snprintf(line + len, sizeof line - len, "%-*s %s", 2, hex,
                            col == 7 ? "  " : "");
        }
        len += snprintf(line + len, sizeof line - len, "  ");
        for (size_t i = 0; i < n; i++) {
            char c = bytes[i] < 32 ? '.' : (char)bytes[i];
            line[len++] = c;
            if (c == '%') line[len++] = '%';
        }
        line[len++] = '\n';
        line[len] = 0;
        print(output, line);
        offset += (int64_t)n;
        if (count > 0) count -= (int64_t)n;
        if (n < want) break;
        if (!console_pace(console, page_lines, &lines)) break;
    }
    return 0;
}

int fs_type(fs_file* file, fs_printf_fn print, void* output, int page_lines)
{
    default_output(file, &print, &output);
    if (!output) return -1;
    int console = is_console(file, output), lines = 0;
    char line[512];
    while (!file->ops->eof(file)) {
        if (!file->ops->read_line(file, line, sizeof line)) {
            print(output, "%s\r\n", "");
            break;
        }
        fs_trim_right(line, "\t\r\n ");
        print(output, "%s\r\n", line);
        if (!console_pace(console, page_lines, &lines)) break;
    }
    return 0;
}

/* ---------------------------------------------------------------------------------------- */
/* Small file helpers                                                                        */
/* ---------------------------------------------------------------------------------------- */

int fs_bytes_equal(const void* a, const void* b, size_t n)
{
    return memcmp(a, b, n) == 0;
}

int fs_file_starts_with(fs_file* file, const void* bytes, size_t n)
{
    unsigned char buffer[256];
    if (n > sizeof buffer || file->ops->seek(file, 0, FS_SEEK_SET) != 0) return 0;
    return file->ops->read(file, buffer, n) == n && fs_bytes_equal(buffer, bytes, n);
}

uint32_t fs_crc_of_file(fs_file* file, void* buffer, size_t size)
{
    int64_t position = 0;
    file->ops->tell(file, &position);
    if (!size) size = 10240;
    void* own = NULL;
    if (!buffer) {
        buffer = own = malloc(size);
        if (!buffer) return 0;
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    if (file->ops->seek(file, 0, FS_SEEK_SET) == 0) {
        for (;;) {
            size_t n = file->ops->read(file, buffer, size);
            if (n == 0) break;
            crc = crc32(crc, (const Bytef*)buffer, (uInt)n);
            if (n < size) break;
        }
    }
    file->ops->seek(file, position, FS_SEEK_SET);
    free(own);
    return (uint32_t)crc;
}

void fs_set_last_error(unsigned long code)
{
    SetLastError((DWORD)code);
}

/* ---------------------------------------------------------------------------------------- */
/* Block-buffered reading                                                                    */
/* ---------------------------------------------------------------------------------------- */

size_t fs_block_read(fs_block_reader* r, void* buffer, size_t count)
{
    size_t done = 0;
    if (r->block_size <= 0 || r->position < 0) return 0;
    while (done < count && r->position < r->size) {
        int64_t index = r->position / r->block_size;
        int64_t block = r->base_block + index;
        if (r->buffered != block) {
            r->buffered = -1;
            if (r->read_block(r->owner, block, r->buffer, r->block_size) != r->block_size)
                break;
            r->buffered = block;
        }
        int64_t in_block = r->position - index * r->block_size;
        int64_t n = r->block_size - in_block;
        if (n > r->size - r->position) n = r->size - r->position;
        if ((size_t)n > count - done) n = (int64_t)(count - done);
        memcpy((char*)buffer + done, r->buffer + in_block, (size_t)n);
        done += (size_t)n;
        r->position += n;
    }
    return done;
}

/* ---------------------------------------------------------------------------------------- */
/* Bit array                                                                                 */
/* ---------------------------------------------------------------------------------------- */

static size_t bit_bytes(int64_t bits) { return (size_t)((bits + 7) / 8); }

bitarray* bitarray_new(int64_t bits)
{
    bitarray* a = (bitarray*)calloc(1, sizeof *a);
    if (!a) return NULL;
    if (bits > 0) {
        a->bytes = (uint8_t*)calloc(bit_bytes(bits), 1);
        if (!a->bytes) {
            free(a);
            return NULL;
        }
        a->bits = bits;
    }
    return a;
}

int64_t bitarray_size(const bitarray* array)
{
    return array ? array->bits : 0;
}

int bitarray_resize(bitarray* a, int64_t bits)
{
    if (bits == a->bits) return 0;
    if (bits <= 0) {
        free(a->bytes);
        a->bytes = NULL;
        a->bits = 0;
        return 0;
    }
    size_t old_bytes = bit_bytes(a->bits), new_bytes = bit_bytes(bits);
    uint8_t* p = (uint8_t*)realloc(a->bytes, new_bytes);
    if (!p) return -1;
    if (new_bytes > old_bytes) memset(p + old_bytes, 0, new_bytes - old_bytes);
    /* Bits past the old count in its last byte may hold what a shrink left behind. */
    if (bits > a->bits && (a->bits & 7)) p[a->bits / 8] &= (uint8_t)((1u << (a->bits & 7)) - 1);
    a->bytes = p;
    a->bits = bits;
    return 0;
}

void bitarray_clear(bitarray* a)
{
    if (a && a->bytes) memset(a->bytes, 0, bit_bytes(a->bits));
}

void bitarray_free(bitarray** a)
{
    if (!a || !*a) return;
    free((*a)->bytes);
    free(*a);
    *a = NULL;
}
