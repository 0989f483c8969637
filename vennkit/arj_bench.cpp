// ARJ extraction benchmark program.  Under Windows (Wine) it copies every member of an archive
// through vennkit's ARJ file system into a fresh folder and into a memory file system (which
// leaves out the host's file creation); natively it only decodes every member through the
// reader.  Each is done a given number of times and the best time in seconds is printed on
// the last line ("FOLDER MEMORY", or "DECODE").  Run by testdata/arj_bench.sh beside arj.
// Usage: vennkit_arj_bench ARCHIVE [TARGET_FOLDER] [ROUNDS]
#include "vennkit.h"
#include "arj_reader.h"

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

#ifndef _WIN32
int quiet(void*, const char*, ...) { return 0; }

// Every member decoded to its end through the reader; the bytes, or -1.
int64_t decode_all(const char* path)
{
    stream_table t;
    fs_fill_stdio_table(&t);
    arj_archive* a = arj_open(path, FS_MODE_READ, &t, quiet, NULL);
    if (!a)
        return -1;
    // Members are opened from their listed headers, as the ARJ file system opens them.
    std::vector<std::string> names;
    std::vector<int64_t> headers;
    fs_info info;
    void* search = arj_find_table.first(a, "", &info);
    for (int more = search != NULL; more; more = arj_find_table.next(search, &info) == 0)
        if (!(info.attributes & FS_ATTR_FOLDER)) {
            names.push_back(a->name);
            headers.push_back(a->header_pos);
        }
    if (search)
        arj_find_table.close(search);
    static char buffer[65536];
    int64_t total = 0;
    for (size_t i = 0; i < names.size(); i++) {
        const std::string& n = names[i];
        arj_seek_header(a, headers[i]);
        arj_member* m = arj_member_open(a, n.c_str());
        if (!m) {
            arj_close(&a);
            return -1;
        }
        size_t got;
        while ((got = arj_member_read(m, buffer, sizeof buffer)) > 0)
            total += (int64_t)got;
        int bad = m->bad;
        arj_member_close(&m);
        if (bad) {
            arj_close(&a);
            return -1;
        }
    }
    arj_close(&a);
    return total;
}
#endif

#ifdef _WIN32
// Every member copied through the ARJ file system into target; 0, or -1 (the tree copy
// answers non-zero for success).
int copy_all(fs_context* ctx, const char* archive, fs_system* target)
{
    fs_system* arj = fs_arj_ops.open(ctx, NULL, archive, 0, NULL);
    if (!arj)
        return -1;
    int r = fs_copy_files(target, "", arj, "*", NULL);
    arj->ops->release(&arj);
    return r != 0 ? 0 : -1;
}
#endif

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    if (argc < 3) {
        fprintf(stderr, "usage: vennkit_arj_bench ARCHIVE TARGET_FOLDER [ROUNDS]\n");
        return 2;
    }
    int rounds = argc > 3 ? atoi(argv[3]) : 5;
#else
    if (argc < 2) {
        fprintf(stderr, "usage: vennkit_arj_bench ARCHIVE [ROUNDS]\n");
        return 2;
    }
    int rounds = argc > 2 ? atoi(argv[2]) : 5;
#endif
    if (rounds < 1)
        rounds = 1;
#ifdef _WIN32
    fs_context* ctx = fs_open_context(NULL);
    if (!ctx)
        return 1;
    double best = -1, best_mem = -1;
    for (int r = 0; r < rounds; r++) {
        fs_delete_tree(ctx->root, argv[2], 1, 0, NULL, NULL, NULL);
        if (fs_make_dirs(ctx->root, argv[2]) != 0)
            return 1;
        fs_system* target = fs_native_ops.open(ctx, NULL, argv[2], 0, NULL);
        if (!target)
            return 1;
        double a = now();
        int ok = copy_all(ctx, argv[1], target) == 0;
        double t = now() - a;
        target->ops->release(&target);
        if (!ok) {
            fprintf(stderr, "extraction into the folder failed\n");
            return 1;
        }
        if (best < 0 || t < best)
            best = t;
    }
    for (int r = 0; r < rounds; r++) {
        fs_system* mem = fs_mem_ops.open(ctx, NULL, "bench", 0, NULL);
        double a = now();
        int ok = mem && copy_all(ctx, argv[1], mem) == 0;
        double t = now() - a;
        if (mem)
            mem->ops->release(&mem);
        if (!ok) {
            fprintf(stderr, "extraction into memory failed\n");
            return 1;
        }
        if (best_mem < 0 || t < best_mem)
            best_mem = t;
    }
    printf("%.6f %.6f\n", best, best_mem);
    fs_close_context(&ctx);
#else
    double best = -1;
    for (int r = 0; r < rounds; r++) {
        double a = now();
        int64_t bytes = decode_all(argv[1]);
        double t = now() - a;
        if (bytes < 0) {
            fprintf(stderr, "decoding failed\n");
            return 1;
        }
        if (best < 0 || t < best)
            best = t;
    }
    printf("%.6f\n", best);
#endif
    return 0;
}
