// Solvind32's zip reader: the central directory scan that lists an archive's members with the
// wanted extensions, and the extraction of one member (deflated through zlib, or stored) into
// a temporary file that the caller reads and removes.  Every offset and length comes from the
// archive and is checked against the bytes read.  Called by emulator_main's image placing.
#include <fcntl.h>
#include <zlib.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "media.h"
#include "solvind.h"

#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace solvind {

zip_member_list zip_info;

namespace {

uint32_t get16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t get32(const uint8_t* p) { return get16(p) | get16(p + 2) << 16; }

// The end record is 22 bytes and may follow a comment of up to 65535 bytes.
constexpr long long END_SEARCH = 65557;
// The largest member extracted: the largest file a reader takes (a VOC of 2^27 samples).
constexpr unsigned long long MAX_MEMBER = (1ull << 27) + (1ull << 20);
// The largest central directory read.
constexpr unsigned long long MAX_DIRECTORY = 16ull << 20;

long long file_size(FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  return std::ftell(f);
}

bool read_at(FILE* f, long long at, void* into, size_t n) {
  return std::fseek(f, static_cast<long>(at), SEEK_SET) == 0 && std::fread(into, 1, n, f) == n;
}

bool has_extension(const char* name, size_t length, const char* wanted) {
  if (length < 4) return false;
  const size_t n = std::strlen(wanted);
  for (size_t e = 0; e + 4 <= n; e += 4) {
    bool same = true;
    for (size_t k = 0; k < 4 && same; ++k)
      same = std::tolower(static_cast<unsigned char>(name[length - 4 + k])) ==
             std::tolower(static_cast<unsigned char>(wanted[e + k]));
    if (same) return true;
  }
  return false;
}

int scan(FILE* f, zip_member_list* list) {
  const long long size = file_size(f);
  if (size < 22) return ERR_ZIP_DIRECTORY;
  // The tail that can hold the end record, searched from its end down to its start.
  const long long tail = size < END_SEARCH ? size : END_SEARCH;
  uint8_t* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(tail)));
  if (!buffer) return ERR_MEMORY;
  if (!read_at(f, size - tail, buffer, static_cast<size_t>(tail))) {
    std::free(buffer);
    return ERR_ZIP_DIRECTORY;
  }
  long long found = -1;
  for (long long at = tail - 22; at >= 0; --at)
    if (get32(buffer + at) == 0x06054B50 && get16(buffer + at + 10) != 0) {
      found = at;
      break;
    }
  if (found < 0) {
    std::free(buffer);
    return ERR_ZIP_DIRECTORY;
  }
  const uint32_t count = get16(buffer + found + 10);
  const unsigned long long dir_size = get32(buffer + found + 12), dir_at = get32(buffer + found + 16);
  std::free(buffer);
  if (dir_size == 0 || dir_size > MAX_DIRECTORY || dir_at + dir_size > static_cast<unsigned long long>(size))
    return ERR_ZIP_DIRECTORY;
  uint8_t* dir = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(dir_size)));
  if (!dir) return ERR_MEMORY;
  if (!read_at(f, static_cast<long long>(dir_at), dir, static_cast<size_t>(dir_size))) {
    std::free(dir);
    return ERR_ZIP_DIRECTORY;
  }
  // Matching entries: name, zero byte, 4-byte offset; at most the directory's size again.
  char* members = static_cast<char*>(std::malloc(static_cast<size_t>(dir_size) + 5 * count));
  if (!members) {
    std::free(dir);
    return ERR_MEMORY;
  }
  size_t used = 0, at = 0;
  int found_count = 0, result = 0;
  for (uint32_t n = 0; n < count; ++n) {
    if (dir_size - at < 46 || get32(dir + at) != 0x02014B50) {
      result = ERR_ZIP_DIRECTORY;
      break;
    }
    const size_t name_length = get16(dir + at + 28);
    const size_t entry = 46 + name_length + get16(dir + at + 30) + get16(dir + at + 32);
    if (entry > dir_size - at) {
      result = ERR_ZIP_DIRECTORY;
      break;
    }
    const char* name = reinterpret_cast<const char*>(dir + at + 46);
    // Names of 260 bytes or more fit no path buffer: skipped.
    if (name_length < 260 && has_extension(name, name_length, list->extensions)) {
      std::memcpy(members + used, name, name_length);
      members[used + name_length] = 0;
      std::memcpy(members + used + name_length + 1, dir + at + 42, 4);
      used += name_length + 5;
      ++found_count;
    }
    at += entry;
  }
  std::free(dir);
  if (!result && !found_count) result = ERR_ZIP_NO_MEMBER;
  if (result) {
    std::free(members);
    return result;
  }
  list->members = members;
  list->count = found_count;
  return 0;
}

// Creates a new file exclusively under a unique name in folder ("" for the current folder);
// -1 when none could be made.
int create_unique(const char* folder, char* name) {
  static unsigned serial;
  const unsigned seed = static_cast<unsigned>(reinterpret_cast<uintptr_t>(&serial) >> 4) ^
                        static_cast<unsigned>(reinterpret_cast<uintptr_t>(name));
  for (int attempt = 0; attempt < 64; ++attempt) {
    const unsigned tag = (seed * 2654435761u + ++serial * 40503u) % 2176782336u;  // 36^6
    char letters[7];
    unsigned v = tag;
    for (int k = 5; k >= 0; --k, v /= 36) letters[k] = "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36];
    letters[6] = 0;
    std::snprintf(name, TEXT_SIZE, "%.247s%stm%s", folder, folder[0] ? "/" : "", letters);
#ifdef _WIN32
    const int fd = _open(name, _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, 0600);
#else
    const int fd = open(name, O_CREAT | O_EXCL | O_WRONLY | O_BINARY, 0600);
#endif
    if (fd >= 0) return fd;
  }
  return -1;
}

// The member's bytes at `data` (compressed `packed` bytes, 0: up to the archive's end) into out,
// stored or raw-deflated; false on any fault or past the largest member.
bool copy_member(FILE* in, FILE* out, int method, unsigned long long packed) {
  static uint8_t input[16384], output[16384];
  unsigned long long left = packed ? packed : ~0ull, written = 0;
  if (method == 0) {
    if (!packed) return false;
    while (left) {
      const size_t n = std::fread(input, 1, left < sizeof input ? static_cast<size_t>(left) : sizeof input, in);
      if (!n) return false;
      written += n;
      if (written > MAX_MEMBER || std::fwrite(input, 1, n, out) != n) return false;
      left -= n;
    }
    return true;
  }
  if (method != 8) return false;
  z_stream z;
  std::memset(&z, 0, sizeof z);
  if (inflateInit2(&z, -15) != Z_OK) return false;
  int r = Z_OK;
  bool ok = true;
  while (ok && r != Z_STREAM_END) {
    if (z.avail_in == 0) {
      const size_t n = std::fread(input, 1, left < sizeof input ? static_cast<size_t>(left) : sizeof input, in);
      if (!n) {
        ok = false;
        break;
      }
      left -= n;
      z.next_in = input;
      z.avail_in = static_cast<uInt>(n);
    }
    z.next_out = output;
    z.avail_out = sizeof output;
    r = inflate(&z, Z_NO_FLUSH);
    if (r != Z_OK && r != Z_STREAM_END) ok = false;
    const size_t made = sizeof output - z.avail_out;
    written += made;
    if (ok && (written > MAX_MEMBER || std::fwrite(output, 1, made, out) != made)) ok = false;
  }
  inflateEnd(&z);
  return ok;
}

}  // namespace

int zip_scan_directory(zip_member_list* list) {
  zip_free_list(list);
  FILE* f = std::fopen(list->path, "rb");
  if (!f) return ERR_FILE_OPEN;
  const int r = scan(f, list);
  std::fclose(f);
  return r;
}

int zip_extract_to_temp(const char* archive, char* temp_name, uint32_t local_header_offset) {
  temp_name[0] = 0;
  FILE* in = std::fopen(archive, "rb");
  if (!in) return ERR_ZIP_INFLATE;
  uint8_t header[30];
  if (!read_at(in, local_header_offset, header, 30) || get32(header) != 0x04034B50) {
    std::fclose(in);
    return ERR_ZIP_INFLATE;
  }
  const int method = static_cast<int>(get16(header + 8));
  // Sizes follow the data instead when bit 3 is set; the stream's own end then ends the copy.
  const unsigned long long packed = (get16(header + 6) & 8) ? 0 : get32(header + 18);
  const long long data = static_cast<long long>(local_header_offset) + 30 + get16(header + 26) + get16(header + 28);
  // The current folder first; the system's temporary folder when that is not writable.
  int fd = create_unique("", temp_name);
  if (fd < 0) {
    const char* system = std::getenv("TMP");
    if (!system) system = std::getenv("TEMP");
    if (!system) system = std::getenv("TMPDIR");
    if (system) fd = create_unique(system, temp_name);
  }
  if (fd < 0) {
    std::fclose(in);
    temp_name[0] = 0;
    return ERR_ZIP_INFLATE;
  }
#ifdef _WIN32
  FILE* out = _fdopen(fd, "wb");
  if (!out) _close(fd);
#else
  FILE* out = fdopen(fd, "wb");
  if (!out) close(fd);
#endif
  bool ok = out && std::fseek(in, static_cast<long>(data), SEEK_SET) == 0 && copy_member(in, out, method, packed);
  if (out && std::fclose(out) != 0) ok = false;
  std::fclose(in);
  if (!ok) {
    std::remove(temp_name);
    temp_name[0] = 0;
    return ERR_ZIP_INFLATE;
  }
  return 0;
}

void zip_free_list(zip_member_list* list) {
  std::free(list->members);
  list->members = nullptr;
  list->count = 0;
}

}  // namespace solvind
