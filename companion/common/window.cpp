// The platform-free half of the companion programs' main window (window.h): picture size and
// colours, the picture buffer and its presentation, key messages, activation, dropped files,
// the dialogs with their pause, the file selector and the menu's check marks.  The Windows
// window (win32/window.cpp) calls it from its window procedure and fills the operations.
#include "window.h"

#include <cstring>

#include "files.h"
#include "hostlayer.h"
#include "options.h"
#include "picture.h"
#include "text.h"

namespace {

// Keeps the current window as shared state: the operations table, the program's configuration, the
// picture buffer with its size and a remembered frame skip. The tables are kept by pointer, so
// they must outlive their use here. Key messages enter through window_key, which updates the
// modifier bits and passes key codes to the configuration's callbacks. Each dialog first checks
// that its operation exists, then pauses, runs it and ends the modal state. The file selectors use
// the argument line both ways: a folder and pattern come in, the chosen path goes out.
const window_ops *g_ops = nullptr;
const window_config *g_config = nullptr;
// Borrowed from the caller of video_set_buffer; nothing here frees it.
uint8_t *g_pixels = nullptr;
picture_size g_size = {};
// Meaningful only while the frame skip option stands at INACTIVE_FRAMESKIP.
uint8_t g_saved_frameskip = 0;

// Dropped paths are read into 256 bytes; one that needs more is not taken.
const size_t kDropSize = 256;

// Also serves window_activate as the mark that the window is already inactive.
enum { INACTIVE_FRAMESKIP = 25 };

// Ctrl, the two Shift keys and Caps Lock: they neither end a wait for a key nor become the last
// key.
int is_modifier_scan(uint8_t scan)
{
    return scan == 0x1D || scan == 0x2A || scan == 0x36 || scan == 0x3A;
}

// The scan code lies in bits 16 to 23; the cast drops the extended bit 24 and the flags above it.
uint8_t scan_of(uint32_t lparam)
{
    return static_cast<uint8_t>(lparam >> 16);
}

// Bit 29 is set while Alt is held. F10 arrives as a system key without it, so it can be told from
// an Alt combination.
int alt_context(uint32_t lparam)
{
    return (lparam >> 29) & 1;
}

int raise_extended(void)
{
    return g_config ? g_config->raise_extended : 1;
}

// Shared by plain and system presses. window_key must have settled the Alt bit first, since the
// full-screen test reads it.
int key_down_steps(uint32_t virtual_key, uint32_t lparam)
{
    uint8_t scan = scan_of(lparam);
    if (!is_modifier_scan(scan)) {
        key_wait_set(0);
        // Virtual key in the low byte, scan code in the high one: Q (0x51, scan 0x10) gives
        // 0x1051.
        g_last_key = static_cast<uint16_t>((virtual_key & 0xFF) | (scan << 8));
    }
    // Tests the raw scan code, so the left and the right Ctrl both set bit 0.
    if (scan == 0x1D)
        g_modifiers |= 1;
    uint8_t code = key_code_down(lparam, raise_extended());
    // Only Alt alone counts: with Ctrl held too the modifiers are 3 and Enter goes on as a key.
    // With extended keys raised, keypad Enter is 0x9C and does not match either.
    if (code == 0x1C && g_modifiers == 2 && g_config && g_config->can_double) {
        // Alt's own release goes to the system without touching this bit, so it would stay set
        // after the switch.
        g_modifiers &= static_cast<uint8_t>(~2);
        return KEY_FULLSCREEN;
    }
    if (g_config && g_config->key_down)
        g_config->key_down(code);
    return KEY_HANDLED;
}

int key_up_steps(uint32_t lparam)
{
    if (scan_of(lparam) == 0x1D)
        g_modifiers &= static_cast<uint8_t>(~1);
    if (g_config && g_config->key_up)
        g_config->key_up(key_code_up(lparam, raise_extended()));
    return KEY_HANDLED;
}

// Modifiers are cleared because a key released while the dialog has the keyboard sends no release
// through window_key.
void modal_begin(void)
{
    emu_pause();
    g_modifiers = 0;
    if (g_ops && g_ops->modal_begin)
        g_ops->modal_begin();
}

// Does not resume the emulation; emu_pause from modal_begin stays in force.
void modal_end(void)
{
    if (g_ops && g_ops->modal_end)
        g_ops->modal_end();
}

}  // namespace

void window_use_ops(const window_ops *ops)
{
    g_ops = ops;
}

void window_use_config(const window_config *config)
{
    g_config = config;
}

const window_config *window_current_config(void)
{
    return g_config;
}

// g_modifiers and g_last_key are not touched here.
void window_reset(void)
{
    g_ops = nullptr;
    g_config = nullptr;
    g_pixels = nullptr;
    g_size = picture_size();
    g_saved_frameskip = 0;
}

picture_size window_picture_size(const window_config *config, int screen_width, int screen_height)
{
    picture_size s = {};
    int units4 = config->units4, units8 = config->units8;
    int doubled = config->can_double && option_on(OPT_IMAGE_DOUBLE);
    // Doubling needs one spare unit each way: 80 by 25 units make 640 x 400 but ask for 648 x 416,
    // so a width of 647 falls back to 320 x 200. The option itself is cleared, so a later call
    // with a larger screen does not double by itself.
    if (doubled && (screen_width < (units4 + 1) * 8 || screen_height < (units8 + 1) * 16)) {
        g_option[OPT_IMAGE_DOUBLE] = 0;  // the screen is too small for it
        doubled = 0;
    }
    // Bit 7 carries the doubled flag, so the width must stay below 128 units; 80 doubled becomes
    // 0xD0.
    s.units4 = static_cast<uint8_t>(units4 | (doubled ? 0x80 : 0));
    s.units8 = static_cast<uint8_t>(units8);
    s.width = 4 * units4 * (doubled ? 2 : 1);
    s.height = 8 * units8 * (doubled ? 2 : 1);
    s.buffer_lines = (doubled && g_option[OPT_IMAGE_SCANLINES] == 4) ? s.height / 2 : s.height;
    return s;
}

// Multiplying before dividing lets the top step reach full intensity: 7 * 146 / 4 is 255, while 1
// gives 36 and 4 gives 146. Blue has two bits and steps of 85. So 0x25 becomes 0x242455.
uint32_t colour_332(uint8_t i)
{
    uint32_t red = static_cast<uint32_t>((i >> 5) * 146 / 4);
    uint32_t green = static_cast<uint32_t>(((i >> 2) & 7) * 146 / 4);
    uint32_t blue = static_cast<uint32_t>((i & 3) * 85);
    return (red << 16) | (green << 8) | blue;
}

void video_set_buffer(uint8_t *pixels, picture_size size)
{
    g_pixels = pixels;
    g_size = size;
    if (pixels) {
        int doubled = (size.units4 & 0x80) ? 1 : 0;
        int units4 = size.units4 & 0x7F;
        // The packed size is before doubling, picture_setup gets it after: 80 by 25 doubled is
        // passed as 160 and 50.
        picture_setup(pixels, units4 * (doubled ? 2 : 1), size.units8 * (doubled ? 2 : 1), doubled);
    }
}

// Either pointer may be null when the caller does not want that value.
uint8_t *video_frame_buffer(uint8_t *units4, uint8_t *units8)
{
    if (units4)
        *units4 = g_size.units4;
    if (units8)
        *units8 = g_size.units8;
    return g_pixels;
}

// The picture is finished before the window is invalidated, so the repaint finds a complete frame.
void video_present(void)
{
    frame_finish();
    if (g_ops && g_ops->invalidate)
        g_ops->invalidate();
}

// ---- Keys --------------------------------------------------------------------------------------

uint8_t key_code_down(uint32_t lparam, int raise)
{
    // Clearing bit 7 leaves it free for the extended flag.
    uint8_t scan = scan_of(lparam) & 0x7F;
    if (!raise)
        return scan;
    // Bit 24 moves to bit 7: the Up arrow (0x48, extended) gives 0xC8, keypad 8 stays 0x48.
    uint8_t code = static_cast<uint8_t>(scan | (((lparam >> 24) & 1) << 7));
    if (scan == 0x45)
        code ^= 0x80;  // Num Lock comes extended, Pause not: Num Lock 0x45, Pause 0xC5
    return code;
}

uint8_t key_code_up(uint32_t lparam, int raise)
{
    uint8_t scan = scan_of(lparam) & 0x7F;
    if (!raise)
        return scan;
    uint8_t code = static_cast<uint8_t>(scan | (((lparam >> 24) & 1) << 7));
    // Num Lock and Pause both release as 0x45, although Pause is pressed as 0xC5.
    return code == 0xC5 ? 0x45 : code;
}

int window_key(int kind, uint32_t virtual_key, uint32_t lparam)
{
    uint8_t scan = scan_of(lparam);
    switch (kind) {
    case KEY_MSG_DOWN:
        // A plain press means Alt is no longer held; this clears the bit that Alt's release left
        // behind.
        g_modifiers &= static_cast<uint8_t>(~2);
        return key_down_steps(virtual_key, lparam);
    case KEY_MSG_SYSDOWN:
        // Alt itself and Alt+F4 (which closes the window) go to the system.
        if (!alt_context(lparam) || scan == 0x38 || scan == 0x3E)
            return KEY_DEFAULT;
        g_modifiers |= 2;
        return key_down_steps(virtual_key, lparam);
    case KEY_MSG_UP:
        return key_up_steps(lparam);
    case KEY_MSG_SYSUP:
        if (!alt_context(lparam) || scan == 0x38)
            return KEY_DEFAULT;
        return key_up_steps(lparam);
    default:
        return KEY_DEFAULT;
    }
}

uint16_t key_take(void)
{
    uint16_t key = g_last_key;
    g_last_key = 0;
    // Zero means no key is pending; the flag set here stays until a press that is not a modifier
    // clears it.
    if (!key)
        key_wait_set(1);
    return key;
}

void window_activate(int active)
{
    if (g_config && g_config->release_all)
        g_config->release_all();
    g_modifiers = 0;
    // The comparison keeps a second deactivation from saving 25 over the real value: 3 becomes 25,
    // stays 25, and activation brings back 3.
    if (!active && g_option[OPT_FRAMESKIP] != INACTIVE_FRAMESKIP) {
        g_saved_frameskip = g_option[OPT_FRAMESKIP];
        g_option[OPT_FRAMESKIP] = INACTIVE_FRAMESKIP;
    } else if (active && g_option[OPT_FRAMESKIP] == INACTIVE_FRAMESKIP) {
        g_option[OPT_FRAMESKIP] = g_saved_frameskip;
    }
}

void window_drop(const char *path)
{
    char *line = argument_line();
    size_t length = strlen(path);
    if (length + 1 > kDropSize)
        return;  // a cut path could name another file
    // With the terminator at most 256 bytes are copied, and the list's end takes one more, so the
    // argument line must hold at least 257.
    memcpy(line, path, length + 1);
    line[length + 1] = 0;  // the argument list ends with an empty string
    command_drop();
}

// ---- Dialogs -------------------------------------------------------------------------------------

int input_dialog(const char *caption, char *buffer, int max)
{
    // Checked before modal_begin, so a refused call does not pause anything. The buffer needs max
    // + 1 bytes, for the NUL after the text.
    if (!g_ops || !g_ops->input || max <= 0)
        return 0;
    modal_begin();
    int ok = g_ops->input(caption, buffer, max);
    modal_end();
    return ok;
}

int choice_dialog(const char *caption, const char *list, int width, int lines)
{
    if (!g_ops || !g_ops->choice)
        return 0;
    modal_begin();
    // The choice lands here first, so a cancelled dialog leaves the argument line alone.
    char chosen[ARGUMENT_LINE_SIZE];
    chosen[0] = 0;
    int ok = g_ops->choice(caption, list, width, lines, chosen, sizeof chosen);
    modal_end();
    if (!ok)
        return 0;
    char *line = argument_line();
    // One byte less than the line's size keeps room for the empty string that ends the list.
    if (!text_copy(line, ARGUMENT_LINE_SIZE - 1, chosen))
        return 0;
    line[strlen(line) + 1] = 0;
    return 1;
}

int question_dialog(const char *text)
{
    if (!g_ops || !g_ops->question)
        return 0;
    modal_begin();
    int yes = g_ops->question(title_line(), text);
    modal_end();
    return yes;
}

void menu_check(uint16_t id, int on)
{
    if (g_ops && g_ops->menu_check)
        g_ops->menu_check(id, on ? 1 : 0);
}

int selector_folder(const char *folder, char *out, size_t size)
{
    char path[PATH_SIZE];
    if (!path_join(folder[0] ? folder : ".", path, sizeof path))
        return 0;
    for (;;) {
        // No trailing backslash, except a drive root's own.
        size_t length = strlen(path);
        // The limit of 3 spares the backslash of "C:\".
        while (length > 3 && path[length - 1] == '\\')
            path[--length] = 0;
        uint32_t attributes = 0;
        if (file_attributes(path, &attributes) && (attributes & FILE_ATTR_FOLDER))
            return text_copy(out, size, path);
        // Take the parent.
        char *slash = strrchr(path, '\\');
        // After the trimming a backslash in last place can only be a root's, with no parent to
        // try. Otherwise each round shortens the path, so the loop ends.
        if (!slash || static_cast<size_t>(slash - path) + 1 >= length)
            return 0;  // a root that does not exist
        size_t cut = static_cast<size_t>(slash - path);
        // For C:\NOWHERE the backslash is at 2 and is kept, giving "C:\"; for C:\A\B it is at 4
        // and is dropped, giving C:\A.
        path[cut <= 2 ? cut + 1 : cut] = 0;
    }
}

// Runs one archive search per pattern part, packs the names end to end, then sorts them together.
// The size must be at least 1, for the closing empty string.
int selector_members(const char *archive, const char *patterns, char *list, size_t size)
{
    size_t used = 0;
    int count = 0;
    list[0] = 0;
    const char *part = patterns;
    while (*part) {
        const char *end = strchr(part, ';');
        size_t length = end ? static_cast<size_t>(end - part) : strlen(part);
        char pattern[PATH_SIZE], one[64];
        // A part of 64 characters or more is passed over; the others are searched as archive,
        // backslash, part.
        if (length < sizeof one && text_copy_part(one, sizeof one, part, length) &&
            text_join(pattern, sizeof pattern, archive, "\\") &&
            text_append(pattern, sizeof pattern, one)) {
            for (int found = zip_find_first(pattern, FILE_ATTR_FOLDER); found; found = zip_find_next()) {
                const char *name = find_record()->name;
                size_t n = strlen(name) + 1;
                // n already counts the name's NUL; the extra byte is reserved for the empty string
                // at the end. Only this part's search stops, so a shorter name from a later part
                // may still fit.
                if (used + n + 1 > size)
                    break;  // the list is full
                memcpy(list + used, name, n);
                used += n;
                ++count;
            }
            // Reached after a full list too; the search calls take no handle, so each search is
            // closed before the next begins.
            zip_find_close();
        }
        if (!end)
            break;
        part = end + 1;
    }
    list[used] = 0;
    // Case-blind bubble sort over the names in place.
    for (int pass = 0; pass + 1 < count; ++pass) {
        char *a = list;
        for (int i = 0; i + 1 < count - pass; ++i) {
            char *b = a + strlen(a) + 1;
            size_t la = strlen(a), lb = strlen(b);
            int greater = 0;
            for (size_t k = 0;; ++k) {
                char ca = char_upper(a[k]), cb = char_upper(b[k]);
                if (ca != cb) {
                    // Compared unsigned, so characters from 0x80 up sort after ASCII.
                    greater = static_cast<unsigned char>(ca) > static_cast<unsigned char>(cb);
                    break;
                }
                if (!ca)
                    break;
            }
            if (greater) {
                char swap[PATH_SIZE * 2];
                memcpy(swap, a, la + 1);
                // The names differ in length and lie side by side, so the two ranges overlap when
                // b is longer than a. The pair keeps its total length and the names after it stay
                // in place.
                memmove(a, b, lb + 1);
                memcpy(a + lb + 1, swap, la + 1);
                // Steps over the name just moved forward, so a points at the larger one again and
                // carries it on through the pass.
                a += lb + 1;
            } else {
                a = b;
            }
        }
    }
    return count;
}

// The name pattern of the argument line and the folder a selector opens in (empty when its
// folder is gone); 0 when the line holds no path.
static int selector_start(const char *line, char *pattern, size_t pattern_size, char *start, size_t start_size)
{
    char folder[PATH_SIZE];
    if (!path_folder(line, folder, sizeof folder) || !path_name(line, pattern, pattern_size))
        return 0;
    if (!selector_folder(folder, start, start_size))
        start[0] = 0;
    return 1;
}

int file_select_save(const char *caption)
{
    if (!g_ops || !g_ops->save_file)
        return 0;
    // Both input and output: the pattern and start folder are taken from it before the result
    // overwrites it.
    char *line = argument_line();
    char pattern[64], start[PATH_SIZE];
    if (!selector_start(line, pattern, sizeof pattern, start, sizeof start))
        return 0;
    char chosen[PATH_SIZE];
    modal_begin();
    int ok = g_ops->save_file(caption, start, pattern, pattern, chosen, sizeof chosen);
    modal_end();
    if (!ok || !text_copy(line, ARGUMENT_LINE_SIZE - 1, chosen))
        return 0;
    line[strlen(line) + 1] = 0;
    return 1;
}

// A plain file is taken from the open dialog directly; a chosen archive leads to a second dialog
// over its members matching the original pattern.
int file_select(const char *caption)
{
    if (!g_ops || !g_ops->open_file)
        return 0;
    char *line = argument_line();
    char pattern[64], start[PATH_SIZE];
    if (!selector_start(line, pattern, sizeof pattern, start, sizeof start))
        return 0;
    // The player reads plain files only: no archives on offer.
    int archives = !program_is_player();
    char patterns[96];
    if (!text_copy(patterns, sizeof patterns, pattern) ||
        (archives && !text_append(patterns, sizeof patterns, ";*.ZIP")))
        return 0;
    char chosen[PATH_SIZE];
    modal_begin();
    int ok = g_ops->open_file(caption, start, pattern, patterns, chosen, sizeof chosen);
    modal_end();
    if (!ok)
        return 0;
    size_t length = strlen(chosen);
    // The length test comes first, since a shorter name would put the comparison before the start
    // of chosen. In the player a .ZIP name passes as a plain file.
    if (!archives || length < 4 || !text_equal_nocase(chosen + length - 4, ".ZIP")) {
        if (!text_copy(line, ARGUMENT_LINE_SIZE - 1, chosen))
            return 0;
        line[strlen(line) + 1] = 0;
        return 1;
    }
    // An archive: choose one of its members.
    static char members[SELECTOR_LIST_SIZE];
    // No matching member fails here, without showing an empty list.
    if (selector_members(chosen, pattern, members, sizeof members) == 0)
        return 0;
    char title[PATH_SIZE + 64];
    if (!text_join(title, sizeof title, chosen, "\\") || !text_append(title, sizeof title, pattern))
        return 0;
    // Leaves the member's name in the argument line, where the code below reads it through line.
    if (!choice_dialog(title, members, 28, 14))
        return 0;
    // The full path is built in separate buffers because line is both the source of the member
    // name and the destination.
    char member_path[PATH_SIZE], full[PATH_SIZE];
    if (!text_join(member_path, sizeof member_path, chosen, "\\") ||
        !text_append(member_path, sizeof member_path, line) ||
        !path_join(member_path, full, sizeof full) || !text_copy(line, ARGUMENT_LINE_SIZE - 1, full))
        return 0;
    line[strlen(line) + 1] = 0;
    return 1;
}
