// The machine's media as the dispatcher and the tests reach them: the paths of media files,
// snapshots and ROM loading, the cassette traps, the disc drives with their controller and
// the tape player and recorder.  snapshot.cpp, trap.cpp, fdc.cpp and tape.cpp own them;
// media_ops.cpp puts them into the dispatcher's machine table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "companion_host.h"
#include "options.h"

// Joins a folder and a name with one backslash between them (none is added after an empty
// folder or one ending in a backslash or colon); fails when the result does not fit.
int folder_join(char *out, size_t size, const char *folder, const char *name);
// The path of a media file: the argument as it stands when it holds a folder part (a
// backslash or a colon), otherwise the folder of the path setting followed by the argument;
// extension (".SNA") appended when the name has none (null: nothing appended).
int media_path(char *out, size_t size, const char *argument, text_id setting, const char *extension);
// Stores the folder part of path in the path setting.
void media_folder_store(text_id setting, const char *path);
// Copies the temp file over path, from its start, creating or truncating path first; gives
// the handle of path opened for reading and writing (positioned at its end), or 0.
file_handle file_replace_from(const char *path, file_handle temp);

// Snapshots: version 2 out, any version in.  The path is the argument (media_path).
int snapshot_save(const char *argument);
int snapshot_load_file(const char *argument);
// Reads 128 bytes and stays after them when they are an AMSDOS header (the 16-bit sum of the
// first 67 bytes equals the word at 67), otherwise goes back to the start; non-zero when a
// header was skipped.
int amsdos_header_check(file_handle file);
// The AMSDOS header rule over a 128-byte block.
int amsdos_header_valid(const uint8_t *block);

// Disc drives (0 A, 1 B).  disc_insert creates a blank image first when no file of that name
// exists; disc_open only opens.
int disc_open(int drive, const char *argument);
int disc_insert(int drive, const char *argument);
void disc_eject(int drive);
// The controller's registers as the machine's ports reach them.
uint8_t upd765_status(void);
uint8_t upd765_data_read(void);
void upd765_data_write(uint8_t value);
void upd765_motor(uint8_t value);
void upd765_reset(void);
// The drive's state, for tests: write-protected, tracks, sides, present cylinder.
struct drive_info {
    int loaded, write_protected, tracks, sides, cylinder;
};
drive_info disc_info(int drive);

// Tape: images (VOC, WAV, CSW, TZX/CDT) and VOC recording.  The path is the argument
// (media_path over VOC_PATH).
int tape_open(const char *argument);
int voc_record_open(const char *argument);
void tape_eject(void);
// One frame of the tape signal into the pulse buffer (playing) or out of it (recording).
void tape_signal_frame(void);
// The tape's mode: 0 recording, 1 WAV, 2 VOC, 3 CSW, 4 TZX; -1 none.
int tape_mode(void);

// The cassette traps' open files, for tests.
int trap_input_open(void);
int trap_output_open(void);
