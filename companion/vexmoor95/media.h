// The machine's media as the dispatcher and the tests reach them: the paths of media files,
// snapshots and ROM loading, the cassette traps, the disc drives with their controller and
// the tape player and recorder.  snapshot.cpp, trap.cpp, fdc.cpp and tape.cpp own them;
// media_ops.cpp puts them into the dispatcher's machine table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "companion_host.h"
#include "files.h"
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
// Replacing a file whole, the program's one way: the new content goes to a fresh scratch
// file beside the target (its folder's "VEX", four hexadecimal digits, ".TMP"), which replaces
// the target in one move only once all of it was written and the close succeeded.
struct file_replacement {
    file_handle handle;      // of the scratch file, 0 when none is open
    char target[PATH_SIZE];  // the full path replaced
    char scratch[PATH_SIZE];
};
enum { REPLACE_OPEN, REPLACE_READ_ONLY, REPLACE_REFUSED };
// Makes the scratch file for target (a full path).  A read-only target is refused here: the
// move would replace it (Wine's does); so is a folder, a path without a name and a folder
// where nothing can be made.  REPLACE_OPEN when the scratch file is open.
int replace_begin(file_replacement *r, const char *target);
// Writes to the scratch file; non-zero when all count bytes went in.
int replace_write(file_replacement *r, const void *bytes, uint32_t count);
enum { REPLACE_DONE, REPLACE_NOT_WRITTEN, REPLACE_NOT_MOVED };
// Closes the scratch file; when written (every write was whole) and the close succeeded, moves
// it over the target.  Not written: the scratch file is deleted; not moved: it is kept, with
// the new content, and the target is as it was.
int replace_finish(file_replacement *r, int written);
// Closes and deletes the scratch file: the target stays as it was.
void replace_drop(file_replacement *r);
// For a command that names its file in an Open dialog (which does not ask): when the target
// exists, asks "<target> already exists. Replace it?" (No the default).  Yes: non-zero; No:
// the scratch file is dropped and the target stays as it was.
int replace_asked(file_replacement *r);
// The boxes that tell a failed replacement: what, the path and the rest joined; and what, the
// target, then where the scratch file keeps the new content (after a failed move).
void replace_failure_box(const char *what, const char *path, const char *rest);
void replace_kept_box(const char *what, const file_replacement *r);

// Snapshots: version 2 out, any version in.  The path is the argument (media_path).
// snapshot_save replaces an existing file without a word (Resave); snapshot_save_asking asks
// first (Save snapshot, whose selector is an Open dialog).
int snapshot_save(const char *argument);
int snapshot_save_asking(const char *argument);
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
