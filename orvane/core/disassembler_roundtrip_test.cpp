// The Z80 disassembler against independent tools, over every opcode: each form (unprefixed,
// CB, ED, DD and FD with every second byte, DD CB and FD CB with every last byte), with three
// sets of operand bytes (small positive, most negative and most positive displacements and
// relative jumps), is placed in its own 8-byte slot of a 64 KB RAM and listed; pasmo assembles
// the listing back, and each line must give the slot's bytes (or, where pasmo picks another
// encoding of the same text, bytes that list as the same text), with the listed length.  Forms
// that pasmo cannot write are checked against rules of their own.  libz80ex's disassembler
// must give the same length for every form, apart from two explained differences.
// Native build only (pasmo runs here; libz80ex is linked into this test alone).
#include <gtest/gtest.h>

#include <z80ex/z80ex_dasm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core.h"
#include "disassembler.h"
#include "memory.h"
#include "testhost.h"

namespace {

struct Form {
  uint16_t at;
  std::vector<uint8_t> bytes;  // the slot's bytes as laid out (8)
  int length;
  std::string text;
};

const uint8_t kOperands[3][3] = {{0x05, 0x34, 0x12}, {0x80, 0xFE, 0xC0}, {0x7F, 0xFF, 0xFF}};

std::string Text(uint16_t at) {
  char buffer[Z80_TEXT_MAX + 1];
  DisassembleZ80(at, buffer);
  return buffer;
}

void Put(uint16_t at, const std::vector<uint8_t>& bytes) {
  for (size_t k = 0; k < bytes.size(); k++) WriteMemory(static_cast<uint16_t>(at + k), bytes[k]);
}

// Every form, laid out from #0200 in slots of 8 bytes.
std::vector<Form> LayOut() {
  std::vector<std::vector<uint8_t>> heads;
  for (int op = 0; op < 256; op++)
    if (op != 0xCB && op != 0xDD && op != 0xED && op != 0xFD) heads.push_back({uint8_t(op)});
  for (int prefix : {0xCB, 0xED, 0xDD, 0xFD})
    for (int op = 0; op < 256; op++)
      if (!((prefix == 0xDD || prefix == 0xFD) && op == 0xCB))
        heads.push_back({uint8_t(prefix), uint8_t(op)});
  std::vector<Form> forms;
  uint16_t at = 0x0200;
  for (const auto& ops : kOperands) {
    for (const auto& head : heads) {
      std::vector<uint8_t> b = head;
      b.insert(b.end(), ops, ops + 3);
      b.resize(8, 0x00);
      forms.push_back({at, b, 0, ""});
      at = static_cast<uint16_t>(at + 8);
    }
    for (int prefix : {0xDD, 0xFD})
      for (int op = 0; op < 256; op++) {
        std::vector<uint8_t> b = {uint8_t(prefix), 0xCB, ops[0], uint8_t(op)};
        b.resize(8, 0x00);
        forms.push_back({at, b, 0, ""});
        at = static_cast<uint16_t>(at + 8);
      }
  }
  for (Form& f : forms) {
    Put(f.at, f.bytes);
    f.length = Z80InstructionLength(f.at);
    f.text = Text(f.at);
  }
  return forms;
}

bool StartsWith(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

// DD CB and FD CB forms that also load a register: "LD B,RLC (IX+#05)".
bool IsRegisterCopy(const std::string& t) {
  return StartsWith(t, "LD ") && t.size() > 9 && t[4] == ',' &&
         (t.find(" (I") != std::string::npos || t.compare(5, 4, "RES ") == 0 ||
          t.compare(5, 4, "SET ") == 0);
}

// Texts that pasmo has no spelling for.
bool PasmoCannotWrite(const std::string& t) {
  return IsRegisterCopy(t) || t == "OUT (C),0" || t == "IN X,(C)" || t == "IM ?" ||
         t == "ED NOP" || StartsWith(t, "DEFB");
}

void ReplaceAll(std::string* s, const std::string& from, const std::string& to) {
  for (size_t at = s->find(from); at != std::string::npos; at = s->find(from, at + to.size()))
    s->replace(at, from.size(), to);
}

// This disassembler's spelling in pasmo's words.
std::string ForPasmo(std::string t) {
  static const char* const kHalves[][2] = {
      {"HIX", "IXH"}, {"LIX", "IXL"}, {"HIY", "IYH"}, {"LIY", "IYL"}};
  for (const auto& h : kHalves) ReplaceAll(&t, h[0], h[1]);
  if (t == "EX AF, AF") return "EX AF,AF'";
  if (StartsWith(t, "OUT #")) return "OUT (" + t.substr(4, 3) + ")" + t.substr(7);  // OUT (#nn),A
  if (StartsWith(t, "IN A,#")) return "IN A,(" + t.substr(5) + ")";
  // SUB, AND, XOR, OR and CP take no "A,"; the index forms of ADD, ADC and SBC need one.
  for (const char* m : {"SUB A,", "AND A,", "XOR A,", "OR A,", "CP A,"})
    if (StartsWith(t, m)) return t.substr(0, std::strlen(m) - 3) + " " + t.substr(std::strlen(m));
  for (const char* m : {"ADD ", "ADC ", "SBC "})
    if (StartsWith(t, m) && t.find(',') == std::string::npos) return std::string(m) + "A," + t.substr(4);
  return t;
}

std::string Hex(const std::vector<uint8_t>& b) {
  std::string s;
  char x[4];
  for (uint8_t v : b) {
    std::snprintf(x, sizeof x, "%02X ", v);
    s += x;
  }
  return s;
}

class DisassemblerRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostReset();
    TestHostServeDummyRoms();
    ASSERT_EQ(CoreInit(), 1);
    IoWrite(0x7F00, 0x8C);  // both ROMs off: all 64 KB is RAM
  }
  void TearDown() override { CoreShutdown(); }
};

// Whether the unprefixed opcode has an index form, judged from its own text: an operand H, L,
// HL or (HL) (EX DE,HL excepted, which the prefix leaves alone).
bool HasIndexForm(uint8_t op) {
  Put(0x0100, {op, 0, 0, 0});
  const std::string t = Text(0x0100);
  if (op == 0xEB) return false;
  const size_t space = t.find(' ');
  if (space == std::string::npos) return false;
  std::stringstream operands(t.substr(space + 1));
  for (std::string o; std::getline(operands, o, ',');)
    if (o == "H" || o == "L" || o == "HL" || o == "(HL)") return true;
  return false;
}

TEST_F(DisassemblerRoundTrip, PasmoAssemblesTheListingBack) {
  const char* pasmo = ORVANE_PASMO;
  if (!*pasmo) GTEST_SKIP() << "pasmo is not installed";
  const std::vector<Form> forms = LayOut();

  std::ofstream asm_file("disasm_roundtrip.asm");
  std::vector<size_t> listed;
  for (size_t i = 0; i < forms.size(); i++) {
    if (PasmoCannotWrite(forms[i].text)) continue;
    char org[16];
    std::snprintf(org, sizeof org, "#%04X", forms[i].at);
    asm_file << " ORG " << org << "\nL" << i << ": " << ForPasmo(forms[i].text) << "\nE" << i
             << ":\n";
    listed.push_back(i);
  }
  asm_file.close();
  ASSERT_GT(listed.size(), 2500u);
  const std::string command = std::string(pasmo) +
                              " --bin disasm_roundtrip.asm disasm_roundtrip.bin "
                              "disasm_roundtrip.sym > disasm_roundtrip.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "see disasm_roundtrip.log";

  std::map<std::string, int> symbols;
  std::ifstream sym("disasm_roundtrip.sym");
  for (std::string name, equ, value; sym >> name >> equ >> value;)
    symbols[name] = static_cast<int>(std::strtol(value.c_str(), nullptr, 16));
  std::ifstream bin("disasm_roundtrip.bin", std::ios::binary);
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(bin)),
                                   std::istreambuf_iterator<char>());
  const int base = forms[listed[0]].at;

  std::set<std::string> other_encodings;
  for (size_t i : listed) {
    const Form& f = forms[i];
    SCOPED_TRACE(Hex(f.bytes) + f.text);
    const int start = symbols["L" + std::to_string(i)];
    const int end = symbols["E" + std::to_string(i)];
    ASSERT_EQ(start, f.at);
    ASSERT_GT(end, start);
    ASSERT_LE(static_cast<size_t>(end - base), image.size());
    const std::vector<uint8_t> got(image.begin() + (start - base), image.begin() + (end - base));
    const std::vector<uint8_t> want(f.bytes.begin(), f.bytes.begin() + f.length);
    if (got == want) continue;
    // Another encoding of the same text: only ED forms and the BIT copies of DD CB / FD CB.
    const bool ed = f.bytes[0] == 0xED;
    const bool bit_copy = f.bytes[1] == 0xCB && (f.bytes[3] & 0xC0) == 0x40;
    EXPECT_TRUE(ed || bit_copy) << "pasmo gave " << Hex(got);
    Put(f.at, got);
    EXPECT_EQ(Z80InstructionLength(f.at), static_cast<int>(got.size()));
    EXPECT_EQ(Text(f.at), f.text) << "pasmo gave " << Hex(got);
    Put(f.at, f.bytes);
    other_encodings.insert(Hex(std::vector<uint8_t>(f.bytes.begin(), f.bytes.begin() + 2)));
  }
  // The ED copies (LD (nn),HL and LD HL,(nn), NEG, RETN, RETI, IM), and nothing unexpected.
  for (const char* e : {"ED 63 ", "ED 6B ", "ED 4C ", "ED 7C ", "ED 55 ", "ED 5D ", "ED 66 ",
                        "ED 76 ", "ED 7E "})
    EXPECT_EQ(other_encodings.count(e), 1u) << e;
}

// The forms pasmo cannot write, by the rules that make them.
TEST_F(DisassemblerRoundTrip, FormsWithoutAnAssemblerSpelling) {
  const std::vector<Form> forms = LayOut();
  std::set<int> defb_ed, register_copies;
  for (const Form& f : forms) {
    SCOPED_TRACE(Hex(f.bytes) + f.text);
    const uint8_t p = f.bytes[0], op = f.bytes[1];
    if (p == 0xED) {
      if (StartsWith(f.text, "DEFB")) {
        char want[16];
        std::snprintf(want, sizeof want, "DEFB #ED,#%02X", op);
        EXPECT_EQ(f.text, want);
        EXPECT_EQ(f.length, 2);
        defb_ed.insert(op);
      }
      if (op == 0x70) {
        EXPECT_EQ(f.text, "IN X,(C)");
      }
      if (op == 0x71) {
        EXPECT_EQ(f.text, "OUT (C),0");
      }
      if (op == 0x4E || op == 0x6E) {
        EXPECT_EQ(f.text, "IM ?");
      }
      if (op == 0x77 || op == 0x7F) {
        EXPECT_EQ(f.text, "ED NOP");
      }
    }
    if ((p == 0xDD || p == 0xFD) && op != 0xCB) {
      // A prefix before an opcode without an index form (or before a prefix) stands alone.
      const bool alone = op == 0xDD || op == 0xED || op == 0xFD || !HasIndexForm(op);
      Put(f.at, f.bytes);
      EXPECT_EQ(f.length == 1, alone);
      if (alone) {
        EXPECT_EQ(f.text, p == 0xDD ? "DEFB #DD" : "DEFB #FD");
      }
    }
    if ((p == 0xDD || p == 0xFD) && op == 0xCB) {
      const uint8_t last = f.bytes[3];
      EXPECT_EQ(f.length, 4);
      if ((last & 7) != 6 && (last & 0xC0) != 0x40) {
        // The register copy is "LD r," before the text of the same operation on memory alone.
        static const char* const kRegs[8] = {"B", "C", "D", "E", "H", "L", "", "A"};
        std::vector<uint8_t> plain = f.bytes;
        plain[3] = static_cast<uint8_t>((last & 0xF8) | 6);
        Put(f.at, plain);
        const std::string memory_form = Text(f.at);
        Put(f.at, f.bytes);
        EXPECT_EQ(f.text, std::string("LD ") + kRegs[last & 7] + "," + memory_form);
        register_copies.insert(last);
      }
    }
  }
  // Unused ED codes: everything outside 40-7F and the sixteen block instructions.
  std::set<int> unused;
  for (int op = 0; op < 256; op++)
    if (op < 0x40 || (op >= 0x80 && op < 0xA0) || op > 0xBB || (op >= 0xA0 && (op & 7) >= 4))
      unused.insert(op);
  EXPECT_EQ(defb_ed, unused);
  EXPECT_EQ(register_copies.size(), 3u * 8u * 7u);  // rotations, RES and SET; 7 registers
}

Z80EX_BYTE ReadForReference(Z80EX_WORD address, void*) { return ReadMemory(address); }

// libz80ex's disassembler counts a prefix before an opcode without an index form together with
// that opcode (the Z80 runs such a prefix as a step of its own, which is how this one lists it),
// and counts DD CB d op as five bytes; every other length agrees.
TEST_F(DisassemblerRoundTrip, LengthsAgreeWithLibz80ex) {
  const std::vector<Form> forms = LayOut();
  int prefix_alone = 0, index_cb = 0;
  for (const Form& f : forms) {
    SCOPED_TRACE(Hex(f.bytes) + f.text);
    char text[64];
    int t1 = 0, t2 = 0;
    const int theirs = z80ex_dasm(text, sizeof text, 0, &t1, &t2, ReadForReference, f.at, nullptr);
    if (theirs == f.length) continue;
    const bool index = f.bytes[0] == 0xDD || f.bytes[0] == 0xFD;
    if (index && f.bytes[1] == 0xCB) {
      EXPECT_EQ(theirs, 5);
      index_cb++;
    } else {
      ASSERT_TRUE(index && f.length == 1) << "libz80ex: " << theirs << " " << text;
      EXPECT_EQ(theirs, 1 + Z80InstructionLength(static_cast<uint16_t>(f.at + 1))) << text;
      prefix_alone++;
    }
  }
  EXPECT_GT(prefix_alone, 0);
  EXPECT_EQ(index_cb, 3 * 2 * 256);
}

}  // namespace
