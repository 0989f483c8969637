// The emulator's keyboard (keyboard.h): the matrix, both key tables and the key handlers.
// Called by the window's key messages through the emulator's window configuration, and by
// emu_pause and the window's activation through keyboard_clear.
#include "keyboard.h"

#include <cstring>

#include "hostlayer.h"
#include "options.h"

uint8_t key_matrix[16];

namespace {

uint8_t g_keypad_joystick = 0;

// A PC key code and its entry: (bit << 4) | line, or a command.
struct key_map {
    uint8_t code;
    uint8_t entry;
};

#define CPC(line, bit) static_cast<uint8_t>(((bit) << 4) | (line))
const uint8_t CMD = KEY_ENTRY_COMMAND;

const key_map kKeys[] = {
    {0x01, CPC(8, 2)},  // Esc
    {0x02, CPC(8, 0)}, {0x03, CPC(8, 1)}, {0x04, CPC(7, 1)}, {0x05, CPC(7, 0)}, {0x06, CPC(6, 1)},
    {0x07, CPC(6, 0)}, {0x08, CPC(5, 1)}, {0x09, CPC(5, 0)}, {0x0A, CPC(4, 1)}, {0x0B, CPC(4, 0)},
    {0x0C, CPC(3, 1)}, {0x0D, CPC(3, 0)},  // - and ^
    {0x0E, CPC(9, 7)},                     // Backspace: Del
    {0x0F, CPC(8, 4)},                     // Tab
    {0x10, CPC(8, 3)}, {0x11, CPC(7, 3)}, {0x12, CPC(7, 2)}, {0x13, CPC(6, 2)}, {0x14, CPC(6, 3)},
    {0x15, CPC(5, 3)}, {0x16, CPC(5, 2)}, {0x17, CPC(4, 3)}, {0x18, CPC(4, 2)}, {0x19, CPC(3, 3)},
    {0x1A, CPC(3, 2)}, {0x1B, CPC(2, 1)},  // @ and [
    {0x1C, CPC(2, 2)},                     // Return
    {0x1D, CPC(2, 7)}, {0x5D, CPC(2, 7)},  // both Ctrl keys: Control
    {0x1E, CPC(8, 5)}, {0x1F, CPC(7, 4)}, {0x20, CPC(7, 5)}, {0x21, CPC(6, 5)}, {0x22, CPC(6, 4)},
    {0x23, CPC(5, 4)}, {0x24, CPC(5, 5)}, {0x25, CPC(4, 5)}, {0x26, CPC(4, 4)},
    {0x27, CPC(3, 5)}, {0x28, CPC(3, 4)},  // : and ;
    {0x29, CPC(2, 6)}, {0x56, CPC(2, 6)},  // grave accent and the extra key: backslash
    {0x2A, CPC(2, 5)}, {0x36, CPC(2, 5)},  // both Shift keys
    {0x2B, CPC(2, 3)},                     // ]
    {0x2C, CPC(8, 7)}, {0x2D, CPC(7, 7)}, {0x2E, CPC(7, 6)}, {0x2F, CPC(6, 7)}, {0x30, CPC(6, 6)},
    {0x31, CPC(5, 6)}, {0x32, CPC(4, 6)},
    {0x33, CPC(4, 7)}, {0x34, CPC(3, 7)}, {0x35, CPC(3, 6)},  // , . /
    {0x39, CPC(5, 7)},                                         // Space
    {0x3A, CPC(8, 6)},                                         // Caps Lock
    {0x47, CPC(1, 2)}, {0x48, CPC(1, 3)}, {0x49, CPC(0, 3)},   // keypad 7 8 9: f7 f8 f9
    {0x4B, CPC(2, 4)}, {0x4C, CPC(1, 4)}, {0x4D, CPC(0, 4)},   // keypad 4 5 6
    {0x4F, CPC(1, 5)}, {0x50, CPC(1, 6)}, {0x51, CPC(0, 5)},   // keypad 1 2 3
    {0x52, CPC(1, 7)}, {0x53, CPC(0, 7)},                      // keypad 0 and .
    {0x5C, CPC(0, 6)},                                         // keypad Enter
    {0x88, CPC(0, 0)}, {0x8B, CPC(1, 0)}, {0x8D, CPC(0, 1)}, {0x90, CPC(0, 2)},  // cursor keys
    {0x92, CPC(1, 1)}, {0x93, CPC(2, 0)},                      // Insert: Copy, Delete: Clr
    // Commands: F1 to F10, Num Lock, Scroll Lock, keypad - + * /, F11, F12, Pause, Home,
    // Page Up, End, Page Down.
    {0x3B, CMD}, {0x3C, CMD}, {0x3D, CMD}, {0x3E, CMD}, {0x3F, CMD}, {0x40, CMD}, {0x41, CMD},
    {0x42, CMD}, {0x43, CMD}, {0x44, CMD}, {0x45, CMD}, {0x46, CMD}, {0x4A, CMD}, {0x4E, CMD},
    {0x37, CMD}, {0x57, CMD}, {0x58, CMD}, {0x75, CMD}, {0x85, CMD}, {0x87, CMD}, {0x89, CMD},
    {0x8F, CMD}, {0x91, CMD},
};

// Where the second table differs: the keypad as joystick 0 (line 9).
const key_map kJoystickKeys[] = {
    {0x48, CPC(9, 0)}, {0x50, CPC(9, 1)}, {0x4B, CPC(9, 2)}, {0x4D, CPC(9, 3)},
    {0x4C, CPC(9, 4)}, {0x52, CPC(9, 4)}, {0x53, CPC(9, 5)},
};
#undef CPC

uint8_t g_tables[2][KEY_TABLE_SIZE];
int g_tables_built = 0;

void tables_build(void)
{
    memset(g_tables, KEY_ENTRY_NONE, sizeof g_tables);
    for (const key_map &k : kKeys) {
        g_tables[0][k.code] = k.entry;
        g_tables[1][k.code] = k.entry;
    }
    for (const key_map &k : kJoystickKeys)
        g_tables[1][k.code] = k.entry;
    g_tables_built = 1;
}

uint8_t table_index(uint8_t code)
{
    return code >= 0x80 ? static_cast<uint8_t>(code - 0x40) : code;
}

uint8_t current_entry(uint8_t code)
{
    int second = (g_keypad_joystick & 1) && !option_on(OPT_JOYSTICK);
    return key_table_entry(second, table_index(code));
}

}  // namespace

uint8_t key_table_entry(int table, uint8_t index)
{
    if (!g_tables_built)
        tables_build();
    if (index >= KEY_TABLE_SIZE)
        return KEY_ENTRY_NONE;
    return g_tables[table ? 1 : 0][index];
}

void key_down(uint8_t code)
{
    uint8_t entry = current_entry(code);
    if (entry == KEY_ENTRY_COMMAND) {
        command_key(static_cast<uint16_t>(table_index(code) + 0x100 * g_modifiers));
        return;
    }
    if ((entry >> 4) < 8)
        key_matrix[entry & 15] |= static_cast<uint8_t>(1 << (entry >> 4));
}

void key_up(uint8_t code)
{
    uint8_t entry = current_entry(code);
    if ((entry >> 4) < 8)
        key_matrix[entry & 15] &= static_cast<uint8_t>(~(1 << (entry >> 4)));
}

void keyboard_clear(void)
{
    memset(key_matrix, 0, sizeof key_matrix);
}

void keypad_joystick_flip(void)
{
    g_keypad_joystick ^= 1;
}

int keypad_joystick(void)
{
    return g_keypad_joystick & 1;
}

void keyboard_reset(void)
{
    keyboard_clear();
    g_keypad_joystick = 0;
}
