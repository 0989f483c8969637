// Test helper: named byte buffers behind a stream_table, so tests of the dBase engine and of the
// game database can hand crafted tables to the engine and look at the bytes it wrote.  Header
// only; used by dbkit_test.cpp and the frontend's game-database tests and benchmark.
#pragma once

#include <stdint.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "vennkit.h"

namespace memstream {

struct File {
  std::vector<uint8_t> data;
  int64_t fake_length = -1;   // when >= 0, the length that seeking to the end reports
};

struct Stream {
  File* file;
  int64_t pos;
};

struct Store {
  std::map<std::string, File> files;
  int open_streams = 0;
  bool fail_close = false;   // close answers -1, as fclose does when its last flush fails
};

inline void* open(void* opaque, const void* name, int) {
  Store* st = (Store*)opaque;
  auto it = st->files.find((const char*)name);
  if (it == st->files.end()) return nullptr;
  st->open_streams++;
  return new Stream{&it->second, 0};
}

inline unsigned long read(void*, void* s, void* buf, unsigned long size) {
  Stream* m = (Stream*)s;
  int64_t n = (int64_t)m->file->data.size() - m->pos;
  if (n <= 0) return 0;
  if ((uint64_t)n > size) n = size;
  memcpy(buf, m->file->data.data() + m->pos, (size_t)n);
  m->pos += n;
  return (unsigned long)n;
}

inline unsigned long write(void*, void* s, const void* buf, unsigned long size) {
  Stream* m = (Stream*)s;
  if (m->file->data.size() < (size_t)(m->pos + size)) m->file->data.resize((size_t)(m->pos + size));
  memcpy(m->file->data.data() + m->pos, buf, size);
  m->pos += size;
  return size;
}

inline uint64_t tell(void*, void* s) {
  return (uint64_t)((Stream*)s)->pos;
}

inline long seek(void*, void* s, uint64_t uoffset, int origin) {
  const int64_t offset = (int64_t)uoffset;
  Stream* m = (Stream*)s;
  int64_t size = m->file->fake_length >= 0 ? m->file->fake_length : (int64_t)m->file->data.size();
  int64_t base = origin == 0 ? 0 : origin == 1 ? m->pos : size;
  if (origin < 0 || origin > 2 || base + offset < 0) return -1;
  m->pos = base + offset;
  return 0;
}

inline int close(void* opaque, void* s) {
  ((Store*)opaque)->open_streams--;
  delete (Stream*)s;
  return ((Store*)opaque)->fail_close ? -1 : 0;
}

inline int error(void*, void*) {
  return 0;
}

inline stream_table table(Store* store) {
  stream_table t;
  memset(&t, 0, sizeof t);
  t.open = memstream::open;
  t.read = memstream::read;
  t.write = memstream::write;
  t.tell = memstream::tell;
  t.seek = memstream::seek;
  t.close = memstream::close;
  t.error = memstream::error;
  t.opaque = store;
  return t;
}

}  // namespace memstream
