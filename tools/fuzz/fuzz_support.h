// Shared pieces of the fuzz targets: the input as a file of a temporary folder (for readers
// that take a path), and a quiet standard output for modules that print their messages.
// Each target is one libFuzzer program; see CMakeLists.txt beside this file.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace fuzz {

// A folder of this process under the system's temporary folder, made on first use.
inline const std::string& scratch_folder() {
  static std::string folder = [] {
    char name[] = "/tmp/tarnbox-fuzz.XXXXXX";
    const char* made = mkdtemp(name);
    if (!made) abort();
    return std::string(made);
  }();
  return folder;
}

// Writes the input as `name` in the scratch folder and returns its path.
inline std::string write_input(const char* name, const uint8_t* data, size_t size) {
  std::string path = scratch_folder() + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size && fwrite(data, 1, size, f) != size) abort();
  fclose(f);
  return path;
}

// The input of the dBase targets: its first two bytes give the table's length, the table
// comes next and its memo file is the rest.  False when there are not two bytes.
inline bool split_table_and_memo(const uint8_t* data, size_t size, const uint8_t** table,
                                 size_t* table_size, const uint8_t** memo, size_t* memo_size) {
  if (size < 2) return false;
  size_t length = (size_t)(data[0] | data[1] << 8);
  data += 2;
  size -= 2;
  if (length > size) length = size;
  *table = data;
  *table_size = length;
  *memo = data + length;
  *memo_size = size - length;
  return true;
}

// Sends standard output to nowhere, once: some readers print every message they give.
inline void quiet_stdout() {
  static bool done = false;
  if (!done && freopen("/dev/null", "w", stdout)) done = true;
}

}  // namespace fuzz
