// Solvind32's outer shell: emulator_main (start-up, the images of the argument vector and the
// settings, a disc image that does not go in told to the user, the main loop that feeds SDL
// events into the key matrix, runs the Z80 in slices, paces them against the clock and the
// sound ring, shows each frame and handles the special keys), emulator_shutdown, and
// load_configuration over the settings store (the registry at the settings root, or
// solv32.cfg).  Called by the frontend's Solvind32 drivers.
#include <SDL.h>
#undef main

#include <direct.h>
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emulator.h"
#include "media.h"
#include "profile_store.h"
#include "psg.h"
#include "solvind.h"
#include "video.h"

namespace solvind {

disk_format solvind_disk_format[8] = {
    {"178K Data Format", 40, 1, 9, 2, 82, 0xE5, {{0xC1, 0xC6, 0xC2, 0xC7, 0xC3, 0xC8, 0xC4, 0xC9, 0xC5}, {}}},
    {"169K Vendor Format", 40, 1, 9, 2, 82, 0xE5, {{0x41, 0x46, 0x42, 0x47, 0x43, 0x48, 0x44, 0x49, 0x45}, {}}},
};

namespace {

char g_root[TEXT_SIZE] = "Solvind32";
char g_current_folder[260];

// Main-loop state.
int g_slice_period, g_next_slice, g_ticks, g_frame_count, g_fps, g_next_second;
bool g_sdl_started;

// ---- configuration ---------------------------------------------------------------------------

struct int_key {
  const char* key;
  int* field;
  int def;
  int min, max, otherwise;  // min > max: any value
  int mask;                 // non-zero: and-ed with the value
  bool flag;                // 0/1: only bit 0 kept
};

int read_int(profile_store* s, const char* key, int def) { return s->read_int(s, key, def); }

void read_ints(profile_store* s, const int_key* keys, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    const int_key& e = keys[k];
    int v = read_int(s, e.key, e.def);
    if (e.flag) v &= 1;
    if (e.mask) v &= e.mask;
    if (e.min <= e.max && (static_cast<unsigned>(v - e.min) > static_cast<unsigned>(e.max - e.min))) v = e.otherwise;
    *e.field = v;
  }
}

void read_text(profile_store* s, const char* key, char* field, const char* def) {
  char buffer[TEXT_SIZE];
  buffer[0] = 0;
  s->read_string(s, key, buffer, TEXT_SIZE - 1, def);
  buffer[TEXT_SIZE - 1] = 0;
  if (!buffer[0] && def[0]) std::snprintf(buffer, sizeof buffer, "%s", def);
  std::memcpy(field, buffer, TEXT_SIZE);
}

// The current folder cut to `cut` bytes followed by suffix.
void default_path(char* out, size_t size, int cut, const char* suffix) {
  std::snprintf(out, size, "%.*s%s", cut, g_current_folder, suffix);
}

// One format line: name, tracks, sides, sectors, size code, gap 3, filler, then sector IDs.
void parse_format_line(const char* line, disk_format* f) {
  std::memset(f, 0, sizeof *f);
  const char* p = line;
  const char* comma = std::strchr(p, ',');
  const size_t name_len = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
  std::snprintf(f->name, sizeof f->name, "%.*s", static_cast<int>(name_len < 39 ? name_len : 39), p);
  if (!comma) return;
  p = comma + 1;
  struct field {
    int* value;
    int min, max;
  } fields[] = {{&f->tracks, 1, 102}, {&f->sides, 1, 2}, {&f->sectors, 1, 29},
                {&f->size_code, 1, 6}, {&f->gap3, 1, 255}};
  auto number = [&](long* out) {
    while (*p == ' ') ++p;
    if (!*p) return false;
    char* end;
    const long v = std::strtol(p, &end, 0);
    if (end == p) return false;
    *out = v;
    p = end;
    while (*p == ' ') ++p;
    if (*p == ',') ++p;
    return true;
  };
  for (const field& fl : fields) {
    long v;
    if (!number(&v) || v < fl.min || v > fl.max) return;
    *fl.value = static_cast<int>(v);
  }
  long filler;
  if (!number(&filler)) return;
  f->filler = static_cast<uint8_t>(filler);
  // IDs side by side; a record holds 16 a side, further IDs are read and dropped.
  for (int side = 0; side < f->sides; ++side)
    for (int n = 0; n < f->sectors; ++n) {
      long id;
      const bool got = number(&id);
      if (n < 16) f->ids[side][n] = static_cast<uint8_t>(got ? id : n + 1);
    }
}

}  // namespace

void solvind_set_settings_root(const char* root) {
  std::snprintf(g_root, sizeof g_root, "%s", root ? root : "");
}

const char* solvind_settings_root(void) { return g_root; }

void load_configuration(int source) {
  if (!_getcwd(g_current_folder, sizeof g_current_folder)) g_current_folder[0] = 0;
  config& c = solvind_config;
  std::memset(&c, 0, sizeof c);
  profile_store* s = nullptr;
  char path[600];
  // Whether solv32.cfg is there is asked before the store opens: an ini store writes the
  // defaults it reads back at once, so after the first read the file always exists.
  std::snprintf(path, sizeof path, "%s/solv32.cfg", g_current_folder);
  bool have_cfg = false;
  if (FILE* f = std::fopen(path, "r")) {
    have_cfg = true;
    std::fclose(f);
  }
  if (source) {
    std::snprintf(path, sizeof path, "Software\\%s", g_root);
    s = profile_open_registry(nullptr, path);
  } else {
    std::snprintf(path, sizeof path, "%s/solv32.cfg", g_current_folder);
    s = profile_open_ini(path, nullptr, nullptr);
  }
  if (s) {
    if (s->set_section(s, "system")) {
      const int_key keys[] = {
          {"model", &c.model, 2, 0, 2, 2, 0, false},
          {"jumpers", &c.jumpers, 30, 1, 0, 0, 0x1E, false},
      };
      read_ints(s, keys, 2);
      // RAM: the mask 0x2C0 (so 256 becomes 0), at most 576, at least 128 for the 6128, and at
      // least 64 for every model (the machine needs its base RAM).
      int ram = read_int(s, "ram_size", 128) & 0x2C0;
      if (ram > 576) ram = 576;
      if (c.model == 2 && ram < 128) ram = 128;
      if (ram < 64) ram = 64;
      c.ram_size = ram;
      const int_key rest[] = {
          {"speed", &c.speed, 4, 2, 32, 4, 0, false},
          {"auto_pause", &c.auto_pause, 1, 1, 0, 0, 0, true},
          {"printer", &c.printer, 0, 1, 0, 0, 0, true},
          {"mf2", &c.mf2, 0, 1, 0, 0, 0, true},
          {"joysticks", &c.joysticks, 1, 1, 0, 0, 0, true},
      };
      read_ints(s, rest, sizeof rest / sizeof rest[0]);
    }
    if (s->set_section(s, "video")) {
      const int_key keys[] = {
          {"scr_width", &c.scr_width, 800, 1, 0, 0, 0, false},
          {"scr_height", &c.scr_height, 600, 1, 0, 0, 0, false},
          {"scr_bpp", &c.scr_bpp, 8, 1, 0, 0, 0, false},
          {"scr_style", &c.scr_style, 0, 0, 3, 0, 0, false},
          {"scr_vsync", &c.scr_vsync, 1, 1, 0, 0, 0, true},
          {"scr_led", &c.scr_led, 1, 1, 0, 0, 0, true},
          {"scr_fps", &c.scr_fps, 0, 1, 0, 0, 0, true},
          {"scr_tube", &c.scr_tube, 0, 1, 0, 0, 0, true},
          {"scr_intensity", &c.scr_intensity, 10, 5, 15, 10, 0, false},
          {"scr_window", &c.scr_window, 0, 1, 0, 0, 0, true},
      };
      read_ints(s, keys, sizeof keys / sizeof keys[0]);
    }
    if (s->set_section(s, "sound")) {
      const int_key keys[] = {
          {"enabled", &c.snd_enabled, 1, 1, 0, 0, 0, true},
          {"playback_rate", &c.snd_playback_rate, 2, 0, 4, 2, 0, false},
          {"bits", &c.snd_bits, 1, 1, 0, 0, 0, true},
          {"stereo", &c.snd_stereo, 1, 1, 0, 0, 0, true},
          {"volume", &c.snd_volume, 80, 0, 100, 80, 0, false},
          {"pp_device", &c.snd_pp_device, 0, 1, 0, 0, 0, true},
      };
      read_ints(s, keys, sizeof keys / sizeof keys[0]);
    }
    if (s->set_section(s, "control")) {
      const int_key keys[] = {{"kbd_layout", &c.kbd_layout, 0, 0, 2, 0, 0, false}};
      read_ints(s, keys, 1);
    }
    if (s->set_section(s, "file")) {
      char def[TEXT_SIZE];
      c.max_track_size = read_int(s, "max_track_size", 5990);
      default_path(def, sizeof def, 254, "/snap");
      read_text(s, "snap_path", c.snap_path, def);
      read_text(s, "snap_file", c.snap_file, "");
      c.snap_zip = static_cast<uint8_t>(read_int(s, "snap_zip", 0) & 1);
      default_path(def, sizeof def, 254, "/disk");
      read_text(s, "drvA_path", c.drvA_path, def);
      read_text(s, "drvA_file", c.drvA_file, "");
      c.drvA_zip = static_cast<uint8_t>(read_int(s, "drvA_zip", 0) & 1);
      c.drvA_format = read_int(s, "drvA_format", 0);
      read_text(s, "drvB_path", c.drvB_path, def);
      read_text(s, "drvB_file", c.drvB_file, "");
      c.drvB_zip = static_cast<uint8_t>(read_int(s, "drvB_zip", 0) & 1);
      c.drvB_format = read_int(s, "drvB_format", 0);
      default_path(def, sizeof def, 254, "/tape");
      read_text(s, "tape_path", c.tape_path, def);
      read_text(s, "tape_file", c.tape_file, "");
      c.tape_zip = static_cast<uint8_t>(read_int(s, "tape_zip", 0) & 1);
      for (int n = 2; n < 8; ++n) {
        char key[8], line[TEXT_SIZE];
        std::snprintf(key, sizeof key, "fmt%02d", n);
        read_text(s, key, line, "");
        parse_format_line(line, &solvind_disk_format[n]);
      }
      default_path(def, sizeof def, 248, "/printer.dat");
      read_text(s, "printer_file", c.printer_file, def);
      default_path(def, sizeof def, 249, "/screen.png");
      read_text(s, "sdump_file", c.sdump_file, def);
    }
    if (s->set_section(s, "rom")) {
      char def[TEXT_SIZE];
      default_path(def, sizeof def, 256, "/rom");
      read_text(s, "rom_path", c.rom_path, def);
      for (int n = 2; n < 16; ++n) {
        char key[8];
        std::snprintf(key, sizeof key, "slot%02d", n);
        // A first start in a folder without solv32.cfg writes the built-in AMSDOS into the new
        // file, so the next start finds it there.
        read_text(s, key, c.rom_file[n], n == 7 && !source && !have_cfg ? "<amsdos.rom>" : "");
      }
      read_text(s, "rom_mf2", c.rom_mf2, "");
    }
    s->close(&s);
  }
  c.limit_speed = 1;
  // Without a solv32.cfg in the current folder, slot 7 holds the built-in AMSDOS.
  if (!have_cfg) std::snprintf(c.rom_file[7], TEXT_SIZE, "<amsdos.rom>");
}

void split_folder_file(const char* path, char* folder, char* file) {
  const char* cut = nullptr;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') cut = p + 1;
  const size_t folder_len = cut ? static_cast<size_t>(cut - path) : 0;
  std::snprintf(folder, 260, "%.*s", static_cast<int>(folder_len < 259 ? folder_len : 259), path);
  std::snprintf(file, 260, "%s", path + folder_len);
}

namespace {

bool ends_with(const char* text, const char* tail) {
  const size_t n = std::strlen(text), m = std::strlen(tail);
  if (n < m) return false;
  for (size_t k = 0; k < m; ++k)
    if (std::tolower(static_cast<unsigned char>(text[n - m + k])) != tail[k]) return false;
  return true;
}

// Reads a zip member through a temporary file with the reader given; the temporary file is
// removed afterwards.
template <typename Reader>
int read_zip_member(const char* archive, uint32_t offset, Reader reader) {
  char temp[TEXT_SIZE];
  if (zip_extract_to_temp(archive, temp, offset)) return ERR_ZIP_INFLATE;
  const int r = reader(temp);
  std::remove(temp);
  return r;
}

// The first member with a wanted extension (its offset and name): 0, or the scan's result code.
int scan_zip(const char* archive, const char* extensions, uint32_t* offset, const char** name) {
  zip_free_list(&zip_info);
  std::snprintf(zip_info.path, sizeof zip_info.path, "%s", archive);
  std::snprintf(zip_info.extensions, sizeof zip_info.extensions, "%s", extensions);
  if (const int r = zip_scan_directory(&zip_info)) return r;
  if (zip_info.count < 1) return ERR_ZIP_NO_MEMBER;
  *name = zip_info.members;
  std::memcpy(offset, zip_info.members + std::strlen(zip_info.members) + 1, 4);
  return 0;
}

// A member of the last scanned list by name (any case).
bool find_member(const char* wanted, uint32_t* offset) {
  const char* p = zip_info.members;
  for (int n = 0; p && n < zip_info.count; ++n) {
    const size_t len = std::strlen(p);
    if (_stricmp(p, wanted) == 0) {
      std::memcpy(offset, p + len + 1, 4);
      return true;
    }
    p += len + 1 + 4;
  }
  return false;
}

void place_arguments(int argc, char** argv, bool* disk_placed, bool* tape_placed) {
  bool snapshot_loaded = false;
  for (int n = 1; n < argc; ++n) {
    if (!argv || !argv[n]) continue;
    const size_t full = std::strlen(argv[n]);
    if (full < 6 || full >= 260) continue;
    char arg[260];
    if (argv[n][0] == '"') std::snprintf(arg, sizeof arg, "%.*s", static_cast<int>(full - 2), argv[n] + 1);
    else std::snprintf(arg, sizeof arg, "%s", argv[n]);
    if (std::strlen(arg) < 5) continue;
    const char* file = arg;
    uint32_t offset = 0;
    bool zipped = false;
    if (ends_with(arg, ".zip")) {
      const char* member;
      if (scan_zip(arg, ".dsk.sna.cdt.voc", &offset, &member)) continue;
      if (std::strlen(member) < 4 || std::strlen(member) >= 260) continue;
      file = member;
      zipped = true;
    }
    auto load = [&](auto reader) {
      return zipped ? read_zip_member(arg, offset, reader) : reader(arg);
    };
    if (!*disk_placed && ends_with(file, ".dsk")) {
      const int r = load([](const char* p) { return load_disk_image(p, 0); });
      *disk_placed = r == 0;
      if (*disk_placed && zipped) mark_disk_zipped(0, arg);
      if (r) report_disc_not_placed(0, arg, zipped ? file : nullptr, r);
    } else if (!snapshot_loaded && ends_with(file, ".sna")) {
      snapshot_loaded = load([](const char* p) { return load_snapshot(p); }) == 0;
    } else if (!*tape_placed && ends_with(file, ".cdt")) {
      *tape_placed = load([](const char* p) { return insert_cdt_tape(p); }) == 0;
    } else if (!*tape_placed && ends_with(file, ".voc")) {
      *tape_placed = load([](const char* p) { return insert_voc_tape(p); }) == 0;
    }
  }
}

// A drive's image from the settings; one that is named and does not go in is told.
void place_drive(int drive, const char* folder, const char* file, uint8_t* zip) {
  if (!file[0]) return;
  if (*zip) {
    uint32_t offset;
    const char* first;
    int r = scan_zip(folder, ".dsk", &offset, &first);
    if (r) *zip = 0;
    else if (!find_member(file, &offset)) r = ERR_ZIP_NO_MEMBER;
    else r = read_zip_member(folder, offset, [drive](const char* p) { return load_disk_image(p, drive); });
    if (r == 0) mark_disk_zipped(drive, folder);
    else report_disc_not_placed(drive, folder, file, r);
    return;
  }
  char path[2 * TEXT_SIZE];
  std::snprintf(path, sizeof path, "%s%s", folder, file);
  const int r = std::strlen(path) < 260 ? load_disk_image(path, drive) : ERR_FILE_OPEN;
  if (r) report_disc_not_placed(drive, path, nullptr, r);
}

void place_tape(void) {
  config& c = solvind_config;
  if (!c.tape_file[0]) return;
  const bool cdt = ends_with(c.tape_file, "cdt"), voc = ends_with(c.tape_file, "voc");
  if (!cdt && !voc) return;
  auto reader = [cdt](const char* p) { return cdt ? insert_cdt_tape(p) : insert_voc_tape(p); };
  if (c.tape_zip) {
    uint32_t offset;
    const char* first;
    if (scan_zip(c.tape_path, ".cdt.voc", &offset, &first) || !find_member(c.tape_file, &offset)) {
      c.tape_zip = 0;
      return;
    }
    read_zip_member(c.tape_path, offset, reader);
    return;
  }
  if (std::strlen(c.tape_path) + std::strlen(c.tape_file) >= 260) return;
  char path[TEXT_SIZE];
  std::snprintf(path, sizeof path, "%s%s", c.tape_path, c.tape_file);
  reader(path);
}

// Signed difference of two tick counts (SDL_GetTicks wraps).
inline int ticks_since(Uint32 now, Uint32 then) { return static_cast<int>(now - then); }

enum { KEY_BACKQUOTE = 96, KEY_F3 = 284, KEY_F5 = 286, KEY_F10 = 291, KEY_F12 = 293 };
enum { CTRL_MASK = 0xC0 };

// The special keys, on release: 0 to go on, 1 to end with failure, 2 to quit.
int special_key(int symbol, int modifiers) {
  config& c = solvind_config;
  const bool ctrl = (modifiers & CTRL_MASK) != 0;
  switch (symbol) {
    case KEY_BACKQUOTE:
      audio_pause();
      SDL_Delay(20);
      video_shutdown();
      c.scr_window = !c.scr_window;
      if (video_init()) {
        std::fprintf(stderr, "video_init() failed. Aborting.\n");
        return 1;
      }
      audio_resume();
      return 0;
    case KEY_F3:
      if (ctrl && tape_loaded()) c.tape_play_button ^= 0x10;
      return 0;
    case KEY_F5:
      emulator_reset(0);
      return 0;
    case KEY_F10:
      return 2;
    case KEY_F12:
      if (ctrl) c.scr_fps = !c.scr_fps;
      else c.limit_speed = !c.limit_speed;
      return 0;
    default:
      return 0;
  }
}

}  // namespace


int emulator_main(int argc, char** argv, int source) {
  config& c = solvind_config;
  // 1. SDL with its audio subsystem.
  if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_NOPARACHUTE) < 0) {
    std::fprintf(stderr, "SDL_Init() failed: %s\n", SDL_GetError());
    return 1;
  }
  g_sdl_started = true;
  // 2. The settings (beside the current folder's solv32.cfg when the source is 0).
  load_configuration(source);
  // 3. The printer.
  if (c.printer && !printer_open()) c.printer = 0;
  // 4. Tables.
  z80_init_tables();
  video_init_tables();
  // 5. Video.
  if (video_init()) {
    std::fprintf(stderr, "video_init() failed. Aborting.\n");
    return 1;
  }
  // 6. Audio.
  if (audio_init()) {
    std::fprintf(stderr, "audio_init() failed. Disabling sound.\n");
    c.snd_enabled = 0;
  }
  // 7. The machine.
  if (emulator_init()) {
    std::fprintf(stderr, "emulator_init() failed. Aborting.\n");
    return 1;
  }
  if (!audio_active()) c.snd_enabled = 0;
  // 8. Drives and tape; a changed disc that cannot reach its file is told when it leaves.
  disc_unsaved_hook = disc_unsaved_box;
  eject_disk_image(0);
  bool disk_placed = false, tape_placed = false;
  place_arguments(argc, argv, &disk_placed, &tape_placed);
  if (!disk_placed) place_drive(0, c.drvA_path, c.drvA_file, &c.drvA_zip);
  eject_disk_image(1);
  place_drive(1, c.drvB_path, c.drvB_file, &c.drvB_zip);
  if (!tape_placed) place_tape();
  // 9. Pacing.
  g_slice_period = static_cast<int>(20.0 / (c.speed * 25 * 0.01));
  g_ticks = static_cast<int>(SDL_GetTicks());
  g_next_second = g_ticks + 1000;
  g_next_slice = g_ticks + g_slice_period;
  g_frame_count = g_fps = 0;
  audio_resume();
  int last_exit = EXIT_FRAME;
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      switch (event.type) {
        case SDL_KEYDOWN: {
          const int code = map_sdl_key(event.key.keysym.sym);
          if (code != 0xFF) keyboard_matrix[code >> 4] &= static_cast<uint8_t>(~(1 << (code & 7)));
          break;
        }
        case SDL_KEYUP: {
          const int code = map_sdl_key(event.key.keysym.sym);
          if (code != 0xFF) {
            keyboard_matrix[code >> 4] |= static_cast<uint8_t>(1 << (code & 7));
          } else {
            const int r = special_key(event.key.keysym.sym, event.key.keysym.mod);
            if (r == 1) return 1;
            if (r == 2) return 0;
          }
          break;
        }
        case SDL_QUIT:
          return 0;
        default:
          break;
      }
    }
    const Uint32 now = SDL_GetTicks();
    if (ticks_since(now, static_cast<Uint32>(g_next_second)) >= 0) {
      g_fps = g_frame_count;
      g_frame_count = 0;
      g_next_second = static_cast<int>(now) + 1000;
    }
    if (c.limit_speed && last_exit == EXIT_SLICE) {
      int adjust = 0;
      if (c.snd_enabled && audio_active()) {
        const int fill = audio_ring_fill();
        if (fill < 2 * Ring.buffer_size) adjust = -5;
        else if (fill > 4 * Ring.buffer_size) adjust = 5;
      }
      const Uint32 again = SDL_GetTicks();
      if (ticks_since(again, static_cast<Uint32>(g_next_slice + adjust)) < 0) continue;
      g_next_slice = static_cast<int>(again) + g_slice_period;
    }
    if (!video_lock()) continue;
    if (last_exit == EXIT_FRAME) video_point_at_row(Monitor.drawn_rows);
    last_exit = z80_run();
    if (last_exit == EXIT_FRAME) {
      ++g_frame_count;
      if (c.scr_fps) {
        char text[32];
        std::snprintf(text, sizeof text, "%3dFPS %3d%%", g_fps, g_fps * 100 / 50);
        draw_text(reinterpret_cast<uint32_t*>(Video.back_buffer) + c.fps_offset, text, 1);
      }
      video_unlock();
      video_display();
    } else {
      video_unlock();
    }
  }
}

void emulator_shutdown(void) {
  printer_close();
  emulator_free();
  eject_disk_image(0);
  eject_disk_image(1);
  eject_tape();
  zip_free_list(&zip_info);
  audio_shutdown();
  video_shutdown();
  if (g_sdl_started) SDL_Quit();
  g_sdl_started = false;
  // Every module's state goes back to the start for the next run in this process.
  machine_clear();
}

}  // namespace solvind
