// The Windows host of the companion programs: fills the host table (companion_host.h) with
// the system's calls.  Installed by the entries of vexmoor95 and lutebox95.
#include "win32_host.h"

#include <windows.h>

#include <cstring>

namespace {

// Puts the system's file, search, folder, clock, message and memory calls behind plain functions
// gathered in one constant table. Handles cross that boundary as integers with 0 for failure, so
// the two failure values of the system, null and INVALID_HANDLE_VALUE, are folded into 0 here.
// Searches and memory blocks are owned by the caller through such a handle and must be given back
// through the matching close or free function. Messages taken by the pump are dispatched on the
// calling thread.
file_handle to_file(HANDLE h)
{
    return (h == INVALID_HANDLE_VALUE || h == nullptr) ? 0 : reinterpret_cast<file_handle>(h);
}

HANDLE to_handle(file_handle f)
{
    return reinterpret_cast<HANDLE>(f);
}

file_handle host_file_open(const char *path, int mode)
{
    // The share mode stays 0 for the modes that write, so no one else can open the file meanwhile;
    // plain reading lets other readers in.
    DWORD access = GENERIC_READ, share = 0, disposition = OPEN_EXISTING;
    switch (mode) {
    case FILE_MODE_READ:
        share = FILE_SHARE_READ;
        break;
    case FILE_MODE_WRITE:
        access = GENERIC_WRITE;
        break;
    case FILE_MODE_READ_WRITE:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    case FILE_MODE_CREATE:
        access = GENERIC_READ | GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
        break;
    case FILE_MODE_CREATE_NEW:
        access = GENERIC_READ | GENERIC_WRITE;
        disposition = CREATE_NEW;
        break;
    default:
        return 0;
    }
    // A read-only file opens for reading only, as Windows has it: Wine run by root would
    // open it for writing too, and the write would go into it.
    const DWORD attributes = (access & GENERIC_WRITE) ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    // A missing file has no attributes and passes this test; CreateFileA then decides by the
    // disposition whether that is an error.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return to_file(CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                               nullptr));
}

int host_file_close(file_handle file)
{
    return CloseHandle(to_handle(file)) != 0;
}

int host_file_read(file_handle file, void *buffer, uint32_t count, uint32_t *done)
{
    // The count starts at zero so that a failed read reports 0 bytes. Reading at the end of the
    // file succeeds with a count of 0, so callers must look at the count as well as the result.
    DWORD got = 0;
    BOOL ok = ReadFile(to_handle(file), buffer, count, &got, nullptr);
    *done = got;
    return ok != 0;
}

int host_file_write(file_handle file, const void *buffer, uint32_t count, uint32_t *done)
{
    DWORD put = 0;
    BOOL ok = WriteFile(to_handle(file), buffer, count, &put, nullptr);
    *done = put;
    return ok != 0;
}

int host_file_seek(file_handle file, int32_t distance, int origin, uint32_t *position)
{
    // Indexed by origin: 0 is the start, 1 the current position, 2 the end.
    static const DWORD kOrigins[3] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    if (origin < 0 || origin > 2)
        return 0;
    // 0xFFFFFFFF is both the failure value and a possible position, so only the last error tells
    // them apart. It is cleared first, or an old error would make a good seek look failed.
    SetLastError(NO_ERROR);
    DWORD where = SetFilePointer(to_handle(file), distance, nullptr, kOrigins[origin]);
    if (where == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        return 0;
    *position = where;
    return 1;
}

int host_file_delete(const char *path)
{
    return DeleteFileA(path) != 0;
}

int host_file_attributes(const char *path, uint32_t *attributes)
{
    DWORD a = GetFileAttributesA(path);
    if (a == INVALID_FILE_ATTRIBUTES)
        return 0;
    *attributes = a;
    return 1;
}

// A search keeps the system's own find record; only the attributes and the name go out.
struct search {
    HANDLE handle;
    WIN32_FIND_DATAA data;
};

void copy_record(const WIN32_FIND_DATAA &data, companion_find_record *record)
{
    record->attributes = data.dwFileAttributes;
    // A name that does not fit the record is cut to its size less one, leaving room for the
    // closing zero.
    size_t length = strnlen(data.cFileName, sizeof data.cFileName);
    if (length >= sizeof record->name)
        length = sizeof record->name - 1;
    memcpy(record->name, data.cFileName, length);
    record->name[length] = 0;
}

uintptr_t host_find_first(const char *pattern, companion_find_record *record)
{
    // The search lives on the heap between calls and its address is the handle. When nothing
    // matches it is freed at once and 0 is returned, so there is nothing to close.
    search *s = new search;
    s->handle = FindFirstFileA(pattern, &s->data);
    if (s->handle == INVALID_HANDLE_VALUE) {
        delete s;
        return 0;
    }
    copy_record(s->data, record);
    return reinterpret_cast<uintptr_t>(s);
}

int host_find_next(uintptr_t handle, companion_find_record *record)
{
    search *s = reinterpret_cast<search *>(handle);
    // The end of the matches and a real error both return 0, and the search stays open until
    // host_find_close.
    if (!FindNextFileA(s->handle, &s->data))
        return 0;
    copy_record(s->data, record);
    return 1;
}

void host_find_close(uintptr_t handle)
{
    search *s = reinterpret_cast<search *>(handle);
    FindClose(s->handle);
    delete s;
}

// Returns the length without the closing zero, or the size needed with it when the buffer is too
// small; a result of at least size means the buffer was not filled.
uint32_t host_current_folder(char *buffer, uint32_t size)
{
    return GetCurrentDirectoryA(size, buffer);
}

int host_set_current_folder(const char *path)
{
    return SetCurrentDirectoryA(path) != 0;
}

uint32_t host_temp_path(char *buffer, uint32_t size)
{
    return GetTempPathA(size, buffer);
}

const char *host_command_line(void)
{
    return GetCommandLineA();
}

// Wraps to zero after about 49.7 days, so compare times by unsigned subtraction.
uint32_t host_tick_count(void)
{
    return GetTickCount();
}

void host_sleep(uint32_t milliseconds)
{
    Sleep(milliseconds);
}

void host_set_priority(int priority)
{
    SetThreadPriority(GetCurrentThread(), priority ? THREAD_PRIORITY_ABOVE_NORMAL
                                                   : THREAD_PRIORITY_NORMAL);
}

int host_pump_message(void)
{
    MSG msg;
    // Takes at most one message a call, so the caller repeats until PUMP_NONE to empty the queue.
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        return PUMP_NONE;
    // The quit message is removed as it is read, so PUMP_QUIT comes once for each one posted and
    // the caller must act on it.
    if (msg.message == WM_QUIT)
        return PUMP_QUIT;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return PUMP_DISPATCHED;
}

void host_wait_message(void)
{
    WaitMessage();
}

// Owned by the main window once it exists (settings errors come before it).
void host_message_box(const char *caption, const char *text)
{
    // The cursor has to be visible before the box appears, since full-screen mode hides it; the
    // second call hides it again.
    video_modal(1);
    MessageBoxA(reinterpret_cast<HWND>(video_window()), text, caption, MB_OK);
    video_modal(0);
}

void *host_memory_alloc(uint32_t bytes, uintptr_t *handle)
{
    // Movable memory is addressed by a handle, and the pointer holds only while the block is
    // locked. It stays locked until host_memory_free, which needs the handle and not the pointer.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!h)
        return nullptr;
    void *p = GlobalLock(h);
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    *handle = reinterpret_cast<uintptr_t>(h);
    return p;
}

void host_memory_free(uintptr_t handle)
{
    HGLOBAL h = reinterpret_cast<HGLOBAL>(handle);
    GlobalUnlock(h);
    GlobalFree(h);
}

void host_exit_process(int code)
{
    ExitProcess(static_cast<UINT>(code));
}

// Filled by position, so the order must match the fields of companion_host.
const companion_host kWin32Host = {
    host_file_open,     host_file_close,      host_file_read,       host_file_write,
    host_file_seek,     host_file_delete,     host_file_attributes, host_find_first,
    host_find_next,     host_find_close,      host_current_folder,  host_set_current_folder,
    host_temp_path,     host_command_line,    host_tick_count,      host_sleep,
    host_set_priority,  host_pump_message,    host_wait_message,    host_message_box,
    host_memory_alloc,  host_memory_free,     host_exit_process,
};

}  // namespace

const companion_host *win32_host(void)
{
    return &kWin32Host;
}
