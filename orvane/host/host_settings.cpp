// Registry settings of the Orvane Windows host: the key HKEY_CURRENT_USER\Software\<settings
// root> with its first-run defaults, typed reads and writes of its values ("i" REG_DWORD, "s"
// REG_SZ), and the table of values that a run loads right after the core has started and saves
// after the main loop and the end's save prompts.  Called by RunEmulator (host_main.cpp).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core.h"
#include "disk_image.h"
#include "gatearray.h"
#include "host_internal.h"
#include "machine.h"
#include "memory.h"
#include "orvane_win.h"
#include "printer.h"

namespace {

// Longest text a read accepts, without its terminator. MAX_PATH is 260, so this is 259 characters,
// and a terminated text of that length still fits the MAX_PATH copies that the load makes.
enum { TEXT_MAX = MAX_PATH - 1 };

// The open settings key, null while none is open. The value functions test it first: without a
// key, reads report nothing found and writes do nothing.
HKEY g_key = nullptr;
// The text that ConfigReadString returned last, owned here. The next ConfigReadString or
// CloseSettingsKey frees it, so a caller that needs it longer must copy it.
char* g_last = nullptr;

// Pairs a setter with its getter under one value name, so that load and save walk the same table
// and cannot disagree on a name.
struct IntSetting {
  const char* name;
  void (*load)(int value);
  int (*save)(void);
};

// Gives the setter the void(int) shape that the table's load pointer needs; a result, if there is
// one, is dropped.
void LoadCpcType(int v) { SetCpcType(v); }
void LoadCrtcType(int v) { SetCrtcType(v); }

// Stored numbers go to the setters as they were read, so any range check is up to the setter. A
// value that is missing or has the wrong type calls no setter and leaves the core's setting as it
// was.
const IntSetting kIntSettings[] = {
    {"iCPCType", LoadCpcType, GetCpcType},
    {"iCRTCType", LoadCrtcType, GetCrtcType},
    {"iMonitorType", SetMonitorType, GetMonitorType},
    {"iMonitorBrightness", SetMonitorBrightness, GetMonitorBrightness},
    {"iPrinterOutputMethod", PrinterSetMethod, GetPrinterMethod},
    {"iFrameSkip", SetFrameSkip, GetFrameSkip},
};

struct FolderSetting {
  const char* name;
  int kind;
};

// Loaded in this order; the save writes the same folders in its own order below.
const FolderSetting kFolderSettings[] = {
    {"sCartridgePath", MEDIA_CARTRIDGE},    {"sDiskImagePath", MEDIA_DISC},
    {"sScreenSnapshotPath", MEDIA_SCREEN},  {"sWavOutputPath", MEDIA_WAV},
    {"sSnapshotPath", MEDIA_SNAPSHOT},      {"sAYOutputPath", MEDIA_YM},
    {"sRomPath", MEDIA_ROM},                {"sTapeImagePath", MEDIA_TAPE},
};
// Has no row for sRomPath, which SaveEmulatorSettings writes by a call of its own.
const FolderSetting kSavedFolders[] = {
    {"sCartridgePath", MEDIA_CARTRIDGE}, {"sDiskImagePath", MEDIA_DISC},
    {"sScreenSnapshotPath", MEDIA_SCREEN}, {"sSnapshotPath", MEDIA_SNAPSHOT},
    {"sWavOutputPath", MEDIA_WAV},       {"sAYOutputPath", MEDIA_YM},
    {"sTapeImagePath", MEDIA_TAPE},
};

const char* const kDriveValues[2] = {"sDriveADiskImage", "sDriveBDiskImage"};

// "Software\<root>"; 0 when it does not fit.
int KeyPath(char* out, size_t size) {
  // snprintf returns the length it needed, not what it wrote, so a result of size or more means
  // the path was cut. A cut path would name a different key and is refused.
  const int n = snprintf(out, size, "Software\\%s", OrvaneGetSettingsRoot());
  return n > 0 && (size_t)n < size;
}

void FreeLast(void) {
  free(g_last);
  g_last = nullptr;
}

// A file in the temporary folder is gone after the run: it is recorded as none.
void WriteMediaPathSetting(const char* name, int kind) {
  // MediaFullPath hands over a heap copy, freed below. Writing "" instead of skipping the write
  // replaces a path left by an earlier run.
  char* path = MediaFullPath(kind);
  ConfigWriteString(name, path && !InTempFolder(path) ? path : "");
  free(path);
}

void LoadRomSlotSettings(void) {
  for (int slot = 1; slot <= ROM_SLOT_PATHS; slot++) {
    char name[16];
    // "%2d" pads with a space: slot 3 gives "sRom 3" and slot 16 gives "sRom16". Load and save
    // must build the names alike, or saved slots are not found again.
    snprintf(name, sizeof name, "sRom%2d", slot);
    const char* path = ConfigReadString(name);
    if (!path || !*path) continue;
    // The text from ConfigReadString lasts only until its next call, so the slot is loaded from a
    // local copy.
    char copy[MAX_PATH];
    snprintf(copy, sizeof copy, "%s", path);
    // When the file does not load, the active flag is not even read.
    if (!LoadRomIntoSlot(slot, copy)) continue;
    snprintf(name, sizeof name, "iRom%2dActive", slot);
    // Without a stored flag the slot stays as LoadRomIntoSlot left it; any number but 0 counts as
    // active.
    int active = 0;
    if (ConfigReadInt(name, &active)) SetRomSlotActive(slot, active != 0);
  }
}

// Writes a path for every slot, "" for an empty one, so that a ROM removed during the run does not
// return at the next start. The flag is written for filled slots only; an old flag of an emptied
// slot stays, but the load stops at the empty path before reading it.
void SaveRomSlotSettings(void) {
  for (int slot = 1; slot <= ROM_SLOT_PATHS; slot++) {
    char name[16];
    snprintf(name, sizeof name, "sRom%2d", slot);
    const char* path = GetRomSlotPath(slot);
    ConfigWriteString(name, path ? path : "");
    if (!path || !*path) continue;
    snprintf(name, sizeof name, "iRom%2dActive", slot);
    ConfigWriteInt(name, IsRomSlotActive(slot));
  }
}

}  // namespace

// ---- The key -------------------------------------------------------------------------------

int SettingsKeyExists(void) {
  char path[MAX_PATH + 16];
  if (!KeyPath(path, sizeof path)) return 0;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  RegCloseKey(key);
  return 1;
}

// Creates the key or opens it; the disposition tells which. An existing key gets no defaults, even
// if it appeared after SettingsKeyExists looked, and the result is 1 in both cases.
int WriteFirstRunDefaults(void) {
  char path[MAX_PATH + 16];
  if (!KeyPath(path, sizeof path)) return 0;
  HKEY key;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      &disposition) != ERROR_SUCCESS)
    return 0;
  if (disposition == REG_CREATED_NEW_KEY) {
    const DWORD zero = 0;
    const char folder[] = "c:\\windows\\desktop";
    RegSetValueExA(key, "iCPCType", 0, REG_DWORD, (const BYTE*)&zero, sizeof zero);
    RegSetValueExA(key, "iCRTCType", 0, REG_DWORD, (const BYTE*)&zero, sizeof zero);
    // sizeof counts the terminating zero, which belongs to the data of a REG_SZ value.
    RegSetValueExA(key, "sCartridgePath", 0, REG_SZ, (const BYTE*)folder, sizeof folder);
  }
  RegCloseKey(key);
  return 1;
}

// Closes a key still open, so its handle does not leak, and creates the key when it is missing.
int OpenSettingsKey(void) {
  CloseSettingsKey();
  char path[MAX_PATH + 16];
  if (!KeyPath(path, sizeof path)) return 0;
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return 0;
  g_key = key;
  return 1;
}

int ConfigOpen(void) {
  // Must come before OpenSettingsKey, which creates a missing key: after that a first run could no
  // longer be told from a later one. A failure to write the defaults is ignored, and only the open
  // decides the result.
  if (!SettingsKeyExists()) WriteFirstRunDefaults();
  return OpenSettingsKey();
}

void CloseSettingsKey(void) {
  if (g_key) RegCloseKey(g_key);
  g_key = nullptr;
  FreeLast();
}

// ---- Values ----------------------------------------------------------------------------------

int ConfigHasValue(const char* name) {
  if (!g_key || !name) return 0;
  // With null for type, data and size the query only asks whether the value exists, so a value of
  // any type counts.
  return RegQueryValueExA(g_key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

void ConfigWriteString(const char* name, const char* text) {
  if (!g_key || !name) return;
  if (!text) text = "";
  RegSetValueExA(g_key, name, 0, REG_SZ, (const BYTE*)text, (DWORD)strlen(text) + 1);
}

void ConfigWriteInt(const char* name, int value) {
  if (!g_key || !name) return;
  // The bits pass through unchanged: -1 is stored as 0xFFFFFFFF and ConfigReadInt casts it back to
  // -1.
  const DWORD v = (DWORD)value;
  RegSetValueExA(g_key, name, 0, REG_DWORD, (const BYTE*)&v, sizeof v);
}

// Asks for type and size first, then reads into a buffer of that size. Null means missing, of
// another type, too long or out of memory. Even a failed read frees the text returned before.
const char* ConfigReadString(const char* name) {
  FreeLast();
  if (!g_key || !name) return nullptr;
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(g_key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return nullptr;
  // The size counts the terminator: 259 characters make 260 bytes and pass, 260 characters make
  // 261 and are refused rather than cut.
  if (type != REG_SZ || size > TEXT_MAX + 1) return nullptr;
  char* text = (char*)calloc(size + 1, 1);  // one more: a stored text may lack its terminator
  if (!text) return nullptr;
  // Passes the buffer's capacity in and gets the bytes read back. A value that grew since the
  // first query fails here instead of overrunning the buffer.
  DWORD got = size;
  if (RegQueryValueExA(g_key, name, nullptr, &type, (BYTE*)text, &got) != ERROR_SUCCESS ||
      type != REG_SZ || got > size) {
    free(text);
    return nullptr;
  }
  text[got] = 0;
  g_last = text;
  return text;
}

// Leaves *value alone on failure, so a caller's default survives.
int ConfigReadInt(const char* name, int* value) {
  if (!g_key || !name) return 0;
  DWORD type = 0, v = 0, size = sizeof v;
  if (RegQueryValueExA(g_key, name, nullptr, &type, (BYTE*)&v, &size) != ERROR_SUCCESS) return 0;
  // The query accepts data shorter than four bytes, so the length needs its own test; longer data
  // already failed for lack of room.
  if (type != REG_DWORD || size != sizeof v) return 0;
  if (value) *value = (int)v;
  return 1;
}

// ---- The table -------------------------------------------------------------------------------

void LoadEmulatorSettings(void) {
  if (!ConfigOpen()) return;
  for (const IntSetting& s : kIntSettings) {
    int v = 0;
    if (ConfigReadInt(s.name, &v)) s.load(v);
  }
  for (const FolderSetting& s : kFolderSettings) {
    // A missing value keeps the folder as it is, while a stored "" is passed on to SetMediaFolder.
    const char* folder = ConfigReadString(s.name);
    if (folder) SetMediaFolder(s.kind, folder);
  }
  LoadRomSlotSettings();
  for (int drive = 0; drive < 2; drive++) {
    // Unlike the folders, a drive is always set: a missing value becomes "". The copy is needed
    // because the next read frees the text.
    const char* path = ConfigReadString(kDriveValues[drive]);
    char copy[MAX_PATH];
    snprintf(copy, sizeof copy, "%s", path ? path : "");
    InsertDiskImage(drive, copy);
  }
  CloseSettingsKey();
}

void SaveEmulatorSettings(void) {
  // The load closed the key at its end, so the save opens it afresh.
  if (!ConfigOpen()) return;
  for (const IntSetting& s : kIntSettings) ConfigWriteInt(s.name, s.save());
  // The temporary folder is emptied at the run's end: a folder in it keeps its earlier value.
  for (const FolderSetting& s : kSavedFolders)
    if (!InTempFolder(MediaFolder(s.kind))) ConfigWriteString(s.name, MediaFolder(s.kind));
  WriteMediaPathSetting(kDriveValues[0], MEDIA_DRIVE_A);
  WriteMediaPathSetting(kDriveValues[1], MEDIA_DRIVE_B);
  WriteMediaPathSetting("sCartridge", MEDIA_CARTRIDGE);
  ConfigWriteString("sRomPath", MediaFolder(MEDIA_ROM));
  SaveRomSlotSettings();
  CloseSettingsKey();
}
