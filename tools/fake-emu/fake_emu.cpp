// A stand-in external emulator for the driver tests.  Copies of it are installed at the
// program paths the frontend's drivers use by default (cpcemu\cpcemu.exe,
// vexmoor\vexmoor95.exe, winape\winape32.exe beside the test program), so the tests start
// the real drivers end to end.  It writes a report beside itself (its own path with the extension
// ".report"): its command line, its working folder, its arguments as the C runtime reads them
// with each one's file (existence, size, CRC-32), and the lines of the ini file beside it (its
// own path with the extension ".ini", as WinAPE reads it).  With FAKE_EMU_HOLD naming a file it
// then waits until that file exists (at most FAKE_EMU_HOLD_LIMIT seconds, 60 when unset), so a
// test can look at its caller while the "emulator" runs.  With FAKE_EMU_KEEP naming a folder,
// each argument that names a file is copied there under its own file name first (the caller may
// remove its files when it ends).  With FAKE_EMU_CHANGE set, each argument that names a file
// then gets that text appended, as an emulator that saves onto its disc before it ends.  With
// FAKE_EMU_NEW naming files (separated by ';'), each is made beside the first argument that
// names a file, holding "made by the emulator: " and its name, as an emulator that saves a new
// disc or a snapshot next to the one it was given.  Then it
// exits with the code given in the environment variable FAKE_EMU_EXIT (0 when unset).
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

static void replace_extension(const char *path, const char *ext, char *out, size_t size)
{
    snprintf(out, size, "%s", path);
    char *dot = strrchr(out, '.');
    char *sep = strrchr(out, '\\');
    if (dot && (!sep || dot > sep))
        *dot = 0;
    strncat(out, ext, size - strlen(out) - 1);
}

static void report_file(FILE *out, int index, const char *path)
{
    FILE *f = fopen(path, "rb");
    if (!f) {
        fprintf(out, "file%d=missing\n", index);
        return;
    }
    unsigned long crc = crc32(0L, Z_NULL, 0);
    unsigned char buf[65536];
    size_t n;
    unsigned long long size = 0;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
        crc = crc32(crc, buf, (uInt)n);
        size += n;
    }
    fclose(f);
    fprintf(out, "file%d=exists size=%llu crc=%08lX\n", index, size, crc);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    char self[MAX_PATH], report[MAX_PATH + 16], ini[MAX_PATH + 16], cwd[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    replace_extension(self, ".report", report, sizeof report);
    replace_extension(self, ".ini", ini, sizeof ini);
    GetCurrentDirectoryA(sizeof cwd, cwd);

    const char *keep = getenv("FAKE_EMU_KEEP");
    if (keep && *keep) {
        for (int i = 1; i < __argc; i++) {
            const char *name = __argv[i];
            for (const char *p = __argv[i]; *p; p++)
                if (*p == '\\' || *p == '/' || *p == ':')
                    name = p + 1;
            if (!*name || GetFileAttributesA(__argv[i]) == INVALID_FILE_ATTRIBUTES)
                continue;
            char copy[MAX_PATH * 2];
            snprintf(copy, sizeof copy, "%s\\%s", keep, name);
            CopyFileA(__argv[i], copy, FALSE);
        }
    }
    FILE *out = fopen(report, "wb");
    if (!out)
        return 250;
    fprintf(out, "program=%s\n", self);
    fprintf(out, "cmdline=%s\n", GetCommandLineA());
    fprintf(out, "cwd=%s\n", cwd);
    fprintf(out, "argc=%d\n", __argc);
    for (int i = 1; i < __argc; i++) {
        fprintf(out, "arg%d=%s\n", i, __argv[i]);
        report_file(out, i, __argv[i]);
    }
    FILE *f = fopen(ini, "rb");
    if (f) {
        char line[1024];
        while (fgets(line, sizeof line, f)) {
            line[strcspn(line, "\r\n")] = 0;
            fprintf(out, "ini=%s\n", line);
        }
        fclose(f);
    }
    fprintf(out, "end\n");
    fclose(out);
    const char *hold = getenv("FAKE_EMU_HOLD");
    if (hold && *hold) {
        const char *limit = getenv("FAKE_EMU_HOLD_LIMIT");
        DWORD ms = (DWORD)((limit ? atoi(limit) : 60) * 1000);
        DWORD start = GetTickCount();
        while (GetFileAttributesA(hold) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < ms)
            Sleep(20);
    }
    const char *change = getenv("FAKE_EMU_CHANGE");
    if (change && *change) {
        for (int i = 1; i < __argc; i++) {
            if (GetFileAttributesA(__argv[i]) == INVALID_FILE_ATTRIBUTES)
                continue;
            FILE *f = fopen(__argv[i], "ab");
            if (f) {
                fputs(change, f);
                fclose(f);
            }
        }
    }
    const char *made = getenv("FAKE_EMU_NEW");
    if (made && *made) {
        char folder[MAX_PATH] = "";
        for (int i = 1; i < __argc && !*folder; i++) {
            if (GetFileAttributesA(__argv[i]) == INVALID_FILE_ATTRIBUTES)
                continue;
            snprintf(folder, sizeof folder, "%s", __argv[i]);
            char *sep = strrchr(folder, '\\');
            if (sep)
                *sep = 0;
            else
                snprintf(folder, sizeof folder, ".");
        }
        char names[1024];
        snprintf(names, sizeof names, "%s", made);
        for (char *name = strtok(names, ";"); name && *folder; name = strtok(nullptr, ";")) {
            char path[MAX_PATH * 2];
            snprintf(path, sizeof path, "%s\\%s", folder, name);
            FILE *f = fopen(path, "wb");
            if (f) {
                fprintf(f, "made by the emulator: %s", name);
                fclose(f);
            }
        }
    }
    const char *code = getenv("FAKE_EMU_EXIT");
    return code ? atoi(code) : 0;
}
