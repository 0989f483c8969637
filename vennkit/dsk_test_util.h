// Test helpers for the DSK and CP/M tests: a stream_table over growable byte vectors (one per
// name), and builders for hand-made image bytes.  Used only by dsk_image_test.cpp and
// cpm_fs_test.cpp.
#pragma once

#include <stdint.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "dsk_image.h"

struct mem_files {
  std::map<std::string, std::vector<uint8_t>> files;
  int short_writes_after = -1;  // >= 0: the stream refuses bytes past this offset
  bool fail_close = false;      // close answers -1, as fclose does when its flush fails
};

struct mem_handle {
  mem_files *owner;
  std::vector<uint8_t> *bytes;
  size_t pos;
};

inline void *mem_open(void *opaque, const void *name, int mode) {
  mem_files *m = (mem_files *)opaque;
  std::string n = (const char *)name;
  if (mode & 8) {
    m->files[n].clear();
  } else if (!m->files.count(n)) {
    return nullptr;
  }
  return new mem_handle{m, &m->files[n], 0};
}
inline unsigned long mem_read(void *, void *h, void *buf, unsigned long n) {
  mem_handle *mh = (mem_handle *)h;
  size_t left = mh->pos < mh->bytes->size() ? mh->bytes->size() - mh->pos : 0;
  if (n > left) n = (unsigned long)left;
  if (n) memcpy(buf, mh->bytes->data() + mh->pos, n);
  mh->pos += n;
  return n;
}
inline unsigned long mem_write(void *, void *h, const void *buf, unsigned long n) {
  mem_handle *mh = (mem_handle *)h;
  if (mh->owner->short_writes_after >= 0 && mh->pos + n > (size_t)mh->owner->short_writes_after)
    return 0;
  if (mh->pos + n > mh->bytes->size()) mh->bytes->resize(mh->pos + n);
  memcpy(mh->bytes->data() + mh->pos, buf, n);
  mh->pos += n;
  return n;
}
inline uint64_t mem_tell(void *, void *h) { return ((mem_handle *)h)->pos; }
inline long mem_seek(void *, void *h, uint64_t off, int origin) {
  mem_handle *mh = (mem_handle *)h;
  int64_t base = origin == 0 ? 0 : origin == 1 ? (int64_t)mh->pos : (int64_t)mh->bytes->size();
  int64_t p = base + (int64_t)off;
  if (p < 0) return -1;
  mh->pos = (size_t)p;
  return 0;
}
inline int mem_close(void *opaque, void *h) {
  delete (mem_handle *)h;
  return ((mem_files *)opaque)->fail_close ? -1 : 0;
}
inline int mem_error(void *, void *) { return 0; }

inline stream_table mem_table(mem_files *m) {
  stream_table t;
  memset(&t, 0, sizeof t);
  t.open = mem_open;
  t.read = mem_read;
  t.write = mem_write;
  t.tell = mem_tell;
  t.seek = mem_seek;
  t.close = mem_close;
  t.error = mem_error;
  t.opaque = m;
  return t;
}

// One sector of a hand-made track: id, size code, and the byte its data is filled with.
struct test_sector {
  int id;
  int n;
  int fill;
};

// Track block: Track Information Block and the sectors' data (each 128 << n bytes, or `data_len`
// bytes per sector when it is given).  `declared` overrides the sector count byte.
inline std::vector<uint8_t> make_track(int number, const std::vector<test_sector> &sectors,
                                       int declared = -1, int size_code = -1) {
  std::vector<uint8_t> t(256, 0);
  memcpy(t.data(), "Track-Info\r\n", 12);
  t[0x10] = (uint8_t)number;
  t[0x14] = (uint8_t)(size_code >= 0 ? size_code : sectors.empty() ? 2 : sectors[0].n);
  t[0x15] = (uint8_t)(declared >= 0 ? declared : (int)sectors.size());
  t[0x16] = 0x4E;
  t[0x17] = 0xE5;
  for (size_t k = 0; k < sectors.size() && k < 29; k++) {
    uint8_t *e = &t[0x18 + 8 * k];
    e[0] = (uint8_t)number;
    e[2] = (uint8_t)sectors[k].id;
    e[3] = (uint8_t)sectors[k].n;
    int len = sectors[k].n < 8 ? 128 << sectors[k].n : 0;
    e[6] = (uint8_t)(len & 0xFF);
    e[7] = (uint8_t)(len >> 8);
    t.insert(t.end(), (size_t)len, (uint8_t)sectors[k].fill);
  }
  return t;
}

// Nine 512-byte sectors with the ids of a CP/M format, filled with `fill`.
inline std::vector<test_sector> cpc_sectors(int first_id, int fill) {
  std::vector<test_sector> s;
  for (int k = 0; k < 9; k++) s.push_back({first_id + k, 2, fill});
  return s;
}

// Whole image: header for `declared_tracks` tracks and the given blocks in file order.
// extended: the size table gives each block's size (rounded up to 256) in file order, or
// `ext_sizes` when given; standard: `std_size` (default: the first block's size).
inline std::vector<uint8_t> make_image(bool extended, int declared_tracks,
                                       const std::vector<std::vector<uint8_t>> &blocks,
                                       int sides = 1, int std_size = -1,
                                       const std::vector<int> &ext_sizes = {}) {
  std::vector<uint8_t> img(256, 0);
  memcpy(img.data(),
         extended ? "EXTENDED CPC DSK File\r\nDisk-Info\r\n" : "MV - CPCEMU Disk-File\r\nDisk-Info\r\n",
         34);
  img[0x30] = (uint8_t)declared_tracks;
  img[0x31] = (uint8_t)sides;
  if (extended) {
    for (size_t i = 0; i < blocks.size() && 0x34 + i < 256; i++)
      img[0x34 + i] = (uint8_t)((blocks[i].size() + 255) / 256);
    for (size_t i = 0; i < ext_sizes.size() && 0x34 + i < 256; i++)
      img[0x34 + i] = (uint8_t)ext_sizes[i];
  } else {
    int s = std_size >= 0 ? std_size : blocks.empty() ? 0 : (int)blocks[0].size();
    img[0x32] = (uint8_t)(s & 0xFF);
    img[0x33] = (uint8_t)(s >> 8);
  }
  for (const auto &b : blocks) {
    img.insert(img.end(), b.begin(), b.end());
    if (extended) img.resize((img.size() + 255) / 256 * 256, 0);
  }
  return img;
}
