// Fuzz target: an ARJ archive as vennkit reads a package: opened over a stream, listed, and
// every member read whole and once more after a seek back.
#include "arj_reader.h"
#include "core_test_stream.h"

static int discard(void*, const char*, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  stream_table t = mem_table();
  MemStream* s = new MemStream;
  s->data.assign((const char*)data, size);
  arj_archive* a = arj_open_stream(s, &t, discard, nullptr);
  if (!a) {
    delete s;
    return 0;
  }
  char names[64][FS_PATH_MAX];
  int count = 0;
  fs_info info;
  void* list = arj_find_table.first(a, "", &info);
  if (list) {
    do {
      snprintf(names[count], FS_PATH_MAX, "%s", info.name);
      count++;
    } while (count < 64 && arj_find_table.next(list, &info) == 0);
    arj_find_table.close(list);
  }
  char buffer[8192];
  for (int i = 0; i < count; i++) {
    arj_member* m = arj_member_open(a, names[i]);
    if (!m) continue;
    while (arj_member_read(m, buffer, sizeof buffer) > 0) {
    }
    if (arj_member_seek(m, 1, 0) == 0) arj_member_read(m, buffer, 16);
    arj_member_close(&m);
  }
  arj_close(&a);
  return 0;
}
