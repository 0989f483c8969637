// Extraction benchmark program: extracts every member of a zip archive through vennkit's
// extract_all, a given number of times, into a fresh folder each time and into a memory file
// system (which leaves out the host's file creation), and prints the best time of each in
// seconds on its last line.  Run by testdata/zip_bench.sh beside unzip.
// Usage: vennkit_zip_bench ARCHIVE TARGET_FOLDER [ROUNDS]
#include "vennkit.h"

#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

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
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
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
        double t = (double)(b.QuadPart - a.QuadPart) / (double)freq.QuadPart;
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
        double t = (double)(b.QuadPart - a.QuadPart) / (double)freq.QuadPart;
        if (best_mem < 0 || t < best_mem) best_mem = t;
    }
    printf("%.6f %.6f\n", best, best_mem);
    fs_close_context(&ctx);
    return 0;
}
