// The keyboard of Solvind32: the map from SDL 1.2 key symbols to positions in the CPC's key
// matrix (by position, so the CPC's own keys sit where the PC's are), and the French and
// Spanish layouts, which patch the system ROM's key translation table and character set.
// Called by the main loop (key events) and by the system ROM loader (layouts).
#include <cstring>

#include "solvind.h"

namespace solvind {

namespace {

// SDL 1.2 key symbol numbers (the core includes no SDL header).
enum {
  K_BACKSPACE = 8, K_TAB = 9, K_RETURN = 13, K_ESCAPE = 27, K_SPACE = 32, K_QUOTEDBL = 34,
  K_AMPERSAND = 38, K_LEFTPAREN = 40, K_COMMA = 44, K_MINUS = 45, K_PERIOD = 46, K_SLASH = 47,
  K_SEMICOLON = 59, K_EQUALS = 61, K_LEFTBRACKET = 91, K_BACKSLASH = 92, K_RIGHTBRACKET = 93,
  K_UNDERSCORE = 95, K_WORLD_16 = 176, K_WORLD_17 = 177, K_WORLD_21 = 181, K_WORLD_64 = 224,
  K_WORLD_71 = 231, K_WORLD_72 = 232, K_WORLD_73 = 233, K_KP0 = 256, K_KP_PERIOD = 266,
  K_KP_ENTER = 271, K_UP = 273, K_DOWN = 274, K_RIGHT = 275, K_LEFT = 276, K_INSERT = 277,
  K_CAPSLOCK = 301, K_RSHIFT = 303, K_LSHIFT = 304, K_LCTRL = 306, K_LALT = 308, K_MODE = 313,
  K_LAST = 320,
};

struct key_entry {
  int symbol;
  uint8_t code;  // row x 16 + bit
};

#define M(row, bit) static_cast<uint8_t>((row) * 16 + (bit))
const key_entry kKeys[] = {
    {K_UP, M(0, 0)}, {K_RIGHT, M(0, 1)}, {K_DOWN, M(0, 2)}, {K_KP0 + 9, M(0, 3)},
    {K_KP0 + 6, M(0, 4)}, {K_KP0 + 3, M(0, 5)}, {K_KP_ENTER, M(0, 6)}, {K_KP_PERIOD, M(0, 7)},
    {K_LEFT, M(1, 0)}, {K_LALT, M(1, 1)}, {K_KP0 + 7, M(1, 2)}, {K_KP0 + 8, M(1, 3)},
    {K_KP0 + 5, M(1, 4)}, {K_KP0 + 1, M(1, 5)}, {K_KP0 + 2, M(1, 6)}, {K_KP0 + 0, M(1, 7)},
    {K_INSERT, M(2, 0)}, {K_RIGHTBRACKET, M(2, 1)}, {K_RETURN, M(2, 2)}, {K_WORLD_21, M(2, 2)},
    {K_BACKSLASH, M(2, 3)}, {K_KP0 + 4, M(2, 4)}, {K_LSHIFT, M(2, 5)}, {K_RSHIFT, M(2, 5)},
    {K_MODE, M(2, 6)}, {K_LCTRL, M(2, 7)},
    {K_EQUALS, M(3, 0)}, {K_MINUS, M(3, 1)}, {K_LEFTBRACKET, M(3, 2)}, {'p', M(3, 3)},
    {K_SEMICOLON, M(3, 5)}, {K_SLASH, M(3, 6)}, {K_PERIOD, M(3, 7)},
    {'0', M(4, 0)}, {K_WORLD_64, M(4, 0)}, {'9', M(4, 1)}, {K_WORLD_71, M(4, 1)}, {'o', M(4, 2)},
    {'i', M(4, 3)}, {'l', M(4, 4)}, {'k', M(4, 5)}, {'m', M(4, 6)}, {K_COMMA, M(4, 7)},
    {'8', M(5, 0)}, {K_UNDERSCORE, M(5, 0)}, {'7', M(5, 1)}, {K_WORLD_72, M(5, 1)}, {'u', M(5, 2)},
    {'y', M(5, 3)}, {'h', M(5, 4)}, {'j', M(5, 5)}, {'n', M(5, 6)}, {K_SPACE, M(5, 7)},
    {'6', M(6, 0)}, {'5', M(6, 1)}, {K_LEFTPAREN, M(6, 1)}, {'r', M(6, 2)}, {'t', M(6, 3)},
    {'g', M(6, 4)}, {'f', M(6, 5)}, {'b', M(6, 6)}, {'v', M(6, 7)},
    {'4', M(7, 0)}, {'3', M(7, 1)}, {K_QUOTEDBL, M(7, 1)}, {'e', M(7, 2)}, {'w', M(7, 3)},
    {'s', M(7, 4)}, {'d', M(7, 5)}, {'c', M(7, 6)}, {'x', M(7, 7)},
    {'1', M(8, 0)}, {K_AMPERSAND, M(8, 0)}, {'2', M(8, 1)}, {K_WORLD_73, M(8, 1)},
    {K_ESCAPE, M(8, 2)}, {'q', M(8, 3)}, {K_TAB, M(8, 4)}, {K_WORLD_17, M(8, 4)}, {'a', M(8, 5)},
    {K_CAPSLOCK, M(8, 6)}, {'z', M(8, 7)},
    {K_BACKSPACE, M(9, 7)}, {K_WORLD_16, M(9, 7)},
};
#undef M

struct key_map {
  uint8_t code[K_LAST];
  key_map() {
    std::memset(code, 0xFF, sizeof code);
    for (const key_entry& k : kKeys) code[k.symbol] = k.code;
  }
};

const key_map& the_key_map() {
  static const key_map map;
  return map;
}

// ---- layouts -----------------------------------------------------------------------------------

enum { KEY_TABLE_464 = 0x1D69, KEY_TABLE = 0x1EEF, KEY_TABLE_SIZE = 240, CHARSET = 0x3800 };

// CPC key numbers (row x 8 + bit) of the letters and signs that the layouts move.
enum { KEY_Q = 67, KEY_A = 69, KEY_W = 59, KEY_Z = 71, KEY_M = 38, KEY_COMMA = 39,
       KEY_COLON = 29, KEY_SEMI = 28, KEY_AT = 26, KEY_LBRACKET = 17, KEY_RBRACKET = 19 };

// One key-table change: the key's plain, shifted and control characters.
struct key_change {
  uint8_t key, plain, shifted, control;
};

// French: the AZERTY letters (A/Q and Z/W change places, M sits right of L), and the accented
// characters on the keys beside.
const key_change kFrenchKeys[] = {
    {KEY_Q, 'a', 'A', 0x01}, {KEY_A, 'q', 'Q', 0x11}, {KEY_W, 'z', 'Z', 0x1A},
    {KEY_Z, 'w', 'W', 0x17}, {KEY_M, ',', '?', 0xFF}, {KEY_COMMA, ';', '.', 0xFF},
    {KEY_COLON, 'm', 'M', 0x0D}, {KEY_SEMI, ':', '/', 0xFF}, {KEY_AT, '^', '|', 0xFF},
    {KEY_LBRACKET, '$', '*', 0xFF}, {KEY_RBRACKET, '#', '@', 0xFF},
};
// Spanish: N with tilde on the key right of L, the inverted marks beside it.
const key_change kSpanishKeys[] = {
    {KEY_COLON, '|', '\\', 0xFF}, {KEY_SEMI, ';', '+', 0xFF}, {KEY_AT, '@', '~', 0xFF},
    {KEY_LBRACKET, '[', '{', 0xFF}, {KEY_RBRACKET, ']', '}', 0xFF},
};

// Glyphs that take the place of ASCII signs a layout does not need.
struct glyph_change {
  uint8_t character;
  uint8_t rows[8];
};
const glyph_change kFrenchGlyphs[] = {
    {'@', {0x30, 0x18, 0x78, 0x0C, 0x7C, 0xCC, 0x76, 0x00}},   // a grave
    {'\\', {0x00, 0x00, 0x78, 0xC0, 0xC0, 0x78, 0x0C, 0x38}},  // c cedilla
    {'{', {0x0C, 0x18, 0x78, 0xCC, 0xFC, 0xC0, 0x78, 0x00}},   // e acute
    {'}', {0x60, 0x30, 0x78, 0xCC, 0xFC, 0xC0, 0x78, 0x00}},   // e grave
    {'|', {0x60, 0x30, 0xCC, 0xCC, 0xCC, 0xCC, 0x76, 0x00}},   // u grave
};
const glyph_change kSpanishGlyphs[] = {
    {'|', {0x76, 0xDC, 0x00, 0xF8, 0xCC, 0xCC, 0xCC, 0x00}},   // n tilde
    {'\\', {0x76, 0xDC, 0x00, 0xE6, 0xF6, 0xDE, 0xCE, 0x00}},  // N tilde
    {'[', {0x30, 0x00, 0x30, 0x30, 0x60, 0xCC, 0x78, 0x00}},   // inverted question mark
    {']', {0x18, 0x00, 0x18, 0x18, 0x3C, 0x3C, 0x18, 0x00}},   // inverted exclamation mark
};

struct layout {
  const key_change* keys;
  size_t key_count;
  const glyph_change* glyphs;
  size_t glyph_count;
};
const layout kLayouts[3] = {
    {nullptr, 0, nullptr, 0},
    {kFrenchKeys, sizeof kFrenchKeys / sizeof kFrenchKeys[0], kFrenchGlyphs, sizeof kFrenchGlyphs / sizeof kFrenchGlyphs[0]},
    {kSpanishKeys, sizeof kSpanishKeys / sizeof kSpanishKeys[0], kSpanishGlyphs, sizeof kSpanishGlyphs / sizeof kSpanishGlyphs[0]},
};

}  // namespace

int map_sdl_key(int symbol) {
  if (symbol < 0 || symbol >= K_LAST) return 0xFF;
  return the_key_map().code[symbol];
}

void apply_keyboard_layout(uint8_t* system_rom, int model, int layout_number) {
  if (layout_number < 1 || layout_number > 2) return;
  const layout& l = kLayouts[layout_number];
  // The table: 80 key numbers plain, then shifted, then with Control.
  uint8_t* table = system_rom + (model == 0 ? KEY_TABLE_464 : KEY_TABLE);
  for (size_t k = 0; k < l.key_count; ++k) {
    const key_change& c = l.keys[k];
    table[c.key] = c.plain;
    table[80 + c.key] = c.shifted;
    table[160 + c.key] = c.control;
  }
  uint8_t* charset = system_rom + CHARSET;
  for (size_t k = 0; k < l.glyph_count; ++k)
    std::memcpy(charset + 8 * l.glyphs[k].character, l.glyphs[k].rows, 8);
}

}  // namespace solvind
