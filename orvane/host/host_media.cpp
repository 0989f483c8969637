// Media paths of the Orvane Windows host: the folder and file last used for each kind of media
// (which the registry settings keep), the ROM slot paths, the path helpers, the media
// operations that insert and eject discs and load expansion ROMs, and each disc file's size and
// time of writing as they were at its loading (so that a write-back sees another program's
// change).  Called by the settings (host_settings.cpp), the menu commands and dialogs
// (host_menu.cpp) and the auto-start.
#include <windows.h>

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

// A disc file as it was when loaded or last saved: present or not, its size and its time of
// writing.
struct DiscStamp {
  int present;
  DWORD size_high, size_low;
  FILETIME written;
};
DiscStamp g_stamp[2];

DiscStamp StampOf(const char* path) {
  DiscStamp s = {};
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (path && GetFileAttributesExA(path, GetFileExInfoStandard, &d)) {
    s.present = 1;
    s.size_high = d.nFileSizeHigh;
    s.size_low = d.nFileSizeLow;
    s.written = d.ftLastWriteTime;
  }
  return s;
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

void RememberFolderOf(int kind, const char* path) { SetMediaFolder(kind, FolderPart(path)); }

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

int DiscFileChanged(int drive) {
  if (drive < 0 || drive > 1) return 0;
  const DriveImageSlot* slot = GetDriveSlot(drive);
  if (!(slot->flags & DRIVE_SLOT_IN_USE) || !slot->path) return 0;
  const DiscStamp now = StampOf(slot->path), &then = g_stamp[drive];
  if (!now.present) return 0;  // gone: writing it loses nothing
  return !then.present || now.size_high != then.size_high || now.size_low != then.size_low ||
         CompareFileTime(&now.written, &then.written) != 0;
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
  SetMediaFolder(MEDIA_DISC, folder);
  free(folder);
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
    SetMediaFolder(MEDIA_DISC, folder);
    free(folder);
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
