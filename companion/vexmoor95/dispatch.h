// The emulator's commands: the table of machine operations through which the dispatcher
// reaches the machine and its media, the dispatcher itself, the menu with its check marks,
// the Help text and the emulator's window configuration.  The machine fills the table
// (media_ops.cpp); tests may install their own (vexmoor_use_machine).
#pragma once

#include <cstdint>

#include "window.h"

struct vexmoor_machine_ops {
    int (*snapshot_load)(const char *path);
    int (*snapshot_save)(const char *path);
    void (*reset)(void);
    void (*rom_select)(void);  // loads the ROMs of ROM_TYPE and resets
    int (*drive_open)(int drive, const char *path);
    void (*drive_close)(int drive);
    int (*drive_loaded)(int drive);
    int (*tape_play)(const char *path);    // VOC, WAV, CSW, TZX, CDT
    int (*tape_record)(const char *path);  // VOC
    void (*tape_eject)(void);
    int (*tape_playing)(void);
    int (*tape_recording)(void);
    void (*breakpoint_set)(int on, uint16_t address);
    int (*breakpoint_on)(void);
    // Picture offsets: horizontal + 1 scrolls left, vertical + 1 scrolls up.
    void (*scroll)(int horizontal, int vertical);
    void (*scroll_home)(void);
    void (*pcx_request)(void);
    // Open drive A or B: as drive_open, but a new name first gets a blank image (null: the
    // dispatcher uses drive_open).
    int (*drive_insert)(int drive, const char *path);
    // Save snapshot: as snapshot_save, but asks before it replaces an existing file.
    int (*snapshot_save_asking)(const char *path);
};
// Installs a table (tests); null goes back to the machine's own.
void vexmoor_use_machine(const vexmoor_machine_ops *ops);
const vexmoor_machine_ops *vexmoor_machine(void);
// The machine's own table (media_ops.cpp).
const vexmoor_machine_ops *vexmoor_machine_media(void);

// Command ids of the menu.
enum : uint16_t {
    CMD_HELP = 0x03B, CMD_ABOUT = 0x13B, CMD_TAPE_EJECT = 0x23B,
    CMD_SNAP_SAVE = 0x03C, CMD_SNAP_RESAVE = 0x13C, CMD_TAPE_RECORD = 0x23C,
    CMD_SNAP_LOAD = 0x03D, CMD_SNAP_RELOAD = 0x13D, CMD_TAPE_PLAY = 0x23D,
    CMD_SOUND = 0x03E, CMD_FILTER = 0x13E,
    CMD_ROM_SELECT = 0x03F, CMD_RESET = 0x13F,
    CMD_REAL_SPEED = 0x040, CMD_HI_RES = 0x140,
    CMD_DRIVE_A = 0x041, CMD_CLOSE_A = 0x141, CMD_DOUBLE_SPEED = 0x241,
    CMD_DRIVE_B = 0x042, CMD_CLOSE_B = 0x142, CMD_DIRECT_TAPE = 0x242,
    CMD_DEBUG = 0x043, CMD_BREAKPOINT = 0x143, CMD_PERFORMANCE = 0x243,
    CMD_NUM_LOCK = 0x045, CMD_SCROLL_HOME = 0x046,
    CMD_FRAMESKIP_DOWN = 0x04A, CMD_FRAMESKIP_UP = 0x04E,
    CMD_FRAMESKIP_MAX = 0x037, CMD_FRAMESKIP_MIN = 0x075,
    CMD_GREEN = 0x057, CMD_DITHER = 0x157, CMD_BLEND = 0x257,
    CMD_PCX = 0x058, CMD_WAV = 0x158, CMD_YM3 = 0x258,
    CMD_PAUSE = 0x085, CMD_HOME = 0x087, CMD_PAGE_UP = 0x089, CMD_END = 0x08F, CMD_PAGE_DOWN = 0x091,
};

// One command id; gives 0 to ask the main loop to quit (no command of the emulator does).
int command_dispatch(uint16_t id);
// Sets every check mark from the options and the machine's state (at machine start).
void menu_checks_from_options(void);

// The menu entries and the Help text.
extern const menu_item kVexmoorMenu[];
extern const unsigned kVexmoorMenuCount;
const char *help_text(void);
// The emulator's window: title line, picture size from IMAGE_WIDTH and IMAGE_HEIGHT, styles,
// menu and keys.
const window_config *vexmoor_window(void);
