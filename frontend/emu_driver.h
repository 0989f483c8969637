// Emulator drivers: the frontend knows its eight emulator kinds through emu_driver, a table of
// sixteen operations per kind, and the list emu_drivers in its fixed slot order.  This module
// owns the list, the four external drivers of the frontend itself (CPCEMU, Vexmoor, WinAPE,
// Explore), run_program and emu_instance_free; the built-in emulators give the rows of slots
// 0, 1, 6 and 7.  The emulator pages create one instance per slot and call the operations;
// the main sheet starts the chosen one.
//
// An entry may be empty (null): callers test an entry before calling it.
#ifndef TARNBOX_EMU_DRIVER_H
#define TARNBOX_EMU_DRIVER_H

#include <windows.h>

struct emu_instance;

// The sixteen operations, in this order.  Buffers are filled with at most size - 1
// characters and always terminated.
struct emu_driver {
    // New instance for the program path (or null); null on failure.
    emu_instance *(*create)(const char *program);
    int (*set_program)(emu_instance *inst, const char *program);
    // External kinds: the started process's handle (the caller closes it), null on failure.
    // Built-in kinds: non-null on success, returning when the emulator ends.  The owner window
    // is always null; argv[0] is empty.
    HANDLE (*run)(emu_instance *inst, HWND owner, int argc, char **argv);
    int (*get_drive)(emu_instance *inst, int drive, char *buffer, int size);  // 0 A, 1 B
    int (*set_drive)(emu_instance *inst, int drive, const char *image);
    int (*get_rom)(emu_instance *inst, int slot, char *buffer, int size);
    int (*set_rom)(emu_instance *inst, int slot, const char *rom);
    int (*get_name)(emu_instance *inst, char *buffer, int size);  // length copied
    int (*get_config_file)(emu_instance *inst, char *buffer, int size);
    int (*get_folder)(emu_instance *inst, int kind, char *buffer, int size);  // 0 program, 1 ROM
    int (*set_folder)(emu_instance *inst, int kind, const char *path);
    int (*get_video_mode)(emu_instance *inst, int *mode);
    int (*set_video_mode)(emu_instance *inst, int mode);
    int (*get_fullscreen)(emu_instance *inst);
    int (*set_fullscreen)(emu_instance *inst, int flag);
    void (*destroy)(emu_instance **inst);  // frees the instance, clears the caller's pointer
};

// What create returns.  Instance and data are allocated with malloc/calloc, so that
// emu_instance_free can release any kind's instance.
struct emu_instance {
    const emu_driver *driver;
    void *data;
};

// Emulator slots, the index of emu_drivers.
enum {
    EMU_SLOT_ORVANE_EXTERNAL = 0,
    EMU_SLOT_SOLVIND_EXTERNAL = 1,
    EMU_SLOT_CPCEMU = 2,
    EMU_SLOT_VEXMOOR = 3,
    EMU_SLOT_WINAPE = 4,
    EMU_SLOT_EXPLORE = 5,
    EMU_SLOT_SOLVIND_BUILTIN = 6,
    EMU_SLOT_ORVANE_BUILTIN = 7,
    EMU_SLOT_COUNT = 8
};

// The list, filled once at start-up by init_emulator_drivers; a slot whose emulator is not
// part of the build stays null.
extern const emu_driver *emu_drivers[EMU_SLOT_COUNT];
void init_emulator_drivers(void);

// The four external drivers of this module.
const emu_driver *cpcemu_driver(void);
const emu_driver *vexmoor_driver(void);
const emu_driver *winape_driver(void);
const emu_driver *explore_driver(void);

// The rows the built-in emulators give (defined by those modules).
const emu_driver *OrvaneExternalDriverTable(void);
const emu_driver *OrvaneBuiltInDriverTable(void);
const emu_driver *solvind_driver_external(void);
const emu_driver *solvind_driver_builtin(void);

// Starts a program with the shell's "open" verb, shown normally, in the working folder (or
// the current one when null), and answers its process handle (the caller closes it), or null
// when the start failed.  No message is shown on failure: the caller reports it.
HANDLE run_program(HWND owner, const char *program, const char *parameters, const char *folder);

// Frees an instance's data and the instance, and clears the caller's pointer.
void emu_instance_free(emu_instance **inst);

// Writes path as one command-line argument that the C runtime reads back unchanged: in double
// quotes, with the backslashes in front of the closing quote doubled.  0 (and an empty
// buffer) when the path holds a double quote or the result does not fit in size bytes.
int quote_argument(const char *path, char *buffer, int size);

#endif
