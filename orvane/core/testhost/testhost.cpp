// The in-memory test host (testhost.h): the Orvane host interface over tables in memory.
// Linked into the core's tests in place of the Windows host.
#include "testhost.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "core.h"

namespace {

// The cast to unsigned char matters because toupper is undefined for negative values, which a
// plain char may hold above 0x7F. Paths, resource types and names all go through here, so lookups
// ignore case.
std::string Upper(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// What a HostFile handle points to: made by HostOpenFile, deleted by HostCloseFile or
// HostDiscardFile. It keeps the path, not a pointer to the bytes, so each read or write looks the
// file up again.
struct OpenFile {
  std::string path;
  bool writing = false;
  // The next byte to read. Writes append whatever its value and merely advance it.
  size_t position = 0;
  bool fresh = false;          // HOST_FILE_REPLACE: the bytes take the path's place at the close
  bool failed = false;         // a write failed
  std::vector<uint8_t> bytes;  // a fresh file's bytes
};

struct State {
  TestHostStats stats;
  std::map<std::string, std::vector<uint8_t>> files;       // by upper-cased path
  std::map<std::string, std::vector<uint8_t>> resources;   // by "TYPE/NAME"
  int romset = 0;
  HostPixelFormat format;
  HostSurfaceLock lock;
  std::vector<uint8_t> surface;
  int surface_bpp = 32;
  int pitch_padding = 64;
  int width = 0, height = 0, pitch = 0;
  bool fail_lock = false;
  bool sound = false;
  HostSoundFormat sound_format;
  std::vector<uint8_t> ring;
  // Where the next sound lock starts; unlocking moves it on by the locked length.
  uint32_t cursor = 0;
  uint32_t locked = 0;
  bool fail_sound_lock = false;
  std::vector<uint8_t> sound_log;
  int quit_after = 0;
  int console_quit = 0;
  TestHostPumpFn on_pump = nullptr;
  void* on_pump_user = nullptr;
  bool pump_quit = false;  // the pump routine answered quit
  TestHostFrameFn on_frame = nullptr;
  void* on_frame_user = nullptr;
  bool render_sound = true;
  bool fail_open = false;
  int scratch_files = 0;      // scratch names handed out
  long long write_room = -1;  // bytes the drive still takes; -1: no limit
};

// Made on first use and replaced by TestHostReset, so pointers and references into the old state
// (statistics, surface, ring) must not be kept across a reset.
State* g = nullptr;

State& S() {
  if (!g) g = new State();
  return *g;
}

// The bytes of a write of n that fit on the drive (all of them without a limit), taken from
// its room.
size_t TakeRoom(size_t n) {
  // With room for 10 bytes, a write of 6 gets 6 and leaves 4; the next write of 6 gets 4 and
  // leaves 0, and after that nothing fits.
  long long& room = S().write_room;
  if (room < 0) return n;
  const size_t fits = static_cast<long long>(n) <= room ? n : static_cast<size_t>(room);
  room -= static_cast<long long>(fits);
  return fits;
}

// Each mask is the channel's bits moved up by its shift: five red bits at 11 give 0x1F << 11 =
// 0xF800. At other depths, such as 8, only bits_per_pixel is set and masks and shifts stay zero.
void SetFormat(int bpp) {
  HostPixelFormat& f = S().format;
  std::memset(&f, 0, sizeof f);
  f.bits_per_pixel = bpp;
  if (bpp == 16) {
    f.red_bits = 5, f.red_mask = 0xF800, f.red_shift = 11;
    f.green_bits = 6, f.green_mask = 0x07E0, f.green_shift = 5;
    f.blue_bits = 5, f.blue_mask = 0x001F, f.blue_shift = 0;
  } else if (bpp == 32) {
    f.red_bits = 8, f.red_mask = 0xFF0000, f.red_shift = 16;
    f.green_bits = 8, f.green_mask = 0x00FF00, f.green_shift = 8;
    f.blue_bits = 8, f.blue_mask = 0x0000FF, f.blue_shift = 0;
  }
}

}  // namespace

// ---- Test controls -----------------------------------------------------------------------

void TestHostReset(void) {
  // Drops every file, resource, routine and setting, so it has to come before a test's own setup.
  delete g;
  g = new State();
  std::memset(&g->stats, 0, sizeof g->stats);
  std::memset(&g->lock, 0, sizeof g->lock);
  // Channels, bits, rate. Sound itself stays unavailable until TestHostSetSound, and
  // HostGetSoundFormat returns null until then.
  g->sound_format = {2, 8, 22050};
  SetFormat(32);
}

TestHostStats* TestHostGetStats(void) { return &S().stats; }

void TestHostPutFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  S().files[Upper(path)] = bytes;
}

void TestHostPutFile(const std::string& path, const void* bytes, size_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  S().files[Upper(path)] = std::vector<uint8_t>(p, p + length);
}

// Null means no such file; an empty file gives a pointer to an empty vector. The pointer refers to
// the stored bytes, so it sees later writes and dies when the file is removed or the host reset.
const std::vector<uint8_t>* TestHostGetFile(const std::string& path) {
  auto it = S().files.find(Upper(path));
  return it == S().files.end() ? nullptr : &it->second;
}

// Affects HostOpenFile, HostSaveFile and HostMakeScratchFile; HostLoadFile still finds its files.
void TestHostFailFileOpen(bool fail) { S().fail_open = fail; }

// Zero is a full drive; any negative number lifts the limit.
void TestHostLimitWrites(long long bytes) { S().write_room = bytes < 0 ? -1 : bytes; }

void TestHostRemoveFile(const std::string& path) { S().files.erase(Upper(path)); }

// False only if the file can't be opened, and then bytes is left as it was. An empty file gives
// true and no bytes.
bool TestHostReadRealFile(const std::string& path, std::vector<uint8_t>* bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes->clear();
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
  std::fclose(f);
  return true;
}

void TestHostAddResource(const std::string& type, const std::string& name,
                         const std::vector<uint8_t>& bytes) {
  S().resources[Upper(type) + "/" + Upper(name)] = bytes;
}

void TestHostWithholdResource(const std::string& type, const std::string& name) {
  S().resources.erase(Upper(type) + "/" + Upper(name));
}

int TestHostSelectedRomSet(void) { return S().romset; }

// Stops at the first file that can't be opened; images added before it stay served.
bool TestHostServeRomFolder(const std::string& folder) {
  static const char* const kNames[] = {"amsdos", "cpc464", "cpc664", "cpc6128"};
  for (const char* name : kNames) {
    std::vector<uint8_t> bytes;
    if (!TestHostReadRealFile(folder + "/" + name + ".rom", &bytes)) return false;
    TestHostAddResource("ROM", name, bytes);
  }
  return true;
}

// Each image has its own fill byte, so a byte read back tells which one was loaded. The 0x8000
// images are uniform, so their OS and BASIC halves look the same.
void TestHostServeDummyRoms(void) {
  TestHostAddResource("ROM", "AMSDOS", std::vector<uint8_t>(0x4000, 0x07));
  TestHostAddResource("ROM", "CPC464", std::vector<uint8_t>(0x8000, 0x03));
  TestHostAddResource("ROM", "CPC664", std::vector<uint8_t>(0x8000, 0x04));
  TestHostAddResource("ROM", "CPC6128", std::vector<uint8_t>(0x8000, 0x05));
}

// The pixel format changes at once, but the surface keeps its size and pitch until the next
// HostSetDisplayMode. Call this before setting up a renderer, as the fixtures do.
void TestHostSetSurfaceFormat(int bits_per_pixel, int pitch_padding) {
  S().surface_bpp = bits_per_pixel;
  S().pitch_padding = pitch_padding;
  SetFormat(bits_per_pixel);
}

void TestHostFailSurfaceLock(bool fail) { S().fail_lock = fail; }
std::vector<uint8_t>* TestHostSurface(void) { return &S().surface; }

// Looks at the surface without a lock: no call is counted and a forced lock failure has no effect.
// The pixels are null until a display mode has been set.
HostSurfaceLock TestHostSurfaceInfo(void) {
  HostSurfaceLock info;
  info.pixels = S().surface.empty() ? nullptr : S().surface.data();
  info.width = S().width;
  info.height = S().height;
  info.pitch = S().pitch;
  return info;
}

// Starts a zeroed ring with the cursor at 0; the sound log keeps what it already holds.
void TestHostSetSound(bool available, int channels, int bits, int rate, uint32_t ring_size) {
  S().sound = available;
  S().sound_format = {channels, bits, rate};
  S().ring.assign(ring_size, 0);
  S().cursor = 0;
}

// Wraps into the ring: 1200 in a ring of 1000 becomes 200. An empty ring gives 0, since the
// remainder by zero is undefined.
void TestHostSetSoundCursor(uint32_t cursor) {
  S().cursor = S().ring.empty() ? 0 : cursor % S().ring.size();
}

void TestHostFailSoundLock(bool fail) { S().fail_sound_lock = fail; }
const std::vector<uint8_t>& TestHostSoundRing(void) { return S().ring; }
const std::vector<uint8_t>& TestHostSoundLog(void) { return S().sound_log; }

// Compared with the total of paced frames since the reset, not counted from this call. Passing the
// current total, as CpcTypeFrame does, makes the next pump answer quit; zero or less turns it off.
void TestHostQuitAfterFrames(int n) { S().quit_after = n; }
void TestHostSetConsoleQuit(int flag) { S().console_quit = flag; }

void TestHostOnFrame(TestHostFrameFn routine, void* user) {
  S().on_frame = routine;
  S().on_frame_user = user;
}

void TestHostOnPump(TestHostPumpFn routine, void* user) {
  S().on_pump = routine;
  S().on_pump_user = user;
  // Without this, a quit answered by the previous routine would keep the new one from being
  // called.
  S().pump_quit = false;
}

void TestHostRenderSoundOnPace(bool on) { S().render_sound = on; }

// ---- The host interface ------------------------------------------------------------------

int HostLoadFile(const char* path, uint8_t** data, uint32_t* length, int* owned) {
  S().stats.load_file_calls++;
  *data = nullptr;
  *length = 0;
  if (owned) *owned = 0;
  if (!path || !*path) return 0;
  const size_t n = std::strlen(path);
  // "<os.rom>" becomes "OS.ROM" and is served from the resources. The data then points into the
  // host's own storage, so owned stays 0 and the caller must not free it.
  if (n >= 3 && path[0] == '<' && path[n - 1] == '>') {
    const std::string name = Upper(std::string(path + 1, n - 2));
    return HostLoadRomResource(name.c_str(), data, length) != nullptr;
  }
  const std::vector<uint8_t>* file = TestHostGetFile(path);
  // An empty file counts as a failed load, and the size must fit the 32-bit length.
  if (!file || file->empty() || file->size() > 0xFFFFFFFFu) return 0;
  uint8_t* copy = static_cast<uint8_t*>(std::malloc(file->size()));
  if (!copy) return 0;
  std::memcpy(copy, file->data(), file->size());
  *data = copy;
  *length = static_cast<uint32_t>(file->size());
  // The caller now owns the malloc'd copy and releases it with free, which FreeIfNotNull does
  // while counting it.
  if (owned) *owned = 1;
  return 1;
}

HostFile HostOpenFile(const char* path, int mode) {
  if (!path || !*path || S().fail_open) return nullptr;
  OpenFile* f = new OpenFile();
  f->path = Upper(path);
  // Any mode other than HOST_FILE_READ writes. Apart from HOST_FILE_REPLACE, such an open creates
  // or empties the file at once, while a read needs it to exist.
  f->writing = mode != HOST_FILE_READ;
  f->fresh = mode == HOST_FILE_REPLACE;
  if (f->fresh) {
    // Nothing happens to the path until the close.
  } else if (f->writing) {
    S().files[f->path].clear();
  } else if (!S().files.count(f->path)) {
    delete f;
    return nullptr;
  }
  S().stats.open_files++;
  return f;
}

int HostCloseFile(HostFile file) {
  if (!file) return 0;
  OpenFile* f = static_cast<OpenFile*>(file);
  // After a short write the close returns 0, though the handle is gone all the same. A fresh
  // file's bytes are then dropped and the path keeps its old contents; other files keep the part
  // that fitted.
  const bool ok = !f->failed;
  if (f->fresh && ok) S().files[f->path] = f->bytes;
  delete f;
  S().stats.open_files--;
  return ok ? 1 : 0;
}

int HostDiscardFile(HostFile file) {
  if (!file) return 0;
  OpenFile* f = static_cast<OpenFile*>(file);
  // Only a fresh file can be undone; for the others the bytes are already in place, so this is an
  // ordinary close with its result.
  if (!f->fresh) return HostCloseFile(file);
  delete f;
  S().stats.open_files--;
  return 1;
}

uint32_t HostFileLength(HostFile file) {
  if (!file) return 0;
  return static_cast<uint32_t>(S().files[static_cast<OpenFile*>(file)->path].size());
}

int HostReadFile(HostFile file, void* buffer, uint32_t n) {
  if (!file) return 0;
  OpenFile* f = static_cast<OpenFile*>(file);
  const std::vector<uint8_t>& bytes = S().files[f->path];
  // All or nothing: at position 8 of a 10-byte file, a read of 4 fails, copies nothing and leaves
  // the position at 8.
  if (f->writing || f->position + n > bytes.size()) return 0;
  if (n) std::memcpy(buffer, bytes.data() + f->position, n);
  f->position += n;
  return 1;
}

int HostWriteFile(HostFile file, const void* buffer, uint32_t n) {
  if (!file) return 0;
  OpenFile* f = static_cast<OpenFile*>(file);
  if (!f->writing) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  std::vector<uint8_t>& bytes = f->fresh ? f->bytes : S().files[f->path];
  // With room for 3, a write of 5 stores 3 bytes and returns 0; the failed mark then carries the
  // error on to HostCloseFile.
  const size_t fits = TakeRoom(n);
  bytes.insert(bytes.end(), p, p + fits);
  f->position += fits;
  if (fits < n) f->failed = true;
  return fits == n ? 1 : 0;
}

// A save that does not fit leaves the old file (its fresh copy is removed, the room given back).
int HostSaveFile(const char* path, const void* buffer, uint32_t length) {
  if (!path || !*path || !buffer || length == 0 || S().fail_open) return 0;
  // Remembered because TakeRoom uses up what is left even when the save doesn't fit: with room for
  // 100, a save of 150 would leave 0.
  const long long room = S().write_room;
  if (TakeRoom(length) < length) {
    S().write_room = room;
    return 0;
  }
  TestHostPutFile(path, buffer, length);
  return 1;
}

// Scratch files are named "SCRATCH1.TMP", "SCRATCH2.TMP", ... in the order they are made.
int HostMakeScratchFile(char* name, uint32_t size) {
  if (!name || size < HOST_SCRATCH_NAME || S().fail_open) return 0;
  std::snprintf(name, size, "SCRATCH%d.TMP", ++S().scratch_files);
  // Creates the file empty, so it can be opened for reading straight away. The name is already
  // upper case and so matches the keys other calls look up.
  S().files[name].clear();
  return 1;
}

int HostRemoveFile(const char* path) {
  return path && S().files.erase(Upper(path)) ? 1 : 0;
}

void HostSelectRomSet(int index) { S().romset = index; }

uint8_t* HostLoadRomResource(const char* name, uint8_t** data, uint32_t* length) {
  static const char* const kSetNames[] = {nullptr, nullptr, "AMSDOS", "CPC464",
                                          "CPC664", "CPC6128", "CPCPLUS", "KCC"};
  S().stats.rom_requests++;
  *data = nullptr;
  *length = 0;
  const std::string full = Upper(name ? name : "");
  const size_t dot = full.rfind('.');
  const std::string stem = dot == std::string::npos ? full : full.substr(0, dot);
  const std::string type = dot == std::string::npos ? "" : full.substr(dot + 1);
  const int set = S().romset;
  // Sets 2 to 7 choose the image by machine and ignore the stem; any other set looks up the stem
  // itself. With set 3, "OS.ROM" and "BASIC.ROM" both lead to "ROM/CPC464".
  const std::string resource = (set >= 2 && set <= 7) ? kSetNames[set] : stem;
  auto it = S().resources.find(type + "/" + resource);
  if (it == S().resources.end() || it->second.empty()) return nullptr;
  std::vector<uint8_t>& bytes = it->second;
  uint8_t* p = bytes.data();
  uint32_t n = static_cast<uint32_t>(bytes.size());
  // A 0x8000 image holds the OS in its first 0x4000 bytes and BASIC in the rest, and the stem
  // picks the half. The pointer goes into the stored resource, so it is valid only until that is
  // replaced, withheld or reset.
  if (n == 0x8000 && stem == "OS") {
    n = 0x4000;
  } else if (n == 0x8000 && stem == "BASIC") {
    p += 0x4000;
    n = 0x4000;
  }
  *data = p;
  *length = n;
  return p;
}

int HostSetDisplayMode(int mode, int width, int height, int depth) {
  State& s = S();
  // Recorded before the checks, so a refused request shows in the statistics too.
  s.stats.set_display_calls++;
  s.stats.display_mode = mode;
  s.stats.display_width = width;
  s.stats.display_height = height;
  s.stats.display_depth = depth;
  if ((mode != HOST_DISPLAY_WINDOWED && mode != HOST_DISPLAY_FULLSCREEN) || width <= 0 ||
      height <= 0)
    return 0;
  if (mode == HOST_DISPLAY_FULLSCREEN && depth != 0 && depth != 8 && depth != 16 && depth != 32)
    return 0;
  // Has to come before the pitch is worked out, which uses the new depth. Depth 0 keeps the
  // current format, and windowed modes ignore the depth.
  if (mode == HOST_DISPLAY_FULLSCREEN && depth != 0) TestHostSetSurfaceFormat(depth, s.pitch_padding);
  s.width = width;
  s.height = height;
  // In bytes: 640 pixels at 32 bits with 64 of padding give 640 * 4 + 64 = 2624. The padding
  // exposes drawing code that takes the pitch to be just the width times the pixel size.
  s.pitch = width * (s.surface_bpp / 8) + s.pitch_padding;
  // The surface starts zeroed, and pixel pointers from earlier locks are no longer valid.
  s.surface.assign(static_cast<size_t>(s.pitch) * height, 0);
  return 1;
}

HostPixelFormat* HostGetPixelFormat(void) { return &S().format; }

int HostLockSurface(void) {
  State& s = S();
  s.stats.lock_surface_calls++;
  if (s.fail_lock || s.surface.empty()) return 0;
  s.lock.pixels = s.surface.data();
  s.lock.width = s.width;
  s.lock.height = s.height;
  s.lock.pitch = s.pitch;
  return 1;
}

HostSurfaceLock* HostGetSurfaceLock(void) { return &S().lock; }
void HostUnlockSurface(void) { S().stats.unlock_surface_calls++; }
void HostPresentSurface(void) { S().stats.present_calls++; }

int HostSoundAvailable(void) { return S().sound ? 1 : 0; }
HostSoundFormat* HostGetSoundFormat(void) { return S().sound ? &S().sound_format : nullptr; }

int HostLockSoundBuffer(void** first, uint32_t* first_length, void** second,
                        uint32_t* second_length, uint32_t n) {
  State& s = S();
  s.stats.sound_lock_calls++;
  *first = *second = nullptr;
  *first_length = *second_length = 0;
  const uint32_t size = static_cast<uint32_t>(s.ring.size());
  if (!s.sound || s.fail_sound_lock || n == 0 || n > size) return 0;
  // A request past the ring's end comes in two parts: with a ring of 1000, the cursor at 900 and n
  // = 300, the first is 100 bytes at 900 and the second 200 bytes from the start.
  const uint32_t head = size - s.cursor;
  *first = s.ring.data() + s.cursor;
  *first_length = n < head ? n : head;
  if (n > head) {
    *second = s.ring.data();
    *second_length = n - head;
  }
  s.locked = n;
  return 1;
}

void HostUnlockSoundBuffer(void) {
  State& s = S();
  s.stats.sound_unlock_calls++;
  const uint32_t size = static_cast<uint32_t>(s.ring.size());
  // Logs the locked bytes in playing order, across the wrap, before the cursor moves. Clearing the
  // length afterwards makes a second unlock log nothing.
  for (uint32_t k = 0; k < s.locked && size; ++k) s.sound_log.push_back(s.ring[(s.cursor + k) % size]);
  if (size) s.cursor = (s.cursor + s.locked) % size;
  s.locked = 0;
}

int HostPumpMessages(void) {
  State& s = S();
  s.stats.pump_calls++;
  // Once the routine has answered quit it is not called again, and every later pump quits until
  // TestHostOnPump installs a routine.
  if (!s.pump_quit && s.on_pump && s.on_pump(s.on_pump_user)) s.pump_quit = true;
  if (s.pump_quit) return 1;
  return s.quit_after > 0 && s.stats.pace_calls >= s.quit_after;
}

void HostSetDiskLight(int drive, int on) {
  S().stats.disk_light_calls++;
  S().stats.disk_light_drive = drive;
  S().stats.disk_light_on = on;
}

void HostPaceFrame(int windowed) {
  State& s = S();
  // Counted before the frame routine runs, so the routine sees a total that includes this frame.
  // Sound comes after it and so reflects what the routine changed, such as keys pressed.
  s.stats.pace_calls++;
  if (windowed) s.stats.pace_windowed_calls++;
  if (s.on_frame) s.on_frame(s.on_frame_user);
  if (windowed && s.render_sound) RenderFrameSound();
}

// Honours the frame limit as the pump does, but neither calls the pump routine nor sees its quit.
int HostConsoleQuit(void) {
  State& s = S();
  if (s.console_quit) return 1;
  return s.quit_after > 0 && s.stats.pace_calls >= s.quit_after;
}

void FreeIfNotNull(void* block) {
  if (!block) return;
  // Null blocks are not counted, so the total is that of blocks really released.
  S().stats.free_calls++;
  std::free(block);
}
