// The Orvane core's disc images: one image slot per drive (0 = A, 1 = B) holding the disc as an
// in-memory image of up to 85 tracks on two sides, each track a list of sectors in physical
// order with their IDs, stored status bytes and data.  Standard ("MV - CPC") and extended
// ("EXTENDED") DSK files are converted into that model when inserted; a changed image is written
// back as an extended DSK file.  Files are reached only through the host (orvane_host.h).
// Called by the floppy controller (fdc.cpp) for sector access, by the machine start-up and
// tear-down, and by the host's disc menu.
#pragma once

#include <cstdint>

enum {
  DISK_IMAGE_TRACKS = 85,          // tracks 0 to 84
  DISK_IMAGE_TRACK_SLOTS = 170,    // track x 2 + side
  DISK_IMAGE_MAX_SECTORS = 63,     // sectors per track in memory
  DISK_IMAGE_MAX_RECORDS = 29,     // sector records that fit in a 256-byte track header
  DISK_IMAGE_MAX_STORED = 8192     // stored bytes of one sector read from a file, at most
};

enum { DRIVE_SLOT_IN_USE = 1, DRIVE_SLOT_MODIFIED = 2 };
enum { DRIVE_KIND_STANDARD = 1, DRIVE_KIND_EXTENDED = 2, DRIVE_KIND_MEMORY = 3 };

// One sector's ID and stored status bytes.
struct SectorId {
  uint8_t c, h, r, n, st1, st2;
};

struct ImageTrack;
struct BlankDiskImage {
  ImageTrack* track[DISK_IMAGE_TRACK_SLOTS];  // null until first touched
};

struct DriveImageSlot {
  uint32_t flags;   // DRIVE_SLOT_*
  uint32_t kind;    // DRIVE_KIND_MEMORY once inserted
  char* path;       // owned copy; null for a blank image inserted without a name
  BlankDiskImage* image;
};

// Bytes of a sector of size code N as the image stores it: 128 << N, 6144 for N above 5.
uint32_t ImageSectorSize(int n);

void ClearDriveSlots(void);                          // empties slot A (start-up)
// blank 1: a new empty image named by path (which may be null); otherwise the DSK file at path.
int DriveSlotInsert(int drive, int blank, const char* path);
void DriveSlotFree(int drive);
// The file the slot's image is saved to from now on (a copy); 0 for an empty slot.
int DriveSlotSetPath(int drive, const char* path);
void FreeDriveSlots(void);
const DriveImageSlot* GetDriveSlot(int drive);

int DriveSectorCount(int drive, int track, int side);
// The caller guarantees a sector count above 0; index is taken modulo the count.
void DriveSectorId(int drive, int track, int side, int index, SectorId* id);
// Copies at most max bytes of the sector's stored data (none for an index at or beyond the
// count); returns the number copied.
uint32_t DriveReadSector(int drive, int track, int side, int index, uint8_t* buffer, uint32_t max);
// Copies at most max bytes into the sector's stored data and marks the slot modified.
uint32_t DriveWriteSector(int drive, int track, int side, int index, const uint8_t* buffer,
                          uint32_t max);
void DriveClearTrack(int drive, int track, int side);
void DriveFormatSector(int drive, int track, int side, int c, int h, int r, int n, int filler);
int DriveImageModified(int drive);
// Writes the image as an extended DSK file to the slot's path ("newdisk.dsk" without one);
// 0 when the image cannot be written in that layout or the file cannot be saved.
int DriveSaveImage(int drive);
// The same file written to path instead; the slot's path stays as it was.
int DriveSaveImageTo(int drive, const char* path);

// The extended DSK file of an image in a new buffer (freed with free); null when a track's
// block does not fit its one-byte size.  DriveSaveImage writes this.
uint8_t* BuildExtendedImage(const BlankDiskImage* image, uint32_t* length);
// Converts DSK file bytes into a new in-memory image; null when they are not a valid standard
// or extended image.  kind receives DRIVE_KIND_STANDARD or DRIVE_KIND_EXTENDED.
BlankDiskImage* ConvertDiskFile(const uint8_t* data, uint32_t length, int* kind);
void FreeDiskImage(BlankDiskImage* image);
