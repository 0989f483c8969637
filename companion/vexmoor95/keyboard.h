// The emulator's keyboard: the CPC keyboard matrix that the PPI reads, the two key tables
// from PC key codes to matrix lines and bits (the second puts joystick 0 on the keypad) and
// the key handlers that the window calls.  Key codes come from window_key (window.h): the
// scan code with bit 7 set for extended keys.
#pragma once

#include <cstdint>

// 16 lines of 8 bits, a set bit meaning pressed (the PPI's read inverts it).  Line 9 also
// carries the joystick port.
extern uint8_t key_matrix[16];

// Entry of a key table: high nibble the bit and low nibble the line of a matrix key, or one
// of these.
enum { KEY_ENTRY_COMMAND = 0x80, KEY_ENTRY_NONE = 0x99, KEY_TABLE_SIZE = 0xC0 };
// The entry at a table index in table 0 or 1: a key code below 0x80 is its own index, codes
// from 0x80 (extended keys) lie at code - 0x40.
uint8_t key_table_entry(int table, uint8_t index);

// A key press: a matrix key is held, a command key queues code + 0x100 x modifiers while the
// command cell holds less than 0xFFE.  A release frees the matrix key.
void key_down(uint8_t code);
void key_up(uint8_t code);
// Releases all 16 lines.
void keyboard_clear(void);
// Num Lock's switch between the keypad's function keys and joystick 0 (the second table is
// used only while no PC joystick is in use).
void keypad_joystick_flip(void);
int keypad_joystick(void);
void keyboard_reset(void);
