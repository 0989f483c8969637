// Disc images of the Orvane core (disk_image.h): the two drive slots, the in-memory image model,
// the conversion of standard and extended DSK files into it and the extended DSK writer.
// Every length and index read from a file is checked against the file's size; no sector takes
// more data than its stored length, and no track more sectors than it can hold.
#include "disk_image.h"

#include <cstdlib>
#include <cstring>

#include "orvane_host.h"

// The three arrays run in parallel: entries 0 to count - 1 describe one sector each, and each data
// pointer is a malloc block owned by the track. A zeroed struct is a track without sectors.
struct ImageTrack {
  int count;
  SectorId id[DISK_IMAGE_MAX_SECTORS];
  uint16_t length[DISK_IMAGE_MAX_SECTORS];
  uint8_t* data[DISK_IMAGE_MAX_SECTORS];
};

namespace {

// Indexed with drive & 1 throughout, so no drive number can reach outside the array. All bytes
// zero means an empty slot.
DriveImageSlot g_slot[2];

const char kStandardSignature[] = "MV - CPC";
const char kExtendedSignature[] = "EXTENDED";
const char kTrackSignature[] = "Track-Info";
const char kDiskInfo[] = "EXTENDED CPC DSK File\r\nDisk-Info\r\n";
const char kNewDiskName[] = "newdisk.dsk";

// Low byte first: the bytes 34 12 give 0x1234. The caller must have checked that both bytes exist.
uint32_t Word(const uint8_t* p) { return (uint32_t)(p[0] | p[1] << 8); }

// The sum is taken in 64 bits so that a position near 4 GB cannot wrap round and pass the test.
int Begins(const uint8_t* data, uint32_t length, uint32_t at, const char* text) {
  const size_t n = strlen(text);
  return (uint64_t)at + n <= length && memcmp(data + at, text, n) == 0;
}

// The standard check's rule for a sector's length.
uint32_t StandardSectorSize(int n) { return n > 7 ? 512u : 128u << n; }

// Creates the track on first use, so only code that changes an image calls it. Track 5, side 1 is
// slot 11. Null means a position out of range or no memory.
ImageTrack* GetImageTrack(BlankDiskImage* image, int track, int side) {
  if (!image || track < 0 || track >= DISK_IMAGE_TRACKS || side < 0 || side > 1) return nullptr;
  ImageTrack*& t = image->track[track * 2 + side];
  if (!t) t = (ImageTrack*)calloc(1, sizeof(ImageTrack));
  return t;
}

// The lookup for reading never creates a track: BuildExtendedImage writes a block for each slot
// that is not null, so a mere query must not fill one.
const ImageTrack* FindTrack(int drive, int track, int side) {
  const DriveImageSlot& s = g_slot[drive & 1];
  if (!(s.flags & DRIVE_SLOT_IN_USE) || !s.image) return nullptr;
  if (track < 0 || track >= DISK_IMAGE_TRACKS || side < 0 || side > 1) return nullptr;
  return s.image->track[track * 2 + side];
}

// Appends a sector of `length` stored bytes filled with `filler`; 0 when the track is full.
int AddImageSector(ImageTrack* t, const SectorId& id, uint32_t length, int filler) {
  if (!t || t->count >= DISK_IMAGE_MAX_SECTORS) return 0;
  // The stored length is a 16-bit field; the cap keeps it equal to the size of the buffer.
  if (length > 0xFFFF) length = 0xFFFF;
  // malloc(0) may return null, which would look like a failure, so an empty sector still gets one
  // byte.
  uint8_t* data = (uint8_t*)malloc(length ? length : 1);
  if (!data) return 0;
  memset(data, filler, length);
  t->id[t->count] = id;
  t->length[t->count] = (uint16_t)length;
  t->data[t->count] = data;
  t->count++;
  return 1;
}

// Frees the sector data but keeps the struct itself, which stays in its slot and can be filled
// again from count 0.
void ClearTrack(ImageTrack* t) {
  if (!t) return;
  for (int i = 0; i < t->count; i++) free(t->data[i]);
  memset(t, 0, sizeof *t);
}

void MarkModified(int drive) { g_slot[drive & 1].flags |= DRIVE_SLOT_MODIFIED; }

// All blocks of a standard file share one size, from offset 0x32. With 40 tracks, one side and
// blocks of 4864 bytes the file needs at least 256 + 40 x 4864 = 194816 bytes.
int StandardValid(const uint8_t* d, uint32_t length) {
  if (length < 256 || !Begins(d, length, 0, kStandardSignature)) return 0;
  const int tracks = d[0x30], sides = d[0x31];
  const uint32_t track_size = Word(d + 0x32);
  if (sides < 1 || sides > 2 || tracks < 2 || tracks > 84) return 0;
  // This has to come before the loop: once the product fits the file, the 32-bit offsets below
  // cannot overflow.
  if (256 + (uint64_t)tracks * sides * track_size > length) return 0;
  for (int i = 0; i < tracks * sides; i++) {
    const uint32_t at = 256 + (uint32_t)i * track_size;
    if (!Begins(d, length, at, kTrackSignature)) return 0;
    // A block must hold its whole 256-byte header before the bytes at 0x14 and 0x15 are read.
    if (track_size < 256) return 0;
    const uint8_t* b = d + at;
    // Nine sectors of size code 2 need 256 + 9 x 512 = 4864 bytes. Only the code in the block's
    // header counts here; ConvertBlock goes by each record's own.
    if (256 + (uint64_t)b[0x15] * StandardSectorSize(b[0x14]) > track_size) return 0;
  }
  return 1;
}

// Block sizes come from a table at 0x34, one byte per track and side in units of 256 bytes. At
// most 84 x 2 = 168 entries end at byte 219, inside the 256 bytes checked first.
int ExtendedValid(const uint8_t* d, uint32_t length) {
  if (length < 256 || !Begins(d, length, 0, kExtendedSignature)) return 0;
  const int tracks = d[0x30], sides = d[0x31];
  if (sides < 1 || sides > 2 || tracks < 1 || tracks > 84) return 0;
  uint64_t total = 256;
  for (int i = 0; i < tracks * sides; i++) total += 256u * d[0x34 + i];
  if (total > length) return 0;
  uint32_t at = 256;
  for (int i = 0; i < tracks * sides; i++) {
    // A size of 0 marks a track without a block: there is no signature to look for, and the
    // position does not move.
    if (d[0x34 + i] && !Begins(d, length, at, kTrackSignature)) return 0;
    at += 256u * d[0x34 + i];
  }
  return 1;
}

// Converts one track block (wholly inside the file) into track slot `index`.  Standard blocks
// place sector j at 256 + j x its size; extended blocks store each sector's length in its
// record and place the data one after another.
void ConvertBlock(BlankDiskImage* image, int index, const uint8_t* d, uint32_t length,
                  uint32_t at, uint32_t block_size, int extended) {
  if (index < 0 || index >= DISK_IMAGE_TRACK_SLOTS) return;
  ImageTrack* t = GetImageTrack(image, index / 2, index % 2);
  if (!t) return;
  const uint8_t* b = d + at;
  int sectors = b[0x15];
  if (sectors > DISK_IMAGE_MAX_RECORDS) sectors = DISK_IMAGE_MAX_RECORDS;
  const uint64_t block_end = (uint64_t)at + block_size < length ? (uint64_t)at + block_size : length;
  uint64_t data_at = (uint64_t)at + 256;
  for (int j = 0; j < sectors; j++) {
    const uint8_t* r = b + 0x18 + 8 * j;
    SectorId id = {r[0], r[1], r[2], r[3], r[4], r[5]};
    // A standard record's length follows from its size code alone. The subtraction below cannot go
    // under zero, as both validity checks leave only blocks of 256 bytes or more to convert.
    uint32_t stored = extended ? Word(r + 6) : ImageSectorSize(id.n);
    // An extended record's length is the file's word: no sector holds more than its block's
    // data area or the largest sector (8192 bytes), so a small file cannot make the image
    // allocate hundreds of megabytes.
    if (extended && stored > block_size - 256) stored = block_size - 256;
    if (stored > DISK_IMAGE_MAX_STORED) stored = DISK_IMAGE_MAX_STORED;
    // The third sector (j = 2) with size code 2 starts 256 + 2 x 512 = 1280 bytes into the block.
    if (!extended) data_at = (uint64_t)at + 256 + (uint64_t)j * ImageSectorSize(id.n);
    // The buffer starts out full of the block's filler byte, so whatever the block does not supply
    // reads as filler. A full track or lack of memory drops the remaining sectors but keeps those
    // already added.
    if (!AddImageSector(t, id, stored, b[0x17])) break;
    const uint32_t s = (uint32_t)t->count - 1;
    if (data_at < block_end) {
      uint64_t n = block_end - data_at;
      if (n > t->length[s]) n = t->length[s];
      memcpy(t->data[s], d + data_at, (size_t)n);
    }
    // Moves by the stored length, not by the bytes copied. This matters to extended blocks only;
    // standard ones compute the position anew each round.
    data_at += stored;
  }
}

}  // namespace

// Code 0 gives 128 bytes, 2 gives 512, 5 gives 4096, and 6 or more give 6144. StandardSectorSize
// differs from code 6 up, so the two cannot replace each other. n must not be negative.
uint32_t ImageSectorSize(int n) { return n > 5 ? 6144u : 128u << n; }

// Null slots need no test here, since ClearTrack and free both accept null.
void FreeDiskImage(BlankDiskImage* image) {
  if (!image) return;
  for (ImageTrack* t : image->track) {
    ClearTrack(t);
    free(t);
  }
  free(image);
}

// The image holds copies, so the caller may release the file's bytes afterwards; it owns the
// result and gives it to FreeDiskImage. Null means that neither layout matched or memory ran out.
BlankDiskImage* ConvertDiskFile(const uint8_t* d, uint32_t length, int* kind) {
  int extended;
  if (StandardValid(d, length))
    extended = 0;
  else if (ExtendedValid(d, length))
    extended = 1;
  else
    return nullptr;
  BlankDiskImage* image = (BlankDiskImage*)calloc(1, sizeof(BlankDiskImage));
  if (!image) return nullptr;
  const int tracks = d[0x30], sides = d[0x31];
  uint32_t at = 256;
  for (int i = 0; i < tracks * sides; i++) {
    const uint32_t size = extended ? 256u * d[0x34 + i] : Word(d + 0x32);
    // Even slots are side 0, so a one-sided file's blocks go to slots 0, 2, 4 and so on. A
    // two-sided file already alternates its sides in slot order.
    const int index = sides == 1 ? i * 2 : i;
    if (size) ConvertBlock(image, index, d, length, at, size, extended);
    at += size;
  }
  if (kind) *kind = extended ? DRIVE_KIND_EXTENDED : DRIVE_KIND_STANDARD;
  return image;
}

// Works in two passes, first the block sizes, then the contents. Both must use the same slot order
// and the same cap on records, or data would run past the block reserved for it. The caller frees
// the result; on failure it is null and the length stays 0.
uint8_t* BuildExtendedImage(const BlankDiskImage* image, uint32_t* length) {
  *length = 0;
  if (!image) return nullptr;
  int sides = 1, tracks = 0;
  for (int i = 0; i < DISK_IMAGE_TRACK_SLOTS; i++) {
    if (!image->track[i]) continue;
    // One track on side 1, even without sectors, makes the whole file two-sided.
    if (i & 1) sides = 2;
    if (i / 2 + 1 > tracks) tracks = i / 2 + 1;
  }
  // Sizes of the blocks, in the file's order, each header plus data padded to 256 bytes.
  uint32_t size[DISK_IMAGE_TRACK_SLOTS] = {0};
  uint64_t total = 256;
  for (int k = 0; k < tracks * sides; k++) {
    const int i = sides == 1 ? k * 2 : k;
    const ImageTrack* t = image->track[i];
    if (!t) continue;
    const int records = t->count < DISK_IMAGE_MAX_RECORDS ? t->count : DISK_IMAGE_MAX_RECORDS;
    uint64_t bytes = 256;
    for (int j = 0; j < records; j++) bytes += t->length[j];
    // Rounds up to a multiple of 256: a header and 300 data bytes make 556, stored as 768.
    bytes = (bytes + 255) & ~(uint64_t)255;
    if (bytes / 256 > 255) return nullptr;  // the one-byte size cannot hold this block
    size[k] = (uint32_t)bytes;
    total += bytes;
  }
  uint8_t* out = (uint8_t*)calloc(1, (size_t)total);
  if (!out) return nullptr;
  // The text is exactly 34 bytes without its terminating zero, so the name that follows starts at
  // 0x22.
  memcpy(out, kDiskInfo, 34);
  memcpy(out + 0x22, "Orvane", 6);
  out[0x30] = (uint8_t)tracks;
  out[0x31] = (uint8_t)sides;
  uint32_t at = 256;
  for (int k = 0; k < tracks * sides; k++) {
    // Written for missing tracks too: their 0 tells ConvertDiskFile to skip them.
    out[0x34 + k] = (uint8_t)(size[k] / 256);
    const int i = sides == 1 ? k * 2 : k;
    const ImageTrack* t = image->track[i];
    if (!t) continue;
    uint8_t* b = out + at;
    memcpy(b, "Track-Info\r\n", 12);
    b[0x10] = (uint8_t)(i / 2);
    b[0x11] = (uint8_t)(i % 2);
    // Fixed whatever the sectors' sizes are; when the file is loaded again, each record's own
    // length counts.
    b[0x14] = 2;
    const int records = t->count < DISK_IMAGE_MAX_RECORDS ? t->count : DISK_IMAGE_MAX_RECORDS;
    b[0x15] = (uint8_t)records;
    b[0x16] = 0x4A;
    b[0x17] = 0xE5;
    uint32_t data_at = at + 256;
    for (int j = 0; j < records; j++) {
      uint8_t* r = b + 0x18 + 8 * j;
      const SectorId& id = t->id[j];
      r[0] = id.c, r[1] = id.h, r[2] = id.r, r[3] = id.n, r[4] = id.st1, r[5] = id.st2;
      // The low byte goes first, as Word reads it: 512 is stored as 00 02.
      r[6] = (uint8_t)t->length[j];
      r[7] = (uint8_t)(t->length[j] >> 8);
      memcpy(out + data_at, t->data[j], t->length[j]);
      data_at += t->length[j];
    }
    // Sectors are packed without gaps, but the next block starts after the padding, which calloc
    // has left zero.
    at += size[k];
  }
  *length = (uint32_t)total;
  return out;
}

// ---- slots ----------------------------------------------------------------------------------

void ClearDriveSlots(void) { memset(&g_slot[0], 0, sizeof g_slot[0]); }

// Changes that were not saved are lost here. Zeroing the slot also clears its flags and pointers,
// so a second call does no harm.
void DriveSlotFree(int drive) {
  DriveImageSlot& s = g_slot[drive & 1];
  FreeDiskImage(s.image);
  free(s.path);
  memset(&s, 0, sizeof s);
}

void FreeDriveSlots(void) {
  DriveSlotFree(0);
  DriveSlotFree(1);
}

const DriveImageSlot* GetDriveSlot(int drive) { return &g_slot[drive & 1]; }

// The old disc goes first, so a failed insertion leaves the drive empty. A blank disc has no
// tracks at all until sectors are formatted, and its path may be null.
int DriveSlotInsert(int drive, int blank, const char* path) {
  DriveSlotFree(drive);
  DriveImageSlot& s = g_slot[drive & 1];
  BlankDiskImage* image = nullptr;
  if (blank) {
    image = (BlankDiskImage*)calloc(1, sizeof(BlankDiskImage));
  } else {
    uint8_t* data = nullptr;
    uint32_t length = 0;
    int owned = 0;
    if (!HostLoadFile(path, &data, &length, &owned)) return 0;
    int kind = 0;
    image = ConvertDiskFile(data, length, &kind);
    // Only a buffer that the host handed over is freed; otherwise it remains the host's.
    if (owned) FreeIfNotNull(data);
  }
  if (!image) return 0;
  char* copy = nullptr;
  if (path) {
    copy = (char*)malloc(strlen(path) + 1);
    if (!copy) {
      FreeDiskImage(image);
      return 0;
    }
    strcpy(copy, path);
  }
  // Assigning the flags instead of adding to them makes a new disc start as unmodified.
  s.flags = DRIVE_SLOT_IN_USE;
  s.kind = DRIVE_KIND_MEMORY;
  s.path = copy;
  s.image = image;
  return 1;
}

// The copy is made before the old path is freed, so a failed allocation keeps the old name and
// path may even be the slot's own string.
int DriveSlotSetPath(int drive, const char* path) {
  DriveImageSlot& s = g_slot[drive & 1];
  if (!(s.flags & DRIVE_SLOT_IN_USE) || !path) return 0;
  char* copy = (char*)malloc(strlen(path) + 1);
  if (!copy) return 0;
  strcpy(copy, path);
  free(s.path);
  s.path = copy;
  return 1;
}

// ---- sector access --------------------------------------------------------------------------

int DriveSectorCount(int drive, int track, int side) {
  const ImageTrack* t = FindTrack(drive, track, side);
  return t ? t->count : 0;
}

// The index wraps round the track, as sectors pass again on a turning disc: with 9 sectors, index
// 10 gives entry 1. A track without sectors or a negative index gives an ID of zeros.
void DriveSectorId(int drive, int track, int side, int index, SectorId* id) {
  const ImageTrack* t = FindTrack(drive, track, side);
  if (!t || t->count == 0 || index < 0) {
    memset(id, 0, sizeof *id);
    return;
  }
  *id = t->id[index % t->count];
}

// Copies the smaller of the sector's length and max, and returns that number. Unlike
// DriveSectorId, an index past the last sector does not wrap but gives 0.
uint32_t DriveReadSector(int drive, int track, int side, int index, uint8_t* buffer, uint32_t max) {
  const ImageTrack* t = FindTrack(drive, track, side);
  if (!t || index < 0 || index >= t->count) return 0;
  const uint32_t n = t->length[index] < max ? t->length[index] : max;
  memcpy(buffer, t->data[index], n);
  return n;
}

// Overwrites in place and never changes the sector's length; when max is smaller, the rest of the
// sector keeps its old bytes.
uint32_t DriveWriteSector(int drive, int track, int side, int index, const uint8_t* buffer,
                          uint32_t max) {
  const ImageTrack* t = FindTrack(drive, track, side);
  if (!t || index < 0 || index >= t->count) return 0;
  const uint32_t n = t->length[index] < max ? t->length[index] : max;
  memcpy(t->data[index], buffer, n);
  MarkModified(drive);
  return n;
}

// The first step of formatting, as DriveFormatSector only appends. A missing track is created, so
// a save then writes a block for it even without sectors.
void DriveClearTrack(int drive, int track, int side) {
  DriveImageSlot& s = g_slot[drive & 1];
  if (!(s.flags & DRIVE_SLOT_IN_USE)) return;
  ImageTrack* t = GetImageTrack(s.image, track, side);
  if (!t) return;
  ClearTrack(t);
  MarkModified(drive);
}

void DriveFormatSector(int drive, int track, int side, int c, int h, int r, int n, int filler) {
  DriveImageSlot& s = g_slot[drive & 1];
  if (!(s.flags & DRIVE_SLOT_IN_USE)) return;
  ImageTrack* t = GetImageTrack(s.image, track, side);
  if (!t || t->count >= DISK_IMAGE_MAX_SECTORS) return;
  SectorId id = {(uint8_t)c, (uint8_t)h, (uint8_t)r, (uint8_t)n, 0, 0};
  // The flag is set only if the sector was really added. Size code 2 adds 512 filler bytes.
  if (AddImageSector(t, id, ImageSectorSize(id.n), filler)) MarkModified(drive);
}

// Writing, clearing and formatting set the flag. Saving leaves it set; freeing the slot or
// inserting a disc resets it.
int DriveImageModified(int drive) {
  return (g_slot[drive & 1].flags & DRIVE_SLOT_MODIFIED) ? 1 : 0;
}

// A blank disc inserted without a path is saved under the default name.
int DriveSaveImage(int drive) {
  const DriveImageSlot& s = g_slot[drive & 1];
  return DriveSaveImageTo(drive, s.path ? s.path : kNewDiskName);
}

// Writes the extended layout even if the disc was loaded from a standard file, and leaves the
// slot's own path as it is.
int DriveSaveImageTo(int drive, const char* path) {
  const DriveImageSlot& s = g_slot[drive & 1];
  if (!(s.flags & DRIVE_SLOT_IN_USE) || !path) return 0;
  uint32_t length = 0;
  uint8_t* file = BuildExtendedImage(s.image, &length);
  if (!file) return 0;
  // One write of the whole file: the host replaces the old file only when it succeeds.
  const int ok = HostSaveFile(path, file, length);
  free(file);
  return ok ? 1 : 0;
}
