// The Solvind32 picture in the core: the monitor's state that the CRTC steps, the renderer's
// draw functions (42 by depth and width) writing into a back buffer whose pixels and pitch the
// host gives, the hardware colours and their conversion to the surface's pixel format, the
// choice of draw functions by depth and style, the picture's offsets and the text overlay.  The
// SDL side (solvind/video_sdl.cpp) makes the surfaces and presents them.
#pragma once

#include <cstdint>

namespace solvind {

struct monitor_state {
  int sync_chars;          // characters since the horizontal sync began
  int retrace_count;       // countdown to the line break
  int retrace_latched;     // the retrace width latched at the line's start
  int frame_countdown1, frame_countdown2;
  uint32_t syncs_since_reset;
  int output_line;         // 0 at the frame break
  int char_pos;            // character position within the output line
  int lines_to_draw, chars_to_draw;
  int drawn_rows;          // back-buffer rows advanced since the frame began
  int skew_count;
  bool adjust_running;
};
extern monitor_state Monitor;

typedef void (*mode_draw_fn)(uint16_t address);
typedef void (*border_draw_fn)(void);

struct video_state {
  uint8_t* back_buffer;           // the picture's top-left pixel (null: nothing is drawn)
  int back_width, back_height;    // in pixels
  mode_draw_fn mode_fn[4];        // by mode (3 draws as 0)
  border_draw_fn border_fn;
  mode_draw_fn active_mode_fn;    // the mode in effect
  mode_draw_fn requested_mode_fn; // takes effect at the end of the next horizontal sync
  int horizontal_scale, vertical_scale;
  uint32_t hw_colour[32];         // each hardware colour as a fill word of the surface's format
  uint8_t hw_rgb[32][3];          // the 8-bit palette's entries 16 to 47
  uint32_t pen_colour[17];
  // Offsets of the picture: taken from (src_x, src_y) of the back buffer, w x h, placed at
  // (dst_x, dst_y) of the screen.
  int src_x, src_y, dst_x, dst_y, width, height;
};
extern video_state Video;

// Decoding tables: mode 0 pens of each byte (2 pixels), mode 1 pens (4 pixels).
extern uint8_t mode0_table[256][2];
extern uint8_t mode1_table[256][4];
extern const double hw_colours_rgb[32][3];
extern const double hw_colours_green[32];

enum { BACK_BUFFER_WIDTH = 1024, BACK_BUFFER_HEIGHT = 624 };

void video_init_tables(void);
// The core half of video_set_palette: every hardware colour in the surface's format for
// scr_depth, scr_intensity and scr_tube, then every pen refreshed; 0, or 6 for a depth that is
// none of 8, 15, 16, 24, 32.
int video_compute_colours(void);
void video_select_renderers(void);
void video_set_offsets(int reset_window);
// The back buffer's pixels and line length in bytes (a multiple of 4).
void video_set_back_buffer(void* pixels, int pitch_bytes, int width, int height);
void video_point_at_row(int row);
void video_draw_character(uint16_t address);
void video_draw_border(void);
void video_activate_requested_mode(void);
// Draws text at a 32-bit-word position of the back buffer, white (1) or black (0), with a
// black shadow right of and below every set pixel.
void draw_text(uint32_t* target, const char* text, int white);
void video_clear(void);

// The draw functions.
#define SOLVIND_DRAW_SET(suffix)                     \
  void draw_border_##suffix(void);                   \
  void draw_mode0_##suffix(uint16_t address);        \
  void draw_mode1_##suffix(uint16_t address);        \
  void draw_mode2_##suffix(uint16_t address);
SOLVIND_DRAW_SET(8)
SOLVIND_DRAW_SET(8_dbl)
SOLVIND_DRAW_SET(8_half)
SOLVIND_DRAW_SET(16)
SOLVIND_DRAW_SET(16_dbl)
SOLVIND_DRAW_SET(24)
SOLVIND_DRAW_SET(24_dbl)
SOLVIND_DRAW_SET(24_half)
SOLVIND_DRAW_SET(32)
SOLVIND_DRAW_SET(32_dbl)
#undef SOLVIND_DRAW_SET
void draw_mode2_16_half(uint16_t address);
void draw_mode2_32_half(uint16_t address);

}  // namespace solvind
