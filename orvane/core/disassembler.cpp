// The debugger's Z80 and ASIC DMA disassemblers (disassembler.h).  Z80 bytes are read with
// ReadMemory (what the Z80 sees now, with the 16-bit address wrapping), DMA words with
// ReadBaseRamWord.  The texts come from the constant tables below; numbers are written "#"
// with upper-case hexadecimal digits, index operands as (IX+#dd) or (IX-#dd) and the index
// halves as HIX, LIX, HIY and LIY.  Called by the disassembly view model and the host.
#include "disassembler.h"

#include <cstdio>
#include <cstring>

#include "memory.h"

namespace {

const char* const kRegisters[10] = {"B", "C", "D", "E", "H", "L", "(HL)", "A", "X", "0"};
const char* const kPairs[4] = {"BC", "DE", "HL", "SP"};
const char* const kStackPairs[4] = {"BC", "DE", "HL", "AF"};
const char* const kRotations[8] = {"RLC", "RRC", "RL", "RR", "SLA", "SRA", "SLL", "SRL"};
const char* const kBitOps[4] = {"", "BIT", "RES", "SET"};
const char* const kArithmetic[8] = {"ADD", "ADC", "SUB", "SBC", "AND", "XOR", "OR", "CP"};
const char* const kConditions[8] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
const char* const kSingles[8] = {"RLCA", "RRCA", "RLA", "RRA", "DAA", "CPL", "SCF", "CCF"};
const char* const kIndirectLoads[4] = {"LD (BC),A", "LD A,(BC)", "LD (DE),A", "LD A,(DE)"};
const char* const kEdMisc[8] = {"LD I,A", "LD R,A", "LD A,I", "LD A,R",
                                "RRD",    "RLD",    "ED NOP", "ED NOP"};
// ED A0-BB by bits 4-3 (A0, A8, B0, B8) and the low two bits.
const char* const kBlock[4][4] = {{"LDI", "CPI", "INI", "OUTI"},
                                  {"LDD", "CPD", "IND", "OUTD"},
                                  {"LDIR", "CPIR", "INIR", "OTIR"},
                                  {"LDDR", "CPDR", "INDR", "OTDR"}};

// Lengths of the unprefixed opcodes (CB, DD, ED and FD are decided apart).
const uint8_t kLength[256] = {
    1, 3, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1,  // 00
    2, 3, 1, 1, 1, 1, 2, 1, 2, 1, 1, 1, 1, 1, 2, 1,  // 10
    2, 3, 3, 1, 1, 1, 2, 1, 2, 1, 3, 1, 1, 1, 2, 1,  // 20
    2, 3, 3, 1, 1, 1, 2, 1, 2, 1, 3, 1, 1, 1, 2, 1,  // 30
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 40
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 50
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 60
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 70
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 80
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 90
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // A0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // B0
    1, 1, 3, 3, 3, 1, 2, 1, 1, 1, 3, 2, 3, 3, 2, 1,  // C0
    1, 1, 3, 2, 3, 1, 2, 1, 1, 1, 3, 2, 3, 1, 2, 1,  // D0
    1, 1, 3, 1, 3, 1, 2, 1, 1, 1, 3, 1, 3, 1, 2, 1,  // E0
    1, 1, 3, 1, 3, 1, 2, 1, 1, 1, 3, 1, 3, 1, 2, 1,  // F0
};

// What a DD or FD prefix makes of the opcode behind it: 0 no index form (the prefix stands
// alone), 1 HL becomes IX or H and L its halves, 2 (HL) becomes (IX+d) with a displacement byte.
const uint8_t kIndexForm[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,  // 00
    0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,  // 10
    0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0,  // 20
    0, 0, 0, 0, 2, 2, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0,  // 30
    0, 0, 0, 0, 1, 1, 2, 0, 0, 0, 0, 0, 1, 1, 2, 0,  // 40
    0, 0, 0, 0, 1, 1, 2, 0, 0, 0, 0, 0, 1, 1, 2, 0,  // 50
    1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1,  // 60
    2, 2, 2, 2, 2, 2, 0, 2, 0, 0, 0, 0, 1, 1, 2, 0,  // 70
    0, 0, 0, 0, 1, 1, 2, 0, 0, 0, 0, 0, 1, 1, 2, 0,  // 80
    0, 0, 0, 0, 1, 1, 2, 0, 0, 0, 0, 0, 1, 1, 2, 0,  // 90
    0, 0, 0, 0, 1, 1, 2, 0, 0, 0, 0, 0, 1, 1, 2, 0,  // A0
    0, 0, 0, 0, 1, 1, 2, 0, 0, 0, 0, 0, 1, 1, 2, 0,  // B0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // C0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // D0
    0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,  // E0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,  // F0
};

const size_t kTextSize = Z80_TEXT_MAX + 1;

uint8_t At(uint16_t a) { return ReadMemory(a); }
uint16_t Word(uint16_t a) { return static_cast<uint16_t>(At(a) | At(static_cast<uint16_t>(a + 1)) << 8); }

// The operand names of one instruction: plain, or with IX or IY standing for HL.
struct Operands {
  char pair[3];    // "HL", "IX" or "IY"
  char high[4];    // "H", "HIX" or "HIY"
  char low[4];     // "L", "LIX" or "LIY"
  char memory[9];  // "(HL)", "(IX+#dd)" or "(IX-#dd)"
};

void IndexMemory(char index, uint8_t displacement, char* out) {
  const int d = static_cast<int8_t>(displacement);
  std::snprintf(out, 9, "(I%c%c#%02X)", index, d < 0 ? '-' : '+', d < 0 ? -d : d);
}

Operands MakeOperands(char index, uint8_t displacement) {
  Operands o;
  if (!index) {
    std::strcpy(o.pair, "HL");
    std::strcpy(o.high, "H");
    std::strcpy(o.low, "L");
    std::strcpy(o.memory, "(HL)");
  } else {
    std::snprintf(o.pair, sizeof o.pair, "I%c", index);
    std::snprintf(o.high, sizeof o.high, "HI%c", index);
    std::snprintf(o.low, sizeof o.low, "LI%c", index);
    IndexMemory(index, displacement, o.memory);
  }
  return o;
}

// Register r (0-7) with the halves replaced (half = true) and (HL) by the memory operand.
const char* Register(const Operands& o, int r, bool halves) {
  if (r == 6) return o.memory;
  if (halves && r == 4) return o.high;
  if (halves && r == 5) return o.low;
  return kRegisters[r];
}
const char* Pair(const Operands& o, int p) { return p == 2 ? o.pair : kPairs[p]; }
const char* StackPair(const Operands& o, int p) { return p == 2 ? o.pair : kStackPairs[p]; }

// The unprefixed instruction set, or its index form: start is the instruction's first byte,
// at the opcode's address (start + 1 behind a prefix), index 0, 'X' or 'Y'.
void MainText(uint16_t start, uint16_t at, char index, char* out) {
  const uint8_t op = At(at);
  const int x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
  const bool displaced = index && kIndexForm[op] == 2;
  const uint16_t operand = static_cast<uint16_t>(at + 1 + (displaced ? 1 : 0));
  const Operands o = MakeOperands(index, At(static_cast<uint16_t>(at + 1)));
  const uint8_t n = At(operand);
  const uint16_t nn = Word(operand);
  switch (x) {
    case 0:
      switch (z) {
        case 0:
          if (y == 0) {
            std::snprintf(out, kTextSize, "NOP");
          } else if (y == 1) {
            std::snprintf(out, kTextSize, "EX AF, AF");
          } else {
            const uint16_t target = static_cast<uint16_t>(start + 2 + static_cast<int8_t>(n));
            if (y == 2)
              std::snprintf(out, kTextSize, "DJNZ #%04X", target);
            else if (y == 3)
              std::snprintf(out, kTextSize, "JR #%04X", target);
            else
              std::snprintf(out, kTextSize, "JR %s,#%04X", kConditions[y - 4], target);
          }
          return;
        case 1:
          if (q == 0)
            std::snprintf(out, kTextSize, "LD %s,#%04X", Pair(o, p), nn);
          else
            std::snprintf(out, kTextSize, "ADD %s,%s", o.pair, Pair(o, p));
          return;
        case 2:
          if (p < 2)
            std::snprintf(out, kTextSize, "%s", kIndirectLoads[p * 2 + q]);
          else if (q == 0)
            std::snprintf(out, kTextSize, "LD (#%04X),%s", nn, p == 2 ? o.pair : "A");
          else
            std::snprintf(out, kTextSize, "LD %s,(#%04X)", p == 2 ? o.pair : "A", nn);
          return;
        case 3:
          std::snprintf(out, kTextSize, "%s %s", q ? "DEC" : "INC", Pair(o, p));
          return;
        case 4:
        case 5:
          std::snprintf(out, kTextSize, "%s %s", z == 4 ? "INC" : "DEC", Register(o, y, true));
          return;
        case 6:
          std::snprintf(out, kTextSize, "LD %s,#%02X", Register(o, y, true), n);
          return;
        default:
          std::snprintf(out, kTextSize, "%s", kSingles[y]);
          return;
      }
    case 1: {
      if (op == 0x76) {
        std::snprintf(out, kTextSize, "HALT");
        return;
      }
      // Beside (IX+d) the other operand is the plain register.
      const bool halves = y != 6 && z != 6;
      std::snprintf(out, kTextSize, "LD %s,%s", Register(o, y, halves), Register(o, z, halves));
      return;
    }
    case 2:
      std::snprintf(out, kTextSize, "%s %s%s", kArithmetic[y], index ? "" : "A,",
                    Register(o, z, true));
      return;
    default:
      break;
  }
  switch (z) {
    case 0:
      std::snprintf(out, kTextSize, "RET %s", kConditions[y]);
      return;
    case 1:
      if (q == 0) {
        std::snprintf(out, kTextSize, "POP %s", StackPair(o, p));
      } else if (p == 0) {
        std::snprintf(out, kTextSize, "RET");
      } else if (p == 1) {
        std::snprintf(out, kTextSize, "EXX");
      } else if (p == 2) {
        std::snprintf(out, kTextSize, "JP (%s)", o.pair);
      } else {
        std::snprintf(out, kTextSize, "LD SP,%s", o.pair);
      }
      return;
    case 2:
      std::snprintf(out, kTextSize, "JP %s,#%04X", kConditions[y], nn);
      return;
    case 3:
      switch (y) {
        case 0: std::snprintf(out, kTextSize, "JP #%04X", nn); return;
        case 2: std::snprintf(out, kTextSize, "OUT #%02X,A", n); return;
        case 3: std::snprintf(out, kTextSize, "IN A,#%02X", n); return;
        case 4: std::snprintf(out, kTextSize, "EX (SP),%s", o.pair); return;
        case 5: std::snprintf(out, kTextSize, "EX DE,HL"); return;
        case 6: std::snprintf(out, kTextSize, "DI"); return;
        case 7: std::snprintf(out, kTextSize, "EI"); return;
        default: std::snprintf(out, kTextSize, "DEFB #CB"); return;  // prefixes go elsewhere
      }
    case 4:
      std::snprintf(out, kTextSize, "CALL %s,#%04X", kConditions[y], nn);
      return;
    case 5:
      if (q == 0)
        std::snprintf(out, kTextSize, "PUSH %s", StackPair(o, p));
      else
        std::snprintf(out, kTextSize, "CALL #%04X", nn);
      return;
    case 6:
      std::snprintf(out, kTextSize, "%s A,#%02X", kArithmetic[y], n);
      return;
    default:
      std::snprintf(out, kTextSize, "RST #%04X", y * 8);
      return;
  }
}

void CbText(uint8_t op, char* out) {
  const int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  if (x == 0)
    std::snprintf(out, kTextSize, "%s %s", kRotations[y], kRegisters[z]);
  else
    std::snprintf(out, kTextSize, "%s %d,%s", kBitOps[x], y, kRegisters[z]);
}

// DD CB dd op / FD CB dd op: the result of a rotation, RES or SET also goes to the register
// named by the low three bits (none for 6), written as a load of that register.
void IndexCbText(char index, uint8_t displacement, uint8_t op, char* out) {
  const int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  char memory[9];
  IndexMemory(index, displacement, memory);
  int n = 0;
  if (z != 6 && x != 1) n = std::snprintf(out, kTextSize, "LD %s,", kRegisters[z]);
  if (x == 0)
    std::snprintf(out + n, kTextSize - static_cast<size_t>(n), "%s %s", kRotations[y], memory);
  else
    std::snprintf(out + n, kTextSize - static_cast<size_t>(n), "%s %c,%s", kBitOps[x],
                  static_cast<char>('0' + y), memory);
}

void EdText(uint16_t a, char* out) {
  const uint8_t op = At(static_cast<uint16_t>(a + 1));
  const int y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
  if (op >= 0x40 && op < 0x80) {
    switch (z) {
      case 0:  // ED 70 reads into no register: "X"
        std::snprintf(out, kTextSize, "IN %s,(C)", kRegisters[y == 6 ? 8 : y]);
        return;
      case 1:  // ED 71 writes 0
        std::snprintf(out, kTextSize, "OUT (C),%s", kRegisters[y == 6 ? 9 : y]);
        return;
      case 2:
        std::snprintf(out, kTextSize, "%s HL,%s", q ? "ADC" : "SBC", kPairs[p]);
        return;
      case 3: {
        const uint16_t nn = Word(static_cast<uint16_t>(a + 2));
        if (q == 0)
          std::snprintf(out, kTextSize, "LD (#%04X),%s", nn, kPairs[p]);
        else
          std::snprintf(out, kTextSize, "LD %s,(#%04X)", kPairs[p], nn);
        return;
      }
      case 4:
        std::snprintf(out, kTextSize, "NEG");
        return;
      case 5:
        std::snprintf(out, kTextSize, "%s", q ? "RETI" : "RETN");
        return;
      case 6: {
        static const char* const kModes[4] = {"0", "?", "1", "2"};
        std::snprintf(out, kTextSize, "IM %s", kModes[y & 3]);
        return;
      }
      default:
        std::snprintf(out, kTextSize, "%s", kEdMisc[y]);
        return;
    }
  }
  if (op >= 0xA0 && op <= 0xBB && (op & 7) < 4) {
    std::snprintf(out, kTextSize, "%s", kBlock[(op >> 3) & 3][op & 3]);
    return;
  }
  std::snprintf(out, kTextSize, "DEFB #ED,#%02X", op);
}

// Appends to a DMA text, joining the parts with colons.
struct Joiner {
  char* out;
  size_t used;
  void Add(const char* part) {
    const size_t room = DMA_TEXT_MAX + 1 - used;
    const int n = std::snprintf(out + used, room, "%s%s", used ? ":" : "", part);
    if (n > 0) used += static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room - 1;
  }
};

}  // namespace

int Z80InstructionLength(uint16_t a) {
  const uint8_t op = At(a);
  if (op == 0xCB) return 2;
  if (op == 0xED) return (At(static_cast<uint16_t>(a + 1)) & 0xC7) == 0x43 ? 4 : 2;
  if (op == 0xDD || op == 0xFD) {
    const uint8_t next = At(static_cast<uint16_t>(a + 1));
    if (next == 0xCB) return 4;
    const int form = kIndexForm[next];
    if (!form) return 1;
    return 1 + kLength[next] + (form == 2 ? 1 : 0);
  }
  return kLength[op];
}

void DisassembleZ80(uint16_t a, char* text) {
  const uint8_t op = At(a);
  if (op == 0xCB) return CbText(At(static_cast<uint16_t>(a + 1)), text);
  if (op == 0xED) return EdText(a, text);
  if (op == 0xDD || op == 0xFD) {
    const char index = op == 0xDD ? 'X' : 'Y';
    if (Z80InstructionLength(a) == 1) {
      std::snprintf(text, kTextSize, "DEFB #%02X", op);
      return;
    }
    if (At(static_cast<uint16_t>(a + 1)) == 0xCB)
      return IndexCbText(index, At(static_cast<uint16_t>(a + 2)),
                         At(static_cast<uint16_t>(a + 3)), text);
    return MainText(a, static_cast<uint16_t>(a + 1), index, text);
  }
  MainText(a, a, 0, text);
}

int DmaInstructionLength(uint16_t) { return 2; }

char* DisassembleDma(uint16_t address, char* text) {
  const uint16_t w = ReadBaseRamWord(static_cast<uint16_t>(address & 0xFFFE));
  Joiner j{text, 0};
  text[0] = 0;
  char part[16];
  if (!(w & 0x7000)) {
    std::snprintf(part, sizeof part, "LOAD #%02X,#%02X", (w >> 8) & 0x0F, w & 0xFF);
    j.Add(part);
  } else {
    if (w & 0x1000) {
      std::snprintf(part, sizeof part, "PAUSE #%04X", w & 0x0FFF);
      j.Add(part);
    }
    if (w & 0x2000) {
      std::snprintf(part, sizeof part, "REPEAT #%04X", w & 0x0FFF);
      j.Add(part);
    }
    if (w & 0x4000) {
      if (!(w & 0x31)) j.Add("NOP");
      if (w & 0x01) j.Add("LOOP");
      if (w & 0x10) j.Add("INT");
      if (w & 0x20) j.Add("STOP");
    }
  }
  return text + j.used + 1;
}
