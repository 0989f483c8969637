// The Z80 and ASIC DMA disassemblers on bytes placed in a 6128's RAM: the awkward forms
// (index displacements both ways, index halves, lone prefixes, relative targets across the
// 64 KB wrap, DD CB register copies, the ED forms without a register, unused ED codes), DMA
// words of every part, and the longest texts fitting their buffers exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core.h"
#include "core_fixture.h"
#include "disassembler.h"
#include "memory.h"
#include "testhost.h"

namespace {

class Disassembler : public CoreOnDummyRoms {
 protected:
  // Places the bytes at the address (RAM from #4000 to #BFFF), zeroes behind them.
  static void Put(uint16_t at, const std::vector<uint8_t>& bytes) {
    for (int k = 0; k < 8; k++) WriteMemory(static_cast<uint16_t>(at + k), 0);
    for (size_t k = 0; k < bytes.size(); k++) WriteMemory(static_cast<uint16_t>(at + k), bytes[k]);
  }
  static std::string Text(uint16_t at) {
    char buffer[Z80_TEXT_MAX + 1 + 8];
    std::memset(buffer, 0x55, sizeof buffer);
    DisassembleZ80(at, buffer);
    // Nothing is written behind the text's terminating zero.
    const size_t n = std::strlen(buffer);
    for (size_t k = n + 1; k < sizeof buffer; k++) EXPECT_EQ(buffer[k], 0x55) << buffer;
    return buffer;
  }
};

struct Z80Case {
  uint16_t at;
  std::vector<uint8_t> bytes;
  int length;
  const char* text;
};

TEST_F(Disassembler, Z80Forms) {
  const Z80Case cases[] = {
      // Index operands: the displacement's magnitude with its sign; halves; the value of
      // LD (IX+d),n behind the displacement.
      {0x4000, {0xDD, 0x7E, 0x05}, 3, "LD A,(IX+#05)"},
      {0x4000, {0xDD, 0x7E, 0xFB}, 3, "LD A,(IX-#05)"},
      {0x4000, {0xFD, 0x46, 0x80}, 3, "LD B,(IY-#80)"},
      {0x4000, {0xDD, 0x44}, 2, "LD B,HIX"},
      {0x4000, {0xDD, 0x65}, 2, "LD HIX,LIX"},
      {0x4000, {0xFD, 0x6C}, 2, "LD LIY,HIY"},
      {0x4000, {0xDD, 0x66, 0x05}, 3, "LD H,(IX+#05)"},
      {0x4000, {0xDD, 0x75, 0x7F}, 3, "LD (IX+#7F),L"},
      {0x4000, {0xDD, 0x26, 0x12}, 3, "LD HIX,#12"},
      {0x4000, {0xDD, 0x36, 0xFE, 0x12}, 4, "LD (IX-#02),#12"},
      {0x4000, {0xDD, 0x21, 0x34, 0x12}, 4, "LD IX,#1234"},
      {0x4000, {0xFD, 0x2A, 0x34, 0x12}, 4, "LD IY,(#1234)"},
      {0x4000, {0xDD, 0x29}, 2, "ADD IX,IX"},
      {0x4000, {0xDD, 0x39}, 2, "ADD IX,SP"},
      {0x4000, {0xDD, 0x34, 0x01}, 3, "INC (IX+#01)"},
      {0x4000, {0xDD, 0x2D}, 2, "DEC LIX"},
      {0x4000, {0xDD, 0x96, 0x05}, 3, "SUB (IX+#05)"},
      {0x4000, {0xDD, 0x84}, 2, "ADD HIX"},
      {0x4000, {0xDD, 0xE9}, 2, "JP (IX)"},
      {0x4000, {0xFD, 0xF9}, 2, "LD SP,IY"},
      {0x4000, {0xFD, 0xE3}, 2, "EX (SP),IY"},
      {0x4000, {0xFD, 0xE5}, 2, "PUSH IY"},
      // Lone prefixes stand for one byte; the next instruction starts behind them.
      {0x4000, {0xDD, 0x00}, 1, "DEFB #DD"},
      {0x4000, {0xDD, 0xDD, 0x21, 0x00, 0x00}, 1, "DEFB #DD"},
      {0x4000, {0xFD, 0xED, 0x44}, 1, "DEFB #FD"},
      {0x4000, {0xDD, 0xEB}, 1, "DEFB #DD"},
      {0x4000, {0xDD, 0x76}, 1, "DEFB #DD"},
      // DD CB and FD CB: a register copy is a load of that register; BIT never has one.
      {0x4000, {0xDD, 0xCB, 0x05, 0x06}, 4, "RLC (IX+#05)"},
      {0x4000, {0xDD, 0xCB, 0x05, 0x00}, 4, "LD B,RLC (IX+#05)"},
      {0x4000, {0xDD, 0xCB, 0x05, 0xC9}, 4, "LD C,SET 1,(IX+#05)"},
      {0x4000, {0xDD, 0xCB, 0x05, 0xCF}, 4, "LD A,SET 1,(IX+#05)"},
      {0x4000, {0xFD, 0xCB, 0xFB, 0x46}, 4, "BIT 0,(IY-#05)"},
      {0x4000, {0xFD, 0xCB, 0xFB, 0x47}, 4, "BIT 0,(IY-#05)"},
      {0x4000, {0xDD, 0xCB, 0x80, 0xB6}, 4, "RES 6,(IX-#80)"},
      {0x4000, {0xDD, 0xCB, 0x7F, 0xF8}, 4, "LD B,SET 7,(IX+#7F)"},  // the longest text
      // CB.
      {0x4000, {0xCB, 0x36}, 2, "SLL (HL)"},
      {0x4000, {0xCB, 0x7F}, 2, "BIT 7,A"},
      // ED.
      {0x4000, {0xED, 0x67}, 2, "RRD"},
      {0x4000, {0xED, 0x6F}, 2, "RLD"},
      {0x4000, {0xED, 0xA9}, 2, "CPD"},
      {0x4000, {0xED, 0xB1}, 2, "CPIR"},
      {0x4000, {0xED, 0xAA}, 2, "IND"},
      {0x4000, {0xED, 0xB3}, 2, "OTIR"},
      {0x4000, {0xED, 0xBB}, 2, "OTDR"},
      {0x4000, {0xED, 0x70}, 2, "IN X,(C)"},
      {0x4000, {0xED, 0x71}, 2, "OUT (C),0"},
      {0x4000, {0xED, 0x78}, 2, "IN A,(C)"},
      {0x4000, {0xED, 0x4E}, 2, "IM ?"},
      {0x4000, {0xED, 0x76}, 2, "IM 1"},
      {0x4000, {0xED, 0x7E}, 2, "IM 2"},
      {0x4000, {0xED, 0x77}, 2, "ED NOP"},
      {0x4000, {0xED, 0x4D}, 2, "RETI"},
      {0x4000, {0xED, 0x55}, 2, "RETN"},
      {0x4000, {0xED, 0x7A}, 2, "ADC HL,SP"},
      {0x4000, {0xED, 0x43, 0x34, 0x12}, 4, "LD (#1234),BC"},
      {0x4000, {0xED, 0x6B, 0x34, 0x12}, 4, "LD HL,(#1234)"},
      {0x4000, {0xED, 0x00}, 2, "DEFB #ED,#00"},
      {0x4000, {0xED, 0xA4}, 2, "DEFB #ED,#A4"},
      {0x4000, {0xED, 0xBC}, 2, "DEFB #ED,#BC"},
      {0x4000, {0xED, 0xFF}, 2, "DEFB #ED,#FF"},
      // Unprefixed: relative targets both ways and across the wrap; ports without
      // parentheses; restarts as 16-bit values; arithmetic with "A,".
      {0x4000, {0x18, 0xFE}, 2, "JR #4000"},
      {0x4000, {0x10, 0x80}, 2, "DJNZ #3F82"},
      {0xBFF0, {0x38, 0x7F}, 2, "JR C,#C071"},
      {0x4000, {0x20, 0x00}, 2, "JR NZ,#4002"},
      {0x4000, {0xFF}, 1, "RST #0038"},
      {0x4000, {0xC7}, 1, "RST #0000"},
      {0x4000, {0x08}, 1, "EX AF, AF"},
      {0x4000, {0xD3, 0x12}, 2, "OUT #12,A"},
      {0x4000, {0xDB, 0x34}, 2, "IN A,#34"},
      {0x4000, {0x90}, 1, "SUB A,B"},
      {0x4000, {0xBE}, 1, "CP A,(HL)"},
      {0x4000, {0xFE, 0x0D}, 2, "CP A,#0D"},
      {0x4000, {0x76}, 1, "HALT"},
      {0x4000, {0x36, 0x99}, 2, "LD (HL),#99"},
      {0x4000, {0x32, 0x00, 0xC0}, 3, "LD (#C000),A"},
      {0x4000, {0xF1}, 1, "POP AF"},
      {0x4000, {0xE9}, 1, "JP (HL)"},
      {0x4000, {0xF4, 0x34, 0x12}, 3, "CALL P,#1234"},
  };
  for (const Z80Case& c : cases) {
    Put(c.at, c.bytes);
    EXPECT_EQ(Z80InstructionLength(c.at), c.length) << c.text;
    EXPECT_EQ(Text(c.at), c.text);
  }
}

// With both ROMs switched off the whole 64 KB is RAM: targets and operands wrap at 64 KB.
TEST_F(Disassembler, AddressesWrap) {
  IoWrite(0x7F00, 0x8C);  // gate array: mode 0, lower and upper ROM off
  Put(0xFFF0, {0x18, 0x7F});
  EXPECT_EQ(Text(0xFFF0), "JR #0071");
  Put(0x0002, {0x10, 0x80});
  EXPECT_EQ(Text(0x0002), "DJNZ #FF84");
  Put(0xFFFF, {0xED, 0x43, 0x34, 0x12});
  EXPECT_EQ(Z80InstructionLength(0xFFFF), 4);
  EXPECT_EQ(Text(0xFFFF), "LD (#1234),BC");
  Put(0xFFFE, {0xDD, 0xCB, 0xFF, 0x1E});
  EXPECT_EQ(Text(0xFFFE), "RR (IX-#01)");
}

// The text buffer needs room for 19 characters: with an index of 7 and both displacement
// extremes the text is at its longest.
TEST_F(Disassembler, LongestZ80TextsFit) {
  size_t longest = 0;
  for (int d : {0x7F, 0x80})
    for (int op = 0; op < 256; op++) {
      Put(0x4000, {0xFD, 0xCB, static_cast<uint8_t>(d), static_cast<uint8_t>(op)});
      longest = std::max(longest, Text(0x4000).size());
    }
  EXPECT_EQ(longest, static_cast<size_t>(Z80_TEXT_MAX));
}

TEST_F(Disassembler, DmaWords) {
  struct Case {
    uint16_t word;
    const char* text;
  } const cases[] = {
      {0x4031, "LOOP:INT:STOP"},
      {0x7004, "PAUSE #0004:REPEAT #0004:NOP"},
      {0x7005, "PAUSE #0005:REPEAT #0005:LOOP"},
      {0x0A1F, "LOAD #0A,#1F"},
      {0x8F00, "LOAD #0F,#00"},  // bit 15 plays no part
      {0x4000, "NOP"},
      {0x1FFF, "PAUSE #0FFF"},
      {0x2001, "REPEAT #0001"},
      {0x6010, "REPEAT #0010:INT"},
      {0x7031, "PAUSE #0031:REPEAT #0031:LOOP:INT:STOP"},  // the longest text
      {0x7FFF, "PAUSE #0FFF:REPEAT #0FFF:LOOP:INT:STOP"},
  };
  for (const Case& c : cases) {
    WriteMemory(0x4100, static_cast<uint8_t>(c.word));
    WriteMemory(0x4101, static_cast<uint8_t>(c.word >> 8));
    char buffer[DMA_TEXT_MAX + 1 + 4];
    std::memset(buffer, 0x55, sizeof buffer);
    // The odd address reads the same word.
    for (uint16_t at : {0x4100, 0x4101}) {
      char* end = DisassembleDma(at, buffer);
      EXPECT_STREQ(buffer, c.text);
      EXPECT_EQ(end, buffer + std::strlen(c.text) + 1);
      EXPECT_EQ(buffer[DMA_TEXT_MAX + 1], 0x55);
      EXPECT_EQ(DmaInstructionLength(at), 2);
    }
  }
}

}  // namespace
