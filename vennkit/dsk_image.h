// DSK disk images: the standard ("MV - CPC") and extended ("EXTENDED") image files of CPC
// floppy disks, held in memory as a dsk_image.  Owns reading an image from a stream or from
// bytes in memory, writing it back, and making new formatted images.  Called by the CP/M layer
// (cpm_fs.h), by the frontend's package and batch tools and by the emulators' disk code.
//
// Everything read from a file is untrusted: sector counts, size codes, track sizes and track
// numbers are checked against the bytes actually present, and whatever does not fit is absent
// (null track or sector pointer) rather than read past a buffer.
#pragma once

#include <stdint.h>

#include "vennkit.h"

// The sector list of a Track Information Block holds at most 29 entries.
enum { DSK_MAX_SECTORS = 29 };
// The readers accept single-sided images with fewer than this many tracks.
enum { DSK_MAX_TRACKS = 80 };
enum { DSK_HEADER_SIZE = 256, DSK_TRACK_INFO_SIZE = 256 };

struct dsk_track {
  uint8_t *data;                      // Track Information Block then sector data; null: absent
  int size;                           // bytes of the track block
  uint8_t *sectors[DSK_MAX_SECTORS];  // sector k: id k above the track's lowest id; null: absent
  int sector_bytes[DSK_MAX_SECTORS];  // bytes available at sectors[k] inside the track block
};

struct dsk_image {
  uint8_t *buffer;       // bytes the image was parsed from (dsk_parse_buffer), else null
  int buffer_size;
  int track_count;
  int side_count;
  int system_tracks;     // reserved tracks in front of the CP/M data area
  int system_blocks;     // 1024-byte blocks that the system tracks hold
  int block_size;        // 1024
  int directory_blocks;  // 2, or 0 when the disk has no CP/M area
  struct dsk_track *tracks;  // track_count records
  int cut;               // the bytes ended before every track the header lists (an image whose
                         // write broke off): the tracks past the end are absent
};

// 1 extended, 0 standard, -1 neither; strict: also -1 unless single-sided with < 80 tracks.
int dsk_check_header(const uint8_t *header, int strict);

dsk_image *dsk_read_stream(void *handle, const stream_table *st);
dsk_image *dsk_load(const char *name, const stream_table *st);
// Writes the standard form when every track is present and of one size, else the extended
// form.  1 on success, 0 when the stream refused bytes or a track cannot be represented.
int dsk_write_stream(const dsk_image *img, void *handle, const stream_table *st);
// 1 on success, 0 when the name cannot be opened (mode 10) or the write or its close failed.
int dsk_save(const dsk_image *img, const char *name, const stream_table *st);

// New formatted single-sided image; order holds the sector ids in physical order, one byte
// each, `sectors` of them.  Null for a geometry the format cannot hold.
dsk_image *dsk_create(int tracks, int sectors, int sector_size, const uint8_t *order);

// Image over the caller's bytes (not copied: they must outlive the image), or null.
dsk_image *dsk_parse_buffer(uint8_t *bytes, int size);

// Frees the image; returns the buffer of a parsed image (the caller owns it again), else null.
uint8_t *dsk_free(dsk_image *img);

// The track record of an index (null outside the image) and a sector's data (null: absent).
// The record type and this accessor share the name, so the type is spelled `struct dsk_track`.
struct dsk_track *dsk_track(dsk_image *img, int index);
uint8_t *dsk_sector(struct dsk_track *track, int index);

// Sector size of size code n (128 << n), or 0 for codes the format cannot hold (n >= 8).
int dsk_sector_size(int n);

// Sector-id orders of the CP/M formats made by the disk-image file system.
extern const uint8_t dsk_order_data[9];        // C1 C6 C2 C7 C3 C8 C4 C9 C5
extern const uint8_t dsk_order_system[9];      // "AFBGCHDIE"
extern const uint8_t dsk_order_system_seq[9];  // "ABCDEFGHI"
