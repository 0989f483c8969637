// Helpers shared by vennkit's test programs: the one file-system context of the program, a
// whole file read into a string, and a fresh native temporary folder removed at the end.
#ifndef VENNKIT_FS_TEST_UTIL_H
#define VENNKIT_FS_TEST_UTIL_H

#include "vennkit.h"

#include <stdio.h>
#include <windows.h>

#include <string>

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

}  // namespace vktest

#endif
