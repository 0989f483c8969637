// The CP/M file system on a dsk_image: directory scan, bitmap, block reads and writes, names,
// rename, delete, attributes, integrity check and information report.  Used by the disk-image
// backend (cpm_backend.cpp).  The directory is edited in place inside the image's sectors; the
// image reaches a file only through cpm_save_stream.
#include "cpm_fs.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Directory entry fields.
enum { DE_USER = 0, DE_NAME = 1, DE_EXT = 9, DE_EX = 12, DE_S1 = 13, DE_S2 = 14, DE_RC = 15,
       DE_BLOCKS = 16 };
enum { CPM_FREE = 0xE5, CPM_RECORD = 128, CPM_RECORDS_FULL = 0x80, CPM_PAD = 0x1A };

static const char cpm_systemtracks_name[] = "SYSTEMTRACKS";

// ---------------------------------------------------------------------------------------------
// Bitmap

static int bitmap_init(cpm_bitmap *b, int count) {
  b->count = count > 0 ? count : 0;
  b->bits = (uint8_t *)calloc((size_t)(b->count + 7) / 8 + 1, 1);
  return b->bits != nullptr;
}
static int bitmap_get(const cpm_bitmap *b, int n) {
  return n >= 0 && n < b->count && (b->bits[n / 8] >> (n % 8)) & 1;
}
static void bitmap_set(cpm_bitmap *b, int n, int on) {
  if (n < 0 || n >= b->count) return;
  if (on)
    b->bits[n / 8] |= (uint8_t)(1 << (n % 8));
  else
    b->bits[n / 8] &= (uint8_t)~(1 << (n % 8));
}

// ---------------------------------------------------------------------------------------------
// Sector and block access.  Absolute byte o of the disk lies on track o / track bytes, at sector
// index (o % track bytes) / sector size; sectors of a track are taken in id order.

static uint8_t *sector_at(cpm_directory *d, int track, int index) {
  struct dsk_track *t = dsk_track(d->image, track);
  if (!t || index >= d->sectors_per_track) return nullptr;
  uint8_t *p = dsk_sector(t, index);
  // A sector shorter than the disk's sector size (another size code on this track) would be
  // read past its end: treat it as absent.
  if (!p || t->sector_bytes[index] < d->sector_size) return nullptr;
  return p;
}

// Copies len bytes at absolute disk offset `offset` into or out of `buf`; returns how many bytes
// were transferred before an absent sector.
static int disk_transfer(cpm_directory *d, int64_t offset, uint8_t *buf, int len, int write) {
  int64_t track_bytes = (int64_t)d->sector_size * d->sectors_per_track;
  if (track_bytes <= 0) return 0;
  int done = 0;
  while (done < len) {
    int64_t o = offset + done;
    int track = (int)(o / track_bytes);
    int within = (int)(o % track_bytes);
    int index = within / d->sector_size;
    int off = within % d->sector_size;
    uint8_t *sec = sector_at(d, track, index);
    if (!sec) break;
    int n = d->sector_size - off;
    if (n > len - done) n = len - done;
    if (write)
      memcpy(sec + off, buf + done, (size_t)n);
    else
      memcpy(buf + done, sec + off, (size_t)n);
    done += n;
  }
  return done;
}

static int64_t block_offset(cpm_directory *d, int relative) {
  return (int64_t)(relative + d->image->system_blocks) * CPM_BLOCK_SIZE;
}

// ---------------------------------------------------------------------------------------------
// Names

static int is_bad_name_char(int c) {
  return c < 32 || c == '\\' || c == '/' || c == '?' || c == '*' || c == '_' || c == '"';
}

// Unpacks 11 name bytes (low seven bits) into "NAME.EXT" without padding; bad characters are
// shown as '_' (only in the text: the bytes on disk stay as they are).
static void unpack_name(const uint8_t raw[11], char out[13]) {
  char name[9], ext[4];
  for (int i = 0; i < 8; i++) {
    int c = raw[i] & 0x7F;
    name[i] = is_bad_name_char(c) ? '_' : (char)c;
  }
  name[8] = 0;
  for (int i = 0; i < 3; i++) {
    int c = raw[8 + i] & 0x7F;
    ext[i] = is_bad_name_char(c) ? '_' : (char)c;
  }
  ext[3] = 0;
  int n = 8;
  while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '.')) n--;
  name[n] = 0;
  int e = 3;
  while (e > 0 && (ext[e - 1] == ' ' || ext[e - 1] == '.')) e--;
  ext[e] = 0;
  if (e > 0)
    snprintf(out, 13, "%s.%s", name, ext);
  else
    snprintf(out, 13, "%s", name);
}

void cpm_pack_name(const char *name, int attributes, uint8_t out[11]) {
  memset(out, ' ', 11);
  const char *p = name;
  int n = 0;
  if (*p != '.') {
    for (; *p && *p != '.'; p++) {
      if (n < 8) {
        int c = toupper((unsigned char)*p);
        out[n++] = (uint8_t)(c == ' ' ? 'X' : c);
      }
    }
  }
  while (*p && *p != '.') p++;
  while (*p == '.') p++;
  for (int e = 0; *p && e < 3; p++, e++) {
    int c = toupper((unsigned char)*p);
    out[8 + e] = (uint8_t)(c == ' ' ? 'X' : c);
  }
  if (attributes & 1) out[8] |= 0x80;
  if (attributes & 6) out[9] |= 0x80;
}

const char *cpm_split_user(const char *name, int *user) {
  *user = 0;
  while (*name == '/' || *name == '\\') name++;  // names relative to the disk's root
  const char *p = name;
  if (!isdigit((unsigned char)*p)) return name;
  int u = 0, digits = 0;
  while (isdigit((unsigned char)*p) && digits < 3) {
    u = u * 10 + (*p - '0');
    p++;
    digits++;
  }
  if (*p != '/' && *p != '\\') return name;  // a plain name that begins with digits
  if (u > 15) return nullptr;
  *user = u;
  return p + 1;
}

static int names_equal_raw(const uint8_t a[11], const uint8_t b[11]) {
  for (int i = 0; i < 11; i++) {
    if ((a[i] & 0x7F) != (b[i] & 0x7F)) return 0;
  }
  return 1;
}

static int name_text_equal(const char *a, const char *b) {
  for (; *a && *b; a++, b++) {
    if (toupper((unsigned char)*a) != toupper((unsigned char)*b)) return 0;
  }
  return *a == *b;
}

static int is_systemtracks(const cpm_file *f) { return f->system_tracks; }

// A file of the given user whose packed name equals the packed form of `part`, or whose listing
// text equals `part` (names with bad characters are listed with '_' in their place).
static cpm_file *find_in_user(cpm_directory *dir, int user, const char *part) {
  uint8_t packed[11];
  cpm_pack_name(part, 0, packed);
  for (cpm_file *f = dir->files; f; f = f->next) {
    if (is_systemtracks(f) || f->user != user) continue;
    if (names_equal_raw(f->raw, packed)) return f;
  }
  for (cpm_file *f = dir->files; f; f = f->next) {
    if (f->user != user) continue;
    if (name_text_equal(f->name, part)) return f;
  }
  return nullptr;
}

cpm_file *cpm_find_file(cpm_directory *dir, const char *name) {
  if (!dir || !name) return nullptr;
  int user;
  const char *part = cpm_split_user(name, &user);
  if (!part || !*part) return nullptr;
  return find_in_user(dir, user, part);
}

void cpm_listing_name(const cpm_file *f, char *out, int size) {
  if (f->user != 0)
    snprintf(out, (size_t)size, "%d/%s", f->user, f->name);
  else
    snprintf(out, (size_t)size, "%s", f->name);
}

void cpm_file_info(const cpm_file *f, fs_info *info) {
  if (!info) return;
  memset(info, 0, sizeof *info);
  info->attributes = f->attributes;
  info->created = info->accessed = info->written = f->directory->time;
  info->size = f->size;
  cpm_listing_name(f, info->name, (int)sizeof info->name);
}

// ---------------------------------------------------------------------------------------------
// Directory

static int entry_accepted(const uint8_t *e) { return e[DE_USER] <= 15 && e[DE_EX] < 64; }

static int entry_records(const uint8_t *e) {
  return e[DE_RC] > CPM_RECORDS_FULL ? (int)CPM_RECORDS_FULL : (int)e[DE_RC];
}

static int add_extent(cpm_file *f, uint8_t *e) {
  uint8_t **n = (uint8_t **)realloc(f->extents, sizeof(uint8_t *) * (size_t)(f->extent_count + 1));
  if (!n) return 0;
  f->extents = n;
  f->extents[f->extent_count++] = e;
  return 1;
}

static void recompute_size(cpm_file *f) {
  if (is_systemtracks(f)) return;
  int size = 0;
  for (int i = 0; i < f->extent_count; i++) size += entry_records(f->extents[i]) * CPM_RECORD;
  f->size = size;
}

static cpm_file *new_file(cpm_directory *dir) {
  cpm_file *f = (cpm_file *)calloc(1, sizeof(cpm_file));
  if (!f) return nullptr;
  f->directory = dir;
  return f;
}

static void append_file(cpm_directory *dir, cpm_file *f) {
  cpm_file **p = &dir->files;
  while (*p) p = &(*p)->next;
  *p = f;
}

static void free_file(cpm_file *f) {
  free(f->extents);
  free(f);
}

// Orders a file's extents by their extent numbers (stable), so that disks whose entries are not
// in directory order still read in file order.
static void sort_extents(cpm_file *f) {
  for (int i = 1; i < f->extent_count; i++) {
    uint8_t *e = f->extents[i];
    int j = i;
    while (j > 0 && f->extents[j - 1][DE_EX] > e[DE_EX]) {
      f->extents[j] = f->extents[j - 1];
      j--;
    }
    f->extents[j] = e;
  }
}

// Marks an entry free: 0xE5 in its user and extent bytes, block numbers cleared with their bits.
// The directory's own blocks stay allocated whatever a damaged entry names.
static void free_entry(cpm_directory *dir, uint8_t *e) {
  for (int i = 0; i < CPM_SLOTS; i++) {
    int b = e[DE_BLOCKS + i];
    if (b >= dir->image->directory_blocks) bitmap_set(&dir->bitmap, b, 0);
    e[DE_BLOCKS + i] = 0;
  }
  e[DE_USER] = CPM_FREE;
  e[DE_EX] = CPM_FREE;
}

static void free_extents(cpm_file *f) {
  for (int i = 0; i < f->extent_count; i++) free_entry(f->directory, f->extents[i]);
  free(f->extents);
  f->extents = nullptr;
  f->extent_count = 0;
}

static int scan_directory(cpm_directory *dir) {
  dsk_image *img = dir->image;
  struct dsk_track *t0 = dsk_track(img, 0);
  if (t0 && t0->data) {
    dir->sector_size = dsk_sector_size(t0->data[0x14]);
    int n = t0->data[0x15];
    dir->sectors_per_track = n > DSK_MAX_SECTORS ? DSK_MAX_SECTORS : n;
  }
  int64_t disk_bytes = (int64_t)dir->sector_size * dir->sectors_per_track * img->track_count;
  int blocks = (int)(disk_bytes / CPM_BLOCK_SIZE) - img->system_blocks;
  if (img->directory_blocks == 0 || dir->sector_size == 0) blocks = 0;
  // Block numbers are single bytes in the entries: blocks past 255 of a larger disk cannot be
  // named, and handing one out would store its number cut to another block's.
  if (blocks > 256) blocks = 256;
  if (!bitmap_init(&dir->bitmap, blocks)) return 0;
  int format_tracks = img->track_count < CPM_FORMAT_TRACKS ? img->track_count : CPM_FORMAT_TRACKS;
  int format_blocks = (int)((int64_t)dir->sector_size * dir->sectors_per_track * format_tracks /
                            CPM_BLOCK_SIZE) - img->system_blocks;
  dir->allocatable = format_blocks < blocks ? (format_blocks > 0 ? format_blocks : 0) : blocks;

  // Entries: the first 2048 bytes of the first track after the system tracks.
  if (img->directory_blocks > 0 && img->system_tracks < img->track_count && dir->sector_size > 0) {
    int dir_track = img->system_tracks;
    for (int k = 0; k < CPM_MAX_ENTRIES; k++) {
      int byte = k * CPM_ENTRY_SIZE;
      uint8_t *sec = sector_at(dir, dir_track, byte / dir->sector_size);
      if (!sec) break;
      dir->entries[dir->entry_count++] = sec + byte % dir->sector_size;
    }
  }
  for (int b = 0; b < img->directory_blocks; b++) bitmap_set(&dir->bitmap, b, 1);

  for (int k = 0; k < dir->entry_count; k++) {
    uint8_t *e = dir->entries[k];
    // Every entry that holds a file of some user keeps its blocks, whatever its record count.
    if (e[DE_USER] < 0x20) {
      for (int i = 0; i < CPM_SLOTS; i++) {
        int b = e[DE_BLOCKS + i];
        if (b) bitmap_set(&dir->bitmap, b, 1);
      }
    }
    if (!entry_accepted(e)) continue;
    uint8_t raw[11];
    for (int i = 0; i < 11; i++) raw[i] = e[DE_NAME + i] & 0x7F;
    cpm_file *f = dir->files;
    while (f && !(f->user == e[DE_USER] && names_equal_raw(f->raw, raw))) f = f->next;
    if (!f) {
      f = new_file(dir);
      if (!f) return 0;
      memcpy(f->raw, raw, 11);
      f->user = e[DE_USER];
      unpack_name(raw, f->name);
      f->attributes = (uint16_t)(((e[DE_EXT] & 0x80) ? CPM_ATTR_READONLY : 0) |
                                 ((e[DE_EXT + 1] & 0x80) ? CPM_ATTR_SYSTEM : 0));
      append_file(dir, f);
    }
    if (!add_extent(f, e)) return 0;
  }
  for (cpm_file *f = dir->files; f; f = f->next) {
    sort_extents(f);
    recompute_size(f);
  }
  if (img->system_blocks > 0) {
    cpm_file *f = new_file(dir);
    if (!f) return 0;
    snprintf(f->name, sizeof f->name, "%s", cpm_systemtracks_name);
    f->attributes = CPM_ATTR_SYSTEMTRACKS;
    f->system_tracks = 1;
    f->size = CPM_BLOCK_SIZE * img->system_blocks;
    f->next = dir->files;
    dir->files = f;
  }
  return 1;
}

cpm_directory *cpm_open_directory(dsk_image *image, time_t time) {
  if (!image) return nullptr;
  cpm_directory *dir = (cpm_directory *)calloc(1, sizeof(cpm_directory));
  if (!dir) return nullptr;
  dir->image = image;
  dir->time = time;
  if (!scan_directory(dir)) {
    dir->image = nullptr;  // the caller keeps the image on failure
    cpm_close(&dir);
    return nullptr;
  }
  return dir;
}

cpm_directory *cpm_open_stream(const char *name, const stream_table *st, time_t time) {
  dsk_image *img = dsk_load(name, st);
  if (!img) return nullptr;
  cpm_directory *dir = cpm_open_directory(img, time);
  if (!dir) dsk_free(img);
  return dir;
}

cpm_directory *cpm_open_buffer(uint8_t *bytes, int size, time_t time) {
  dsk_image *img = dsk_parse_buffer(bytes, size);
  if (!img) return nullptr;
  cpm_directory *dir = cpm_open_directory(img, time);
  if (!dir) dsk_free(img);
  return dir;
}

int cpm_save_stream(cpm_directory *dir, const char *name, const stream_table *st) {
  return dir ? dsk_save(dir->image, name, st) : 0;
}

static uint8_t *close_directory(cpm_directory **pdir) {
  if (!pdir || !*pdir) return nullptr;
  cpm_directory *dir = *pdir;
  *pdir = nullptr;
  while (dir->files) {
    cpm_file *f = dir->files;
    dir->files = f->next;
    free_file(f);
  }
  free(dir->bitmap.bits);
  uint8_t *buffer = dsk_free(dir->image);
  free(dir);
  return buffer;
}

void cpm_close(cpm_directory **dir) { free(close_directory(dir)); }

uint8_t *cpm_close_detach(cpm_directory **dir) { return close_directory(dir); }

// ---------------------------------------------------------------------------------------------
// Files

// A block number that no file can own: 0 (an unused slot), the directory's own blocks (a
// damaged entry naming one would read, and write file data over, directory entries) and
// numbers outside the bitmap.
static int not_a_file_block(const cpm_directory *dir, int b) {
  return b == 0 || b < dir->image->directory_blocks || b >= dir->bitmap.count;
}

// Relative block number of a file's n-th block, or -1.  Slots that name no file block are
// skipped, as CP/M does not allocate them.
static int file_block(const cpm_file *f, int n) {
  const cpm_directory *dir = f->directory;
  for (int i = 0; i < f->extent_count; i++) {
    const uint8_t *e = f->extents[i];
    for (int s = 0; s < CPM_SLOTS; s++) {
      int b = e[DE_BLOCKS + s];
      if (not_a_file_block(dir, b)) continue;
      if (n-- == 0) return b;
    }
  }
  return -1;
}

static int read_block_file(cpm_stream *s, int n, uint8_t *out) {
  cpm_file *f = s->file;
  cpm_directory *dir = f->directory;
  int64_t offset;
  if (is_systemtracks(f)) {
    if (n >= dir->image->system_blocks) return 0;
    offset = (int64_t)n * CPM_BLOCK_SIZE;
  } else {
    int b = file_block(f, n);
    if (b < 0) return 0;
    offset = block_offset(dir, b);
  }
  return disk_transfer(dir, offset, out, CPM_BLOCK_SIZE, 0);
}

static unsigned long stream_read(cpm_stream *s, uint8_t *buf, unsigned long count) {
  unsigned long done = 0;
  while (done < count && s->position < s->size) {
    int64_t pos = s->position;
    int n = (int)(pos / s->block_size);
    int off = (int)(pos % s->block_size);
    if (s->block_index != n) {
      s->block_index = -1;
      if (s->read_block(s, n, s->block) < s->block_size) break;  // only whole blocks count
      s->block_index = n;
    }
    int64_t chunk = s->block_size - off;
    if (chunk > (int64_t)(count - done)) chunk = count - done;
    if (chunk > s->size - pos) chunk = s->size - pos;
    memcpy(buf + done, s->block + off, (size_t)chunk);
    done += (unsigned long)chunk;
    s->position += chunk;
  }
  return done;
}

static int first_free_entry(cpm_directory *dir) {
  for (int k = 0; k < dir->entry_count; k++) {
    if (dir->entries[k][DE_USER] == CPM_FREE) return k;
  }
  return -1;
}

static int lowest_free_block(cpm_directory *dir) {
  for (int b = 0; b < dir->allocatable; b++) {
    if (!bitmap_get(&dir->bitmap, b)) return b;
  }
  return -1;
}

// Fills a free entry with the file's user, name and the given extent number.
static void init_entry(cpm_file *f, uint8_t *e, int extent, const uint8_t name[11]) {
  memset(e, 0, CPM_ENTRY_SIZE);
  e[DE_USER] = (uint8_t)f->user;
  memcpy(e + DE_NAME, name, 11);
  e[DE_EX] = (uint8_t)extent;
}

// Sets each entry's record count from the file's byte length: whole entries hold 0x80
// records, the last one ceil(bytes / 128).
static void update_records(cpm_file *f, int64_t length) {
  for (int i = 0; i < f->extent_count; i++) {
    int64_t bytes = length - (int64_t)i * CPM_EXTENT_BYTES;
    if (bytes < 0) bytes = 0;
    if (bytes > CPM_EXTENT_BYTES) bytes = CPM_EXTENT_BYTES;
    int rc = (int)((bytes + CPM_RECORD - 1) / CPM_RECORD);
    // Never shrink what an entry already held (a write into the middle keeps the tail).
    if (rc < entry_records(f->extents[i])) rc = entry_records(f->extents[i]);
    f->extents[i][DE_RC] = (uint8_t)rc;
  }
  recompute_size(f);
}

// Writes count bytes at the stream's position.  Blocks already in the file are updated in
// place; new ones come from the lowest free bits of the bitmap and new entries from the first
// free directory entries.  Returns the bytes stored, short when the directory or the disk is
// full or a sector is absent.
static unsigned long stream_write(cpm_stream *s, const uint8_t *bytes, unsigned long count) {
  cpm_file *f = s->file;
  cpm_directory *dir = f->directory;
  if (!s->writable || is_systemtracks(f) || f->extent_count == 0) return 0;
  if (s->position > s->length) return 0;  // no holes in a CP/M file
  uint8_t name[11];
  memcpy(name, f->extents[0] + DE_NAME, 11);
  unsigned long done = 0;
  uint8_t block[CPM_BLOCK_SIZE];
  while (done < count) {
    int64_t pos = s->position + done;
    int64_t bi = pos / CPM_BLOCK_SIZE;
    int off = (int)(pos % CPM_BLOCK_SIZE);
    int ei = (int)(bi / CPM_SLOTS);
    int slot = (int)(bi % CPM_SLOTS);
    if (ei >= 64) break;
    while (f->extent_count <= ei) {
      int k = first_free_entry(dir);
      if (k < 0) break;
      init_entry(f, dir->entries[k], f->extent_count, name);
      if (!add_extent(f, dir->entries[k])) break;
    }
    if (f->extent_count <= ei) break;  // directory full
    uint8_t *e = f->extents[ei];
    int b = e[DE_BLOCKS + slot];
    int fresh = 0;
    if (not_a_file_block(dir, b)) {
      b = lowest_free_block(dir);
      if (b < 0) break;  // disk full
      bitmap_set(&dir->bitmap, b, 1);
      e[DE_BLOCKS + slot] = (uint8_t)b;
      fresh = 1;
    }
    int chunk = CPM_BLOCK_SIZE - off;
    if ((unsigned long)chunk > count - done) chunk = (int)(count - done);
    int64_t where = block_offset(dir, b);
    int span;  // bytes of the block to write back, sector-aligned
    if (fresh) {
      // The unwritten tail of the last record is padded with 0x1A.
      memset(block, CPM_PAD, sizeof block);
      int end = off + chunk;
      span = (end + dir->sector_size - 1) / dir->sector_size * dir->sector_size;
      if (span > CPM_BLOCK_SIZE) span = CPM_BLOCK_SIZE;
    } else {
      if (disk_transfer(dir, where, block, CPM_BLOCK_SIZE, 0) < CPM_BLOCK_SIZE) break;
      span = CPM_BLOCK_SIZE;
    }
    memcpy(block + off, bytes + done, (size_t)chunk);
    int stored = disk_transfer(dir, where, block, span, 1);
    if (stored < off + chunk) {
      // An absent sector: only the bytes that reached the disk count.
      if (stored > off) done += (unsigned long)(stored - off);
      break;
    }
    done += (unsigned long)chunk;
  }
  if (done > 0) {
    s->position += done;
    if (s->position > s->length) s->length = s->position;
    update_records(f, s->length);
    if (s->length > s->size) s->size = s->length;
    s->block_index = -1;
  }
  // Entries reserved above that received no block stay with the file only if they hold one.
  while (f->extent_count > 1) {
    uint8_t *last = f->extents[f->extent_count - 1];
    int used = 0;
    for (int i = 0; i < CPM_SLOTS; i++) used |= last[DE_BLOCKS + i];
    if (used) break;
    free_entry(dir, last);
    f->extent_count--;
  }
  return done;
}

static cpm_stream *new_stream(cpm_file *f, int writable) {
  cpm_stream *s = (cpm_stream *)calloc(1, sizeof(cpm_stream));
  if (!s) return nullptr;
  s->file = f;
  s->size = f->size;
  s->length = f->size;
  s->block_size = CPM_BLOCK_SIZE;
  s->block_index = -1;
  s->read_block = read_block_file;
  s->writable = writable;
  f->open_streams++;
  return s;
}

static int valid_new_name(const char *part) {
  if (!*part) return 0;
  for (const char *p = part; *p; p++) {
    if (*p == '*' || *p == '?' || *p == '/' || *p == '\\') return 0;
  }
  return 1;
}

static cpm_stream *stream_open(cpm_directory *dir, const char *name, int mode) {
  if (!dir || !name) return nullptr;
  int user;
  const char *part = cpm_split_user(name, &user);
  if (!part || !*part) return nullptr;
  int writing = (mode & (2 | 8)) != 0;  // mode 5 (read an existing file) only reads
  if (writing && dir->read_only) return nullptr;
  cpm_file *f = find_in_user(dir, user, part);
  if (f && is_systemtracks(f)) return writing ? nullptr : new_stream(f, 0);
  if (mode & 8) {
    if (!valid_new_name(part)) return nullptr;
    // Replacing frees the file's entries (and may drop its record) under its open streams.
    if (f && f->open_streams > 0) return nullptr;
    if (f) {
      free_extents(f);
      f->attributes = 0;
      f->size = 0;
    }
    int k = first_free_entry(dir);
    if (k < 0) {
      // No room for the file: an existing file is gone already (its entries were freed), so
      // drop its record rather than list a file that the disk does not hold.
      if (f) {
        cpm_file **p = &dir->files;
        while (*p != f) p = &(*p)->next;
        *p = f->next;
        free_file(f);
      }
      return nullptr;
    }
    int created = 0;
    if (!f) {
      f = new_file(dir);
      if (!f) return nullptr;
      f->user = user;
      created = 1;
    }
    uint8_t packed[11];
    cpm_pack_name(part, 0, packed);
    memcpy(f->raw, packed, 11);
    unpack_name(packed, f->name);
    init_entry(f, dir->entries[k], 0, packed);
    if (!add_extent(f, dir->entries[k])) {
      free_entry(dir, dir->entries[k]);
      if (created) free_file(f);
      return nullptr;
    }
    if (created) append_file(dir, f);
    cpm_stream *s = new_stream(f, 1);
    return s;
  }
  if (!f) return nullptr;
  return new_stream(f, writing);
}

// Stream table entries; the opaque pointer is the directory.
static void *st_open(void *opaque, const void *name, int mode) {
  return stream_open((cpm_directory *)opaque, (const char *)name, mode);
}
static unsigned long st_read(void *, void *h, void *buf, unsigned long n) {
  return h ? stream_read((cpm_stream *)h, (uint8_t *)buf, n) : 0;
}
static unsigned long st_write(void *, void *h, const void *buf, unsigned long n) {
  return h ? stream_write((cpm_stream *)h, (const uint8_t *)buf, n) : 0;
}
static uint64_t st_tell(void *, void *h) { return h ? (uint64_t)((cpm_stream *)h)->position : 0; }
static long st_seek(void *, void *h, uint64_t offset, int origin) {
  cpm_stream *s = (cpm_stream *)h;
  if (!s) return -1;
  // Before the start is refused (a write there would index entries below the file's first);
  // past the end is allowed from the start (reads give 0), not from the other origins.
  int64_t pos = fs_seek_calc((int64_t)offset, origin, s->position, s->size);
  if (pos < 0) return -1;
  s->position = pos;
  return 0;
}
static int st_close(void *, void *h) {
  cpm_stream *s = (cpm_stream *)h;
  if (s && s->file) s->file->open_streams--;
  free(s);
  return 0;
}
static int st_error(void *, void *) { return 0; }

void cpm_stream_table(cpm_directory *dir, stream_table *table) {
  memset(table, 0, sizeof *table);
  table->open = st_open;
  table->read = st_read;
  table->write = st_write;
  table->tell = st_tell;
  table->seek = st_seek;
  table->close = st_close;
  table->error = st_error;
  table->opaque = dir;
}

// ---------------------------------------------------------------------------------------------
// Listing, rename, delete, attributes

int cpm_find_first(cpm_find_state *state, cpm_directory *dir, fs_info *info) {
  state->directory = dir;
  state->cursor = dir ? dir->files : nullptr;
  return cpm_find_next(state, info);
}

int cpm_find_next(cpm_find_state *state, fs_info *info) {
  if (!state->cursor) return -1;
  cpm_file_info(state->cursor, info);
  state->cursor = state->cursor->next;
  return 0;
}

int cpm_rename(cpm_directory *dir, const char *old_name, const char *new_name) {
  if (!dir || dir->read_only) return -1;
  cpm_file *f = cpm_find_file(dir, old_name);
  if (!f || is_systemtracks(f)) return -1;
  int user;
  const char *part = new_name ? cpm_split_user(new_name, &user) : nullptr;
  if (!part || !valid_new_name(part)) return -1;
  if (!strcmp(part, cpm_systemtracks_name) && user == 0) return -1;
  cpm_file *other = find_in_user(dir, user, part);
  if (other && other != f) return -1;  // two files of one name would merge on the next open
  uint8_t packed[11];
  cpm_pack_name(part, 0, packed);
  // Keep each entry's attribute bits; change user and name in all of them.
  for (int i = 0; i < f->extent_count; i++) {
    uint8_t *e = f->extents[i];
    e[DE_USER] = (uint8_t)user;
    for (int k = 0; k < 11; k++) e[DE_NAME + k] = (uint8_t)(packed[k] | (e[DE_NAME + k] & 0x80));
  }
  f->user = user;
  memcpy(f->raw, packed, 11);
  unpack_name(packed, f->name);
  dir->dirty = 1;
  return 0;
}

int cpm_delete(cpm_directory *dir, const char *name) {
  if (!dir || dir->read_only) return -1;
  cpm_file *f = cpm_find_file(dir, name);
  if (!f || is_systemtracks(f) || f->open_streams > 0) return -1;
  cpm_file **p = &dir->files;
  while (*p != f) p = &(*p)->next;
  *p = f->next;
  free_extents(f);
  free_file(f);
  dir->dirty = 1;
  return 0;
}

int cpm_set_attributes(cpm_stream *s, int attributes) {
  if (!s || !s->file || is_systemtracks(s->file)) return 0;
  cpm_file *f = s->file;
  int result = 0;
  for (int i = 0; i < f->extent_count; i++) {
    uint8_t *e = f->extents[i];
    if (attributes & 1)
      e[DE_EXT] |= 0x80;
    else
      e[DE_EXT] &= 0x7F;
    if (attributes & 6)
      e[DE_EXT + 1] |= 0x80;
    else
      e[DE_EXT + 1] &= 0x7F;
  }
  if (attributes & 1) result |= CPM_ATTR_READONLY;
  if (attributes & 6) result |= CPM_ATTR_SYSTEM;
  f->attributes = (uint16_t)result;
  f->directory->dirty = 1;
  return 0;
}

int64_t cpm_free_space(cpm_directory *dir, int64_t *capacity) {
  int64_t free_blocks = 0;
  int bits = dir ? dir->allocatable : 0;
  for (int b = 0; b < bits; b++) free_blocks += !bitmap_get(&dir->bitmap, b);
  if (capacity) *capacity = bits > 2 ? (int64_t)CPM_BLOCK_SIZE * (bits - 2) : 0;
  return free_blocks * CPM_BLOCK_SIZE;
}

// Room for a file of size bytes: blocks from the allocatable ones and directory entries (one
// per 16 blocks, at least one).  A replaced file gives back its entries and those of its blocks
// that may be allocated again.
int cpm_room(cpm_directory *dir, const char *replaced, int64_t size) {
  if (!dir || size < 0) return CPM_ROOM_NONE;
  int64_t blocks = (size + CPM_BLOCK_SIZE - 1) / CPM_BLOCK_SIZE;
  int64_t entries = blocks > 0 ? (blocks + CPM_SLOTS - 1) / CPM_SLOTS : 1;
  int free_blocks = 0, free_entries = 0;
  for (int b = 0; b < dir->allocatable; b++) free_blocks += !bitmap_get(&dir->bitmap, b);
  for (int k = 0; k < dir->entry_count; k++) free_entries += dir->entries[k][DE_USER] == CPM_FREE;
  if (blocks <= free_blocks && entries <= free_entries) return CPM_ROOM_BESIDE;
  cpm_file *f = replaced ? cpm_find_file(dir, replaced) : nullptr;
  if (!f || is_systemtracks(f)) return CPM_ROOM_NONE;
  free_entries += f->extent_count;
  for (int n = 0;; n++) {
    int b = file_block(f, n);
    if (b < 0) break;
    if (b < dir->allocatable) free_blocks++;
  }
  return blocks <= free_blocks && entries <= free_entries ? CPM_ROOM_IN_PLACE : CPM_ROOM_NONE;
}

// ---------------------------------------------------------------------------------------------
// Integrity check and report

// Names that the PC side cannot hold: device names alone or before an extension.
static int prefix_nocase(const char *s, const char *prefix) {
  for (; *prefix; s++, prefix++) {
    if (toupper((unsigned char)*s) != *prefix) return 0;
  }
  return 1;
}

static int is_device_name(const char *n) {
  static const char *const plain[] = {"CON", "PRN", "AUX", "NUL"};
  static const char *const numbered[] = {"COM", "LPT"};
  for (const char *d : plain) {
    if (prefix_nocase(n, d) && (n[3] == 0 || n[3] == '.')) return 1;
  }
  for (const char *d : numbered) {
    if (prefix_nocase(n, d) && isdigit((unsigned char)n[3]) && (n[4] == 0 || n[4] == '.'))
      return 1;
  }
  return 0;
}

int cpm_check_integrity(cpm_directory *dir) {
  int flags = 0;
  dsk_image *img = dir->image;
  for (int i = 1; i < img->track_count; i++) {
    if (img->tracks[i].size != img->tracks[0].size) flags |= CPM_UNEVEN_TRACKS;
  }
  for (cpm_file *f = dir->files; f; f = f->next) {
    if (strchr(f->name, '_') || is_device_name(f->name)) flags |= CPM_BAD_NAMES;
    if (f->size > 76799) flags |= CPM_LARGE_FILES;
  }
  return flags;
}

void cpm_integrity_text(int flags, char *buffer) {
  static const struct {
    int flag;
    const char *text;
  } texts[] = {{CPM_UNEVEN_TRACKS, "uneven tracksizes"},
               {CPM_BAD_NAMES, "bad/incompatible filename(s)"},
               {CPM_LARGE_FILES, "large files"}};
  buffer[0] = 0;
  for (const auto &t : texts) {
    if (!(flags & t.flag)) continue;
    if (buffer[0]) strcat(buffer, ",");
    strcat(buffer, t.text);
  }
}

static int default_printf(void *out, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = vfprintf(out ? (FILE *)out : stdout, format, ap);
  va_end(ap);
  return n;
}

int cpm_print_info(cpm_directory *dir, const char *path, cpm_printf_fn fn, void *out) {
  if (!fn) fn = default_printf;
  if (path) {
    fn(out, "CP/M Info:\n");
    for (cpm_file *f = dir->files; f; f = f->next) {
      char name[32];
      cpm_listing_name(f, name, (int)sizeof name);
      fn(out, "%-*s: Length = %5d\n", 16, name, f->size);
    }
    return 1;
  }
  dsk_image *img = dir->image;
  int flags = cpm_check_integrity(dir);
  char text[96];
  cpm_integrity_text(flags, text);
  int64_t capacity;
  int64_t free_bytes = cpm_free_space(dir, &capacity);
  int files = 0;
  for (cpm_file *f = dir->files; f; f = f->next) files++;
  fn(out, "CP/M disk info:\n");
  fn(out, "Tracks      : %d\n", img->track_count);
  fn(out, "Systemtracks: %d\n", img->system_tracks);
  fn(out, "Integrity   : %s\n", text);
  fn(out, "Capacity    : %6d bytes (%3dK)\n", (int)capacity, (int)((capacity + 1023) / 1024));
  fn(out, "Bytes free  : %6d bytes (%3dK)\n", (int)free_bytes, (int)((free_bytes + 1023) / 1024));
  fn(out, "Files       : %d\n", files);
  if (flags & CPM_UNEVEN_TRACKS) {
    for (int i = 0; i < img->track_count; i++)
      fn(out, "Track %2d: 0x%04X bytes\n", i, img->tracks[i].size);
  } else {
    fn(out, "Track 0..%2d : 0x%04X bytes\n", img->track_count - 1,
       img->track_count > 0 ? img->tracks[0].size : 0);
  }
  return 1;
}
