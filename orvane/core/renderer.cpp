// The screen renderer of the Orvane core. Owns the frame buffer (313 rows of 1024 pixels at
// the host's depth, twice: the picture being drawn and the last one the monitor completed),
// the pen colours with their host pixel values (true colour) or palette indices (the 8-bit
// colour cache), the per-mode pixel tables, the placement of the visible picture on the host
// surface, the presenter and the screenshot writer. Called by the CRTC (one drawing routine
// per character, row changes, the monitor's flyback), the gate array (pens, mode), the frame
// loop (present) and the host (set-up, accuracy, screenshots).
#include "renderer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "asic.h"
#include "bmp.h"
#include "crtc.h"
#include "orvane_host.h"

namespace {

struct CacheEntry {
  uint8_t r, g, b, flags;  // flags: bit 0 in use, bit 2 reserved for the host
};

enum { CACHE_IN_USE = 1, CACHE_RESERVED = 4 };

struct Placement {
  int copy_width;
  int src_col;
  int dst_x;
  int visible_rows;
  int src_row;
  int dst_y;
};

struct Renderer {
  uint8_t pen_rgb[32][3];
  uint32_t pen_pixel[32];
  uint32_t channel[3][256];
  CacheEntry cache[256];
  int pen_map[32];
  int mode;
  int scroll_shift;
  int scroll;
  int scaled_scroll;
  int accuracy;
  int step;  // 2 at Low, 1 otherwise
  int double_height;
  int copy_twice;
  int kind;  // 0 8-bit colour cache, 1 true colour
  int path;  // 1 normal pixels, 2 with CPC+ sprites
  uint16_t previous_word;  // sprite path: the screen word before the current one
  int bytes;  // bytes per frame-buffer pixel
  HostPixelFormat format;
  uint8_t *block;  // both frame buffers in one allocation
  uint8_t *fb;     // the picture being drawn
  uint8_t *done;   // the last picture the monitor completed (valid while have_done)
  int have_done;
  int from_top;    // the buffer being drawn was started at a flyback (not at its allocation)
  int flybacks;    // monitor flybacks since the last present
  int live_shown;  // the last present showed the picture being drawn (no flyback came)
  uint8_t *write;  // the write pointer
  int row;
  int col;  // pixels written in the current row
  Placement place;
  int ready;
};

Renderer g_r;
uint8_t g_mode_pens[4][256][8];
ScreenshotPngWriter g_png_writer = nullptr;
// An accuracy set while there is no frame buffer (between runs, before the core starts) is
// kept for the next start-up, which otherwise begins at High.
int g_kept_accuracy = 0;
char g_screenshot_author[81];
const int kScrollShift[4] = {2, 1, 0, 2};

// ---- pixel stores ----

template <int B>
inline void Store(uint8_t *p, uint32_t v) {
  if (B == 1) {
    p[0] = (uint8_t)v;
  } else if (B == 2) {
    uint16_t w = (uint16_t)v;
    memcpy(p, &w, 2);
  } else if (B == 3) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
  } else {
    memcpy(p, &v, 4);
  }
}

template <int B>
inline uint32_t Load(const uint8_t *p) {
  if (B == 1) return p[0];
  if (B == 2) {
    uint16_t w;
    memcpy(&w, p, 2);
    return w;
  }
  if (B == 3) return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

uint32_t LoadAny(const uint8_t *p, int bytes) {
  switch (bytes) {
    case 1: return Load<1>(p);
    case 2: return Load<2>(p);
    case 3: return Load<3>(p);
    default: return Load<4>(p);
  }
}

// Room for one character in the current row? A character that would cross the row's end is
// dropped, so no line, however long, writes outside its row.
template <int STEP>
inline uint8_t *Claim() {
  const int n = 16 / STEP;
  if (!g_r.fb || g_r.col + n > FRAME_BUFFER_WIDTH) return nullptr;
  uint8_t *p = g_r.write;
  g_r.col += n;
  g_r.write += n * g_r.bytes;
  return p;
}

template <int B, int STEP>
void DrawPixels(uint16_t word) {
  uint8_t *p = Claim<STEP>();
  if (!p) return;
  const uint8_t *hi = g_mode_pens[g_r.mode][word >> 8];
  const uint8_t *lo = g_mode_pens[g_r.mode][word & 0xFF];
  for (int i = 0; i < 8; i += STEP, p += B) Store<B>(p, g_r.pen_pixel[hi[i]]);
  for (int i = 0; i < 8; i += STEP, p += B) Store<B>(p, g_r.pen_pixel[lo[i]]);
}

// The CPC+ sprite path: the previous and the current screen word, shifted right by the
// scaled horizontal scroll, give the character's pixels; the ASIC's sprite pens cover them.
template <int B, int STEP>
void DrawSpritePixels(uint16_t word) {
  const uint32_t both = (uint32_t)g_r.previous_word << 16 | word;
  g_r.previous_word = word;
  uint8_t *p = Claim<STEP>();
  if (!p) return;
  const uint16_t shown = (uint16_t)(both >> g_r.scaled_scroll);
  const uint8_t *hi = g_mode_pens[g_r.mode][shown >> 8];
  const uint8_t *lo = g_mode_pens[g_r.mode][shown & 0xFF];
  uint8_t pens[16];
  for (int i = 0; i < 8; i++) {
    pens[i] = hi[i];
    pens[8 + i] = lo[i];
  }
  AsicSpritePixel(AsicGetCurrentLine(), GetCrtcState()->hc, pens);
  for (int i = 0; i < 16; i += STEP, p += B) Store<B>(p, g_r.pen_pixel[pens[i] & 31]);
}

template <int B, int STEP>
void DrawFill(uint32_t v) {
  uint8_t *p = Claim<STEP>();
  if (!p) return;
  for (int i = 0; i < 16 / STEP; i++, p += B) Store<B>(p, v);
}

template <int B, int STEP>
void DrawBorder() {
  DrawFill<B, STEP>(g_r.pen_pixel[16]);
}

template <int B, int STEP>
void DrawBlack() {
  DrawFill<B, STEP>(0);
}

void NoPixels(uint16_t) {}
void NoFill() {}

template <int B, int STEP>
CrtcDrawRoutines Routines() {
  if (g_r.path == 2)
    return CrtcDrawRoutines{DrawSpritePixels<B, STEP>, DrawBorder<B, STEP>, DrawBlack<B, STEP>};
  return CrtcDrawRoutines{DrawPixels<B, STEP>, DrawBorder<B, STEP>, DrawBlack<B, STEP>};
}

// Routines by bytes per pixel (index 1-4) and pixel step (index 0 for 1, 1 for 2).
CrtcDrawRoutines RoutinesFor(int bytes, int step) {
  const int low = step == 2;
  switch (bytes) {
    case 1: return low ? Routines<1, 2>() : Routines<1, 1>();
    case 2: return low ? Routines<2, 2>() : Routines<2, 1>();
    case 3: return low ? Routines<3, 2>() : Routines<3, 1>();
    case 4: return low ? Routines<4, 2>() : Routines<4, 1>();
    default: return CrtcDrawRoutines{NoPixels, NoFill, NoFill};
  }
}

// ---- colours ----

void TrueColourPen(int pen) {
  const uint8_t *c = g_r.pen_rgb[pen];
  g_r.pen_pixel[pen] = g_r.channel[0][c[0]] | g_r.channel[1][c[1]] | g_r.channel[2][c[2]];
}

int CacheMatch(const uint8_t *c) {
  for (int i = 0; i < 256; i++) {
    const CacheEntry &e = g_r.cache[i];
    if ((e.flags & (CACHE_IN_USE | CACHE_RESERVED)) == CACHE_IN_USE && e.r == c[0] &&
        e.g == c[1] && e.b == c[2])
      return i;
  }
  for (int i = 0; i < 256; i++) {
    CacheEntry &e = g_r.cache[i];
    if (!(e.flags & CACHE_IN_USE)) {
      e.r = c[0];
      e.g = c[1];
      e.b = c[2];
      e.flags = CACHE_IN_USE;
      return i;
    }
  }
  return -1;
}

void CachePen(int pen) {
  const uint8_t *c = g_r.pen_rgb[pen];
  int idx = g_r.pen_map[pen];
  if (idx >= 0) {
    const CacheEntry &e = g_r.cache[idx];
    if (e.r == c[0] && e.g == c[1] && e.b == c[2]) {
      g_r.pen_pixel[pen] = (uint32_t)idx;
      return;
    }
  }
  int found = CacheMatch(c);
  if (found >= 0) idx = found;
  g_r.pen_map[pen] = idx;
  g_r.pen_pixel[pen] = idx >= 0 ? (uint32_t)idx : 0;
}

void ColourPen(int pen) {
  if (g_r.kind == 0)
    CachePen(pen);
  else
    TrueColourPen(pen);
}

void BuildChannel(uint32_t *table, int width, int shift) {
  if (width < 0) width = 0;
  if (width > 8) width = 8;
  for (int v = 0; v < 256; v++)
    table[v] = width ? ((uint32_t)(v >> (8 - width)) << shift) : 0;
}

void InstallTrueColour() {
  BuildChannel(g_r.channel[0], g_r.format.red_bits, g_r.format.red_shift);
  BuildChannel(g_r.channel[1], g_r.format.green_bits, g_r.format.green_shift);
  BuildChannel(g_r.channel[2], g_r.format.blue_bits, g_r.format.blue_shift);
}

// ---- geometry and frame buffer ----

void ApplyGeometry(int accuracy) {
  g_r.step = accuracy == RENDER_LOW ? 2 : 1;
  g_r.double_height = accuracy == RENDER_HIGH || accuracy == RENDER_HIGHER;
  g_r.copy_twice = accuracy == RENDER_HIGHER;
}

int PictureWidth() { return g_r.step == 2 ? 384 : 768; }
int Margin() { return g_r.step == 2 ? 64 : 128; }

int BytesFor(int bits) {
  if (bits <= 8) return 1;
  if (bits <= 16) return 2;
  if (bits <= 24) return 3;
  return 4;
}

void InstallRoutines() { g_crtc_draw = RoutinesFor(g_r.fb ? g_r.bytes : 0, g_r.step); }

size_t FrameBytes() { return (size_t)FRAME_BUFFER_ROWS * FRAME_BUFFER_WIDTH * g_r.bytes; }

void ReleaseFrameBuffers() {
  free(g_r.block);
  g_r.block = g_r.fb = g_r.done = g_r.write = nullptr;
  g_r.have_done = g_r.from_top = g_r.flybacks = g_r.live_shown = 0;
  g_r.ready = 0;
}

// The picture a present, a screenshot or a pixel read shows: the last one the monitor
// completed, unless there is none yet or the monitor has lost its vertical sync (then the
// picture being drawn, as it stands).
const uint8_t *ShownPicture(int monitor_in_sync) {
  return g_r.have_done && monitor_in_sync ? g_r.done : g_r.fb;
}

int AllocateFrameBuffer(int w, int h, int bits) {
  ReleaseFrameBuffers();
  g_r.bytes = BytesFor(bits);
  g_r.block = (uint8_t *)calloc(2 * (size_t)FRAME_BUFFER_ROWS * FRAME_BUFFER_WIDTH, (size_t)g_r.bytes);
  if (!g_r.block) {
    InstallRoutines();
    return 0;
  }
  g_r.fb = g_r.block;
  g_r.done = g_r.block + FrameBytes();
  Placement &pl = g_r.place;
  const int P = PictureWidth(), M = Margin();
  if (w < P) {
    pl.copy_width = w;
    pl.dst_x = 0;
    pl.src_col = P / 2 + M - w / 2;
  } else {
    pl.copy_width = P;
    pl.src_col = M;
    pl.dst_x = w / 2 - P / 2;
  }
  const int G = g_r.double_height ? 544 : 272;
  if (h < G) {
    pl.dst_y = 0;
    pl.visible_rows = g_r.double_height ? h / 2 : h;
    // Centre the picture: with double height each source row covers two surface lines.
    pl.src_row = (G - h) / (g_r.double_height ? 4 : 2) + 32;
  } else {
    pl.visible_rows = 272;
    pl.dst_y = h / 2 - G / 2;
    pl.src_row = 32;
  }
  RestartFrameBuffer();
  g_r.ready = 1;
  InstallRoutines();
  return 1;
}

int SetupSurface(int w, int h, int depth) {
  HostPixelFormat *f = HostGetPixelFormat();
  if (f) g_r.format = *f;
  int bits = g_r.format.bits_per_pixel ? g_r.format.bits_per_pixel : depth;
  if (bits <= 0) return 0;
  g_r.format.bits_per_pixel = bits;
  SelectSurfaceRenderers(bits == 8 ? 0 : 1);
  int ok = AllocateFrameBuffer(w, h, bits);
  for (int p = 0; p < 32; p++) ColourPen(p);
  return ok;
}

void Presenter() {
  if (!g_r.fb || !g_r.ready) return;
  if (!HostLockSurface()) return;
  // The monitor in sync flies back once a picture; without a flyback since the last present
  // the picture being drawn is shown, so the window never freezes.
  const int in_sync = g_r.flybacks > 0;
  const uint8_t *picture = ShownPicture(in_sync);
  g_r.live_shown = !in_sync;
  g_r.flybacks = 0;
  HostSurfaceLock *s = HostGetSurfaceLock();
  if (s && s->pixels) {
    const Placement &pl = g_r.place;
    const int B = g_r.bytes;
    int width = pl.copy_width;
    if (pl.dst_x + width > s->width) width = s->width - pl.dst_x;
    if (pl.dst_x >= 0 && width > 0) {
      const size_t n = (size_t)width * B;
      const int stride = g_r.double_height ? 2 : 1;
      for (int r = 0; r < pl.visible_rows; r++) {
        int src = pl.src_row + r;
        int line = pl.dst_y + r * stride;
        if (src < 0 || src >= FRAME_BUFFER_ROWS || line < 0 || line >= s->height) continue;
        const uint8_t *from = picture + ((size_t)src * FRAME_BUFFER_WIDTH + pl.src_col) * B;
        uint8_t *to = (uint8_t *)s->pixels + (ptrdiff_t)line * s->pitch + (size_t)pl.dst_x * B;
        memcpy(to, from, n);
        if (g_r.copy_twice && line + 1 < s->height) memcpy(to + s->pitch, from, n);
      }
    }
  }
  HostUnlockSurface();
  HostPresentSurface();
}

}  // namespace

CrtcDrawRoutines g_crtc_draw = {NoPixels, NoFill, NoFill};

void RendererInit(void) {
  // The host reserves its palette entries before the core starts; they stay reserved.
  CacheEntry cache[256];
  memcpy(cache, g_r.cache, sizeof cache);
  free(g_r.block);
  memset(&g_r, 0, sizeof g_r);
  for (int i = 0; i < 256; i++)
    if (cache[i].flags & CACHE_RESERVED) g_r.cache[i] = cache[i];
  for (int p = 0; p < 32; p++) g_r.pen_map[p] = -1;
  g_r.accuracy = g_kept_accuracy ? g_kept_accuracy : RENDER_HIGH;
  g_kept_accuracy = 0;
  ApplyGeometry(g_r.accuracy);
  g_r.kind = 1;
  g_r.path = 1;
  g_r.scroll_shift = kScrollShift[0];
  for (int b = 0; b < 256; b++) {
    const int bit[8] = {(b >> 0) & 1, (b >> 1) & 1, (b >> 2) & 1, (b >> 3) & 1,
                        (b >> 4) & 1, (b >> 5) & 1, (b >> 6) & 1, (b >> 7) & 1};
    uint8_t *m0 = g_mode_pens[0][b], *m1 = g_mode_pens[1][b];
    uint8_t *m2 = g_mode_pens[2][b], *m3 = g_mode_pens[3][b];
    const uint8_t p0a = (uint8_t)(bit[7] + 2 * bit[3] + 4 * bit[5] + 8 * bit[1]);
    const uint8_t p0b = (uint8_t)(bit[6] + 2 * bit[2] + 4 * bit[4] + 8 * bit[0]);
    const uint8_t p1[4] = {(uint8_t)(bit[7] + 2 * bit[3]), (uint8_t)(bit[6] + 2 * bit[2]),
                           (uint8_t)(bit[5] + 2 * bit[1]), (uint8_t)(bit[4] + 2 * bit[0])};
    const uint8_t p3a = (uint8_t)(bit[7] + 2 * bit[3]), p3b = (uint8_t)(bit[6] + 2 * bit[2]);
    for (int i = 0; i < 8; i++) {
      m0[i] = i < 4 ? p0a : p0b;
      m1[i] = p1[i / 2];
      m2[i] = (uint8_t)bit[7 - i];
      m3[i] = i < 4 ? p3a : p3b;
    }
  }
  InstallRoutines();
}

void SetRenderingAccuracy(int accuracy) {
  if (accuracy != RENDER_LOW && accuracy != RENDER_HIGH && accuracy != RENDER_HIGHER) return;
  g_r.accuracy = accuracy;
  if (!g_r.fb) g_kept_accuracy = accuracy;
  ApplyGeometry(accuracy);
  InstallRoutines();
}

int GetRenderingAccuracy(void) { return g_r.accuracy; }

int SetupWindowedRenderer(void) {
  ApplyGeometry(g_r.accuracy);
  const int w = PictureWidth(), h = g_r.double_height ? 544 : 272;
  if (!HostSetDisplayMode(HOST_DISPLAY_WINDOWED, w, h, 0)) {
    FreeFrameBuffer();
    return 0;
  }
  memset(&g_r.format, 0, sizeof g_r.format);
  return SetupSurface(w, h, 0);
}

int SetupFullScreenRenderer(int width, int height, int depth) {
  ApplyGeometry(RENDER_HIGH);
  if (width <= 0 || height <= 0 || !HostSetDisplayMode(HOST_DISPLAY_FULLSCREEN, width, height, depth)) {
    FreeFrameBuffer();
    return 0;
  }
  memset(&g_r.format, 0, sizeof g_r.format);
  return SetupSurface(width, height, depth);
}

void ReserveColourCacheEntry(int index) {
  if (index < 0 || index > 255) return;
  g_r.cache[index] = CacheEntry{(uint8_t)index, 0, 0, 7};
}

void SetRendererPen(const uint8_t rgb[3], int pen) {
  if (pen < 0 || pen > 31) return;
  memcpy(g_r.pen_rgb[pen], rgb, 3);
  ColourPen(pen);
}

void SetRendererMode(int mode) {
  g_r.mode = mode & 3;
  g_r.scroll_shift = kScrollShift[g_r.mode];
  g_r.scaled_scroll = g_r.scroll >> g_r.scroll_shift;
}

int GetRendererMode(void) { return g_r.mode; }

void SetRendererScroll(int n) {
  g_r.scroll = n & 15;
  g_r.scaled_scroll = g_r.scroll >> g_r.scroll_shift;
}

void SelectRenderPath(int path) {
  g_r.path = path == 2 ? 2 : 1;
  CrtcSetSpritePath(g_r.path == 2);
  InstallRoutines();
}

void SetRendererPreviousWord(uint16_t word) { g_r.previous_word = word; }

void SelectSurfaceRenderers(int kind) {
  g_r.kind = kind ? 1 : 0;
  if (g_r.kind) InstallTrueColour();
  for (int p = 0; p < 32; p++) ColourPen(p);
  SelectRenderPath(g_r.path);
}

void PresentScreen(void) { Presenter(); }
int IsRendererReady(void) { return g_r.fb != nullptr && g_r.ready; }

void ClearFrameBuffer(void) {
  if (g_r.block) memset(g_r.block, 0, 2 * FrameBytes());
}

void RestartFrameBuffer(void) {
  g_r.row = 0;
  g_r.col = 0;
  g_r.write = g_r.fb;
}

void FrameBufferFlyback(int whole) {
  // The finished picture becomes the shown one by exchanging the two buffers: no copy.
  if (g_r.fb && whole && g_r.from_top) {
    uint8_t *finished = g_r.fb;
    g_r.fb = g_r.done;
    g_r.done = finished;
    g_r.have_done = 1;
  }
  g_r.from_top = 1;
  g_r.flybacks++;
  RestartFrameBuffer();
}

void NextFrameBufferRow(void) {
  if (++g_r.row >= FRAME_BUFFER_ROWS) g_r.row = 0;
  g_r.col = 0;
  g_r.write = g_r.fb ? g_r.fb + (size_t)g_r.row * FRAME_BUFFER_WIDTH * g_r.bytes : nullptr;
}

int ReadFrameBufferPixel(int x, int y, uint8_t *red, uint8_t *green, uint8_t *blue) {
  uint8_t c[3] = {0, 0, 0};
  int ok = 0;
  if (g_r.fb && x >= 0 && y >= 0 && x < PictureWidth() && y < 272) {
    const uint8_t *picture = ShownPicture(!g_r.live_shown);
    const uint8_t *p = picture + ((size_t)(y + 32) * FRAME_BUFFER_WIDTH + x + Margin()) * g_r.bytes;
    uint32_t v = LoadAny(p, g_r.bytes);
    if (g_r.kind == 0) {
      const CacheEntry &e = g_r.cache[v & 0xFF];
      c[0] = e.r;
      c[1] = e.g;
      c[2] = e.b;
    } else {
      const HostPixelFormat &f = g_r.format;
      const uint32_t masks[3] = {f.red_mask, f.green_mask, f.blue_mask};
      const int shifts[3] = {f.red_shift, f.green_shift, f.blue_shift};
      const int widths[3] = {f.red_bits, f.green_bits, f.blue_bits};
      for (int i = 0; i < 3; i++) {
        int w = widths[i] < 0 ? 0 : widths[i] > 8 ? 8 : widths[i];
        c[i] = w ? (uint8_t)(((v & masks[i]) >> shifts[i]) << (8 - w)) : 0;
      }
    }
    ok = 1;
  }
  if (red) *red = c[0];
  if (green) *green = c[1];
  if (blue) *blue = c[2];
  return ok;
}

static void SnapshotPixel(int x, int y, uint8_t *red, uint8_t *green, uint8_t *blue, void *) {
  ReadFrameBufferPixel(x, y, red, green, blue);
}

static int WritePngSnapshot(const char *path) {
  if (!g_png_writer) return 0;
  // The title is the file's name without its folder and extension.
  const char *base = path;
  for (const char *p = path; *p; p++)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  char title[261];
  size_t n = strlen(base);
  if (n > 4) n -= 4;  // ".png"
  if (n >= sizeof title) n = sizeof title - 1;
  memcpy(title, base, n);
  title[n] = 0;
  const ScreenshotText text = {title, g_screenshot_author, "Orvane Screen Snapshot",
                               "Orvane CPC Emulator"};
  return g_png_writer(path, PictureWidth(), 272, SnapshotPixel, nullptr, &text,
                      g_r.accuracy != RENDER_LOW)
             ? 1
             : 0;
}

void SetScreenshotPngWriter(ScreenshotPngWriter writer) { g_png_writer = writer; }

void SetScreenshotAuthor(const char *author) {
  snprintf(g_screenshot_author, sizeof g_screenshot_author, "%s", author ? author : "");
}

const char *GetScreenshotAuthor(void) { return g_screenshot_author; }

int WriteScreenSnapshot(const char *path) {
  if (!path || !*path || !g_r.fb) return 0;
  size_t len = strlen(path);
  if (len >= 4 && path[len - 4] == '.' && tolower((unsigned char)path[len - 3]) == 'p' &&
      tolower((unsigned char)path[len - 2]) == 'n' && tolower((unsigned char)path[len - 1]) == 'g')
    return WritePngSnapshot(path);
  const int w = PictureWidth(), h = 272;
  BmpImage *img = BmpCreate(24, w, h);
  if (!img) return 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t r, g, b;
      ReadFrameBufferPixel(x, y, &r, &g, &b);
      BmpSetPixel(img, x, y, r, g, b);
    }
  int ok = BmpSave(img, path);
  BmpFree(img);
  return ok;
}

void FreeFrameBuffer(void) {
  ReleaseFrameBuffers();
  InstallRoutines();
}

int GetPictureWidth(void) { return PictureWidth(); }
int GetPictureHeight(void) { return 272; }

int GetColourCacheEntry(int index, uint8_t rgb[3], int *flags) {
  if (index < 0 || index > 255) return 0;
  const CacheEntry &e = g_r.cache[index];
  rgb[0] = e.r;
  rgb[1] = e.g;
  rgb[2] = e.b;
  if (flags) *flags = e.flags;
  return 1;
}

uint32_t GetPenPixel(int pen) { return (pen >= 0 && pen < 32) ? g_r.pen_pixel[pen] : 0; }

const uint8_t *GetModePixelPens(int mode, uint8_t byte) { return g_mode_pens[mode & 3][byte]; }
int GetFrameBufferRow(void) { return g_r.row; }
int GetFrameBufferColumn(void) { return g_r.col; }
