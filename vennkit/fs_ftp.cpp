/* fs_ftp.cpp - the FTP file system: a folder of an FTP server behind fs_system_ops, through
 * the WinINet functions, which are taken from "wininet.dll" by name at the first FTP open (once
 * per run), so nothing links against them and programs start on machines without them.  One
 * transfer at a time per file system; listings run to completion inside their call.
 * Credentials live only in a local buffer during the connect and are cleared right after it;
 * the record keeps no copy, and an address carrying a user part ('@' in the host) is refused,
 * so paths, prompts and messages never show a password.  Separator '/'.
 * A file written goes to the server under a scratch name beside it and takes its name only
 * when the whole of it is there: WinINet answers success for a transfer the server broke off
 * or refused (426, a disc full), so the close checks the size the server lists for the scratch
 * file against the bytes sent, and a write that is not whole is counted
 * (fs_note_write_failure) and leaves the file of that name as it was.  The old file is never
 * removed before the new one has its name (fs_replace_by_rename).
 * Called through fs_ftp_ops by the console shell and the batch tools. */
#include "vennkit.h"

#include <windows.h>
#include <wininet.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* ---- WinINet binding ------------------------------------------------------------------------- */

typedef HINTERNET(WINAPI* InternetOpenA_fn)(LPCSTR, DWORD, LPCSTR, LPCSTR, DWORD);
typedef HINTERNET(WINAPI* InternetConnectA_fn)(HINTERNET, LPCSTR, INTERNET_PORT, LPCSTR, LPCSTR,
                                               DWORD, DWORD, DWORD_PTR);
typedef HINTERNET(WINAPI* FtpFindFirstFileA_fn)(HINTERNET, LPCSTR, LPWIN32_FIND_DATAA, DWORD,
                                                DWORD_PTR);
typedef BOOL(WINAPI* InternetFindNextFileA_fn)(HINTERNET, LPVOID);
typedef BOOL(WINAPI* InternetCloseHandle_fn)(HINTERNET);
typedef HINTERNET(WINAPI* FtpOpenFileA_fn)(HINTERNET, LPCSTR, DWORD, DWORD, DWORD_PTR);
typedef BOOL(WINAPI* InternetReadFile_fn)(HINTERNET, LPVOID, DWORD, LPDWORD);
typedef BOOL(WINAPI* InternetWriteFile_fn)(HINTERNET, LPCVOID, DWORD, LPDWORD);
typedef BOOL(WINAPI* FtpName_fn)(HINTERNET, LPCSTR);
typedef BOOL(WINAPI* FtpRenameFileA_fn)(HINTERNET, LPCSTR, LPCSTR);

static struct {
    InternetOpenA_fn         InternetOpenA;
    InternetConnectA_fn      InternetConnectA;
    FtpFindFirstFileA_fn     FtpFindFirstFileA;
    InternetFindNextFileA_fn InternetFindNextFileA;
    InternetCloseHandle_fn   InternetCloseHandle;
    FtpOpenFileA_fn          FtpOpenFileA;
    InternetReadFile_fn      InternetReadFile;
    InternetWriteFile_fn     InternetWriteFile;
    FtpName_fn               FtpCreateDirectoryA;
    FtpName_fn               FtpRemoveDirectoryA;
    FtpRenameFileA_fn        FtpRenameFileA;
    FtpName_fn               FtpDeleteFileA;
} wi;

static int load_state;   /* 0 not tried, 1 loaded, -1 failed */

/* Loads WinINet once per run; 0 when every entry point was found. */
int fs_ftp_load(void)
{
    if (load_state)
        return load_state > 0 ? 0 : -1;
    load_state = -1;
    HMODULE dll = LoadLibraryA("wininet.dll");
    if (!dll)
        return -1;
    static const char* const names[] = {
        "InternetOpenA", "InternetConnectA", "FtpFindFirstFileA", "InternetFindNextFileA",
        "InternetCloseHandle", "FtpOpenFileA", "InternetReadFile", "InternetWriteFile",
        "FtpCreateDirectoryA", "FtpRemoveDirectoryA", "FtpRenameFileA", "FtpDeleteFileA",
    };
    FARPROC* slots = (FARPROC*)&wi;
    static_assert(sizeof wi == sizeof names / sizeof names[0] * sizeof(FARPROC),
                  "one slot per entry point");
    for (size_t i = 0; i < sizeof names / sizeof names[0]; i++) {
        slots[i] = GetProcAddress(dll, names[i]);
        if (!slots[i]) {
            memset(&wi, 0, sizeof wi);
            FreeLibrary(dll);
            return -1;
        }
    }
    load_state = 1;
    return 0;
}

/* ---- records --------------------------------------------------------------------------------- */

struct ftp_data {
    HINTERNET session;
    HINTERNET connection;
    DWORD_PTR context;           /* given to transfers */
    char      folder[FS_PATH_MAX];
    fs_file*  current;           /* the file being transferred, or null */
};

struct ftp_handle {
    HINTERNET transfer;
    fs_info   info;
    char      full[FS_PATH_MAX];
    int64_t   position;
    int       written;
    int       failed;            /* the transfer broke off: nothing more is read or written */
    char      scratch[FS_PATH_MAX];  /* a write: the name relative to the folder that the
                                         bytes go to, renamed to the file's own at the close */
};

static ftp_data* fd_of(fs_system* fs) { return (ftp_data*)fs->data; }
static ftp_handle* fh(fs_file* file) { return (ftp_handle*)file->handle; }

static int is_sep(char c) { return c == '/' || c == '\\'; }

/* Copies at most size - 1 characters; -1 when the text does not fit. */
static int copy_text(char* dst, size_t size, const char* src, size_t n)
{
    if (n >= size)
        return -1;
    memcpy(dst, src, n);
    dst[n] = 0;
    return 0;
}

/* The folder joined with a name ('/' between them); 0, or -1 when it does not fit. */
static int join(const ftp_data* d, const char* name, char* out)
{
    size_t fl = strlen(d->folder), nl = strlen(name);
    if (!fl)
        return copy_text(out, FS_PATH_MAX, name, nl);
    int sep = !is_sep(d->folder[fl - 1]) && !(nl && is_sep(name[0]));
    if (fl + (size_t)sep + nl >= FS_PATH_MAX)
        return -1;
    memcpy(out, d->folder, fl);
    if (sep)
        out[fl++] = '/';
    memcpy(out + fl, name, nl + 1);
    return 0;
}

/* ---- listings -------------------------------------------------------------------------------- */

void fs_ftp_info_from_find(const WIN32_FIND_DATAA* find, fs_info* info)
{
    memset(info, 0, sizeof *info);
    size_t n = strnlen(find->cFileName, sizeof find->cFileName);
    if (n >= FS_PATH_MAX)
        n = FS_PATH_MAX - 1;
    memcpy(info->name, find->cFileName, n);
    info->name[n] = 0;
    DWORD a = find->dwFileAttributes;
    int folder = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info->size = folder ? 0 : (int64_t)find->nFileSizeLow;
    time_t t = 0;
    fs_filetime_to_time(&t, (uint64_t)find->ftLastWriteTime.dwHighDateTime << 32 |
                                find->ftLastWriteTime.dwLowDateTime);
    info->written = info->created = info->accessed = t;
    fs_filetime_to_time(&info->created, (uint64_t)find->ftCreationTime.dwHighDateTime << 32 |
                                            find->ftCreationTime.dwLowDateTime);
    fs_filetime_to_time(&info->accessed, (uint64_t)find->ftLastAccessTime.dwHighDateTime << 32 |
                                             find->ftLastAccessTime.dwLowDateTime);
    if (a & FILE_ATTRIBUTE_ARCHIVE)
        info->attributes |= FS_ATTR_ARCHIVE;
    /* A folder is what the listing marks as one: WinINet does not mark files "normal". */
    if (folder)
        info->attributes |= FS_ATTR_FOLDER;
    if (a & FILE_ATTRIBUTE_HIDDEN)
        info->attributes |= FS_ATTR_HIDDEN;
    if (a & FILE_ATTRIBUTE_READONLY)
        info->attributes |= FS_ATTR_READONLY;
    if (a & FILE_ATTRIBUTE_SYSTEM)
        info->attributes |= FS_ATTR_SYSTEM;
}

/* A listed name that can be joined to a folder: not "." or "..", no separator. */
static int usable_name(const char* name)
{
    return name[0] && !fs_is_dot(name) && !strchr(name, '/') && !strchr(name, '\\');
}

/* Lists a folder of the server ("" for the current one) into list, keeping the names that
 * match name_pattern (exact names without case when plain); the number kept.  WinINet lists
 * the folder part of what it is given and matches the last part itself, so the folder is
 * asked for with "*". */
static int list_folder(ftp_data* d, const char* folder, const char* name_pattern, int wild,
                       fs_array_listing* list)
{
    char query[FS_PATH_MAX];
    size_t n = strlen(folder);
    if (n + 3 > sizeof query)
        return 0;
    memcpy(query, folder, n);
    if (n && !is_sep(folder[n - 1]))
        query[n++] = '/';
    query[n++] = '*';
    query[n] = 0;
    WIN32_FIND_DATAA find;
    HINTERNET h = wi.FtpFindFirstFileA(d->connection, query, &find, INTERNET_FLAG_RELOAD,
                                       d->context);
    if (!h)
        return 0;
    int kept = 0;
    do {
        fs_info info;
        fs_ftp_info_from_find(&find, &info);
        if (!usable_name(info.name))
            continue;
        if (wild ? !fs_wildcard_match(info.name, name_pattern, 1)
                 : _stricmp(info.name, name_pattern) != 0)
            continue;
        if (fs_array_add(list, &info) == 0)
            kept++;
        if (!wild)
            break;
    } while (wi.InternetFindNextFileA(h, &find));
    wi.InternetCloseHandle(h);
    return kept;
}

static fs_find* ftp_find_first(fs_system* fs, const char* pattern, fs_info* info)
{
    ftp_data* d = fd_of(fs);
    if (!pattern || !*pattern)
        pattern = "*";
    char full[FS_PATH_MAX];
    if (is_sep(pattern[0])) {
        if (copy_text(full, sizeof full, pattern, strlen(pattern)) != 0)
            return NULL;
    } else if (join(d, pattern, full) != 0) {
        return NULL;
    }
    fs_trim_right(full, "/\\");
    if (!full[0] && is_sep(pattern[0]))
        strcpy(full, "/");
    /* The folder part and the last component. */
    const char* last = fs_last_of(full, "/\\");
    char folder[FS_PATH_MAX];
    const char* name;
    if (last) {
        size_t n = (size_t)(last - full);
        copy_text(folder, sizeof folder, full, n);
        if (!n)
            strcpy(folder, "/");
        name = last + 1;
    } else {
        folder[0] = 0;
        name = full;
    }
    if (!*name)
        name = "*";
    int wild = strpbrk(name, "*?[") != NULL;
    fs_array_listing* list = fs_array_new(0);
    if (!list)
        return NULL;
    if (!list_folder(d, folder, name, wild, list)) {
        fs_array_free(&list);
        return NULL;
    }
    char folder_text[FS_PATH_MAX];
    fs_pattern_folder(pattern, folder_text, sizeof folder_text);
    return fs_find_from_array(fs, folder_text, list, info);
}

static int ftp_stat(fs_system* fs, const char* name, fs_info* info)
{
    char plain[FS_PATH_MAX];
    if (!name)
        name = "";
    if (copy_text(plain, sizeof plain, name, strlen(name)) != 0)
        return -1;
    fs_trim_right(plain, "/\\");
    if (!plain[0]) {
        /* The folder itself (and the server's root). */
        if (info) {
            memset(info, 0, sizeof *info);
            info->attributes = FS_ATTR_FOLDER;
        }
        return 0;
    }
    if (strpbrk(plain, "*?"))
        return -1;
    fs_info first;
    fs_find* f = ftp_find_first(fs, plain, &first);
    if (!f)
        return -1;
    fs_find_close(&f);
    if (info)
        *info = first;
    return 0;
}

/* ---- file system ----------------------------------------------------------------------------- */

/* Splits "ftp://host[:port][/folder]": 0 with the host, port and folder filled, or -1. */
static int parse_address(const char* address, char* host, size_t host_size, INTERNET_PORT* port,
                         char* folder)
{
    if (_strnicmp(address, "ftp:", 4) != 0 || !is_sep(address[4]) || !is_sep(address[5]))
        return -1;
    const char* p = address + 6;
    const char* end = p;
    while (*end && !is_sep(*end))
        end++;
    size_t n = (size_t)(end - p);
    if (!n || copy_text(host, host_size, p, n) != 0)
        return -1;
    /* A user part in the address would carry a password into paths and messages. */
    if (strchr(host, '@'))
        return -1;
    *port = INTERNET_DEFAULT_FTP_PORT;
    char* colon = strchr(host, ':');
    if (colon) {
        *colon = 0;
        const char* digits = colon + 1;
        if (!*digits || strlen(digits) > 5)
            return -1;
        long v = 0;
        for (const char* q = digits; *q; q++) {
            if (!isdigit((unsigned char)*q))
                return -1;
            v = v * 10 + (*q - '0');
        }
        if (v < 1 || v > 65535)
            return -1;
        *port = (INTERNET_PORT)v;
    }
    if (!host[0])
        return -1;
    const char* rest = *end ? end + 1 : end;
    return copy_text(folder, FS_PATH_MAX, rest, strlen(rest));
}

static fs_system* ftp_open(fs_context* context, fs_system*, const char* address, int,
                           const char* credentials)
{
    if (!address || fs_ftp_load() != 0)
        return NULL;
    char host[FS_PATH_MAX];
    INTERNET_PORT port;
    char folder[FS_PATH_MAX];
    if (parse_address(address, host, sizeof host, &port, folder) != 0)
        return NULL;
    fs_system* fs = fs_system_new();
    ftp_data* d = (ftp_data*)calloc(1, sizeof *d);
    if (!fs || !d) {
        free(fs);
        free(d);
        return NULL;
    }
    d->context = 1;
    strcpy(d->folder, folder);
    fs->context = context;
    fs->ops = &fs_ftp_ops;
    fs->separator = '/';
    fs->data = d;
    copy_text(fs->path, sizeof fs->path, address,
              strlen(address) < FS_PATH_MAX ? strlen(address) : FS_PATH_MAX - 1);

    /* user \n password \n mode, split in a local copy that is cleared after the connect. */
    char text[3 * FS_PATH_MAX];
    const char* user = NULL;
    const char* password = NULL;
    int passive = 0;
    text[0] = 0;
    if (credentials && *credentials) {
        size_t n = strlen(credentials);
        if (n >= sizeof text)
            n = sizeof text - 1;
        memcpy(text, credentials, n);
        text[n] = 0;
        char* lines[3] = { text, NULL, NULL };
        for (int i = 0; i < 2 && lines[i]; i++) {
            char* lf = strchr(lines[i], '\n');
            if (lf) {
                *lf = 0;
                lines[i + 1] = lf + 1;
            }
        }
        for (int i = 0; i < 3; i++)
            if (lines[i])
                fs_trim_right(lines[i], "\r");
        user = lines[0];
        password = lines[1];
        passive = lines[2] && _stricmp(lines[2], "passive") == 0;
    }
    d->session = wi.InternetOpenA("vennkit", INTERNET_OPEN_TYPE_PRECONFIG, NULL, NULL, 0);
    if (d->session)
        d->connection = wi.InternetConnectA(d->session, host, port, user, password,
                                            INTERNET_SERVICE_FTP,
                                            passive ? INTERNET_FLAG_PASSIVE : 0, d->context);
    SecureZeroMemory(text, sizeof text);
    user = password = NULL;
    if (!d->connection) {
        if (d->session)
            wi.InternetCloseHandle(d->session);
        free(d);
        free(fs);
        return NULL;
    }
    return fs;
}

static void ftp_release(fs_system** handle)
{
    fs_system* fs = fs_drop_ref(handle);
    if (!fs)
        return;
    ftp_data* d = fd_of(fs);
    wi.InternetCloseHandle(d->connection);
    wi.InternetCloseHandle(d->session);
    free(d);
    free(fs);
}

static fs_system* ftp_open_buffer(fs_context*, void*, size_t) { return NULL; }
static void* ftp_detach(fs_system**) { return NULL; }
static int ftp_zero(fs_system*) { return 0; }
static int ftp_one(fs_system*) { return 1; }

static int ftp_make_dir(fs_system* fs, const char* name, time_t)
{
    ftp_data* d = fd_of(fs);
    char full[FS_PATH_MAX];
    if (!name || join(d, name, full) != 0 || !wi.FtpCreateDirectoryA(d->connection, full))
        return -1;
    fs_changed(fs, name);
    return 0;
}

static int ftp_rename(fs_system* fs, const char* old_name, const char* new_name)
{
    ftp_data* d = fd_of(fs);
    char from[FS_PATH_MAX], to[FS_PATH_MAX];
    if (!old_name || !new_name || join(d, old_name, from) != 0 || join(d, new_name, to) != 0 ||
        !wi.FtpRenameFileA(d->connection, from, to))
        return -1;
    fs_changed(fs, old_name);
    fs_changed(fs, new_name);
    return 0;
}

static int ftp_remove(fs_system* fs, const char* name, int)
{
    ftp_data* d = fd_of(fs);
    char full[FS_PATH_MAX];
    if (!name || join(d, name, full) != 0)
        return -1;
    if (!wi.FtpDeleteFileA(d->connection, full) && !wi.FtpRemoveDirectoryA(d->connection, full))
        return -1;
    fs_changed(fs, name);
    return 0;
}

static int ftp_print_info(fs_system*, const char*, fs_file*) { return 0; }
static int ftp_set_time(fs_system*, const char*, time_t) { return -1; }

static int ftp_volume_name(fs_system*, char* buffer, size_t size)
{
    if (size < 4)
        return 0;
    strcpy(buffer, "ftp");
    return 3;
}

static int ftp_free_space(fs_system*, int64_t*, int64_t*) { return -1; }

/* ---- files ----------------------------------------------------------------------------------- */

static int scratch_name(fs_system* fs, const char* name, char* out);

/* Ends an upload: the scratch file takes the file's name when the transfer ended well and the
 * server lists it with every byte sent; 0, or -1 (counted by the caller).  A broken transfer's
 * scratch file is removed (when the server still answers) and the file of that name is
 * untouched.  A whole one replaces the file through fs_replace_by_rename: a server that
 * renames only onto a free name gets the old file moved aside to a scratch name of its own
 * and removed once the new one has its name, so no failure (a rename refused, the server
 * going away between the steps) ever leaves the file removed; the note says where each copy
 * is. */
static int finish_upload(fs_system* fs, const char* name, ftp_handle* h, int closed)
{
    ftp_data* d = fd_of(fs);
    char scratch[FS_PATH_MAX];
    if (join(d, h->scratch, scratch) != 0)
        return -1;
    fs_info listed;
    /* The listing carries the size's low 32 bits (fs_ftp_info_from_find). */
    if (!closed || h->failed || ftp_stat(fs, h->scratch, &listed) != 0 ||
        (listed.attributes & FS_ATTR_FOLDER) ||
        (uint32_t)listed.size != (uint32_t)h->position) {
        wi.FtpDeleteFileA(d->connection, scratch);
        return -1;
    }
    return fs_replace_by_rename(fs, h->scratch, name, scratch_name) == 0 ? 0 : -1;
}

static void ff_close(fs_file** handle)
{
    if (!handle || !*handle)
        return;
    fs_file* file = *handle;
    ftp_handle* h = fh(file);
    ftp_data* d = fd_of(file->owner);
    BOOL closed = wi.InternetCloseHandle(h->transfer);
    /* The file system is free for the listing and the rename that end an upload. */
    if (d->current == file)
        d->current = NULL;
    int ok = !h->scratch[0] || finish_upload(file->owner, file->name, h, closed) == 0;
    if (!ok)
        fs_note_write_failure();
    else if (h->written)
        fs_changed(file->owner, file->name);
    free(h);
    fs_file_free(handle);
}

/* Reads until the count, the listed end or a failure: WinINet often gives less than asked, and
 * a transfer that breaks off answers success with 0 bytes, so 0 before the listed size is a
 * failure. */
static size_t ff_read(fs_file* file, void* buffer, size_t count)
{
    ftp_handle* h = fh(file);
    size_t done = 0;
    while (done < count && !h->failed) {
        DWORD want = count - done > 0x10000000u ? 0x10000000u : (DWORD)(count - done), got = 0;
        if (!wi.InternetReadFile(h->transfer, (char*)buffer + done, want, &got)) {
            h->failed = 1;
            break;
        }
        if (!got) {
            if (h->position < h->info.size)
                h->failed = 1;
            break;
        }
        done += got;
        h->position += got;
    }
    return done;
}

static size_t ff_write(fs_file* file, const void* bytes, size_t count)
{
    ftp_handle* h = fh(file);
    size_t done = 0;
    while (done < count) {
        DWORD want = count - done > 0x10000000u ? 0x10000000u : (DWORD)(count - done), put = 0;
        if (h->failed ||
            !wi.InternetWriteFile(h->transfer, (const char*)bytes + done, want, &put) || !put) {
            h->failed = 1;
            return 0;
        }
        done += put;
    }
    h->written = 1;
    h->position += (int64_t)done;
    file->owner->modified = 1;
    fs_changed(file->owner, file->name);
    return done;
}

static int ff_seek(fs_file*, int64_t, int) { return -1; }

static int ff_tell(fs_file* file, int64_t* position)
{
    if (position)
        *position = fh(file)->position;
    return 0;
}

/* The line reader runs over the file's own read. */
static unsigned long line_read(void* opaque, void*, void* buffer, unsigned long count)
{
    return (unsigned long)ff_read((fs_file*)opaque, buffer, count);
}

static char* ff_read_line(fs_file* file, char* buffer, int size)
{
    stream_table t = { NULL, line_read, NULL, NULL, NULL, NULL, NULL, file };
    return fs_read_line(file, &t, buffer, size, &file->line_state);
}

static int ff_stat(fs_file* file, fs_info* info)
{
    if (info)
        *info = fh(file)->info;
    return 0;
}

static int64_t ff_length(fs_file* file) { return fh(file)->info.size; }

static int ff_name(fs_file* file, char* buffer, size_t size)
{
    if (!size)
        return 0;
    const char* name = fh(file)->full;
    size_t n = strlen(name);
    if (n >= size)
        n = size - 1;
    memcpy(buffer, name, n);
    buffer[n] = 0;
    return (int)n;
}

static int ff_eof(fs_file* file) { return fh(file)->position >= fh(file)->info.size; }
static int ff_set_time(fs_file*, time_t) { return -1; }

static const fs_file_ops ftp_file_ops = {
    ff_close, ff_read, ff_write, ff_seek, ff_read_line, ff_tell, fs_shared_printf, ff_stat,
    ff_length, ff_name, ff_eof, NULL, ff_set_time
};

/* A name beside name (relative to the folder) that the server does not list yet, unique to
 * this process and call: "<name>.<process id>-<count>.tmp"; 0, or -1. */
static int scratch_name(fs_system* fs, const char* name, char* out)
{
    static unsigned count;
    for (int tries = 0; tries < 100; tries++) {
        int n = snprintf(out, FS_PATH_MAX, "%s.%lx-%u.tmp", name,
                         (unsigned long)GetCurrentProcessId(), ++count);
        if (n < 0 || n >= FS_PATH_MAX)
            break;
        if (ftp_stat(fs, out, NULL) != 0)
            return 0;
    }
    out[0] = 0;
    return -1;
}

static fs_file* ftp_open_file(fs_system* fs, const char* name, int mode, const fs_info*)
{
    ftp_data* d = fd_of(fs);
    if (d->current || !name || !*name)
        return NULL;
    ftp_handle* h = (ftp_handle*)calloc(1, sizeof *h);
    if (!h)
        return NULL;
    if (join(d, name, h->full) != 0) {
        free(h);
        return NULL;
    }
    DWORD access;
    if ((mode & 3) == FS_MODE_READ) {
        WIN32_FIND_DATAA find;
        HINTERNET s = wi.FtpFindFirstFileA(d->connection, h->full, &find, INTERNET_FLAG_RELOAD,
                                           d->context);
        if (!s) {
            free(h);
            return NULL;
        }
        wi.InternetCloseHandle(s);
        Sleep(100);
        fs_ftp_info_from_find(&find, &h->info);
        access = GENERIC_READ;
    } else if (mode & FS_MODE_EXISTING) {
        access = GENERIC_READ;
    } else if (mode & FS_MODE_CREATE) {
        access = GENERIC_WRITE;
    } else {
        free(h);
        return NULL;
    }
    if (access == GENERIC_WRITE || (mode & 3) != FS_MODE_READ) {
        time_t now = time(NULL);
        h->info.created = h->info.accessed = h->info.written = now;
    }
    char target[FS_PATH_MAX];
    if (access == GENERIC_WRITE &&
        (scratch_name(fs, name, h->scratch) != 0 || join(d, h->scratch, target) != 0)) {
        free(h);
        return NULL;
    }
    h->transfer = wi.FtpOpenFileA(d->connection, access == GENERIC_WRITE ? target : h->full,
                                  access, FTP_TRANSFER_TYPE_BINARY, d->context);
    if (!h->transfer) {
        free(h);
        return NULL;
    }
    fs_file* file = fs_file_new(fs, &ftp_file_ops, NULL, h, name);
    if (!file) {
        wi.InternetCloseHandle(h->transfer);
        free(h);
        return NULL;
    }
    if (mode & (FS_MODE_WRITE | FS_MODE_CREATE)) {
        h->written = 1;
        fs_changed(fs, name);
    }
    d->current = file;
    return file;
}

const fs_system_ops fs_ftp_ops = {
    ftp_open, ftp_release, ftp_open_buffer, ftp_detach, ftp_zero, ftp_one, ftp_make_dir,
    ftp_rename, ftp_remove, ftp_stat, NULL, ftp_print_info, ftp_set_time, ftp_find_first,
    ftp_volume_name, ftp_free_space, NULL, ftp_open_file
};
