// The screen renderer (render.h): the colour and green palettes, the pixel tables of modes 0
// and 1, and the scan-line walk that follows the CRTC registers with its own counters and
// draws border, normal and HI-RES lines into the picture buffer of the window (picture.h).
// Video memory is always read from the main 64 KB.
#include "render.h"

#include <cstring>

#include "machine.h"
#include "options.h"
#include "picture.h"

const uint8_t kPaletteColour[32] = {
    0x92, 0x92, 0x1E, 0xFE, 0x02, 0xE2, 0x12, 0xF2, 0xE2, 0xFE, 0xFC, 0xFF, 0xE0, 0xE3, 0xF0, 0xF3,
    0x02, 0x1E, 0x1C, 0x1F, 0x00, 0x03, 0x10, 0x13, 0x82, 0x9E, 0x9C, 0x9F, 0x80, 0x83, 0x90, 0x93,
};
const uint8_t kPaletteGreen[32] = {
    0x10, 0x10, 0x34, 0x1C, 0x04, 0x28, 0x2C, 0x14, 0x28, 0x1C, 0x1C, 0x3C, 0x28, 0x0C, 0x30, 0x14,
    0x04, 0x34, 0x34, 0x18, 0x04, 0x24, 0x0C, 0x2C, 0x08, 0x38, 0x18, 0x38, 0x24, 0x08, 0x10, 0x30,
};
uint8_t g_palette[32];
render_state g_render;
uint8_t g_mode0_pens[256];
uint8_t g_mode1_pens[256];

namespace {

// One line is drawn into a ring first (HI-RES lines start anywhere in it), then copied.
enum { LINE_RING = 2048 };
uint8_t g_line[LINE_RING];

struct line_writer {
    unsigned position;
    unsigned mask;
    void put(uint8_t pixel, int count)
    {
        for (int i = 0; i < count; ++i)
            g_line[position++ & mask] = pixel;
    }
};

// What one call draws with: the picture's layout and the mode-2 colours.
struct draw_frame {
    uint8_t *pixels;
    int width;      // W, bytes per buffer line
    int units;      // U, the undoubled width in units of 4 pixels
    int scale;      // 2 when doubled
    int step;       // buffer lines per output line
    int rows;       // picture rows of 8 lines
    uint8_t pairs[4];
};

void draw_bytes(line_writer &out, int count, const draw_frame &f)
{
    const gate_array_state &ga = g_machine.ga;
    uint16_t offset = g_render.offset;
    uint8_t bank = g_render.bank;
    const uint8_t *ram = g_machine.memory + MEM_MAIN_RAM;
    const int mode = ga.mode_rom & 3;
    for (int i = 0; i < count; ++i) {
        uint8_t byte = ram[bank * 0x4000 + (offset & 0x3FFF)];
        ++offset;
        if ((offset & 0x7FF) == 0) {
            offset = static_cast<uint16_t>(offset - 0x800);
            bank = g_render.next_bank;
        }
        switch (mode) {
        case 0: {
            uint8_t pens = g_mode0_pens[byte];
            out.put(ga.pixel[pens >> 4], 2 * f.scale);
            out.put(ga.pixel[pens & 15], 2 * f.scale);
            break;
        }
        case 2:
            if (f.scale == 2) {
                for (int b = 7; b >= 0; --b)
                    out.put(ga.pixel[(byte >> b) & 1], 1);
            } else {
                for (int b = 6; b >= 0; b -= 2)
                    out.put(f.pairs[(byte >> b) & 3], 1);
            }
            break;
        default: {  // modes 1 and 3
            uint8_t pens = g_mode1_pens[byte];
            for (int k = 6; k >= 0; k -= 2)
                out.put(ga.pixel[(pens >> k) & 3], f.scale);
            break;
        }
        }
    }
}

void draw_line(const draw_frame &f)
{
    const gate_array_state &ga = g_machine.ga;
    const uint8_t *reg = g_machine.crtc.reg;
    uint8_t *target = f.pixels + static_cast<long>(g_render.output_line) * f.step * f.width;
    const uint8_t border = ga.pixel[16];
    if (g_render.border) {
        memset(target, border, static_cast<size_t>(f.width));
        return;
    }
    const int d = 2 * (reg[1] < 64 ? reg[1] : 64);
    const int hi_res = option_on(OPT_HI_RES);
    const unsigned ring = 1024u * static_cast<unsigned>(f.scale);
    line_writer out{0, ring - 1};
    memset(g_line, border, ring);
    if (hi_res) {
        int pairs = (((f.units / 4 + reg[0] + g_render.horizontal - 37) & 0x3F) * 4 - 4 * reg[2]) & 0xFF;
        // The start is taken modulo 256 pixel pairs: one past the picture's right edge, where
        // the line would not be seen at all, is a start before the line's origin (register 2
        // past its standard position, a shorter register 0).  The line then moves left, its
        // first bytes going to the ring's end, which the picture never shows (the ring is 1024
        // pixels, 2048 doubled; a line of 512 at most starts in its upper half); a line moved
        // right runs past the picture's right edge and never wraps to its left.
        if (pairs >= 2 * f.units)
            pairs -= 256;
        out.position = static_cast<unsigned>(pairs * 2 * f.scale) & (ring - 1);
        draw_bytes(out, d, f);
    } else {
        int left = f.units - d;
        if (left > 0)
            out.position = static_cast<unsigned>(left * 2 * f.scale);
        draw_bytes(out, d < f.units ? d : f.units, f);
    }
    memcpy(target, g_line, static_cast<size_t>(f.width));
}

void next_bank_step(uint16_t &offset)
{
    if (offset >= 0x800) {
        offset &= 0x7FF;
        g_render.bank = g_render.next_bank;
    }
}

void new_screen(const draw_frame &f)
{
    const uint8_t *reg = g_machine.crtc.reg;
    const int hi_res = option_on(OPT_HI_RES);
    int address = reg[12] * 256 + reg[13];
    if (!hi_res)
        address -= g_render.horizontal;
    address &= 0x3FFF;
    render_state &r = g_render;
    r.offset = static_cast<uint16_t>(2 * (address & 0x3FF));
    r.bank = static_cast<uint8_t>((address >> 12) & 3);
    r.next_bank = ((address & 0xC00) == 0xC00) ? static_cast<uint8_t>((r.bank + 1) & 3) : r.bank;
    if (!hi_res) {
        // Centres a screen wider than the picture.
        int shift = (2 * (reg[1] < 64 ? reg[1] : 64) - f.units) / 2;
        if (shift >= 0) {
            r.offset = static_cast<uint16_t>(r.offset + shift);
            next_bank_step(r.offset);
        }
    }
    r.row = r.raster = r.adjust = r.border = 0;
}

}  // namespace

void pixel_tables_build(void)
{
    for (int v = 0; v < 256; ++v) {
        auto bit = [v](int b) { return (v >> b) & 1; };
        int left = bit(7) | bit(3) << 1 | bit(5) << 2 | bit(1) << 3;
        int right = bit(6) | bit(2) << 1 | bit(4) << 2 | bit(0) << 3;
        g_mode0_pens[v] = static_cast<uint8_t>(left << 4 | right);
        int packed = 0;
        for (int k = 0; k < 4; ++k)
            packed = packed << 2 | bit(7 - k) | bit(3 - k) << 1;
        g_mode1_pens[v] = static_cast<uint8_t>(packed);
    }
}

void palette_select(int green)
{
    memcpy(g_palette, green ? kPaletteGreen : kPaletteColour, sizeof g_palette);
    for (int pen = 0; pen < 17; ++pen)
        g_machine.ga.pixel[pen] = g_palette[g_machine.ga.colour[pen] & 31];
    g_machine.green_shown = static_cast<uint8_t>(green ? 1 : 0);
}

void screen_render(int lines)
{
    const uint8_t *reg = g_machine.crtc.reg;
    draw_frame f = {};
    f.pixels = (g_machine.skip_counter == 0) ? picture_pixels() : nullptr;
    if (f.pixels) {
        f.width = picture_width();
        f.scale = picture_doubled() ? 2 : 1;
        f.units = f.width / (4 * f.scale);
        int mode = picture_scanline_mode();
        int spaced = mode >= 12 && mode <= 15;
        f.step = spaced ? 2 : 1;
        f.rows = picture_lines() / (spaced ? 16 : 8);
        const uint8_t *pen = g_machine.ga.pixel;
        f.pairs[0] = pen[0];
        f.pairs[1] = pixel_average(pen[0], pen[1]);
        f.pairs[2] = pixel_average(pen[1], pen[0]);
        f.pairs[3] = pen[1];
    } else {
        // Counters only; the centring still needs the picture's width.
        int width = picture_width();
        f.units = width ? width / (4 * (picture_doubled() ? 2 : 1)) : 80;
    }
    render_state &r = g_render;
    for (int n = 0; n < lines; ++n) {
        if (r.vsync)
            --r.vsync;
        if (++r.raster > reg[9]) {
            ++r.row;
            r.raster = 0;
        }
        if (!r.border) {
            r.offset = static_cast<uint16_t>(r.offset + 0x800);
            if ((r.offset & 0x3800) == 0)
                r.offset = static_cast<uint16_t>(r.offset - 0x4000);
        }
        if (r.raster == 0 && reg[1] <= reg[0]) {
            r.offset = static_cast<uint16_t>((r.offset & 0x7FF) + 2 * reg[1]);
            next_bank_step(r.offset);
        }
        if (r.adjust > 0 || r.row > reg[4]) {
            if (++r.adjust > reg[5])
                new_screen(f);
        }
        if (r.row == reg[6])
            r.border = 1;
        if (f.pixels && r.output_line >= 0 && r.output_line < 8 * f.rows)
            draw_line(f);
        ++r.output_line;
    }
}

void render_frame_start(void)
{
    const uint8_t *reg = g_machine.crtc.reg;
    render_state &r = g_render;
    r.row = reg[7];
    r.raster = 0;
    r.adjust = 0;
    r.r2x4 = static_cast<uint16_t>(reg[2] * 4);
    switch (g_option[OPT_CRTC_TYPE]) {
    case 1:
        r.vsync = 16;
        break;
    case 2:
        r.vsync = (reg[2] + (reg[3] & 15) - 1 >= reg[0]) ? 0 : 16;
        break;
    default:
        r.vsync = (reg[3] >> 4) ? static_cast<uint8_t>(reg[3] >> 4) : 16;
        break;
    }
    int width = picture_width();
    int mode = picture_scanline_mode();
    int rows = width ? picture_lines() / ((mode >= 12 && mode <= 15) ? 16 : 8) : 25;
    int half = (43 - rows);
    half = (half >= 0) ? half / 2 : -((1 - half) / 2);  // rounding down
    r.output_line = static_cast<int16_t>(1 - 8 * (half - r.vertical));
}
