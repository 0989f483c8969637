// The Z80's own rules: instruction times in microseconds (including the conditional pairs and
// the block instructions while repeating and on the last step), interrupt acceptance in modes
// 0, 1 and 2, the EI delay, HALT, the NMI, the interrupt state bits, R counting and the
// register index.
#include "z80.h"

#include <gtest/gtest.h>

#include <vector>

#include "z80_test_bus.h"

namespace {

using z80test::FlatMachine;
using z80test::InstallFlatMachine;
using z80test::Poke;

// Gives each test a zeroed flat machine and a freshly reset Z80, so a test writes code bytes into
// RAM, loads registers by index, steps the core and compares the returned time, the registers and
// the RAM. The register record is process-wide and InstallFlatMachine hands back one static
// machine, so state would carry over between cases without a new install. Tests that loop over a
// table therefore install again for each row. Reset leaves IFF1 at 0, so interrupts stay out of
// the timing unless a test enables them.
class Z80 : public ::testing::Test {
 protected:
  void SetUp() override { m = InstallFlatMachine(); }
  // The flat bus routines dereference Current() without a check, so the bus and the read pages are
  // detached along with it, and no instruction may run after this until the next install.
  void TearDown() override {
    z80test::Current() = nullptr;
    BusInstall(nullptr);
    BusSetReadPages(nullptr);
  }
  Z80Registers* regs() { return Z80GetRegisterRecord(); }
  FlatMachine* m = nullptr;
};

// One row is one call of Z80ExecuteInstruction with the code at 0100h. In F, 0x0040 is the Z flag,
// so the same JR NZ bytes take 3 microseconds with AF 0x0000 and 2 with 0x0040.
struct TimeCase {
  const char* name;
  std::vector<uint8_t> code;
  uint16_t af, bc;  // F decides the conditions; B/BC counts for DJNZ
  int microseconds;
};

// Conditional instructions appear once for each outcome. DJNZ decrements B before testing it: B=2
// becomes 1 and jumps in 4 microseconds, B=1 becomes 0 and falls through in 3. The lone DD row
// expects 1 because the call ends after the prefix, leaving the 00 behind it for the next call.
TEST_F(Z80, InstructionTimes) {
  const TimeCase cases[] = {
      {"NOP", {0x00}, 0, 0, 1},
      {"LD BC,nn", {0x01, 0x34, 0x12}, 0, 0, 3},
      {"LD (HL),n", {0x36, 0x55}, 0, 0, 2},
      {"INC (HL)", {0x34}, 0, 0, 2},
      {"ADD HL,BC", {0x09}, 0, 0, 3},
      {"JR e", {0x18, 0x00}, 0, 0, 3},
      {"JR NZ taken", {0x20, 0x00}, 0x0000, 0, 3},
      {"JR NZ not taken", {0x20, 0x00}, 0x0040, 0, 2},
      {"DJNZ jumps", {0x10, 0x00}, 0, 0x0200, 4},
      {"DJNZ falls through", {0x10, 0x00}, 0, 0x0100, 3},
      {"CALL NZ taken", {0xC4, 0x00, 0x10}, 0x0000, 0, 5},
      {"CALL NZ not taken", {0xC4, 0x00, 0x10}, 0x0040, 0, 3},
      {"RET Z taken", {0xC8}, 0x0040, 0, 4},
      {"RET Z not taken", {0xC8}, 0x0000, 0, 2},
      {"JP cc", {0xC2, 0x00, 0x10}, 0x0040, 0, 3},
      {"CALL nn", {0xCD, 0x00, 0x10}, 0, 0, 5},
      {"RST 38h", {0xFF}, 0, 0, 4},
      {"PUSH BC", {0xC5}, 0, 0, 4},
      {"POP BC", {0xC1}, 0, 0, 3},
      {"EX (SP),HL", {0xE3}, 0, 0, 6},
      {"OUT (n),A", {0xD3, 0x10}, 0, 0, 3},
      {"LD SP,HL", {0xF9}, 0, 0, 2},
      {"RLC B", {0xCB, 0x00}, 0, 0, 2},
      {"RLC (HL)", {0xCB, 0x06}, 0, 0, 4},
      {"BIT 0,(HL)", {0xCB, 0x46}, 0, 0, 3},
      {"SET 0,(HL)", {0xCB, 0xC6}, 0, 0, 4},
      {"LD IX,nn", {0xDD, 0x21, 0x00, 0x00}, 0, 0, 4},
      {"LD (IX+d),n", {0xDD, 0x36, 0x01, 0x02}, 0, 0, 6},
      {"LD B,(IX+d)", {0xDD, 0x46, 0x01}, 0, 0, 5},
      {"LD (IX+d),B", {0xDD, 0x70, 0x01}, 0, 0, 5},
      {"INC IXH", {0xDD, 0x24}, 0, 0, 2},
      {"EX (SP),IY", {0xFD, 0xE3}, 0, 0, 7},
      {"JP (IX)", {0xDD, 0xE9}, 0, 0, 2},
      {"RLC (IX+d)", {0xDD, 0xCB, 0x01, 0x06}, 0, 0, 7},
      {"BIT 0,(IY+d)", {0xFD, 0xCB, 0x01, 0x46}, 0, 0, 6},
      {"lone DD", {0xDD, 0x00}, 0, 0, 1},
      {"IN B,(C)", {0xED, 0x40}, 0, 0, 4},
      {"SBC HL,BC", {0xED, 0x42}, 0, 0, 4},
      {"LD (nn),BC", {0xED, 0x43, 0x00, 0x40}, 0, 0, 6},
      {"NEG", {0xED, 0x44}, 0, 0, 2},
      {"RETN", {0xED, 0x45}, 0, 0, 4},
      {"IM 1", {0xED, 0x56}, 0, 0, 2},
      {"LD A,I", {0xED, 0x57}, 0, 0, 3},
      {"RLD", {0xED, 0x6F}, 0, 0, 5},
      {"LDI", {0xED, 0xA0}, 0, 0x0002, 5},
      {"CPD", {0xED, 0xA9}, 0, 0x0002, 5},
      {"OUTI", {0xED, 0xA3}, 0, 0x0200, 5},
      {"ED 77", {0xED, 0x77}, 0, 0, 2},
      {"ED 00", {0xED, 0x00}, 0, 0, 2},
  };
  for (const TimeCase& c : cases) {
    // Clears what the previous row left behind, such as the 55h stored at 4000h by LD (HL),n, and
    // sets IX and IY back to 0.
    m = InstallFlatMachine();
    for (size_t k = 0; k < c.code.size(); ++k) m->ram[0x100 + k] = c.code[k];
    Z80SetRegister(Z80_REG_PC, 0x100);
    Z80SetRegister(Z80_REG_SP, 0x8000);
    Z80SetRegister(Z80_REG_AF, c.af);
    Z80SetRegister(Z80_REG_BC, c.bc);
    // HL and SP point well away from 0100h, so rows that write through them cannot overwrite the
    // code under test.
    Z80SetRegister(Z80_REG_HL, 0x4000);
    EXPECT_EQ(Z80ExecuteInstruction(), c.microseconds) << c.name;
  }
}

// Block instructions: the time of each step until the instruction is left.
struct BlockCase {
  const char* name;
  uint8_t opcode;
  uint16_t bc;
  // Goes into the high byte of AF and matters to the compare rows: memory at HL is zero, so 0x77
  // never matches and 0x00 matches on the first byte.
  uint8_t a;
  // One entry per call, the last being the step that moves PC past the instruction. LDIR with BC=3
  // gives 6, 6, 5, cheaper at the end, while CPIR without a match gives 5, 5, 6, dearer at the
  // end.
  std::vector<int> steps;
};

// A repeating block instruction does one iteration per call and leaves PC on its own ED prefix, so
// the steps can be timed separately and an interrupt can come between them.
TEST_F(Z80, BlockInstructionStepTimes) {
  const BlockCase cases[] = {
      {"LDIR BC=3", 0xB0, 3, 0, {6, 6, 5}},
      {"LDIR BC=1", 0xB0, 1, 0, {5}},
      {"LDDR BC=2", 0xB8, 2, 0, {6, 5}},
      {"CPIR no match BC=3", 0xB1, 3, 0x77, {5, 5, 6}},
      {"CPIR match at once", 0xB1, 3, 0x00, {6}},
      {"CPDR BC=2", 0xB9, 2, 0x77, {5, 6}},
      {"INIR B=2", 0xB2, 0x0200, 0, {5, 6}},
      {"INDR B=1", 0xBA, 0x0100, 0, {6}},
      {"OTIR B=3", 0xB3, 0x0300, 0, {5, 5, 6}},
      {"OTDR B=2", 0xBB, 0x0200, 0, {5, 6}},
  };
  for (const BlockCase& c : cases) {
    m = InstallFlatMachine();
    Poke(m, 0x100, {0xED, c.opcode});
    Z80SetRegister(Z80_REG_PC, 0x100);
    Z80SetRegister(Z80_REG_BC, c.bc);
    Z80SetRegister(Z80_REG_HL, 0x4000);
    Z80SetRegister(Z80_REG_DE, 0x5000);
    Z80SetRegister(Z80_REG_AF, c.a << 8);
    // The loop below ends when PC leaves 0100h; the limit of ten steps keeps an instruction that
    // never finishes from hanging the test.
    std::vector<int> got;
    while (Z80GetRegister(Z80_REG_PC) == 0x100 && got.size() < 10) got.push_back(Z80ExecuteInstruction());
    EXPECT_EQ(got, c.steps) << c.name;
    // The step list alone would also accept an exit to a wrong address; PC must be just past the
    // two opcode bytes.
    EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x102) << c.name;
  }
}

// The boundary of the repeat test: BC goes from 1 to 0 in the first iteration, so one call copies
// the byte and finishes with the shorter time of a last step.
TEST_F(Z80, LdirCopiesOneByteWithBcOne) {
  Poke(m, 0x100, {0xED, 0xB0});
  m->ram[0x4000] = 0xAB;
  Z80SetRegister(Z80_REG_PC, 0x100);
  Z80SetRegister(Z80_REG_BC, 1);
  Z80SetRegister(Z80_REG_HL, 0x4000);
  Z80SetRegister(Z80_REG_DE, 0x5000);
  EXPECT_EQ(Z80ExecuteInstruction(), 5);
  EXPECT_EQ(m->ram[0x5000], 0xAB);
  EXPECT_EQ(Z80GetRegister(Z80_REG_BC), 0);
  EXPECT_EQ(Z80GetRegister(Z80_REG_AF) & 0x04, 0);  // P/V: BC is 0
}

TEST_F(Z80, DoubleIndexPrefix) {
  Poke(m, 0x100, {0xDD, 0xDD, 0x21, 0x34, 0x12});
  Z80SetRegister(Z80_REG_PC, 0x100);
  EXPECT_EQ(Z80ExecuteInstruction(), 1);  // the first DD alone
  EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x101);
  // A lone prefix leaves the done bit clear, as EI does, because the instruction it belongs to has
  // not completed yet.
  EXPECT_EQ(regs()->int_state & Z80_INT_DONE, 0u);
  EXPECT_EQ(Z80ExecuteInstruction(), 4);  // DD 21: LD IX,nn
  EXPECT_EQ(Z80GetRegister(Z80_REG_IX), 0x1234);
  // One fetch for the lone DD and two for DD 21; the operand bytes 34h and 12h are not counted.
  EXPECT_EQ(Z80GetRegister(Z80_REG_R), 3);
}

TEST_F(Z80, RCountsOpcodeFetchesAndKeepsBit7) {
  Poke(m, 0x100, {0x00, 0xCB, 0x00, 0xED, 0x44, 0xDD, 0xCB, 0x00, 0x06, 0xDD, 0x21, 0, 0});
  Z80SetRegister(Z80_REG_PC, 0x100);
  // The running totals are NOP 1, CB 00 two more, ED 44 two more, DD CB 00 06 two more and DD 21
  // two more. In the DD CB form the displacement and the final opcode byte add nothing.
  const int want[] = {1, 3, 5, 7, 9};
  for (int w : want) {
    Z80ExecuteInstruction();
    EXPECT_EQ(Z80GetRegister(Z80_REG_R), w);
  }
  m = InstallFlatMachine();
  // All seven counting bits are set, so the next fetch wraps them to 0 while bit 7 stays: 0xFF
  // becomes 0x80, not 0x00.
  Z80SetRegister(Z80_REG_R, 0xFF);
  Z80ExecuteInstruction();  // NOP at 0
  EXPECT_EQ(Z80GetRegister(Z80_REG_R), 0x80);
  // LD R,A and LD A,R keep bit 7 as written.
  Poke(m, 0x001, {0x3E, 0x85, 0xED, 0x4F, 0xED, 0x5F});
  // These three steps are LD A,85h, LD R,A and LD A,R. The write to R replaces the count made by
  // its own fetches, so just the two fetches of LD A,R are added to 85h.
  Z80ExecuteInstruction();
  Z80ExecuteInstruction();
  Z80ExecuteInstruction();
  EXPECT_EQ(Z80GetRegister(Z80_REG_AF) >> 8, 0x87);  // 0x85 and two fetches
}

TEST_F(Z80, RegisterIndex) {
  for (int index = 0; index < Z80_REG_COUNT; ++index) {
    const int value = (index == Z80_REG_IFF1 || index == Z80_REG_IFF2) ? 1
                      : index == Z80_REG_IM                            ? 2
                      : (index == Z80_REG_I || index == Z80_REG_R)     ? 0x5A
                                                                       : 0x1234 + index;
    Z80SetRegister(index, value);
    EXPECT_EQ(Z80GetRegister(index), value) << index;
  }
  // 17 is Z80_REG_COUNT, the first index past the end; an index outside the range on either side
  // reads as 0.
  EXPECT_EQ(Z80GetRegister(17), 0);
  EXPECT_EQ(Z80GetRegister(-1), 0);
  Z80SetRegister(17, 0x55);  // nothing
  Z80SetRegister(Z80_REG_PC, 0x12345);
  EXPECT_EQ(regs()->pc, 0x2345u);  // the whole word is the 16-bit PC
  Z80SetRegister(Z80_REG_AF, 0x1234);
  EXPECT_EQ(regs()->a, 0x12);
  EXPECT_EQ(regs()->f, 0x34);
  Z80SetRegister(Z80_REG_HL, 0xBEEF);
  EXPECT_EQ(regs()->h, 0xBE);
  EXPECT_EQ(regs()->l, 0xEF);
}

TEST_F(Z80, ResetClearsTheControlState) {
  Z80SetRegister(Z80_REG_PC, 0x1234);
  Z80SetRegister(Z80_REG_IM, 2);
  Z80SetRegister(Z80_REG_IFF1, 1);
  Z80SetRegister(Z80_REG_BC, 0x4321);
  Z80RaiseInt();
  // Together with the line and pending bits set by Z80RaiseInt, all four state bits are now set,
  // so the zero expected after the reset covers each of them.
  regs()->int_state |= Z80_INT_HALTED | Z80_INT_DONE;
  Z80Reset();
  EXPECT_EQ(regs()->pc, 0u);
  EXPECT_EQ(regs()->im, 0);
  EXPECT_EQ(regs()->iff1, 0);
  EXPECT_EQ(regs()->int_state, 0u);
  EXPECT_EQ(Z80GetRegister(Z80_REG_BC), 0x4321);  // other registers keep their values
}

// ---- Interrupts --------------------------------------------------------------------------

TEST_F(Z80, EiDelaysAcceptanceByOneInstruction) {
  Poke(m, 0x100, {0xFB, 0x00, 0x00});  // EI; NOP
  Z80SetRegister(Z80_REG_PC, 0x100);
  Z80SetRegister(Z80_REG_SP, 0x8000);
  Z80SetRegister(Z80_REG_IM, 1);
  // The request is asserted before EI runs, so the delay seen below comes from EI itself and not
  // from a late request.
  Z80RaiseInt();
  EXPECT_EQ(Z80ExecuteInstruction(), 1);  // EI: not yet
  EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x101);
  EXPECT_EQ(Z80IsIntPending(), 1);
  // Acceptance happens at the end of the same call and its time is added to the instruction's: 1
  // for the NOP plus 5 for mode 1.
  EXPECT_EQ(Z80ExecuteInstruction(), 1 + 5);  // the NOP, then acceptance
  EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x38);
  EXPECT_EQ(m->ram[0x7FFE] | m->ram[0x7FFF] << 8, 0x102);  // low byte at SP - 2
  EXPECT_EQ(Z80GetRegister(Z80_REG_IFF1), 0);
  EXPECT_EQ(Z80GetRegister(Z80_REG_IFF2), 0);
  EXPECT_EQ(Z80IsIntPending(), 0);  // acceptance releases the line
  EXPECT_EQ(m->acknowledges, 1);
}

// With IFF1 at 0 the request is held, not dropped, across two NOPs. It is taken after the NOP that
// follows EI, hence 1 + 5 in the fourth call.
TEST_F(Z80, RequestWhileDisabledWaitsForEiAndOneInstruction) {
  Poke(m, 0x100, {0x00, 0x00, 0xFB, 0x00, 0x00});
  Z80SetRegister(Z80_REG_PC, 0x100);
  Z80SetRegister(Z80_REG_SP, 0x8000);
  Z80SetRegister(Z80_REG_IM, 1);
  Z80RaiseInt();
  EXPECT_EQ(Z80ExecuteInstruction(), 1);
  EXPECT_EQ(Z80ExecuteInstruction(), 1);
  EXPECT_EQ(Z80IsIntPending(), 1);  // still asserted
  EXPECT_EQ(Z80ExecuteInstruction(), 1);  // EI
  EXPECT_EQ(Z80ExecuteInstruction(), 6);
  EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x38);
  EXPECT_EQ(Z80AcceptInterrupt(), 0);  // IFF1 is 0 now
}

TEST_F(Z80, HaltRepeatsUntilAnInterruptLeavesIt) {
  Poke(m, 0x100, {0x76, 0x00});
  Z80SetRegister(Z80_REG_PC, 0x100);
  Z80SetRegister(Z80_REG_SP, 0x8000);
  Z80SetRegister(Z80_REG_IM, 1);
  Z80SetRegister(Z80_REG_IFF1, 1);
  Z80SetRegister(Z80_REG_IFF2, 1);
  // HALT is executed again on each call, with PC held on it. The done bit is set each time, unlike
  // after EI, so a request can be taken at the end of any repeat.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Z80ExecuteInstruction(), 1);
    EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x100);
    EXPECT_EQ(regs()->int_state & (Z80_INT_HALTED | Z80_INT_DONE), Z80_INT_HALTED | Z80_INT_DONE);
  }
  EXPECT_EQ(Z80GetRegister(Z80_REG_R), 3);
  Z80RaiseInt();
  // The call runs HALT once more for 1 microsecond and then accepts for 5. PC has to move past the
  // HALT before it is pushed, or the handler's return would halt again.
  EXPECT_EQ(Z80ExecuteInstruction(), 1 + 5);
  EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x38);
  EXPECT_EQ(m->ram[0x7FFE] | m->ram[0x7FFF] << 8, 0x101);  // the byte after HALT
  EXPECT_EQ(regs()->int_state & Z80_INT_HALTED, 0u);
}

TEST_F(Z80, Im2TakesTheVectorFromTheTable) {
  Poke(m, 0x100, {0x00});
  // The table entry lies at I * 256 + bus byte, 80h and FEh giving 80FEh, and holds the handler
  // address low byte first: 34h, 12h is 1234h.
  Poke(m, 0x80FE, {0x34, 0x12});
  Z80SetRegister(Z80_REG_PC, 0x100);
  Z80SetRegister(Z80_REG_SP, 0x8000);
  Z80SetRegister(Z80_REG_IM, 2);
  Z80SetRegister(Z80_REG_I, 0x80);
  Z80SetRegister(Z80_REG_IFF1, 1);
  Z80SetBusVector(0xFE);
  Z80RaiseInt();
  EXPECT_EQ(Z80ExecuteInstruction(), 1 + 7);
  EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x1234);
  EXPECT_EQ(m->ram[0x7FFE] | m->ram[0x7FFF] << 8, 0x101);
}

TEST_F(Z80, Im0RunsTheBusByte) {
  // 0xFF (the CPC's idle bus): RST 38h in 4 microseconds.
  Z80SetRegister(Z80_REG_PC, 0x100);
  Z80SetRegister(Z80_REG_SP, 0x8000);
  Z80SetRegister(Z80_REG_IFF1, 1);
  Z80SetBusVector(0xFF);
  Z80RaiseInt();
  // Acceptance is called directly, so the result is the time of the bus opcode with no instruction
  // before it, and the pushed PC is 0100h unchanged. The mode is 0 because the install resets the
  // core.
  EXPECT_EQ(Z80AcceptInterrupt(), 4);
  EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x38);
  EXPECT_EQ(m->ram[0x7FFE] | m->ram[0x7FFF] << 8, 0x100);
  // An even opcode with a 16-bit operand: the byte at PC twice, PC not advanced first.
  m = InstallFlatMachine();
  // The single 12h supplies both halves of the CALL operand, giving 1212h, and the pushed return
  // address is still 1000h.
  Poke(m, 0x1000, {0x12});
  Z80SetRegister(Z80_REG_PC, 0x1000);
  Z80SetRegister(Z80_REG_SP, 0x8000);
  Z80SetRegister(Z80_REG_IFF1, 1);
  Z80SetBusVector(0xC4);  // CALL NZ,nn with Z clear
  Z80RaiseInt();
  EXPECT_EQ(Z80AcceptInterrupt(), 5);
  EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x1212);
  EXPECT_EQ(m->ram[0x7FFE] | m->ram[0x7FFF] << 8, 0x1000);
  // A relative jump adds its offset to PC itself.
  m = InstallFlatMachine();
  Poke(m, 0x1000, {0x10});
  Z80SetRegister(Z80_REG_PC, 0x1000);
  Z80SetRegister(Z80_REG_IFF1, 1);
  Z80SetBusVector(0x18);
  // No request was raised here: the function looks at IFF1 and not at the line, so the caller must
  // check for a pending request. The target is 1000h + 10h, without the two bytes an ordinary JR
  // adds for its own length.
  EXPECT_EQ(Z80AcceptInterrupt(), 3);
  EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x1010);
}

// In a mode other than 0, 1 and 2 the request is acknowledged and IFF1 cleared, but PC stays put
// and no time passes. A result of 0 therefore does not by itself mean that the interrupt was
// refused.
TEST_F(Z80, UnknownInterruptModeOnlyAcknowledges) {
  Z80SetRegister(Z80_REG_PC, 0x100);
  Z80SetRegister(Z80_REG_IFF1, 1);
  Z80SetRegister(Z80_REG_IM, 3);
  Z80RaiseInt();
  EXPECT_EQ(Z80AcceptInterrupt(), 0);
  EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x100);
  EXPECT_EQ(Z80GetRegister(Z80_REG_IFF1), 0);
  EXPECT_EQ(m->acknowledges, 1);
}

TEST_F(Z80, NmiDuringHaltLeavesTheHaltState) {
  // HALT at 0100h; the NMI handler at 0066h enables interrupts and runs NOPs.
  Poke(m, 0x100, {0x76});
  Poke(m, 0x66, {0xFB, 0x00, 0x00, 0x00});
  Z80SetRegister(Z80_REG_PC, 0x100);
  Z80SetRegister(Z80_REG_SP, 0x8000);
  Z80SetRegister(Z80_REG_IM, 1);
  Z80SetRegister(Z80_REG_IFF1, 1);
  Z80SetRegister(Z80_REG_IFF2, 1);
  Z80ExecuteInstruction();
  ASSERT_NE(regs()->int_state & Z80_INT_HALTED, 0u);
  Z80Nmi();
  EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x66);
  // The NMI clears IFF1 and leaves IFF2 alone, which lets RETN restore the earlier enable state
  // from it.
  EXPECT_EQ(Z80GetRegister(Z80_REG_IFF1), 0);
  EXPECT_EQ(Z80GetRegister(Z80_REG_IFF2), 1);
  EXPECT_EQ(m->ram[0x7FFE] | m->ram[0x7FFF] << 8, 0x101);  // returns past the HALT
  EXPECT_EQ(regs()->int_state & Z80_INT_HALTED, 0u);
  // An interrupt accepted inside the handler pushes the handler's own next address.
  Z80ExecuteInstruction();  // EI
  Z80RaiseInt();
  // Runs the NOP at 0067h, then accepts and pushes 0068h at 7FFCh, directly below the 0101h that
  // the NMI left at 7FFEh.
  EXPECT_EQ(Z80ExecuteInstruction(), 1 + 5);
  EXPECT_EQ(m->ram[0x7FFC] | m->ram[0x7FFD] << 8, 0x68);
}

TEST_F(Z80, RetnCopiesIff2AndRetiDoesNot) {
  Poke(m, 0x100, {0xED, 0x45});
  // Two return addresses, low byte first: RETN pops 2000h and RETI then pops 3000h.
  Poke(m, 0x8000, {0x00, 0x20, 0x00, 0x30});
  Z80SetRegister(Z80_REG_PC, 0x100);
  Z80SetRegister(Z80_REG_SP, 0x8000);
  Z80SetRegister(Z80_REG_IFF2, 1);
  Z80ExecuteInstruction();
  EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x2000);
  EXPECT_EQ(Z80GetRegister(Z80_REG_IFF1), 1);
  Poke(m, 0x2000, {0xF3, 0xED, 0x4D});  // DI; RETI
  Z80ExecuteInstruction();
  // DI has cleared both flip-flops, so IFF2 is set again; otherwise a RETI that copied it would
  // leave the same 0 in IFF1 and go unnoticed.
  Z80SetRegister(Z80_REG_IFF2, 1);
  Z80ExecuteInstruction();
  EXPECT_EQ(Z80GetRegister(Z80_REG_PC), 0x3000);
  EXPECT_EQ(Z80GetRegister(Z80_REG_IFF1), 0);
}

// ---- Documented flags where this core follows the manual -----------------------------------

TEST_F(Z80, HalfCarryOfSixteenBitArithmeticAndCompareBlocks) {
  // H reports a carry or borrow across the low twelve bits for the HL forms and the low four bits
  // for the compares. 0FFFh + 1 overflows the twelve bits and sets it; 1001h - 1 needs no borrow.
  // CPI with A=10h and memory 01h computes 0 - 1 in the low nibble and borrows, while 1Fh computes
  // F - 1 and does not.
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
    uint16_t hl, bc, af;
    uint8_t mem;
    uint8_t want_h;
  } cases[] = {
      {"ADD HL carry from bit 11", {0x09}, 0x0FFF, 0x0001, 0x0000, 0, 0x10},
      {"ADD HL no carry", {0x09}, 0x0F00, 0x0001, 0x0000, 0, 0x00},
      {"ADC HL carry from bit 11", {0xED, 0x4A}, 0x0800, 0x0800, 0x0000, 0, 0x10},
      {"SBC HL borrow from bit 12", {0xED, 0x42}, 0x1000, 0x0001, 0x0000, 0, 0x10},
      {"SBC HL no borrow", {0xED, 0x42}, 0x1001, 0x0001, 0x0000, 0, 0x00},
      {"CPI borrow from bit 4", {0xED, 0xA1}, 0x4000, 0x0002, 0x1000, 0x01, 0x10},
      {"CPD no borrow", {0xED, 0xA9}, 0x4000, 0x0002, 0x1F00, 0x01, 0x00},
      {"CPIR borrow", {0xED, 0xB1}, 0x4000, 0x0001, 0x1000, 0x01, 0x10},
  };
  for (const Case& c : cases) {
    m = InstallFlatMachine();
    for (size_t k = 0; k < c.code.size(); ++k) m->ram[0x100 + k] = c.code[k];
    m->ram[0x4000] = c.mem;
    Z80SetRegister(Z80_REG_PC, 0x100);
    Z80SetRegister(Z80_REG_HL, c.hl);
    Z80SetRegister(Z80_REG_BC, c.bc);
    Z80SetRegister(Z80_REG_AF, c.af | 0x10);  // H set before: the instruction decides it
    Z80ExecuteInstruction();
    EXPECT_EQ(Z80GetRegister(Z80_REG_AF) & 0x10, c.want_h) << c.name;
    // Bits 5 and 3 must keep their earlier value, here 0 in every row. The result 0F01h of the
    // second ADD has bit 3 set in its high byte, which must not reach F.
    EXPECT_EQ(Z80GetRegister(Z80_REG_AF) & 0x28, 0x28 & (c.af & 0xFF)) << c.name << ": bits 5, 3";
  }
}

TEST_F(Z80, InputFromPortCKeepsCarry) {
  Poke(m, 0x100, {0xED, 0x78, 0xED, 0x78});  // IN A,(C) twice
  Z80SetRegister(Z80_REG_PC, 0x100);
  Z80SetRegister(Z80_REG_BC, 0x00FE);  // the flat machine answers the high byte: 0
  Z80SetRegister(Z80_REG_AF, 0x0001);
  Z80ExecuteInstruction();
  EXPECT_EQ(Z80GetRegister(Z80_REG_AF) & 0xFF, 0x40 | 0x04 | 0x01);  // Z, even parity, C kept
  // Repeats the input with carry clear; together with the first read this shows that C is
  // preserved rather than forced to one value.
  Z80SetRegister(Z80_REG_AF, 0x0000);
  Z80ExecuteInstruction();
  EXPECT_EQ(Z80GetRegister(Z80_REG_AF) & 0x01, 0);
}

}  // namespace
