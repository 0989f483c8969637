// The Solvind32 renderer: turns each CRTC character (2 bytes of the base 64 KB) into pixels of
// the back buffer at the surface's depth and the chosen style, converts the 32 hardware colours
// to the surface's format, picks the draw functions, computes where the picture lands on the
// screen, and draws the frames-per-second text.  Called by the CRTC (per character), the gate
// array's port writes (pens, mode), reset, and the SDL side at video start.
#include "video.h"

#include <cstddef>
#include <cstring>

#include "solvind.h"

namespace solvind {

// Drawing a character takes only lookups: its bytes give pens, Video.pen_colour gives each pen's
// fill word, and Video.active_mode_fn is the function that writes them. video_init_tables has to
// run before modes 0 and 1 can decode, and video_select_renderers before video_set_offsets, which
// multiplies by the scales it picks. The write position is shared through solvind_config: scr_line
// is the row's start and scr_pos the 32-bit words already drawn, moved on by each draw and
// restarted by video_point_at_row. A mode change is first stored as requested and becomes active
// through a separate call.
video_state Video;
uint8_t mode0_table[256][2];
uint8_t mode1_table[256][4];

// Red, green and blue as fractions of full strength, indexed by hardware colour number. Some
// numbers share a colour, such as 0 and 1, so the table must keep its 32 places and order.
const double hw_colours_rgb[32][3] = {
    {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, {0, 1, 0.5},   {1, 1, 0.5},   {0, 0, 0.5},   {1, 0, 0.5},
    {0, 0.5, 0.5},   {1, 0.5, 0.5},   {1, 0, 0.5},   {1, 1, 0.5},   {1, 1, 0},     {1, 1, 1},
    {1, 0, 0},       {1, 0, 1},       {1, 0.5, 0},   {1, 0.5, 1},   {0, 0, 0.5},   {0, 1, 0.5},
    {0, 1, 0},       {0, 1, 1},       {0, 0, 0},     {0, 0, 1},     {0, 0.5, 0},   {0, 0.5, 1},
    {0.5, 0, 0.5},   {0.5, 1, 0.5},   {0.5, 1, 0},   {0.5, 1, 1},   {0.5, 0, 0},   {0.5, 0, 1},
    {0.5, 0.5, 0},   {0.5, 0.5, 1},
};

// Brightness of the same 32 colour numbers, used when scr_tube is not 0: video_compute_colours
// then puts this value in the green channel and leaves red and blue at 0.
const double hw_colours_green[32] = {
    0.5647, 0.5647, 0.7529, 0.9412, 0.1882, 0.3765, 0.4706, 0.6588, 0.3765, 0.9412, 0.9098,
    0.9725, 0.3451, 0.4078, 0.6275, 0.6902, 0.1882, 0.7529, 0.7216, 0.7843, 0.1569, 0.2196,
    0.4392, 0.5020, 0.2824, 0.8471, 0.8157, 0.8784, 0.2510, 0.3137, 0.5333, 0.5961,
};

namespace {

// The 8 x 8 text font for characters 32 to 127, one byte a row, bit 7 leftmost.
const uint8_t kFont[96][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  //  
    {0x10, 0x10, 0x10, 0x10, 0x00, 0x00, 0x10, 0x00},  // !
    {0x28, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // "
    {0x14, 0x14, 0x7C, 0x28, 0x7C, 0x28, 0x38, 0x00},  // #
    {0x10, 0x38, 0x30, 0x38, 0x1C, 0x1C, 0x38, 0x10},  // $
    {0x00, 0x20, 0x50, 0x34, 0x0C, 0x0C, 0x0C, 0x00},  // %
    {0x38, 0x20, 0x30, 0x30, 0x5C, 0x6C, 0x3C, 0x00},  // &
    {0x10, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // '
    {0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x08},  // (
    {0x10, 0x10, 0x18, 0x18, 0x18, 0x18, 0x10, 0x10},  // )
    {0x10, 0x3C, 0x38, 0x10, 0x00, 0x00, 0x00, 0x00},  // *
    {0x00, 0x00, 0x10, 0x10, 0x7C, 0x10, 0x10, 0x00},  // +
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x10, 0x10},  // ,
    {0x00, 0x00, 0x00, 0x00, 0x38, 0x00, 0x00, 0x00},  // -
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x18, 0x00},  // .
    {0x04, 0x08, 0x08, 0x10, 0x10, 0x20, 0x20, 0x00},  // /
    {0x38, 0x2C, 0x2C, 0x3C, 0x2C, 0x2C, 0x38, 0x00},  // 0
    {0x38, 0x38, 0x18, 0x18, 0x18, 0x18, 0x3C, 0x00},  // 1
    {0x38, 0x0C, 0x0C, 0x08, 0x10, 0x20, 0x7C, 0x00},  // 2
    {0x38, 0x0C, 0x0C, 0x18, 0x0C, 0x0C, 0x38, 0x00},  // 3
    {0x08, 0x18, 0x28, 0x28, 0x7C, 0x08, 0x08, 0x00},  // 4
    {0x38, 0x20, 0x20, 0x38, 0x0C, 0x0C, 0x38, 0x00},  // 5
    {0x18, 0x20, 0x38, 0x2C, 0x24, 0x2C, 0x38, 0x00},  // 6
    {0x3C, 0x0C, 0x08, 0x18, 0x10, 0x10, 0x30, 0x00},  // 7
    {0x38, 0x2C, 0x2C, 0x38, 0x2C, 0x2C, 0x38, 0x00},  // 8
    {0x38, 0x2C, 0x6C, 0x2C, 0x3C, 0x0C, 0x38, 0x00},  // 9
    {0x00, 0x00, 0x10, 0x18, 0x00, 0x10, 0x18, 0x00},  // :
    {0x00, 0x00, 0x18, 0x10, 0x00, 0x10, 0x10, 0x10},  // ;
    {0x00, 0x00, 0x0C, 0x38, 0x70, 0x1C, 0x00, 0x00},  // <
    {0x00, 0x00, 0x00, 0x7C, 0x00, 0x7C, 0x00, 0x00},  // =
    {0x00, 0x00, 0x60, 0x1C, 0x0C, 0x30, 0x00, 0x00},  // >
    {0x38, 0x0C, 0x08, 0x18, 0x10, 0x10, 0x10, 0x00},  // ?
    {0x18, 0x24, 0x5C, 0x54, 0x54, 0x5C, 0x20, 0x1C},  // @
    {0x18, 0x38, 0x38, 0x28, 0x3C, 0x64, 0x64, 0x00},  // A
    {0x78, 0x6C, 0x6C, 0x78, 0x6C, 0x64, 0x7C, 0x00},  // B
    {0x1C, 0x30, 0x20, 0x20, 0x20, 0x30, 0x1C, 0x00},  // C
    {0x38, 0x2C, 0x24, 0x24, 0x24, 0x2C, 0x38, 0x00},  // D
    {0x3C, 0x20, 0x20, 0x3C, 0x20, 0x20, 0x3C, 0x00},  // E
    {0x3C, 0x20, 0x20, 0x3C, 0x20, 0x20, 0x20, 0x00},  // F
    {0x1C, 0x30, 0x20, 0x6C, 0x24, 0x34, 0x1C, 0x00},  // G
    {0x2C, 0x2C, 0x2C, 0x3C, 0x2C, 0x2C, 0x2C, 0x00},  // H
    {0x3C, 0x18, 0x10, 0x10, 0x10, 0x18, 0x3C, 0x00},  // I
    {0x3C, 0x0C, 0x0C, 0x0C, 0x08, 0x08, 0x38, 0x00},  // J
    {0x6C, 0x68, 0x78, 0x78, 0x68, 0x6C, 0x64, 0x00},  // K
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x3C, 0x00},  // L
    {0x6C, 0x6C, 0x7C, 0x7C, 0x64, 0x64, 0x64, 0x00},  // M
    {0x64, 0x74, 0x74, 0x74, 0x6C, 0x6C, 0x6C, 0x00},  // N
    {0x38, 0x2C, 0x64, 0x64, 0x64, 0x2C, 0x38, 0x00},  // O
    {0x38, 0x2C, 0x2C, 0x3C, 0x20, 0x20, 0x20, 0x00},  // P
    {0x38, 0x2C, 0x64, 0x64, 0x64, 0x2C, 0x38, 0x0C},  // Q
    {0x38, 0x2C, 0x2C, 0x38, 0x28, 0x2C, 0x24, 0x00},  // R
    {0x38, 0x20, 0x30, 0x38, 0x0C, 0x0C, 0x38, 0x00},  // S
    {0x7C, 0x18, 0x10, 0x10, 0x10, 0x10, 0x10, 0x00},  // T
    {0x64, 0x64, 0x64, 0x64, 0x64, 0x2C, 0x38, 0x00},  // U
    {0x64, 0x2C, 0x2C, 0x28, 0x38, 0x38, 0x18, 0x00},  // V
    {0x44, 0x44, 0x54, 0x7C, 0x7C, 0x2C, 0x2C, 0x00},  // W
    {0x64, 0x2C, 0x38, 0x18, 0x38, 0x2C, 0x64, 0x00},  // X
    {0x64, 0x2C, 0x38, 0x18, 0x10, 0x10, 0x10, 0x00},  // Y
    {0x3C, 0x0C, 0x08, 0x18, 0x30, 0x20, 0x7C, 0x00},  // Z
    {0x18, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x18},  // [
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // backslash
    {0x38, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x38},  // ]
    {0x10, 0x38, 0x24, 0x00, 0x00, 0x00, 0x00, 0x00},  // ^
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // _
    {0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // `
    {0x00, 0x00, 0x38, 0x0C, 0x3C, 0x6C, 0x3C, 0x00},  // a
    {0x20, 0x20, 0x38, 0x2C, 0x24, 0x2C, 0x38, 0x00},  // b
    {0x00, 0x00, 0x1C, 0x20, 0x20, 0x20, 0x1C, 0x00},  // c
    {0x0C, 0x0C, 0x3C, 0x6C, 0x6C, 0x6C, 0x3C, 0x00},  // d
    {0x00, 0x00, 0x38, 0x2C, 0x7C, 0x20, 0x3C, 0x00},  // e
    {0x1C, 0x10, 0x3C, 0x10, 0x10, 0x10, 0x10, 0x00},  // f
    {0x00, 0x00, 0x3C, 0x2C, 0x6C, 0x2C, 0x3C, 0x0C},  // g
    {0x20, 0x20, 0x38, 0x2C, 0x2C, 0x2C, 0x2C, 0x00},  // h
    {0x18, 0x00, 0x38, 0x18, 0x18, 0x18, 0x3C, 0x00},  // i
    {0x18, 0x00, 0x38, 0x18, 0x18, 0x18, 0x18, 0x18},  // j
    {0x20, 0x20, 0x2C, 0x38, 0x38, 0x28, 0x2C, 0x00},  // k
    {0x70, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1C, 0x00},  // l
    {0x00, 0x00, 0x7C, 0x74, 0x54, 0x54, 0x54, 0x00},  // m
    {0x00, 0x00, 0x38, 0x2C, 0x2C, 0x2C, 0x2C, 0x00},  // n
    {0x00, 0x00, 0x38, 0x2C, 0x64, 0x2C, 0x38, 0x00},  // o
    {0x00, 0x00, 0x38, 0x2C, 0x24, 0x2C, 0x38, 0x20},  // p
    {0x00, 0x00, 0x3C, 0x6C, 0x6C, 0x6C, 0x3C, 0x0C},  // q
    {0x00, 0x00, 0x3C, 0x30, 0x30, 0x30, 0x30, 0x00},  // r
    {0x00, 0x00, 0x38, 0x20, 0x38, 0x0C, 0x38, 0x00},  // s
    {0x10, 0x10, 0x7C, 0x10, 0x10, 0x10, 0x1C, 0x00},  // t
    {0x00, 0x00, 0x2C, 0x2C, 0x2C, 0x2C, 0x3C, 0x00},  // u
    {0x00, 0x00, 0x64, 0x2C, 0x28, 0x38, 0x18, 0x00},  // v
    {0x00, 0x00, 0x44, 0x54, 0x7C, 0x3C, 0x2C, 0x00},  // w
    {0x00, 0x00, 0x2C, 0x38, 0x18, 0x38, 0x2C, 0x00},  // x
    {0x00, 0x00, 0x64, 0x2C, 0x38, 0x18, 0x18, 0x10},  // y
    {0x00, 0x00, 0x3C, 0x08, 0x18, 0x30, 0x3C, 0x00},  // z
    {0x1C, 0x10, 0x10, 0x10, 0x30, 0x10, 0x10, 0x1C},  // {
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10},  // |
    {0x30, 0x10, 0x10, 0x10, 0x1C, 0x10, 0x10, 0x30},  // }
    {0x00, 0x00, 0x00, 0x30, 0x0C, 0x00, 0x00, 0x00},  // ~
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // DEL
};

// The mask makes the second byte of a character at 0xFFFF come from address 0 instead of past the
// 64 KB.
inline uint8_t ram_byte(unsigned address) { return pbRAM[address & 0xFFFF]; }

// Pens of one character: 4 (mode 0), 8 (mode 1) or 16 (mode 2) pixels.
template <int Mode>
inline int decode(uint16_t address, uint8_t* pens) {
  // Both bytes are read once here; pens are stored left to right, the first byte's pixels before
  // the second's.
  const uint8_t b0 = ram_byte(address), b1 = ram_byte(address + 1u);
  if constexpr (Mode == 0) {
    pens[0] = mode0_table[b0][0], pens[1] = mode0_table[b0][1];
    pens[2] = mode0_table[b1][0], pens[3] = mode0_table[b1][1];
    return 4;
  } else if constexpr (Mode == 1) {
    for (int n = 0; n < 4; ++n) pens[n] = mode1_table[b0][n], pens[4 + n] = mode1_table[b1][n];
    return 8;
  } else {
    // Mode 2 has one bit a pixel with bit 7 leftmost, so it needs no table and yields pens 0 and
    // 1.
    for (int n = 0; n < 8; ++n) pens[n] = (b0 >> (7 - n)) & 1, pens[8 + n] = (b1 >> (7 - n)) & 1;
    return 16;
  }
}

// Writes `bytes` bytes of a fill word (the pixel repeated) at dst.
inline void fill_span(uint8_t* dst, uint32_t word, int bytes) {
  // Spans of 4 bytes or more must be multiples of 4, because whole words are copied. The widths
  // used by draw give 1, 2 or a multiple of 4; memcpy avoids any alignment demand on dst.
  if (bytes >= 4) {
    for (int n = 0; n < bytes; n += 4) std::memcpy(dst + n, &word, 4);
  } else if (bytes == 2) {
    // The low half of the word is enough, since fill_word repeats 8- and 16-bit pixels through all
    // 32 bits.
    const uint16_t half = static_cast<uint16_t>(word);
    std::memcpy(dst, &half, 2);
  } else {
    *dst = static_cast<uint8_t>(word);
  }
}

// Three-byte pixels do not fit a repeated 32-bit word, so each is written byte by byte, lowest
// byte first.
inline void fill_pixels24(uint8_t* dst, uint32_t value, int count) {
  for (int n = 0; n < count; ++n) {
    dst[3 * n] = static_cast<uint8_t>(value);
    dst[3 * n + 1] = static_cast<uint8_t>(value >> 8);
    dst[3 * n + 2] = static_cast<uint8_t>(value >> 16);
  }
}

// One character: B bytes a pixel (1, 2, 3 or 4), W screen pixels wide (16 or 8), drawn twice
// when Dbl; Mode 0 to 2, or 3 for the border.
template <int B, int W, bool Dbl, int Mode>
void draw(uint16_t address) {
  // scr_line points to 32-bit words, so scr_pos is added in words before the cast to bytes.
  uint8_t* dst = reinterpret_cast<uint8_t*>(solvind_config.scr_line + solvind_config.scr_pos);
  uint8_t pens[16];
  int count;
  if constexpr (Mode == 3) {
    // Pen 16 is the border's entry, after the 16 inks; one pen then fills the whole character
    // width.
    pens[0] = 16;
    count = 1;
    (void)address;
  } else {
    count = decode<Mode>(address, pens);
    // Modes 0 and 1 have at most 8 pixels and fit the half width as they are; only mode 2 has to
    // drop every second pixel. The copy can run in place because it reads at 2n, never behind the
    // place it writes.
    if (W == 8 && count == 16) {  // half width: the pixels of bits 7, 5, 3 and 1
      for (int n = 0; n < 8; ++n) pens[n] = pens[2 * n];
      count = 8;
    }
  }
  // For 16 screen pixels this gives 4 in mode 0, 2 in mode 1, 1 in mode 2 and 16 for the border.
  const int per_pixel = W / count;  // screen pixels per CPC pixel
  uint8_t* at = dst;
  for (int n = 0; n < count; ++n) {
    const uint32_t word = Video.pen_colour[pens[n]];
    if constexpr (B == 3) fill_pixels24(at, word, per_pixel);
    else fill_span(at, word, per_pixel * B);
    at += per_pixel * B;
  }
  // scr_pitch is in 32-bit words, hence the 4: the finished line is copied to the surface line
  // directly below.
  if constexpr (Dbl) std::memcpy(dst + solvind_config.scr_pitch * 4, dst, W * B);
  // Moves on by words: 16 pixels of 1 byte are 4 words, 8 pixels of 3 bytes are 6. Every W and B
  // pair used here divides evenly by 4.
  solvind_config.scr_pos += W * B / 4;
}

}  // namespace

// Makes ordinary functions out of the template so that their addresses fit the border and mode
// function pointers. The border passes 0 because mode 3 ignores the address.
#define SOLVIND_DRAW_SET(suffix, B, W, Dbl)                                        \
  void draw_border_##suffix(void) { draw<B, W, Dbl, 3>(0); }                       \
  void draw_mode0_##suffix(uint16_t address) { draw<B, W, Dbl, 0>(address); }      \
  void draw_mode1_##suffix(uint16_t address) { draw<B, W, Dbl, 1>(address); }      \
  void draw_mode2_##suffix(uint16_t address) { draw<B, W, Dbl, 2>(address); }
SOLVIND_DRAW_SET(8, 1, 16, false)
SOLVIND_DRAW_SET(8_dbl, 1, 16, true)
SOLVIND_DRAW_SET(8_half, 1, 8, false)
SOLVIND_DRAW_SET(16, 2, 16, false)
SOLVIND_DRAW_SET(16_dbl, 2, 16, true)
SOLVIND_DRAW_SET(24, 3, 16, false)
SOLVIND_DRAW_SET(24_dbl, 3, 16, true)
SOLVIND_DRAW_SET(24_half, 3, 8, false)
SOLVIND_DRAW_SET(32, 4, 16, false)
SOLVIND_DRAW_SET(32_dbl, 4, 16, true)
#undef SOLVIND_DRAW_SET
void draw_mode2_16_half(uint16_t address) { draw<2, 8, false, 2>(address); }
// At half width, 8 pixels of 4 bytes take the same 32 bytes as 16 pixels of 2 bytes, so the border
// and modes 0 and 1 can borrow the 16-bit functions. Mode 2 cannot: they would write 2 bytes per
// pen, half a pixel. The same holds for 16 bits with the 8-bit functions.
void draw_mode2_32_half(uint16_t address) { draw<4, 8, false, 2>(address); }

namespace {

// The scales must match the functions beside them: hscale is 2 for 16-pixel characters and 1 for
// 8-pixel ones, and vscale is the number of surface lines per picture row.
struct renderer_set {
  border_draw_fn border;
  mode_draw_fn mode0, mode1, mode2;
  int hscale, vscale;
};

// Styles 0 and 1 both step two surface lines per row, but only the _dbl functions of style 1 write
// the second line.
#define SET(s, h, v) {draw_border_##s, draw_mode0_##s, draw_mode1_##s, draw_mode2_##s, h, v}
// By depth (8, 15/16, 24, 32) and style (0 to 3).
const renderer_set kRenderers[4][4] = {
    {SET(8, 2, 2), SET(8_dbl, 2, 2), SET(8, 2, 1), SET(8_half, 1, 1)},
    {SET(16, 2, 2), SET(16_dbl, 2, 2), SET(16, 2, 1), {draw_border_8, draw_mode0_8, draw_mode1_8, draw_mode2_16_half, 1, 1}},
    {SET(24, 2, 2), SET(24_dbl, 2, 2), SET(24, 2, 1), SET(24_half, 1, 1)},
    {SET(32, 2, 2), SET(32_dbl, 2, 2), SET(32, 2, 1), {draw_border_16, draw_mode0_16, draw_mode1_16, draw_mode2_32_half, 1, 1}},
};
#undef SET

// The row of kRenderers for a depth; -1 marks a depth without renderers, which callers test before
// indexing.
int depth_row(int depth) {
  switch (depth) {
    case 8: return 0;
    case 15: case 16: return 1;
    case 24: return 2;
    case 32: return 3;
    default: return -1;
  }
}

// Repeats a pixel across 32 bits so that fill_span can copy whole words: index 0x14 becomes
// 0x14141414 at 8 bits. Pixels of 24 and 32 bits stay as they are.
uint32_t fill_word(uint32_t value, int depth) {
  switch (depth) {
    case 8: return value * 0x01010101u;
    case 15: case 16: return value | value << 16;
    default: return value;
  }
}

// A channel: f x fraction x maximum, truncated and limited to the maximum.
uint32_t channel(double f, double fraction, int maximum) {
  // At f = 1 a fraction of 0.5 with maximum 255 gives 127.5 and so 127; at f = 1.5 a full channel
  // gives 382, limited to 255.
  const double v = f * fraction * maximum;
  const int n = static_cast<int>(v);
  return static_cast<uint32_t>(n > maximum ? maximum : n < 0 ? 0 : n);
}

}  // namespace

void video_init_tables(void) {
  for (int v = 0; v < 256; ++v) {
    auto bit = [v](int b) { return (v >> b) & 1; };
    // The bits of a mode 0 pen are scattered: bits 7, 3, 5 and 1 form the left pen from lowest to
    // highest, and the right pen uses the bits just below them. Byte 0x80 gives pens 1 and 0, byte
    // 0x02 gives 8 and 0.
    mode0_table[v][0] = static_cast<uint8_t>(bit(7) | bit(3) << 1 | bit(5) << 2 | bit(1) << 3);
    mode0_table[v][1] = static_cast<uint8_t>(bit(6) | bit(2) << 1 | bit(4) << 2 | bit(0) << 3);
    // A mode 1 pen takes its low bit from the upper half of the byte and its high bit from the
    // lower half: 0x88 gives pen 3 for the first pixel.
    for (int n = 0; n < 4; ++n) mode1_table[v][n] = static_cast<uint8_t>(bit(7 - n) | bit(3 - n) << 1);
  }
}

int video_compute_colours(void) {
  const int depth = solvind_config.scr_depth;
  // Leaves before anything is changed, so a refused depth keeps the former colours.
  if (depth_row(depth) < 0) return ERR_DEPTH;
  // The intensity is in tenths: 10 is full strength and higher values saturate in channel.
  const double f = solvind_config.scr_intensity * 0.1;
  const bool green = solvind_config.scr_tube != 0;
  for (int i = 0; i < 32; ++i) {
    const double* rgb = hw_colours_rgb[i];
    const double lum = hw_colours_green[i];
    uint32_t value;
    switch (depth) {
      case 8:
        // With 8 bits the colour itself goes into hw_rgb for the palette, and pixels hold only an
        // index.
        Video.hw_rgb[i][0] = static_cast<uint8_t>(green ? 0 : channel(f, rgb[0], 255));
        Video.hw_rgb[i][1] = static_cast<uint8_t>(channel(f, green ? lum : rgb[1], 255));
        Video.hw_rgb[i][2] = static_cast<uint8_t>(green ? 0 : channel(f, rgb[2], 255));
        // The index depends on the colour number alone, so a new tube or intensity changes the
        // palette entries and not the pixel values.
        value = static_cast<uint32_t>(16 + i);
        break;
      case 15:
        value = green ? channel(f, lum, 31) << 5
                      : channel(f, rgb[0], 31) << 10 | channel(f, rgb[1], 31) << 5 | channel(f, rgb[2], 31);
        break;
      case 16:
        // Green has 6 bits here against 5 at depth 15. At full strength colour 7 (1, 0.5, 0.5)
        // gives 31, 31 and 15, that is 0xFBEF, stored as 0xFBEFFBEF.
        value = green ? channel(f, lum, 63) << 5
                      : channel(f, rgb[0], 31) << 11 | channel(f, rgb[1], 63) << 5 | channel(f, rgb[2], 31);
        break;
      default:
        value = green ? channel(f, lum, 255) << 8
                      : channel(f, rgb[0], 255) << 16 | channel(f, rgb[1], 255) << 8 | channel(f, rgb[2], 255);
        break;
    }
    Video.hw_colour[i] = fill_word(value, depth);
  }
  // pen_colour holds copies of hw_colour entries, so all 17 pens must be refreshed after the
  // colours change.
  for (int pen = 0; pen < 17; ++pen) video_set_pen_colour(pen);
  return 0;
}

void video_set_pen_colour(int pen) {
  // Pens outside 0 to 16 are ignored, and the ink is cut to 5 bits to stay within the 32 colours.
  if (pen >= 0 && pen < 17) Video.pen_colour[pen] = Video.hw_colour[GateArray.ink[pen] & 0x1F];
}

void video_set_mode_function(int mode) {
  // Only the request is stored; characters go on being drawn in the active mode until
  // video_activate_requested_mode runs.
  GateArray.requested_mode = static_cast<uint8_t>(mode & 3);
  Video.requested_mode_fn = Video.mode_fn[mode & 3];
}

void video_activate_requested_mode(void) { Video.active_mode_fn = Video.requested_mode_fn; }

void video_select_renderers(void) {
  const int row = depth_row(solvind_config.scr_depth);
  // For an unknown depth the former functions and scales stay in place, while the row step and
  // mode below are still refreshed.
  if (row >= 0) {
    const int style = solvind_config.scr_style & 3;
    const renderer_set& s = kRenderers[row][style];
    Video.border_fn = s.border;
    Video.mode_fn[0] = s.mode0;
    Video.mode_fn[1] = s.mode1;
    Video.mode_fn[2] = s.mode2;
    // Fills the fourth slot too, so that any 2-bit mode number finds a function.
    Video.mode_fn[3] = s.mode0;
    Video.horizontal_scale = s.hscale;
    Video.vertical_scale = s.vscale;
  }
  // Words from one picture row to the next; video_point_at_row and draw_text both step by it.
  solvind_config.fps_offset = solvind_config.scr_pitch * Video.vertical_scale;
  // The new function set takes effect at once, without waiting for a sync, so that no pointer to
  // the former depth's functions remains.
  Video.requested_mode_fn = Video.mode_fn[GateArray.mode_rom & 3];
  Video.active_mode_fn = Video.requested_mode_fn;
}

void video_set_offsets(int reset_window) {
  // The full picture is 768 x 544 at scale 2. On an 800 x 600 screen it is centred at (16, 28); on
  // 640 x 480 it is cropped, starting at (64, 32) of the back buffer.
  const int w = 384 * Video.horizontal_scale, h = 272 * Video.vertical_scale;
  if (w < solvind_config.scr_width) {
    Video.dst_x = (solvind_config.scr_width - w) / 2, Video.src_x = 0, Video.width = w;
  } else {
    Video.dst_x = 0, Video.src_x = (w - solvind_config.scr_width) / 2, Video.width = solvind_config.scr_width;
  }
  if (h < solvind_config.scr_height) {
    Video.dst_y = (solvind_config.scr_height - h) / 2, Video.src_y = 0, Video.height = h;
  } else {
    Video.dst_y = 0, Video.src_y = (h - solvind_config.scr_height) / 2, Video.height = solvind_config.scr_height;
  }
  if (reset_window) {
    Monitor.lines_to_draw = 0;
    Monitor.chars_to_draw = 0;
  }
}

void video_set_back_buffer(void* pixels, int pitch_bytes, int width, int height) {
  Video.back_buffer = static_cast<uint8_t*>(pixels);
  Video.back_width = width;
  Video.back_height = height;
  // The pitch is kept in 32-bit words, so a line length that is no multiple of 4 would be cut
  // short.
  solvind_config.scr_pitch = pitch_bytes / 4;
  // After video_clear the vertical scale is 0, which would place every row on the first line; 1
  // stands in until renderers are selected.
  solvind_config.fps_offset = solvind_config.scr_pitch * (Video.vertical_scale ? Video.vertical_scale : 1);
  // Keeps the current row, so a buffer swapped during a frame carries on at the same height, from
  // the row's left edge.
  video_point_at_row(Monitor.drawn_rows);
}

void video_point_at_row(int row) {
  // Without a buffer scr_line becomes null, which the character and border calls below test before
  // drawing.
  solvind_config.scr_line = Video.back_buffer
      ? reinterpret_cast<uint32_t*>(Video.back_buffer) + static_cast<ptrdiff_t>(row) * solvind_config.fps_offset
      : nullptr;
  solvind_config.scr_pos = 0;
}

void video_draw_character(uint16_t address) {
  if (solvind_config.scr_line && Video.active_mode_fn) Video.active_mode_fn(address);
}

void video_draw_border(void) {
  if (solvind_config.scr_line && Video.border_fn) Video.border_fn();
}

void draw_text(uint32_t* target, const char* text, int white) {
  const int depth = solvind_config.scr_depth;
  int bytes;
  uint32_t fg;
  switch (depth) {
    case 8: bytes = 1, fg = 255; break;
    case 15: bytes = 2, fg = 0x7FFF; break;
    case 16: bytes = 2, fg = 0xFFFF; break;
    case 24: bytes = 3, fg = 0xFFFFFF; break;
    case 32: bytes = 4, fg = 0xFFFFFFu; break;
    default: return;
  }
  if (!white) fg = 0;
  // Glyph rows are one picture row apart, so at vertical scale 2 the text uses every second
  // surface line.
  const int row_bytes = solvind_config.fps_offset * 4;
  auto put = [&](uint8_t* at, uint32_t v) {
    for (int b = 0; b < bytes; ++b) at[b] = static_cast<uint8_t>(v >> (8 * b));
  };
  uint8_t* base = reinterpret_cast<uint8_t*>(target);
  for (int n = 0; text[n]; ++n) {
    int c = static_cast<unsigned char>(text[n]);
    if (c < 32 || c > 127) c = '_';
    const uint8_t* glyph = kFont[c - 32];
    uint8_t* cell = base + n * 8 * bytes;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (glyph[y] & (0x80 >> x)) {
          uint8_t* at = cell + y * row_bytes + x * bytes;
          put(at, fg);
          // The shadow skips neighbours that belong to the glyph. The test of y < 7 also keeps
          // glyph[y + 1] inside the 8 rows. Shadows can reach one pixel right of and one row below
          // the cell.
          if (!(x < 7 && (glyph[y] & (0x40 >> x)))) put(at + bytes, 0);
          if (!(y < 7 && (glyph[y + 1] & (0x80 >> x)))) put(at + row_bytes, 0);
          // The diagonal needs no test: if that pixel is set, the loop reaches it later in the
          // next row and paints it over.
          put(at + row_bytes + bytes, 0);
        }
  }
}

void video_clear(void) {
  // Zeroes the draw functions and the buffer pointer as well, so nothing is drawn until renderers
  // are selected again. The decoding tables are kept.
  std::memset(&Video, 0, sizeof Video);
  std::memset(&Monitor, 0, sizeof Monitor);
  frame_complete = false;
}

}  // namespace solvind
