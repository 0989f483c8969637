// Reading the CPC's own screen in tests: the characters of a text row of a mode-1 screen,
// recognised against the font in the operating-system ROM (at 0x3800), and typing through
// the keyboard matrix with the key held and released for some frames each.
#pragma once

#include <cstdint>
#include <string>

#include "machine.h"
#include "vexmoor_testhost.h"

namespace cpc_screen {

// The 8 glyph rows of the cell (column, row) of the mode-1 screen: bit 7 the leftmost pixel,
// set where the pen is not 0.
inline void cell(int column, int row, uint8_t out[8])
{
    const uint8_t *ram = g_machine.memory + MEM_MAIN_RAM;
    int address = g_machine.crtc.reg[12] * 256 + g_machine.crtc.reg[13];
    int bank = (address >> 12) & 3;
    int offset = (address & 0x3FF) * 2 + row * 2 * g_machine.crtc.reg[1] + column * 2;
    for (int line = 0; line < 8; ++line) {
        uint8_t bits = 0;
        for (int b = 0; b < 2; ++b) {
            uint8_t byte = ram[bank * 0x4000 + line * 0x800 + ((offset + b) & 0x7FF)];
            for (int k = 0; k < 4; ++k) {
                int pen = ((byte >> (7 - k)) & 1) | (((byte >> (3 - k)) & 1) << 1);
                bits = static_cast<uint8_t>(bits << 1 | (pen != 0));
            }
        }
        out[line] = bits;
    }
}

// One text row (40 columns), each cell matched against the ROM font; '?' where none matches.
inline std::string row_text(int row)
{
    const uint8_t *font = g_machine.memory + MEM_LOWER_ROM + 0x3800;
    std::string text;
    int columns = g_machine.crtc.reg[1];
    for (int column = 0; column < columns; ++column) {
        uint8_t glyph[8];
        cell(column, row, glyph);
        char found = '?';
        for (int c = 0x20; c < 0x80 && found == '?'; ++c) {
            bool same = true;
            for (int line = 0; line < 8 && same; ++line)
                same = font[c * 8 + line] == glyph[line];
            if (same)
                found = static_cast<char>(c);
        }
        text += found;
    }
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

inline std::string screen_text(void)
{
    std::string all;
    for (int row = 0; row < 25; ++row)
        all += row_text(row) + "\n";
    return all;
}

struct key_position {
    char c;
    uint8_t line, bit;
    bool shift;
};
const key_position kKeys[] = {
    {'0', 4, 0, false}, {'1', 8, 0, false}, {'2', 8, 1, false}, {'3', 7, 1, false},
    {'4', 7, 0, false}, {'5', 6, 1, false}, {'6', 6, 0, false}, {'7', 5, 1, false},
    {'8', 5, 0, false}, {'9', 4, 1, false}, {'A', 8, 5, false}, {'B', 6, 6, false},
    {'C', 7, 6, false}, {'D', 7, 5, false}, {'E', 7, 2, false}, {'F', 6, 5, false},
    {'G', 6, 4, false}, {'H', 5, 4, false}, {'I', 4, 3, false}, {'J', 5, 5, false},
    {'K', 4, 5, false}, {'L', 4, 4, false}, {'M', 4, 6, false}, {'N', 5, 6, false},
    {'O', 4, 2, false}, {'P', 3, 3, false}, {'Q', 8, 3, false}, {'R', 6, 2, false},
    {'S', 7, 4, false}, {'T', 6, 3, false}, {'U', 5, 2, false}, {'V', 6, 7, false},
    {'W', 7, 3, false}, {'X', 7, 7, false}, {'Y', 5, 3, false}, {'Z', 8, 7, false},
    {' ', 5, 7, false}, {',', 4, 7, false}, {'.', 3, 7, false}, {'*', 3, 5, true},
    {'#', 7, 1, true},  {'\n', 2, 2, false}, {'"', 8, 1, true},  {'|', 3, 2, true},
    {'(', 5, 0, true},  {')', 4, 1, true},  {'=', 3, 1, true},  {'-', 3, 1, false},
    {':', 3, 5, false}, {';', 3, 4, false}, {'+', 3, 4, true},  {'/', 3, 6, false},
    {'$', 7, 0, true},
};

inline void type(const std::string &text, int frames = 3)
{
    for (char c : text) {
        for (const key_position &k : kKeys) {
            if (k.c != c)
                continue;
            if (k.shift)
                key_matrix[2] |= 0x20;
            key_matrix[k.line] |= static_cast<uint8_t>(1 << k.bit);
            vexmoor_frames(frames);
            key_matrix[k.line] = static_cast<uint8_t>(key_matrix[k.line] & ~(1 << k.bit));
            key_matrix[2] = static_cast<uint8_t>(key_matrix[2] & ~0x20);
            vexmoor_frames(frames);
        }
    }
}

}  // namespace cpc_screen
