// The full drive of a test entry run through tools/full-drive.sh: a small tmpfs named by
// TARNBOX_FULL_DRIVE, which the test fills itself once its own files are there.  For the
// Windows test programs only (Wine reaches the drive as Z:).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The drive's folder in its Windows form, or "" when the entry mounted none.
inline std::string full_drive_folder() {
  const char* unix_path = std::getenv("TARNBOX_FULL_DRIVE");
  if (!unix_path || !*unix_path) return "";
  std::string path = std::string("Z:") + unix_path;
  for (char& ch : path)
    if (ch == '/') ch = '\\';
  return path;
}

// Fills the drive of the folder (any small drive a test has): a file "fill" grown until the
// drive takes no byte more.
inline void fill_drive(const std::string& folder) {
  HANDLE h = ::CreateFileA((folder + "\\fill").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  const std::string block(4096, 'f');
  for (DWORD size = 4096; size > 0; size /= 2) {
    DWORD written = 0;
    while (::WriteFile(h, block.data(), size, &written, nullptr) && written == size) {
    }
  }
  ::CloseHandle(h);
}
