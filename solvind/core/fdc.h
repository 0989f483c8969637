// The Solvind32 floppy controller's drives and state: two drives holding disk images in memory
// (a changed disc is written back to its file when it is ejected, see disk_image.cpp; a disc
// whose file is read-only is write-protected), and the uPD765's phases, command and result
// bytes and byte timer.
#pragma once

#include <cstdint>

#include "solvind.h"

namespace solvind {

enum { MAX_TRACKS = 102, MAX_SECTORS = 29 };

struct disk_sector {
  uint8_t chrn[4];
  uint8_t st1, st2;
  int size;
  uint8_t* data;
};

struct disk_track {
  int sectors;   // 0: unformatted
  int size;      // bytes of the data buffer
  uint8_t* data; // owned
  disk_sector sector[MAX_SECTORS];
};

struct disk_drive {
  int tracks;          // 0: no disk
  int current_track;   // survives ejecting
  int sides;           // sides minus one
  int current_side;
  int current_sector;
  disk_track track[MAX_TRACKS][2];
  int changed;     // written or formatted since it was read
  int extended;    // read from an extended image
  int zipped;      // read from a zip archive's member, which is never written
  int read_only;   // its file is read-only: the disc is write-protected and never written
  char file[261];  // the image file it was read from (the archive for a zip member)
  int stamped;       // the file's stamp was taken before it was read
  host_stamp stamp;  // the file as it was then, to tell a change by another program at write-back
  int summed;        // the file's bytes were read whole at load, and sum is their crc32 (zlib's),
  uint32_t sum;      // which tells a rewrite of the same size within one step of the clock
};

struct fdc_state {
  int timer;
  int motor;
  int flags;
  int phase;
  int byte_count;
  int buffer_count;
  int cmd_length, res_length;
  int cmd_direction;
  void (*handler)(void);
  uint8_t* buffer_ptr;
  uint8_t* buffer_end;
  uint8_t command[9];
  uint8_t result[7];
  disk_drive* active_drive;
  disk_track* active_track;
  int read_status_delay;
  uint8_t seek_status[2];  // ST0 of the last seek or recalibrate on drive A and B
};

extern disk_drive driveA, driveB;
extern fdc_state FDC;

void fdc_clear(void);

}  // namespace solvind
