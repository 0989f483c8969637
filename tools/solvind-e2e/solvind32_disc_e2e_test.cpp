// solvind32.exe as a process in its window under Wine, started as a new user starts it: in an
// empty folder (no solv32.cfg), with a blank data disc named on the command line.  CAT lists
// the disc (the built-in AMSDOS is there on a first start), a routine fills memory and BASIC SAVEs three
// files of 17 KB (the '"' typed as Shift+2), CAT lists them, and F10 ends the program, which
// writes the disc back: the image is kept with the bytes each file must hold for the cpmtools
// check (disc_saves_check.sh), and the new solv32.cfg names the built-in AMSDOS.  The screen is
// read against the 6128 ROM's font, always as a stable reading (two equal reads: a busy machine
// may show a picture being drawn), waited for within a deadline; screenshots of both CATs are
// kept beside the image.  A disc whose file is read-only is write-protected (SAVE answers so, the
// file stays as it was); a disc whose file another program holds open cannot be written back at
// F10: a box names the file, and its Yes gives a Save dialog that puts the disc elsewhere; a
// disc whose file another program rewrote meanwhile is not written over unasked.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e.h"
#include "shared_testdata.h"

namespace {

const DWORD kWait = 20000;

struct Key {
  char c;
  WORD vk;
  int scan;
  bool shift;
};
// The PC keys at the CPC's places: '"' is Shift+2, '(' and ')' Shift+8 and 9, '=' Shift and
// the key right of 0 (the CPC's '-'), ':' the key right of L.
const Key kKeys[] = {
    {'\n', VK_RETURN, 0x1C, false}, {' ', VK_SPACE, 0x39, false},   {'"', '2', 0x03, true},
    {'(', '8', 0x09, true},         {')', '9', 0x0A, true},         {'=', VK_OEM_MINUS, 0x0C, true},
    {':', VK_OEM_1, 0x27, false},   {',', VK_OEM_COMMA, 0x33, false}, {'.', VK_OEM_PERIOD, 0x34, false},
    {'*', VK_OEM_1, 0x27, true},
};

void Type(HWND w, const std::string& text) {
  static const char kRows[][12] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static const int kFirst[] = {0x02, 0x10, 0x1E, 0x2C};
  for (char c : text) {
    Key k = {c, 0, 0, false};
    for (const Key& o : kKeys)
      if (o.c == c) k = o;
    for (int r = 0; r < 4 && !k.scan; ++r)
      if (const char* at = strchr(kRows[r], c)) {
        k.scan = kFirst[r] + static_cast<int>(at - kRows[r]);
        k.vk = static_cast<WORD>(c);
      }
    if (!k.scan) continue;
    if (k.shift) e2e::post_key(w, WM_KEYDOWN, VK_SHIFT, 0x2A, false, false);
    e2e::post_key(w, WM_KEYDOWN, k.vk, k.scan, false, false);
    Sleep(80);
    e2e::post_key(w, WM_KEYUP, k.vk, k.scan, false, false);
    if (k.shift) e2e::post_key(w, WM_KEYUP, VK_SHIFT, 0x2A, false, false);
    Sleep(80);
  }
}

// The screen's text lines: the picture draws each CPC pixel of mode 1 two pixels wide and each
// line on every second row, so the client area is read at every second pixel of each phase.
std::vector<std::vector<std::string>> Grids(HWND w, const std::string& font) {
  int width = 0, height = 0;
  const std::vector<uint32_t> pixels = e2e::client_pixels(w, &width, &height);
  std::vector<std::vector<std::string>> grids;
  for (int py = 0; py < 2; ++py)
    for (int px = 0; px < 2; ++px) {
      const int hw = width / 2, hh = height / 2;
      std::vector<uint32_t> half(static_cast<size_t>(hw) * hh);
      for (int y = 0; y < hh && 2 * y + py < height; ++y)
        for (int x = 0; x < hw && 2 * x + px < width; ++x)
          half[static_cast<size_t>(y) * hw + x] = pixels[static_cast<size_t>(2 * y + py) * width + 2 * x + px];
      for (const auto& grid : e2e::screen_text(half, hw, hh, e2e::glyphs(font))) {
        std::vector<std::string> lines;
        for (const std::string& line : grid)
          if (line.find_first_not_of(" ~_") != std::string::npos) lines.push_back(line);
        if (!lines.empty()) grids.push_back(lines);
      }
    }
  return grids;
}

// A stable reading: the grids of two reads 100 ms apart that are equal, within ms; the last read
// when none was stable by then.
std::vector<std::vector<std::string>> Stable(HWND w, const std::string& font, DWORD ms = 5000) {
  std::vector<std::vector<std::string>> last = Grids(w, font);
  for (const DWORD start = GetTickCount(); GetTickCount() - start < ms;) {
    Sleep(100);
    std::vector<std::vector<std::string>> now = Grids(w, font);
    if (!now.empty() && now == last) return now;
    last = now;
  }
  return last;
}

// The most lines of one grid that show text.
int Count(const std::vector<std::vector<std::string>>& grids, const std::string& text) {
  int most = 0;
  for (const auto& grid : grids) {
    int n = 0;
    for (const std::string& line : grid) n += line.find(text) != std::string::npos;
    most = n > most ? n : most;
  }
  return most;
}

// Waits up to ms for a stable reading in which some grid shows text on at least `lines` lines.
bool WaitCount(HWND w, const std::string& font, const std::string& text, int lines, DWORD ms) {
  for (const DWORD start = GetTickCount();;) {
    if (Count(Stable(w, font), text) >= lines) return true;
    if (GetTickCount() - start >= ms) return false;
    Sleep(100);
  }
}

// Types a line and presses Return once one grid of a stable reading shows it as BASIC echoes it,
// in one place more than before the typing (SDL lets go of every key held when another test's window takes the focus: a line typed wrong
// is typed again).
bool TypeLine(HWND w, const std::string& font, const std::string& text) {
  return e2e::type_line_checked(w, text, Type, [&] { return Stable(w, font); });
}

// Clears the screen, types a command and waits up to ms for BASIC to be ready again.
bool Command(HWND w, const std::string& font, const std::string& command, DWORD ms) {
  if (!TypeLine(w, font, "CLS")) return false;
  for (const DWORD start = GetTickCount(); Count(Stable(w, font), "Ready") != 1 && GetTickCount() - start < kWait;)
    Sleep(100);
  return TypeLine(w, font, command) && WaitCount(w, font, "Ready", 2, ms);
}

bool Shows(HWND w, const std::string& font, const std::string& text) { return Count(Stable(w, font), text) >= 1; }

bool WaitShows(HWND w, const std::string& font, const std::string& text, DWORD ms) {
  return WaitCount(w, font, text, 1, ms);
}

// The reading with the fewest unknown cells, for messages.
std::string Screen(HWND w, const std::string& font) {
  std::string best;
  size_t fewest = std::string::npos;
  for (const auto& grid : Stable(w, font)) {
    std::string s;
    size_t unknown = 0;
    for (const std::string& line : grid) {
      s += line + "\n";
      for (char c : line) unknown += c == '~';
    }
    if (unknown < fewest) fewest = unknown, best = s;
  }
  return best;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Reads a file's write time, or puts it back (set).
bool WriteTime(const std::string& path, FILETIME* t, bool set) {
  HANDLE h = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = set ? SetFileTime(h, nullptr, nullptr, t) != 0 : GetFileTime(h, nullptr, nullptr, t) != 0;
  CloseHandle(h);
  return ok;
}

struct Process {
  e2e::program p;
  ~Process() { e2e::finish(&p); }
};

// Starts solvind32.exe in its own folder with the disc named on its command line: its window,
// showing "Ready", or null.
HWND StartWithDisc(Process* run, const std::string& disc, const std::string& font) {
  e2e::program& p = run->p;
  if (!e2e::prepare(&p, e2e::windows_path(SOLVIND32_EXE), nullptr)) return nullptr;
  const std::string folder = p.folder.substr(0, p.folder.size() - 1);
  std::string line = "\"" + p.exe + "\" \"" + disc + "\"";
  std::vector<char> command(line.begin(), line.end());
  command.push_back(0);
  if (!e2e::create_process(&command, nullptr, folder.c_str(), &p.process)) return nullptr;
  HWND w = e2e::wait_window(p, "SDL_app", kWait);
  return w && WaitShows(w, font, "Ready", kWait) ? w : nullptr;
}

void PressF10(HWND w) {
  e2e::post_key(w, WM_KEYDOWN, VK_F10, 0x44, false, false);
  e2e::post_key(w, WM_KEYUP, VK_F10, 0x44, false, false);
}

TEST(Solvind32Disc, FirstStartInAnEmptyFolderSavesOntoTheDisc) {
  const std::string roms = e2e::windows_path(TARNBOX_TESTDATA) + "\\roms\\";
  std::string font;
  if (!e2e::rom_font(roms + "cpc6128.rom", &font)) GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << roms;
  const std::string saves = e2e::windows_path(SOLVIND_E2E_SAVES);
  CreateDirectoryA(saves.c_str(), nullptr);
  const std::string disc = saves + "\\saved.dsk";
  DeleteFileA(disc.c_str());
  ASSERT_TRUE(CopyFileA(e2e::windows_path(SOLVIND_BLANK_DISC).c_str(), disc.c_str(), FALSE));

  // Started in its own folder, which holds nothing but the program (and the helper's temp and
  // home folders): no solv32.cfg.
  Process run;
  e2e::program& p = run.p;
  HWND w = StartWithDisc(&run, disc, font);
  ASSERT_NE(w, nullptr) << "no window showing Ready";

  ASSERT_TRUE(Command(w, font, "CAT", kWait)) << Screen(w, font);
  EXPECT_TRUE(Shows(w, font, "178K free")) << Screen(w, font);
  EXPECT_FALSE(Shows(w, font, "Press PLAY")) << Screen(w, font);
  EXPECT_TRUE(e2e::screenshot(w, e2e::windows_path(SOLVIND_E2E_SAVES) + "\\solvind32_first_cat.bmp"));
  // Memory from 12288 holds its address's low byte; the files start 0, 64 and 128 bytes in.  A
  // BASIC loop of POKEs would take well over a minute at the CPC's speed, so a routine at 32768
  // fills it (the program line with its bytes lies far below, at the start of BASIC's memory):
  //   LD HL,12288; LD BC,17536; loop: LD (HL),L; INC HL; DEC BC; LD A,B; OR C; JR NZ,loop; RET
  ASSERT_TRUE(TypeLine(w, font, "1 DATA 33,0,48,1,128,68,117,35,11,120,177,32,249,201")) << Screen(w, font);
  ASSERT_TRUE(Command(w, font, "FOR I=32768 TO 32781:READ A:POKE I,A:NEXT:CALL 32768", kWait)) << Screen(w, font);
  EXPECT_FALSE(Shows(w, font, "error")) << Screen(w, font);
  const struct {
    const char* name;
    int offset;
  } kFiles[] = {{"ONE.BIN", 0}, {"TWO.BIN", 64}, {"THREE.BIN", 128}};
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.name);
    EXPECT_TRUE(Command(w, font, "SAVE\"" + std::string(f.name) + "\",B," + std::to_string(12288 + f.offset) + ",17408",
                        kWait)) << Screen(w, font);
    std::string bytes(17408, '\0');
    for (int i = 0; i < 17408; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>((12288 + f.offset + i) & 0xFF);
    ASSERT_TRUE(WriteFile(saves + "\\" + f.name, bytes));
  }
  ASSERT_TRUE(Command(w, font, "CAT", kWait)) << Screen(w, font);
  EXPECT_TRUE(Shows(w, font, "124K free")) << Screen(w, font);
  for (const char* listed : {"ONE     .BIN  18K", "TWO     .BIN  18K", "THREE   .BIN  18K"})
    EXPECT_TRUE(Shows(w, font, listed)) << listed << "\n" << Screen(w, font);
  EXPECT_FALSE(Shows(w, font, "Retry")) << Screen(w, font);
  EXPECT_TRUE(e2e::screenshot(w, e2e::windows_path(SOLVIND_E2E_SAVES) + "\\solvind32_cat.bmp"));
  PressF10(w);
  EXPECT_EQ(0, e2e::wait_exit(&p, kWait));
  std::string cfg;
  ASSERT_TRUE(e2e::read_file(p.folder + "solv32.cfg", &cfg)) << "the settings file of the first start";
  EXPECT_NE(std::string::npos, cfg.find("slot07=<amsdos.rom>")) << cfg;
}

// A disc whose file is read-only is write-protected: AMSDOS says so on SAVE, and at F10 the file
// is left as it was, still read-only, with nothing to tell.
TEST(Solvind32Disc, ReadOnlyDiscIsWriteProtected) {
  const std::string roms = e2e::windows_path(TARNBOX_TESTDATA) + "\\roms\\";
  std::string font;
  if (!e2e::rom_font(roms + "cpc6128.rom", &font)) GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << roms;
  const std::string saves = e2e::windows_path(SOLVIND_E2E_SAVES);
  CreateDirectoryA(saves.c_str(), nullptr);
  const std::string disc = saves + "\\readonly.dsk";
  SetFileAttributesA(disc.c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(CopyFileA(e2e::windows_path(SOLVIND_BLANK_DISC).c_str(), disc.c_str(), FALSE));
  ASSERT_TRUE(SetFileAttributesA(disc.c_str(), FILE_ATTRIBUTE_READONLY));
  std::string before;
  ASSERT_TRUE(e2e::read_file(disc, &before));

  Process run;
  HWND w = StartWithDisc(&run, disc, font);
  ASSERT_NE(w, nullptr) << "no window showing Ready";
  ASSERT_TRUE(TypeLine(w, font, "SAVE\"LOCKED")) << Screen(w, font);
  EXPECT_TRUE(WaitShows(w, font, "write protected", kWait)) << Screen(w, font);
  EXPECT_TRUE(e2e::screenshot(w, saves + "\\solvind32_write_protected.bmp"));
  Type(w, "C");  // Cancel
  EXPECT_TRUE(WaitShows(w, font, "Ready", kWait)) << Screen(w, font);
  PressF10(w);
  EXPECT_EQ(0, e2e::wait_exit(&run.p, kWait));
  std::string after;
  ASSERT_TRUE(e2e::read_file(disc, &after));
  EXPECT_TRUE(after == before) << "the read-only file as it was";
  EXPECT_TRUE(GetFileAttributesA(disc.c_str()) & FILE_ATTRIBUTE_READONLY);
  SetFileAttributesA(disc.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(disc.c_str());
}

// A disc whose file another program holds open (read and write shared, not delete) cannot be
// written back at F10: a box owned by the window names the file and the system's reason, Yes
// opens a Save dialog, and the disc goes to the file chosen there, with what was saved on it;
// the held file stays as it was.
TEST(Solvind32Disc, HeldDiscIsToldAndSavedElsewhere) {
  const std::string roms = e2e::windows_path(TARNBOX_TESTDATA) + "\\roms\\";
  std::string font;
  if (!e2e::rom_font(roms + "cpc6128.rom", &font)) GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << roms;
  const std::string saves = e2e::windows_path(SOLVIND_E2E_SAVES);
  CreateDirectoryA(saves.c_str(), nullptr);
  const std::string disc = saves + "\\held.dsk", elsewhere = saves + "\\held_saved_elsewhere.dsk";
  DeleteFileA(elsewhere.c_str());
  ASSERT_TRUE(CopyFileA(e2e::windows_path(SOLVIND_BLANK_DISC).c_str(), disc.c_str(), FALSE));
  std::string before;
  ASSERT_TRUE(e2e::read_file(disc, &before));
  HANDLE holder = CreateFileA(disc.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);

  Process run;
  HWND w = StartWithDisc(&run, disc, font);
  ASSERT_NE(w, nullptr) << "no window showing Ready";
  ASSERT_TRUE(Command(w, font, "SAVE\"KEPT.BAS\"", kWait)) << Screen(w, font);
  PressF10(w);
  HWND box = e2e::wait_box(run.p, kWait);
  ASSERT_NE(box, nullptr) << "no box";
  EXPECT_EQ("Solvind32", e2e::window_text(box));
  EXPECT_EQ(w, GetWindow(box, GW_OWNER)) << "owned by the emulator's window";
  const std::string text = e2e::box_text(box);
  EXPECT_EQ(0u, text.find("The disc in drive A: could not be saved to\r\n" + disc + "\r\n")) << text;
  EXPECT_NE(std::string::npos, text.find("Do you want to save it under another name? Otherwise its changes are lost."))
      << text;
  EXPECT_TRUE(e2e::screenshot(box, saves + "\\solvind32_not_saved_box.bmp"));
  e2e::press(box, IDYES);
  HWND save = e2e::wait_dialog(run.p, "Save Disk Image As", kWait);
  ASSERT_NE(save, nullptr) << "no Save dialog";
  EXPECT_TRUE(e2e::set_dialog_text(save, GetDlgItem(save, 1148) ? 1148 : 1152, elsewhere));
  e2e::press(save, IDOK);
  EXPECT_EQ(0, e2e::wait_exit(&run.p, kWait));
  CloseHandle(holder);
  std::string after, saved;
  ASSERT_TRUE(e2e::read_file(disc, &after));
  EXPECT_TRUE(after == before) << "the held file as it was";
  ASSERT_TRUE(e2e::read_file(elsewhere, &saved)) << "saved elsewhere";
  EXPECT_NE(std::string::npos, saved.find("KEPT    BAS")) << "the directory entry of the file saved";
  DeleteFileA(disc.c_str());
}

// A disc whose file another program rewrote while it was in the drive (the same size, written in
// place, also within one step of the file system's clock: the write time put back) is not
// written over at F10: a box owned by the window says that the file was changed by another
// program since it was loaded and asks; No gives the Save dialog, the disc goes to the file
// chosen there and the other program's bytes stay; Yes overwrites the file with the disc.
TEST(Solvind32Disc, FileChangedSinceLoadIsAsked) {
  const std::string roms = e2e::windows_path(TARNBOX_TESTDATA) + "\\roms\\";
  std::string font;
  if (!e2e::rom_font(roms + "cpc6128.rom", &font)) GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << roms;
  const std::string saves = e2e::windows_path(SOLVIND_E2E_SAVES);
  CreateDirectoryA(saves.c_str(), nullptr);
  const struct {
    const char* what;
    int answer;
    bool same_time;
  } kCases[] = {{"saved elsewhere", IDNO, false},
                {"overwritten", IDYES, false},
                {"rewritten within one clock step, saved elsewhere", IDNO, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string disc = saves + "\\changed.dsk", elsewhere = saves + "\\changed_saved_elsewhere.dsk";
    DeleteFileA(elsewhere.c_str());
    ASSERT_TRUE(CopyFileA(e2e::windows_path(SOLVIND_BLANK_DISC).c_str(), disc.c_str(), FALSE));
    std::string theirs;
    ASSERT_TRUE(e2e::read_file(disc, &theirs));
    theirs.replace(0x22, 14, "OtherProgram\0\0", 14);  // the creator's name in the disc header

    Process run;
    HWND w = StartWithDisc(&run, disc, font);
    ASSERT_NE(w, nullptr) << "no window showing Ready";
    ASSERT_TRUE(Command(w, font, "SAVE\"KEPT.BAS\"", kWait)) << Screen(w, font);
    FILETIME was;
    ASSERT_TRUE(WriteTime(disc, &was, false));
    ASSERT_TRUE(WriteFile(disc, theirs)) << "the other program's write";
    if (c.same_time) {
      ASSERT_TRUE(WriteTime(disc, &was, true)) << "the write time put back";
    }
    PressF10(w);
    HWND box = e2e::wait_box(run.p, kWait);
    ASSERT_NE(box, nullptr) << "no box";
    EXPECT_EQ("Solvind32", e2e::window_text(box));
    EXPECT_EQ(w, GetWindow(box, GW_OWNER)) << "owned by the emulator's window";
    EXPECT_EQ("The disc in drive A: was changed, but its file\r\n" + disc +
                  "\r\nwas changed by another program since it was loaded.\r\n\r\nDo you want to overwrite the "
                  "file with the disc? No saves the disc under another name; Cancel loses its changes.",
              e2e::box_text(box));
    Sleep(500);  // the box drawn before it is shot
    EXPECT_TRUE(e2e::screenshot(box, saves + "\\solvind32_file_changed_box.bmp"));
    e2e::press(box, c.answer);
    if (c.answer == IDNO) {
      HWND save = e2e::wait_dialog(run.p, "Save Disk Image As", kWait);
      ASSERT_NE(save, nullptr) << "no Save dialog";
      EXPECT_TRUE(e2e::set_dialog_text(save, GetDlgItem(save, 1148) ? 1148 : 1152, elsewhere));
      e2e::press(save, IDOK);
    }
    EXPECT_EQ(0, e2e::wait_exit(&run.p, kWait));
    std::string after, saved;
    ASSERT_TRUE(e2e::read_file(disc, &after));
    if (c.answer == IDNO) {
      EXPECT_TRUE(after == theirs) << "the other program's bytes";
      ASSERT_TRUE(e2e::read_file(elsewhere, &saved)) << "saved elsewhere";
      EXPECT_NE(std::string::npos, saved.find("KEPT    BAS")) << "the directory entry of the file saved";
    } else {
      EXPECT_NE(std::string::npos, after.find("KEPT    BAS")) << "the disc over the other program's file";
      EXPECT_EQ(std::string::npos, after.find("OtherProgram"));
    }
    DeleteFileA(disc.c_str());
    DeleteFileA(elsewhere.c_str());
  }
}

// On a full drive (a small tmpfs that tools/full-drive.sh mounts, named by TARNBOX_FULL_DRIVE):
// SAVE succeeds on the disc in memory and CAT lists the file, but at F10 the write-back fails:
// a box names the image and the system's reason; No leaves the image as it was.
TEST(Solvind32Disc, FullDriveIsTold) {
  const char* full = std::getenv("TARNBOX_FULL_DRIVE");
  if (!full || !*full) GTEST_SKIP() << "runs in the entry that mounts a small full drive";
  const std::string roms = e2e::windows_path(TARNBOX_TESTDATA) + "\\roms\\";
  std::string font;
  if (!e2e::rom_font(roms + "cpc6128.rom", &font)) GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << roms;
  const std::string dir = e2e::windows_path(full), disc = dir + "\\full.dsk";
  // This entry may run before the one that makes the screenshots' folder.
  CreateDirectoryA(e2e::windows_path(SOLVIND_E2E_SAVES).c_str(), nullptr);
  ASSERT_TRUE(CopyFileA(e2e::windows_path(SOLVIND_BLANK_DISC).c_str(), disc.c_str(), FALSE));
  std::string before;
  ASSERT_TRUE(e2e::read_file(disc, &before));
  {
    FILE* f = std::fopen((dir + "\\fill").c_str(), "wb");
    ASSERT_TRUE(f);
    static const char block[512] = {};
    while (std::fwrite(block, 1, sizeof block, f) == sizeof block) {
    }
    std::fclose(f);
  }
  Process run;
  HWND w = StartWithDisc(&run, disc, font);
  ASSERT_NE(w, nullptr) << "no window showing Ready";
  ASSERT_TRUE(Command(w, font, "SAVE\"PROGRESS.BIN\",B,12288,2048", kWait)) << Screen(w, font);
  ASSERT_TRUE(Command(w, font, "CAT", kWait)) << Screen(w, font);
  EXPECT_TRUE(Shows(w, font, "PROGRESS.BIN   3K")) << Screen(w, font);
  PressF10(w);
  HWND box = e2e::wait_box(run.p, kWait);
  ASSERT_NE(box, nullptr) << "no box";
  EXPECT_EQ(w, GetWindow(box, GW_OWNER));
  char reason[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_DISK_FULL, 0, reason,
                 sizeof reason, nullptr);
  std::string because = reason;
  while (!because.empty() && (because.back() == '\n' || because.back() == '\r' || because.back() == ' '))
    because.pop_back();
  EXPECT_EQ("The disc in drive A: could not be saved to\r\n" + disc + "\r\n" + because +
                "\r\n\r\nDo you want to save it under another name? Otherwise its changes are lost.",
            e2e::box_text(box));
  EXPECT_TRUE(e2e::screenshot(box, e2e::windows_path(SOLVIND_E2E_SAVES) + "\\solvind32_full_drive_box.bmp"));
  e2e::press(box, IDNO);
  EXPECT_EQ(0, e2e::wait_exit(&run.p, kWait));
  std::string after;
  ASSERT_TRUE(e2e::read_file(disc, &after));
  EXPECT_TRUE(after == before) << "the image as it was";
  DeleteFileA((dir + "\\fill").c_str());
  DeleteFileA(disc.c_str());
}

}  // namespace
