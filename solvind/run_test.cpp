// emulator_main without a window (SDL's dummy video driver), with keys pushed into SDL's event
// queue by a driver thread: the images of the argument vector and of the settings, the special
// keys, and the sound three ways: Wine's default (no device: the run goes on silent), SDL's disk
// audio (the file holds what the callback copied: a tone program's frequency at 16-bit stereo
// and 8-bit mono, silence at volume 0) and, in a ctest entry of its own that gives Wine the
// null ALSA device, SDL's Windows driver (8 bits granted unsigned, the ring drained and kept
// ahead).  The media come from run_fixtures.sh; the ROMs are the test program's resources.
#include <SDL.h>
#undef main

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "emulator.h"
#include "fdc.h"
#include "media.h"
#include "psg.h"
#include "solvind.h"
#include "video.h"

namespace {

using namespace solvind;
using Bytes = std::vector<uint8_t>;

const std::string kMedia = SOLVIND_RUN_MEDIA;

std::string Media(const char* name) { return kMedia + "/" + name; }

bool WaitFor(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (done()) return true;
    Sleep(10);
  }
  return done();
}

// Emulated frames (312 horizontal syncs each) from now.
bool WaitFrames(int n) {
  const uint32_t start = Monitor.syncs_since_reset;
  return WaitFor([&] { return Monitor.syncs_since_reset - start >= 312u * n; }, 30000);
}

// A key pressed and released through SDL's queue, with the modifiers given.
void Push(SDLKey key, int modifiers = 0) {
  for (Uint8 type : {static_cast<Uint8>(SDL_KEYDOWN), static_cast<Uint8>(SDL_KEYUP)}) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = static_cast<SDLMod>(modifiers);
    SDL_PushEvent(&e);
  }
}

void WriteSettings(const std::string& extra) {
  FILE* f = std::fopen("solv32.cfg", "w");
  ASSERT_TRUE(f);
  std::fprintf(f, "[system]\nmodel=2\n[video]\nscr_width=800\nscr_height=600\nscr_bpp=32\nscr_window=1\n"
                  "[rom]\nslot07=<amsdos.rom>\n%s", extra.c_str());
  std::fclose(f);
}

struct Outcome {
  int result = -1;
  std::string errors;
  bool driven = false;
  std::vector<std::string> boxes;  // the texts of the message boxes, in order
};

// How a message box is answered (its text given): the button pressed.  The Save dialog of a
// disc is answered by `save_as`: the name typed, or empty to cancel it.
std::function<int(const std::string&)> g_answer;
std::function<std::string()> g_save_as;

std::string Text(HWND w, int id) {
  char text[2048] = "";
  GetDlgItemTextA(w, id, text, sizeof text);
  return text;
}

struct Dialogs {
  std::vector<HWND> found;
};
BOOL CALLBACK CollectDialogs(HWND w, LPARAM p) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char name[16] = "";
  GetClassNameA(w, name, sizeof name);
  if (pid == GetCurrentProcessId() && std::strcmp(name, "#32770") == 0 && IsWindowVisible(w))
    reinterpret_cast<Dialogs*>(p)->found.push_back(w);
  return TRUE;
}

// Answers the process's message boxes and Save dialogs while a run lasts, keeping the boxes'
// texts: a box is pressed with g_answer's button (OK, or No, without one), a Save dialog gets
// g_save_as's name (Cancel without one).
class BoxWatcher {
 public:
  BoxWatcher() : thread_([this] { Watch(); }) {}
  ~BoxWatcher() {
    stop_ = true;
    thread_.join();
  }
  std::vector<std::string> texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }

 private:
  void Watch() {
    std::set<HWND> answered;
    while (!stop_) {
      Dialogs d;
      EnumWindows(CollectDialogs, reinterpret_cast<LPARAM>(&d));
      for (HWND w : d.found) {
        if (answered.count(w)) continue;
        char caption[128] = "";
        GetWindowTextA(w, caption, sizeof caption);
        const std::string text = Text(w, 0xFFFF);
        if (std::strcmp(caption, "Save Disk Image As") == 0) {
          const std::string name = g_save_as ? g_save_as() : std::string();
          if (!name.empty()) SetWindowTextA(GetDlgItem(w, 1148) ? GetDlgItem(w, 1148) : GetDlgItem(w, 1152), name.c_str());
          answered.insert(w);
          PostMessageA(w, WM_COMMAND, name.empty() ? IDCANCEL : IDOK, 0);
        } else if (!text.empty()) {
          {
            std::lock_guard<std::mutex> lock(mutex_);
            texts_.push_back(text);
          }
          answered.insert(w);
          const bool yes_no = GetDlgItem(w, IDYES) != nullptr;
          PostMessageA(w, WM_COMMAND, g_answer ? g_answer(text) : (yes_no ? IDNO : IDOK), 0);
        }
      }
      Sleep(20);
    }
  }
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::thread thread_;
};

// Runs emulator_main over the arguments while `drive` runs on its own thread (it starts once
// the machine has run a few frames and ends the run with F10 when it returns); `check` sees the
// machine before emulator_shutdown.
Outcome RunEmulator(std::vector<std::string> args, const std::function<void()>& drive,
            const std::function<void()>& check = nullptr) {
  Outcome out;
  BoxWatcher boxes;
  // An empty vector is passed as argc 1 with a null argv[0].
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  if (argv.empty()) argv.push_back(nullptr);
  std::atomic<bool> started{false};
  std::thread driver([&] {
    out.driven = WaitFor([&] { return started.load() && Monitor.syncs_since_reset > 312u * 3; }, 30000);
    if (out.driven && drive) drive();
    Push(SDLK_F10);
  });
  testing::internal::CaptureStderr();
  // The machine's counters go back to 0 when emulator_main starts it; the driver waits for them.
  Monitor.syncs_since_reset = 0;
  started = true;
  out.result = emulator_main(static_cast<int>(argv.size()), argv.data(), 0);
  out.errors = testing::internal::GetCapturedStderr();
  driver.join();
  if (check) check();
  emulator_shutdown();
  out.boxes = boxes.texts();
  return out;
}

bool HaveRoms() {
#ifdef SOLVIND_TEST_ROMS
  return true;
#else
  return false;
#endif
}

class SolvindRun : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveRoms()) GTEST_SKIP() << "the shared test data holds no ROMs; the test program carries none";
    _putenv("SDL_VIDEODRIVER=dummy");
  }
  void TearDown() override { std::remove("solv32.cfg"); }
};

// The tracks of drive A's image: each fixture has its own count (0: no image).
int DriveATracks() { return driveA.track[0][0].data ? driveA.tracks : 0; }

TEST_F(SolvindRun, ArgumentsAndSettingsPlaceTheImages) {
  const std::string settings_drive =
      "[file]\ndrvA_path=" + kMedia + "/\ndrvA_file=settings.dsk\ntape_path=" + kMedia + "/\ntape_file=tape.cdt\n";
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool settings_drive; // the settings name drive A's image and a tape
    int tracks;          // drive A's image
    bool snapshot;       // idle.sna's text at &9000
    std::vector<std::string> boxes;  // what the message boxes say, in order
  } kCases[] = {
      {"an empty argument vector runs from the settings", {}, true, 5, false, {}},
      {"-console changes nothing", {"solvind32.exe", "-console"}, true, 5, false, {}},
      {"a zip whose first member is a snapshot loads that snapshot only",
       {"solvind32.exe", Media("snapfirst.zip")}, false, 0, true, {}},
      {"of two images the first that reads goes to drive A, and those that do not are told",
       {"solvind32.exe", Media("missing.dsk"), Media("broken.dsk"), Media("first.dsk"), Media("second.dsk")}, false, 3,
       false,
       {"The disc image\r\n" + Media("missing.dsk") + "\r\ncould not be opened:\r\n",
        "The disc image\r\n" + Media("broken.dsk") +
            "\r\ncould not be read:\r\nIt is not a disc image, or it is damaged.\r\n\r\nDrive A: is empty."}},
      {"an image in a zip opens as drive A", {"solvind32.exe", Media("disc.zip")}, false, 4, false, {}},
      {"an argument's image goes before the settings' drive", {"solvind32.exe", Media("first.dsk")}, true, 3, false, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteSettings(c.settings_drive ? settings_drive : "");
    int tracks = -1;
    bool snapshot = false, tape = false;
    uint16_t pc = 0;
    const Outcome o = RunEmulator(c.args, nullptr, [&] {
      tracks = DriveATracks();
      tape = tape_loaded();
      snapshot = pbRAM && std::memcmp(pbRAM + 0x9000, "SNAPSHOT", 8) == 0;
      pc = z80.pc.w;
    });
    EXPECT_TRUE(o.driven);
    EXPECT_EQ(0, o.result) << o.errors;
    EXPECT_EQ(c.tracks, tracks);
    EXPECT_EQ(c.snapshot, snapshot);
    EXPECT_EQ(c.settings_drive, tape) << "the settings' tape";
    ASSERT_EQ(c.boxes.size(), o.boxes.size());
    for (size_t n = 0; n < c.boxes.size(); ++n)
      EXPECT_EQ(0u, o.boxes[n].find(c.boxes[n])) << o.boxes[n];
    if (c.snapshot) {
      EXPECT_EQ(0x4001, pc) << "the snapshot's program idles";
    }
  }
}

// The system's words for an error, as the boxes give them.
std::string SystemText(DWORD code) {
  char text[512] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                 nullptr);
  std::string s = text;
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

bool CopyMedia(const char* name, const std::string& to) {
  SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
  return CopyFileA(Media(name).c_str(), to.c_str(), FALSE) != 0;
}

std::string Slurp(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

// Writes sector C4 of track 0 on drive A through the controller, filled with 0x5A (the
// emulation has stopped): the result bytes.
Bytes WriteSectorC4(void) {
  fdc_set_motor(1);
  for (uint8_t b : {0x45, 0x00, 0, 0, 0xC4, 2, 0xC4, 0x2A, 0xFF}) fdc_write_data(b);
  for (int guard = 0; fdc_in_execution() && guard < 10000; ++guard) fdc_write_data(0x5A);
  Bytes result;
  for (int guard = 0; (fdc_read_status() & 0xD0) == 0xD0 && guard < 16; ++guard) result.push_back(fdc_read_data());
  return result;
}

// Sector C4 of track 0 in a copy of first.dsk (a standard image, 9 sectors of 512 bytes).
char SectorC4(const std::string& image) { return image.size() > 2048 ? image[256 + 256 + 3 * 512] : 0; }

// A disc image named for drive A that another program holds open (no sharing): the user is told
// which image, and the system's reason; the drive stays empty.  The same for the settings'
// drive.
TEST_F(SolvindRun, HeldImageIsToldAndTheDriveStaysEmpty) {
  ASSERT_TRUE(CopyMedia("first.dsk", "held_arg.dsk"));
  HANDLE holder = CreateFileA("held_arg.dsk", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);
  char cwd[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  for (bool from_settings : {false, true}) {
    SCOPED_TRACE(from_settings ? "the settings' drive" : "an argument");
    const std::string shown = from_settings ? std::string(cwd) + "\\held_arg.dsk" : "held_arg.dsk";
    WriteSettings(from_settings ? "[file]\ndrvA_path=" + std::string(cwd) + "\\\ndrvA_file=held_arg.dsk\n" : "");
    int tracks = -1;
    std::vector<std::string> args = {"solvind32.exe"};
    if (!from_settings) args.push_back("held_arg.dsk");
    const Outcome o = RunEmulator(args, nullptr, [&] { tracks = DriveATracks(); });
    EXPECT_EQ(0, o.result);
    EXPECT_EQ(0, tracks);
    ASSERT_EQ(1u, o.boxes.size());
    EXPECT_EQ("The disc image\r\n" + shown + "\r\ncould not be opened:\r\n" + SystemText(ERROR_SHARING_VIOLATION) +
                  "\r\n\r\nDrive A: is empty.",
              o.boxes[0]);
  }
  CloseHandle(holder);
  std::remove("held_arg.dsk");
}

// A changed disc that cannot reach its file is told, naming the file, with the chance to save
// it elsewhere (a Save dialog); a read-only image is write-protected and never rewritten.
TEST_F(SolvindRun, ChangedDiscThatCannotReachItsFile) {
  WriteSettings("");
  const std::string kNotSaved = "The disc in drive A: could not be saved to\r\n";
  const std::string kQuestion = "\r\n\r\nDo you want to save it under another name? Otherwise its changes are lost.";
  std::remove("rescued.dsk");

  {
    SCOPED_TRACE("a read-only image");
    ASSERT_TRUE(CopyMedia("first.dsk", "readonly.dsk"));
    ASSERT_TRUE(SetFileAttributesA("readonly.dsk", FILE_ATTRIBUTE_READONLY));
    Bytes written;
    const Outcome o = RunEmulator({"solvind32.exe", "readonly.dsk"}, nullptr, [&] { written = WriteSectorC4(); });
    EXPECT_EQ(Bytes({0x40, 0x02, 0, 0, 0, 0xC4, 2}), written) << "not writable";
    EXPECT_TRUE(o.boxes.empty());
    EXPECT_EQ(Slurp(Media("first.dsk")), Slurp("readonly.dsk"));
    EXPECT_TRUE(GetFileAttributesA("readonly.dsk") & FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA("readonly.dsk", FILE_ATTRIBUTE_NORMAL);
    std::remove("readonly.dsk");
  }
  {
    SCOPED_TRACE("an image another program holds open: saved elsewhere");
    ASSERT_TRUE(CopyMedia("first.dsk", "held.dsk"));
    HANDLE holder = CreateFileA("held.dsk", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    g_answer = [](const std::string&) { return IDYES; };
    g_save_as = [] { return std::string("rescued.dsk"); };
    Bytes written;
    const Outcome o = RunEmulator({"solvind32.exe", "held.dsk"}, nullptr, [&] { written = WriteSectorC4(); });
    CloseHandle(holder);
    EXPECT_EQ(Bytes({0x40, 0x80, 0, 0, 0, 0xC4, 2}), written);
    ASSERT_EQ(1u, o.boxes.size());
    // Windows answers a sharing violation, Wine that access is denied.
    const std::string box = o.boxes[0];
    EXPECT_TRUE(box == kNotSaved + "held.dsk\r\n" + SystemText(ERROR_SHARING_VIOLATION) + kQuestion ||
                box == kNotSaved + "held.dsk\r\n" + SystemText(ERROR_ACCESS_DENIED) + kQuestion)
        << box;
    EXPECT_EQ(Slurp(Media("first.dsk")), Slurp("held.dsk"));
    EXPECT_EQ(0x5A, SectorC4(Slurp("rescued.dsk")));
    std::remove("held.dsk");
    std::remove("rescued.dsk");
  }
  {
    SCOPED_TRACE("a disc from a zip archive: the Save dialog cancelled, asked again, saved");
    int dialogs = 0;
    // The dialog opens beside the archive, so the name typed is saved there; the emulator's
    // current folder (its solv32.cfg, the media its run names) stays where it was.
    g_save_as = [&dialogs] { return std::string(dialogs++ ? "zipped.dsk" : ""); };
    const std::string saved = Media("zipped.dsk");
    std::remove(saved.c_str());
    char before[MAX_PATH] = "", after[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof before, before);
    const Outcome o = RunEmulator({"solvind32.exe", Media("disc.zip")}, nullptr, [] { WriteSectorC4(); });
    const std::string zipped = "The disc in drive A: was changed, but it comes from the zip archive\r\n" +
                               Media("disc.zip") +
                               "\r\nwhich is not rewritten.\r\n\r\nDo you want to save the disc in a file of its "
                               "own? Otherwise its changes are lost.";
    ASSERT_EQ(2u, o.boxes.size());
    EXPECT_EQ(zipped, o.boxes[0]);
    EXPECT_EQ(zipped, o.boxes[1]);
    EXPECT_EQ(2, dialogs);
    GetCurrentDirectoryA(sizeof after, after);
    EXPECT_STREQ(before, after) << "the Save dialog moved the current folder";
    const std::string zipped_disc = Slurp(saved);
    EXPECT_EQ(4, zipped_disc.size() > 0x30 ? zipped_disc[0x30] : 0) << "GAME.DSK's 4 tracks";
    std::remove(saved.c_str());
  }
  g_answer = nullptr;
  g_save_as = nullptr;
}

// On a full drive (a small tmpfs that tools/full-drive.sh mounts, named by TARNBOX_FULL_DRIVE)
// the write-back fails with the system's reason, the image stays as it was and no scratch file
// is left beside it; No drops the changes.
TEST_F(SolvindRun, FullDrive) {
  const char* folder = std::getenv("TARNBOX_FULL_DRIVE");
  if (!folder || !*folder) GTEST_SKIP() << "runs in the entry that mounts a small full drive";
  const std::string dir = std::string("Z:") + folder;
  std::string image = dir + "\\full.dsk";
  for (char& ch : image)
    if (ch == '/') ch = '\\';
  ASSERT_TRUE(CopyMedia("first.dsk", image));
  // The rest of the drive filled.
  const std::string filler = image + ".fill";
  FILE* f = std::fopen(filler.c_str(), "wb");
  ASSERT_TRUE(f);
  static const char block[512] = {};
  while (std::fwrite(block, 1, sizeof block, f) == sizeof block) {
  }
  std::fclose(f);
  WriteSettings("");
  g_answer = [](const std::string&) { return IDNO; };
  Bytes written;
  const Outcome o = RunEmulator({"solvind32.exe", image}, nullptr, [&] { written = WriteSectorC4(); });
  g_answer = nullptr;
  EXPECT_EQ(Bytes({0x40, 0x80, 0, 0, 0, 0xC4, 2}), written);
  ASSERT_EQ(1u, o.boxes.size());
  EXPECT_EQ("The disc in drive A: could not be saved to\r\n" + image + "\r\n" + SystemText(ERROR_DISK_FULL) +
                "\r\n\r\nDo you want to save it under another name? Otherwise its changes are lost.",
            o.boxes[0]);
  EXPECT_EQ(Slurp(Media("first.dsk")), Slurp(image));
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
  std::vector<std::string> names;
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (found.cFileName[0] != '.') names.push_back(found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::vector<std::string>({"full.dsk", "full.dsk.fill"}), names) << "no scratch file left";
  std::remove(filler.c_str());
  std::remove(image.c_str());
}

TEST_F(SolvindRun, WithoutASoundDeviceTheRunGoesOnSilent) {
  // Wine here offers no sound device: SDL's Windows audio does not open.
  WriteSettings("[sound]\nenabled=1\n");
  int enabled = -1;
  const Outcome o = RunEmulator({}, [] { WaitFrames(20); }, [&] { enabled = solvind_config.snd_enabled; });
  EXPECT_EQ(0, o.result);
  EXPECT_NE(o.errors.find("Could not open audio: "), std::string::npos) << o.errors;
  EXPECT_NE(o.errors.find("audio_init() failed. Disabling sound.\n"), std::string::npos) << o.errors;
  EXPECT_EQ(0, enabled);
}

TEST_F(SolvindRun, SpecialKeys) {
  WriteSettings("");
  struct Seen {
    int limit, fps, window, play;
    bool marker;
  };
  std::vector<Seen> seen;
  auto note = [&seen] {
    WaitFrames(3);
    const config& c = solvind_config;
    seen.push_back({c.limit_speed, c.scr_fps, c.scr_window, c.tape_play_button,
                    pbRAM && std::memcmp(pbRAM + 0x9000, "SNAPSHOT", 8) == 0});
  };
  const Outcome o = RunEmulator({"solvind32.exe", Media("idle.sna"), Media("tape.cdt")}, [&] {
    note();
    Push(SDLK_F12);
    note();
    Push(SDLK_F12, KMOD_LCTRL);
    note();
    Push(SDLK_BACKQUOTE);
    note();
    Push(SDLK_BACKQUOTE);
    note();
    Push(SDLK_F3, KMOD_LCTRL);
    note();
    Push(SDLK_F5);
    // The reset clears memory when the emulation next reads its keys: waited for, within a
    // deadline, rather than for a fixed count of frames.
    WaitFor([] { return !pbRAM || std::memcmp(pbRAM + 0x9000, "SNAPSHOT", 8) != 0; }, 3000);
    note();
  });
  EXPECT_EQ(0, o.result) << o.errors;
  ASSERT_EQ(7u, seen.size());
  const Seen want[7] = {
      {1, 0, 1, 0, true},     // the start: speed limited, no frame counter, a window
      {0, 0, 1, 0, true},     // F12: only the speed limit
      {0, 1, 1, 0, true},     // Ctrl+F12: only the frames-per-second text
      {0, 1, 0, 0, true},     // `: full screen
      {0, 1, 1, 0, true},     // `: the window again
      {0, 1, 1, 0x10, true},  // Ctrl+F3: PLAY
      {0, 1, 1, 0, false},    // F5: the machine resets (its memory cleared, PLAY released)
  };
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(want[k].limit, seen[k].limit);
    EXPECT_EQ(want[k].fps, seen[k].fps);
    EXPECT_EQ(want[k].window, seen[k].window);
    EXPECT_EQ(want[k].play, seen[k].play);
    EXPECT_EQ(want[k].marker, seen[k].marker);
  }
}

// ---- sound through SDL's disk audio ------------------------------------------------------------

Bytes ReadAll(const char* path) {
  Bytes b;
  if (FILE* f = std::fopen(path, "rb")) {
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
  }
  return b;
}

// Frequency of a signal by its crossings of its mean level, over the samples given.
double Frequency(const std::vector<int>& s, int rate) {
  if (s.size() < 2) return 0;
  double mean = 0;
  for (int v : s) mean += v;
  mean /= static_cast<double>(s.size());
  int crossings = 0;
  bool above = s[0] > mean;
  for (int v : s) {
    const bool now = v > mean;
    crossings += now != above;
    above = now;
  }
  return crossings / 2.0 * rate / static_cast<double>(s.size());
}

TEST_F(SolvindRun, DiskAudioHoldsTheTone) {
  const struct {
    const char* file;
    int bits, stereo, volume;
  } kCases[] = {
      {"tone_s16_stereo.raw", 1, 1, 100},
      {"tone_s8_mono.raw", 0, 0, 100},
      {"tone_volume0.raw", 1, 1, 0},
  };
  _putenv("SDL_AUDIODRIVER=disk");
  _putenv("SDL_DISKAUDIODELAY=5");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    std::remove(c.file);
    _putenv((std::string("SDL_DISKAUDIOFILE=") + c.file).c_str());
    char sound[160];
    std::snprintf(sound, sizeof sound, "[sound]\nenabled=1\nplayback_rate=2\nbits=%d\nstereo=%d\nvolume=%d\n", c.bits,
                  c.stereo, c.volume);
    WriteSettings(sound);
    int granted_bits = -1, offset8 = -1;
    const Outcome o = RunEmulator({"solvind32.exe", Media("tone.sna")}, [] { WaitFrames(40); },
                          [&] { granted_bits = solvind_config.snd_bits, offset8 = Psg.offset8; });
    EXPECT_EQ(0, o.result) << o.errors;
    EXPECT_EQ(std::string::npos, o.errors.find("Could not open audio")) << o.errors;
    EXPECT_EQ(c.bits, granted_bits);
    EXPECT_EQ(0, offset8) << "the disk driver keeps signed samples";
    const Bytes raw = ReadAll(c.file);
    const size_t frame = static_cast<size_t>((c.bits ? 2 : 1) * (c.stereo ? 2 : 1));
    ASSERT_GT(raw.size(), 44100u / 2 * frame) << "half a second of sound at least";
    // Channel A's samples of the file's last half (the tone is set up by then).
    std::vector<int> left;
    for (size_t at = raw.size() / 2 / frame * frame; at + frame <= raw.size(); at += frame)
      left.push_back(c.bits ? static_cast<int16_t>(raw[at] | raw[at + 1] << 8) : static_cast<int8_t>(raw[at]));
    const auto range = std::minmax_element(left.begin(), left.end());
    if (c.volume == 0) {
      EXPECT_EQ(0, *range.first) << "silence";
      EXPECT_EQ(0, *range.second) << "silence";
      continue;
    }
    EXPECT_GT(*range.second - *range.first, c.bits ? 2000 : 8) << "a tone is heard";
    EXPECT_NEAR(976.5625, Frequency(left, 44100), 976.5625 * 0.03);
    // The chip's output is 0 in the tone's low half: signed samples carry no 0x80 offset.
    EXPECT_EQ(0, *range.first);
  }
  _putenv("SDL_AUDIODRIVER=");
}

// ---- sound through SDL's Windows driver on Wine's null device ----------------------------------

TEST_F(SolvindRun, NullDeviceOpensAndDrainsTheRing) {
  if (!std::getenv("SOLVIND_NULL_SOUND")) GTEST_SKIP() << "runs in the entry that gives Wine a null sound device";
  WriteSettings("[sound]\nenabled=1\nplayback_rate=2\nbits=0\nstereo=0\nvolume=80\n");
  int offset8 = -1, bits = -1;
  std::vector<int> fills;
  std::vector<const uint8_t*> reads, writes;
  int buffer = 0;
  const Outcome o = RunEmulator({"solvind32.exe", Media("tone.sna")}, [&] {
    for (int k = 0; k < 40; ++k) {
      WaitFrames(2);
      fills.push_back(audio_ring_fill());
      reads.push_back(Ring.read.load());
      writes.push_back(Ring.write.load());
    }
    buffer = Ring.buffer_size;
  }, [&] { offset8 = Psg.offset8, bits = solvind_config.snd_bits; });
  EXPECT_EQ(0, o.result) << o.errors;
  EXPECT_EQ(std::string::npos, o.errors.find("Could not open audio")) << o.errors;
  EXPECT_EQ(0, bits);
  EXPECT_EQ(0x80, offset8) << "Windows' drivers grant 8 bits unsigned";
  ASSERT_GT(buffer, 0);
  auto distinct = [](std::vector<const uint8_t*> v) {
    std::sort(v.begin(), v.end());
    return std::unique(v.begin(), v.end()) - v.begin();
  };
  EXPECT_GT(distinct(reads), 5) << "the audio thread drains the ring";
  EXPECT_GT(distinct(writes), 5) << "the emulation fills it";
  // Wine's null device takes the ring in bursts, faster than real time, so the distance seen
  // at any moment says nothing of the pacing's aim (2 to 4 buffers): only that the writer
  // stays inside the ring, ahead of the reader.
  for (int fill : fills) {
    EXPECT_GE(fill, 0);
    EXPECT_LT(fill, 6 * buffer);
  }
}

// SDL's dummy video at each depth: 8, 16, 24 and 32 bits start (15 bits are tried only through
// the core's memory surfaces: the dummy driver mis-sizes them); a 12-bit surface, which SDL
// grants as asked, has no colour format and gives 6.
TEST(SolvindVideo, DepthsOnSdlsDummyDriver) {
  _putenv("SDL_VIDEODRIVER=dummy");
  const struct {
    int bpp, result;
  } kCases[] = {{8, 0}, {16, 0}, {24, 0}, {32, 0}, {12, ERR_DEPTH}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bpp);
    std::memset(&solvind_config, 0, sizeof solvind_config);
    solvind_config.scr_width = 800, solvind_config.scr_height = 600, solvind_config.scr_bpp = c.bpp;
    solvind_config.scr_window = 1, solvind_config.scr_intensity = 10;
    video_init_tables();
    EXPECT_EQ(c.result, video_init());
    if (c.result == 0) {
      EXPECT_EQ(c.bpp, solvind_config.scr_depth);
      EXPECT_NE(nullptr, Video.back_buffer);
      EXPECT_GE(solvind_config.scr_pitch * 4, BACK_BUFFER_WIDTH * ((c.bpp + 7) / 8));
    }
    video_shutdown();
  }
}

}  // namespace
