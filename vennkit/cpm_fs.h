// The CP/M file system of CPC disks on a dsk_image: the directory and its files, the block
// allocation bitmap, reading and writing files through a stream_table, listing, rename, delete,
// attributes, the integrity check and the information report.  Called by the disk-image backend
// of vennkit (cpm_backend.cpp) and by tools that work on an image directly.
//
// Files are named NAME.EXT for user 0 and "u/NAME.EXT" (or "u\NAME.EXT") for user u 1-15, both
// when opening and in listings, so each user area appears as a folder named by its number.
#pragma once

#include <stdint.h>
#include <time.h>

#include "dsk_image.h"
#include "vennkit.h"

enum {
  CPM_BLOCK_SIZE = 1024,
  CPM_MAX_ENTRIES = 64,
  CPM_ENTRY_SIZE = 32,
  CPM_SLOTS = 16,           // block numbers per directory entry
  CPM_EXTENT_BYTES = 16384,  // bytes one entry maps
  CPM_FORMAT_TRACKS = 40     // tracks that the CPC formats' tables describe
};

// File attributes of cpm_file: 1 read-only, 6 hidden and system, 7 the system-track file.
enum { CPM_ATTR_READONLY = 1, CPM_ATTR_SYSTEM = 6, CPM_ATTR_SYSTEMTRACKS = 7 };

// Integrity flags of cpm_check_integrity.
enum { CPM_UNEVEN_TRACKS = 1, CPM_BAD_NAMES = 2, CPM_LARGE_FILES = 4 };

struct cpm_directory;

struct cpm_file {
  char name[13];        // listing name text NAME.EXT (bad characters shown as '_')
  uint16_t attributes;
  int size;             // bytes, a multiple of 128
  uint8_t **extents;    // the file's directory entries, in extent order
  int extent_count;
  cpm_file *next;
  cpm_directory *directory;
  int user;             // user number of the first entry
  uint8_t raw[11];      // name and extension bytes as on disk, low seven bits
  int system_tracks;    // the pseudo file "SYSTEMTRACKS": the raw system tracks, no entries
  int open_streams;     // cpm_streams on this record; it is neither deleted nor replaced then
};

struct cpm_bitmap {
  uint8_t *bits;
  int count;
};

struct cpm_directory {
  dsk_image *image;
  int entry_count;
  uint8_t *entries[CPM_MAX_ENTRIES];  // the 32-byte entries inside the image's sectors
  cpm_file *files;
  cpm_bitmap bitmap;  // one bit per block of the data area, set when used
  // Blocks that may be allocated and counted as free: the CPC formats' tables describe 40
  // tracks (data 180 blocks, system 171), so the blocks of further tracks are read where a
  // file names them but never handed out, as AMSDOS and cpmtools do.
  int allocatable;
  time_t time;
  int read_only;
  int dirty;
  // Geometry from track 0's Track Information Block.
  int sector_size;
  int sectors_per_track;
};

struct cpm_stream {
  cpm_file *file;
  int64_t position;
  int64_t size;      // bytes readable: the file's size at open, grown by writes
  int block_size;
  uint8_t block[CPM_BLOCK_SIZE];
  int block_index;   // file block held in `block`, -1 for none
  int (*read_block)(cpm_stream *s, int n, uint8_t *out);
  int64_t length;    // bytes written or known to be in the file, for positioned writes
  int writable;
};

// printf-like output routine of the information report.
typedef int (*cpm_printf_fn)(void *out, const char *format, ...);

cpm_directory *cpm_open_directory(dsk_image *image, time_t time);
cpm_directory *cpm_open_stream(const char *name, const stream_table *st, time_t time);
cpm_directory *cpm_open_buffer(uint8_t *bytes, int size, time_t time);
int cpm_save_stream(cpm_directory *dir, const char *name, const stream_table *st);
void cpm_close(cpm_directory **dir);
uint8_t *cpm_close_detach(cpm_directory **dir);

// Stream table over the directory's files (opaque: the directory); handles are cpm_stream.
void cpm_stream_table(cpm_directory *dir, stream_table *table);

// Listing of every file in list order, for the filtered listing.
struct cpm_find_state {
  cpm_directory *directory;
  cpm_file *cursor;
};
int cpm_find_first(cpm_find_state *state, cpm_directory *dir, fs_info *info);
int cpm_find_next(cpm_find_state *state, fs_info *info);  // 0 delivered, -1 at the end

// Listing name of a file: "NAME.EXT", or "u/NAME.EXT" for user u other than 0.
void cpm_listing_name(const cpm_file *f, char *out, int size);
void cpm_file_info(const cpm_file *f, fs_info *info);

// Packs a name into the 11 name and extension bytes; attributes 1 and 2/4 set bit 7 of
// extension bytes 1 and 2.
void cpm_pack_name(const char *name, int attributes, uint8_t out[11]);
// Splits "u/NAME" or "u\NAME" into user and name; a name without prefix is user 0.  Returns
// the name part, or null when the prefix names no user 0-15.
const char *cpm_split_user(const char *name, int *user);
cpm_file *cpm_find_file(cpm_directory *dir, const char *name);

int cpm_rename(cpm_directory *dir, const char *old_name, const char *new_name);
// -1 also while the file is open: its streams point at its record.  For the same reason the
// stream table's open refuses to create (mode bit 8) over a file that is open.
int cpm_delete(cpm_directory *dir, const char *name);
int cpm_set_attributes(cpm_stream *s, int attributes);
int64_t cpm_free_space(cpm_directory *dir, int64_t *capacity);

// Whether a file of size bytes fits: beside everything the disk holds, only in the place of
// the file `replaced` (its blocks and entries freed first), or not at all.
enum { CPM_ROOM_NONE = 0, CPM_ROOM_BESIDE = 1, CPM_ROOM_IN_PLACE = 2 };
int cpm_room(cpm_directory *dir, const char *replaced, int64_t size);

int cpm_check_integrity(cpm_directory *dir);
void cpm_integrity_text(int flags, char *buffer);  // buffer of at least 64 bytes
int cpm_print_info(cpm_directory *dir, const char *path, cpm_printf_fn fn, void *out);
