// Helpers for GUI tests of the companion programs under wine64: start a program with an exact
// command line and an environment of its own in a fresh folder holding a copy of the exe (and
// its VEXMOOR.INI), find the process's windows by class, read and answer message boxes, post
// commands and keys, set dialog edit texts, read window styles, save screenshots and end the
// program with a time limit on its exit code.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

// Windows form of a path of the build machine (Wine shows / as drive Z:).
std::string windows_path(const std::string &unix_path);

struct program {
    std::string folder;  // the fresh folder, ending in a backslash
    std::string exe;     // the copy's full path
    PROCESS_INFORMATION process = {};
};

// Makes a fresh folder under the temp folder with a copy of exe (a Windows path) and, when
// ini is not null, a VEXMOOR.INI of that text.  The temp folder given to the program (TMP,
// TEMP) is a folder "temp" inside it, HOME a folder "home".
bool prepare(program *p, const std::string &exe, const char *ini);
// Starts the copy with the command line "<quoted exe path>" + arguments (exactly), from
// another current folder, with TMP, TEMP and HOME set as above (Wine gives the program the
// Unix HOME of the test itself, whose ALSA configuration decides whether a wave-out device
// exists).
bool start(program *p, const std::string &arguments);
// CreateProcessA of the command line with the environment block (null: ours) and current
// folder given.  Under load Wine now and then fails a start at once; such a start is tried
// once more, and the line "[e2e] started again: ..." in the test's output says so
// (tools/test-all.sh lists it at the end of the run).
bool create_process(std::vector<char> *command, void *environment, const char *folder,
                    PROCESS_INFORMATION *process);
// Waits up to timeout_ms for the process to end; gives its exit code, or -1 on time-out.
int wait_exit(program *p, DWORD timeout_ms);
// Ends a process still running (after a failed test) and removes its folder.
void finish(program *p);

// Top-level windows of the process with the class name (visible or not).
std::vector<HWND> windows_of(const program &p, const char *class_name);
// Waits up to timeout_ms for one such window.
HWND wait_window(const program &p, const char *class_name, DWORD timeout_ms);

// Waits up to timeout_ms for a message box of the process that shows its text (a box is
// found as soon as it exists, before its caption and text are set).
HWND wait_box(const program &p, DWORD timeout_ms);

std::string window_text(HWND window);
// The text of a message box (its static control 0xFFFF).
std::string box_text(HWND box);
void press(HWND dialog, int button_id);
void post_command(HWND window, WORD id);
// A key press and its release with a crafted lParam: scan code, extended bit, context bit.
void post_key(HWND window, UINT message, WPARAM virtual_key, int scan, bool extended, bool alt_context);
bool set_dialog_text(HWND dialog, int id, const std::string &text);
LONG_PTR window_style(HWND window);
// Posts WM_CLOSE and waits for the exit code.
int close_and_wait(program *p, HWND window, DWORD timeout_ms);
// Saves the window (frame included) as a 24-bit BMP.
bool screenshot(HWND window, const std::string &path);
// The client area's pixels as 0x00RRGGBB, row by row from the top.
std::vector<uint32_t> client_pixels(HWND window, int *width, int *height);

// Waits up to timeout_ms for a visible dialog of the process with this caption.
HWND wait_dialog(const program &p, const std::string &caption, DWORD timeout_ms);
bool read_file(const std::string &path, std::string *bytes);
bool file_exists(const std::string &path);

// An 8-bit PCX picture decoded: size, palette indices row by row, 256 colours 0x00RRGGBB.
struct pcx_picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> palette;
};
bool pcx_decode(const std::string &bytes, pcx_picture *out);
// The picture's colours (0x00RRGGBB) row by row.
std::vector<uint32_t> pcx_colours(const pcx_picture &picture);

// Types text into vexmoor95's window as a PC keyboard would, each key held 80 ms: letters,
// digits, blank, '\n' (Enter) and the CPC's keys on the same places, with Shift where the
// CPC needs it ('"' and '#' on 2 and 3, '*' on the ; key).
void type_cpc(HWND window, const std::string &text);

// BASIC's echo of a line as it is typed (letters without Shift, in lower case), in the rows of
// 40 characters it takes on the screen.
std::vector<std::string> cpc_echo_rows(const std::string &line);
// The places where a line's echo (the rows of cpc_echo_rows) shows in a reading of the screen,
// lines of text in one or more grids (screen_text's): its first row at any column of a line,
// each further row at the same column of the lines below, with no character of the font
// (only a blank, the cursor's '~' or the line's end) just before it or just after its last
// row; the most that one grid holds.
int echo_places(const std::vector<std::vector<std::string>> &grids, const std::vector<std::string> &rows);
// Types a line with type and presses Enter once read() (a reading of the screen, as for
// echo_places) shows its echo in one place more than it did just before the typing: a line
// the same as it already on the screen is not taken for it.  The display is shared with the
// other tests' windows: when one of them takes the focus, the emulator lets go of every key
// held, Shift too, so a '"' may come out as '2' or a letter go missing.  A line not shown
// within wait_ms is rubbed out with DEL (the PC's Backspace) and typed again, in three tries at
// most, each time with a line "[e2e] typed again: ..." in the output (tools/test-all.sh lists
// them at the end of its run); false when it never showed.
bool type_line_checked(HWND window, const std::string &line, void (*type)(HWND, const std::string &),
                       const std::function<std::vector<std::vector<std::string>>()> &read,
                       DWORD wait_ms = 10000);
// type_line_checked for vexmoor95: type_cpc, the echo read against the font.
bool type_cpc_line(HWND window, const std::string &font, const std::string &line);

// Text read off a picture in 8x8 cells: a cell whose pixels differing from the background
// (the picture's most common colour) form a glyph of the font (256 glyphs of 8 rows, bit 7
// the leftmost pixel) gives that character, a cell of background a blank, any other a '~'.
// Every one of the 64 cell grids (offsets 0-7 across and down) is read; each gives its lines.
std::vector<std::vector<std::string>> screen_text(const std::vector<uint32_t> &pixels, int width, int height,
                                                  const uint8_t *font);
// The character set of a CPC lower ROM (256 glyphs from 0x3800), as the firmware draws it.
bool rom_font(const std::string &rom, std::string *font);
// The ROM folder of the test data folder given, in its Windows form (ending in '\\'), and the
// 6128's font: false when cpc6128.rom or amsdos.rom is not there (the caller skips, naming *roms).
bool rom_6128_with_amsdos(const std::string &testdata, std::string *roms, std::string *font);
inline const uint8_t *glyphs(const std::string &font)
{
    return reinterpret_cast<const uint8_t *>(font.data());
}
// Waits up to timeout_ms for the window's client area to show text (read against the font).
bool wait_text(HWND window, const std::string &font, const std::string &text, DWORD timeout_ms);
// The picture column where text begins on one of the grids (the first found); -1 when none
// shows it.
int text_x(const std::vector<uint32_t> &pixels, int width, int height, const uint8_t *font,
           const std::string &text);
// Whether one of the grids holds a line containing text.
bool screen_shows(const std::vector<uint32_t> &pixels, int width, int height, const uint8_t *font,
                  const std::string &text);

}  // namespace e2e
