// Picture finishing (picture.h): the performance read-out, dither, blend, the odd lines of a
// doubled picture, the 8x8 text and the PCX writer, all on the 8-bit 3-3-2 buffer that the
// window describes.  Called by video_present for every presented frame; files go through the
// file layer.
#include "picture.h"

#include <cstring>

#include "files.h"
#include "hostlayer.h"
#include "options.h"
#include "text.h"

namespace {

// State shared by the whole picture path. picture_setup describes the buffer, frame_finish then
// works on it in place, and picture_reset returns everything to zero. The counters, the blend's
// copy and a pending PCX request survive a new picture_setup.
struct picture_state {
    uint8_t *pixels;
    int width;   // bytes per line
    int lines;   // lines of the buffer
    int doubled;
    int mode;    // working scanline value
    // Performance counters.
    uint32_t emulated, presented;
    uint32_t consumed;  // elapsed milliseconds already taken in half seconds
    uint32_t cpu_previous, gfx_previous;
    char readout[21];
    // Blend.
    uint8_t *previous;
    int previous_tried;
    int primed;
    // PCX.
    int pcx_requested;
    char pcx_template[9];
};
picture_state g_picture;

// True when only the even lines hold picture data until odd_lines runs. Dither, blend and
// text_draw step by two lines then, since their work on odd lines would be overwritten or would
// spoil the black ones of mode 13.
int odd_lines_filled(void)
{
    return g_picture.mode >= 12 && g_picture.mode <= 15;
}

void readout_update(void)
{
    ++g_picture.presented;
    uint32_t available = elapsed_total() - g_picture.consumed;
    if (available < 500)
        return;
    g_picture.consumed += 500;
    // Doubling a half second's count and adding the previous doubled count gives a percentage of
    // 50 frames a second: 25 frames in each of two half seconds make 50 + 50 = 100. Keeping the
    // previous half smooths the figure.
    uint32_t cpu = 2 * g_picture.emulated + g_picture.cpu_previous;
    uint32_t gfx = 2 * g_picture.presented + g_picture.gfx_previous;
    g_picture.cpu_previous = 2 * g_picture.emulated;
    g_picture.gfx_previous = 2 * g_picture.presented;
    g_picture.emulated = 0;
    g_picture.presented = 0;
    if (cpu > 9999)
        cpu = 9999;
    if (gfx > 9999)
        gfx = 9999;
    char number[11];
    decimal_format(number, gfx, 5);
    text_join(g_picture.readout, sizeof g_picture.readout, number, "% GFX");
    decimal_format(number, cpu, 5);
    text_append(g_picture.readout, sizeof g_picture.readout, number);
    text_append(g_picture.readout, sizeof g_picture.readout, "% CPU");
    // Whole further half seconds are dropped, the remainder kept.
    while (elapsed_total() - g_picture.consumed >= 500)
        g_picture.consumed += 500;
}

void readout_draw(void)
{
    int cells = g_picture.width / 8;
    if (g_picture.doubled)
        cells /= 2;
    // A text row covers 16 buffer lines in a doubled picture, except in mode 8, where
    // picture_setup has already halved the lines and a row covers 8. A doubled 640 by 400 picture
    // has 40 cells and 25 rows, so the text takes columns 30 to 39 of rows 23 and 24.
    int rows = g_picture.doubled ? g_picture.lines / 16 : g_picture.lines / 8;
    if (g_picture.mode == 8)
        rows = g_picture.lines / 8;
    for (int i = 0; i < 20 && g_picture.readout[i]; ++i) {
        uint8_t c = static_cast<uint8_t>(g_picture.readout[i]);
        if (c == ' ' || c == 0)
            continue;  // the picture shows through
        text_draw(c, cells - 10 + i % 10, rows - 2 + i / 10);
    }
}

void dither(void)
{
    int step = odd_lines_filled() ? 2 : 1;
    for (int y = 0; y < g_picture.lines; y += step) {
        uint8_t *p = g_picture.pixels + y * g_picture.width;
        // Going left to right, each pixel is averaged with a right neighbour that is still
        // unchanged, so nothing smears along the line. The last pixel has no neighbour and stays.
        for (int i = 0; i + 1 < g_picture.width; ++i) {
            if (p[i + 1] != p[i])
                p[i] = pixel_average(p[i + 1], p[i]);
        }
    }
}

void blend(void)
{
    // While debugging the picture stays unblended, and the copy of the previous one is neither
    // read nor refreshed.
    if (option_on(OPT_DEBUG)) {
        g_picture.primed ^= 1;
        return;
    }
    int size = g_picture.width * g_picture.lines;
    // Allocation is tried once; after a failure blending stays off until picture_reset. The size
    // is in 16-byte paragraphs, so size / 4 reserves four times the picture: a first picture of
    // 320 by 200 gets 256000 bytes, which is 640 by 400. The block is not reallocated, so later
    // pictures must fit in it.
    if (!g_picture.previous && !g_picture.previous_tried) {
        g_picture.previous_tried = 1;
        g_picture.previous = static_cast<uint8_t *>(mem_block_alloc(static_cast<uint32_t>(size / 4)));
    }
    if (!g_picture.previous)
        return;
    if (!g_picture.primed) {
        memcpy(g_picture.previous, g_picture.pixels, static_cast<size_t>(size));
        g_picture.primed = 1;
        return;
    }
    int step = odd_lines_filled() ? 2 : 1;
    for (int y = 0; y < g_picture.lines; y += step) {
        uint8_t *p = g_picture.pixels + y * g_picture.width;
        uint8_t *q = g_picture.previous + y * g_picture.width;
        for (int i = 0; i < g_picture.width; ++i) {
            if (p[i] != q[i]) {
                uint8_t old = q[i];
                // The copy keeps the new unblended pixel, so each output mixes two frames only and
                // moving objects leave no longer trail.
                q[i] = p[i];
                p[i] = pixel_average(p[i], old);
            }
        }
    }
}

// Runs after dither and blend, because it derives each odd line from the finished even lines
// around it.
void odd_lines(void)
{
    int w = g_picture.width;
    for (int y = 1; y < g_picture.lines; y += 2) {
        uint8_t *line = g_picture.pixels + y * w;
        const uint8_t *above = line - w;
        switch (g_picture.mode) {
        case 12:
            memcpy(line, above, static_cast<size_t>(w));
            break;
        case 14:
            // The shift halves all three channels at once, and the mask drops the bits that fell
            // into the neighbouring channel: 0xFF becomes 0x6D, which is red 3, green 3, blue 1.
            for (int i = 0; i < w; ++i)
                line[i] = static_cast<uint8_t>((above[i] >> 1) & 0x6D);
            break;
        case 15:
            // The last odd line has no line below it to average with.
            if (y + 1 >= g_picture.lines) {
                memcpy(line, above, static_cast<size_t>(w));
            } else {
                const uint8_t *below = line + w;
                for (int i = 0; i < w; ++i)
                    line[i] = pixel_average(above[i], below[i]);
            }
            break;
        default:
            return;  // 13: left black
        }
    }
}

// ---- PCX -----------------------------------------------------------------------------------

struct pcx_writer {
    file_handle file;
    uint8_t buffer[1024];
    uint32_t used;
    int failed;
};

// A short write counts as a failure. The buffer is emptied even then, so pcx_put can go on, and
// the failure is remembered until pcx_write deletes the file.
void pcx_flush(pcx_writer *w)
{
    uint32_t done = 0;
    if (w->used && (!file_write(w->file, w->buffer, w->used, &done) || done != w->used))
        w->failed = 1;
    w->used = 0;
}

// Flushes only when it needs room, so the caller must end with pcx_flush.
void pcx_put(pcx_writer *w, const uint8_t *bytes, uint32_t count)
{
    while (count--) {
        if (w->used == sizeof w->buffer)
            pcx_flush(w);
        w->buffer[w->used++] = *bytes++;
    }
}

void pcx_write(void)
{
    if (!numbered_name_next(g_picture.pcx_template))
        return;
    pcx_writer w;
    memset(&w, 0, sizeof w);
    w.file = file_create(g_picture.pcx_template);
    if (!w.file)
        return;
    int width = g_picture.width;
    int height = 8 * (g_picture.doubled ? g_picture.lines / 16 : g_picture.lines / 8) *
                 (g_picture.doubled ? 2 : 1);
    if (g_picture.mode == 8)
        height = 2 * g_picture.lines;
    uint8_t header[128];
    memset(header, 0, sizeof header);
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    // Offset and value of each 16-bit field, stored low byte first. The corner fields are
    // inclusive, hence the - 1.
    const int words[][2] = {{8, width - 1}, {10, height - 1}, {12, width}, {14, height}, {66, width}};
    for (const auto &word : words) {
        header[word[0]] = static_cast<uint8_t>(word[1]);
        header[word[0] + 1] = static_cast<uint8_t>(word[1] >> 8);
    }
    header[65] = 1;
    pcx_put(&w, header, sizeof header);
    // Coding can double a line in the worst case, so this holds lines of up to 1024 pixels.
    uint8_t coded[2 * 1024];
    for (int y = 0; y < g_picture.lines; ++y) {
        int length = pcx_code_line(g_picture.pixels + y * width, width, coded);
        pcx_put(&w, coded, static_cast<uint32_t>(length));
        if (g_picture.mode == 8)
            pcx_put(&w, coded, static_cast<uint32_t>(length));  // the stretched line twice
    }
    uint8_t palette[1 + 768];
    palette[0] = 0x0C;
    for (int i = 0; i < 256; ++i) {
        // Multiplying before dividing stretches 0 to 7 over the full range: 7 * 146 / 4 = 255,
        // whereas 146 / 4 taken first would reach only 252.
        palette[1 + 3 * i] = static_cast<uint8_t>((i >> 5) * 146 / 4);
        palette[2 + 3 * i] = static_cast<uint8_t>(((i >> 2) & 7) * 146 / 4);
        palette[3 + 3 * i] = static_cast<uint8_t>((i & 3) * 85);
    }
    pcx_put(&w, palette, sizeof palette);
    pcx_flush(&w);
    file_close(w.file);
    if (w.failed)
        file_delete(g_picture.pcx_template);  // no half-written picture
}

}  // namespace

void picture_reset(void)
{
    // The block must be freed before the memset erases the only pointer to it.
    if (g_picture.previous)
        mem_block_free(g_picture.previous);
    memset(&g_picture, 0, sizeof g_picture);
    text_copy(g_picture.pcx_template, sizeof g_picture.pcx_template, "0000.PCX");
}

void picture_setup(uint8_t *pixels, int units4, int units8, int doubled)
{
    if (!g_picture.pcx_template[0])
        text_copy(g_picture.pcx_template, sizeof g_picture.pcx_template, "0000.PCX");
    g_picture.pixels = pixels;
    g_picture.width = 4 * units4;
    g_picture.doubled = doubled ? 1 : 0;
    // For a doubled picture the XOR turns options 0 to 3 into the fill modes 12 to 15, and option
    // 4 into 8, single height.
    g_picture.mode = doubled ? (g_option[OPT_IMAGE_SCANLINES] ^ 12) : g_option[OPT_IMAGE_SCANLINES];
    g_picture.lines = 8 * units8;
    if (g_picture.mode == 8)
        g_picture.lines /= 2;  // single height: the display stretches it
}

int picture_width(void) { return g_picture.width; }
int picture_lines(void) { return g_picture.lines; }
int picture_doubled(void) { return g_picture.doubled; }
int picture_scanline_mode(void) { return g_picture.mode; }
uint8_t *picture_pixels(void) { return g_picture.pixels; }

// Averages each 3-3-2 channel separately. An average halfway between two levels goes to y's side,
// so argument order matters: blue 1 and 2 give 2, blue 2 and 1 give 1.
uint8_t pixel_average(uint8_t x, uint8_t y)
{
    unsigned xb = x & 3u, yb = y & 3u;
    unsigned xg = x & 0x1Cu, yg = y & 0x1Cu;
    unsigned xr = x & 0xE0u, yr = y & 0xE0u;
    unsigned blue = ((xb + yb + (xb < yb ? 1u : 0u)) / 2) & 3u;
    unsigned green = ((xg + yg + 3u + (xg < yg ? 1u : 0u)) / 2) & 0x1Cu;
    unsigned red = ((xr + yr + 0x1Fu + (xr < yr ? 1u : 0u)) / 2) & 0xE0u;
    return static_cast<uint8_t>(red | green | blue);
}

void text_draw(uint8_t code, int column, int row)
{
    if (!g_picture.pixels)
        return;
    const uint8_t *glyph = font_glyph(code);
    int line_step = odd_lines_filled() ? 2 : 1;
    int scale = g_picture.doubled ? 2 : 1;
    int top = 8 * row * line_step;
    int left = 8 * column * scale;
    for (int r = 0; r < 8; ++r) {
        int y = top + r * line_step;
        if (y < 0 || y >= g_picture.lines)
            continue;
        uint8_t *line = g_picture.pixels + y * g_picture.width;
        for (int c = 0; c < 8; ++c) {
            // Set pixels shade from 0xFF at the top left to 0x03 at the bottom right. Clear pixels
            // are written as black, so a drawn cell hides the picture.
            uint8_t value = (glyph[r] & (0x80 >> c))
                                ? static_cast<uint8_t>(((7 - r) << 5) | ((7 - c) << 2) | 3)
                                : 0;
            for (int k = 0; k < scale; ++k) {
                int x = left + c * scale + k;
                if (x >= 0 && x < g_picture.width)
                    line[x] = value;
            }
        }
    }
}

void perf_count_emulated(void)
{
    ++g_picture.emulated;
}

const char *perf_text(void)
{
    return g_picture.readout;
}

// Only sets a flag, so several requests before the next finished frame give one file.
void pcx_request(void)
{
    g_picture.pcx_requested = 1;
}

int pcx_code_line(const uint8_t *line, int count, uint8_t *out)
{
    int length = 0;
    for (int i = 0; i < count;) {
        uint8_t value = line[i];
        int run = 1;
        while (i + run < count && run < 63 && line[i + run] == value)
            ++run;
        // A count byte has its top two bits set, which limits a run to 63 and forces a count
        // before a single value from 0xC0 up: 5 5 5 becomes C3 05, a lone C5 becomes C1 C5, a lone
        // 05 stays as it is.
        if (run > 1 || value >= 0xC0)
            out[length++] = static_cast<uint8_t>(0xC0 + run);
        out[length++] = value;
        i += run;
    }
    return length;
}

void frame_finish(void)
{
    if (!g_picture.pixels)
        return;
    // Counting goes on with the read-out hidden, so perf_text stays current.
    readout_update();
    if (option_on(OPT_PERFORMANCE))
        readout_draw();
    if (g_option[OPT_IMAGE_DITHER] & 1)
        dither();
    if (g_option[OPT_IMAGE_DITHER] & 2)
        blend();
    else
        g_picture.primed = 0;
    if (odd_lines_filled())
        odd_lines();
    // Written last, so the file shows the picture with its read-out, effects and odd lines.
    // Clearing the request first means a failed write is not repeated on every frame.
    if (g_picture.pcx_requested) {
        g_picture.pcx_requested = 0;
        pcx_write();
    }
}
