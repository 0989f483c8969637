// The YM player as the host layer sees it (the start of its sound, which needs a wave device,
// one frame, the command dispatcher and the unloading of the song at shutdown), its window,
// the loader of YM2, YM3 and YM5 files and of LHA archives holding one, and the process seam
// through which it runs the external archiver into a fresh folder of its own.  lutebox_core holds all of it; the program's
// entry (main.cpp) puts the routines into its parts table and installs the Windows seams.
#pragma once

#include <cstddef>
#include <cstdint>

// Fails after "No sound device." when no wave device is open.
int player_sound_start(void);
int player_frame(void);
int player_command(uint16_t id);
void ym_unload(void);

struct window_config;
// The player's window: its title line, a 256 x 32 picture, its menu and keys, no full screen.
const window_config *player_window(void);

// What the player needs of the system beyond the host table: running a program and waiting
// for its end, and the short form of a path.
struct player_seams {
    // Starts the command line as a process and waits for its end: non-zero with its exit
    // code, 0 when it could not start.
    int (*run_wait)(const char *command_line, uint32_t *exit_code);
    // The short (8.3) form of an existing path: its length, 0 on failure, or the size
    // needed when out is too small.
    uint32_t (*short_path)(const char *path, char *out, uint32_t size);
    // Makes a folder, failing when anything of that name exists; removes an empty folder.
    int (*make_folder)(const char *path);
    int (*remove_folder)(const char *path);
};
void player_use_seams(const player_seams *seams);

// Runs the command line through the seam: the exit code, or -1 when it could not start.
int64_t program_run_wait(const char *command_line);

// Loads the file whose path is in the argument line (a YM file, or an LHA archive whose first
// member is one): shows its failure and leaves no song.
int ym_load(void);

// The song and the playback (read by the display and by tests).
enum { YM_TEXT_SIZE = 256, YM_CLOCK_MIN = 1, YM_CLOCK_MAX = 800 };
struct ym_song {
    uint8_t *data;         // frames x 14 bytes (rounded up to 16 frames), null: no song
    uint32_t frames;
    uint32_t loop_frame;
    int interleaved;       // 14 streams of frames bytes; else 14-byte records
    char name[YM_TEXT_SIZE], author[YM_TEXT_SIZE], comment[YM_TEXT_SIZE];
    char path[260];        // the current file
    int extracted;         // loaded from a temp copy that an archiver made
    char extracted_path[260];
};
struct ym_playback {
    uint32_t position;
    int32_t phase;
    int paused;
    uint8_t mute;          // ORed into register 7
    uint8_t skip;          // display frame-skip counter
    uint32_t ticker;       // pixel position in the ticker text
    uint32_t clock;        // chip clock in 10 kHz units, YM_CLOCK_MIN to YM_CLOCK_MAX
    uint16_t rate;         // song frames per second, never 0
};
extern ym_song g_song;
extern ym_playback g_play;
// One register of a frame of the loaded song.
uint8_t ym_register(uint32_t frame, int reg);
// The command line the loader gives the archiver for the archive, the folder it extracts
// into (ending in a backslash) and its first member, or fails when the member name is
// refused (for tests; the loader uses the same).
int lha_command_line(const char *archive, const char *member, const char *folder, char *out, size_t size,
                     char *target, size_t target_size);
// A member name cut to its base name, or 0 when the name is refused.
int lha_member_name(const char *stored, char *out, size_t size);
// Back to the start state (tests).
void player_reset(void);
