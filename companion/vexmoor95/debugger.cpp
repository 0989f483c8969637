// The debugger view (machine.h): while DEBUG is on the frame routine calls debugger_draw
// instead of running slices.  It shows the registers, the 4 bytes at PC and 7 lines of memory
// around the cursor in the 8x8 text of the picture, then takes one key: moves of the cursor,
// "Go to", a hex digit written through the write page, or the space bar stepping one
// instruction.
#include <cstring>

#include "machine.h"
#include "picture.h"
#include "text.h"
#include "z80.h"

namespace {

// All three layouts fill 31 columns exactly: four "AF=1234" groups with 3 spaces, the PC line, and
// a memory line of 4 + 2 + 8 + 1 + 16. A wider field would run over the terminator's place.
enum { VIEW_COLUMNS = 31, VIEW_LINES = 10 };

struct cursor_state {
    uint16_t address;
    uint8_t low;  // 0 the high nibble, 1 the low nibble
};
cursor_state g_cursor;

// Virtual keys of the moves.
enum {
    KEY_SPACE = 0x20, KEY_PAGE_UP = 0x21, KEY_PAGE_DOWN = 0x22, KEY_END = 0x23, KEY_HOME = 0x24,
    KEY_LEFT = 0x25, KEY_UP = 0x26, KEY_RIGHT = 0x27, KEY_DOWN = 0x28,
};

// The signed distance is added to the 16-bit address, so a move past either end of memory wraps
// round.
struct move {
    uint8_t key;
    int16_t bytes;
};
const move kMoves[] = {
    {KEY_UP, -8},       {KEY_DOWN, 8},         {KEY_HOME, -0x80},
    {KEY_END, 0x80},    {KEY_PAGE_UP, -0x800}, {KEY_PAGE_DOWN, 0x800},
};

// Takes the pointer by reference and leaves it behind the four digits, so calls can be chained;
// the caller ends the line.
void put_word(char *&p, const char *label, uint16_t value)
{
    size_t n = strlen(label);
    memcpy(p, label, n);
    p += n;
    hex_format_word(p, value);
    p += 4;
}

void put_byte(char *&p, uint8_t value)
{
    hex_format_byte(p, value);
    p += 2;
}

// From the low nibble it goes on to the high nibble of the next byte, so 0xFFFF wraps to 0x0000.
void nibble_right(void)
{
    if (g_cursor.low) {
        g_cursor.low = 0;
        ++g_cursor.address;
    } else {
        g_cursor.low = 1;
    }
}

void nibble_left(void)
{
    if (g_cursor.low) {
        g_cursor.low = 0;
    } else {
        g_cursor.low = 1;
        --g_cursor.address;
    }
}

// Windows virtual key codes for digits and letters equal their ASCII capitals, so lower case needs
// no handling. Other keys give -1.
int hex_digit(uint8_t key)
{
    if (key >= '0' && key <= '9')
        return key - '0';
    if (key >= 'A' && key <= 'F')
        return key - 'A' + 10;
    return -1;
}

}  // namespace

// Fills the view's ten lines of 31 characters (exposed for tests through debugger_text).
void debugger_text(char lines[VIEW_LINES][VIEW_COLUMNS + 1])
{
    const z80_state &z = g_z80;
    char *p = lines[0];
    put_word(p, "AF=", z.af.w), put_word(p, " BC=", z.bc.w), put_word(p, " DE=", z.de.w);
    put_word(p, " HL=", z.hl.w);
    *p = 0;
    p = lines[1];
    put_word(p, "IX=", z.ix.w), put_word(p, " IY=", z.iy.w), put_word(p, " SP=", z.sp.w);
    put_word(p, " IR=", static_cast<uint16_t>(z.i << 8 | cpu_r()));
    *p = 0;
    p = lines[2];
    put_word(p, "PC=", z.pc.w);
    *p++ = ' ';
    for (int i = 0; i < 4; ++i)
        put_byte(p, cpc_peek(static_cast<uint16_t>(z.pc.w + i)));
    memset(p, ' ', 8);
    p += 8;
    memcpy(p, "IM=", 3);
    p += 3;
    *p++ = static_cast<char>('0' + (z.im & 3));
    *p++ = ' ';
    memcpy(p, z.iff ? "EI" : "DI", 2);
    p += 2;
    *p = 0;
    // Rounds down to a row of 8 bytes and goes back three rows, which keeps the cursor in the
    // middle of the seven. Address 0x4003 gives 0x4000 and a first row at 0x3FE8.
    uint16_t address = static_cast<uint16_t>((g_cursor.address & ~7) - 24);
    for (int line = 3; line < VIEW_LINES; ++line, address = static_cast<uint16_t>(address + 8)) {
        p = lines[line];
        hex_format_word(p, address);
        p += 4;
        *p++ = ':';
        *p++ = ' ';
        for (int i = 0; i < 8; ++i) {
            uint8_t c = cpc_peek(static_cast<uint16_t>(address + i));
            *p++ = (c < 0x20 || c >= 0x80) ? '.' : static_cast<char>(c);
        }
        *p++ = '/';
        for (int i = 0; i < 8; ++i) {
            uint16_t a = static_cast<uint16_t>(address + i);
            put_byte(p, cpc_peek(a));
            // put_byte has already moved p past both digits, so -2 is the high digit and -1 the
            // low one; 7F with the low nibble selected shows as 7*.
            if (a == g_cursor.address)
                p[g_cursor.low ? -1 : -2] = '*';
        }
        *p = 0;
    }
}

void debugger_cursor_set(uint16_t address, int low)
{
    g_cursor.address = address;
    g_cursor.low = static_cast<uint8_t>(low ? 1 : 0);
}

uint16_t debugger_cursor(int *low)
{
    if (low)
        *low = g_cursor.low;
    return g_cursor.address;
}

void debugger_draw(void)
{
    const machine_seams *seams = machine_seams_table();
    char lines[VIEW_LINES][VIEW_COLUMNS + 1];
    debugger_text(lines);
    uint8_t *pixels = picture_pixels();
    if (pixels) {
        memset(pixels, 0, static_cast<size_t>(picture_width()) * static_cast<size_t>(picture_lines()));
        // A doubled picture has half as many text cells. A plain one 320 pixels wide has 40, so
        // the view starts at column (40 - 31) / 2 = 4.
        int cells = picture_width() / 8 / (picture_doubled() ? 2 : 1);
        int mode = picture_scanline_mode();
        int rows = picture_lines() / ((mode >= 12 && mode <= 15) ? 16 : 8);
        int column = (cells - VIEW_COLUMNS) / 2, row = (rows - VIEW_LINES) / 2;
        for (int y = 0; y < VIEW_LINES; ++y)
            for (int x = 0; x < VIEW_COLUMNS; ++x)
                text_draw(static_cast<uint8_t>(lines[y][x]), column + x, row + y);
    }
    if (seams->video_present)
        seams->video_present();
    if (seams->menu_check)
        seams->menu_check(0x043, 1);
    // Only the low byte is compared, so modifier bits above it are dropped. Zero means no key, and
    // the pass ends after drawing.
    uint8_t key = seams->key_take ? static_cast<uint8_t>(seams->key_take() & 0xFF) : 0;
    if (!key)
        return;
    if (key == 'G') {
        char text[8] = "";
        uint32_t value = 0;
        // Cancel or text that does not parse leaves the cursor alone. The limit of 4 digits keeps
        // the value within 16 bits.
        if (seams->input_dialog && seams->input_dialog("Go to", text, 4) && hex_parse(text, &value))
            debugger_cursor_set(static_cast<uint16_t>(value), 0);
        return;
    }
    if (key == KEY_LEFT) {
        nibble_left();
        return;
    }
    if (key == KEY_RIGHT) {
        nibble_right();
        return;
    }
    for (const move &m : kMoves) {
        if (m.key == key) {
            g_cursor.address = static_cast<uint16_t>(g_cursor.address + m.bytes);
            return;
        }
    }
    if (key == KEY_SPACE) {
        cpu_step();
        return;
    }
    int digit = hex_digit(key);
    if (digit >= 0) {
        // The nibble is replaced in the byte that the write page holds.
        uint8_t v = g_write_page[g_cursor.address >> 14][g_cursor.address & 0x3FFF];
        // Typing 9 and then E over 0x00 gives 0x90 and then 0x9E. Taking the old byte from
        // cpc_peek would mix in a ROM nibble wherever ROM covers the RAM.
        v = g_cursor.low ? static_cast<uint8_t>((v & 0xF0) | digit) : static_cast<uint8_t>((v & 0x0F) | digit << 4);
        cpc_poke(g_cursor.address, v);
        // Moving on after each digit lets a run of digits fill successive bytes.
        nibble_right();
    }
}
