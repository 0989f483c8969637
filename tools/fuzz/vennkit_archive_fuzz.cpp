// Fuzz targets of vennkit's backends over bytes in memory, one program per backend
// (VENNKIT_FUZZ_BACKEND names it, see CMakeLists.txt): a zip archive, an ARJ archive, a disk
// image, or a memory file system whose file is the input (as a resource archive's bytes are
// served), opened with the backend's open_buffer as the package reader opens an archive from
// memory, checked, listed with every sub-folder, every file read whole, then detached.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "vennkit.h"

namespace {

const std::string kBackend = VENNKIT_FUZZ_BACKEND;

const fs_system_ops* Ops() {
  if (kBackend == "zip") return &fs_zip_ops;
  if (kBackend == "arj") return &fs_arj_ops;
  if (kBackend == "dsk") return &fs_dsk_ops;
  return &fs_mem_ops;
}

void ReadAll(fs_system* fs, const std::string& folder, int depth) {
  std::vector<fs_info> entries;
  fs_info info;
  const std::string pattern = folder.empty() ? "*" : folder + fs->separator + "*";
  fs_find* find = fs->ops->find_first(fs, pattern.c_str(), &info);
  if (find) {
    do entries.push_back(info);
    while (entries.size() < 256 && find->ops->next(find, &info) == 0);
    find->ops->close(&find);
  }
  static char buffer[16384];
  for (const fs_info& e : entries) {
    const std::string name = folder.empty() ? e.name : folder + fs->separator + e.name;
    fs->ops->stat(fs, name.c_str(), nullptr);
    if (e.attributes & FS_ATTR_FOLDER) {
      if (depth < 4) ReadAll(fs, name, depth + 1);
      continue;
    }
    fs_file* f = fs->ops->open_file(fs, name.c_str(), FS_MODE_READ, nullptr);
    if (!f) continue;
    f->ops->length(f);
    while (f->ops->read(f, buffer, sizeof buffer) > 0) {
    }
    f->ops->seek(f, 0, 0);
    f->ops->read_line(f, buffer, 256);
    f->ops->close(&f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  void* bytes = malloc(size ? size : 1);
  memcpy(bytes, data, size);
  fs_system* fs = nullptr;
  if (kBackend == "mem") {
    // A memory file system holding the input as one file, read back through it.
    fs = fs_mem_ops.open(nullptr, nullptr, "", 0, nullptr);
    if (!fs) abort();
    fs_file* file = fs_mem_add_buffer(fs, "RESOURCE.ZIP", bytes, (int64_t)size);
    if (!file) {
      free(bytes);
    } else {
      file->ops->close(&file);
    }
  } else {
    fs = Ops()->open_buffer(nullptr, bytes, size);
    if (!fs) {
      free(bytes);
      return 0;
    }
  }
  fs->ops->check(fs);
  char volume[FS_PATH_MAX];
  fs->ops->volume_name(fs, volume, sizeof volume);
  int64_t total = 0, free_bytes = 0;
  fs->ops->free_space(fs, &total, &free_bytes);
  ReadAll(fs, "", 0);
  if (kBackend == "mem") {
    fs->ops->release(&fs);
  } else {
    free(fs->ops->detach(&fs));
  }
  return 0;
}
