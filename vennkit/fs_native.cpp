/* fs_native.cpp - the native folder backend: a folder of the Windows file system (or, with
 * an empty path, all drives) behind fs_system_ops.  Files are C library streams; "$CONIN"
 * and "$CONOUT" in the all-drives file system are the process's standard input and output,
 * or its console when it has no standard streams or the context asks for its console (a
 * Windows program that made a console).
 * Fills fs_native_ops and fs_native_file_ops; the context's root is one of these.  Also the
 * replacement of a file whole (scratch names, the one move) that the copy routines, the zip
 * writer, the disk-image write-back and the ini store use. */
#include "vennkit.h"

#include <windows.h>
#include <shellapi.h>

#include <ctype.h>
#include <direct.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/utime.h>

static bool is_sep(char c)
{
    return c == '\\' || c == '/';
}

static void copy_text(char* dst, size_t size, const char* src)
{
    size_t n = strlen(src);
    if (n >= size)
        n = size - 1;
    memmove(dst, src, n);
    dst[n] = 0;
}

static void backslashes(char* text)
{
    for (; *text; ++text)
        if (*text == '/')
            *text = '\\';
}

/* "X:\" (or "X:/"): a drive root. */
static bool is_drive_root(const char* p)
{
    return isalpha((unsigned char)p[0]) && p[1] == ':' && is_sep(p[2]) && p[3] == 0;
}

/* "\\server\share" followed by nothing or by one separator: a UNC root. */
static bool is_unc_root(const char* p)
{
    if (!is_sep(p[0]) || !is_sep(p[1]) || is_sep(p[2]) || !p[2])
        return false;
    const char* s = p + 2;
    while (*s && !is_sep(*s))
        ++s;   /* server */
    if (!*s || !s[1] || is_sep(s[1]))
        return false;
    ++s;
    while (*s && !is_sep(*s))
        ++s;   /* share */
    return *s == 0 || (is_sep(*s) && s[1] == 0);
}

void fs_native_fix_root(char* path)
{
    if (!path || !*path || is_drive_root(path))
        return;
    size_t n = strlen(path);
    bool had_sep = false;
    while (n > 0 && (is_sep(path[n - 1]) || path[n - 1] == ' ')) {
        had_sep |= is_sep(path[n - 1]);
        path[--n] = 0;
    }
    if (n == 2 && path[1] == ':' && had_sep) {
        path[2] = '\\';   /* "C:\\\" is still the drive root, not C:'s current folder */
        path[3] = 0;
        return;
    }
    if (n == 0 && had_sep) {
        path[0] = '\\';   /* a lone separator: the current drive's root */
        path[1] = 0;
        return;
    }
    if (is_unc_root(path) && n + 1 < FS_PATH_MAX) {
        path[n] = '\\';
        path[n + 1] = 0;
    }
}

static bool is_absolute(const char* name)
{
    if (isalpha((unsigned char)name[0]) && name[1] == ':' && (name[2] == 0 || is_sep(name[2])))
        return true;
    return is_sep(name[0]) && is_sep(name[1]);
}

int fs_native_resolve(const fs_system* fs, const char* name, char* out, size_t size)
{
    if (!out || size == 0)
        return -1;
    out[0] = 0;
    if (!name)
        name = "";
    size_t len = strlen(name);
    if (is_absolute(name) || is_sep(name[0])) {
        if (len >= size)
            return -1;
        memcpy(out, name, len + 1);
    } else {
        char joined[FS_PATH_MAX * 2];
        fs_full_path(fs, joined, sizeof joined, '\\', name);
        len = strlen(joined);
        if (len >= size || len >= FS_PATH_MAX)
            return -1;
        memcpy(out, joined, len + 1);
    }
    backslashes(out);
    fs_native_fix_root(out);
    return 0;
}

/* Joined plainly to the folder path (rename and remove). */
static int join_plain(const fs_system* fs, const char* name, char* out, size_t size)
{
    char joined[FS_PATH_MAX * 2];
    fs_full_path(fs, joined, sizeof joined, '\\', name ? name : "");
    if (strlen(joined) >= size)
        return -1;
    copy_text(out, size, joined);
    return 0;
}

static bool has_wildcard(const char* name)
{
    return strchr(name, '*') || strchr(name, '?');
}

static time_t known_time(__time64_t t)
{
    return t == -1 ? 0 : (time_t)t;
}

static void info_from_find(fs_info* info, const struct __finddata64_t* fd)
{
    memset(info, 0, sizeof *info);
    info->attributes = fd->attrib;
    info->created = known_time(fd->time_create);
    info->accessed = known_time(fd->time_access);
    info->written = known_time(fd->time_write);
    info->size = fd->size;
    copy_text(info->name, sizeof info->name, fd->name);
}

/* Directory search for exactly one path. */
static int find_one(const char* path, fs_info* info)
{
    struct __finddata64_t fd;
    intptr_t h = _findfirst64(path, &fd);
    if (h == -1)
        return -1;
    _findclose(h);
    if (info)
        info_from_find(info, &fd);
    return 0;
}

/* The root folder of the volume that holds path ("" for the current drive). */
static void volume_root(const fs_system* fs, char* root, size_t size)
{
    char path[FS_PATH_MAX + 2];
    copy_text(path, FS_PATH_MAX, fs->path);
    if (!*path || GetVolumePathNameA(path, root, (DWORD)size) == 0) {
        size_t n = strlen(path);
        if (n == 0 || !is_sep(path[n - 1])) {
            path[n] = '\\';
            path[n + 1] = 0;
        }
        copy_text(root, size, path);
    }
}

/* ---- fs_system_ops ------------------------------------------------------------------------- */

static fs_system* native_open(fs_context* context, fs_system*, const char* path, int,
                              const char*)
{
    char full[FS_PATH_MAX];
    full[0] = 0;
    if (path && *path) {
        char fixed[FS_PATH_MAX];
        if (strlen(path) >= sizeof fixed)
            return nullptr;
        copy_text(fixed, sizeof fixed, path);
        backslashes(fixed);
        fs_native_fix_root(fixed);
        struct _stat64 st;
        if (_stat64(fixed, &st) != 0 || !(st.st_mode & _S_IFDIR))
            return nullptr;
        if (!_fullpath(full, fixed, sizeof full))
            return nullptr;
        fs_native_fix_root(full);
        if (isalpha((unsigned char)full[0]) && full[1] == ':')
            full[0] = (char)toupper((unsigned char)full[0]);
    }
    fs_system* fs = fs_system_new();
    if (!fs)
        return nullptr;
    fs->context = context;
    fs->ops = &fs_native_ops;
    fs->separator = '\\';
    copy_text(fs->path, sizeof fs->path, full);
    return fs;
}

static void native_release(fs_system** fs)
{
    free(fs_drop_ref(fs));
}

static fs_system* native_open_buffer(fs_context*, void*, size_t)
{
    return nullptr;
}

static void* native_detach(fs_system**)
{
    return nullptr;   /* not offered: the file system stays open */
}

static int native_is_readonly(fs_system* fs)
{
    if (fs->container && fs->container->ops->is_readonly(fs->container))
        return 1;
    char root[FS_PATH_MAX + 2], kind[64];
    volume_root(fs, root, sizeof root);
    if (!GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, kind, sizeof kind))
        return 0;
    return _stricmp(kind, "CDFS") == 0 || _stricmp(kind, "UDF") == 0;
}

static int native_check(fs_system*)
{
    return 1;
}

static int set_path_times(const char* path, time_t time)
{
    struct __utimbuf64 t = { (__time64_t)time, (__time64_t)time };
    if (_utime64(path, &t) == 0)
        return 0;
    /* The C library cannot open folders for this; Windows can with backup semantics. */
    HANDLE h = CreateFileA(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return -1;
    uint64_t ft;
    fs_time_to_filetime(time, &ft);
    FILETIME f = { (DWORD)ft, (DWORD)(ft >> 32) };
    BOOL ok = ft && SetFileTime(h, nullptr, &f, &f);
    CloseHandle(h);
    return ok ? 0 : -1;
}

static int native_make_dir(fs_system* fs, const char* name, time_t time)
{
    char path[FS_PATH_MAX];
    if (fs_native_resolve(fs, name, path, sizeof path) != 0)
        return -1;
    int r = _mkdir(path);
    if (r != 0)
        return r;
    if (time != (time_t)-1)
        set_path_times(path, time);
    fs_changed(fs, name);
    return 0;
}

static int native_rename(fs_system* fs, const char* old_name, const char* new_name)
{
    char from[FS_PATH_MAX], to[FS_PATH_MAX];
    if (join_plain(fs, old_name, from, sizeof from) != 0 ||
        join_plain(fs, new_name, to, sizeof to) != 0)
        return -1;
    int r = rename(from, to);
    if (r != 0)
        return r;
    fs_changed(fs, old_name);
    fs_changed(fs, new_name);
    return 0;
}

static int native_remove(fs_system* fs, const char* name, int recycle)
{
    char path[FS_PATH_MAX];
    if (!name || has_wildcard(name) || join_plain(fs, name, path, sizeof path) != 0)
        return -1;   /* one name only: a pattern would remove whatever it matched */
    fs_info info;
    if (find_one(path, &info) != 0)
        return -1;
    int r;
    if (info.attributes & FS_ATTR_FOLDER) {
        r = _rmdir(path);
    } else if (!recycle) {
        r = remove(path);
    } else {
        char from[FS_PATH_MAX + 2];
        memset(from, 0, sizeof from);   /* the list ends with two NULs */
        copy_text(from, FS_PATH_MAX, path);
        SHFILEOPSTRUCTA op;
        memset(&op, 0, sizeof op);
        op.wFunc = FO_DELETE;
        op.pFrom = from;
        op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
        r = SHFileOperationA(&op);
        if (r == 0 && op.fAnyOperationsAborted)
            r = -1;
    }
    if (r != 0)
        return r;
    fs_changed(fs, name);
    return 0;
}

static int native_stat(fs_system* fs, const char* name, fs_info* info)
{
    char path[FS_PATH_MAX];
    if (!name)
        name = "";
    if (has_wildcard(name) || fs_native_resolve(fs, name, path, sizeof path) != 0)
        return -1;
    bool root = is_drive_root(path) || is_unc_root(path);
    if (root || !info) {
        struct _stat64 st;
        if (_stat64(path, &st) != 0)
            return -1;
        if (info) {
            memset(info, 0, sizeof *info);
            info->attributes = FS_ATTR_FOLDER;
            copy_text(info->name, sizeof info->name, path);
        }
        return 0;
    }
    return find_one(path, info);
}

static int native_set_attributes(fs_system* fs, const char* name, uint32_t attributes)
{
    char path[FS_PATH_MAX];
    if (fs_native_resolve(fs, name, path, sizeof path) != 0)
        return -1;
    int r = _chmod(path, (attributes & FS_ATTR_READONLY) ? _S_IREAD : _S_IREAD | _S_IWRITE);
    if (r == 0)
        fs_changed(fs, name);
    return r;
}

static int native_print_info(fs_system*, const char*, fs_file*)
{
    return 0;
}

static int native_set_time(fs_system* fs, const char* name, time_t time)
{
    char path[FS_PATH_MAX];
    if (fs_native_resolve(fs, name, path, sizeof path) != 0)
        return -1;
    struct __utimbuf64 t = { (__time64_t)time, (__time64_t)time };
    int r = _utime64(path, &t);
    if (r == 0)
        fs->modified = 1;
    return r;
}

/* The raw directory search under the filtered listing. */
struct native_search {
    intptr_t handle;
};

static void* native_search_first(void*, const char* folder, fs_info* info)
{
    char pattern[FS_PATH_MAX + 4];
    size_t n = strlen(folder);
    if (n >= FS_PATH_MAX)
        return nullptr;
    memcpy(pattern, folder, n);
    if (n > 0 && !is_sep(pattern[n - 1]))
        pattern[n++] = '\\';
    memcpy(pattern + n, "*.*", 4);
    struct __finddata64_t fd;
    intptr_t h = _findfirst64(pattern, &fd);
    if (h == -1)
        return nullptr;
    native_search* s = (native_search*)malloc(sizeof(native_search));
    if (!s) {
        _findclose(h);
        return nullptr;
    }
    s->handle = h;
    info_from_find(info, &fd);
    return s;
}

static int native_search_next(void* search, fs_info* info)
{
    struct __finddata64_t fd;
    if (_findnext64(((native_search*)search)->handle, &fd) != 0)
        return -1;
    info_from_find(info, &fd);
    return 0;
}

static void native_search_close(void* search)
{
    _findclose(((native_search*)search)->handle);
    free(search);
}

static const fs_find_table native_find_table = {
    native_search_first, native_search_next, native_search_close,
};

/* Does pattern begin with the folder path as a whole folder (C:\GAMES, not C:\GAMESX)? */
static bool begins_with_folder(const char* pattern, const char* folder)
{
    size_t n = strlen(folder);
    if (n == 0)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char a = pattern[i], b = folder[i];
        if (!a)
            return false;
        if (is_sep(a) && is_sep(b))
            continue;
        if (tolower((unsigned char)a) != tolower((unsigned char)b))
            return false;
    }
    return is_sep(folder[n - 1]) || pattern[n] == 0 || is_sep(pattern[n]);
}

static fs_find* native_find_first(fs_system* fs, const char* pattern, fs_info* info)
{
    if (!pattern || !*pattern)
        pattern = "*";
    char full[FS_PATH_MAX];
    if (!*fs->path || begins_with_folder(pattern, fs->path)) {
        if (strlen(pattern) >= sizeof full)
            return nullptr;
        copy_text(full, sizeof full, pattern);
    } else {
        const char* rest = is_sep(pattern[0]) ? pattern + 1 : pattern;
        char joined[FS_PATH_MAX * 2];
        fs_full_path(fs, joined, sizeof joined, '\\', rest);
        if (strlen(joined) >= sizeof full)
            return nullptr;
        copy_text(full, sizeof full, joined);
    }
    size_t n = strlen(full);
    while (n > 0 && is_sep(full[n - 1]))
        full[--n] = 0;
    if (n == 0)
        return nullptr;
    fs_array_listing* list;
    fs_info first;
    if (fs_find_filtered(fs, full, info ? info : &first, &list, &native_find_table, 0, '\\',
                         1024) != 0)
        return nullptr;
    char folder[FS_PATH_MAX];
    fs_pattern_folder(full, folder, sizeof folder);
    return fs_find_from_array(fs, folder, list, info);
}

static int native_volume_name(fs_system* fs, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = 0;
    char root[FS_PATH_MAX + 2];
    volume_root(fs, root, sizeof root);
    if (!GetVolumeInformationA(root, buffer, (DWORD)size, nullptr, nullptr, nullptr, nullptr, 0))
        buffer[0] = 0;
    return 0;
}

typedef BOOL(WINAPI* free_space_ex_fn)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER,
                                        PULARGE_INTEGER);

static int native_free_space(fs_system* fs, int64_t* total, int64_t* free_bytes)
{
    char root[FS_PATH_MAX + 2];
    volume_root(fs, root, sizeof root);
    /* Looked up at each call: older systems lack the large-volume function. */
    free_space_ex_fn ex = (free_space_ex_fn)(void*)GetProcAddress(
        GetModuleHandleA("kernel32.dll"), "GetDiskFreeSpaceExA");
    int64_t t = 0, f = 0;
    if (ex) {
        ULARGE_INTEGER avail, all, all_free;
        if (!ex(root, &avail, &all, &all_free))
            return -1;
        t = (int64_t)all.QuadPart;
        f = (int64_t)avail.QuadPart;
    } else {
        DWORD spc, bps, free_clusters, clusters;
        if (!GetDiskFreeSpaceA(root, &spc, &bps, &free_clusters, &clusters))
            return -1;
        t = (int64_t)clusters * spc * bps;
        f = (int64_t)free_clusters * spc * bps;
    }
    if (total)
        *total = t;
    if (free_bytes)
        *free_bytes = f;
    return 0;
}

/* A last name part that Windows treats as a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with
 * any extension) or that names an alternate stream: writing there would lose the data. */
static bool is_unsafe_target(const char* path)
{
    const char* part = path;
    for (const char* p = path; *p; ++p)
        if (is_sep(*p))
            part = p + 1;
    if (strchr(part, ':'))
        return true;
    char base[16];
    size_t n = 0;
    while (part[n] && part[n] != '.' && n < sizeof base - 1) {
        base[n] = part[n];
        ++n;
    }
    if (part[n] && part[n] != '.')
        return false;   /* longer than any device name */
    while (n > 0 && base[n - 1] == ' ')
        --n;
    base[n] = 0;
    static const char* const devices[] = { "CON", "PRN", "AUX", "NUL" };
    for (const char* d : devices)
        if (_stricmp(base, d) == 0)
            return true;
    if (n == 4 && (_strnicmp(base, "COM", 3) == 0 || _strnicmp(base, "LPT", 3) == 0) &&
        base[3] >= '1' && base[3] <= '9')
        return true;
    return false;
}

/* The handle record of an open native file. */
struct native_handle {
    FILE*    fp;
    fs_info* info;      /* applied at close when written, or null */
    int      written;
    int      console;   /* standard input or output: never closed */
    int      own_console;   /* a console stream opened here ("CONIN$", "CONOUT$"): closed */
    int      writable;  /* opened in a mode that writes ("r+b", "wb", standard output) */
    int      fresh;     /* made by this open (create_new_file): no attributes of its own yet */
    char     path[FS_PATH_MAX];
};

/* The console behind "$CONIN" or "$CONOUT": always when the context says the process's own
 * console is wanted (a program that made a console reads and writes that one, not the file or
 * pipe it inherited as a standard stream), else when the standard stream has no descriptor: a
 * program of the Windows subsystem starts without standard streams, and once it has a console
 * (AllocConsole, AttachConsole) reopening them on "CONIN$" or "CONOUT$" fails under some
 * systems while opening these names as new streams works.  Null when the standard stream
 * serves or there is no console; the output is unbuffered. */
static FILE* console_stream(bool output, bool window)
{
    FILE* standard = output ? stdout : stdin;
    int fd = _fileno(standard);
    if (!window && fd >= 0) {
        intptr_t handle = _get_osfhandle(fd);
        if (handle != -1 && handle != -2 && handle != 0)
            return nullptr;
    }
    FILE* fp = fopen(output ? "CONOUT$" : "CONIN$", output ? "w" : "r");
    if (fp && output)
        setvbuf(fp, nullptr, _IONBF, 0);
    return fp;
}

/* A file made where none is (the usual case when extracting): created as the C library's "wb"
 * would, but only when nothing of that name exists, which spares asking first; null when
 * something is there or it cannot be made, and the caller takes the general way. */
static FILE* create_new_file(const char* path)
{
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    int fd = _open_osfhandle((intptr_t)handle, _O_BINARY | _O_WRONLY);
    if (fd < 0) {
        CloseHandle(handle);
        DeleteFileA(path);
        return nullptr;
    }
    FILE* fp = _fdopen(fd, "wb");
    if (!fp) {
        _close(fd);
        DeleteFileA(path);
    }
    return fp;
}

static fs_file* native_open_file(fs_system* fs, const char* name, int mode, const fs_info* info)
{
    char path[FS_PATH_MAX];
    if (!name || fs_native_resolve(fs, name, path, sizeof path) != 0)
        return nullptr;
    bool writing = (mode & (FS_MODE_WRITE | FS_MODE_CREATE)) != 0;
    FILE* fp = nullptr;
    bool console = false;
    stream_table stdio;
    fs_fill_stdio_table(&stdio);
    bool own_console = false;
    bool fresh = false;
    if (_stricmp(path, "$CONIN") == 0 || _stricmp(path, "$CONOUT") == 0) {
        const bool output = _stricmp(path, "$CONOUT") == 0;
        fp = console_stream(output, fs->context && fs->context->console_window);
        own_console = fp != nullptr;
        if (!fp)
            fp = output ? stdout : stdin;
        console = true;
    } else {
        if (writing && is_unsafe_target(path))
            return nullptr;
        if ((mode & FS_MODE_CREATE) && !(mode & FS_MODE_EXISTING) &&
            (mode & (FS_MODE_READ | FS_MODE_WRITE)) != FS_MODE_READ)
            fp = create_new_file(path);
        fresh = fp != nullptr;
        if (!fp && (mode & FS_MODE_CREATE)) {
            /* A read-only file is neither removed nor replaced (not every file system that
             * Windows programs run on refuses to unlink one by itself). */
            DWORD attr = GetFileAttributesA(path);
            if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY))
                return nullptr;
            if (attr != INVALID_FILE_ATTRIBUTES)
                remove(path);
        }
        if (!fp)
            fp = (FILE*)stdio.open(nullptr, path, mode);
        if (!fp)
            return nullptr;
    }
    native_handle* h = (native_handle*)calloc(1, sizeof(native_handle));
    if (!h) {
        if (!console)
            fclose(fp);
        return nullptr;
    }
    h->fp = fp;
    h->console = console;
    h->own_console = own_console;
    h->fresh = fresh;
    h->writable = console ? _stricmp(path, "$CONOUT") == 0
                          : (mode & (FS_MODE_READ | FS_MODE_WRITE)) != FS_MODE_READ;
    copy_text(h->path, sizeof h->path, path);
    if (info)
        fs_info_assign(&h->info, info);
    fs_file* f = fs_file_new(fs, &fs_native_file_ops, &stdio, h, name);
    if (!f || (info && !h->info)) {
        if (!console || own_console)
            fclose(fp);
        free(h->info);
        free(h);
        fs_file_free(&f);
        return nullptr;
    }
    if (writing)
        fs_changed(fs, name);
    return f;
}

/* ---- fs_file_ops --------------------------------------------------------------------------- */

static const DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                               FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
static BOOL set_attributes(const char* path, DWORD current, DWORD wanted);

/* Sets the times of an information record on an open, flushed file; false when it could not
 * (the file is then given its information by path). */
static bool apply_times_by_handle(FILE* fp, const fs_info* info)
{
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(fp));
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    if (info->written == 0)
        return true;
    uint64_t w, a = 0, c = 0;
    fs_time_to_filetime(info->written, &w);
    if (info->accessed)
        fs_time_to_filetime(info->accessed, &a);
    if (info->created)
        fs_time_to_filetime(info->created, &c);
    FILETIME fw = { (DWORD)w, (DWORD)(w >> 32) };
    FILETIME fa = { (DWORD)a, (DWORD)(a >> 32) };
    FILETIME fc = { (DWORD)c, (DWORD)(c >> 32) };
    return w && SetFileTime(handle, c ? &fc : nullptr, a ? &fa : nullptr, &fw);
}

/* Gives a file this open made (nothing else has set its attributes) the times and settable
 * attributes of its information through its open, flushed handle, in one call; false when it
 * could not (the file then takes the way by path).  Under Wine each query or change by path
 * costs a round trip and a path lookup, which a package's hundreds of files pay twice. */
static bool apply_info_to_fresh_file(FILE* fp, const fs_info* info)
{
    HANDLE handle = (HANDLE)_get_osfhandle(_fileno(fp));
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    FILE_BASIC_INFO basic = {};
    uint64_t t;
    /* A time of 0 leaves that time as it is. */
    if (info->written) {
        fs_time_to_filetime(info->written, &t);
        basic.LastWriteTime.QuadPart = (LONGLONG)t;
    }
    if (info->accessed) {
        fs_time_to_filetime(info->accessed, &t);
        basic.LastAccessTime.QuadPart = (LONGLONG)t;
    }
    if (info->created) {
        fs_time_to_filetime(info->created, &t);
        basic.CreationTime.QuadPart = (LONGLONG)t;
    }
    if (info->written && !basic.LastWriteTime.QuadPart)
        return false;
    DWORD wanted = info->attributes & kSettable;
    basic.FileAttributes = wanted ? wanted : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) != 0;
}

static native_handle* H(fs_file* f)
{
    return (native_handle*)f->handle;
}

static void native_close(fs_file** file)
{
    if (!file || !*file)
        return;
    native_handle* h = H(*file);
    if (h) {
        if (h->console) {
            fflush(h->fp);
            if (h->own_console)
                fclose(h->fp);
        } else {
            /* Flushed on its own first: some C libraries answer 0 from an fclose whose own
             * flush failed. */
            int flushed = fflush(h->fp);
            /* A written file takes the times of its information through the handle it was
             * written with (nothing is written after the flush), which spares opening it
             * again; its attributes follow once it is closed. */
            bool ready = h->written && h->info && h->writable && flushed == 0;
            bool whole = ready && h->fresh && apply_info_to_fresh_file(h->fp, h->info);
            bool timed = ready && !whole && apply_times_by_handle(h->fp, h->info);
            if ((fclose(h->fp) != 0 || flushed != 0) && h->writable)
                fs_note_write_failure();   /* the last buffered bytes never reached the file */
            if (whole)
                h->written = 0;
            if (timed) {
                DWORD attributes = GetFileAttributesA(h->path);
                DWORD wanted = h->info->attributes & kSettable;
                if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kSettable) != wanted)
                    set_attributes(h->path, attributes, wanted);
                h->written = 0;
            }
        }
        if (h->written && h->info)
            fs_native_apply_info(h->path, h->info);
        free(h->info);
        free(h);
    }
    fs_file_free(file);
}

static size_t native_read(fs_file* f, void* buffer, size_t count)
{
    if (!buffer)
        return 0;
    return fread(buffer, 1, count, H(f)->fp);
}

static size_t native_write(fs_file* f, const void* bytes, size_t count)
{
    /* A stream opened for reading would take the bytes into its buffer and report them
     * written; they would never reach the file. */
    if (!bytes || !H(f)->writable)
        return 0;
    size_t n = fwrite(bytes, 1, count, H(f)->fp);
    if (n > 0) {
        H(f)->written = 1;
        fs_changed(f->owner, f->name);
    }
    return n;
}

static int native_seek(fs_file* f, int64_t offset, int origin)
{
    return f->stream->seek(nullptr, H(f)->fp, (uint64_t)offset, origin) == 0 ? 0 : -1;
}

static char* native_read_line(fs_file* f, char* buffer, int size)
{
    return fs_read_line(H(f)->fp, f->stream, buffer, size, &f->line_state);
}

static int native_tell(fs_file* f, int64_t* position)
{
    int64_t pos = (int64_t)f->stream->tell(nullptr, H(f)->fp);
    if (position)
        *position = pos;
    return 0;
}

static int native_printf(fs_file* f, const char* format, va_list args)
{
    if (!format || !H(f)->writable)
        return 0;
    int n = vfprintf(H(f)->fp, format, args);
    if (n > 0)
        H(f)->written = 1;
    return n < 0 ? 0 : n;
}

static int native_file_stat(fs_file* f, fs_info* info)
{
    if (!H(f)->console)
        fflush(H(f)->fp);
    return find_one(H(f)->path, info);
}

static int64_t native_length(fs_file* f)
{
    fflush(H(f)->fp);
    return _filelengthi64(_fileno(H(f)->fp));
}

static int native_name(fs_file* f, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    copy_text(buffer, size, f->name);
    return (int)strlen(buffer);
}

static int native_eof(fs_file* f)
{
    return feof(H(f)->fp);
}

static int native_file_set_time(fs_file* f, time_t time)
{
    fflush(H(f)->fp);   /* buffered bytes written later would move the time again */
    struct __utimbuf64 t = { (__time64_t)time, (__time64_t)time };
    if (_futime64(_fileno(H(f)->fp), &t) != 0)
        return -1;
    H(f)->written = 1;
    return 0;
}

/* ---- applying an fs_info to a path --------------------------------------------------------- */

static BOOL set_attribute_word(const char* path, DWORD a)
{
    return SetFileAttributesA(path, a ? a : FILE_ATTRIBUTE_NORMAL);
}

/* Changes the settable attributes in steps: the read-only bit is cleared first and set last. Some
   file systems keep the other bits in a place that a read-only file refuses to change (Wine keeps
   hidden and system in an extended attribute, which a user who is not root cannot write once the
   file has no write permission), so one call setting read-only and hidden together can fail. */
static BOOL set_attributes(const char* path, DWORD current, DWORD wanted)
{
    DWORD keep = current & ~(kSettable | FILE_ATTRIBUTE_NORMAL);
    DWORD now = current & kSettable;
    wanted &= kSettable;
    if ((now & FILE_ATTRIBUTE_READONLY) && now != wanted) {
        now &= ~FILE_ATTRIBUTE_READONLY;
        if (!set_attribute_word(path, keep | now))
            return FALSE;
    }
    DWORD writable = wanted & ~FILE_ATTRIBUTE_READONLY;
    if (now != writable && now != wanted) {
        if (!set_attribute_word(path, keep | writable))
            return FALSE;
        now = writable;
    }
    if (now != wanted && !set_attribute_word(path, keep | wanted))
        return FALSE;
    return TRUE;
}

int fs_native_apply_info(const char* path, const fs_info* info)
{
    if (!path || !info)
        return -1;
    DWORD current = GetFileAttributesA(path);
    if (current == INVALID_FILE_ATTRIBUTES)
        return -1;
    DWORD wanted = info->attributes & kSettable;
    bool differ = (current & kSettable) != wanted;
    bool done = false;
    int result = 0;
    if (current & FILE_ATTRIBUTE_READONLY) {
        if (info->written != 0) {
            /* Writable while the times are set; the wanted attributes follow below. */
            if (!set_attributes(path, current, wanted & ~FILE_ATTRIBUTE_READONLY))
                return -1;
            current = GetFileAttributesA(path);
            differ = (current & kSettable) != wanted;
        } else if (differ) {
            if (!set_attributes(path, current, wanted))
                return -1;
            done = true;
        }
    }
    if (info->written != 0) {
        uint64_t w, a = 0, c = 0;
        fs_time_to_filetime(info->written, &w);
        if (info->accessed)
            fs_time_to_filetime(info->accessed, &a);
        if (info->created)
            fs_time_to_filetime(info->created, &c);
        HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return -1;
        FILETIME fw = { (DWORD)w, (DWORD)(w >> 32) };
        FILETIME fa = { (DWORD)a, (DWORD)(a >> 32) };
        FILETIME fc = { (DWORD)c, (DWORD)(c >> 32) };
        if (!w || !SetFileTime(h, c ? &fc : nullptr, a ? &fa : nullptr, &fw))
            result = -1;
        CloseHandle(h);
    }
    if (differ && !done && !set_attributes(path, current, wanted))
        result = -1;
    return result;
}

/* ---- replacing a file whole ---------------------------------------------------------------- */

/* What the last replacement that failed kept, and where; empty after one that succeeded
 * (unless old bytes it could not remove are left behind). */
static char replace_note[3 * FS_PATH_MAX + 160];   /* up to three full names */

const char* fs_replace_note(void)
{
    return replace_note;
}

void fs_set_replace_note(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    fs_vformat(replace_note, sizeof replace_note, format ? format : "", args);
    va_end(args);
}

int fs_native_scratch_name(const char* path, char* out, size_t size)
{
    static volatile LONG count;
    if (!path || !*path || !out || size == 0)
        return -1;
    for (int tries = 0; tries < 100; ++tries) {
        unsigned n = (unsigned)InterlockedIncrement(&count);
        int len = snprintf(out, size, "%s.%lx-%u.tmp", path, (unsigned long)GetCurrentProcessId(), n);
        if (len < 0 || (size_t)len >= size || (size_t)len >= FS_PATH_MAX) {
            out[0] = 0;
            return -1;
        }
        if (GetFileAttributesA(out) == INVALID_FILE_ATTRIBUTES)
            return 0;
    }
    out[0] = 0;
    return -1;
}

int fs_native_replace(const char* scratch, const char* path)
{
    /* One move: the target is never removed first, so a target that another program holds
     * open (even with delete sharing, which would let a removal go through and the file
     * vanish at its close) is either replaced or left as it was. */
    if (MoveFileExA(scratch, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        replace_note[0] = 0;
        return 0;
    }
    fs_set_replace_note("%s is not replaced; the new file is kept as %s", path, scratch);
    return -1;
}

/* ---- tables -------------------------------------------------------------------------------- */

const fs_system_ops fs_native_ops = {
    native_open,
    native_release,
    native_open_buffer,
    native_detach,
    native_is_readonly,
    native_check,
    native_make_dir,
    native_rename,
    native_remove,
    native_stat,
    native_set_attributes,
    native_print_info,
    native_set_time,
    native_find_first,
    native_volume_name,
    native_free_space,
    nullptr,   /* extract_all */
    native_open_file,
};

const fs_file_ops fs_native_file_ops = {
    native_close,
    native_read,
    native_write,
    native_seek,
    native_read_line,
    native_tell,
    native_printf,
    native_file_stat,
    native_length,
    native_name,
    native_eof,
    nullptr,   /* copy_from */
    native_file_set_time,
};
