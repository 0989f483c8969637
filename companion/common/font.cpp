// The 8x8 font of the companion programs' on-screen text (picture.h): digits, letters (lower
// case drawn as upper case), punctuation and the player's few symbols, drawn from 3x5 shapes
// at double width with rows 2 and 4 doubled; every other code is blank.
#include <cstring>

#include "picture.h"

namespace {

// Each shape: five rows of three pixels, written as octal digits (4 the left pixel).
struct shape {
    uint8_t code;
    const char *rows;
};
const shape kShapes[] = {
    {'0', "75557"}, {'1', "26227"}, {'2', "71747"}, {'3', "71717"}, {'4', "55711"},
    {'5', "74717"}, {'6', "74757"}, {'7', "71111"}, {'8', "75757"}, {'9', "75717"},
    {'A', "25755"}, {'B', "65656"}, {'C', "34443"}, {'D', "65556"}, {'E', "74647"},
    {'F', "74644"}, {'G', "34553"}, {'H', "55755"}, {'I', "72227"}, {'J', "11153"},
    {'K', "55655"}, {'L', "44447"}, {'M', "57755"}, {'N', "65555"}, {'O', "25552"},
    {'P', "65644"}, {'Q', "25563"}, {'R', "65655"}, {'S', "34716"}, {'T', "72222"},
    {'U', "55557"}, {'V', "55552"}, {'W', "55775"}, {'X', "55255"}, {'Y', "55222"},
    {'Z', "71247"}, {'%', "51245"}, {'.', "00002"}, {',', "00024"}, {':', "02020"},
    {';', "02024"}, {'-', "00700"}, {'+', "02720"}, {'/', "11244"}, {'\\', "44211"},
    {'*', "05250"}, {'=', "07070"}, {'(', "12221"}, {')', "42224"}, {'!', "22202"},
    {'?', "71202"}, {'\'', "22000"}, {'"', "55000"}, {'#', "57575"}, {'<', "12421"},
    {'>', "42124"}, {'_', "00007"}, {'[', "64446"}, {']', "31113"}, {'@', "25743"},
    {'&', "25256"}, {'$', "36736"}, {'|', "22222"}, {'^', "25000"}, {'~', "03600"},
    {0x92, "22000"}, {0x94, "55000"}, {0xB7, "00200"}, {0xDB, "77777"},
};

uint8_t g_font[256][8];
int g_built = 0;

// Glyph rows 0 to 4 land on cell rows 0, 1-2, 3, 4-5 and 6.
const int kFirstRow[5] = {0, 1, 3, 4, 6};
const int kRowCount[5] = {1, 2, 1, 2, 1};

void build(void)
{
    memset(g_font, 0, sizeof g_font);
    for (const shape &s : kShapes) {
        uint8_t glyph[8] = {0};
        for (int r = 0; r < 5; ++r) {
            int bits = s.rows[r] - '0';
            uint8_t row = 0;
            for (int c = 0; c < 3; ++c) {
                if (bits & (4 >> c))
                    row |= static_cast<uint8_t>(0xC0 >> (2 * c + 1));  // columns 1 to 6
            }
            for (int k = 0; k < kRowCount[r]; ++k)
                glyph[kFirstRow[r] + k] = row;
        }
        memcpy(g_font[s.code], glyph, 8);
        if (s.code >= 'A' && s.code <= 'Z')
            memcpy(g_font[s.code - 'A' + 'a'], glyph, 8);
    }
    g_built = 1;
}

}  // namespace

const uint8_t *font_glyph(uint8_t code)
{
    if (!g_built)
        build();
    return g_font[code];
}
