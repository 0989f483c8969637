// The machine layer: start-up with and without the machine ROMs, machine types that cannot
// run without their ROMs, RAM configurations with the 64 KB and 256 KB expansions, upper-ROM
// mapping, expansion-ROM loading and names, the RAM-ROM board, the keyboard matrix through
// the PPI and the sound chip, and port decoding.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core.h"
#include "crtc.h"
#include "devices.h"
#include "gatearray.h"
#include "memory.h"
#include "amsdos.h"  // the frontend's header rule, which the core's copy must match
#include "testhost.h"

uint8_t GetPpiLatch(int port);

namespace {

class Machine : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostReset();
    TestHostServeDummyRoms();
    ASSERT_EQ(CoreInit(), 1);
    ASSERT_EQ(GetCpcType(), CPC_TYPE_6128);
  }
  void TearDown() override { CoreShutdown(); }

  // A valid ROM image: type byte, version 1.23, a name table at 0xC006 holding `name`.
  static std::vector<uint8_t> Rom(const std::string &name, size_t size = 0x4000) {
    std::vector<uint8_t> r(size, 0);
    r[0] = 1;
    r[1] = 1;
    r[2] = 2;
    r[3] = 3;
    r[4] = 0x06;
    r[5] = 0xC0;
    for (size_t i = 0; i < name.size(); i++) r[6 + i] = (uint8_t)name[i];
    r[6 + name.size() - 1] |= 0x80;
    return r;
  }
  static std::vector<uint8_t> WithAmsdosHeader(const std::vector<uint8_t> &body) {
    std::vector<uint8_t> f(128 + body.size(), 0);
    f[1] = 'R';
    f[18] = 2;
    unsigned sum = 0;
    for (int i = 0; i <= 66; i++) sum += f[i];
    f[67] = (uint8_t)sum;
    f[68] = (uint8_t)(sum >> 8);
    for (size_t i = 0; i < body.size(); i++) f[128 + i] = body[i];
    return f;
  }
};

TEST(MachineStart, NeedsEveryRequiredRom) {
  TestHostReset();
  EXPECT_EQ(CoreInit(), 0);
  CoreShutdown();
  for (const char *name : {"AMSDOS", "CPC464", "CPC664", "CPC6128"}) {
    TestHostReset();
    TestHostServeDummyRoms();
    TestHostWithholdResource("ROM", name);
    EXPECT_EQ(CoreInit(), 0) << name;
    CoreShutdown();
  }
}

TEST_F(Machine, TypesWithoutTheirRomsAreRefused) {
  // The CPC+ needs its system cartridge and the KC Compact its own ROMs; neither is here, so
  // the machine stays as it was and the caller hears about it.
  for (int t : {CPC_TYPE_464PLUS, CPC_TYPE_6128PLUS, CPC_TYPE_KCC}) {
    EXPECT_EQ(SetCpcType(t), 0) << t;
    EXPECT_EQ(GetCpcType(), CPC_TYPE_6128);
    EXPECT_EQ(GetMachineFamily(), MACHINE_FAMILY_CPC);
    EXPECT_EQ(ReadMemory(0x0000), 0x05);  // the 6128 OS still answers
  }
  EXPECT_EQ(SetCpcType(CPC_TYPE_464), 1);
  EXPECT_EQ(ReadMemory(0x0000), 0x03);
  EXPECT_EQ(SetCpcType(9), 1);  // out of range: the 464
  EXPECT_EQ(GetCpcType(), CPC_TYPE_464);
}

TEST_F(Machine, CrtcTypeByMachine) {
  SetCrtcType(3);
  EXPECT_EQ(GetCrtcType(), 0);
  SetCrtcType(9);
  EXPECT_EQ(GetCrtcType(), 0);
  SetCrtcType(2);
  EXPECT_EQ(GetCrtcType(), 2);
  EXPECT_EQ(GetCrtcState()->chip_type, 2);
}

TEST_F(Machine, RamConfigurations) {
  uint8_t *base = const_cast<uint8_t *>(GetBaseRam());
  base[0xC000] = 0xB3;  // base block 3
  for (int b = 0; b < 32; b++)
    if (uint8_t *bank = GetExpansionBank(b)) bank[0] = (uint8_t)(0x40 + b);
  GateArrayWrite(0x8C);  // ROMs off
  struct Case {
    uint8_t value;
    uint16_t address;
    uint8_t expect;
  } cases[] = {
      {0xC3, 0x4000, 0xB3},       {0xC3, 0xC000, 0x40 + 3}, {0xC2, 0x0000, 0x40 + 0},
      {0xC2, 0xC000, 0x40 + 3},   {0xC4, 0x4000, 0x40 + 0}, {0xC7, 0x4000, 0x40 + 3},
      {0xE4, 0x4000, 0x40 + 16},  {0xEC, 0x4000, 0x40 + 20}, {0xFF, 0x4000, 0x40 + 31},
      {0xD4, 0x4000, 0x40 + 0},   // bits 3-5 select nothing more on the 64 KB expansion
      {0xC0, 0xC000, 0xB3},
  };
  for (const Case &c : cases) {
    GateArrayWrite(c.value);
    EXPECT_EQ(ReadMemory(c.address), c.expect) << std::hex << (int)c.value;
  }
  // Writes follow the same map.
  GateArrayWrite(0xC4);
  WriteMemory(0x4001, 0x99);
  EXPECT_EQ(GetExpansionBank(0)[1], 0x99);
  // Without expansions every configuration shows the base RAM.
  SetRamExpansion(0);
  GateArrayWrite(0xC3);
  EXPECT_EQ(ReadMemory(0xC000), 0xB3);
  EXPECT_EQ(GetExpansionBank(0), nullptr);
}

TEST_F(Machine, UpperRomMap) {
  SelectUpperRom(7);
  EXPECT_EQ(ReadMemory(0xC000), 0x07);  // AMSDOS
  SelectUpperRom(200);
  EXPECT_EQ(ReadMemory(0xC000), 0x05);  // BASIC
  SelectUpperRom(3);
  EXPECT_EQ(ReadMemory(0xC000), 0x05);  // entry 0's image
  TestHostPutFile("seven.rom", Rom("SEVEN"));
  ASSERT_EQ(LoadExpansionRom("seven.rom", 7), 1);
  SelectUpperRom(7);
  EXPECT_EQ(ReadMemory(0xC000), 0x01);
  SetRomSlotActive(7, 0);
  EXPECT_EQ(ReadMemory(0xC000), 0x07);
  // Slot 16 loads but no upper-ROM number maps it.
  TestHostPutFile("x.rom", Rom("X"));
  ASSERT_EQ(LoadExpansionRom("x.rom", 16), 1);
  for (int n = 0; n < 256; n += 15) {
    SelectUpperRom(n);
    EXPECT_NE(ReadMemory(0xC000), 0x01) << n;
  }
  EXPECT_EQ(LoadExpansionRom("x.rom", 17), 0);
  EXPECT_EQ(LoadExpansionRom("x.rom", -1), 0);
}

TEST_F(Machine, ExpansionRomFiles) {
  struct Case {
    const char *what;
    std::vector<uint8_t> bytes;
    int loads;
  } cases[] = {
      {"16 KB", Rom("A"), 1},
      {"16 KB with a header (16512 bytes)", WithAmsdosHeader(Rom("A")), 1},
      {"16385 bytes without a header", Rom("A", 0x4001), 0},
      {"short image", Rom("ABC", 64), 1},
      {"empty", {}, 0},
      {"3 bytes: no name-table word", {1, 0, 0}, 0},
      {"5 bytes: half a name-table word", {1, 0, 0, 0, 0x10}, 0},
      {"6 bytes", {1, 0, 0, 0, 0x10, 0x00}, 1},  // name table below 0xC000: nothing to check
      {"type byte 3", [] { auto r = Rom("A"); r[0] = 3; return r; }(), 0},
      {"name table without terminator", [] {
         std::vector<uint8_t> r(64, 0x41);
         r[0] = 0; r[4] = 0x10; r[5] = 0xC0;
         return r; }(), 0},
  };
  for (const Case &c : cases) {
    TestHostPutFile("rom.bin", c.bytes);
    EXPECT_EQ(LoadExpansionRom("rom.bin", 3), c.loads) << c.what;
    EXPECT_EQ(GetRomSlotImage(3) != nullptr, c.loads == 1) << c.what;
  }
  EXPECT_EQ(LoadExpansionRom("missing.rom", 3), 0);
  EXPECT_EQ(LoadExpansionRom("", 3), 0);

  // A valid header with nothing behind it is not dropped: the 128 bytes are the image.
  TestHostPutFile("rom.bin", WithAmsdosHeader({}));
  ASSERT_EQ(LoadExpansionRom("rom.bin", 3), 1);
  EXPECT_EQ(GetRomSlotImage(3)[1], 'R');
}

// The core keeps its own copy of the AMSDOS header rule; it must answer as the frontend's for
// every buffer, the 128-byte boundary included.
TEST(AmsdosHeader, CoreRuleIsTheFrontendRule) {
  auto sealed = [](std::vector<uint8_t> h) {
    unsigned sum = 0;
    for (int i = 0; i < 67; i++) sum += h[i];
    h[67] = (uint8_t)sum;
    h[68] = (uint8_t)(sum >> 8);
    return h;
  };
  std::vector<uint8_t> named(128, 0);
  memcpy(&named[1], "GAME    BAS", 11);
  std::vector<uint8_t> high(128, 0xFF);  // sum 17085: both checksum bytes matter
  std::vector<uint8_t> text(128, 'A');   // text whose bytes 67-68 happen to hold the sum
  text[67] = (uint8_t)(67 * 'A');
  text[68] = (uint8_t)((67 * 'A') >> 8);
  std::vector<uint8_t> wrong_high = sealed(high);
  wrong_high[68] ^= 1;
  std::vector<uint8_t> tampered = sealed(named);
  tampered[5] ^= 1;
  std::vector<uint8_t> outside = sealed(named);
  outside[100] ^= 1;  // not among the summed bytes
  std::vector<uint8_t> with_body = sealed(named);
  with_body.resize(16512, 0x55);
  struct Case {
    const char *what;
    std::vector<uint8_t> bytes;
    size_t size;
    int valid;
  } cases[] = {
      {"128 zero bytes", std::vector<uint8_t>(128, 0), 128, 1},
      {"127 zero bytes", std::vector<uint8_t>(128, 0), 127, 0},
      {"sealed header of 128 bytes", sealed(named), 128, 1},
      {"sealed header, 127 bytes of it", sealed(named), 127, 0},
      {"sealed header with a body", with_body, with_body.size(), 1},
      {"0xFF bytes sealed", sealed(high), 128, 1},
      {"0xFF bytes, high checksum byte wrong", wrong_high, 128, 0},
      {"text that looks sealed", text, 128, 1},
      {"summed byte changed", tampered, 128, 0},
      {"byte outside the sum changed", outside, 128, 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(AmsdosHeaderValid(c.bytes.data(), (uint32_t)c.size), c.valid) << c.what;
    EXPECT_EQ(amsdos_header_valid(c.bytes.data(), (int)c.size), c.valid) << c.what;
  }
  EXPECT_EQ(AmsdosHeaderValid(nullptr, 128), 0);
}

TEST_F(Machine, RomSlotNames) {
  EXPECT_STREQ(RomSlotName(2), "EMPTY SLOT");
  EXPECT_STREQ(RomSlotName(40), "EMPTY SLOT");
  TestHostPutFile("p.rom", Rom("PROTEXT"));
  ASSERT_EQ(LoadExpansionRom("p.rom", 2), 1);
  EXPECT_STREQ(RomSlotName(2), "PROTEXT [v1.23]");
  // A name that never ends (its table pointer below 0xC000 skips the check) stops at the
  // text's bound, well inside the block.
  std::vector<uint8_t> r(0x4000, 'A');
  r[0] = 0;
  r[1] = 2;
  r[2] = r[3] = 0;
  r[4] = 0xF0;
  r[5] = 0x3F;  // 0x3FF0: 16 bytes before the block's end
  TestHostPutFile("long.rom", r);
  ASSERT_EQ(LoadExpansionRom("long.rom", 4), 1);
  std::string name = RomSlotName(4);
  EXPECT_EQ(name.substr(0, 16), std::string(16, 'A'));
  EXPECT_NE(name.find(" [v2.00]"), std::string::npos) << name;
  EXPECT_LT(name.size(), 96u);
}

TEST_F(Machine, RamRomBoard) {
  SetRamRomOn(1);
  SelectUpperRom(5);
  EXPECT_EQ(ReadMemory(0xC000), 0x00);  // RAM-ROM bank 5, cleared at start
  WriteMemory(0xC000, 0x77);            // without write enable: the RAM below
  EXPECT_EQ(ReadMemory(0xC000), 0x00);
  SetRamRomWriteEnable(1);
  WriteMemory(0xC000, 0x77);
  EXPECT_EQ(ReadMemory(0xC000), 0x77);
  EXPECT_EQ(GetRamRomBank(5)[0], 0x77);
  SetRamRomBank(5, 0);
  EXPECT_EQ(ReadMemory(0xC000), 0x05);
  SetRamRomOn(0);
  SelectUpperRom(6);
  EXPECT_EQ(ReadMemory(0xC000), 0x05);
}

TEST_F(Machine, KeyboardMatrixThroughThePpi) {
  // The firmware's scan: select sound-chip register 14, make port A an input, then read a row.
  auto scan = [](int row) {
    IoWrite(0xF782, 0x82);
    IoWrite(0xF400, 14);
    IoWrite(0xF600, 0xC0);
    IoWrite(0xF600, 0x00);
    IoWrite(0xF782, 0x92);
    IoWrite(0xF600, (uint8_t)(0x40 | row));
    uint8_t v = IoRead(0xF400);
    IoWrite(0xF782, 0x82);
    return v;
  };
  EXPECT_EQ(scan(0), 0xFF);
  CpcKeyDown(0);   // row 0 bit 0
  CpcKeyDown(66);  // row 8 bit 2
  CpcKeyDown(79);  // row 9 bit 7
  EXPECT_EQ(scan(0), 0xFE);
  EXPECT_EQ(scan(8), 0xFB);
  EXPECT_EQ(scan(9), 0x7F);
  EXPECT_EQ(scan(12), 0xFF);
  for (int k : {80, 81, 127, 128, 255, 1000, -1}) CpcKeyDown(k);  // not keys: nothing happens
  for (int r = 10; r < 16; r++) EXPECT_EQ(ReadKeyboardRow(r), 0xFF) << r;
  CpcKeyUp(0);
  EXPECT_EQ(scan(0), 0xFF);
  ReleaseAllKeys();
  EXPECT_EQ(scan(8), 0xFF);
}

TEST_F(Machine, PpiControlWord) {
  IoWrite(0xF400, 0x12);
  IoWrite(0xF600, 0x34);
  IoWrite(0xF782, 0x82);
  EXPECT_EQ(GetPpiLatch(0), 0);
  EXPECT_EQ(GetPpiLatch(1), 0);
  EXPECT_EQ(GetPpiLatch(2), 0);
  IoWrite(0xF400, 0x5A);
  EXPECT_EQ(IoRead(0xF400), 0x5A);            // port A output reads its latch
  EXPECT_EQ(IoRead(0xF500) & 0x1E, 0x1E);     // port B input: the constant bits
  IoWrite(0xF600, 0x0F);
  EXPECT_EQ(IoRead(0xF600), 0x0F);
  IoWrite(0xF700, 0x07);                      // bit set/reset: port C bit 3
  EXPECT_EQ(GetPpiLatch(2), 0x0F);
  IoWrite(0xF700, 0x06);
  EXPECT_EQ(GetPpiLatch(2), 0x07);
  EXPECT_EQ(GetPpiKeyboardRow(), 7);
}

TEST_F(Machine, PortDecoding) {
  CrtcSelectRegister(1);
  SelectUpperRom(0);
  // 0x7Fxx reaches the gate array only.
  IoWrite(0x7F89, 0x05);
  EXPECT_EQ(GetSelectedPen(), 5);
  EXPECT_EQ(CrtcGetSelectedRegister(), 1);
  EXPECT_EQ(GetSelectedUpperRom(), 0);
  // 0x0000 reaches the CRTC select, the ROM select, the printer, the PPI and the floppy, but
  // not the gate array (A14 is 0).
  IoWrite(0x0000, 0x06);
  EXPECT_EQ(CrtcGetSelectedRegister(), 6);
  EXPECT_EQ(GetSelectedUpperRom(), 6);
  EXPECT_EQ(GetPpiLatch(0), 0x06);
  EXPECT_EQ(GetSelectedPen(), 5);
  // The usual ports.
  IoWrite(0xBC00, 12);
  IoWrite(0xBD00, 0x2C);
  EXPECT_EQ(CrtcGetRegister(12), 0x2C);
  IoWrite(0xDF00, 7);
  EXPECT_EQ(GetSelectedUpperRom(), 7);
  IoWrite(0x7F00, 0xC4);
  EXPECT_EQ(GetRamConfiguration(), 0xC4);
  EXPECT_EQ(IoRead(0xBE00), 0xFF);  // type 0 status
  EXPECT_EQ(IoRead(0xBF00), 0x2C);  // R12
  EXPECT_EQ(IoRead(0x7F00), 0xFF);  // the gate array cannot be read
  EXPECT_EQ(IoRead(0xFB7E), 0x80);  // floppy main status: ready
  // The port mouse.
  SetPortMouseInput(5, 3, 1, 0);
  EXPECT_EQ(IoRead(0xFBEE), 5);
  EXPECT_EQ(IoRead(0xFBEF), (uint8_t)-3);
  EXPECT_EQ(IoRead(0xFAEF), 0xFE);
}

TEST_F(Machine, JoystickPortDevices) {
  CpcKeyDown(72);  // joystick up: row 9 bit 0
  EXPECT_EQ(ReadKeyboardRow(9), 0xFE);
  SetJoystickPortDevice(JOYPORT_AMX_MOUSE);
  SetAmxMouseInput(-2, 0, 1, 0);
  EXPECT_EQ(ReadKeyboardRow(9) & 0x1F, (uint8_t)(~(4 | 0x10)) & 0x1F);
  SetJoystickPortDevice(JOYPORT_SPANISH_GUN);
  EXPECT_EQ(ReadKeyboardRow(9), 0xFF);
  SetJoystickPortDevice(9);
  EXPECT_EQ(GetJoystickPortDevice(), JOYPORT_JOYSTICK);
}

}  // namespace
