// The Windows side of Solvind32's host seam: program resources (the ROM images of type "ROM")
// are found in the program's own module; a disc written back goes into a fresh file of a unique
// name beside its image, which then replaces the image whole, and a read-only image is never
// replaced (its disc is write-protected in the drive); a file's stamp (size, write time, file
// index) tells whether another program changed it since the disc was read.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "solvind.h"

namespace solvind {

namespace {

// The system's words for an error code, without the line end.
void error_text(DWORD code, char* out, size_t size) {
  if (!size) return;
  out[0] = 0;
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, out,
                                 static_cast<DWORD>(size), nullptr);
  if (!n) std::snprintf(out, size, "Error %lu.", static_cast<unsigned long>(code));
  for (size_t len = std::strlen(out); len && (out[len - 1] == '\r' || out[len - 1] == '\n' || out[len - 1] == ' ');)
    out[--len] = 0;
}

}  // namespace

const uint8_t* host_find_resource(const char* name, const char* type, size_t* size) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, name, type);
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  if (!loaded) return nullptr;
  const void* bytes = LockResource(loaded);
  if (!bytes) return nullptr;
  *size = SizeofResource(module, found);
  return static_cast<const uint8_t*>(bytes);
}

bool host_file_read_only(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool host_file_stamp(const char* path, host_stamp* stamp) {
  // No access asked: another program's sharing does not refuse the open.
  HANDLE f = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  BY_HANDLE_FILE_INFORMATION i;
  WIN32_FILE_ATTRIBUTE_DATA a;
  bool ok = false;
  if (f != INVALID_HANDLE_VALUE && GetFileInformationByHandle(f, &i)) {
    stamp->size = static_cast<uint64_t>(i.nFileSizeHigh) << 32 | i.nFileSizeLow;
    stamp->written = static_cast<uint64_t>(i.ftLastWriteTime.dwHighDateTime) << 32 | i.ftLastWriteTime.dwLowDateTime;
    stamp->identity = (static_cast<uint64_t>(i.nFileIndexHigh) << 32 | i.nFileIndexLow) ^
                      static_cast<uint64_t>(i.dwVolumeSerialNumber) << 40;
    ok = true;
  } else if (GetFileAttributesExA(path, GetFileExInfoStandard, &a)) {
    stamp->size = static_cast<uint64_t>(a.nFileSizeHigh) << 32 | a.nFileSizeLow;
    stamp->written = static_cast<uint64_t>(a.ftLastWriteTime.dwHighDateTime) << 32 | a.ftLastWriteTime.dwLowDateTime;
    stamp->identity = 0;
    ok = true;
  }
  if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  return ok;
}

bool host_write_file(const char* path, const void* bytes, size_t size, char* reason, size_t reason_size) {
  // Replacing would take the attribute away with the file (MoveFileEx replaces read-only files
  // under Wine): a read-only file is refused first.
  if (host_file_read_only(path)) {
    std::snprintf(reason, reason_size, "The file is read-only.");
    return false;
  }
  char folder[MAX_PATH], scratch[MAX_PATH];
  const char* cut = nullptr;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') cut = p + 1;
  if (!cut) std::snprintf(folder, sizeof folder, ".");
  else std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(cut - path), path);
  // A fresh name that no file has (GetTempFileName makes the file empty).
  if (!GetTempFileNameA(folder, "dsk", 0, scratch)) {
    error_text(GetLastError(), reason, reason_size);
    return false;
  }
  HANDLE f = CreateFileA(scratch, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD error = 0;
  if (f == INVALID_HANDLE_VALUE) {
    error = GetLastError();
  } else {
    const char* at = static_cast<const char*>(bytes);
    for (size_t left = size; left && !error;) {
      const DWORD piece = left > (1u << 20) ? (1u << 20) : static_cast<DWORD>(left);
      DWORD written = 0;
      if (!WriteFile(f, at, piece, &written, nullptr)) error = GetLastError();
      else if (written != piece) error = ERROR_DISK_FULL;  // a short write
      at += written;
      left -= written;
    }
    if (!error && !FlushFileBuffers(f)) error = GetLastError();
    if (!CloseHandle(f) && !error) error = GetLastError();
  }
  if (!error && !MoveFileExA(scratch, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) error = GetLastError();
  if (error) {
    DeleteFileA(scratch);
    error_text(error, reason, reason_size);
    return false;
  }
  return true;
}

}  // namespace solvind
