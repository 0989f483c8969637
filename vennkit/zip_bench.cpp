// Extraction benchmark program: extracts every member of a zip archive through vennkit's
// extract_all, a given number of times, into a fresh folder each time and into a memory file
// system (which leaves out the host's file creation), and, as the floor that any Windows
// program pays for the same tree, creates the extracted folders and files (same names and
// sizes) with CreateDirectory, CreateFile, WriteFile and CloseHandle alone.  Prints the best
// time of each in seconds on its last line ("FOLDER MEMORY CREATION").  Run by
// testdata/zip_bench.sh beside unzip.
// Usage: vennkit_zip_bench ARCHIVE TARGET_FOLDER [ROUNDS]
#include "vennkit.h"

#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

struct Entry {
    std::string name;   // relative to the target folder, '\\' separated
    bool folder;
    DWORD size;
};

// Every folder and file below root, folders before their contents.
void list_tree(const std::string& root, const std::string& rel, std::vector<Entry>* out)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((root + "\\" + rel + (rel.empty() ? "*" : "\\*")).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::string> folders;
    do {
        std::string n = fd.cFileName;
        if (n == "." || n == "..")
            continue;
        std::string path = rel.empty() ? n : rel + "\\" + n;
        bool folder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        out->push_back({path, folder, fd.nFileSizeLow});
        if (folder)
            folders.push_back(path);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    for (const std::string& f : folders)
        list_tree(root, f, out);
}

// The same tree made with the bare Windows calls; 0, or -1.
int create_tree(const std::string& root, const std::vector<Entry>& tree)
{
    static char bytes[1 << 16];
    for (const Entry& e : tree) {
        std::string path = root + "\\" + e.name;
        if (e.folder) {
            if (!CreateDirectoryA(path.c_str(), NULL))
                return -1;
            continue;
        }
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, NULL);
        if (h == INVALID_HANDLE_VALUE)
            return -1;
        for (DWORD left = e.size; left > 0;) {
            DWORD n = left < sizeof bytes ? left : (DWORD)sizeof bytes, done = 0;
            if (!WriteFile(h, bytes, n, &done, NULL) || done != n) {
                CloseHandle(h);
                return -1;
            }
            left -= n;
        }
        CloseHandle(h);
    }
    return 0;
}

double seconds(LARGE_INTEGER a, LARGE_INTEGER b)
{
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    return (double)(b.QuadPart - a.QuadPart) / (double)freq.QuadPart;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: vennkit_zip_bench ARCHIVE TARGET_FOLDER [ROUNDS]\n");
        return 2;
    }
    int rounds = argc > 3 ? atoi(argv[3]) : 3;
    if (rounds < 1) rounds = 1;
    fs_context* ctx = fs_open_context(NULL);
    if (!ctx) return 1;
    double best = -1;
    for (int r = 0; r < rounds; r++) {
        fs_delete_tree(ctx->root, argv[2], 1, 0, NULL, NULL, NULL);
        if (fs_make_dirs(ctx->root, argv[2]) != 0) return 1;
        fs_system* target = fs_native_ops.open(ctx, NULL, argv[2], 0, NULL);
        if (!target) return 1;
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        fs_system* zip = fs_zip_ops.open(ctx, NULL, argv[1], 0, NULL);
        int ok = zip && zip->ops->extract_all(zip, target, "", NULL) == 0;
        if (zip) zip->ops->release(&zip);
        QueryPerformanceCounter(&b);
        target->ops->release(&target);
        if (!ok) {
            fprintf(stderr, "extraction failed\n");
            return 1;
        }
        double t = seconds(a, b);
        if (best < 0 || t < best) best = t;
    }
    double best_mem = -1;
    for (int r = 0; r < rounds; r++) {
        fs_system* mem = fs_mem_ops.open(ctx, NULL, "bench", 0, NULL);
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        fs_system* zip = fs_zip_ops.open(ctx, NULL, argv[1], 0, NULL);
        int ok = zip && zip->ops->extract_all(zip, mem, "", NULL) == 0;
        if (zip) zip->ops->release(&zip);
        QueryPerformanceCounter(&b);
        mem->ops->release(&mem);
        if (!ok) {
            fprintf(stderr, "extraction into memory failed\n");
            return 1;
        }
        double t = seconds(a, b);
        if (best_mem < 0 || t < best_mem) best_mem = t;
    }
    // The floor: the extracted tree made again with the bare calls, beside the extraction.
    std::vector<Entry> tree;
    list_tree(argv[2], "", &tree);
    std::string floor_root = std::string(argv[2]) + ".floor";
    double best_floor = -1;
    for (int r = 0; r < rounds; r++) {
        fs_delete_tree(ctx->root, floor_root.c_str(), 1, 0, NULL, NULL, NULL);
        if (!CreateDirectoryA(floor_root.c_str(), NULL)) return 1;
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        int ok = create_tree(floor_root, tree) == 0;
        QueryPerformanceCounter(&b);
        if (!ok) {
            fprintf(stderr, "creating the tree failed\n");
            return 1;
        }
        double t = seconds(a, b);
        if (best_floor < 0 || t < best_floor) best_floor = t;
    }
    fs_delete_tree(ctx->root, floor_root.c_str(), 1, 0, NULL, NULL, NULL);
    printf("%.6f %.6f %.6f\n", best, best_mem, best_floor);
    fs_close_context(&ctx);
    return 0;
}
