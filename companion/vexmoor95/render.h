// The screen renderer: the two palettes of hardware colours, the renderer's own copy of the
// CRTC counters and the drawing of scan lines into the 8-bit picture buffer.  The frame
// routine (machine.cpp) calls screen_render after each slice and render_frame_start at the end
// of each frame; the scroll commands move the picture window through the offsets.
#pragma once

#include <cstdint>

extern const uint8_t kPaletteColour[32];
extern const uint8_t kPaletteGreen[32];
extern uint8_t g_palette[32];  // the current one of the two

struct render_state {
    uint8_t raster;        // line within the character row
    uint8_t row;           // character row
    uint8_t adjust;        // vertical-adjust count
    uint8_t border;        // below the displayed rows
    uint8_t vsync;         // vertical-sync countdown
    uint16_t offset;       // byte offset of the current line in its 16 KB bank
    uint8_t bank;          // main RAM bank of the start address
    uint8_t next_bank;     // the bank after it (the same one unless the screen is 32 KB)
    int16_t output_line;   // picture line of the next scan line
    int8_t vertical;       // scroll offsets (8 lines, one CRTC character per step)
    int8_t horizontal;
    uint16_t r2x4;
};
extern render_state g_render;

// Pens of the two mode tables: the mode-0 pair as high and low nibble, the mode-1 four pens
// two bits each (leftmost first).
extern uint8_t g_mode0_pens[256];
extern uint8_t g_mode1_pens[256];
void pixel_tables_build(void);

// Copies the colour or the green table into the current palette and recomputes the pens.
void palette_select(int green);

// Renders the lines of one slice when the frame is presented; always advances the counters.
void screen_render(int lines);
// Values of the next frame's start (vertical sync).
void render_frame_start(void);
