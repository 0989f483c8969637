// Fuzz target: a DSK or extended DSK image as a user's disc reaches vennkit: parsed from
// memory, its CP/M directory walked, every file read through the file system's stream table,
// the integrity check and the information report made, and the image written out again.
#include <stdlib.h>
#include <string.h>

#include "core_test_stream.h"
#include "cpm_fs.h"

static int discard(void*, const char*, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 21)) return 0;
  uint8_t* bytes = (uint8_t*)malloc(size ? size : 1);
  memcpy(bytes, data, size);
  cpm_directory* dir = cpm_open_buffer(bytes, (int)size, 0);
  if (!dir) {
    free(bytes);
    return 0;
  }
  stream_table files;
  cpm_stream_table(dir, &files);
  cpm_find_state state;
  fs_info info;
  uint8_t buffer[4096];
  for (int more = cpm_find_first(&state, dir, &info); more == 0; more = cpm_find_next(&state, &info)) {
    void* h = files.open(files.opaque, info.name, FS_MODE_READ);
    if (!h) continue;
    while (files.read(files.opaque, h, buffer, sizeof buffer) > 0) {
    }
    files.seek(files.opaque, h, 0, 0);
    files.read(files.opaque, h, buffer, 1);
    files.close(files.opaque, h);
  }
  int64_t capacity = 0;
  cpm_free_space(dir, &capacity);
  char text[64];
  cpm_integrity_text(cpm_check_integrity(dir), text);
  cpm_print_info(dir, "A:", discard, nullptr);
  stream_table out = mem_table();
  MemStream* copy = new MemStream;
  dsk_write_stream(dir->image, copy, &out);
  delete copy;
  free(cpm_close_detach(&dir));
  return 0;
}
