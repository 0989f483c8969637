// The Multiface (an assembled 8 KB ROM whose stop routine at 0x66 copies its shadow locations
// into main RAM, interrupting an assembled program) and the KC Compact's counter chip (on a KC
// Compact running an assembled OS).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "asic_test_util.h"
#include "cartridge.h"
#include "core.h"
#include "crtc.h"
#include "gatearray.h"
#include "kc_cio.h"
#include "memory.h"
#include "multiface.h"
#include "renderer.h"
#include "testhost.h"
#include "z80.h"

namespace {

class Multiface : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostReset();
    TestHostServeDummyRoms();
    ASSERT_EQ(CoreInit(), 1);
    ASSERT_EQ(SetupWindowedRenderer(), 1);
    ram = const_cast<uint8_t *>(GetBaseRam());
  }
  void TearDown() override { CoreShutdown(); }
  // The interrupted program at 0x1000 with the lower ROM off, run for a frame.
  void RunProgram() {
    std::vector<uint8_t> prog;
    ASSERT_TRUE(asic_test::ReadProgram("mfprog", &prog));
    memcpy(ram + 0x1000, prog.data(), prog.size());
    ram[0x38] = 0xFB;  // EI
    ram[0x39] = 0xC9;  // RET
    IoWrite(0x7F00, 0x8C);
    Z80SetRegister(Z80_REG_PC, 0x1000);
    asic_test::Run(1);
    ASSERT_EQ(ram[0x9500], 1);
    ASSERT_EQ(Z80GetRegister(Z80_REG_IFF1), 1);
  }
  uint8_t *ram = nullptr;
};

struct AtNmi {
  int count;
  int iff1;
};

void NmiHook(Z80Registers *regs, void *user) {
  AtNmi *at = static_cast<AtNmi *>(user);
  if ((regs->pc & 0xFFFF) == 0x0066) {
    at->count++;
    at->iff1 = regs->iff1;
  }
}

TEST_F(Multiface, StopButtonRunsTheRomWithTheShadowCopies) {
  std::vector<uint8_t> rom;
  ASSERT_TRUE(asic_test::ReadProgram("mfrom", &rom));
  TestHostPutFile("mf.rom", rom);
  ASSERT_EQ(MultifaceLoadRom(0, "mf.rom"), 1);
  SetMultifaceEnabled(1);
  EXPECT_TRUE(GetMultifaceFlags() & MULTIFACE_ACTIVE);
  RunProgram();
  AtNmi at = {0, -1};
  InstructionHook *hook = AddInstructionHook(NmiHook, &at);
  MultifaceStop();
  // Straight after the stop the gate array holds 0x89 (lower ROM on), so the overlay shows
  // although the program had switched the lower ROM off.
  EXPECT_EQ(GetModeRomValue(), 0x89);
  EXPECT_EQ(ReadMemory(0x0066), rom[0x66]);
  asic_test::Run(1);
  RemoveInstructionHook(&hook);
  EXPECT_EQ(at.count, 1);
  EXPECT_EQ(at.iff1, 0);
  ASSERT_EQ(ram[0x9600], 1);
  const struct {
    uint16_t shadow;
    uint8_t value;
    const char *what;
  } copies[] = {
      {0x3FD0, 0x54, "border ink"},       {0x3FCF, 0x10, "pen select"},
      {0x3CFF, 0x0C, "CRTC select"},      {0x3DBC, 0x30, "CRTC register 12"},
      {0x3AAC, 0x05, "upper ROM"},        {0x37FF, 0x82, "PPI control"},
      {0x3FFF, 0xC0, "RAM configuration"}, {0x3FEF, 0x8D, "the program's mode/ROM"},
  };
  for (const auto &c : copies) EXPECT_EQ(ram[0x9700 + c.shadow - 0x3700], c.value) << c.what;
  // A second press while it runs does nothing; a reset pages it out and ends the run.
  MultifaceStop();
  EXPECT_TRUE(GetMultifaceFlags() & MULTIFACE_RUNNING);
  ResetMachine();
  EXPECT_FALSE(GetMultifaceFlags() & (MULTIFACE_RUNNING | MULTIFACE_PAGED));
  EXPECT_EQ(ReadMemory(0x0066), 0x05);  // the 6128's OS again
  EXPECT_TRUE(IsMultifaceEnabled());
  EXPECT_TRUE(IsMultifaceRomLoaded(0));
}

TEST_F(Multiface, PagingByPortAndTheLowerRomEnable) {
  // Enabled without a ROM: not active, and OUT &FEE8 pages nothing in.
  SetMultifaceEnabled(1);
  EXPECT_FALSE(GetMultifaceFlags() & MULTIFACE_ACTIVE);
  IoWrite(0xFEE8, 0);
  EXPECT_FALSE(GetMultifaceFlags() & MULTIFACE_PAGED);
  EXPECT_EQ(ReadMemory(0x0000), 0x05);
  MultifaceStop();
  EXPECT_FALSE(GetMultifaceFlags() & MULTIFACE_RUNNING);
  // A ROM file of 3 bytes: its bytes, then 0xFF to the end of the 8 KB.
  TestHostPutFile("short.rom", std::vector<uint8_t>{0x11, 0x22, 0x33});
  ASSERT_EQ(MultifaceLoadRom(0, "short.rom"), 1);
  EXPECT_TRUE(GetMultifaceFlags() & MULTIFACE_ACTIVE);
  IoWrite(0xFEE8, 0);
  EXPECT_TRUE(GetMultifaceFlags() & MULTIFACE_PAGED);
  EXPECT_EQ(ReadMemory(0x0000), 0x11);
  EXPECT_EQ(ReadMemory(0x0002), 0x33);
  EXPECT_EQ(ReadMemory(0x0003), 0xFF);
  EXPECT_EQ(ReadMemory(0x1FFF), 0xFF);
  WriteMemory(0x2345, 0x77);  // its RAM
  EXPECT_EQ(ReadMemory(0x2345), 0x77);
  EXPECT_EQ(ram[0x2345], 0x00);
  // The mode/ROM value 0x8C (lower ROM off, shadowed too) hides it.
  IoWrite(0x7F00, 0x8C);
  EXPECT_EQ(MultifaceGetRam()[0x3FEF - 0x2000], 0x8C);
  EXPECT_EQ(ReadMemory(0x0000), ram[0x0000]);
  EXPECT_EQ(ReadMemory(0x2345), 0x00);
  IoWrite(0x7F00, 0x88);
  EXPECT_EQ(ReadMemory(0x2345), 0x77);
  IoWrite(0xFEEA, 0);
  EXPECT_EQ(ReadMemory(0x0000), 0x05);
  // The CPC+ version's ROM is not loaded: the 6128's is.
  EXPECT_FALSE(IsMultifaceRomLoaded(1));
  EXPECT_EQ(MultifaceLoadRom(1, "missing.rom"), 0);
  EXPECT_FALSE(IsMultifaceRomLoaded(1));
  // A CPC+ selects the CPC+ version at its reset: without that ROM the Multiface rests.
  TestHostPutFile("plus.cpr", asic_test::TaggedCartridge({0, 1, 2, 3}));
  ASSERT_EQ(CartridgeLoad("plus.cpr"), 1);
  EXPECT_FALSE(GetMultifaceFlags() & MULTIFACE_ACTIVE);
  IoWrite(0xFEE8, 0);
  EXPECT_EQ(ReadMemory(0x0000), 0xC0);
  TestHostPutFile("plus.rom", std::vector<uint8_t>{0x44});
  ASSERT_EQ(MultifaceLoadRom(1, "plus.rom"), 1);
  EXPECT_TRUE(GetMultifaceFlags() & MULTIFACE_ACTIVE);
  IoWrite(0xFEE8, 0);
  EXPECT_EQ(ReadMemory(0x0000), 0x44);
}

class KcCompact : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostReset();
    TestHostServeDummyRoms();
    std::vector<uint8_t> os;
    ASSERT_TRUE(asic_test::ReadProgram("kcos", &os));
    TestHostAddResource("ROM", "KCC", os);
    ASSERT_EQ(CoreInit(), 1);
    ASSERT_EQ(SetCpcType(CPC_TYPE_KCC), 1);
    asic_test::Run(1);
  }
  void TearDown() override { CoreShutdown(); }
  // Control port of the counter chip: A12 low, A9-A8 = 2 (group 3), A15 high (no gate array).
  static void Control(uint8_t v) { IoWrite(0xEE00, v); }
  static void SetRegister(int r, uint8_t v) {
    Control((uint8_t)r);
    Control(v);
  }
};

TEST_F(KcCompact, ControlPortStates) {
  EXPECT_EQ(GetMachineFamily(), MACHINE_FAMILY_KCC);
  EXPECT_EQ(IoRead(0xEE00), 1);  // state 0 reads 1
  for (uint8_t v : {0x01, 0x00, 0x1E, 0x84}) Control(v);
  EXPECT_EQ(GetKcCioState(), 1);
  EXPECT_EQ(GetKcCioRegister(0x1E), 0x84);
  Control(0x1E);
  EXPECT_EQ(IoRead(0xEE00), 0x84);
  EXPECT_EQ(GetKcCioState(), 1);
  // Register 0 with bit 0: back to state 0, every register cleared.
  SetRegister(0, 0x01);
  EXPECT_EQ(GetKcCioState(), 0);
  EXPECT_EQ(GetKcCioRegister(0x1E), 0);
  // Port A keeps its data (group 2 is A9-A8 = 3).
  IoWrite(0xEF00, 0x5A);
  EXPECT_EQ(IoRead(0xEF00), 0x5A);
}

TEST_F(KcCompact, CounterThreeInterruptsUntilAcknowledged) {
  Control(0x00);
  SetRegister(0x1E, 0x80);  // continuous, pulse output, no trigger
  SetRegister(0x1A, 0x00);  // time constant 10
  SetRegister(0x1B, 10);
  SetRegister(0x14, 0x00);  // count 5
  SetRegister(0x15, 5);
  std::vector<int> raised;
  int line = 0;
  while (line < 30) {
    // Keep the gate array's own interrupt away (counter reset, INT released).
    IoWrite(0x7F00, 0x9C);
    const bool before = (GetCrtcState()->flags & CRTC_HSYNC) != 0;
    CrtcClock(1);
    if (!before || (GetCrtcState()->flags & CRTC_HSYNC)) continue;
    line++;
    if (Z80IsIntPending()) raised.push_back(line);
    if (line == 8) AcknowledgeInterrupt();
  }
  // Line 5, then every line to the acknowledge after line 8; reloaded at 5, again at 15.
  EXPECT_EQ(raised, (std::vector<int>{5, 6, 7, 8, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                      26, 27, 28, 29, 30}));
  EXPECT_TRUE(IsKcInterruptLatched());
}

}  // namespace
