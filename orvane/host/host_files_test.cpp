// The host's files and ROM resources: resources named in angle brackets, whole and split ROM
// images (stand-ins with known bytes, and the real 6128 image when the test data is there),
// whole-file loads, and saves and fresh files that replace a file only once it is written
// whole (a read-only file, one held open by another program, a full drive).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "full_drive.h"
#include "host_internal.h"
#include "host_test_util.h"
#include "orvane_host.h"

namespace {

std::string TempDir(const char* name) {
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  std::string dir = std::string(base) + name;
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

std::string ReadBytes(const std::string& path) {
  std::string s;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return "<missing>";
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

int FilesIn(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  int n = 0;
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) n++;
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return n;
}

const uint8_t* Resource(const char* name, DWORD* size) {
  HRSRC r = FindResourceA(nullptr, name, "ROM");
  *size = r ? SizeofResource(nullptr, r) : 0;
  return r ? (const uint8_t*)LockResource(LoadResource(nullptr, r)) : nullptr;
}

class HostFiles : public ::testing::Test {
 protected:
  void SetUp() override { HostSelectRomSet(HOST_ROMSET_NONE); }
  void TearDown() override { HostSelectRomSet(HOST_ROMSET_NONE); }
};

TEST_F(HostFiles, ResourceNameInBrackets) {
  char name[32];
  struct Case {
    const char* path;
    int ok;
    const char* name;
  } cases[] = {{"<cpc6128.rom>", 1, "CPC6128.ROM"}, {"<a>", 1, "A"},     {"<>", 0, ""},
               {"cpc6128.rom", 0, ""},              {"<x.rom", 0, ""}, {"x.rom>", 0, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParseResourceName(c.path, name, sizeof name), c.ok) << c.path;
    if (c.ok) {
      EXPECT_STREQ(name, c.name);
    }
  }
  EXPECT_EQ(ParseResourceName("<abcdefgh.rom>", name, 8), 0);  // would not fit
}

// Set 0 serves the resource named by the stem, whole and in place.
TEST_F(HostFiles, WholeResourceNotCopied) {
  REQUIRE_REAL_ROMS();
  DWORD size;
  const uint8_t* rom = Resource("CPC6128", &size);
  uint8_t* data = nullptr;
  uint32_t length = 0;
  int owned = 7;
  ASSERT_EQ(HostLoadFile("<cpc6128.rom>", &data, &length, &owned), 1);
  EXPECT_EQ(data, rom);
  EXPECT_EQ(length, size);
  EXPECT_EQ(length, 0x8000u);
  EXPECT_EQ(owned, 0);
  // Set 5 names the resource "cpc6128" whatever the stem; "os" is its first half.
  HostSelectRomSet(HOST_ROMSET_CPC6128);
  ASSERT_EQ(HostLoadFile("<os.rom>", &data, &length, &owned), 1);
  EXPECT_EQ(data, rom);
  EXPECT_EQ(length, 0x4000u);
}

TEST_F(HostFiles, RomHalvesOfStandIns) {
  struct Case {
    int set;
    const char* name;
    int ok;
    uint32_t length;
    char first, last;
  } cases[] = {
      {HOST_ROMSET_CPCPLUS, "os.rom", 1, 0x4000, 'A', 'A'},
      {HOST_ROMSET_CPCPLUS, "BASIC.ROM", 1, 0x4000, 'B', 'B'},  // any case
      {HOST_ROMSET_CPCPLUS, "system.rom", 1, 0x8000, 'A', 'B'},
      {HOST_ROMSET_NONE, "cpcplus.rom", 1, 0x8000, 'A', 'B'},
      // An image under 32 KB has no BASIC half; "os" takes what there is, at most 16 KB.
      {HOST_ROMSET_KCC, "basic.rom", 0, 0, 0, 0},
      {HOST_ROMSET_KCC, "os.rom", 1, 100, 'K', 'K'},
      {HOST_ROMSET_NONE, "missing.rom", 0, 0, 0, 0},
      {HOST_ROMSET_NONE, "cpcplus.cpr", 0, 0, 0, 0},  // no resource of type CPR
      {HOST_ROMSET_NONE, "noextension", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    HostSelectRomSet(c.set);
    uint8_t* data = (uint8_t*)1;
    uint32_t length = 99;
    uint8_t* got = HostLoadRomResource(c.name, &data, &length);
    EXPECT_EQ(got != nullptr, c.ok != 0) << c.name;
    EXPECT_EQ(got, data) << c.name;
    EXPECT_EQ(length, c.length) << c.name;
    if (got && c.ok) {
      EXPECT_EQ((char)got[0], c.first) << c.name;
      EXPECT_EQ((char)got[length - 1], c.last) << c.name;
    }
  }
}

TEST_F(HostFiles, LoadWholeFiles) {
  const std::string dir = TempDir("orvane_files");
  WriteBytes(dir + "\\three.bin", "abc");
  WriteBytes(dir + "\\empty.bin", "");
  uint8_t* data = nullptr;
  uint32_t length = 0;
  int owned = 0;
  ASSERT_EQ(HostLoadFile((dir + "\\three.bin").c_str(), &data, &length, &owned), 1);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(std::string((char*)data, length), "abc");
  FreeIfNotNull(data);
  FreeIfNotNull(nullptr);
  const std::string empty = dir + "\\empty.bin", missing = dir + "\\missing.bin";
  for (const char* path : {empty.c_str(), missing.c_str(), "", (const char*)nullptr}) {
    data = (uint8_t*)1;
    length = 5;
    EXPECT_EQ(HostLoadFile(path, &data, &length, nullptr), 0) << (path ? path : "(null)");
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0u);
  }
  // Handles: exact reads, lengths, and null handles.
  HostFile f = HostOpenFile((dir + "\\three.bin").c_str(), HOST_FILE_READ);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(HostFileLength(f), 3u);
  char buf[4] = {};
  EXPECT_EQ(HostReadFile(f, buf, 2), 1);
  EXPECT_EQ(HostReadFile(f, buf, 2), 0);  // one byte left
  EXPECT_EQ(HostCloseFile(f), 1);
  EXPECT_EQ(HostCloseFile(nullptr), 0);
  EXPECT_EQ(HostFileLength(nullptr), 0u);
  EXPECT_EQ(HostReadFile(nullptr, buf, 1), 0);
}

// Whole-file loads stop at 16 MB, more than any medium holds: a larger file is not read, and
// the refusal names it until the next load.
TEST_F(HostFiles, LoadsLargerThanAnyMediumAreRefused) {
  const std::string dir = TempDir("orvane_files_big");
  const struct {
    const char* name;
    long long bytes;
    int loads;
  } cases[] = {{"limit.bin", HOST_LOAD_LIMIT, 1},
               {"over.bin", HOST_LOAD_LIMIT + 1, 0},
               {"huge.bin", 5LL << 30, 0}};  // past 32 bits
  for (const auto& c : cases) {
    const std::string path = dir + "\\" + c.name;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << c.name;
    LARGE_INTEGER at;
    at.QuadPart = c.bytes;
    SetFilePointerEx(f, at, nullptr, FILE_BEGIN);
    ASSERT_TRUE(SetEndOfFile(f)) << c.name;
    CloseHandle(f);
    uint8_t* data = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(HostLoadFile(path.c_str(), &data, &length, nullptr), c.loads) << c.name;
    EXPECT_EQ(length, c.loads ? (uint32_t)c.bytes : 0u) << c.name;
    if (c.loads) {
      EXPECT_EQ(HostLoadRefusedForSize(), nullptr) << c.name;
    } else {
      ASSERT_NE(HostLoadRefusedForSize(), nullptr) << c.name;
      EXPECT_EQ(path, HostLoadRefusedForSize()) << c.name;
    }
    FreeIfNotNull(data);
    DeleteFileA(path.c_str());
  }
  EXPECT_EQ(HostLoadFile((dir + "\\missing.bin").c_str(), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(HostLoadRefusedForSize(), nullptr);
}

TEST_F(HostFiles, SaveReplacesOnlyWhenWhole) {
  const std::string dir = TempDir("orvane_save");
  const std::string target = dir + "\\disc.dsk";
  DeleteFileA(target.c_str());
  // Nothing to write creates nothing.
  EXPECT_EQ(HostSaveFile(target.c_str(), "x", 0), 0);
  EXPECT_EQ(GetFileAttributesA(target.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(HostSaveFile(target.c_str(), nullptr, 3), 0);
  EXPECT_EQ(HostSaveFile("", "x", 1), 0);
  // A new file, then a replacement.
  ASSERT_EQ(HostSaveFile(target.c_str(), "first", 5), 1);
  EXPECT_EQ(ReadBytes(target), "first");
  ASSERT_EQ(HostSaveFile(target.c_str(), "second!", 7), 1);
  EXPECT_EQ(ReadBytes(target), "second!");
  EXPECT_EQ(FilesIn(dir), 1);  // no temporary file left beside it
  // A target that cannot be replaced (held open by another user) keeps its bytes, and the
  // answer is 0.
  HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(HostSaveFile(target.c_str(), "third", 5), 0);
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(target), "second!");
  EXPECT_EQ(FilesIn(dir), 1);
  // A folder that does not exist.
  EXPECT_EQ(HostSaveFile((dir + "\\none\\x.dsk").c_str(), "x", 1), 0);
  DeleteFileA(target.c_str());
}

// A file opened fresh takes its path's place only when closed whole: a new file, a
// replacement, a discarded one; a read-only path is not opened; a path held open by another
// program (without delete sharing) keeps its bytes.  No scratch file stays behind.  Each
// failure leaves its reason (HostFileError, in words FileErrorText) for the user's box.
TEST_F(HostFiles, FreshFilesReplaceOnlyWhenWhole) {
  const std::string dir = TempDir("orvane_fresh");
  const std::string target = dir + "\\take.wav";
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(target.c_str());
  auto write_fresh = [&](const std::string& bytes) {
    HostFile f = HostOpenFile(target.c_str(), HOST_FILE_REPLACE);
    if (!f) return -1;
    EXPECT_EQ(HostWriteFile(f, bytes.data(), (uint32_t)bytes.size()), 1);
    return HostCloseFile(f);
  };
  EXPECT_EQ(write_fresh("first"), 1);
  EXPECT_EQ(ReadBytes(target), "first");
  EXPECT_EQ(write_fresh("second!"), 1);
  EXPECT_EQ(ReadBytes(target), "second!");
  HostFile dropped = HostOpenFile(target.c_str(), HOST_FILE_REPLACE);
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(FilesIn(dir), 2);  // the fresh file lies beside the target
  HostWriteFile(dropped, "x", 1);
  EXPECT_EQ(HostDiscardFile(dropped), 1);
  EXPECT_EQ(ReadBytes(target), "second!");
  EXPECT_EQ(FilesIn(dir), 1);

  EXPECT_EQ(HostFileError(), 0u);

  // Each refusal leaves the system's reason for the user's box.
  char reason[256];
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(write_fresh("third"), -1);
  EXPECT_EQ(HostFileError(), (DWORD)ERROR_ACCESS_DENIED);
  HostClearFileError();
  EXPECT_EQ(HostSaveFile(target.c_str(), "third", 5), 0);
  EXPECT_EQ(HostFileError(), (DWORD)ERROR_ACCESS_DENIED);
  FileErrorText(reason, sizeof reason);
  EXPECT_STREQ(reason, "Access denied.");
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(target), "second!");

  HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(write_fresh("fourth"), 0);
  CloseHandle(held);
  EXPECT_NE(HostFileError(), 0u);
  FileErrorText(reason, sizeof reason);
  EXPECT_STRNE(reason, "It could not be written.");
  HostClearFileError();
  FileErrorText(reason, sizeof reason);
  EXPECT_STREQ(reason, "It could not be written.");
  EXPECT_EQ(ReadBytes(target), "second!");
  EXPECT_EQ(FilesIn(dir), 1);
  EXPECT_EQ(HostOpenFile((dir + "\\none\\x.wav").c_str(), HOST_FILE_REPLACE), nullptr);
  DeleteFileA(target.c_str());
}

// On a full drive (its own entry, through tools/full-drive.sh) a fresh file and a save fail
// with the drive's reason, and the older file stays whole.
TEST_F(HostFiles, FullDriveKeepsTheOlderFile) {
  const std::string dir = full_drive_folder();
  if (dir.empty()) GTEST_SKIP() << "no full drive (run through tools/full-drive.sh)";
  const std::string target = dir + "\\older.wav";
  const std::string older(20000, 'o');
  WriteBytes(target, older);
  fill_drive(dir);
  const std::string bytes(30000, 'n');
  HostFile f = HostOpenFile(target.c_str(), HOST_FILE_REPLACE);
  ASSERT_NE(f, nullptr);
  HostWriteFile(f, bytes.data(), (uint32_t)bytes.size());
  EXPECT_EQ(HostCloseFile(f), 0);
  EXPECT_EQ(HostFileError(), (DWORD)ERROR_DISK_FULL);
  EXPECT_EQ(ReadBytes(target), older);
  EXPECT_EQ(HostSaveFile(target.c_str(), bytes.data(), (uint32_t)bytes.size()), 0);
  EXPECT_EQ(HostFileError(), (DWORD)ERROR_DISK_FULL);
  EXPECT_EQ(ReadBytes(target), older);
  EXPECT_EQ(FilesIn(dir), 2);  // the older file and the filler
  DeleteFileA((dir + "\\fill").c_str());
  DeleteFileA(target.c_str());
}

}  // namespace
