// solvind32.exe as a process in its window under Wine, started as a new user starts it: in an
// empty folder (no solv32.cfg), with a blank data disc named on the command line.  CAT lists
// the disc (the built-in AMSDOS is there on a first start), BASIC fills memory and SAVEs three
// files of 17 KB (the '"' typed as Shift+2), CAT lists them, and F10 ends the program, which
// writes the disc back: the image is kept with the bytes each file must hold for the cpmtools
// check (disc_saves_check.sh), and the new solv32.cfg names the built-in AMSDOS.  The screen is
// read against the 6128 ROM's font; screenshots of both CATs are kept beside the image.
#include <gtest/gtest.h>

#include <cstdio>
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

std::vector<std::string> Lines(HWND w, const std::string& font) {
  std::vector<std::string> lines;
  for (const auto& grid : Grids(w, font)) lines.insert(lines.end(), grid.begin(), grid.end());
  return lines;
}

// The most lines of one reading that show text.
int Count(HWND w, const std::string& font, const std::string& text) {
  int most = 0;
  for (const auto& grid : Grids(w, font)) {
    int n = 0;
    for (const std::string& line : grid) n += line.find(text) != std::string::npos;
    most = n > most ? n : most;
  }
  return most;
}

// Clears the screen, types a command and waits up to ms for BASIC to be ready again.
bool Command(HWND w, const std::string& font, const std::string& command, DWORD ms) {
  Type(w, "CLS\n");
  for (DWORD waited = 0; Count(w, font, "Ready") != 1 && waited < 5000; waited += 100) Sleep(100);
  Type(w, command + "\n");
  for (DWORD waited = 0; waited < ms; waited += 200) {
    if (Count(w, font, "Ready") >= 2) return true;
    Sleep(200);
  }
  return Count(w, font, "Ready") >= 2;
}

bool Shows(HWND w, const std::string& font, const std::string& text) {
  for (const std::string& line : Lines(w, font))
    if (line.find(text) != std::string::npos) return true;
  return false;
}

bool WaitShows(HWND w, const std::string& font, const std::string& text, DWORD ms) {
  for (DWORD waited = 0; waited < ms; waited += 200) {
    if (Shows(w, font, text)) return true;
    Sleep(200);
  }
  return Shows(w, font, text);
}

// The reading with the fewest unknown cells, for messages.
std::string Screen(HWND w, const std::string& font) {
  std::string best;
  size_t fewest = std::string::npos;
  for (const auto& grid : Grids(w, font)) {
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

struct Process {
  e2e::program p;
  ~Process() { e2e::finish(&p); }
};

TEST(Solvind32Disc, FirstStartInAnEmptyFolderSavesOntoTheDisc) {
  const std::string roms = e2e::windows_path(TARNBOX_TESTDATA) + "\\roms\\";
  std::string font;
  if (!e2e::rom_font(roms + "cpc6128.rom", &font)) GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << roms;
  const std::string saves = e2e::windows_path(SOLVIND_E2E_SAVES);
  CreateDirectoryA(saves.c_str(), nullptr);
  const std::string disc = saves + "\\saved.dsk";
  DeleteFileA(disc.c_str());
  ASSERT_TRUE(CopyFileA(e2e::windows_path(SOLVIND_BLANK_DISC).c_str(), disc.c_str(), FALSE));

  Process run;
  e2e::program& p = run.p;
  ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(SOLVIND32_EXE), nullptr));
  const std::string folder = p.folder.substr(0, p.folder.size() - 1);
  ASSERT_FALSE(e2e::file_exists(p.folder + "solv32.cfg"));
  // Started in its own folder, which holds nothing but the program (and the helper's temp and
  // home folders).
  std::string line = "\"" + p.exe + "\" \"" + disc + "\"";
  std::vector<char> command(line.begin(), line.end());
  command.push_back(0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                             &p.process));
  HWND w = e2e::wait_window(p, "SDL_app", kWait);
  ASSERT_NE(w, nullptr) << "no window";
  ASSERT_TRUE(WaitShows(w, font, "Ready", kWait)) << Screen(w, font);
  Sleep(500);

  ASSERT_TRUE(Command(w, font, "CAT", kWait)) << Screen(w, font);
  EXPECT_TRUE(Shows(w, font, "178K free")) << Screen(w, font);
  EXPECT_FALSE(Shows(w, font, "Press PLAY")) << Screen(w, font);
  EXPECT_TRUE(e2e::screenshot(w, e2e::windows_path(SOLVIND_E2E_SAVES) + "\\solvind32_first_cat.bmp"));
  // Memory from 12288 holds its address's low byte (BASIC's AND takes integers below 32768);
  // the files start 0, 64 and 128 bytes in.
  ASSERT_TRUE(Command(w, font, "FOR I=12288 TO 29823:POKE I,I AND 255:NEXT", 120000)) << Screen(w, font);
  EXPECT_FALSE(Shows(w, font, "Overflow")) << Screen(w, font);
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
  e2e::post_key(w, WM_KEYDOWN, VK_F10, 0x44, false, false);
  e2e::post_key(w, WM_KEYUP, VK_F10, 0x44, false, false);
  EXPECT_EQ(0, e2e::wait_exit(&p, kWait));
  std::string cfg;
  ASSERT_TRUE(e2e::read_file(p.folder + "solv32.cfg", &cfg)) << "the settings file of the first start";
  EXPECT_NE(std::string::npos, cfg.find("slot07=<amsdos.rom>")) << cfg;
}

}  // namespace
