// Helpers shared by vennkit's test programs: the one file-system context of the program, a
// whole file read into a string, a fresh native temporary folder removed at the end, and the
// faults a user meets: a file another program holds open, a full disk (a link to the host's
// full device) where the next scratch file goes.
#ifndef VENNKIT_FS_TEST_UTIL_H
#define VENNKIT_FS_TEST_UTIL_H

#include "vennkit.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vktest {

inline fs_context* ctx() {
    static fs_context* c = fs_open_context(NULL);
    return c;
}

// The whole content of a file, or "<missing>" when it does not open.
inline std::string get(fs_system* fs, const char* name) {
    fs_file* f = fs->ops->open_file(fs, name, FS_MODE_READ, NULL);
    if (!f) return "<missing>";
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = f->ops->read(f, buf, sizeof buf)) > 0) s.append(buf, n);
    f->ops->close(&f);
    return s;
}

// A fresh native folder under the temporary folder, opened as a file system.
struct TempDir {
    char path[MAX_PATH];
    fs_system* fs = nullptr;
    TempDir() {
        char base[MAX_PATH];
        GetTempPathA(sizeof base, base);
        static int n = 0;
        snprintf(path, sizeof path, "%svktest%lu_%d", base, GetCurrentProcessId(), n++);
        CreateDirectoryA(path, NULL);
        fs = fs_native_ops.open(ctx(), NULL, path, 0, NULL);
    }
    ~TempDir() {
        if (fs) fs->ops->release(&fs);
        fs_delete_tree(ctx()->root, path, 1, 0, NULL, NULL, NULL);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string at(const char* name) const { return std::string(path) + "\\" + name; }
};

// Another program holding a file open with the given sharing (FILE_SHARE_READ, _WRITE,
// _DELETE), as indexers, virus scanners and previewers do; the handle closes at the end.
struct Holder {
    HANDLE h;
    Holder(const std::string& path, DWORD share)
        : h(CreateFileA(path.c_str(), GENERIC_READ, share, NULL, OPEN_EXISTING, 0, NULL)) {}
    ~Holder() { release(); }
    void release() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
    bool held() const { return h != INVALID_HANDLE_VALUE; }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
};

// The scratch name that the next replacement of the full path `path` in this process takes
// (fs_native_scratch_name counts up, skipping names that exist).
inline std::string next_scratch_name(const std::string& path) {
    char now[FS_PATH_MAX];
    if (fs_native_scratch_name(path.c_str(), now, sizeof now) != 0) return "";
    std::string s = now;
    size_t dash = s.rfind('-'), dot = s.rfind('.');
    unsigned n = (unsigned)strtoul(s.c_str() + dash + 1, NULL, 10);
    return s.substr(0, dash + 1) + std::to_string(n + 1) + s.substr(dot);
}

// Starts a host program (Wine starts host programs) with options and the host path of a
// Windows path; false when that is not possible.  It may still run when this returns.
inline bool host_run(const char* program, const char* options, const std::string& path) {
    typedef char*(CDECL * unix_name_fn)(LPCWSTR);
    unix_name_fn unix_name = (unix_name_fn)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"),
                                                                 "wine_get_unix_file_name");
    if (!unix_name) return false;
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    char* host = unix_name(wide);
    if (!host) return false;
    std::string command = std::string(program) + " " + options + " \"" + host + "\"";
    HeapFree(GetProcessHeap(), 0, host);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(program, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

// Makes the Windows path a link to the host's full device, which takes writes into the C
// library's buffer and fails when they are written out: a full disk for a small file; false
// when that is not possible.  Wine reports such a link as missing (GetFileAttributes), so a
// scratch name may land on it, and cannot remove it (remove_host_file does).
inline bool link_to_full_device(const std::string& path) {
    if (!host_run("/bin/ln", "-sf /dev/full", path)) return false;
    // The wait on a host program's handle can return early: look for the link itself.
    for (int i = 0; i < 500; i++) {
        FILE* f = fopen(path.c_str(), "r+b");
        if (f) {
            fwrite("x", 1, 1, f);
            int flushed = fflush(f);
            fclose(f);
            if (flushed != 0) return true;
        }
        Sleep(10);
    }
    return false;
}

// Removes a file by the host's rm (a link that Wine cannot remove); true once it is gone.
inline bool remove_host_file(const std::string& path) {
    if (!host_run("/bin/rm", "-f", path)) return false;
    for (int i = 0; i < 500; i++) {
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(path.c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return true;
        FindClose(h);
        Sleep(10);
    }
    return false;
}

// The names in a native folder matching a pattern (FindFirstFile), sorted.
inline std::vector<std::string> names_in(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (strcmp(fd.cFileName, ".") && strcmp(fd.cFileName, "..")) names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

// A whole host file by its path, or "<missing>".
inline std::string file_bytes(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

}  // namespace vktest

#endif
