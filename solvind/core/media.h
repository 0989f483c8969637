// The media readers of Solvind32 (snapshots, disk images, tapes, zip archives) and the zip
// member list that the main loop fills from the command line and the settings.
#pragma once

#include <cstddef>
#include <cstdint>

namespace solvind {

struct zip_member_list {
  char path[261];       // the archive
  char extensions[20];  // wanted extensions run together, such as ".dsk.sna"
  char* members;        // each: name, zero byte, 32-bit local header offset (owned)
  int count;
  uint32_t chosen_offset;
};
extern zip_member_list zip_info;

int load_snapshot(const char* path);
int load_disk_image(const char* path, int drive);
// Ejecting writes a changed disc back into the file it was read from, unless it came from a
// zip member (marked so after it was read from the member's temporary file).
void eject_disk_image(int drive);
void mark_disk_zipped(int drive, const char* archive);
// A changed disc that does not reach its file as it is ejected: it came from a zip member (file
// names the archive), its write-back failed (reason: why, in the host's words), or another
// program changed its file since it was read, which is then not overwritten unasked.  The host
// tells the user, and may save the disc elsewhere (or over its file) with save_disk_image_as
// while it is still in the drive.  Without a hook the loss is written to the standard error
// stream.
enum { DISC_FROM_ZIP = 1, DISC_NOT_WRITTEN = 2, DISC_FILE_CHANGED = 3 };
typedef void (*disc_unsaved_fn)(int drive, const char* file, int why, const char* reason);
extern disc_unsaved_fn disc_unsaved_hook;
// Writes the disc in a drive into a file (replaced whole); 0, or a result code with the reason.
int save_disk_image_as(int drive, const char* path, char* reason, size_t reason_size);
int insert_cdt_tape(const char* path);
int insert_voc_tape(const char* path);
void eject_tape(void);
bool tape_loaded(void);
// The tape player: back to the first block with PLAY released, one level event, and (for
// tests) its state (1 pilot, 2 pulse list, 3 data, 4 direct recording, 5 pause, 6 stopped)
// and the cycles left until its next event.
void tape_rewind(void);
void tape_update_level(void);
int tape_player_state(void);
long long tape_player_timer(void);
int zip_scan_directory(zip_member_list* list);
int zip_extract_to_temp(const char* archive, char* temp_name, uint32_t local_header_offset);
void zip_free_list(zip_member_list* list);

}  // namespace solvind
