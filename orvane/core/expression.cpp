// The debugger's expression evaluator and search-pattern parser (expression.h).  Expressions
// are converted to postfix in one pass over the tokens (priorities from the table below,
// where operators of equal priority group from the right), then evaluated on a value stack.
// Every queue and stack is sized by the text, so a text of any length fits; arithmetic is
// done in unsigned 32 bits, so sums and products wrap instead of overflowing.  Called by the
// host's debugger windows.
#include "expression.h"

#include <cstdlib>
#include <cstring>

#include "devices.h"
#include "z80.h"

namespace {

enum Operator { OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_AND, OP_OR, OP_OPEN, OP_CLOSE, OP_UNKNOWN };

struct OperatorInfo {
  char symbol;
  int incoming;  // priority of an operator arriving
  int stacked;   // priority of an operator on the stack
};

// By Operator; & | and unknown runs have no priority of their own (-1 both ways).
const OperatorInfo kOperators[] = {
    {'+', 3, 3}, {'-', 3, 3}, {'*', 4, 4}, {'/', 4, 4}, {'&', -1, -1},
    {'|', -1, -1}, {'(', 5, 2}, {')', 0, 0}, {0, -1, -1},
};

const char kOperatorChars[] = "+-*/&|";

enum RegisterPart { PART_WHOLE, PART_HIGH, PART_LOW, PART_DMA };

struct RegisterName {
  const char* name;
  RegisterPart part;
  int index;  // Z80 register index, or the DMA channel
};

const RegisterName kRegisterNames[] = {
    {"PC", PART_WHOLE, Z80_REG_PC},         {"SP", PART_WHOLE, Z80_REG_SP},
    {"IX", PART_WHOLE, Z80_REG_IX},         {"IY", PART_WHOLE, Z80_REG_IY},
    {"AF", PART_WHOLE, Z80_REG_AF},         {"BC", PART_WHOLE, Z80_REG_BC},
    {"DE", PART_WHOLE, Z80_REG_DE},         {"HL", PART_WHOLE, Z80_REG_HL},
    {"I", PART_WHOLE, Z80_REG_I},           {"R", PART_WHOLE, Z80_REG_R},
    {"ALT_AF", PART_WHOLE, Z80_REG_AF_ALT}, {"ALT_BC", PART_WHOLE, Z80_REG_BC_ALT},
    {"ALT_DE", PART_WHOLE, Z80_REG_DE_ALT}, {"ALT_HL", PART_WHOLE, Z80_REG_HL_ALT},
    {"HIX", PART_HIGH, Z80_REG_IX},         {"LIX", PART_LOW, Z80_REG_IX},
    {"HIY", PART_HIGH, Z80_REG_IY},         {"LIY", PART_LOW, Z80_REG_IY},
    {"A", PART_HIGH, Z80_REG_AF},           {"F", PART_LOW, Z80_REG_AF},
    {"B", PART_HIGH, Z80_REG_BC},           {"C", PART_LOW, Z80_REG_BC},
    {"D", PART_HIGH, Z80_REG_DE},           {"E", PART_LOW, Z80_REG_DE},
    {"H", PART_HIGH, Z80_REG_HL},           {"L", PART_LOW, Z80_REG_HL},
    {"DMA0_PC", PART_DMA, 0},               {"DMA1_PC", PART_DMA, 1},
    {"DMA2_PC", PART_DMA, 2},
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNameStart(char c) { return IsLetter(c) || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// A number at *p if one starts there ('#' hexadecimal, '%' binary, else decimal digits): the
// run of its digits (possibly empty, giving 0); *p moves behind it.
bool ReadNumber(const char** p, uint32_t* value) {
  const char* s = *p;
  uint32_t base = 10;
  if (*s == '#') {
    base = 16;
    s++;
  } else if (*s == '%') {
    base = 2;
    s++;
  } else if (!(*s >= '0' && *s <= '9')) {
    return false;
  }
  uint32_t v = 0;
  for (int d; (d = DigitValue(*s)) < static_cast<int>(base); s++) v = v * base + static_cast<uint32_t>(d);
  *value = v;
  *p = s;
  return true;
}

uint32_t RegisterValue(const char* name, size_t length) {
  for (const RegisterName& r : kRegisterNames) {
    if (std::strlen(r.name) != length) continue;
    size_t i = 0;
    while (i < length && Upper(name[i]) == r.name[i]) i++;
    if (i != length) continue;
    if (r.part == PART_DMA) return static_cast<uint32_t>(AsicGetDmaAddress(r.index));
    const uint32_t v = static_cast<uint32_t>(Z80GetRegister(r.index));
    if (r.part == PART_HIGH) return (v >> 8) & 0xFF;
    if (r.part == PART_LOW) return v & 0xFF;
    return v;
  }
  return 0;
}

// One entry of the postfix queue.
struct Item {
  bool is_operator;
  Operator op;
  uint32_t value;
};

struct Conversion {
  Item* queue;
  size_t queued;
  Operator* stack;
  size_t stacked;

  void Output(Operator op) { queue[queued++] = Item{true, op, 0}; }
  void Value(uint32_t v) { queue[queued++] = Item{false, OP_UNKNOWN, v}; }
  // Moves the operators above the nearest "(" (all of them when there is none) to the
  // queue, top first; returns whether a "(" stopped it (it stays on the stack).
  bool Unwind() {
    while (stacked) {
      if (stack[stacked - 1] == OP_OPEN) return true;
      Output(stack[--stacked]);
    }
    return false;
  }
};

Operator ReadOperator(const char** p) {
  const char* s = *p;
  if (*s == '(' || *s == ')') {
    *p = s + 1;
    return *s == '(' ? OP_OPEN : OP_CLOSE;
  }
  const char* start = s;
  while (*s && std::strchr(kOperatorChars, *s)) s++;
  *p = s;
  if (s - start != 1) return OP_UNKNOWN;
  for (int k = OP_ADD; k <= OP_OR; k++)
    if (kOperators[k].symbol == *start) return static_cast<Operator>(k);
  return OP_UNKNOWN;
}

uint32_t Apply(Operator op, uint32_t left, uint32_t right) {
  switch (op) {
    case OP_ADD: return left + right;
    case OP_SUB: return left - right;
    case OP_MUL: return left * right;
    case OP_AND: return left & right;
    case OP_OR: return left | right;
    case OP_DIV: {
      const int32_t l = static_cast<int32_t>(left), r = static_cast<int32_t>(right);
      if (r == 0) return 0;
      if (r == -1) return 0u - left;  // #80000000 / -1 stays #80000000 instead of trapping
      return static_cast<uint32_t>(l / r);
    }
    default: return right;
  }
}

uint8_t g_pattern_values[SEARCH_PATTERN_MAX];
uint8_t g_pattern_masks[SEARCH_PATTERN_MAX];

}  // namespace

int32_t EvaluateExpression(const char* text) {
  if (!text) return 0;
  // Every token takes at least one character, so the text's length bounds every list.
  const size_t room = std::strlen(text) + 1;
  Conversion c{static_cast<Item*>(std::malloc(room * sizeof(Item))), 0,
               static_cast<Operator*>(std::malloc(room * sizeof(Operator))), 0};
  uint32_t* values = static_cast<uint32_t*>(std::malloc(room * sizeof(uint32_t)));
  if (!c.queue || !c.stack || !values) {
    std::free(c.queue);
    std::free(c.stack);
    std::free(values);
    return 0;
  }
  for (const char* p = text; *p;) {
    uint32_t v;
    if (ReadNumber(&p, &v)) {
      c.Value(v);
    } else if (IsNameStart(*p)) {
      const char* start = p;
      while (IsNameChar(*p)) p++;
      c.Value(RegisterValue(start, static_cast<size_t>(p - start)));
    } else if (*p == '(' || *p == ')' || std::strchr(kOperatorChars, *p)) {
      const Operator op = ReadOperator(&p);
      if (op == OP_CLOSE) {
        if (c.Unwind()) c.stacked--;
      } else {
        if (c.stacked && kOperators[op].incoming < kOperators[c.stack[c.stacked - 1]].stacked)
          c.Unwind();
        c.stack[c.stacked++] = op;
      }
    } else {
      p++;  // spaces, and characters that start no token
    }
  }
  c.Unwind();  // an unmatched "(" and whatever lies below it are dropped

  size_t depth = 0;
  for (size_t k = 0; k < c.queued; k++) {
    const Item& it = c.queue[k];
    if (!it.is_operator) {
      values[depth++] = it.value;
      continue;
    }
    if (it.op == OP_UNKNOWN) continue;
    // An operand that is missing counts as 0; the stack is never read below its bottom.
    const uint32_t right = depth ? values[--depth] : 0;
    const uint32_t left = depth ? values[--depth] : 0;
    values[depth++] = Apply(it.op, left, right);
  }
  const uint32_t result = depth ? values[depth - 1] : 0;
  std::free(c.queue);
  std::free(c.stack);
  std::free(values);
  return static_cast<int32_t>(result);
}

void ParseSearchPattern(const char* text, int* count, const uint8_t** values,
                        const uint8_t** masks) {
  int n = 0;
  for (const char* p = text ? text : ""; *p && n < SEARCH_PATTERN_MAX;) {
    uint32_t v;
    if (ReadNumber(&p, &v)) {
      g_pattern_values[n] = static_cast<uint8_t>(v);
      g_pattern_masks[n++] = 0xFF;
    } else if (*p == '?') {
      while (*p == '?') p++;
      g_pattern_values[n] = 0;
      g_pattern_masks[n++] = 0;
    } else {
      p++;  // spaces, commas, and characters that start nothing
    }
  }
  if (count) *count = n;
  if (values) *values = g_pattern_values;
  if (masks) *masks = g_pattern_masks;
}
