// The host layer shared by vexmoor95 and lutebox95: the program path and argument line, the
// start-up and shutdown orders with their exit codes, the main loop with its command cell and
// real-speed pacing, emu_pause/emu_resume and the memory blocks.  The programs' entries
// install the host table (companion_host.h) and the table of their parts below, then call
// emu_main or player_main, which never return.
#pragma once

#include <cstddef>
#include <cstdint>

// The parts of one program that the start-up order, the main loop and the shutdown order
// call.  Results: non-zero for success; frame and dispatch give 0 to ask the loop to quit.
struct companion_parts {
    int (*video_start)(void);     // the main window; fails after its own message
    void (*video_stop)(void);
    void (*window_close)(void);   // destroys the main window (its WM_DESTROY posts quit)
    int (*wave_start)(void);      // never stops the start-up
    void (*wave_stop)(void);
    void (*wave_pause)(void);
    void (*wave_restart)(void);
    int (*machine_start)(void);   // cpc_init or player_sound_start
    int (*frame)(void);           // cpc_run_frame or player_frame
    void (*machine_stop)(void);   // cpc_shutdown or ym_unload
    int (*dispatch)(uint16_t id); // command_dispatch or player_command
    void (*keyboard_clear)(void); // releases all CPC keys; null in the player
};

void companion_use_parts(const companion_parts *parts);

// Entries: the whole run of each program, ending the process with its exit code.
void emu_main(void);
void player_main(void);
// The same runs, giving the exit code instead of ending the process (for tests).
int emu_run(void);
int player_run(void);

// Buffers.  The argument line holds a quoted path of 259 characters after a blank, and after
// switch parsing the file arguments each ended by NUL with an empty string after the last.
enum { PROGRAM_PATH_SIZE = 264, ARGUMENT_LINE_SIZE = 264 };
char *program_path(void);
char *argument_line(void);
// Splits a command line into the program path and the argument line; fails when either does
// not fit.
int command_line_split(const char *command_line);

// Exit codes.
enum { EXIT_OK = 0, EXIT_START_FAILED = 1, EXIT_SETTINGS_FAILED = 254 };
int exit_code(void);

// Command ids: the scan code (extended keys raised by 0x40) plus 0x100 for Ctrl and 0x200
// for Alt; two ids of their own.
enum { COMMAND_DROP = 0xFFE, COMMAND_QUIT = 0xFFF, COMMAND_ABOUT = 0x13B };
// Takes the cell's command, leaving 0.
uint16_t command_take(void);
uint16_t command_peek(void);
// A key's command: stored only while the cell holds less than 0xFFE.
void command_key(uint16_t id);
// A menu command: stored unless a quit is pending; clears the modifier state and the
// waiting-for-key flag.
void command_menu(uint16_t id);
// A dropped file (its path is already in the argument line): never replaces a pending quit.
void command_drop(void);

// Waiting for a key (Pause): the main loop then blocks in the host's wait.
void key_wait_set(int waiting);
int key_waiting(void);
// The modifier state (bit 0 Ctrl, bit 1 Alt) and the last key (virtual key in the low byte,
// scan code in the high byte).
extern uint8_t g_modifiers;
extern uint16_t g_last_key;

// Pause and resume around every modal interaction.
void emu_pause(void);
void emu_resume(void);
int emu_running(void);

// Time: the frame routine takes one 50 Hz frame (20 ms) from the balance; the elapsed total
// feeds the performance read-out.
void frame_time_take(void);
int32_t time_balance(void);
uint32_t elapsed_total(void);
// Runs the main loop until the quit message (used by emu_run and player_run; tests call it
// after their own start).
void main_loop(void);

// Memory blocks in 16-byte paragraphs, zero-filled; at most 16 at once.
void *mem_block_alloc(uint32_t paragraphs);
int mem_block_free(void *block);

// Texts of the running program: the title line ("Vexmoor 1.40 for WIN32"), the long title
// (the title line and our notice) and the About text.
const char *title_line(void);
const char *long_title(void);
const char *about_text(void);
// Message box (owned by the main window once there is one), captioned with the title line
// unless a caption is given; it pauses the emulation first.
void message_box(const char *caption, const char *text);

// Which program runs: the emulator (settings file, ZIP reader, REAL_SPEED) or the player.
int program_is_player(void);
// Returns the host layer to its start state (tests run several programs in one process).
void host_layer_reset(int player);
