// The expression evaluator and the search-pattern parser: priorities and grouping, number
// forms, register names in either case, and malformed or overlong texts (each gives a value;
// the native build's sanitizers see every stack access), then the patterns.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "devices.h"
#include "expression.h"
#include "z80.h"

namespace {

void SetRegisters() {
  Z80SetRegister(Z80_REG_PC, 0x1234);
  Z80SetRegister(Z80_REG_AF, 0xA5C3);
  Z80SetRegister(Z80_REG_BC, 0x0102);
  Z80SetRegister(Z80_REG_HL, 0xBEEF);
  Z80SetRegister(Z80_REG_IX, 0x8899);
  Z80SetRegister(Z80_REG_IY, 0x7766);
  Z80SetRegister(Z80_REG_HL_ALT, 0x4321);
  Z80SetRegister(Z80_REG_I, 0x3F);
}

TEST(Expression, Values) {
  SetRegisters();
  struct Case {
    std::string text;
    int32_t value;
  } const cases[] = {
      {"#C000+%101", 49157},
      {"10*(2+3)", 50},
      {"8/0", 0},
      {"7/2", 3},
      {"-7/2", -3},
      {"2+3*4", 14},
      {"2*3+4", 10},
      {"8-4-2", 6},  // equal priorities group from the right
      {"(8-4)-2", 2},
      {"((2))", 2},
      {" 1 + 2 ", 3},
      {"#ff+#FF", 510},
      {"12&10", 8},
      {"12|3", 15},
      {"2*3&1", 0},
      {"pc", 0x1234},
      {"PC+1", 0x1235},
      {"F", 0xC3},
      {"a", 0xA5},
      {"c", 0x02},
      {"Hl", 0xBEEF},
      {"hix", 0x88},
      {"LIY", 0x66},
      {"alt_hl", 0x4321},
      {"I", 0x3F},
      {"XYZ", 0},
      {"DMA0_PC", AsicGetDmaAddress(0)},
      {"dma2_pc", AsicGetDmaAddress(2)},
      // Wrap-around instead of overflow, and the one quotient that traps on x86.
      {"#7FFFFFFF+1", INT_MIN},
      {"#10000*#10000", 0},
      {"4294967297", 1},
      {"#80000000/(0-1)", INT_MIN},
      {"#80000000/1", INT_MIN},
      // Malformed texts: a missing operand counts as 0; characters that start no token are
      // passed over; unknown operator runs do nothing.
      {"", 0},
      {"+", 0},
      {"2+", 2},
      {"*3", 0},
      {"-5", -5},
      {"(((", 0},
      {")", 0},
      {"2)*3", 6},
      {"(2", 2},
      {"#", 0},
      {"%", 0},
      {"1.5", 5},
      {"=5", 5},
      {"2+-3", 3},
      {"2++", 2},
      {std::string(200, '('), 0},
      {std::string(200, '+'), 0},
      {std::string(200, '9'), -1},  // 10^200 - 1 modulo 2^32
  };
  for (const Case& c : cases) EXPECT_EQ(EvaluateExpression(c.text.c_str()), c.value) << c.text;
}

// A long sum: every token goes through the queue and stacks, whatever the text's length.
TEST(Expression, TextsOfAnyLength) {
  std::string sum = "1";
  for (int k = 1; k < 500; k++) sum += "+1";
  EXPECT_EQ(EvaluateExpression(sum.c_str()), 500);
  std::string nested;
  for (int k = 0; k < 300; k++) nested += "(1+";
  nested += "0";
  for (int k = 0; k < 300; k++) nested += ")";
  EXPECT_EQ(EvaluateExpression(nested.c_str()), 300);
}

TEST(SearchPattern, Entries) {
  struct Case {
    const char* text;
    std::vector<int> entries;  // value, or -1 for a wildcard
  } const cases[] = {
      {"#3E ?? #C9", {0x3E, -1, 0xC9}},
      {"#3E,?,#C9", {0x3E, -1, 0xC9}},
      {"256", {0}},
      {"%11 10", {3, 10}},
      {"? ? ?", {-1, -1, -1}},
      {"=#3E.", {0x3E}},
      {"", {}},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                                   14, 15, 16}},
  };
  for (const Case& c : cases) {
    int count = -1;
    const uint8_t* values = nullptr;
    const uint8_t* masks = nullptr;
    ParseSearchPattern(c.text, &count, &values, &masks);
    ASSERT_EQ(count, static_cast<int>(c.entries.size())) << c.text;
    for (int k = 0; k < count; k++) {
      const int want = c.entries[static_cast<size_t>(k)];
      EXPECT_EQ(masks[k], want < 0 ? 0 : 0xFF) << c.text << " entry " << k;
      EXPECT_EQ(values[k], want < 0 ? 0 : want) << c.text << " entry " << k;
    }
  }
}

}  // namespace
