// The two emulator driver rows through which the frontend sees Orvane: the built-in row (slot
// 7), which runs the emulator in the frontend's process and keeps its settings under
// HKEY_CURRENT_USER\Software\<settings root>, and the row of the separately installed copy
// (slot 0), which starts that program and keeps its settings under
// HKEY_CURRENT_USER\Software\Orvane.  Called by the frontend's emulator pages and main sheet.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emu_driver.h"
#include "orvane_win.h"
#include "profile_store.h"
#include "renderer.h"

namespace {

// Size of the path buffers in this unit, terminator included, so the longest path held is 259
// characters. GetFolder also refuses a caller's buffer smaller than this.
const int kPath = 260;
// Indexed by the frontend's video mode 0 to 2. SetVideoMode goes from index to accuracy and
// GetVideoMode searches back, so the order defines what each mode number means.
const int kAccuracies[3] = {RENDER_LOW, RENDER_HIGH, RENDER_HIGHER};
const char* const kDriveKeys[2] = {"sDriveADiskImage", "sDriveBDiskImage"};
// Indexed by folder kind. Kind 0 is null because that folder is derived from the program path and
// has no stored value; GetFolder and SetFolder must handle 0 before they index here.
const char* const kFolderKeys[4] = {nullptr, "sRomPath", "sSnapshotPath", "sScreenSnapshotPath"};

// Per-instance state hung on emu_instance::data. The store is opened in NewInstance and closed in
// OrvaneDriverDestroy.
struct DriverData {
  HINSTANCE module;
  char program[kPath];
  profile_store* store;
};

DriverData* Data(emu_instance* inst) {
  return inst ? static_cast<DriverData*>(inst->data) : nullptr;
}

// Null for a null instance as well as for one without a store, so callers need only one check.
profile_store* Store(emu_instance* inst) {
  DriverData* d = Data(inst);
  return d ? d->store : nullptr;
}

int CopyText(char* buffer, int size, const char* text) {
  // The size test must come before the cast: a negative size would become a huge size_t.
  if (!buffer || size <= 0) return 0;
  snprintf(buffer, (size_t)size, "%s", text);
  return 1;
}

// A path that does not fit is refused rather than cut (a cut path names another file).
int StorePath(char* field, const char* path) {
  if (!path) path = "";
  const size_t n = strlen(path);
  // Refusal happens before the copy, so the field keeps its former path. 259 characters pass, 260
  // do not.
  if (n >= (size_t)kPath) return 0;
  memcpy(field, path, n + 1);
  return 1;
}

// Cuts at the last separator of either kind: "C:\else\orvane.exe" gives "C:\else". A bare file
// name has no separator and gives an empty string.
void FolderOf(const char* path, char* folder, size_t size) {
  snprintf(folder, size, "%s", path);
  char* slash = strrchr(folder, '\\');
  char* fwd = strrchr(folder, '/');
  // With both kinds present, the one further right wins; the pointers compare because both lie in
  // the same buffer.
  if (fwd && (!slash || fwd > slash)) slash = fwd;
  if (slash)
    *slash = 0;
  else
    folder[0] = 0;
}

emu_instance* NewInstance(const emu_driver* driver, HINSTANCE module, const char* program,
                          const char* key) {
  emu_instance* inst = (emu_instance*)calloc(1, sizeof(emu_instance));
  DriverData* d = (DriverData*)calloc(1, sizeof(DriverData));
  // One check serves both allocations, as free accepts the null one.
  if (!inst || !d) {
    free(inst);
    free(d);
    return nullptr;
  }
  inst->driver = driver;
  inst->data = d;
  d->module = module;
  if (!StorePath(d->program, program)) {
    emu_instance_free(&inst);
    return nullptr;
  }
  // The 9 characters of "Software\" and the terminator leave room for a key of 266 characters.
  char subkey[kPath + 16];
  snprintf(subkey, sizeof subkey, "Software\\%s", key);
  d->store = profile_open_registry(HKEY_CURRENT_USER, subkey);
  if (!d->store) {
    emu_instance_free(&inst);
    return nullptr;
  }
  return inst;
}

// The create functions need the tables' addresses and the tables need the functions, so the tables
// are declared here and defined at the end.
extern const emu_driver kBuiltIn;
extern const emu_driver kExternal;

// ---- Slots --------------------------------------------------------------------------------

// The built-in emulator is this program: the path that the frontend passes is not used.
emu_instance* OrvaneDriverCreate(const char*) {
  HINSTANCE module = GetModuleHandleA(nullptr);
  char program[MAX_PATH];
  // On failure the program is an empty string, and folder kind 0 then reads as empty.
  if (!GetModuleFileNameA(module, program, sizeof program)) program[0] = 0;
  return NewInstance(&kBuiltIn, module, program, OrvaneGetSettingsRoot());
}

// A null program still yields an instance with usable settings; its run returns null until a
// program is set.
emu_instance* OrvaneExternalCreate(const char* program) {
  return NewInstance(&kExternal, GetModuleHandleA(nullptr), program ? program : "", "Orvane");
}

int OrvaneExternalSetProgram(emu_instance* inst, const char* program) {
  DriverData* d = Data(inst);
  return d ? StorePath(d->program, program) : 0;
}

HANDLE OrvaneDriverRun(emu_instance* inst, HWND, int argc, char** argv) {
  DriverData* d = Data(inst);
  char folder[MAX_PATH];
  // Saved because the emulator shares this process, and with it the current directory.
  const DWORD kept = GetCurrentDirectoryA(sizeof folder, folder);
  // The stored accuracy applies to this run (the core keeps an accuracy set before start-up).
  if (d && d->store) {
    // The accuracy now in force is the default, so a missing value changes nothing.
    const int accuracy = d->store->read_int(d->store, "RenderingAccuracy", GetRenderingAccuracy());
    OrvaneSetRenderingAccuracy(accuracy);
  }
  OrvaneMain(d ? d->module : GetModuleHandleA(nullptr), SW_SHOW, argc, argv);
  // A result of 0 is a failure, and one of the buffer's size or more means that the folder did not
  // fit; in both cases there is nothing valid to restore.
  if (kept && kept < sizeof folder) SetCurrentDirectoryA(folder);
  // Only a non-null mark of success: no process was started, so it must not be waited on or
  // closed.
  return (HANDLE)1;
}

HANDLE OrvaneExternalRun(emu_instance* inst, HWND owner, int, char**) {
  DriverData* d = Data(inst);
  if (!d || !d->program[0]) return nullptr;
  char folder[kPath];
  FolderOf(d->program, folder, sizeof folder);
  // The program starts in its own folder; a bare file name has none, and null is passed instead.
  return run_program(owner, d->program, nullptr, folder[0] ? folder : nullptr);
}

int OrvaneDriverGetDrive(emu_instance* inst, int drive, char* buffer, int size) {
  profile_store* s = Store(inst);
  if (!s || drive < 0 || drive > 1) return 0;
  // A null buffer asks only whether the drive exists, without reading the setting.
  if (!buffer) return 1;
  return s->read_string(s, kDriveKeys[drive], buffer, size, "") != 0;
}

int OrvaneDriverSetDrive(emu_instance* inst, int drive, const char* path) {
  profile_store* s = Store(inst);
  if (!s || drive < 0 || drive > 1 || !path) return 0;
  return s->write_string(s, kDriveKeys[drive], path);
}

int OrvaneDriverGetRom(emu_instance* inst, int slot, char* buffer, int size) {
  profile_store* s = Store(inst);
  if (!s || slot < 0 || slot > 15) return 0;
  if (!buffer) return 1;
  char key[24];
  // The number is padded to two places: slot 0 is "iRom 1Active" with a space, slot 15 is
  // "iRom16Active". Changing the format would lose stored settings.
  snprintf(key, sizeof key, "iRom%2dActive", slot + 1);
  // An inactive slot reports failure even when its path is still stored.
  if (s->read_int(s, key, 0) == 0) return 0;
  snprintf(key, sizeof key, "sRom%2d", slot + 1);
  return s->read_string(s, key, buffer, size, "") != 0;
}

int OrvaneDriverSetRom(emu_instance* inst, int slot, const char* path) {
  profile_store* s = Store(inst);
  if (!s || slot < 0 || slot > 15 || !path) return 0;
  char key[24];
  snprintf(key, sizeof key, "sRom%2d", slot + 1);
  // The path goes first, so a failed write never switches the slot on.
  if (!s->write_string(s, key, path)) return 0;
  snprintf(key, sizeof key, "iRom%2dActive", slot + 1);
  return s->write_int(s, key, 1);
}

int OrvaneDriverGetName(emu_instance*, char* buffer, int size) {
  if (!CopyText(buffer, size, "Orvane")) return 0;
  // The length after any cut: 6 for the whole name, 3 when size is 4.
  return (int)strlen(buffer);
}

int ReturnFalse(emu_instance*, char*, int) { return 0; }

int OrvaneDriverGetFolder(emu_instance* inst, int kind, char* buffer, int size) {
  DriverData* d = Data(inst);
  // Checked for every kind, kind 0 included, before anything is written.
  if (!d || !buffer || size < kPath) return 0;
  if (kind == 0) {
    FolderOf(d->program, buffer, (size_t)size);
    return 1;
  }
  if (kind < 1 || kind > 3 || !d->store) return 0;
  d->store->read_string(d->store, kFolderKeys[kind], buffer, size, "");
  // Only the ROM folder has a fallback. It is worked out on each call and not stored, so it
  // follows the program's path.
  if (kind == 1 && !buffer[0]) {
    char folder[kPath];
    FolderOf(d->program, folder, sizeof folder);
    if (snprintf(buffer, (size_t)size, "%s\\ROMS", folder) >= size) {
      buffer[0] = 0;
      return 0;
    }
    // The result is not checked, since the folder normally exists after the first call.
    CreateDirectoryA(buffer, nullptr);
  }
  return 1;
}

int OrvaneDriverSetFolder(emu_instance* inst, int kind, const char* path) {
  DriverData* d = Data(inst);
  if (!d || !path) return 0;
  // Kind 0 takes the program's full path, not a folder, and changes this instance only; nothing is
  // written to the store.
  if (kind == 0) return StorePath(d->program, path);
  if (kind < 1 || kind > 3 || !d->store) return 0;
  return d->store->write_string(d->store, kFolderKeys[kind], path);
}

int OrvaneDriverGetVideoMode(emu_instance* inst, int* mode) {
  profile_store* s = Store(inst);
  if (!s) return 0;
  const int accuracy = s->read_int(s, "RenderingAccuracy", GetRenderingAccuracy());
  int index = -1;
  for (int i = 0; i < 3; i++)
    if (kAccuracies[i] == accuracy) index = i;
  // Set even on failure: an accuracy outside the table gives -1 and a return of 0.
  if (mode) *mode = index;
  return index >= 0;
}

int OrvaneDriverSetVideoMode(emu_instance* inst, int mode) {
  profile_store* s = Store(inst);
  if (mode < 0 || mode > 2) return 0;
  // The running core changes at once, before the store is looked at; without a store the change
  // holds but 0 is returned.
  OrvaneSetRenderingAccuracy(kAccuracies[mode]);
  return s ? s->write_int(s, "RenderingAccuracy", kAccuracies[mode]) : 0;
}

void OrvaneDriverDestroy(emu_instance** inst) {
  if (!inst || !*inst) return;
  DriverData* d = Data(*inst);
  // The store pointer lives in the instance's data, so it must be closed before the instance is
  // freed.
  if (d && d->store) d->store->close(&d->store);
  emu_instance_free(inst);
}

// The entries are positional and must keep the member order of emu_driver. A null entry marks an
// operation that the row does not offer, here set_program among others.
const emu_driver kBuiltIn = {
    OrvaneDriverCreate,     nullptr,                 OrvaneDriverRun,
    OrvaneDriverGetDrive,   OrvaneDriverSetDrive,    OrvaneDriverGetRom,
    OrvaneDriverSetRom,     OrvaneDriverGetName,     ReturnFalse,
    OrvaneDriverGetFolder,  OrvaneDriverSetFolder,   OrvaneDriverGetVideoMode,
    OrvaneDriverSetVideoMode, nullptr,               nullptr,
    OrvaneDriverDestroy,
};

// Shares the settings functions with the built-in row; the store opened at creation is what keeps
// their settings apart. It has no video mode entries.
const emu_driver kExternal = {
    OrvaneExternalCreate,   OrvaneExternalSetProgram, OrvaneExternalRun,
    OrvaneDriverGetDrive,   OrvaneDriverSetDrive,     OrvaneDriverGetRom,
    OrvaneDriverSetRom,     OrvaneDriverGetName,      ReturnFalse,
    OrvaneDriverGetFolder,  OrvaneDriverSetFolder,    nullptr,
    nullptr,                nullptr,                  nullptr,
    OrvaneDriverDestroy,
};

}  // namespace

// Both tables are static constants, so the pointers stay valid for the whole program and are never
// freed.
const emu_driver* OrvaneBuiltInDriverTable(void) { return &kBuiltIn; }
const emu_driver* OrvaneExternalDriverTable(void) { return &kExternal; }
