// Reads the text of a mode 1 CPC screen from screen memory in the OS ROM's own font: 25 lines
// of 40 characters, a pixel set where its pen is not the paper's (pen 0), '?' for a cell that
// matches no character.
#pragma once

#include <cstring>
#include <string>

#include "solvind.h"
#include "video.h"

inline std::string solvind_screen_text(void) {
  using namespace solvind;
  if (!pbRAM || !pbROMlo) return std::string();
  const uint8_t* font = pbROMlo + 0x3800;
  const unsigned start = (CRTC.registers[12] << 8 | CRTC.registers[13]) & 0x3FFF;
  std::string text;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 40; ++col) {
      const unsigned ma = start + row * 40 + col;
      uint8_t glyph[8];
      for (int y = 0; y < 8; ++y) {
        const unsigned a = (((ma & 0x3000) << 2) | ((ma & 0x3FF) << 1) | (y << 11)) & 0xFFFF;
        uint8_t bits = 0;
        for (int b = 0; b < 2; ++b) {
          const uint8_t v = pbRAM[(a + b) & 0xFFFF];
          for (int n = 0; n < 4; ++n)
            if (mode1_table[v][n]) bits |= static_cast<uint8_t>(0x80 >> (b * 4 + n));
        }
        glyph[y] = bits;
      }
      char c = '?';
      for (int ch = 32; ch < 128; ++ch)
        if (std::memcmp(font + ch * 8, glyph, 8) == 0) {
          c = static_cast<char>(ch);
          break;
        }
      text += c;
    }
    text += '\n';
  }
  return text;
}
