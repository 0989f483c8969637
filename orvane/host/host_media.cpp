// Media paths of the Orvane Windows host: the folder and file last used for each kind of media
// (which the registry settings keep), the ROM slot paths, the path helpers, the media
// operations that insert and eject discs and load expansion ROMs, and each disc file's size,
// time of writing and checksum of its bytes as they were at its loading (so that a write-back
// sees another program's change, even one of the same size within the time of writing's step)
// and as the drive's own last save left it (so that the other drive's write-back of the same
// file names the drive instead).  Called by the settings (host_settings.cpp), the menu
// commands and dialogs (host_menu.cpp) and the auto-start.
#include <windows.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "disk_image.h"
#include "fdc.h"
#include "host_internal.h"
#include "memory.h"

namespace {

enum { PATH_TEXT = 260, PART_MAX = 255 };

MediaPath g_media[MEDIA_KINDS];
char* g_rom_slots[ROM_SLOT_PATHS + 1];  // index 1-16
char g_part[PART_MAX + 1];

// A disc file as it was when loaded or last saved: present or not, its size, its time of
// writing and the CRC-32 of its bytes (summed 0 when they could not be read).
struct DiscStamp {
  int present, summed;
  DWORD size_high, size_low;
  FILETIME written;
  uLong crc;
};
DiscStamp g_stamp[2];
// What each drive's last save wrote, and the full path of that file; kept past the eject, since
// the other drive may hold the same file still.
DiscStamp g_saved[2];
char g_saved_path[2][MAX_PATH];
unsigned char g_sum_block[16 * 1024];

// The CRC-32 of the file's bytes; 0 when it cannot be opened or a read fails (a file held
// without read sharing: size and time of writing are all there is to compare).
int SumFile(const char* path, uLong* crc) {
  HANDLE file = CreateFileA(path, GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  *crc = crc32(0L, Z_NULL, 0);
  int ok = 1;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, g_sum_block, sizeof g_sum_block, &got, nullptr)) ok = 0;
    if (!ok || got == 0) break;
    *crc = crc32(*crc, g_sum_block, (uInt)got);
  }
  CloseHandle(file);
  return ok;
}

DiscStamp StampOf(const char* path) {
  DiscStamp s = {};
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (path && GetFileAttributesExA(path, GetFileExInfoStandard, &d)) {
    s.present = 1;
    s.size_high = d.nFileSizeHigh;
    s.size_low = d.nFileSizeLow;
    s.written = d.ftLastWriteTime;
    // A file larger than any that loads is never a disc's: its size tells enough.
    if (!d.nFileSizeHigh && d.nFileSizeLow <= (DWORD)HOST_LOAD_LIMIT) s.summed = SumFile(path, &s.crc);
  }
  return s;
}

// The full path of path into out ("" when it has none).
void FullPathOf(const char* path, char* out) {
  out[0] = 0;
  const DWORD n = path ? GetFullPathNameA(path, MAX_PATH, out, nullptr) : 0;
  if (n == 0 || n >= MAX_PATH) out[0] = 0;
}

// 1 when the file is still as noted: the same size and time of writing and, where both were
// read, the same bytes.
int SameStamp(const DiscStamp& now, const DiscStamp& then) {
  if (!now.present || !then.present) return 0;
  if (now.size_high != then.size_high || now.size_low != then.size_low ||
      CompareFileTime(&now.written, &then.written) != 0)
    return 0;
  return !(now.summed && then.summed) || now.crc == then.crc;
}

char* CopyText(const char* text) {
  if (!text) return nullptr;
  const size_t n = strlen(text);
  char* copy = (char*)malloc(n + 1);
  if (copy) memcpy(copy, text, n + 1);
  return copy;
}

void Replace(char** field, const char* text) {
  char* copy = CopyText(text);
  free(*field);
  *field = copy;
}

// The position just after the last separator ('\' or '/'), or null when there is none.
const char* AfterLastSeparator(const char* path) {
  const char* back = strrchr(path, '\\');
  const char* fwd = strrchr(path, '/');
  const char* last = back && (!fwd || back > fwd) ? back : fwd;
  return last ? last + 1 : nullptr;
}

}  // namespace

// ---- Path helpers ----------------------------------------------------------------------------

const char* FileExtension(const char* path) {
  if (!path) return nullptr;
  const char* dot = strrchr(path, '.');
  const char* after = AfterLastSeparator(path);
  if (!dot || (after && dot < after)) return nullptr;
  return dot + 1;
}

const char* FilePart(const char* path) {
  g_part[0] = 0;
  if (!path) return g_part;
  const char* after = AfterLastSeparator(path);
  const char* file = after ? after : path;
  if (strlen(file) <= PART_MAX) memcpy(g_part, file, strlen(file) + 1);
  return g_part;
}

const char* FolderPart(const char* path) {
  g_part[0] = 0;
  if (!path) return g_part;
  const char* after = AfterLastSeparator(path);
  if (!after) return g_part;
  const size_t n = (size_t)(after - path);
  if (n <= PART_MAX) {
    memcpy(g_part, path, n);
    g_part[n] = 0;
  }
  return g_part;
}

char* JoinPath(const char* folder, const char* file) {
  if (!folder) folder = "";
  if (!file) file = "";
  const size_t f = strlen(folder), n = strlen(file);
  const int separator = f && folder[f - 1] != '\\' && folder[f - 1] != '/' && n;
  if (f + (size_t)separator + n >= PATH_TEXT) return nullptr;
  char* joined = (char*)calloc(PATH_TEXT, 1);
  if (!joined) return nullptr;
  memcpy(joined, folder, f);
  if (separator) joined[f] = '\\';
  memcpy(joined + f + separator, file, n + 1);
  return joined;
}

// ---- Media path records ----------------------------------------------------------------------

MediaPath* GetMediaPath(int kind) {
  return kind >= 0 && kind < MEDIA_KINDS ? &g_media[kind] : nullptr;
}

const char* MediaFolder(int kind) {
  MediaPath* m = GetMediaPath(kind);
  return m && m->folder ? m->folder : "";
}

const char* MediaFile(int kind) {
  MediaPath* m = GetMediaPath(kind);
  return m && m->file ? m->file : "";
}

void SetMediaFolder(int kind, const char* folder) {
  if (MediaPath* m = GetMediaPath(kind)) Replace(&m->folder, folder);
}

void SetMediaFile(int kind, const char* file) {
  if (MediaPath* m = GetMediaPath(kind)) Replace(&m->file, file);
}

// The temporary folder is emptied as Orvane ends: no kind's dialogs are sent there later.
void RememberFolderOf(int kind, const char* path) {
  if (!InTempFolder(path)) SetMediaFolder(kind, FolderPart(path));
}

void RememberFileOf(int kind, const char* path) { SetMediaFile(kind, FilePart(path)); }

char* MediaFullPath(int kind) {
  MediaPath* m = GetMediaPath(kind);
  if (!m || !m->folder || !m->file || !*m->file) return nullptr;
  return JoinPath(m->folder, m->file);
}

void ClearRomSlotPaths(void) {
  for (int i = 1; i <= ROM_SLOT_PATHS; i++) Replace(&g_rom_slots[i], nullptr);
}

void FreeRomSlotPaths(void) { ClearRomSlotPaths(); }

const char* GetRomSlotPath(int slot) {
  return slot >= 1 && slot <= ROM_SLOT_PATHS ? g_rom_slots[slot] : nullptr;
}

void SetRomSlotPath(int slot, const char* path) {
  if (slot >= 1 && slot <= ROM_SLOT_PATHS) Replace(&g_rom_slots[slot], path);
}

void InitMediaPaths(void) {
  for (int k = 0; k < MEDIA_KINDS; k++) {
    Replace(&g_media[k].file, nullptr);
    Replace(&g_media[k].folder, nullptr);
  }
  ClearRomSlotPaths();
}

void FreeMediaPaths(void) {
  InitMediaPaths();
  EjectDisk(0);
  EjectDisk(1);
}

// ---- Media operations ------------------------------------------------------------------------

// The controller's disc-inserted flag: what the CPC sees.
int DiscInserted(int drive) { return drive >= 0 && drive < 2 && IsDiskInserted(drive); }

void StampDiscFile(int drive) {
  if (drive < 0 || drive > 1) return;
  g_stamp[drive] = StampOf(GetDriveSlot(drive)->path);
}

void StampSavedDisc(int drive) {
  if (drive < 0 || drive > 1) return;
  StampDiscFile(drive);
  g_saved[drive] = g_stamp[drive];
  FullPathOf(GetDriveSlot(drive)->path, g_saved_path[drive]);
}

int DiscFileChanged(int drive) {
  if (drive < 0 || drive > 1) return 0;
  const DriveImageSlot* slot = GetDriveSlot(drive);
  if (!(slot->flags & DRIVE_SLOT_IN_USE) || !slot->path) return 0;
  const DiscStamp now = StampOf(slot->path);
  if (!now.present) return 0;  // gone: writing it loses nothing
  return !SameStamp(now, g_stamp[drive]);
}

int DiscFileSavedBy(int drive) {
  if (drive < 0 || drive > 1) return -1;
  const DriveImageSlot* slot = GetDriveSlot(drive);
  if (!(slot->flags & DRIVE_SLOT_IN_USE) || !slot->path) return -1;
  const int other = 1 - drive;
  char full[MAX_PATH];
  FullPathOf(slot->path, full);
  if (!full[0] || _stricmp(full, g_saved_path[other]) != 0) return -1;
  // Nothing written since: the bytes too, so that another program's rewrite is never put on
  // the other drive.
  const DiscStamp now = StampOf(slot->path), &saved = g_saved[other];
  return now.summed && saved.summed && SameStamp(now, saved) ? other : -1;
}

void EjectDisk(int drive) {
  if (drive < 0 || drive > 1) return;
  g_stamp[drive] = DiscStamp{};
  SetMediaFile(MEDIA_DRIVE_A + drive, nullptr);
  DriveSlotFree(drive);
  SetDiskInserted(drive, 0);
}

int InsertDiskImage(int drive, const char* path) {
  if (drive < 0 || drive > 1) return 0;
  EjectDisk(drive);
  if (!path || !*path) return 0;
  // Noted before the reading: a change made meanwhile is seen as a change.
  const DiscStamp stamp = StampOf(path);
  if (!DriveSlotInsert(drive, 0, path)) {
    SetDiskInserted(drive, 0);
    return 0;
  }
  // FolderPart's buffer is shared: take a copy before the next helper call.
  char* folder = CopyText(FolderPart(path));
  SetMediaFolder(MEDIA_DRIVE_A + drive, folder);
  free(folder);
  RememberFolderOf(MEDIA_DISC, path);
  RememberFileOf(MEDIA_DRIVE_A + drive, path);
  g_stamp[drive] = stamp;
  SetDiskInserted(drive, 1);
  return 1;
}

int InsertBlankDisk(int drive, const char* name) {
  if (drive < 0 || drive > 1) return 0;
  EjectDisk(drive);
  if (!DriveSlotInsert(drive, 1, name && *name ? name : nullptr)) return 0;
  StampDiscFile(drive);  // the file named is the user's choice to write over
  if (name && *name) {
    char* folder = CopyText(FolderPart(name));
    SetMediaFolder(MEDIA_DRIVE_A + drive, folder);
    free(folder);
    RememberFolderOf(MEDIA_DISC, name);
    RememberFileOf(MEDIA_DRIVE_A + drive, name);
  }
  SetDiskInserted(drive, 1);
  return 1;
}

int LoadRomIntoSlot(int slot, const char* path) {
  if (slot < 1 || slot > ROM_SLOT_PATHS || !path || !*path) return 0;
  if (!LoadExpansionRom(path, slot)) return 0;
  RememberFolderOf(MEDIA_ROM, path);
  RememberFileOf(MEDIA_ROM, path);
  SetRomSlotPath(slot, path);
  return 1;
}
