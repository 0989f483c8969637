// The player's seams in the Windows program: the archiver is started with CreateProcessA
// (normal priority, no window options, no current folder of its own), waited for without
// polling, its exit code read once and both handles closed; short paths come from
// GetShortPathNameA; the archiver's own folder is made and removed with CreateDirectoryA and
// RemoveDirectoryA.
#include <windows.h>

#include "player.h"
#include "win32_seams.h"

namespace {

int run_wait(const char *command_line, uint32_t *exit_code)
{
    char line[1024];
    size_t n = strlen(command_line);
    if (n >= sizeof line)
        return 0;
    memcpy(line, command_line, n + 1);  // CreateProcessA may write into its command line
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                        &process))
        return 0;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    const BOOL got = GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!got)
        return 0;
    *exit_code = code;
    return 1;
}

uint32_t short_path(const char *path, char *out, uint32_t size)
{
    return GetShortPathNameA(path, out, size);
}

int make_folder(const char *path)
{
    return CreateDirectoryA(path, nullptr) != 0;
}

int remove_folder(const char *path)
{
    return RemoveDirectoryA(path) != 0;
}

const player_seams kSeams = {run_wait, short_path, make_folder, remove_folder};

}  // namespace

const player_seams *lutebox_win32_seams(void)
{
    return &kSeams;
}
