// The emulator driver list and the frontend's four external drivers: CPCEMU and Explore
// (started with drive A's image as their one argument), Vexmoor (the companion emulator,
// started from its own folder) and WinAPE (which takes its disks and ROMs from its own ini
// file, written here through an ini profile_store).  Also run_program, through which every
// external emulator is started, and emu_instance_free.  Called by the emulator pages and the
// main sheet; the built-in emulators' drivers call run_program and emu_instance_free.
#include "emu_driver.h"

#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "profile_store.h"

const emu_driver *emu_drivers[EMU_SLOT_COUNT];

namespace {

const int k_path = 260;  // paths kept by the drivers, terminator included

// Data of the external kinds: CPCEMU, Vexmoor and Explore keep drives A and B; WinAPE keeps
// the open store over its ini file and that file's path.
struct external_data {
    const char *name;
    char program[k_path];
    char drive[2][k_path];
};

struct winape_data {
    const char *name;
    char program[k_path];
    profile_store *ini;
    char ini_path[k_path];
};

// Copies text into a caller's buffer: at most size - 1 characters, terminated.  0 when there
// is no room at all.
int copy_bounded(char *buffer, int size, const char *text)
{
    if (!buffer || size <= 0)
        return 0;
    size_t n = strlen(text);
    if (n > (size_t)size - 1)
        n = (size_t)size - 1;
    memcpy(buffer, text, n);
    buffer[n] = 0;
    return 1;
}

// Stores a path in one of the drivers' fixed fields; a path that does not fit is refused
// rather than cut (a cut path names another file).
int store_path(char *field, const char *path)
{
    if (!path)
        path = "";
    size_t n = strlen(path);
    if (n >= (size_t)k_path)
        return 0;
    memcpy(field, path, n + 1);
    return 1;
}

// The drive and folder of a path (everything up to and including its last separator).
void folder_of(const char *path, char *out, size_t size)
{
    const char *cut = nullptr;
    for (const char *p = path; *p; p++)
        if (*p == '\\' || *p == '/' || (*p == ':' && p == path + 1))
            cut = p + 1;
    size_t n = cut ? (size_t)(cut - path) : 0;
    if (n >= size)
        n = size - 1;
    memcpy(out, path, n);
    out[n] = 0;
}

external_data *ext(emu_instance *inst)
{
    return static_cast<external_data *>(inst->data);
}

winape_data *wa(emu_instance *inst)
{
    return static_cast<winape_data *>(inst->data);
}

// The name pointer and the program path stand first in both data layouts.
const char *program_of(emu_instance *inst)
{
    return inst->driver == winape_driver() ? wa(inst)->program : ext(inst)->program;
}

const char *name_of(emu_instance *inst)
{
    return inst->driver == winape_driver() ? wa(inst)->name : ext(inst)->name;
}

emu_instance *new_external(const emu_driver *driver, const char *name, const char *program)
{
    emu_instance *inst = (emu_instance *)calloc(1, sizeof *inst);
    external_data *d = (external_data *)calloc(1, sizeof *d);
    if (!inst || !d) {
        free(inst);
        free(d);
        return nullptr;
    }
    inst->driver = driver;
    inst->data = d;
    d->name = name;
    store_path(d->program, program);
    return inst;
}

// Shared operations of the external kinds.

int driver_set_program(emu_instance *inst, const char *program)
{
    return store_path(ext(inst)->program, program);
}

int driver_get_drive(emu_instance *inst, int drive, char *buffer, int size)
{
    if (drive != 0)
        return 0;
    if (!buffer)
        return 1;
    return copy_bounded(buffer, size, ext(inst)->drive[0]);
}

int driver_set_drive(emu_instance *inst, int drive, const char *image)
{
    if (drive != 0)
        return 0;
    return store_path(ext(inst)->drive[0], image);
}

int explore_get_drive(emu_instance *, int drive, char *, int)
{
    return drive == 0;
}

int driver_get_name(emu_instance *inst, char *buffer, int size)
{
    if (!copy_bounded(buffer, size, name_of(inst)))
        return 0;
    return (int)strlen(buffer);
}

int driver_get_folder(emu_instance *inst, int kind, char *buffer, int size)
{
    if (!buffer || size < k_path || (kind != 0 && kind != 1))
        return 0;
    char folder[k_path + 8];
    folder_of(program_of(inst), folder, k_path);
    if (kind == 1)
        strcat(folder, "ROM");
    if (strlen(folder) >= (size_t)size)
        return 0;
    return copy_bounded(buffer, size, folder);
}

// The operations that the kinds without ROM slots or configuration file answer with 0.
int driver_no_rom(emu_instance *, int, char *, int)
{
    return 0;
}

int driver_no_set_rom(emu_instance *, int, const char *)
{
    return 0;
}

int driver_no_config_file(emu_instance *, char *, int)
{
    return 0;
}

void driver_free(emu_instance **inst)
{
    emu_instance_free(inst);
}

// The image of drive A as the one argument, or no argument when drive A is empty.
HANDLE run_with_argument(emu_instance *inst, HWND owner, const char *program, const char *folder)
{
    char params[2 * k_path + 4];
    const char *image = ext(inst)->drive[0];
    if (*image && !quote_argument(image, params, sizeof params))
        return nullptr;
    return run_program(owner, program, *image ? params : nullptr, folder);
}

HANDLE driver_run_with_disk(emu_instance *inst, HWND owner, int, char **)
{
    return run_with_argument(inst, owner, ext(inst)->program, nullptr);
}

// Vexmoor is started by its full path (a bare file name could be found elsewhere on the
// search path first) with its own folder as the working folder, where it keeps its settings
// and outputs.
HANDLE vexmoor_run(emu_instance *inst, HWND owner, int, char **)
{
    char folder[k_path];
    folder_of(ext(inst)->program, folder, sizeof folder);
    return run_with_argument(inst, owner, ext(inst)->program, *folder ? folder : nullptr);
}

emu_instance *cpcemu_create(const char *program)
{
    return new_external(cpcemu_driver(), "CPCEMU", program);
}

emu_instance *vexmoor_create(const char *program)
{
    return new_external(vexmoor_driver(), "Vexmoor", program);
}

emu_instance *explore_create(const char *program)
{
    return new_external(explore_driver(), "Explore", program);
}

// WinAPE: every setting goes straight into its ini file beside the program.

const char *winape_drive_key(int drive)
{
    return drive == 0 ? "Drive(0)" : "Drive(1)";
}

int winape_set_program(emu_instance *inst, const char *program)
{
    winape_data *d = wa(inst);
    if (!program)
        program = "";
    char ini[k_path];
    size_t n = strlen(program);
    if (n >= (size_t)k_path)
        return 0;
    if (n == 0) {
        // No program, no ini file: nothing may be written beside an empty name.
        if (d->ini)
            d->ini->close(&d->ini);
        d->program[0] = 0;
        d->ini_path[0] = 0;
        return 0;
    }
    // Same folder and name, extension "ini" (added when the program has none).
    memcpy(ini, program, n + 1);
    char *dot = strrchr(ini, '.');
    char *sep = strrchr(ini, '\\');
    char *slash = strrchr(ini, '/');
    if (slash > sep)
        sep = slash;
    if (dot && (!sep || dot > sep))
        *dot = 0;
    if (strlen(ini) + 4 >= (size_t)k_path)
        return 0;
    strcat(ini, ".ini");
    memcpy(d->program, program, n + 1);
    memcpy(d->ini_path, ini, strlen(ini) + 1);
    if (d->ini)
        d->ini->close(&d->ini);
    d->ini = profile_open_ini(d->ini_path, "Drives", nullptr);
    return d->ini != nullptr;
}

emu_instance *winape_create(const char *program)
{
    emu_instance *inst = (emu_instance *)calloc(1, sizeof *inst);
    winape_data *d = (winape_data *)calloc(1, sizeof *d);
    if (!inst || !d) {
        free(inst);
        free(d);
        return nullptr;
    }
    inst->driver = winape_driver();
    inst->data = d;
    d->name = "WinAPE";
    if (program)
        winape_set_program(inst, program);
    return inst;
}

HANDLE winape_run(emu_instance *inst, HWND owner, int, char **)
{
    return run_program(owner, wa(inst)->program, nullptr, nullptr);
}

int winape_get_drive(emu_instance *inst, int drive, char *buffer, int size)
{
    if (drive != 0 && drive != 1)
        return 0;
    if (!buffer)
        return 1;
    profile_store *s = wa(inst)->ini;
    if (!s || size <= 0 || !s->set_section(s, "Drives"))
        return 0;
    return s->read_string(s, winape_drive_key(drive), buffer, size, nullptr) > 0;
}

int winape_set_drive(emu_instance *inst, int drive, const char *image)
{
    profile_store *s = wa(inst)->ini;
    if ((drive != 0 && drive != 1) || !image || !s || !s->set_section(s, "Drives"))
        return 0;
    return s->write_string(s, winape_drive_key(drive), image) != 0;
}

int winape_get_rom(emu_instance *inst, int slot, char *buffer, int size)
{
    if (slot < 0 || slot > 14)
        return 0;
    char folder[k_path];
    if (!driver_get_folder(inst, 1, folder, sizeof folder))
        return 0;
    if (!buffer)
        return 1;
    profile_store *s = wa(inst)->ini;
    if (size < k_path || !s || !s->set_section(s, "ROMS"))
        return 0;
    char key[16], value[k_path];
    snprintf(key, sizeof key, "Upper(%d)", slot + 1);
    if (s->read_string(s, key, value, sizeof value, nullptr) <= 0)
        return 0;
    if (strchr(value, '\\'))
        return copy_bounded(buffer, size, value);
    // WinAPE's relative ROM names are shown as full paths in its ROM folder.
    char full[2 * k_path];
    snprintf(full, sizeof full, "%s\\%s", folder, value);
    if (strlen(full) >= (size_t)size)
        return 0;
    return copy_bounded(buffer, size, full);
}

int winape_set_rom(emu_instance *inst, int slot, const char *rom)
{
    profile_store *s = wa(inst)->ini;
    if (slot < 0 || slot > 14 || !rom || !s || !s->set_section(s, "ROMS"))
        return 0;
    char key[16];
    snprintf(key, sizeof key, "Upper(%d)", slot + 1);
    return s->write_string(s, key, rom) != 0;
}

int winape_get_config_file(emu_instance *inst, char *buffer, int size)
{
    copy_bounded(buffer, size, wa(inst)->ini_path);
    return 1;
}

void winape_destroy(emu_instance **inst)
{
    if (!inst || !*inst)
        return;
    winape_data *d = wa(*inst);
    if (d && d->ini)
        d->ini->close(&d->ini);
    emu_instance_free(inst);
}

const emu_driver k_cpcemu = {
    cpcemu_create,   driver_set_program, driver_run_with_disk,  driver_get_drive,
    driver_set_drive, driver_no_rom,     driver_no_set_rom,     driver_get_name,
    driver_no_config_file, driver_get_folder, nullptr, nullptr, nullptr, nullptr, nullptr,
    driver_free,
};

const emu_driver k_vexmoor = {
    vexmoor_create,  driver_set_program, vexmoor_run,           driver_get_drive,
    driver_set_drive, driver_no_rom,     driver_no_set_rom,     driver_get_name,
    driver_no_config_file, driver_get_folder, nullptr, nullptr, nullptr, nullptr, nullptr,
    driver_free,
};

const emu_driver k_winape = {
    winape_create,   winape_set_program, winape_run,            winape_get_drive,
    winape_set_drive, winape_get_rom,    winape_set_rom,        driver_get_name,
    winape_get_config_file, driver_get_folder, nullptr, nullptr, nullptr, nullptr, nullptr,
    winape_destroy,
};

const emu_driver k_explore = {
    explore_create,  driver_set_program, driver_run_with_disk,  explore_get_drive,
    driver_set_drive, driver_no_rom,     driver_no_set_rom,     driver_get_name,
    driver_no_config_file, driver_get_folder, nullptr, nullptr, nullptr, nullptr, nullptr,
    driver_free,
};

// The list in slot order; the built-in emulators' slots are filled by init_emulator_drivers
// from their modules when those are part of the build.
const emu_driver *const k_rows[EMU_SLOT_COUNT] = {
    nullptr, nullptr, &k_cpcemu, &k_vexmoor, &k_winape, &k_explore, nullptr, nullptr,
};

}  // namespace

const emu_driver *cpcemu_driver(void)
{
    return &k_cpcemu;
}

const emu_driver *vexmoor_driver(void)
{
    return &k_vexmoor;
}

const emu_driver *winape_driver(void)
{
    return &k_winape;
}

const emu_driver *explore_driver(void)
{
    return &k_explore;
}

void init_emulator_drivers(void)
{
    for (int i = 0; i < EMU_SLOT_COUNT; i++)
        emu_drivers[i] = k_rows[i];
#ifdef TARNBOX_HAVE_SOLVIND_DRIVERS
    emu_drivers[EMU_SLOT_SOLVIND_EXTERNAL] = solvind_driver_external();
    emu_drivers[EMU_SLOT_SOLVIND_BUILTIN] = solvind_driver_builtin();
#endif
#ifdef TARNBOX_HAVE_ORVANE_DRIVERS
    emu_drivers[EMU_SLOT_ORVANE_EXTERNAL] = OrvaneExternalDriverTable();
    emu_drivers[EMU_SLOT_ORVANE_BUILTIN] = OrvaneBuiltInDriverTable();
#endif
}

HANDLE run_program(HWND owner, const char *program, const char *parameters, const char *folder)
{
    if (!program || !*program)
        return nullptr;
    SHELLEXECUTEINFOA sei = {};
    sei.cbSize = sizeof sei;
    sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    sei.hwnd = owner;
    sei.lpVerb = "open";
    sei.lpFile = program;
    sei.lpParameters = parameters;
    sei.lpDirectory = folder;
    sei.nShow = SW_SHOW;
    if (!ShellExecuteExA(&sei))
        return nullptr;
    return sei.hProcess;
}

void emu_instance_free(emu_instance **inst)
{
    if (!inst || !*inst)
        return;
    free((*inst)->data);
    free(*inst);
    *inst = nullptr;
}

int quote_argument(const char *path, char *buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    if (!path || strchr(path, '"'))
        return 0;
    size_t len = strlen(path), trailing = 0;
    while (trailing < len && path[len - 1 - trailing] == '\\')
        trailing++;
    // Quote, the path, its trailing backslashes once more, quote, terminator.
    size_t need = 1 + len + trailing + 1 + 1;
    if (need > (size_t)size)
        return 0;
    char *p = buffer;
    *p++ = '"';
    memcpy(p, path, len);
    p += len;
    memset(p, '\\', trailing);
    p += trailing;
    *p++ = '"';
    *p = 0;
    return 1;
}
