// The host table of the companion programs: every service of the platform that the shared
// host layer and the programs' cores use (files and directory searches, folders, the command
// line, clock and sleep, thread priority, the message pump, message boxes, memory blocks and
// the end of the process).  The Windows host (win32_host.cpp) fills it with the system's
// calls; the in-memory test host (testhost/) fills it for the native tests.  The program's
// entry installs one table with companion_use_host before anything else runs.
#pragma once

#include <cstddef>
#include <cstdint>

// A system file handle; 0 means none (the Windows host maps its invalid value to 0).
typedef uintptr_t file_handle;

// Open modes.  Read shares reading and needs an existing file; write and read-write need an
// existing file; create makes or truncates an unshared read-write file; create-new makes an
// unshared read-write file only when no file of that name exists.
enum {
    FILE_MODE_READ = 0,
    FILE_MODE_WRITE = 1,
    FILE_MODE_READ_WRITE = 2,
    FILE_MODE_CREATE = 3,
    FILE_MODE_CREATE_NEW = 4,
};

// File attributes as the system gives them.
enum {
    FILE_ATTR_READONLY = 0x01,
    FILE_ATTR_HIDDEN = 0x02,
    FILE_ATTR_SYSTEM = 0x04,
    FILE_ATTR_FOLDER = 0x10,
    FILE_ATTR_ARCHIVE = 0x20,
};

// One entry of a directory search: the attributes and the name without its folder.
struct companion_find_record {
    uint32_t attributes;
    char name[260];
};

// Results of one message-pump step.
enum {
    PUMP_NONE = 0,        // the queue was empty
    PUMP_DISPATCHED = 1,  // one message was translated and dispatched
    PUMP_QUIT = 2,        // the quit message came
};

struct companion_host {
    // Files.  Results: non-zero for success (a close fails when the system could not finish
    // the file's writes).
    file_handle (*file_open)(const char *path, int mode);
    int (*file_close)(file_handle file);
    int (*file_read)(file_handle file, void *buffer, uint32_t count, uint32_t *done);
    int (*file_write)(file_handle file, const void *buffer, uint32_t count, uint32_t *done);
    int (*file_seek)(file_handle file, int32_t distance, int origin, uint32_t *position);
    int (*file_delete)(const char *path);
    int (*file_attributes)(const char *path, uint32_t *attributes);
    // Directory searches: 0 when nothing matched; the record holds the first entry.
    uintptr_t (*find_first)(const char *pattern, companion_find_record *record);
    int (*find_next)(uintptr_t search, companion_find_record *record);
    void (*find_close)(uintptr_t search);
    // Folders and the command line.  The two folder queries give the length written, 0 on
    // failure, or the size needed (not less than size) when the buffer is too small.
    uint32_t (*current_folder)(char *buffer, uint32_t size);
    int (*set_current_folder)(const char *path);
    uint32_t (*temp_path)(char *buffer, uint32_t size);
    const char *(*command_line)(void);
    // Clock, sleep and the priority of the program's one thread (0 normal, 1 above normal).
    uint32_t (*tick_count)(void);
    void (*sleep)(uint32_t milliseconds);
    void (*set_priority)(int priority);
    // Messages: one pump step (PUMP_*), blocking until a message arrives, a message box
    // without owner.
    int (*pump_message)(void);
    void (*wait_message)(void);
    void (*message_box)(const char *caption, const char *text);
    // Zero-filled memory: a locked pointer and its handle, or null.
    void *(*memory_alloc)(uint32_t bytes, uintptr_t *handle);
    void (*memory_free)(uintptr_t handle);
    // Ends the process with the exit code; does not return in the Windows host.
    void (*exit_process)(int code);
};

void companion_use_host(const companion_host *host);
const companion_host *companion_host_table(void);
