// The Solvind32 test host: the resource seam over a table, the writing of a disc image's file
// whole, its read-only attribute and its stamp, the settings' defaults, held keys and bounded
// runs (see testhost.h).
#include "testhost.h"

#include "video.h"

#include <cstdio>
#include <cstring>
#include <map>

#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Keyed by type first, then name. host_find_resource hands out pointers into these vectors, so
// such a pointer holds only until its entry is replaced, removed or cleared by testhost_reset;
// adding other entries does not move it.
std::map<std::string, std::vector<uint8_t>> g_resources;  // "TYPE/NAME"
int g_requests;
// The code's high nibble is the matrix row and its low three bits the bit in that row. An entry
// whose frames reach 0 stays in the list but no longer presses anything.
struct held_key {
  int code;
  int frames;
};
std::vector<held_key> g_keys;
int g_slices;
std::vector<uint8_t> g_surface;
int g_pitch, g_bytes;

// Rebuilds the whole matrix from "all up", since a pressed key is a 0 bit. Code 0x47, for example,
// clears bit 7 of row 4. Keys therefore come up simply by no longer being counted in.
void apply_keys(void) {
  std::memset(solvind::keyboard_matrix, 0xFF, sizeof solvind::keyboard_matrix);
  for (const held_key& k : g_keys)
    if (k.frames > 0) solvind::keyboard_matrix[(k.code >> 4) & 15] &= static_cast<uint8_t>(~(1 << (k.code & 7)));
}

}  // namespace

namespace solvind {

// Failed lookups are counted too, and leave *size unwritten.
const uint8_t* host_find_resource(const char* name, const char* type, size_t* size) {
  ++g_requests;
  auto it = g_resources.find(std::string(type) + "/" + name);
  if (it == g_resources.end()) return nullptr;
  *size = it->second.size();
  return it->second.data();
}

// As the Windows host does it: a fresh file of a unique name beside the target, every write and
// the close checked, then one rename over the target; a read-only target is refused.
bool host_write_file(const char* path, const void* bytes, size_t size, char* reason, size_t reason_size) {
  // Checked first because a POSIX rename asks for write permission on the folder, not on the file
  // it replaces, so it would overwrite a read-only target.
  if (host_file_read_only(path)) {
    std::snprintf(reason, reason_size, "The file is read-only.");
    return false;
  }
  char scratch[1024];
  std::snprintf(scratch, sizeof scratch, "%s.XXXXXX", path);
#ifdef _WIN32
  const bool made = _mktemp_s(scratch, std::strlen(scratch) + 1) == 0;
#else
  const int fd = mkstemp(scratch);
  const bool made = fd >= 0;
  // mkstemp has already created the file; only its name is needed from here on.
  if (made) close(fd);
#endif
  FILE* f = made ? std::fopen(scratch, "wb") : nullptr;
  if (!f) {
    std::snprintf(reason, reason_size, "A new file cannot be made beside it.");
    return false;
  }
  bool ok = std::fwrite(bytes, 1, size, f) == size;
  // Buffered bytes may fail only at the flush or the close. Keeping ok on the right of && makes
  // both calls run even after a failed write, so the file is always closed.
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
#ifdef _WIN32
  ok = ok && MoveFileExA(scratch, path, MOVEFILE_REPLACE_EXISTING) != 0;
#else
  ok = ok && std::rename(scratch, path) == 0;
#endif
  if (!ok) {
    // The rename comes last, so a failure up to here leaves the old target as it was and only the
    // scratch file has to go.
    std::remove(scratch);
    std::snprintf(reason, reason_size, "The file cannot be written.");
  }
  return ok;
}

// A path that cannot be examined counts as writable, which lets host_write_file create a new file.
bool host_file_read_only(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && !(st.st_mode & S_IWUSR);
}

// Size, write time and file identity, as fine as the platform keeps them.
bool host_file_stamp(const char* path, host_stamp* stamp) {
#ifdef _WIN32
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &a)) return false;
  stamp->size = static_cast<uint64_t>(a.nFileSizeHigh) << 32 | a.nFileSizeLow;
  stamp->written = static_cast<uint64_t>(a.ftLastWriteTime.dwHighDateTime) << 32 | a.ftLastWriteTime.dwLowDateTime;
  stamp->identity = 0;
#else
  struct stat st;
  if (stat(path, &st) != 0) return false;
  stamp->size = static_cast<uint64_t>(st.st_size);
  stamp->written = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(st.st_mtim.tv_nsec);
  // The shift binds tighter than the XOR: the device number moves up 40 bits, then mixes with the
  // inode number.
  stamp->identity = static_cast<uint64_t>(st.st_ino) ^ static_cast<uint64_t>(st.st_dev) << 40;
#endif
  return true;
}

}  // namespace solvind

// The surface is dropped as well, so testhost_set_surface has to run again before testhost_pixel
// is used.
void testhost_reset(void) {
  solvind::machine_clear();
  g_resources.clear();
  g_requests = 0;
  g_keys.clear();
  g_slices = 0;
  g_surface.clear();
  solvind::config& c = solvind::solvind_config;
  std::memset(&c, 0, sizeof c);
  c.model = 2;
  c.jumpers = 0x1E;
  c.ram_size = 128;
  c.speed = 4;
  c.limit_speed = 1;
  c.scr_intensity = 10;
  c.snd_playback_rate = 2;
  c.max_track_size = 5990;
  std::snprintf(c.rom_path, sizeof c.rom_path, "rom");
  std::snprintf(c.printer_file, sizeof c.printer_file, "printer.dat");
  std::snprintf(c.rom_file[7], sizeof c.rom_file[7], "<amsdos.rom>");
  solvind::z80_init_tables();
  solvind::video_init_tables();
}

bool testhost_set_surface(int depth, int style, int padding) {
  g_bytes = depth == 8 ? 1 : depth <= 16 ? 2 : depth == 24 ? 3 : 4;
  // Rounded up to a multiple of 4 because scr_pitch counts 4-byte units: 2301 bytes become 2304,
  // and scr_pitch 576.
  g_pitch = (solvind::BACK_BUFFER_WIDTH * g_bytes + padding + 3) & ~3;
  g_surface.assign(static_cast<size_t>(g_pitch) * solvind::BACK_BUFFER_HEIGHT, 0);
  solvind::solvind_config.scr_depth = depth;
  solvind::solvind_config.scr_style = style;
  solvind::solvind_config.scr_pitch = g_pitch / 4;
  if (solvind::video_compute_colours()) return false;
  solvind::video_select_renderers();
  solvind::video_set_back_buffer(g_surface.data(), g_pitch, solvind::BACK_BUFFER_WIDTH, solvind::BACK_BUFFER_HEIGHT);
  solvind::video_set_offsets(1);
  return true;
}

std::vector<uint8_t>& testhost_surface(void) { return g_surface; }
int testhost_surface_pitch(void) { return g_pitch; }

// Joins the bytes lowest first, so 0x34, 0x12 at 16 bits gives 0x1234. Coordinates are not checked
// and must lie on the surface.
uint32_t testhost_pixel(int x, int y) {
  const uint8_t* at = g_surface.data() + static_cast<size_t>(y) * g_pitch + static_cast<size_t>(x) * g_bytes;
  uint32_t v = 0;
  for (int b = 0; b < g_bytes; ++b) v |= static_cast<uint32_t>(at[b]) << (8 * b);
  return v;
}

void testhost_add_resource(const std::string& name, const std::string& type, const std::vector<uint8_t>& bytes) {
  g_resources[type + "/" + name] = bytes;
}

void testhost_remove_resource(const std::string& name, const std::string& type) {
  g_resources.erase(type + "/" + name);
}

int testhost_resource_requests(void) { return g_requests; }

bool testhost_read_file(const std::string& path, std::vector<uint8_t>* bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes->clear();
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->insert(bytes->end(), buf, buf + n);
  std::fclose(f);
  return true;
}

std::string testhost_rom_folder(void) { return std::string(TARNBOX_TESTDATA) + "/roms"; }

// Stops at the first file that cannot be opened; those already added stay registered.
bool testhost_serve_rom_folder(const std::string& folder) {
  static const char* const kNames[4][2] = {
      {"amsdos.rom", "AMSDOS"}, {"cpc464.rom", "CPC464"}, {"cpc664.rom", "CPC664"}, {"cpc6128.rom", "CPC6128"}};
  for (const auto& n : kNames) {
    std::vector<uint8_t> bytes;
    if (!testhost_read_file(folder + "/" + n[0], &bytes)) return false;
    testhost_add_resource(n[1], "ROM", bytes);
  }
  return true;
}

// Takes effect when the next testhost_run starts, whereas testhost_release_all changes the matrix
// at once.
void testhost_hold_key(int code, int frames) { g_keys.push_back({code, frames}); }

void testhost_release_all(void) {
  g_keys.clear();
  apply_keys();
}

// Ends after the given frames or exits, whichever comes first; exits of 0 sets no limit. Slices
// count as exits but not as frames: with frames 5 and exits 3, the sequence slice, frame, slice
// returns 1 and leaves g_slices at 2.
int testhost_run(int frames, int exits, testhost_frame_fn each_frame, void* user) {
  int done = 0, seen = 0;
  g_slices = 0;
  apply_keys();
  while (done < frames && (exits == 0 || seen < exits)) {
    const int exit = solvind::z80_run();
    ++seen;
    if (exit == solvind::EXIT_SLICE) {
      ++g_slices;
      continue;
    }
    ++done;
    // Keys age by finished frames, not slices: one held for 1 frame is down during the first and
    // up before the second.
    for (held_key& k : g_keys)
      if (k.frames > 0) --k.frames;
    apply_keys();
    if (each_frame && !each_frame(user)) break;
  }
  return done;
}

int testhost_slices(void) { return g_slices; }
