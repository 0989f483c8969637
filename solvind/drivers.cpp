// Solvind32's two emulator drivers for the frontend: the built-in one runs the emulator in the
// frontend's process with its settings in the registry at the settings root; the external one
// starts a separately installed solvind32 program with its settings in solv32.cfg beside it.
// Both share every slot but create, set_program and run.  Called by the frontend's emulator
// pages and its Go command through emu_drivers.
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emu_driver.h"
#include "emulator.h"
#include "profile_store.h"

namespace {

struct solvind_instance_data {
  char program[260];
  profile_store* store;
  char config_file[260];
};

solvind_instance_data* data_of(emu_instance* inst) {
  return inst ? static_cast<solvind_instance_data*>(inst->data) : nullptr;
}

// The store of an instance, or null (an external instance without a program has none).
profile_store* store_of(emu_instance* inst) {
  solvind_instance_data* d = data_of(inst);
  return d ? d->store : nullptr;
}

bool select(profile_store* s, const char* section) { return s && s->set_section(s, section); }

void copy_text(char* buffer, int size, const char* text) {
  if (!buffer || size <= 0) return;
  std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
}

// Joins two texts into a buffer; false (buffer unchanged) when they do not fit, since a cut
// path names another file.
bool join(char* buffer, size_t size, const char* a, const char* b) {
  const size_t n = std::strlen(a), m = std::strlen(b);
  if (n + m >= size) return false;
  std::memcpy(buffer, a, n);
  std::memcpy(buffer + n, b, m + 1);
  return true;
}

// The drive and folder of a path, with its trailing separator.
void folder_of(const char* path, char* folder) {
  char file[260];
  solvind::split_folder_file(path, folder, file);
}

// The folder of the running program file.
void own_folder(char* folder) {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, sizeof path);
  folder_of(path, folder);
}

void write_defaults(profile_store* s) {
  char buffer[260];
  if (select(s, "rom")) {
    char folder[260], def[300];
    own_folder(folder);
    std::snprintf(def, sizeof def, "%srom", folder);
    s->read_string(s, "rom_path", buffer, sizeof buffer, def);
    s->read_string(s, "slot07", buffer, sizeof buffer, "<amsdos.rom>");
  }
  if (select(s, "video")) {
    s->read_int(s, "scr_style", 1);
    s->read_int(s, "scr_window", 1);
  }
  if (select(s, "sound")) s->read_int(s, "playback_rate", 4);
}

emu_instance* new_instance(const emu_driver* driver, const char* program) {
  emu_instance* inst = static_cast<emu_instance*>(std::calloc(1, sizeof *inst));
  solvind_instance_data* d = static_cast<solvind_instance_data*>(std::calloc(1, sizeof *d));
  if (!inst || !d) {
    std::free(inst);
    std::free(d);
    return nullptr;
  }
  inst->driver = driver;
  inst->data = d;
  copy_text(d->program, sizeof d->program, program ? program : "");
  return inst;
}

// ---- slots of the built-in driver -----------------------------------------------------------

int set_program(emu_instance* inst, const char* program) {
  solvind_instance_data* d = data_of(inst);
  if (!d || !program || std::strlen(program) >= sizeof d->program) return 0;
  copy_text(d->program, sizeof d->program, program);
  return 1;
}

emu_instance* create(const char* program) {
  emu_instance* inst = new_instance(solvind_driver_builtin(), program);
  if (!inst) return nullptr;
  char key[300];
  std::snprintf(key, sizeof key, "Software\\%s", solvind::solvind_settings_root());
  data_of(inst)->store = profile_open_registry(nullptr, key);
  write_defaults(data_of(inst)->store);
  if (program) set_program(inst, program);
  return inst;
}

HANDLE run(emu_instance*, HWND, int argc, char** argv) {
  const int result = solvind::emulator_main(argc, argv, 1);
  solvind::emulator_shutdown();
  return result == 0 ? reinterpret_cast<HANDLE>(1) : nullptr;
}

// ---- slots of the external driver -----------------------------------------------------------

// The configuration path becomes solv32.cfg in the program's folder and the store is reopened
// there.  A path that does not fit (or leaves no room for the file name) changes nothing.
int ext_set_program(emu_instance* inst, const char* program) {
  solvind_instance_data* d = data_of(inst);
  if (!d || !program || std::strlen(program) >= sizeof d->program) return 0;
  char folder[260];
  folder_of(program, folder);
  char config[260];
  if (!join(config, sizeof config, folder, "solv32.cfg")) return 0;
  copy_text(d->program, sizeof d->program, program);
  copy_text(d->config_file, sizeof d->config_file, config);
  if (d->store) d->store->close(&d->store);
  d->store = profile_open_ini(d->config_file, nullptr, nullptr);
  return d->store != nullptr;
}

emu_instance* ext_create(const char* program) {
  emu_instance* inst = new_instance(solvind_driver_external(), program);
  if (!inst) return nullptr;
  solvind_instance_data* d = data_of(inst);
  // The path taken as a folder; slot 1 replaces it with the program's own folder.
  if (!join(d->config_file, sizeof d->config_file, d->program, d->program[0] ? "\\solv32.cfg" : "solv32.cfg"))
    d->config_file[0] = 0;
  if (program) ext_set_program(inst, program);
  return inst;
}

HANDLE ext_run(emu_instance* inst, HWND owner, int, char**) {
  solvind_instance_data* d = data_of(inst);
  if (!d || !d->program[0]) return nullptr;
  char folder[260], file[260];
  solvind::split_folder_file(d->program, folder, file);
  return run_program(owner, file, nullptr, folder);
}

// ---- shared slots ---------------------------------------------------------------------------

const char* const kDriveFolder[2] = {"drvA_path", "drvB_path"};
const char* const kDriveFile[2] = {"drvA_file", "drvB_file"};
const char* const kDriveZip[2] = {"drvA_zip", "drvB_zip"};

int get_drive(emu_instance* inst, int drive, char* buffer, int size) {
  if (drive < 0 || drive > 1) return 0;
  if (!buffer) return 1;
  if (size < 260) return 0;
  profile_store* s = store_of(inst);
  if (!select(s, "file")) return 0;
  char folder[260] = "", file[260] = "";
  if (!s->read_string(s, kDriveFolder[drive], folder, sizeof folder, nullptr)) return 0;
  if (!s->read_string(s, kDriveFile[drive], file, sizeof file, nullptr)) return 0;
  // Joined into the caller's buffer, bounded by its size.
  std::snprintf(buffer, static_cast<size_t>(size), "%s%s", folder, file);
  return 1;
}

int set_drive(emu_instance* inst, int drive, const char* path) {
  if (drive < 0 || drive > 1 || !path || std::strlen(path) >= 260) return 0;
  profile_store* s = store_of(inst);
  if (!select(s, "file")) return 0;
  char folder[260], file[260];
  solvind::split_folder_file(path, folder, file);
  const int ok = s->write_string(s, kDriveFolder[drive], folder) && s->write_string(s, kDriveFile[drive], file);
  // A plain image: a zip flag left at 1 would scan it as an archive and leave the drive empty.
  s->write_int(s, kDriveZip[drive], 0);
  return ok ? 1 : 0;
}

int get_folder(emu_instance* inst, int kind, char* buffer, int size) {
  solvind_instance_data* d = data_of(inst);
  if (!d || !buffer || size <= 0) return 0;
  char program_folder[260];
  folder_of(d->program, program_folder);
  if (kind == 0) {
    copy_text(buffer, size, program_folder);
    return 1;
  }
  if (kind != 1) return 0;
  profile_store* s = store_of(inst);
  if (!select(s, "rom")) return 0;
  char value[260] = "";
  if (!s->read_string(s, "rom_path", value, sizeof value, nullptr)) return 0;
  if (value[0] == '.') {
    const char* rest = value;
    while (*rest == '.' || *rest == '/' || *rest == '\\') ++rest;
    std::snprintf(buffer, static_cast<size_t>(size), "%s%s", program_folder, rest);
  } else {
    copy_text(buffer, size, value);
  }
  return 1;
}

int get_rom(emu_instance* inst, int slot, char* buffer, int size) {
  if (slot < 0 || slot > 13) return 0;
  if (!buffer) return 1;
  profile_store* s = store_of(inst);
  if (!select(s, "rom")) return 0;
  char key[8], name[260] = "";
  std::snprintf(key, sizeof key, "slot%02d", slot + 2);
  if (!s->read_string(s, key, name, sizeof name, nullptr) || !name[0]) return 0;
  if (name[0] == '<') {
    copy_text(buffer, size, name);
    return 1;
  }
  char folder[260];
  if (!get_folder(inst, 1, folder, sizeof folder)) return 0;
  const size_t n = std::strlen(folder);
  const bool separated = n && (folder[n - 1] == '\\' || folder[n - 1] == '/');
  std::snprintf(buffer, static_cast<size_t>(size), "%s%s%s", folder, separated ? "" : "\\", name);
  return 1;
}

// A folder compared without regard to case, '/' as '\', trailing separators removed.
void normalise(char* path) {
  for (char* p = path; *p; ++p) {
    if (*p == '/') *p = '\\';
    *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  }
  size_t n = std::strlen(path);
  while (n && path[n - 1] == '\\') path[--n] = 0;
}

int set_rom(emu_instance* inst, int slot, const char* rom) {
  if (slot < 0 || slot > 13 || !rom || std::strlen(rom) >= 260) return 0;
  profile_store* s = store_of(inst);
  if (!s) return 0;
  char key[8];
  std::snprintf(key, sizeof key, "slot%02d", slot + 2);
  char stored[260];
  if (!rom[0] || rom[0] == '<') {
    copy_text(stored, sizeof stored, rom);
  } else {
    char rom_folder[260];
    if (!get_folder(inst, 1, rom_folder, sizeof rom_folder)) return 0;
    if (GetFileAttributesA(rom) == INVALID_FILE_ATTRIBUTES) return 0;
    char folder[260], file[260], a[260], b[260];
    solvind::split_folder_file(rom, folder, file);
    copy_text(a, sizeof a, folder);
    copy_text(b, sizeof b, rom_folder);
    normalise(a);
    normalise(b);
    if (std::strcmp(a, b) != 0) {
      // Source and destination as lists ended by a second zero byte.
      char from[262] = {}, to[262] = {};
      std::memcpy(from, rom, std::strlen(rom));
      std::memcpy(to, rom_folder, std::strlen(rom_folder));
      SHFILEOPSTRUCTA op = {};
      op.wFunc = FO_COPY;
      op.pFrom = from;
      op.pTo = to;
      op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;
      // A copy that fails or is stopped leaves the key as it was.
      if (SHFileOperationA(&op) != 0 || op.fAnyOperationsAborted) return 0;
    }
    copy_text(stored, sizeof stored, file);
  }
  if (!select(s, "rom")) return 0;
  return s->write_string(s, key, stored) ? 1 : 0;
}

int get_name(emu_instance*, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  copy_text(buffer, size, "Solvind32");
  return static_cast<int>(std::strlen(buffer));
}

int get_config_file(emu_instance* inst, char* buffer, int size) {
  solvind_instance_data* d = data_of(inst);
  if (!d || !buffer) return 0;
  copy_text(buffer, size, d->config_file);  // empty for the built-in driver
  return 1;
}

int get_video_mode(emu_instance* inst, int* mode) {
  profile_store* s = store_of(inst);
  if (!mode || !select(s, "video")) return 0;
  *mode = s->read_int(s, "scr_style", *mode);
  return 1;
}

int set_video_mode(emu_instance* inst, int mode) {
  profile_store* s = store_of(inst);
  if (!select(s, "video")) return 0;
  s->write_int(s, "scr_style", mode);
  return 1;
}

int get_fullscreen(emu_instance* inst) {
  profile_store* s = store_of(inst);
  if (!select(s, "video")) return 0;
  return s->read_int(s, "scr_window", 1) == 0 ? 1 : 0;
}

int set_fullscreen(emu_instance* inst, int flag) {
  profile_store* s = store_of(inst);
  if (!select(s, "video")) return 0;
  s->write_int(s, "scr_window", flag ? 0 : 1);
  return 1;
}

void destroy(emu_instance** holder) {
  if (!holder || !*holder) return;
  solvind_instance_data* d = data_of(*holder);
  if (d && d->store) d->store->close(&d->store);
  emu_instance_free(holder);
}

const emu_driver kBuiltin = {create, set_program, run, get_drive, set_drive, get_rom, set_rom, get_name,
                             get_config_file, get_folder, nullptr, get_video_mode, set_video_mode,
                             get_fullscreen, set_fullscreen, destroy};
const emu_driver kExternal = {ext_create, ext_set_program, ext_run, get_drive, set_drive, get_rom, set_rom,
                              get_name, get_config_file, get_folder, nullptr, get_video_mode, set_video_mode,
                              get_fullscreen, set_fullscreen, destroy};

}  // namespace

const emu_driver* solvind_driver_builtin(void) { return &kBuiltin; }
const emu_driver* solvind_driver_external(void) { return &kExternal; }
