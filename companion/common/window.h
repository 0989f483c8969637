// The main window of the companion programs as the platform-free cores see it: what each
// program asks of its window (title, picture size, styles, menu, keys), the window's own
// table of operations (filled by the Windows window, or by a test), the picture buffer and
// its presentation, the key messages turned into CPC keys and command ids, the modal
// dialogs with their pause and the check marks of the menu.
#pragma once

#include <cstddef>
#include <cstdint>

// One entry of a menu: a popup heading (id MENU_POPUP), an item (text and command id) or a
// separator (no text).  A popup holds the items up to the next heading.
enum { MENU_POPUP = 0 };
struct menu_item {
    const char *text;
    uint16_t id;
};

// Window styles the programs choose from (the system's values).
enum : uint32_t {
    STYLE_VISIBLE = 0x10000000u,
    STYLE_CLIPCHILDREN = 0x02000000u,
    STYLE_CAPTION = 0x00C00000u,
    STYLE_SYSMENU = 0x00080000u,
    STYLE_MINIMIZEBOX = 0x00020000u,
    STYLE_MAXIMIZEBOX = 0x00010000u,
    STYLE_POPUP = 0x80000000u,
};

// What a program asks of its window.
struct window_config {
    const char *title;
    int units4;          // picture width in units of 4 pixels, before doubling
    int units8;          // picture height in units of 8 lines, before doubling
    uint32_t style;
    int can_double;      // IMAGE_DOUBLE and full screen apply (the emulator)
    const menu_item *menu;
    size_t menu_count;
    int raise_extended;  // key codes: extended keys get bit 7 (the emulator) or lose it
    void (*key_down)(uint8_t code);
    void (*key_up)(uint8_t code);  // null: key releases do nothing
    void (*release_all)(void);     // null: no keyboard to release
};

// The window's operations.  Results: non-zero for success (a dialog: OK).
struct window_ops {
    void (*invalidate)(void);
    void (*menu_check)(uint16_t id, int on);
    void (*fullscreen_switch)(void);
    // Runs the input dialog over buffer (max characters at most, NUL after them).
    int (*input)(const char *caption, char *buffer, int max);
    // Runs the choice dialog over a list of strings (each ended by NUL, the list by an empty
    // one); the chosen text goes to out.
    int (*choice)(const char *caption, const char *list, int width, int lines, char *out, size_t size);
    // The open-file dialog starting in folder with one filter (description and patterns);
    // the chosen path goes to path (size bytes, cleared first).
    int (*open_file)(const char *caption, const char *folder, const char *description,
                     const char *patterns, char *path, size_t size);
    void (*modal_begin)(void);  // shows the cursor in full-screen mode
    void (*modal_end)(void);
    // The save-file dialog, as open_file, which asks before an existing file is replaced.
    int (*save_file)(const char *caption, const char *folder, const char *description,
                     const char *patterns, char *path, size_t size);
    // A box with the text and Yes and No buttons (No the default); non-zero for Yes.
    int (*question)(const char *caption, const char *text);
};
void window_use_ops(const window_ops *ops);
// The program's window configuration, kept by video_start.
void window_use_config(const window_config *config);
const window_config *window_current_config(void);

// Picture size: units of 4 columns and of 8 lines before doubling, bit 7 of units4 set when
// doubled; IMAGE_DOUBLE is switched off when the screen is smaller than (units4 + 1) x 8 by
// (units8 + 1) x 16 pixels.
struct picture_size {
    uint8_t units4;  // bits 0-6 units before doubling, bit 7 doubled
    uint8_t units8;  // before doubling
    int width, height;  // of the window's client area
    int buffer_lines;   // of the picture buffer (single height in scanline mode 4)
};
picture_size window_picture_size(const window_config *config, int screen_width, int screen_height);
// The 3-3-2 colour of a pixel value: 0x00RRGGBB.
uint32_t colour_332(uint8_t value);

// Picture buffer (set by the window, null before) and presentation.
void video_set_buffer(uint8_t *pixels, picture_size size);
// The pixel pointer; *units4 (bit 7 doubled) and *units8 receive the packed size.
uint8_t *video_frame_buffer(uint8_t *units4, uint8_t *units8);
// Finishes the frame's picture and invalidates the window.
void video_present(void);

// Key messages.  Kinds follow the window messages; results say what the window procedure does.
enum { KEY_MSG_DOWN, KEY_MSG_SYSDOWN, KEY_MSG_UP, KEY_MSG_SYSUP };
enum { KEY_DEFAULT = 0, KEY_HANDLED = 1, KEY_FULLSCREEN = 2 };
int window_key(int kind, uint32_t virtual_key, uint32_t lparam);
// Key codes of a press and of a release from lParam (the program's rule for extended keys).
uint8_t key_code_down(uint32_t lparam, int raise_extended);
uint8_t key_code_up(uint32_t lparam, int raise_extended);
// Gives the last key and clears it; with none pending sets the waiting-for-key flag.
uint16_t key_take(void);
// WM_ACTIVATE: keys released; an inactive window presents one frame in 26.
void window_activate(int active);
// WM_DROPFILES with the first file's path: into the argument line and the drop command; a
// path that does not fit is ignored.
void window_drop(const char *path);

// Dialogs: each pauses the emulation, clears the modifier state, runs modally and succeeds
// with OK.
int input_dialog(const char *caption, char *buffer, int max);
// The chosen text goes to the argument line.
int choice_dialog(const char *caption, const char *list, int width, int lines);
// The argument line holds a folder and a pattern ("*.SNA"); succeeds with the chosen path
// (for an archive: archive, backslash and the chosen member) in the argument line.
int file_select(const char *caption);
// The same for a file to write: the save-file dialog on plain files (no archives).
int file_select_save(const char *caption);
// Asks the text with Yes and No, captioned with the title line; non-zero for Yes.  A window
// that cannot ask answers No.
int question_dialog(const char *text);
void menu_check(uint16_t id, int on);

// Parts of the selector (for tests): the nearest existing folder of a path, and the sorted
// members of an archive matching each ';'-separated part of a pattern (each name ended by
// NUL, the list by an empty one); gives the member count, 0 for none.
int selector_folder(const char *folder, char *out, size_t size);
int selector_members(const char *archive, const char *patterns, char *list, size_t size);
enum { SELECTOR_LIST_SIZE = 60 * 1024 };

// Back to the start state (tests).
void window_reset(void);
