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

// Sends standard output to nowhere, once: some readers print every message they give.
inline void quiet_stdout() {
  static bool done = false;
  if (!done && freopen("/dev/null", "w", stdout)) done = true;
}

}  // namespace fuzz
