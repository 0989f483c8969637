// DSK disk images: parsing, reading, writing and creating standard and extended images.
// Used by the CP/M layer (cpm_fs.cpp) and, through dsk_image.h, by the frontend and emulators.
//
// Layout: a 256-byte Disk Information Block, then one block per track: a 256-byte Track
// Information Block and the sector data in list order.  Little-endian throughout.
#include "dsk_image.h"

#include <stdlib.h>
#include <string.h>

const uint8_t dsk_order_data[9] = {0xC1, 0xC6, 0xC2, 0xC7, 0xC3, 0xC8, 0xC4, 0xC9, 0xC5};
const uint8_t dsk_order_system[9] = {'A', 'F', 'B', 'G', 'C', 'H', 'D', 'I', 'E'};
const uint8_t dsk_order_system_seq[9] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'};

static const char dsk_sig_standard[] = "MV - CPCEMU Disk-File\r\nDisk-Info\r\n";
static const char dsk_sig_extended[] = "EXTENDED CPC DSK File\r\nDisk-Info\r\n";
static const char dsk_sig_track[] = "Track-Info\r\n";

// Disk Information Block fields.
enum { DIB_TRACKS = 0x30, DIB_SIDES = 0x31, DIB_TRACK_SIZE = 0x32, DIB_SIZE_TABLE = 0x34 };
// Track Information Block fields.
enum {
  TIB_TRACK = 0x10, TIB_SIDE = 0x11, TIB_SIZE_CODE = 0x14, TIB_SECTORS = 0x15, TIB_GAP3 = 0x16,
  TIB_FILLER = 0x17, TIB_LIST = 0x18, TIB_ENTRY = 8
};
// Sector list entry fields: C, H, R, N, ST1, ST2, stored length (extended images).
enum { SL_C = 0, SL_H = 1, SL_R = 2, SL_N = 3, SL_LENGTH = 6 };

// The largest track block the extended size table can describe (high byte 0xFF).
enum { DSK_EXT_MAX_TRACK = 0xFF00 };

int dsk_sector_size(int n) {
  // 128 << 8 and above is more than any track holds; such sectors are treated as absent.
  return (n >= 0 && n < 8) ? 128 << n : 0;
}

int dsk_check_header(const uint8_t *header, int strict) {
  int kind;
  if (memcmp(header, "EXTENDED", 8) == 0)
    kind = 1;
  else if (memcmp(header, "MV - CPC", 8) == 0)
    kind = 0;
  else
    return -1;
  if (strict && (header[DIB_SIDES] != 1 || header[DIB_TRACKS] >= DSK_MAX_TRACKS)) return -1;
  return kind;
}

// Track sizes from the header, one per track; trailing unformatted tracks dropped from the
// count.  Returns the track count.
static int header_track_sizes(const uint8_t *hdr, int kind, int sizes[DSK_MAX_TRACKS]) {
  int count = hdr[DIB_TRACKS];
  if (count > DSK_MAX_TRACKS) count = DSK_MAX_TRACKS;  // the strict check already refuses it
  for (int i = 0; i < count; i++) {
    if (kind == 1)
      sizes[i] = hdr[DIB_SIZE_TABLE + i] * 256;
    else
      sizes[i] = hdr[DIB_TRACK_SIZE] | (hdr[DIB_TRACK_SIZE + 1] << 8);
  }
  while (count > 0 && sizes[count - 1] == 0) count--;
  return count;
}

// Indexes the sectors of a track block.  A block too small for its Track Information Block is
// absent; a sector whose data would end past the block, or whose size code the format cannot
// hold, is absent together with every sector after it in the list (their offsets depend on it).
static void index_track(struct dsk_track *t) {
  memset(t->sectors, 0, sizeof t->sectors);
  memset(t->sector_bytes, 0, sizeof t->sector_bytes);
  if (!t->data || t->size < DSK_TRACK_INFO_SIZE) return;
  const uint8_t *d = t->data;
  int count = d[TIB_SECTORS];
  if (count > DSK_MAX_SECTORS) count = DSK_MAX_SECTORS;
  if (count == 0) return;
  int lowest = 256;
  for (int k = 0; k < count; k++) {
    int id = d[TIB_LIST + k * TIB_ENTRY + SL_R];
    if (id < lowest) lowest = id;
  }
  int off = DSK_TRACK_INFO_SIZE;
  for (int k = 0; k < count; k++) {
    const uint8_t *e = d + TIB_LIST + k * TIB_ENTRY;
    int step = dsk_sector_size(e[SL_N]);
    if (step == 0 || off + step > t->size) break;
    int idx = e[SL_R] - lowest;
    if (idx < DSK_MAX_SECTORS) {
      t->sectors[idx] = t->data + off;
      t->sector_bytes[idx] = step;
    }
    off += step;
  }
}

// Sector size of a track from its Track Information Block; 0 when it cannot be held.
static int track_sector_size(const struct dsk_track *t) {
  return t->data ? dsk_sector_size(t->data[TIB_SIZE_CODE]) : 0;
}

static int track_sector_count(const struct dsk_track *t) {
  if (!t->data) return 0;
  int n = t->data[TIB_SECTORS];
  return n > DSK_MAX_SECTORS ? DSK_MAX_SECTORS : n;
}

// CP/M geometry from the first sector id of track 0.  `exact` compares the whole id (the
// buffer parser), otherwise only its high nibble (the stream reader).
static void derive_geometry(dsk_image *img, int exact) {
  img->block_size = 1024;
  img->system_tracks = 0;
  img->directory_blocks = 0;
  img->system_blocks = 0;
  struct dsk_track *t0 = img->track_count > 0 ? &img->tracks[0] : nullptr;
  if (!t0 || !t0->data) return;
  int id = t0->data[TIB_LIST + SL_R];
  int key = exact ? id : (id & 0xF0);
  if (key == (exact ? 0x41 : 0x40)) {
    img->system_tracks = 2;
    img->directory_blocks = 2;
  } else if (key == (exact ? 0xC1 : 0xC0)) {
    img->system_tracks = 0;
    img->directory_blocks = 2;
  } else {
    img->system_tracks = img->track_count;
    img->directory_blocks = 0;
  }
  long long bytes = (long long)track_sector_count(t0) * track_sector_size(t0);
  img->system_blocks = (int)(img->system_tracks * bytes / 1024);
}

static dsk_image *new_image(int track_count) {
  dsk_image *img = (dsk_image *)calloc(1, sizeof(dsk_image));
  if (!img) return nullptr;
  img->track_count = track_count;
  img->side_count = 1;
  img->block_size = 1024;
  if (track_count > 0) {
    img->tracks = (struct dsk_track *)calloc((size_t)track_count, sizeof(struct dsk_track));
    if (!img->tracks) {
      free(img);
      return nullptr;
    }
  }
  return img;
}

// Reads up to n bytes, continuing after short reads until the stream gives nothing more.
static unsigned long read_full(void *h, const stream_table *st, void *buf, unsigned long n) {
  unsigned long got = 0;
  while (got < n) {
    unsigned long r = st->read(st->opaque, h, (uint8_t *)buf + got, n - got);
    if (r == 0 || r > n - got) break;
    got += r;
  }
  return got;
}

dsk_image *dsk_read_stream(void *handle, const stream_table *st) {
  if (!handle || !st || !st->read) return nullptr;
  uint8_t hdr[DSK_HEADER_SIZE];
  if (read_full(handle, st, hdr, sizeof hdr) < sizeof hdr) return nullptr;
  int kind = dsk_check_header(hdr, 1);
  if (kind < 0) return nullptr;
  int sizes[DSK_MAX_TRACKS];
  int count = header_track_sizes(hdr, kind, sizes);
  dsk_image *img = new_image(count);
  if (!img) return nullptr;
  img->side_count = hdr[DIB_SIDES];
  int i = 0;
  while (i < count) {
    int size = sizes[i];
    if (size == 0) {
      i++;
      continue;
    }
    uint8_t *block = (uint8_t *)malloc((size_t)size);
    if (!block) break;
    if (read_full(handle, st, block, (unsigned long)size) < (unsigned long)size) {
      free(block);  // the stream ended inside this track: it and the rest are absent
      img->cut = 1;
      break;
    }
    int number = size >= DSK_TRACK_INFO_SIZE ? block[TIB_TRACK] : -1;
    // A block may name a later track (the tracks between stay absent), but never one already
    // passed or stored: that would overwrite sound data and walk the file backwards.
    if (number >= i && number < count && !img->tracks[number].data) {
      struct dsk_track *t = &img->tracks[number];
      t->data = block;
      t->size = size;
      index_track(t);
      i = number + 1;
    } else {
      free(block);
      i++;
    }
  }
  derive_geometry(img, 0);
  return img;
}

dsk_image *dsk_load(const char *name, const stream_table *st) {
  if (!st || !st->open) return nullptr;
  void *h = st->open(st->opaque, name, 1);
  if (!h) return nullptr;
  dsk_image *img = dsk_read_stream(h, st);
  st->close(st->opaque, h);
  return img;
}

dsk_image *dsk_parse_buffer(uint8_t *bytes, int size) {
  if (!bytes || size <= DSK_HEADER_SIZE) return nullptr;
  int kind = dsk_check_header(bytes, 1);
  if (kind < 0) return nullptr;
  int sizes[DSK_MAX_TRACKS];
  int count = header_track_sizes(bytes, kind, sizes);
  dsk_image *img = new_image(count);
  if (!img) return nullptr;
  img->buffer = bytes;
  img->buffer_size = size;
  img->side_count = bytes[DIB_SIDES];
  long long off = DSK_HEADER_SIZE;
  for (int i = 0; i < count && off < size; i++) {
    if (sizes[i] == 0) continue;
    // A block that runs past the buffer or cannot hold its Track Information Block is absent.
    if (sizes[i] >= DSK_TRACK_INFO_SIZE && off + sizes[i] <= size) {
      struct dsk_track *t = &img->tracks[i];
      t->data = bytes + off;
      t->size = sizes[i];
      index_track(t);
    }
    off += sizes[i];
  }
  long long listed = DSK_HEADER_SIZE;
  for (int i = 0; i < count; i++) listed += sizes[i];
  if (listed > size) img->cut = 1;
  derive_geometry(img, 1);
  return img;
}

uint8_t *dsk_free(dsk_image *img) {
  if (!img) return nullptr;
  uint8_t *buffer = img->buffer;
  if (!buffer) {
    for (int i = 0; i < img->track_count; i++) free(img->tracks[i].data);
  }
  free(img->tracks);
  free(img);
  return buffer;
}

struct dsk_track *dsk_track(dsk_image *img, int index) {
  if (!img || index < 0 || index >= img->track_count) return nullptr;
  return &img->tracks[index];
}

uint8_t *dsk_sector(struct dsk_track *track, int index) {
  if (!track || index < 0 || index >= DSK_MAX_SECTORS) return nullptr;
  return track->sectors[index];
}

static int write_all(void *h, const stream_table *st, const void *bytes, unsigned long n) {
  if (n == 0) return 1;
  return st->write(st->opaque, h, bytes, n) == n;
}

int dsk_write_stream(const dsk_image *img, void *handle, const stream_table *st) {
  if (!img || !handle || !st || !st->write) return 0;
  int count = img->track_count;
  // The standard form names one size for every track, so it serves only images whose tracks
  // are all present and alike; anything else is written in the extended form.
  int uniform = count > 0;
  for (int i = 0; i < count && uniform; i++) {
    if (!img->tracks[i].data || img->tracks[i].size != img->tracks[0].size) uniform = 0;
  }
  if (uniform && img->tracks[0].size > 0xFFFF) uniform = 0;
  uint8_t hdr[DSK_HEADER_SIZE];
  memset(hdr, 0, sizeof hdr);
  hdr[DIB_TRACKS] = (uint8_t)count;
  hdr[DIB_SIDES] = 1;
  if (uniform) {
    memcpy(hdr, dsk_sig_standard, 34);
    hdr[DIB_TRACK_SIZE] = (uint8_t)(img->tracks[0].size & 0xFF);
    hdr[DIB_TRACK_SIZE + 1] = (uint8_t)(img->tracks[0].size >> 8);
  } else {
    memcpy(hdr, dsk_sig_extended, 34);
    if (count > DSK_HEADER_SIZE - DIB_SIZE_TABLE) return 0;
    for (int i = 0; i < count; i++) {
      const struct dsk_track *t = &img->tracks[i];
      if (!t->data) continue;
      int rounded = (t->size + 255) / 256 * 256;
      if (rounded > DSK_EXT_MAX_TRACK) return 0;
      hdr[DIB_SIZE_TABLE + i] = (uint8_t)(rounded / 256);
    }
  }
  if (!write_all(handle, st, hdr, sizeof hdr)) return 0;
  for (int i = 0; i < count; i++) {
    const struct dsk_track *t = &img->tracks[i];
    if (!t->data) continue;
    if (uniform) {
      if (!write_all(handle, st, t->data, (unsigned long)t->size)) return 0;
      continue;
    }
    // Extended form: each sector's stored length says where the next begins.  Tracks read
    // from a standard image leave it 0, so fill in the size that this reader steps by.
    uint8_t tib[DSK_TRACK_INFO_SIZE];
    memcpy(tib, t->data, sizeof tib);
    int n = track_sector_count(t);
    for (int k = 0; k < n; k++) {
      uint8_t *e = tib + TIB_LIST + k * TIB_ENTRY;
      if (e[SL_LENGTH] == 0 && e[SL_LENGTH + 1] == 0) {
        int len = dsk_sector_size(e[SL_N]);
        e[SL_LENGTH] = (uint8_t)(len & 0xFF);
        e[SL_LENGTH + 1] = (uint8_t)(len >> 8);
      }
    }
    if (!write_all(handle, st, tib, sizeof tib)) return 0;
    if (!write_all(handle, st, t->data + DSK_TRACK_INFO_SIZE,
                   (unsigned long)(t->size - DSK_TRACK_INFO_SIZE)))
      return 0;
    int pad = (t->size + 255) / 256 * 256 - t->size;
    if (pad > 0) {
      uint8_t zeros[256];
      memset(zeros, 0, sizeof zeros);
      if (!write_all(handle, st, zeros, (unsigned long)pad)) return 0;
    }
  }
  return 1;
}

int dsk_save(const dsk_image *img, const char *name, const stream_table *st) {
  if (!img || !st || !st->open) return 0;
  void *h = st->open(st->opaque, name, 10);
  if (!h) return 0;
  int ok = dsk_write_stream(img, h, st);
  if (st->error && st->error(st->opaque, h)) ok = 0;
  // The close writes out what is still buffered: the image is saved only when it succeeds.
  if (st->close(st->opaque, h) != 0) ok = 0;
  return ok;
}

dsk_image *dsk_create(int tracks, int sectors, int sector_size, const uint8_t *order) {
  if (tracks <= 0 || tracks >= DSK_MAX_TRACKS || sectors <= 0 || sectors > DSK_MAX_SECTORS ||
      !order)
    return nullptr;
  int code = -1;
  for (int n = 0; n < 8; n++) {
    if (dsk_sector_size(n) == sector_size) code = n;
  }
  if (code < 0) return nullptr;
  int size = DSK_TRACK_INFO_SIZE + sectors * sector_size;
  if (size > 0xFFFF) return nullptr;
  dsk_image *img = new_image(tracks);
  if (!img) return nullptr;
  for (int j = 0; j < tracks; j++) {
    struct dsk_track *t = &img->tracks[j];
    t->data = (uint8_t *)malloc((size_t)size);
    if (!t->data) {
      dsk_free(img);
      return nullptr;
    }
    t->size = size;
    uint8_t *d = t->data;
    memset(d, 0, DSK_TRACK_INFO_SIZE);
    memcpy(d, dsk_sig_track, 12);
    d[TIB_TRACK] = (uint8_t)j;
    d[TIB_SIDE] = 0;
    d[TIB_SIZE_CODE] = (uint8_t)code;
    d[TIB_SECTORS] = (uint8_t)sectors;
    d[TIB_GAP3] = 0x4E;
    d[TIB_FILLER] = 0xE5;
    for (int k = 0; k < DSK_MAX_SECTORS; k++) {
      uint8_t *e = d + TIB_LIST + k * TIB_ENTRY;
      e[SL_C] = (uint8_t)j;
      e[SL_H] = 0;
      e[SL_R] = k < sectors ? order[k] : 0;
      e[SL_N] = (uint8_t)code;
    }
    memset(d + DSK_TRACK_INFO_SIZE, 0xE5, (size_t)(sectors * sector_size));
    index_track(t);
  }
  img->directory_blocks = 2;
  if (order[0] == 0x41) {
    img->system_tracks = 2;
    img->system_blocks = 2 * sectors * sector_size / 1024;
  }
  return img;
}
