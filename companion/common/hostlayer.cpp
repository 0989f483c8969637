// The host layer's start-up, main loop and shutdown (hostlayer.h), shared by vexmoor95 and
// lutebox95.  Reaches the platform only through the host table and the program only through
// its parts table; both are installed by the program's entry (or by a test).
#include "hostlayer.h"

#include <cstring>

#include "companion_host.h"
#include "files.h"
#include "options.h"
#include "text.h"

// Takes a program from its command line to its exit code. emu_run and player_run reset the shared
// state, split the command line, start video, sound and machine, stay in main_loop, and stop the
// three in reverse order. Keys, menus and drops leave one pending id in g_command, which the loop
// takes before it pumps messages or runs a frame. Frames are paced by g_time_balance, which the
// loop raises by elapsed ticks and frame_time_take lowers. The host and parts tables must be
// installed before either run function is called, as both are used there unchecked.
uint8_t g_modifiers = 0;
uint16_t g_last_key = 0;

namespace {

const companion_host *g_host = nullptr;
const companion_parts *g_parts = nullptr;

char g_program_path[PROGRAM_PATH_SIZE];
char g_argument_line[ARGUMENT_LINE_SIZE];
// Starts as a failure, so an early return needs no code of its own.
uint8_t g_exit_code = EXIT_SETTINGS_FAILED;
// 0 means no command is pending; a newer id overwrites the old one or is dropped, never queued.
uint16_t g_command = 0;
uint8_t g_waiting_for_key = 0;
uint8_t g_running = 1;
// Elapsed ticks not yet used up by frames; below zero the program is ahead of real time.
int32_t g_time_balance = 0;
// 0 means there is no base yet, and main_loop then takes a new one.
uint32_t g_last_tick = 0;
uint32_t g_elapsed_total = 0;
int g_player = 0;

// A null pointer marks a free slot; the handle is what the host needs to release the block.
struct memory_block {
    void *pointer;
    uintptr_t handle;
};
memory_block g_blocks[16];

const char kEmuTitle[] = "Vexmoor 1.40 for WIN32";
const char kPlayerTitle[] = "Lutebox 1.10 for WIN32";
const char kNotice[] = " - built by the tarnbox developers";
char g_long_title[96];
char g_about[256];

// The long title must be built first, since the about text starts with it.
void make_titles(void)
{
    const char *title = g_player ? kPlayerTitle : kEmuTitle;
    text_join(g_long_title, sizeof g_long_title, title, kNotice);
    text_join(g_about, sizeof g_about, g_long_title, "\r\n\t");
    text_append(g_about, sizeof g_about,
                g_player ? "A player of YM chip-music files.\r\n"
                         : "An emulator of the Amstrad CPC 464, 664 and 6128.\r\n");
}

// Cuts the program path after its last backslash or colon and makes that folder current.
void enter_program_folder(void)
{
    // The cut keeps the separator: C:\VEXMOOR\P.EXE is cut at 11, giving C:\VEXMOOR\. A path with
    // no folder part leaves the current folder alone.
    char folder[PROGRAM_PATH_SIZE];
    size_t cut = path_name_offset(g_program_path);
    if (cut == 0 || !text_copy_part(folder, sizeof folder, g_program_path, cut))
        return;
    g_host->set_current_folder(folder);  // the result is not checked
}

void show_syntax(void)
{
    message_box(long_title(),
                g_player ? "Syntax: LUTEBOX95 [/efqr9s2t3wy3] [file]\r\n"
                         : "Syntax: VEXMOOR95 [/b3c[4]defg[4]h[3]jkmpqr[9]s[2]t[2]v[3]wxy[3]z] [file]\r\n");
}

int real_speed(void)
{
    return g_player || option_on(OPT_REAL_SPEED);
}

}  // namespace

void companion_use_host(const companion_host *host)
{
    g_host = host;
}

const companion_host *companion_host_table(void)
{
    return g_host;
}

void companion_use_parts(const companion_parts *parts)
{
    g_parts = parts;
}

// The player flag is set before make_titles, which chooses its texts by it. g_blocks is left
// alone, so blocks allocated earlier can still be freed.
void host_layer_reset(int player)
{
    g_player = player;
    g_program_path[0] = 0;
    memset(g_argument_line, 0, sizeof g_argument_line);
    g_exit_code = EXIT_SETTINGS_FAILED;
    g_command = 0;
    g_waiting_for_key = 0;
    g_running = 1;
    g_time_balance = 0;
    g_last_tick = 0;
    g_elapsed_total = 0;
    g_modifiers = 0;
    g_last_key = 0;
    options_reset();
    make_titles();
}

int program_is_player(void)
{
    return g_player;
}

char *program_path(void)
{
    return g_program_path;
}

char *argument_line(void)
{
    return g_argument_line;
}

int exit_code(void)
{
    return g_exit_code;
}

// A quoted path may hold blanks: "C:\A B\P.EXE" /s gives C:\A B\P.EXE and arguments that keep
// their leading blank. Without quotes the path ends at the first blank, which is dropped. Returns
// 0 when either part does not fit its buffer.
int command_line_split(const char *line)
{
    const char *end;
    const char *rest;
    if (line[0] == '"') {
        ++line;
        end = strchr(line, '"');
        if (!end) {
            end = line + strlen(line);
            rest = end;  // no closing quote: no arguments
        } else {
            rest = end + 1;
        }
    } else {
        end = strchr(line, ' ');
        if (!end) {
            end = line + strlen(line);
            rest = end;  // no blank: no arguments
        } else {
            rest = end + 1;
        }
    }
    g_program_path[0] = 0;
    g_argument_line[0] = 0;
    return text_copy_part(g_program_path, sizeof g_program_path, line,
                          static_cast<size_t>(end - line)) &&
           text_copy(g_argument_line, sizeof g_argument_line, rest);
}

// ---- Command cell --------------------------------------------------------------------------

uint16_t command_take(void)
{
    // Emptying the cell while reading it makes a command run once.
    uint16_t id = g_command;
    g_command = 0;
    return id;
}

uint16_t command_peek(void)
{
    return g_command;
}

// A later key replaces an earlier one, but not a pending id from COMMAND_DROP upwards.
void command_key(uint16_t id)
{
    if (g_command < COMMAND_DROP)
        g_command = id;
}

void command_menu(uint16_t id)
{
    if (g_command != COMMAND_QUIT)
        g_command = id;
    // Done even when a pending quit keeps the new id out. Ending the key wait stops main_loop from
    // blocking in wait_message.
    g_modifiers = 0;
    g_waiting_for_key = 0;
}

void command_drop(void)
{
    if (g_command != COMMAND_QUIT)
        g_command = COMMAND_DROP;
}

void key_wait_set(int waiting)
{
    // Reduced to 0 or 1 because the cell is one byte: 256 stored directly would become 0.
    g_waiting_for_key = waiting ? 1 : 0;
}

int key_waiting(void)
{
    return g_waiting_for_key;
}

// ---- Pause, resume and time ----------------------------------------------------------------

void emu_pause(void)
{
    // Pauses do not nest: repeated calls do nothing, and one emu_resume ends them. The part hooks
    // are tested first, so a message can be shown before any parts are installed.
    if (!g_running)
        return;
    g_running = 0;
    if (g_parts && g_parts->keyboard_clear)
        g_parts->keyboard_clear();
    g_modifiers = 0;
    g_last_key = 0;
    g_host->set_priority(0);
    if (g_parts && g_parts->wave_pause)
        g_parts->wave_pause();
}

void emu_resume(void)
{
    if (g_running)
        return;
    g_running = 1;
    g_last_tick = 0;  // the pause is not caught up
    // Raised priority returns only when the program keeps real time.
    g_host->set_priority(real_speed() ? 1 : 0);
    if (g_parts && g_parts->wave_restart)
        g_parts->wave_restart();
}

int emu_running(void)
{
    return g_running;
}

void frame_time_take(void)
{
    // One frame uses up 20 ticks: a balance of 45 goes to 25, 5 and then -15.
    g_time_balance -= 20;
}

int32_t time_balance(void)
{
    return g_time_balance;
}

uint32_t elapsed_total(void)
{
    return g_elapsed_total;
}

// ---- Memory blocks ---------------------------------------------------------------------------

void *mem_block_alloc(uint32_t paragraphs)
{
    // 0x0FFFFFFF paragraphs still fit in 32 bits as bytes; one more would wrap to 0 and ask for an
    // empty block.
    if (paragraphs > 0xFFFFFFFFu / 16)
        return nullptr;
    for (memory_block &block : g_blocks) {
        if (block.pointer)
            continue;
        uintptr_t handle = 0;
        // The host is asked only once a free slot is found, so no block exists that cannot be
        // recorded.
        void *pointer = g_host->memory_alloc(paragraphs * 16, &handle);
        if (!pointer)
            return nullptr;
        block.pointer = pointer;
        block.handle = handle;
        return pointer;
    }
    return nullptr;
}

int mem_block_free(void *pointer)
{
    // Null would match an unused slot below and release handle 0.
    if (!pointer)
        return 0;
    for (memory_block &block : g_blocks) {
        if (block.pointer == pointer) {
            g_host->memory_free(block.handle);
            // Clearing the slot makes it reusable and lets a second free of the same pointer
            // return 0.
            block.pointer = nullptr;
            block.handle = 0;
            return 1;
        }
    }
    return 0;
}

// ---- Texts and messages ----------------------------------------------------------------------

const char *title_line(void)
{
    return g_player ? kPlayerTitle : kEmuTitle;
}

const char *long_title(void)
{
    // Covers a call made before host_layer_reset has built the texts.
    if (!g_long_title[0])
        make_titles();
    return g_long_title;
}

const char *about_text(void)
{
    if (!g_about[0])
        make_titles();
    return g_about;
}

void message_box(const char *caption, const char *text)
{
    emu_pause();
    // Needed when already paused, as emu_pause then returns before clearing the modifiers. Nothing
    // here resumes afterwards; that is left to a later emu_resume.
    g_modifiers = 0;
    g_host->message_box(caption ? caption : title_line(), text);
}

// ---- Main loop -------------------------------------------------------------------------------

void main_loop(void)
{
    // The loop ends on PUMP_QUIT alone. A quit command, a refused dispatch or a failed frame just
    // calls window_close and keeps going, so messages are still pumped until the quit arrives.
    for (;;) {
        uint16_t id = command_take();
        if (id == COMMAND_QUIT) {
            g_parts->window_close();
            continue;
        }
        if (id) {
            if (!g_parts->dispatch(id))
                g_parts->window_close();
            continue;
        }
        int pumped = g_host->pump_message();
        if (pumped == PUMP_QUIT)
            return;
        if (pumped == PUMP_DISPATCHED)
            continue;
        // Blocks until a message comes instead of spinning; no time is measured and no frame runs
        // meanwhile.
        if (g_waiting_for_key) {
            g_host->wait_message();
            continue;
        }
        uint32_t now = g_host->tick_count();
        if (g_last_tick == 0) {
            g_time_balance = 0;
            g_last_tick = now;
        } else {
            // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 is
            // 0x20.
            uint32_t elapsed = now - g_last_tick;
            g_time_balance += static_cast<int32_t>(elapsed);
            if (!g_player)
                g_elapsed_total += elapsed;
            g_last_tick += elapsed;
        }
        if (real_speed()) {
            if (g_time_balance < 0) {
                // Sleeps one tick less than the lead: -15 sleeps 14, and -1 does not sleep but
                // goes round again. Either way messages and commands are looked at before the time
                // is measured anew.
                uint32_t lead = static_cast<uint32_t>(-g_time_balance) - 1;
                if (lead)
                    g_host->sleep(lead);
                continue;
            }
        } else {
            // Without a speed limit the debt is thrown away, so switching to real speed does not
            // begin with a burst of frames.
            g_time_balance = 0;
        }
        if (!g_parts->frame())
            g_parts->window_close();
    }
}

// ---- Start-up and shutdown -------------------------------------------------------------------

int emu_run(void)
{
    host_layer_reset(0);
    int split = command_line_split(g_host->command_line());
    if (split)
        enter_program_folder();
    temp_folder_take();
    crc32_table_build();
    // A failed split skips the start but still reaches the clearing of extracted files at the end.
    if (!split) {
        show_syntax();
    } else if (ini_read() && switches_parse() && g_parts->video_start()) {
        g_parts->wave_start();
        // From here a failure is one of starting, no longer of settings; EXIT_OK is set once the
        // machine is up.
        g_exit_code = EXIT_START_FAILED;
        // On failure sound and video are stopped, but machine_stop is not called.
        if (!g_parts->machine_start()) {
            g_parts->wave_stop();
            g_parts->video_stop();
            extraction_list_clear();
            return g_exit_code;
        }
        g_exit_code = EXIT_OK;
        main_loop();
        g_parts->machine_stop();
        g_parts->wave_stop();
        g_parts->video_stop();
    }
    extraction_list_clear();
    return g_exit_code;
}

// Follows the order of emu_run, but reads no ini file, keeps the current folder and neither builds
// the CRC table nor clears an extraction list.
int player_run(void)
{
    host_layer_reset(1);
    if (!command_line_split(g_host->command_line())) {
        show_syntax();
        return g_exit_code;
    }
    temp_folder_take();
    if (!switches_parse() || !g_parts->video_start())
        return g_exit_code;
    g_parts->wave_start();
    g_exit_code = EXIT_START_FAILED;
    if (!g_parts->machine_start()) {
        g_parts->wave_stop();
        g_parts->video_stop();
        return g_exit_code;
    }
    g_exit_code = EXIT_OK;
    main_loop();
    g_parts->machine_stop();
    g_parts->wave_stop();
    g_parts->video_stop();
    return g_exit_code;
}

void emu_main(void)
{
    // The stops and the deletion of temp files are finished before exit_process is called with the
    // code.
    int code = emu_run();
    g_host->exit_process(code);
}

void player_main(void)
{
    int code = player_run();
    g_host->exit_process(code);
}
