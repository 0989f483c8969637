// The two stream-table routines dbkit takes from vennkit, for the native (sanitizer) build of
// the engine's tests only, where vennkit's Windows-bound stream code is not built: the C library
// instance over fopen and fs_stream_length by tell and seek.
#include <stdio.h>

#include "vennkit.h"

namespace {

void* native_open(void*, const void* name, int mode) {
  const char* how = (mode & 3) == FS_MODE_READ ? "rb"
                    : (mode & FS_MODE_EXISTING) ? "r+b"
                    : (mode & FS_MODE_CREATE)   ? "wb"
                                                : nullptr;
  return how ? fopen((const char*)name, how) : nullptr;
}

unsigned long native_read(void*, void* s, void* buf, unsigned long n) {
  return (unsigned long)fread(buf, 1, n, (FILE*)s);
}

unsigned long native_write(void*, void* s, const void* buf, unsigned long n) {
  return (unsigned long)fwrite(buf, 1, n, (FILE*)s);
}

uint64_t native_tell(void*, void* s) {
  return (uint64_t)ftello((FILE*)s);
}

long native_seek(void*, void* s, uint64_t offset, int origin) {
  if (origin < 0 || origin > 2) return -1;
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  return fseeko((FILE*)s, (off_t)(int64_t)offset, whence) == 0 ? 0 : -1;
}

int native_close(void*, void* s) {
  const int flushed = fflush((FILE*)s);
  const int closed = fclose((FILE*)s);
  return flushed != 0 || closed != 0 ? EOF : 0;
}

int native_error(void*, void* s) {
  return ferror((FILE*)s);
}

}  // namespace

void fs_fill_stdio_table(stream_table* t) {
  *t = stream_table{native_open, native_read,  native_write, native_tell,
                    native_seek, native_close, native_error, nullptr};
}

int64_t fs_stream_length(void* handle, const stream_table* t) {
  const uint64_t pos = t->tell(t->opaque, handle);
  if (t->seek(t->opaque, handle, 0, 2) != 0) return -1;
  const int64_t length = (int64_t)t->tell(t->opaque, handle);
  t->seek(t->opaque, handle, pos, 0);
  return length;
}
