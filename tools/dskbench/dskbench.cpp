// dskbench IMAGE...: opens each DSK image through vennkit's disk-image backend (in the
// context's root), reads every file of every user area through the file interface, and prints
// the images, files, bytes and elapsed time of the whole run.
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <string>

#include "vennkit.h"

static long long g_files, g_bytes;

static int read_folder(fs_system *fs, const std::string &folder) {
  static char buf[65536];
  fs_info info;
  std::string pattern = folder.empty() ? "*.*" : folder + "/*.*";
  fs_find *find = fs->ops->find_first(fs, pattern.c_str(), &info);
  if (!find) return 0;
  do {
    std::string name = folder.empty() ? info.name : folder + "/" + info.name;
    if (info.attributes & FS_ATTR_FOLDER) {
      read_folder(fs, name);
      continue;
    }
    fs_file *f = fs->ops->open_file(fs, name.c_str(), FS_MODE_READ, nullptr);
    if (!f) return -1;
    size_t n;
    while ((n = f->ops->read(f, buf, sizeof buf)) > 0) g_bytes += (long long)n;
    f->ops->close(&f);
    g_files++;
  } while (fs_find_next(find, &info) == 0);
  fs_find_close(&find);
  return 0;
}

int main(int argc, char **argv) {
  fs_context *ctx = fs_open_context(nullptr);
  if (!ctx) {
    fprintf(stderr, "dskbench: no file-system context\n");
    return 1;
  }
  int images = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 1; i < argc; i++) {
    fs_system *fs = fs_dsk_ops.open(ctx, nullptr, argv[i], 0, nullptr);
    if (!fs || read_folder(fs, "") != 0) {
      fprintf(stderr, "dskbench: cannot read %s\n", argv[i]);
      return 1;
    }
    fs->ops->release(&fs);
    images++;
  }
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  printf("dskbench: %d images, %lld files, %lld bytes in %.3f s\n", images, g_files, g_bytes, s);
  fs_close_context(&ctx);
  return 0;
}
