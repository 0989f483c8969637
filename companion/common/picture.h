// Picture finishing of the companion programs on the 8-bit 3-3-2 picture buffer: the
// performance read-out, dither and blend, the odd lines of a doubled picture, the 8x8 text
// routine and numbered PCX pictures.  The window (video_start) describes its buffer with
// picture_setup; video_present calls frame_finish for every presented frame.
#pragma once

#include <cstdint>

// The buffer: width in units of 4 pixels and height in units of 8 lines, both already
// doubled when IMAGE_DOUBLE is on; the working scanline value follows from the options
// (IMAGE_SCANLINES exclusive-or 12 when doubled: 12 to 15 odd lines filled here, 8 a
// single-height buffer that the display stretches).
void picture_setup(uint8_t *pixels, int units4, int units8, int doubled);
int picture_width(void);   // bytes per line
int picture_lines(void);   // lines of the buffer
int picture_doubled(void);
int picture_scanline_mode(void);
uint8_t *picture_pixels(void);

void frame_finish(void);

// The average of two 3-3-2 pixels, rounded towards y's side as the filters need.
uint8_t pixel_average(uint8_t x, uint8_t y);

// Draws one 8x8 cell (character code, column and row in cells of the undoubled picture).
// Rows step by one line unless the buffer's odd lines are filled by the scanline pass.
void text_draw(uint8_t code, int column, int row);
// The 8x8 glyph of a character code: 8 rows, bit 7 the leftmost pixel.
const uint8_t *font_glyph(uint8_t code);

// Performance: the frame routine counts every emulated frame; the read-out text (20
// characters: "%5u% GFX%5u% CPU") is updated every half second of elapsed time.
void perf_count_emulated(void);
const char *perf_text(void);

// PCX: a request writes the next presented frame to the next free numbered name.
void pcx_request(void);
// Back to the start state (tests): no buffer, no request, counters 0, template "0000.PCX".
void picture_reset(void);
// Codes one run-length line (for tests); gives the bytes written into out (room for 2 x count).
int pcx_code_line(const uint8_t *line, int count, uint8_t *out);
