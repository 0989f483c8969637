// The options of the companion programs: one byte per option (on/off options are tested on
// bit 0: the settings file stores 1, a switch 0xFF, a menu toggle flips all bits) and the
// path texts, with the settings file "VEXMOOR.INI" and the command-line switches of both
// programs that set them.  Read by every module of the programs.
#pragma once

#include <cstddef>
#include <cstdint>

enum option_id {
    OPT_DEBUG,
    OPT_REAL_SPEED,
    OPT_DOUBLE_SPEED,
    OPT_ROM_TYPE,
    OPT_ROM_AMSDOS_DISABLE,
    OPT_SOUND_QUALITY,
    OPT_YM2149_TYPE,
    OPT_IMAGE_WIDTH,
    OPT_IMAGE_HEIGHT,
    OPT_FRAMESKIP,
    OPT_HI_RES,
    OPT_SOUND_FILTER,
    OPT_GREEN_SCREEN,
    OPT_DIRECT_TAPE,
    OPT_SOUND,
    OPT_IMAGE_DOUBLE,
    OPT_IMAGE_DITHER,
    OPT_SOUND_STEREO,
    OPT_CRTC_TYPE,
    OPT_SOUND_LOG,
    OPT_YM2149_LOG,
    OPT_JOYSTICK,
    OPT_IMAGE_FULLSCREEN,
    OPT_PRINTER,
    OPT_IMAGE_SCANLINES,
    OPT_PERFORMANCE,
    OPT_SOUND_16BITS,
    OPT_RAM_64K,
    OPT_PRESET,  // the player's chip preset 0 to 3
    OPT_COUNT
};

enum text_id {
    TEXT_SNAP_PATH,
    TEXT_ROM_PATH,
    TEXT_ROM_TYPE0,  // to TEXT_ROM_TYPE0 + 5
    TEXT_ROM_AMSDOS = TEXT_ROM_TYPE0 + 6,
    TEXT_TAPE_PATH,
    TEXT_VOC_PATH,
    TEXT_DISC_PATH,
    TEXT_COUNT
};

// Storage of the path texts (255 characters) and of the ROM names (63 characters).
enum { PATH_TEXT_SIZE = 256, ROM_NAME_SIZE = 64 };

extern uint8_t g_option[OPT_COUNT];

inline int option_on(option_id id)
{
    return g_option[id] & 1;
}
// Flips all bits (a menu toggle) and gives bit 0 of the result.
int option_toggle(option_id id);
char *option_text(text_id id);
size_t option_text_size(text_id id);
// Back to the defaults before the settings file is read.
void options_reset(void);

// Reads "VEXMOOR.INI" from the current folder; shows "Configuration error!" and fails when
// it is missing, unreadable or wrong.
int ini_read(void);
// Parses the argument line (host layer) in place, leaving the file arguments in it; shows
// the program's syntax message and fails on a wrong switch.  The table is the emulator's or
// the player's (chosen by the host layer's program).
int switches_parse(void);

// Tables, for tests and the menus.
struct ini_key {
    const char *key;
    uint8_t type;  // 0 a text, otherwise the largest value accepted
    int option;    // option_id, or text_id for texts
};
struct switch_entry {
    char letter;
    uint8_t largest;  // 0 for an on/off switch, which takes no digit
    option_id option;
};
enum { INI_KEY_COUNT = 40, EMU_SWITCH_COUNT = 28, PLAYER_SWITCH_COUNT = 8 };
extern const ini_key kIniKeys[INI_KEY_COUNT];
extern const switch_entry kEmuSwitches[EMU_SWITCH_COUNT];
extern const switch_entry kPlayerSwitches[PLAYER_SWITCH_COUNT];
