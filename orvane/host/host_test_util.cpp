// Helpers of the Orvane host's tests (see host_test_util.h).
#include "host_test_util.h"

#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "core.h"
#include "host_internal.h"
#include "orvane_win.h"

namespace {

// Guards g_text: the hook appends on the thread that runs the emulator while test threads poll the
// text. The hook, the clearing and the copying each take it.
std::mutex g_text_lock;
std::string g_text;
InstructionHook* g_text_hook = nullptr;
// Counted on the box thread of RunWatched and read by WaitForMessageBoxes on another thread, hence
// atomic. RunWatched sets it back to 0, so the count belongs to one run.
std::atomic<int> g_boxes_answered(0);

// Picks the one instruction at the entry of TXT OUTPUT, where register A holds the character, so
// each call adds one byte. Control codes are kept too, since nothing is filtered.
void OnInstruction(Z80Registers* regs, void*) {
  if ((regs->pc & 0xFFFF) != 0xBB5A) return;
  std::lock_guard<std::mutex> lock(g_text_lock);
  g_text += (char)regs->a;
}

struct BoxSearch {
  DWORD process;
  std::vector<HWND> boxes;
};

// Class #32770 is that of every standard dialog, so a visible file dialog of this process matches
// as well as a message box. TRUE keeps the enumeration going, and the windows are only collected
// here and answered afterwards.
BOOL CALLBACK OnTopWindow(HWND window, LPARAM lparam) {
  BoxSearch* s = (BoxSearch*)lparam;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  char cls[32];
  if (pid == s->process && GetClassNameA(window, cls, sizeof cls) && strcmp(cls, "#32770") == 0 &&
      IsWindowVisible(window))
    s->boxes.push_back(window);
  return TRUE;
}

void AnswerBoxes(WatchResult* result) {
  BoxSearch s{GetCurrentProcessId(), {}};
  EnumWindows(OnTopWindow, (LPARAM)&s);
  for (HWND box : s.boxes) {
    char caption[256] = "", text[1024] = "";
    GetWindowTextA(box, caption, sizeof caption);
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    if (result) {
      result->box_captions.push_back(caption);
      result->box_texts.push_back(text);
    }
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    g_boxes_answered++;
  }
}

// The glyphs are the last 0x800 bytes of the 16 KB image: 256 characters of 8 bytes, one byte a
// row. Without the resource the vector stays empty, CellAt then matches nothing, and the next call
// looks again.
const std::vector<uint8_t>& Font(void) {
  static std::vector<uint8_t> font;
  if (font.empty()) {
    HRSRC r = FindResourceA(nullptr, "CPC6128", "ROM");
    if (r && SizeofResource(nullptr, r) >= 0x4000) {
      const uint8_t* rom = (const uint8_t*)LockResource(LoadResource(nullptr, r));
      font.assign(rom + 0x3800, rom + 0x4000);
    }
  }
  return font;
}

// Ink is bright in red and green but not in blue: 0xFFFF00 counts, while 0x000080 and white do
// not. Text in other colours is not seen by the screen reader.
bool IsInk(uint32_t p) {
  const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
  return r > 0x80 && g > 0x80 && b < 0x80;
}

// Samples one pixel, the top left, of each pw by ls block, building 8 rows with the leftmost pixel
// in bit 0x80. At 2 by 2 a cell thus spans 16 by 16 pixels. The match is exact, so one wrong
// sample gives 0, as does a cell partly outside the capture.
char CellAt(const Capture& c, int x, int y, int pw, int ls) {
  const std::vector<uint8_t>& font = Font();
  if (font.empty() || x < 0 || y < 0 || x + 8 * pw > c.width || y + 8 * ls > c.height) return 0;
  uint8_t rows[8];
  for (int r = 0; r < 8; r++) {
    rows[r] = 0;
    for (int b = 0; b < 8; b++)
      if (IsInk(c.at(x + b * pw, y + r * ls))) rows[r] |= (uint8_t)(0x80 >> b);
  }
  for (int ch = 32; ch < 128; ch++)
    if (memcmp(&font[ch * 8], rows, 8) == 0) return (char)ch;
  return 0;
}

struct OwnSearch {
  const char* cls;    // null: any
  const char* title;  // null: any
  std::vector<HWND> found;
};

BOOL CALLBACK OnOwnWindow(HWND w, LPARAM l) {
  OwnSearch* s = (OwnSearch*)l;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char cls[64] = "", caption[256] = "";
  GetClassNameA(w, cls, sizeof cls);
  GetWindowTextA(w, caption, sizeof caption);
  if (pid == GetCurrentProcessId() && (!s->cls || strcmp(cls, s->cls) == 0) &&
      (!s->title || strcmp(caption, s->title) == 0))
    s->found.push_back(w);
  return TRUE;
}

}  // namespace

bool WaitForMessageBoxes(int n, DWORD ms) {
  // The signed difference used with such deadlines survives the wrap of GetTickCount: from
  // 0xFFFFFFF0 with 32 ms, end is 0x10, and the first difference is -32, still before the
  // deadline.
  const DWORD end = GetTickCount() + ms;
  while (g_boxes_answered < n)
    if ((LONG)(GetTickCount() - end) > 0) return false;
    else Sleep(20);
  return true;
}

bool HaveRealRoms(void) { return FindResourceA(nullptr, "CPC6128", "ROM") != nullptr; }

HWND FindEmulatorWindow(void) { return FindWindowA("OrvaneEmu", nullptr); }

HWND WaitForEmulatorWindow(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  for (;;) {
    HWND w = FindEmulatorWindow();
    if (w || (LONG)(GetTickCount() - end) > 0) return w;
    Sleep(10);
  }
}

// The emulator runs on the calling thread, with three helpers beside it: one answers boxes, one
// runs body, one closes the window. The return waits for body even if run ended early, so body
// needs time limits in its own waits. The result is filled without a lock; read it only after this
// returns.
void RunWatched(const std::function<void()>& run, const std::function<void()>& body,
                DWORD limit_ms, WatchResult* result) {
  std::atomic<bool> done(false), ended(false);
  g_boxes_answered = 0;
  std::thread boxes([&] {
    while (!ended) {
      AnswerBoxes(result);
      Sleep(50);
    }
  });
  std::thread watcher([&] {
    body();
    done = true;
  });
  std::thread limit([&] {
    const DWORD end = GetTickCount() + limit_ms;
    while (!done && (LONG)(GetTickCount() - end) < 0) Sleep(20);
    // Close the window until the run has ended (a run may open it late).
    while (!ended) {
      HWND w = FindEmulatorWindow();
      if (w) PostMessageA(w, WM_CLOSE, 0, 0);
      Sleep(100);
    }
  });
  run();
  // Has to come before the joins: the box thread and the closing loop stop on this flag alone, so
  // joining first would wait forever.
  ended = true;
  limit.join();
  watcher.join();
  boxes.join();
}

void StartTextCapture(void) {
  {
    std::lock_guard<std::mutex> lock(g_text_lock);
    g_text.clear();
  }
  // An installed hook is kept, because a second one would record each character twice.
  if (!g_text_hook) g_text_hook = AddInstructionHook(OnInstruction, nullptr);
}

void StopTextCapture(void) { RemoveInstructionHook(&g_text_hook); }

std::string CapturedText(void) {
  std::lock_guard<std::mutex> lock(g_text_lock);
  return g_text;
}

// To wait for a repeat of text already printed, pass the length of CapturedText() taken beforehand
// as from; a second "Ready" is then not mistaken for the first.
bool WaitForText(const std::string& what, DWORD ms, size_t from) {
  const DWORD end = GetTickCount() + ms;
  while ((LONG)(GetTickCount() - end) < 0) {
    std::string t = CapturedText();
    if (t.size() > from && t.find(what, from) != std::string::npos) return true;
    Sleep(20);
  }
  return false;
}

bool CaptureClientArea(HWND window, Capture* out) {
  RECT r;
  if (!window || !GetClientRect(window, &r) || r.right <= 0 || r.bottom <= 0) return false;
  out->width = r.right;
  out->height = r.bottom;
  out->pixels.assign((size_t)r.right * r.bottom, 0);
  HDC dc = GetDC(window);
  HDC mem = CreateCompatibleDC(dc);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = r.right;
  // A negative height makes the bitmap top-down, so its first row is the top one, as Capture::at
  // expects. Rows of 32-bit pixels need no padding, which lets one memcpy take them all.
  bi.bmiHeader.biHeight = -r.bottom;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (dib && bits) {
    HGDIOBJ old = SelectObject(mem, dib);
    ok = BitBlt(mem, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY) != 0;
    // GDI may batch its drawing; the flush completes the blit before the bitmap's memory is read
    // directly.
    GdiFlush();
    memcpy(out->pixels.data(), bits, out->pixels.size() * 4);
    SelectObject(mem, old);
  }
  if (dib) DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(window, dc);
  // The top byte of a BI_RGB pixel carries no colour and may hold anything, so it is cleared to
  // make pixels comparable.
  for (uint32_t& p : out->pixels) p &= 0xFFFFFF;
  return ok;
}

bool SaveBmp(const Capture& c, const std::string& path) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes and 1 of padding, a
  // width of 4 gives 12 and none.
  const int row = c.width * 3, pad = (4 - row % 4) % 4;
  const uint32_t data = (uint32_t)((row + pad) * c.height), size = 54 + data;
  uint8_t h[54] = {'B', 'M'};
  auto put32 = [&](int at, uint32_t v) { memcpy(h + at, &v, 4); };
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, (uint32_t)c.width);
  put32(22, (uint32_t)c.height);
  h[26] = 1;
  h[28] = 24;
  put32(34, data);
  fwrite(h, 1, 54, f);
  std::vector<uint8_t> line((size_t)row + pad, 0);
  // A positive height in the header means the bottom row is stored first; within a pixel the order
  // is blue, green, red.
  for (int y = c.height - 1; y >= 0; y--) {
    for (int x = 0; x < c.width; x++) {
      const uint32_t p = c.at(x, y);
      line[x * 3] = (uint8_t)p;
      line[x * 3 + 1] = (uint8_t)(p >> 8);
      line[x * 3 + 2] = (uint8_t)(p >> 16);
    }
    fwrite(line.data(), 1, line.size(), f);
  }
  // Closing flushes the buffered bytes, so a write that fails late, as on a full disk, shows up
  // here.
  return fclose(f) == 0;
}

// Finds the topmost and leftmost ink, then tries cell origins around it until the banner's blank
// and 'A' both decode. The leftmost ink may lie in the second cell, or in the first when a lower
// line starts there, so x0 covers a whole cell width. Origins below 0 are harmless, since CellAt
// rejects them.
std::vector<std::string> ReadScreenText(const Capture& c, int pw, int ls) {
  int min_x = c.width, min_y = c.height;
  for (int y = 0; y < c.height; y++)
    for (int x = 0; x < c.width; x++)
      if (IsInk(c.at(x, y))) {
        if (y < min_y) min_y = y;
        if (x < min_x) min_x = x;
      }
  if (min_y >= c.height) return {};
  int gx = -1, gy = -1;
  // The banner " Amstrad ..." puts the first ink in the second cell of the first line.
  for (int x0 = min_x - 8 * pw; x0 <= min_x && gx < 0; x0++)
    for (int y0 = min_y - 7 * ls; y0 <= min_y && gx < 0; y0++)
      if (CellAt(c, x0 + 8 * pw, y0, pw, ls) == 'A' && CellAt(c, x0, y0, pw, ls) == ' ') {
        gx = x0;
        gy = y0;
      }
  if (gx < 0) return {};
  std::vector<std::string> lines;
  for (int row = 0; row < 25 && gy + (row + 1) * 8 * ls <= c.height; row++) {
    std::string line;
    for (int col = 0; col < 40 && gx + (col + 1) * 8 * pw <= c.width; col++) {
      const char ch = CellAt(c, gx + col * 8 * pw, gy + row * 8 * ls, pw, ls);
      line += ch ? ch : '?';
    }
    // For a line of blanks the search gives npos, and npos + 1 is 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

bool WaitForScreenLine(HWND window, const std::string& line, int pw, int ls, DWORD ms,
                       std::vector<std::string>* last) {
  const DWORD end = GetTickCount() + ms;
  for (;;) {
    Capture c;
    std::vector<std::string> lines;
    if (CaptureClientArea(window, &c)) lines = ReadScreenText(c, pw, ls);
    // Stored at every poll, before the comparison, so that after a timeout the caller can print
    // what the screen did show.
    if (last) *last = lines;
    for (const std::string& l : lines)
      if (l == line) return true;
    if ((LONG)(GetTickCount() - end) > 0) return false;
    Sleep(50);
  }
}

// SendInput feeds the system's keyboard input, not a given window, so the emulator has to be in
// the foreground to receive the key.
void SendScan(WORD scan, bool down, bool extended) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wScan = scan;
  in.ki.dwFlags = KEYEVENTF_SCANCODE | (down ? 0 : KEYEVENTF_KEYUP) |
                  (extended ? KEYEVENTF_EXTENDEDKEY : 0);
  SendInput(1, &in, sizeof in);
}

void TapScan(WORD scan, DWORD hold_ms, bool extended) {
  SendScan(scan, true, extended);
  Sleep(hold_ms);
  SendScan(scan, false, extended);
}

void WaitHostFrames(int n) {
  const long end = HostFrameCount() + n;
  // A second a frame plus five: 30 frames may take up to 35000 ms. Reaching the limit is not
  // reported to the caller.
  const DWORD limit = GetTickCount() + 1000u * (DWORD)n + 5000;
  while (HostFrameCount() < end && (LONG)(GetTickCount() - limit) < 0) Sleep(5);
}

void TypeText(const std::string& text, int hold_frames, int gap_frames) {
  // The index plus 16 is the scan code, with zeros filling the codes between the letter rows: 'q'
  // is 0 and gives 16, 'a' is 14 and gives 30, 'z' is 28 and gives 44.
  static const char kLetters[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
  for (char ch : text) {
    WORD scan = 0;
    bool shift = false;
    const char lower = (char)tolower((unsigned char)ch);
    if (ch == '\r') scan = 28;
    else if (ch == ' ') scan = 57;
    else if (ch == ',') scan = 51;
    else if (ch == '*') { scan = 39; shift = true; }  // the CPC's ':' '*' key
    else if (ch == '"') { scan = 3; shift = true; }   // the CPC's '2' '"' key
    else if (ch == '|') { scan = 26; shift = true; }  // the CPC's '@' '|' key
    else if (ch >= '1' && ch <= '9') scan = (WORD)(2 + ch - '1');
    else if (ch == '0') scan = 11;
    else
      for (size_t i = 0; i < sizeof kLetters; i++)
        if (kLetters[i] && kLetters[i] == lower) scan = (WORD)(16 + i);
    // A character without a key here is skipped silently; capitals are typed as their small
    // letters, without Shift.
    if (!scan) continue;
    if (shift) SendScan(42, true);
    SendScan(scan, true);
    WaitHostFrames(hold_frames);
    SendScan(scan, false);
    if (shift) SendScan(42, false);
    WaitHostFrames(gap_frames);
  }
}

std::string TestBinDir(void) { return ORVANE_HOST_BIN; }

std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // The call returns the length when the path fits, but the size needed when it does not, so a
  // value of sizeof full or more means that full holds no usable path.
  return n && n < sizeof full ? std::string(full) : path;
}

// True as soon as done() holds: a condition seen once is not asked again (a picture caught on
// the screen may be gone by a second look).
bool WaitUntil(const std::function<bool()>& done, DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  for (;;) {
    if (done()) return true;
    if ((LONG)(GetTickCount() - end) >= 0) return false;
    Sleep(20);
  }
}

bool WaitGone(HWND w, DWORD ms) {
  return WaitUntil([&] { return !IsWindow(w); }, ms);
}

std::vector<HWND> OwnWindows(const char* cls, const char* title) {
  OwnSearch s{cls, title, {}};
  EnumWindows(OnOwnWindow, (LPARAM)&s);
  return s.found;
}

HWND FindOwnWindow(const char* cls, const char* title) {
  const std::vector<HWND> found = OwnWindows(cls, title);
  return found.empty() ? nullptr : found.front();
}

HWND WaitForWindow(const char* cls, const char* title, DWORD ms) {
  HWND w = nullptr;
  WaitUntil([&] { return (w = FindOwnWindow(cls, title)) != nullptr; }, ms);
  return w;
}

std::vector<HWND> OwnDialogs(const char* title) { return OwnWindows("#32770", title); }

HWND WaitForDialog(const char* title, DWORD ms) {
  HWND found = nullptr;
  WaitUntil([&] {
    for (HWND w : OwnDialogs(title))
      if (IsWindowVisible(w)) {
        found = w;
        return true;
      }
    return false;
  }, ms);
  return found;
}

std::string Text(HWND w, int id) {
  char text[1024] = "";
  GetDlgItemTextA(w, id, text, sizeof text);
  return text;
}

std::string Title(HWND w) {
  char text[256] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

// Posted, not sent: a click that opens a modal dialog would otherwise hold the caller until that
// dialog closed.
void Click(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

void Command(HWND w, int id) { PostMessageA(w, WM_COMMAND, id, 0); }

void Command(int id) { Command(FindEmulatorWindow(), id); }

void ChooseFile(HWND dialog, const std::string& name) {
  ASSERT_NE(dialog, nullptr);
  // This call returns once the text is set, so the name is in place before the posted IDOK is
  // handled.
  ASSERT_TRUE(SetDlgItemTextA(dialog, kFileNameBox, name.c_str()));
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

void AnswerFileDialog(const char* title, const std::string& name) {
  HWND d = WaitForDialog(title);
  ASSERT_NE(d, nullptr) << title;
  ChooseFile(d, name);
  EXPECT_TRUE(WaitGone(d)) << title;
}

HGLOBAL DropBlock(const std::string& path) {
  // The file list ends with two zero bytes. The memcpy brings the path's own terminator, and the
  // second is the last byte of the block, zeroed by GHND.
  HGLOBAL g = GlobalAlloc(GHND, sizeof(DROPFILES) + path.size() + 2);
  DROPFILES* d = (DROPFILES*)GlobalLock(g);
  d->pFiles = sizeof(DROPFILES);
  d->fWide = FALSE;
  memcpy((char*)d + sizeof(DROPFILES), path.c_str(), path.size() + 1);
  GlobalUnlock(g);
  return g;
}

void HostWindowTest::SetUp() {
  REQUIRE_REAL_ROMS();
  RegDeleteTreeA(HKEY_CURRENT_USER, SettingsKey());
  OrvaneSetSettingsRoot(root_.c_str());
  OrvaneSetLockSpeed(0);
  HostOverrideRomModule(GetModuleHandleA(nullptr));
  if (!folder_.empty()) CreateDirectoryA(folder_.c_str(), nullptr);
  StartTextCapture();
}

void HostWindowTest::TearDown() {
  StopTextCapture();
  RegDeleteTreeA(HKEY_CURRENT_USER, SettingsKey());
  OrvaneSetSettingsRoot(nullptr);
}

// OrvaneMain runs on the calling thread and body on the other. Unlike RunWatched this sets body no
// time limit, and closing starts only when body has returned.
void HostWindowTest::Run(const std::function<void()>& body) {
  std::atomic<bool> ended{false};
  std::thread t([&] {
    // A failed assertion leaves the checks, never the closing below.
    [&] {
      ASSERT_NE(WaitForEmulatorWindow(10000), nullptr);
      ASSERT_TRUE(WaitForText("Ready", 20000)) << CapturedText();
      body();
    }();
    while (!ended) {
      if (HWND w = FindEmulatorWindow()) PostMessageA(w, WM_CLOSE, 0, 0);
      // Called at each try, because a dialog brought up by the closing could keep OrvaneMain from
      // returning until it is answered.
      Sweep();
      Sleep(100);
    }
  });
  char empty[] = "";
  char* argv[] = {empty};
  OrvaneMain(nullptr, SW_SHOW, 1, argv);
  ended = true;
  t.join();
}
