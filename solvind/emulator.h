// Solvind32's entry as the frontend and its drivers see it: run the emulator from its
// settings and an argument vector, release it afterwards, read the configuration, and the
// settings root in the registry that the frontend sets at its start-up.
#pragma once

#include <cstdint>

namespace solvind {

// A disk format: records 0 and 1 built in, 2 to 7 from the settings' format lines.  A line may
// give up to 29 sectors; the record keeps the IDs of the first 16 of each side.
struct disk_format {
  char name[40];
  int tracks, sides, sectors, size_code, gap3;
  uint8_t filler;
  uint8_t ids[2][16];
};
extern disk_format solvind_disk_format[8];

// 0 when the user quits (window closed or F10), 1 when start-up or a video restart fails (the
// failure written to the standard error stream).  source non-zero: settings from the registry
// at the settings root; zero: from solv32.cfg in the current folder.  argv[0] is never read.
// emulator_shutdown must follow, whatever the result.
int emulator_main(int argc, char** argv, int source);
void emulator_shutdown(void);
void load_configuration(int source);
// Splits a path into its folder (with the trailing separator) and file name; both buffers hold
// 260 bytes.
void split_folder_file(const char* path, char* folder, char* file);
// The registry key below HKEY_CURRENT_USER\Software that holds the settings ("Solvind32"
// until the frontend sets its own profile followed by "Solvind32").
void solvind_set_settings_root(const char* root);
const char* solvind_settings_root(void);

// The user is told of a disc image that could not be put in its drive (member: its name in the
// zip archive at path, or null; code: the reader's result), and of a changed disc that did not
// reach its file (the core's disc_unsaved_hook), with a chance to save it elsewhere.
void report_disc_not_placed(int drive, const char* path, const char* member, int code);
void disc_unsaved_box(int drive, const char* file, int why, const char* reason);

// The SDL side of the picture and the sound.
int video_init(void);
int video_set_palette(void);
void video_display(void);
void video_shutdown(void);
bool video_lock(void);
void video_unlock(void);
int audio_init(void);
void audio_shutdown(void);
void audio_pause(void);
void audio_resume(void);
bool audio_active(void);
// The ring's fill in bytes (write position minus read position, around the ring).
int audio_ring_fill(void);
int audio_buffer_samples(int n);

}  // namespace solvind
