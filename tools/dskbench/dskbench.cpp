// dskbench IMAGE...: opens each DSK image, reads every file on it through the CP/M layer's
// stream table, and prints the images, files, bytes and elapsed time of the whole run.
#include <stdio.h>
#include <stdlib.h>

#include <chrono>

#include "cpm_fs.h"

static void *f_open(void *, const void *name, int) { return fopen((const char *)name, "rb"); }
static unsigned long f_read(void *, void *h, void *b, unsigned long n) {
  return (unsigned long)fread(b, 1, n, (FILE *)h);
}
static int f_close(void *, void *h) { return fclose((FILE *)h); }

int main(int argc, char **argv) {
  stream_table st = {f_open, f_read, nullptr, nullptr, nullptr, f_close, nullptr, nullptr};
  static uint8_t buf[65536];
  long long files = 0, bytes = 0;
  int images = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 1; i < argc; i++) {
    cpm_directory *dir = cpm_open_stream(argv[i], &st, 0);
    if (!dir) {
      fprintf(stderr, "dskbench: cannot read %s\n", argv[i]);
      return 1;
    }
    images++;
    stream_table cs;
    cpm_stream_table(dir, &cs);
    cpm_find_state fs;
    fs_info info;
    for (int r = cpm_find_first(&fs, dir, &info); r == 0; r = cpm_find_next(&fs, &info)) {
      void *h = cs.open(cs.opaque, info.name, 1);
      if (!h) continue;
      unsigned long n;
      while ((n = cs.read(cs.opaque, h, buf, sizeof buf)) > 0) bytes += n;
      cs.close(cs.opaque, h);
      files++;
    }
    cpm_close(&dir);
  }
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  printf("dskbench: %d images, %lld files, %lld bytes in %.3f s\n", images, files, bytes, s);
  return 0;
}
