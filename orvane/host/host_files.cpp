// Files and ROM resources of the Orvane Windows host: the core's file functions over the C
// library's streams, whole-file loads, saves and fresh files that replace a file only once
// written whole (under a unique name beside it, then moved into its place), and the ROM images
// that the program carries as resources of type "ROM" (named "AMSDOS", "CPC464", ...).
// Called by the core (orvane_host.h) and by the host's own modules.
#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_internal.h"
#include "orvane_host.h"

namespace {

// Resource names of the ROM sets 2-7 (sets 0 and 1 use the requested stem).
const char* const kRomSetNames[8] = {nullptr,   nullptr,   "amsdos",  "cpc464",
                                     "cpc664",  "cpc6128", "cpcplus", "kcc"};
int g_rom_set = HOST_ROMSET_NONE;

enum { ROM_HALF = 0x4000, ROM_WHOLE = 0x8000 };

// The whole-file read serves discs, tapes, snapshots, cartridges, ROMs and the cheat database;
// the largest, an extended disc image of 84 tracks on two sides, is under 11 MB.
const long long kLoadLimit = HOST_LOAD_LIMIT;

// The file that HostLoadFile last refused for its size ("" after any other load).
char g_too_large[MAX_PATH];

// The system's error code of the last save or fresh file that failed (0: none since the last
// clear).
DWORD g_file_error;

// Notes why the call just made failed: the system's code, or the C library's errno in its
// terms when the system left none.
void NoteFailure(void) {
  DWORD code = GetLastError();
  if (!code) code = errno == ENOSPC ? ERROR_DISK_FULL : errno == EACCES ? ERROR_ACCESS_DENIED
                                                                         : ERROR_WRITE_FAULT;
  g_file_error = code;
}

// Files opened with HOST_FILE_REPLACE: the fresh file and the path it is to replace.  A
// recording and a save at once are the most the core holds open.
struct FreshFile {
  FILE* file;
  char scratch[MAX_PATH];
  char target[MAX_PATH];
};
enum { FRESH_FILES = 4 };
FreshFile g_fresh[FRESH_FILES];

FreshFile* FreshFileOf(HostFile file) {
  for (FreshFile& f : g_fresh)
    if (file && f.file == file) return &f;
  return nullptr;
}

HostFile OpenFresh(const char* path) {
  FreshFile* slot = nullptr;
  for (FreshFile& f : g_fresh)
    if (!f.file && !slot) slot = &f;
  if (!slot || strlen(path) >= sizeof slot->target) return nullptr;
  char scratch[MAX_PATH];
  if (!MakeScratchBeside(path, scratch)) return nullptr;
  FILE* file = fopen(scratch, "wb");
  if (!file) {
    NoteFailure();
    DeleteFileA(scratch);
    return nullptr;
  }
  slot->file = file;
  strcpy(slot->scratch, scratch);
  strcpy(slot->target, path);
  return file;
}

}  // namespace

const char* HostLoadRefusedForSize(void) { return g_too_large[0] ? g_too_large : nullptr; }

DWORD HostFileError(void) { return g_file_error; }
void HostClearFileError(void) { g_file_error = 0; }

void FileErrorText(char* out, size_t size) {
  out[0] = 0;
  if (g_file_error && FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, g_file_error, 0, out, (DWORD)size, nullptr)) {
    size_t n = strlen(out);
    while (n && (out[n - 1] == '\r' || out[n - 1] == '\n' || out[n - 1] == ' ')) out[--n] = 0;
  }
  if (!out[0] && g_file_error)
    snprintf(out, size, "Error %lu.", (unsigned long)g_file_error);
  else if (!out[0])
    snprintf(out, size, "It could not be written.");
}

// A read-only path is refused here: Wine's move would replace it (Windows' refuses).
int MakeScratchBeside(const char* path, char* scratch) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    g_file_error = ERROR_ACCESS_DENIED;
    return 0;
  }
  SetLastError(0);  // a missing path left its code: the calls below note their own
  char folder[MAX_PATH];
  const char* slash = strrchr(path, '\\');
  const char* fwd = strrchr(path, '/');
  if (fwd && (!slash || fwd > slash)) slash = fwd;
  if (slash) {
    const size_t n = (size_t)(slash - path) + 1;
    if (n >= sizeof folder) {
      g_file_error = ERROR_FILENAME_EXCED_RANGE;
      return 0;
    }
    memcpy(folder, path, n);
    folder[n] = 0;
  } else {
    strcpy(folder, ".");
  }
  if (GetTempFileNameA(folder, "orv", 0, scratch)) return 1;
  NoteFailure();
  return 0;
}

int ReplaceWithScratch(const char* scratch, const char* target, int ok) {
  if (ok) {
    ok = MoveFileExA(scratch, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) NoteFailure();
  }
  if (!ok) DeleteFileA(scratch);
  return ok;
}

int ParseResourceName(const char* path, char* name, int size) {
  if (!path) return 0;
  const size_t n = strlen(path);
  if (n < 3 || path[0] != '<' || path[n - 1] != '>') return 0;
  if (!name) return 1;
  if (size <= 0 || n - 2 >= (size_t)size) return 0;
  for (size_t i = 1; i + 1 < n; i++) name[i - 1] = (char)toupper((unsigned char)path[i]);
  name[n - 2] = 0;
  return 1;
}

int HostLoadFile(const char* path, uint8_t** data, uint32_t* length, int* owned) {
  if (data) *data = nullptr;
  if (length) *length = 0;
  if (owned) *owned = 0;
  g_too_large[0] = 0;
  if (!path || !*path || !data || !length) return 0;
  char resource[MAX_PATH];
  if (ParseResourceName(path, resource, sizeof resource))
    return HostLoadRomResource(resource, data, length) != nullptr;
  FILE* f = fopen(path, "rb");
  if (!f) return 0;
  uint8_t* buffer = nullptr;
  long long size = -1;
  if (_fseeki64(f, 0, SEEK_END) == 0) size = _ftelli64(f);
  if (size > kLoadLimit) {
    snprintf(g_too_large, sizeof g_too_large, "%s", path);
    size = -1;
  }
  if (size > 0 && fseek(f, 0, SEEK_SET) == 0) {
    buffer = (uint8_t*)malloc((size_t)size);
    if (buffer && fread(buffer, 1, (size_t)size, f) != (size_t)size) {
      free(buffer);
      buffer = nullptr;
    }
  }
  fclose(f);
  if (!buffer) return 0;
  *data = buffer;
  *length = (uint32_t)size;
  if (owned) *owned = 1;
  return 1;
}

HostFile HostOpenFile(const char* path, int mode) {
  if (!path || !*path) return nullptr;
  if (mode == HOST_FILE_REPLACE) {
    g_file_error = 0;
    return OpenFresh(path);
  }
  return fopen(path, mode == HOST_FILE_READ ? "rb" : "wb");
}

// A fresh file is put in place only when no write failed (the stream's error flag), and its
// last bytes and the close went through.
int HostCloseFile(HostFile file) {
  if (!file) return 0;
  FILE* f = (FILE*)file;
  FreshFile* fresh = FreshFileOf(file);
  if (!fresh) return fclose(f) == 0;
  int ok = !ferror(f);
  if (ok && fflush(f) != 0) ok = 0, NoteFailure();
  if (fclose(f) != 0 && ok) ok = 0, NoteFailure();
  fresh->file = nullptr;
  return ReplaceWithScratch(fresh->scratch, fresh->target, ok);
}

int HostDiscardFile(HostFile file) {
  FreshFile* fresh = FreshFileOf(file);
  if (!fresh) return HostCloseFile(file);
  fclose((FILE*)file);
  fresh->file = nullptr;
  DeleteFileA(fresh->scratch);
  return 1;
}

uint32_t HostFileLength(HostFile file) {
  if (!file) return 0;
  FILE* f = (FILE*)file;
  const long at = ftell(f);
  if (at < 0 || fseek(f, 0, SEEK_END) != 0) return 0;
  const long end = ftell(f);
  fseek(f, at, SEEK_SET);
  return end < 0 ? 0 : (uint32_t)end;
}

int HostReadFile(HostFile file, void* buffer, uint32_t n) {
  if (!file || !buffer) return 0;
  return fread(buffer, n, 1, (FILE*)file) == 1;
}

int HostWriteFile(HostFile file, const void* buffer, uint32_t n) {
  if (!file || !buffer) return 0;
  if (fwrite(buffer, n, 1, (FILE*)file) == 1) return 1;
  NoteFailure();
  return 0;
}

// A recording's scratch file: GetTempFileName makes it, empty, under a name no other file has
// (two Orvanes at once, or a user's own file, are never met).
int HostMakeScratchFile(char* name, uint32_t size) {
  char folder[MAX_PATH];
  const DWORD n = GetTempPathA(sizeof folder, folder);
  if (!name || size < MAX_PATH || n == 0 || n >= sizeof folder) return 0;
  return GetTempFileNameA(folder, "orv", 0, name) != 0;
}

int HostRemoveFile(const char* path) { return path && *path && DeleteFileA(path) != 0; }

// The bytes go to a new file beside the target, which replaces the target only once every
// byte is written and the file closed: a failed write (a full disk) keeps the old file.
int HostSaveFile(const char* path, const void* buffer, uint32_t length) {
  g_file_error = 0;
  if (!path || !*path || !buffer || length == 0) return 0;
  char temp[MAX_PATH];
  if (!MakeScratchBeside(path, temp)) return 0;
  FILE* f = fopen(temp, "wb");
  int ok = f != nullptr;
  if (!ok) NoteFailure();
  if (ok && fwrite(buffer, 1, length, f) != length) ok = 0, NoteFailure();
  if (ok && fflush(f) != 0) ok = 0, NoteFailure();
  if (f && fclose(f) != 0 && ok) ok = 0, NoteFailure();
  return ReplaceWithScratch(temp, path, ok);
}

void HostSelectRomSet(int index) {
  g_rom_set = index >= 0 && index <= HOST_ROMSET_KCC ? index : HOST_ROMSET_NONE;
}

// "stem.ext": the resource of type EXT named after the ROM set (or the stem for sets 0 and 1).
// "os" and "basic" take the halves of an image of at least 32 KB; of a smaller image "os"
// takes at most its first 16 KB and "basic" fails.
uint8_t* HostLoadRomResource(const char* name, uint8_t** data, uint32_t* length) {
  if (data) *data = nullptr;
  if (length) *length = 0;
  if (!name || !data || !length) return nullptr;
  char stem[MAX_PATH], type[MAX_PATH];
  const char* dot = strrchr(name, '.');
  if (!dot || dot == name || !dot[1]) return nullptr;
  const size_t stem_length = (size_t)(dot - name);
  if (stem_length >= sizeof stem || strlen(dot + 1) >= sizeof type) return nullptr;
  memcpy(stem, name, stem_length);
  stem[stem_length] = 0;
  strcpy(type, dot + 1);
  for (char* p = type; *p; p++) *p = (char)toupper((unsigned char)*p);
  char resource[MAX_PATH];
  const char* set_name = kRomSetNames[g_rom_set];
  snprintf(resource, sizeof resource, "%s", set_name ? set_name : stem);
  for (char* p = resource; *p; p++) *p = (char)toupper((unsigned char)*p);

  HMODULE module = HostModule();
  HRSRC found = FindResourceA(module, resource, type);
  if (!found) return nullptr;
  HGLOBAL handle = LoadResource(module, found);
  uint8_t* bytes = handle ? (uint8_t*)LockResource(handle) : nullptr;
  DWORD size = SizeofResource(module, found);
  if (!bytes || size == 0) return nullptr;
  if (_stricmp(stem, "os") == 0) {
    if (size > ROM_HALF) size = ROM_HALF;
  } else if (_stricmp(stem, "basic") == 0) {
    if (size < ROM_WHOLE) return nullptr;
    bytes += ROM_HALF;
    size = ROM_HALF;
  }
  *data = bytes;
  *length = size;
  return bytes;
}

void FreeIfNotNull(void* block) {
  if (block) free(block);
}
