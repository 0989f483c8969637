// The CPC+ ASIC and cartridges: the unlock detector fed through the CRTC select port, the
// register page's write effects, RMR2, the palette, the cartridge's page map and mirroring,
// malformed cartridges, the system cartridge, and an assembled cartridge (testprogs/asicprog)
// that boots a 6128+ and sets the ASIC up with its own OUTs and register writes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "asic.h"
#include "asic_test_util.h"
#include "bmp.h"
#include "cartridge.h"
#include "core.h"
#include "core_fixture.h"
#include "crtc.h"
#include "devices.h"
#include "gatearray.h"
#include "memory.h"
#include "renderer.h"
#include "snapshot.h"
#include "testhost.h"
#include "z80.h"

namespace {

using asic_test::Cartridge;
using asic_test::TaggedCartridge;

class Asic : public RenderingCoreOnDummyRoms {
 protected:
  // A cartridge of pages tagged 0xC0 + n, loaded from a file.
  void LoadTagged(const std::vector<int> &pages) {
    TestHostPutFile("tagged.cpr", TaggedCartridge(pages));
    ASSERT_EQ(CartridgeLoad("tagged.cpr"), 1);
  }
  static void Select(const std::vector<uint8_t> &values) {
    for (uint8_t v : values) IoWrite(0xBC00, v);
  }
  static std::vector<uint8_t> FullSequence(uint8_t last) {
    std::vector<uint8_t> v = {0x11, 0x00, 0xFF, 0x77, 0xB3, 0x51, 0xA8, 0xD4, 0x62,
                              0x39, 0x9C, 0x46, 0x2B, 0x15, 0x8A, 0xCD};
    v.push_back(last);
    return v;
  }
  static void Unlock() { Select(FullSequence(0xEE)); }
};

TEST_F(Asic, UnlockSequencesOnTheCrtcSelectPort) {
  LoadTagged({0, 1, 2, 3});
  std::vector<uint8_t> broken = FullSequence(0xEE);
  broken[8] = 0x63;  // the seventh sequence byte wrong
  std::vector<uint8_t> no_lead = FullSequence(0xEE);
  no_lead.erase(no_lead.begin());  // 0 first: the detector never leaves its start state
  std::vector<uint8_t> zeros = FullSequence(0xEE);
  zeros.insert(zeros.begin() + 1, {0, 0, 0});  // zeros before 0xFF are waited through
  std::vector<uint8_t> twice = FullSequence(0xEE);
  const std::vector<uint8_t> relock = FullSequence(0xA5);
  twice.insert(twice.end(), relock.begin(), relock.end());
  const struct {
    const char *name;
    std::vector<uint8_t> values;
    int unlocked;
  } cases[] = {
      {"full sequence", FullSequence(0xEE), 1},
      {"another last value", FullSequence(0xEF), 0},
      {"0 as last value", FullSequence(0x00), 0},
      {"broken in the middle", broken, 0},
      {"no non-zero lead", no_lead, 0},
      {"zeros before 0xFF", zeros, 1},
      {"unlocked, then relocked by the sequence", twice, 0},
  };
  for (const auto &c : cases) {
    ResetMachine();
    Select(c.values);
    EXPECT_EQ(IsAsicUnlocked() != 0, c.unlocked != 0) << c.name;
    EXPECT_EQ(GetCrtcState()->sprite_path, c.unlocked) << c.name;
    // Unlocked, 0xA8 is RMR2 (page 0 moves to 0x4000) and 0xB8 maps the register page over
    // it, with page 0 back at 0x0000; locked, 0xA8 is an ordinary mode/ROM write.
    const int mode_rom = GetModeRomValue();
    IoWrite(0x7F00, 0xA8);
    if (c.unlocked) {
      EXPECT_FALSE(IsAsicPageMapped()) << c.name;
      EXPECT_EQ(GetModeRomValue(), mode_rom) << c.name;
      EXPECT_EQ(ReadMemory(0x4000), 0xC0) << c.name;
      IoWrite(0x7F00, 0xB8);
      EXPECT_TRUE(IsAsicPageMapped()) << c.name;
      EXPECT_EQ(GetModeRomValue(), mode_rom) << c.name;
      EXPECT_EQ(ReadMemory(0x6C00), AsicGetDcsr()) << c.name;
      EXPECT_EQ(ReadMemory(0x0000), 0xC0) << c.name;
    } else {
      EXPECT_FALSE(IsAsicPageMapped()) << c.name;
      EXPECT_EQ(GetModeRomValue(), 0xA8) << c.name;
    }
  }
  // The plain CPC's CRTC feeds no detector.
  SetCpcType(CPC_TYPE_6128);
  Unlock();
  EXPECT_FALSE(IsAsicUnlocked());
}

TEST_F(Asic, RegisterPageWriteEffects) {
  LoadTagged({0, 1, 2, 3});
  Unlock();
  IoWrite(0x7F00, 0xB8);
  ASSERT_TRUE(IsAsicPageMapped());
  uint8_t *ram = const_cast<uint8_t *>(GetBaseRam());
  ram[0x4000] = 0x12;
  const struct {
    const char *name;
    uint16_t address;
    uint8_t value;
    uint16_t read_at;
    uint8_t reads;
  } cases[] = {
      {"sprite pixel keeps its low nibble", 0x4000, 0xA7, 0x4000, 0x07},
      {"palette green keeps its low nibble", 0x6401, 0xFF, 0x6401, 0x0F},
      {"palette green 0x0F", 0x6401, 0x0F, 0x6401, 0x0F},
      {"palette red/blue byte whole", 0x6400, 0x5A, 0x6400, 0x5A},
      {"sprite X low", 0x6008, 0x34, 0x6008, 0x34},
      {"sprite X low mirrored four above", 0x6008, 0x35, 0x600C, 0x35},
      {"magnification reads the X/Y byte below", 0x600C, 0x09, 0x600C, 0x35},
      {"unused address from 0x5000", 0x5123, 0x42, 0x5123, 0xB0},
      {"unused after the palette", 0x6440, 0x42, 0x6440, 0xB0},
      {"analogue input reads the input", 0x6808, 0x00, 0x6808, 0x3F},
      {"analogue input 3 reads 0", 0x680B, 0xFF, 0x680B, 0x00},
      {"DMA address low reads back DCSR", 0x6C00, 0x35, 0x6C00, 0x00},
      {"0x6C0C names no channel", 0x6C0C, 0x77, 0x6C0C, 0x00},
      {"DCSR enables read back everywhere", 0x6C0F, 0x05, 0x6C03, 0x05},
  };
  for (const auto &c : cases) {
    WriteMemory(c.address, c.value);
    EXPECT_EQ(ReadMemory(c.read_at), c.reads) << c.name;
  }
  EXPECT_EQ(ram[0x4000], 0x12);  // the page, not the RAM beneath, took the writes
  EXPECT_EQ(AsicGetSpriteX(1), 0x35);
  EXPECT_EQ(AsicGetSpriteMagnification(1), 0x09);
  EXPECT_EQ(AsicGetDmaAddress(0), 0x34);  // bit 0 cleared
  for (int c = 0; c < 3; c++) EXPECT_EQ(AsicGetDmaPrescaler(c), 0) << c;
  uint8_t r, g, b;
  AsicGetPaletteRgb(0, &r, &g, &b);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(g, 15);
  EXPECT_EQ(b, 10);
  WriteMemory(0x6802, 0x12);
  WriteMemory(0x6803, 0x34);
  EXPECT_EQ(AsicGetSsa(), 0x1234);
  // RMR2 without page mapping gives the RAM back at 0x4000.
  IoWrite(0x7F00, 0xA0);
  EXPECT_FALSE(IsAsicPageMapped());
  EXPECT_EQ(ReadMemory(0x4000), 0x12);
}

TEST_F(Asic, InksAndMonitorGoThroughThePalette) {
  LoadTagged({0, 1, 2, 3});
  // Hardware colour 0x12 (bright green) is 0xF00 in 12 bits; 0x0B is white 0xFFF.
  IoWrite(0x7F00, 0x03);
  IoWrite(0x7F00, 0x40 | 0x12);
  IoWrite(0x7F00, 0x10);
  IoWrite(0x7F00, 0x40 | 0x0B);
  uint8_t r, g, b;
  AsicGetPaletteRgb(3, &r, &g, &b);
  EXPECT_EQ(r * 256 + g * 16 + b, 0x0F0);
  AsicGetPaletteRgb(16, &r, &g, &b);
  EXPECT_EQ(r * 256 + g * 16 + b, 0xFFF);
  // On a plain CPC the inks leave the palette alone.
  ASSERT_EQ(SetCpcType(CPC_TYPE_6128), 1);
  IoWrite(0x7F00, 0x03);
  IoWrite(0x7F00, 0x40 | 0x14);
  AsicGetPaletteRgb(3, &r, &g, &b);
  EXPECT_EQ(r * 256 + g * 16 + b, 0x0F0);
}

TEST_F(Asic, CartridgePageMap) {
  std::vector<int> all;
  for (int n = 0; n < 32; n++) all.push_back(n);
  LoadTagged(all);
  EXPECT_EQ(GetCpcType(), CPC_TYPE_6128PLUS);
  EXPECT_EQ(GetCrtcType(), 3);
  EXPECT_EQ(ReadMemory(0x0000), 0xC0);  // page 0 is the lower ROM
  const struct {
    int upper;
    uint8_t tag;
  } map[] = {{0, 0xC1}, {1, 0xC1}, {7, 0xC3}, {100, 0xC1}, {127, 0xC1},
             {128, 0xC0}, {131, 0xC3}, {159, 0xDF}, {160, 0xC0}, {255, 0xDF}};
  for (const auto &m : map) {
    SelectUpperRom(m.upper);
    EXPECT_EQ(ReadMemory(0xC000), m.tag) << m.upper;
  }
  // Pages 0-2: the rest mirror them below 4; 3, 7, 11 ... stay empty.
  LoadTagged({0, 1, 2});
  const struct {
    int page;
    uint8_t tag;
  } mirror[] = {{0, 0xC0}, {2, 0xC2}, {3, 0xFF}, {4, 0xC0}, {5, 0xC1},
                {6, 0xC2}, {7, 0xFF}, {11, 0xFF}, {30, 0xC2}, {31, 0xFF}};
  for (const auto &m : mirror) {
    SelectUpperRom(128 + m.page);
    EXPECT_EQ(ReadMemory(0xC000), m.tag) << m.page;
    EXPECT_EQ(ReadMemory(0xFFFF), m.tag) << m.page;
  }
  SelectUpperRom(7);  // AMSDOS's page 3 is empty too
  EXPECT_EQ(ReadMemory(0xC000), 0xFF);
  // Page 0 alone shows in every page.
  LoadTagged({0});
  for (int n : {0, 1, 3, 7, 17, 31}) {
    SelectUpperRom(128 + n);
    EXPECT_EQ(ReadMemory(0xC000), 0xC0) << n;
  }
  // A gap below the highest page: an empty page of 0xFF, never a null page, even as the
  // lower ROM through RMR2.
  LoadTagged({0, 5});
  Unlock();
  IoWrite(0x7F00, 0xA0 | 0x08 | 3);
  EXPECT_EQ(ReadMemory(0x4000), 0xFF);
  EXPECT_EQ(ReadMemory(0x7FFF), 0xFF);
}

TEST_F(Asic, Rmr2PlacesTheLowerRom) {
  std::vector<int> all;
  for (int n = 0; n < 8; n++) all.push_back(n);
  LoadTagged(all);
  uint8_t *ram = const_cast<uint8_t *>(GetBaseRam());
  ram[0x0000] = 0x10;
  ram[0x4000] = 0x14;
  ram[0x8000] = 0x18;
  IoWrite(0x7F00, 0xA1);  // locked: an ordinary mode/ROM write (mode 1, both ROMs on)
  EXPECT_EQ(GetModeRomValue(), 0xA1);
  EXPECT_EQ(ReadMemory(0x0000), 0xC0);
  Unlock();
  const struct {
    uint8_t rmr2;
    uint8_t at0, at4, at8;
    int mapped;
  } cases[] = {
      {0xA5, 0xC5, 0x14, 0x18, 0},
      {0xA8 | 6, 0x10, 0xC6, 0x18, 0},
      {0xB0 | 2, 0x10, 0x14, 0xC2, 0},
      {0xB8 | 7, 0xC7, 0x00, 0x18, 1},  // the register page at 0x4000 reads DCSR at 0x6C00
  };
  for (const auto &c : cases) {
    IoWrite(0x7F00, c.rmr2);
    EXPECT_EQ(ReadMemory(0x0000), c.at0) << std::hex << (int)c.rmr2;
    EXPECT_EQ(ReadMemory(0x8000), c.at8) << std::hex << (int)c.rmr2;
    if (c.mapped)
      EXPECT_EQ(ReadMemory(0x6C00), AsicGetDcsr());
    else
      EXPECT_EQ(ReadMemory(0x4000), c.at4) << std::hex << (int)c.rmr2;
    EXPECT_EQ(IsAsicPageMapped() != 0, c.mapped != 0);
    EXPECT_EQ(AsicGetRmr2(), c.rmr2);
  }
  // The lower ROM off in the gate array hides it wherever RMR2 put it.
  IoWrite(0x7F00, 0xA8 | 6);
  IoWrite(0x7F00, 0x84);
  EXPECT_EQ(ReadMemory(0x4000), 0x14);
  // A reset puts page 0 back at 0x0000 and locks the ASIC.
  ResetMachine();
  EXPECT_EQ(ReadMemory(0x0000), 0xC0);
  EXPECT_FALSE(IsAsicUnlocked());
  EXPECT_FALSE(IsAsicPageMapped());
}

TEST_F(Asic, MalformedCartridgesChangeNothing) {
  LoadTagged({0, 1, 2, 3});
  // A small cartridge: a 5-byte chunk in front of page 0.
  const std::vector<uint8_t> small = Cartridge({{"name", std::vector<uint8_t>(5, 'x')},
                                                {"cb00", std::vector<uint8_t>(0x4000, 0x5A)}});
  auto with = [](std::vector<uint8_t> v, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) v[at + i] = (uint8_t)(value >> (8 * i));
    return v;
  };
  std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
      {"form length + 1", with(small, 4, (uint32_t)small.size() - 7)},
      {"form length - 1", with(small, 4, (uint32_t)small.size() - 9)},
      {"page of 16383 bytes", Cartridge({{"cb00", std::vector<uint8_t>(0x3FFF, 1)}})},
      {"page of 16385 bytes", Cartridge({{"cb00", std::vector<uint8_t>(0x4001, 1)}})},
      {"chunk past the end", with(small, 16, 0x7FFFFFF0u)},
      {"chunk length wrapping", with(small, 16, 0xFFFFFFF8u)},
      {"no cb00", Cartridge({{"cb01", std::vector<uint8_t>(0x4000, 1)}})},
      {"no chunks", Cartridge({})},
      {"not RIFF", with(small, 0, 0x46464952u + 1)},
      {"not AMS!", with(small, 8, 0x21534D41u + 0x100)},
  };
  for (const auto &c : cases) {
    TestHostPutFile("bad.cpr", c.second);
    ASSERT_EQ(CartridgeLoad("bad.cpr"), 0) << c.first;
  }
  // Truncations with the form length mended, so the chunk walk itself meets the end: every
  // length through the headers and around each chunk boundary, and every 97th inside the page
  // (where each cut fails alike); as cut, the form length alone refuses them.
  const size_t boundaries[] = {12, 20, 25, 33, small.size()};
  for (size_t n = 1; n < small.size(); n++) {
    bool near = n < 48 || n % 97 == 0;
    for (size_t b : boundaries) near = near || (n + 24 >= b && n <= b + 24);
    if (!near) continue;
    std::vector<uint8_t> cut(small.begin(), small.begin() + n);
    TestHostPutFile("bad.cpr", cut);
    ASSERT_EQ(CartridgeLoad("bad.cpr"), 0) << "cut to " << n;
    if (n < 8) continue;
    TestHostPutFile("bad.cpr", with(cut, 4, (uint32_t)n - 8));
    ASSERT_EQ(CartridgeLoad("bad.cpr"), 0) << "cut and mended to " << n;
  }
  // The previous cartridge and machine are still there.
  EXPECT_EQ(GetCpcType(), CPC_TYPE_6128PLUS);
  SelectUpperRom(131);
  EXPECT_EQ(ReadMemory(0xC000), 0xC3);
  EXPECT_EQ(ReadMemory(0x0000), 0xC0);
  // On a plain CPC a refused cartridge leaves the type too.
  ASSERT_EQ(SetCpcType(CPC_TYPE_464), 1);
  TestHostPutFile("bad.cpr", Cartridge({{"cb01", std::vector<uint8_t>(0x4000, 1)}}));
  EXPECT_EQ(CartridgeLoad("bad.cpr"), 0);
  EXPECT_EQ(GetCpcType(), CPC_TYPE_464);
  EXPECT_EQ(CartridgeLoad("missing.cpr"), 0);
  // The small one itself loads.
  TestHostPutFile("good.cpr", small);
  EXPECT_EQ(CartridgeLoad("good.cpr"), 1);
  EXPECT_EQ(GetCpcType(), CPC_TYPE_6128PLUS);
  EXPECT_EQ(ReadMemory(0x0000), 0x5A);
}

TEST_F(Asic, AssembledCartridgeBootsAndUnlocks) {
  std::vector<uint8_t> cart;
  ASSERT_TRUE(asic_test::ProgramCartridge(&cart));
  TestHostPutFile("prog.cpr", cart);
  ASSERT_EQ(GetCpcType(), CPC_TYPE_6128);
  ASSERT_EQ(CartridgeLoad("prog.cpr"), 1);
  EXPECT_EQ(GetCpcType(), CPC_TYPE_6128PLUS);
  EXPECT_EQ(GetMachineFamily(), MACHINE_FAMILY_PLUS);
  uint8_t *ram = const_cast<uint8_t *>(GetBaseRam());
  // The program's table of ASIC writes: PRI and the sprite 0 X position.
  const uint8_t table[] = {0x00, 0x68, 0x40, 0x00, 0x60, 0x21, 0x00, 0x00};
  memcpy(ram + 0x8800, table, sizeof table);
  asic_test::Run(2);
  EXPECT_EQ(ram[0x9FFE], 1);
  EXPECT_TRUE(IsAsicUnlocked());
  EXPECT_TRUE(IsAsicPageMapped());
  EXPECT_EQ(AsicGetPri(), 0x40);
  EXPECT_EQ(AsicGetSpriteX(0), 0x21);
  EXPECT_EQ(ReadMemory(0x6C00), AsicGetDcsr());
  EXPECT_EQ(GetModeRomValue() & 0x0F, 0x09);  // mode 1, upper ROM off (RMR2 went to the ASIC)
}

TEST_F(Asic, SystemCartridge) {
  // Without it the core starts and refuses the CPC+ types.
  EXPECT_FALSE(IsCartridgeLoaded());
  EXPECT_EQ(SetCpcType(CPC_TYPE_464PLUS), 0);
  EXPECT_EQ(SetCpcType(CPC_TYPE_6128PLUS), 0);
  EXPECT_EQ(GetCpcType(), CPC_TYPE_6128);
  CoreShutdown();
  // Served as the resource of ROM set 6, the 6128+ boots it.
  std::vector<uint8_t> cart;
  ASSERT_TRUE(asic_test::ProgramCartridge(&cart));
  TestHostReset();
  TestHostServeDummyRoms();
  TestHostAddResource("CPR", "CPCPLUS", cart);
  ASSERT_EQ(CoreInit(), 1);
  ASSERT_EQ(SetupWindowedRenderer(), 1);
  EXPECT_TRUE(IsCartridgeLoaded());
  EXPECT_EQ(GetCpcType(), CPC_TYPE_6128);  // the start-up keeps the 6128
  ASSERT_EQ(SetCpcType(CPC_TYPE_6128PLUS), 1);
  EXPECT_EQ(GetMachineFamily(), MACHINE_FAMILY_PLUS);
  asic_test::Run(2);
  EXPECT_EQ(ReadBaseRam(0x9FFE), 1);
  EXPECT_TRUE(IsAsicUnlocked());
  ASSERT_EQ(SetCpcType(CPC_TYPE_464PLUS), 1);
  EXPECT_EQ(GetCrtcType(), 3);
  // A system.cpr in the current folder comes before the resource.
  CoreShutdown();
  TestHostReset();
  TestHostServeDummyRoms();
  TestHostAddResource("CPR", "CPCPLUS", cart);
  TestHostPutFile("system.cpr", TaggedCartridge({0, 1}));
  ASSERT_EQ(CoreInit(), 1);
  ASSERT_EQ(SetCpcType(CPC_TYPE_6128PLUS), 1);
  EXPECT_EQ(ReadMemory(0x0000), 0xC0);
  // The host's menu command loads it again (resource or file) and resets.
  TestHostRemoveFile("system.cpr");
  EXPECT_EQ(InsertSystemCartridge(), 1);
  EXPECT_EQ(ReadMemory(0x0000), cart[20]);
}

}  // namespace

// ---- the assembled cartridge on the rendered frame -----------------------------------------

namespace {

// A table of ASIC register writes for the test cartridge's program.
struct AsicWrites {
  std::vector<uint8_t> bytes;
  void Put(uint16_t address, uint8_t value) {
    bytes.push_back((uint8_t)address);
    bytes.push_back((uint8_t)(address >> 8));
    bytes.push_back(value);
  }
  // Palette entry e as 12 bits green, red, blue.
  void Colour(int e, int green, int red, int blue) {
    Put((uint16_t)(0x6400 + 2 * e), (uint8_t)(red << 4 | blue));
    Put((uint16_t)(0x6401 + 2 * e), (uint8_t)green);
  }
  void Sprite(int n, int x, int y, uint8_t magnification) {
    const uint16_t a = (uint16_t)(0x6000 + 8 * n);
    Put(a, (uint8_t)x);
    Put((uint16_t)(a + 1), (uint8_t)(x >> 8));
    Put((uint16_t)(a + 2), (uint8_t)y);
    Put((uint16_t)(a + 3), (uint8_t)(y >> 8));
    Put((uint16_t)(a + 4), magnification);
  }
  template <typename F>
  void SpritePixels(int n, F pen_of) {
    for (int r = 0; r < 16; r++)
      for (int c = 0; c < 16; c++) Put((uint16_t)(0x4000 + 256 * n + 16 * r + c), (uint8_t)pen_of(c, r));
  }
};

struct Rgb {
  uint8_t c[3];
  bool operator==(const Rgb &o) const { return memcmp(c, o.c, 3) == 0; }
};
std::ostream &operator<<(std::ostream &o, const Rgb &c) {
  return o << (int)c.c[0] << "," << (int)c.c[1] << "," << (int)c.c[2];
}

Rgb Pixel(int x, int y) {
  Rgb c;
  ReadFrameBufferPixel(x, y, &c.c[0], &c.c[1], &c.c[2]);
  return c;
}

// Colour-monitor RGB of a 12-bit palette colour (each level times 16).
Rgb Level(int green, int red, int blue) { return Rgb{{(uint8_t)(red * 16), (uint8_t)(green * 16), (uint8_t)(blue * 16)}}; }

const Rgb kPen0 = Level(1, 2, 3), kPen1 = Level(7, 8, 9), kPen3 = Level(3, 12, 5);
const Rgb kBorder = Level(4, 5, 6), kSprite1 = Level(15, 0, 0), kSprite2 = Level(0, 15, 0);

class PlusFrame : public Asic {
 protected:
  void SetUp() override {
    Asic::SetUp();
    if (HasFatalFailure()) return;
    std::vector<uint8_t> cart;
    ASSERT_TRUE(asic_test::ProgramCartridge(&cart));
    TestHostPutFile("prog.cpr", cart);
    ASSERT_EQ(CartridgeLoad("prog.cpr"), 1);
    ram = const_cast<uint8_t *>(GetBaseRam());
    memset(ram + 0xC000, 0x00, 0x4000);  // pen 0 everywhere
    memset(ram + 0x8800, 0, 0x1800);
    // Pen 0 with a green byte of 0xF1 (kept as its low nibble), pens 1 and 3, the border and
    // the sprite colours 1 and 2.
    writes.Put(0x6400, 0x23);
    writes.Put(0x6401, 0xF1);
    writes.Colour(1, 7, 8, 9);
    writes.Colour(3, 3, 12, 5);
    writes.Colour(16, 4, 5, 6);
    writes.Colour(17, 15, 0, 0);
    writes.Colour(18, 0, 15, 0);
  }
  // Runs the program with the table and settings, then finds the display's top-left corner.
  void Start(int frames, uint8_t interrupt_mode = 0, uint8_t mode_rom = 0) {
    writes.bytes.push_back(0);
    writes.bytes.push_back(0);
    ASSERT_LE(writes.bytes.size(), 0x1700u);
    memcpy(ram + 0x8800, writes.bytes.data(), writes.bytes.size());
    ram[0x9F00] = interrupt_mode;
    ram[0x9F01] = 0x9A;
    ram[0x9F02] = mode_rom;
    asic_test::Run(frames);
    ASSERT_EQ(ram[0x9FFE], 1);
    ASSERT_TRUE(FindDisplay());
  }
  bool FindDisplay() {
    for (int y = 0; y < 272; y++)
      for (int x = 0; x < 768; x++)
        if (!(Pixel(x, y) == kBorder)) {
          x0 = x;
          y0 = y;
          return true;
        }
    return false;
  }
  Rgb At(int x, int y) { return Pixel(x0 + x, y0 + y); }
  uint8_t *ram = nullptr;
  AsicWrites writes;
  int x0 = 0, y0 = 0;
};

TEST_F(PlusFrame, SpritesAndPaletteOn32And8BitSurfaces) {
  // Sprite 0 at (32, 16): pen 1, its column 0 clear, row 15 pen 2. Sprite 1 (all pen 2)
  // overlaps it from (40, 20); sprite 2 has magnification 0x08 (Y 0) and is not shown;
  // sprite 3 doubles both ways at (300, 100) with pen 1 on its even columns.
  writes.SpritePixels(0, [](int c, int r) { return c == 0 ? 0 : (r == 15 ? 2 : 1); });
  writes.SpritePixels(1, [](int, int) { return 2; });
  writes.SpritePixels(2, [](int, int) { return 1; });
  writes.SpritePixels(3, [](int c, int) { return c % 2 == 0 ? 1 : 0; });
  writes.Sprite(0, 32, 16, 0x05);
  writes.Sprite(1, 40, 20, 0x05);
  writes.Sprite(2, 200, 60, 0x08);
  writes.Sprite(3, 300, 100, 0x0A);
  Start(3);
  for (int bits : {32, 8}) {
    if (bits == 8) {
      TestHostSetSurfaceFormat(8, 64);
      ASSERT_EQ(SetupWindowedRenderer(), 1);
      asic_test::Run(2);
      ASSERT_TRUE(FindDisplay());
    }
    EXPECT_EQ(x0 % 16, 0);
    EXPECT_EQ(At(0, 0), kPen0) << bits;  // 0xF1 kept only its green nibble
    EXPECT_EQ(At(639, 199), kPen0) << bits;
    int wrong = 0;
    for (int y = 0; y < 60; y++)
      for (int x = 0; x < 80; x++) {
        Rgb want = kPen0;
        const bool in0 = x >= 32 && x < 48 && y >= 16 && y < 32;
        const bool in1 = x >= 40 && x < 56 && y >= 20 && y < 36;
        if (in1) want = kSprite2;
        if (in0 && x != 32) want = y == 31 ? kSprite2 : kSprite1;
        if (!(At(x, y) == want) && wrong++ < 4)
          ADD_FAILURE() << bits << " bits: pixel " << x << "," << y << " is " << At(x, y) << " not " << want;
      }
    EXPECT_EQ(wrong, 0) << bits;
    // Magnification 0x08: nothing at sprite 2's place.
    for (int y = 60; y < 76; y++)
      for (int x = 200; x < 216; x++) ASSERT_EQ(At(x, y), kPen0) << x << "," << y;
    // Sprite 3 at twice the size: 32 x 32, each sprite column two pixels wide.
    for (int y = 100; y < 132; y += 7)
      for (int x = 300; x < 332; x++)
        ASSERT_EQ(At(x, y), ((x - 300) / 2) % 2 == 0 ? kSprite1 : kPen0) << x << "," << y;
    EXPECT_EQ(At(300, 132), kPen0);
    EXPECT_EQ(At(332, 100), kPen0);
  }
}

// Here and below, a change is looked at two frames later: the picture presented at the
// end of the first frame began before the change.
TEST_F(PlusFrame, GreyMonitorUsesTheGreyTable) {
  Start(2);
  SetMonitorType(2);
  asic_test::Run(2);
  uint8_t grey[3];
  RgbToGrey(kPen0.c, grey);
  EXPECT_EQ(At(8, 8), (Rgb{{grey[0], grey[1], grey[2]}}));
  SetMonitorType(0);
  asic_test::Run(2);
  EXPECT_EQ(At(8, 8), kPen0);
}

TEST_F(PlusFrame, SplitScreenFromItsLine) {
  memset(ram + 0x4000, 0xFF, 0x4000);  // pen 3 in mode 1
  writes.Put(0x6802, 0x10);            // SSA 0x1000: the 16 KB at 0x4000
  writes.Put(0x6803, 0x00);
  writes.Put(0x6801, 100);             // SPLT
  Start(3);
  EXPECT_EQ(AsicGetSsa(), 0x1000);
  for (int y : {0, 50, 99, 100}) EXPECT_EQ(At(320, y), kPen0) << y;
  for (int y : {101, 102, 150, 199}) EXPECT_EQ(At(320, y), kPen3) << y;
  EXPECT_EQ(At(0, 199), kPen3);
}

TEST_F(PlusFrame, HorizontalSoftScroll) {
  // Mode 2, every byte 0xF0: four pixels of pen 1 then four of pen 0.
  memset(ram + 0xC000, 0xF0, 0x4000);
  Start(3, 0, 0x8A);
  auto pen_at = [](int x) { return ((x % 8) + 8) % 8 < 4 ? kPen1 : kPen0; };
  for (int x = 16; x < 640; x++) ASSERT_EQ(At(x, 40), pen_at(x)) << x;
  // SSCR 4 moves the picture four pixels to the right.
  WriteMemory(0x6804, 0x04);
  EXPECT_EQ(AsicGetSscr(), 0x04);
  asic_test::Run(2);
  for (int x = 16; x < 640; x++) ASSERT_EQ(At(x, 40), pen_at(x - 4)) << x;
}

TEST_F(PlusFrame, VerticalScrollAndBorderExtension) {
  // Mode 2: raster line 0 of every character row all pen 1, the other seven pen 0; in raster
  // line 1 only the first character (screen word 0xFFFF) is pen 1.
  memset(ram + 0xC000, 0xFF, 0x800);
  for (int row = 0; row < 25; row++) ram[0xC800 + row * 80] = ram[0xC801 + row * 80] = 0xFF;
  Start(3, 0, 0x8A);
  for (int y = 0; y < 40; y++) ASSERT_EQ(At(100, y), y % 8 == 0 ? kPen1 : kPen0) << y;
  // A vertical scroll of 2 fetches two raster lines further down.
  WriteMemory(0x6804, 0x20);
  asic_test::Run(2);
  for (int y = 0; y < 40; y++) ASSERT_EQ(At(100, y), y % 8 == 6 ? kPen1 : kPen0) << y;
  // The border extension covers the first character; with a horizontal scroll of 4, the next
  // character shows the last four pixels of the first one's screen word.
  WriteMemory(0x6804, 0x84);
  asic_test::Run(2);
  for (int x = 0; x < 16; x++) EXPECT_EQ(At(x, 1), kBorder) << x;
  for (int x = 16; x < 32; x++) EXPECT_EQ(At(x, 1), x < 20 ? kPen1 : kPen0) << x;
  EXPECT_EQ(At(16, 0), kPen1);
}

struct Interrupt {
  uint8_t vector;
  int vc, ra;
};

void AtHandler(Z80Registers *regs, void *user) {
  if ((regs->pc & 0xFFFF) == 0x0100) {
    const CrtcState *c = GetCrtcState();
    static_cast<std::vector<Interrupt> *>(user)->push_back({regs->bus, c->vc, c->ra});
  }
}

TEST_F(PlusFrame, RasterInterruptUnderIm2) {
  // I = 0x9A: every vector of the table leads to the handler at 0x0100.
  for (int i = 0; i < 0x100; i += 2) {
    ram[0x9A00 + i] = 0x00;
    ram[0x9A01 + i] = 0x01;
  }
  writes.Put(0x6805, 0x51);  // IVR
  writes.Put(0x6800, 80);    // PRI: VC 10, RA 0
  std::vector<Interrupt> seen;
  InstructionHook *hook = AddInstructionHook(AtHandler, &seen);
  Start(2, 2);
  seen.clear();
  asic_test::Run(10);
  ASSERT_EQ(seen.size(), 10u);  // one a frame: the 52-line interrupt waits while PRI is set
  // Raised at the end of line 80's HSYNC, the handler starts a few microseconds later, at the
  // end of that line or early in the next.
  for (const Interrupt &i : seen) {
    EXPECT_EQ(i.vector, 0x56);
    EXPECT_EQ(i.vc, 10);
    EXPECT_LE(i.ra, 1);
  }
  // PRI 0: the 52-line interrupt again, six a frame, through the same vector.
  WriteMemory(0x6800, 0);
  asic_test::Run(1);
  seen.clear();
  asic_test::Run(10);
  RemoveInstructionHook(&hook);
  EXPECT_GE(seen.size(), 59u);
  EXPECT_LE(seen.size(), 61u);
  for (const Interrupt &i : seen) EXPECT_EQ(i.vector, 0x56);
}

}  // namespace

// ---- DMA -----------------------------------------------------------------------------------

namespace {

// Clocks the CRTC alone (the Z80 stands still) until `lines` HSYNC ends have passed, calling
// after_line with the line number (1 for the first) after each.
template <typename F>
void ClockLines(int lines, F after_line) {
  int seen = 0;
  while (seen < lines) {
    const bool before = (GetCrtcState()->flags & CRTC_HSYNC) != 0;
    CrtcClock(1);
    if (before && !(GetCrtcState()->flags & CRTC_HSYNC)) after_line(++seen);
  }
}

void PutWords(uint8_t *ram, uint16_t at, const std::vector<uint16_t> &words) {
  for (size_t i = 0; i < words.size(); i++) {
    ram[at + 2 * i] = (uint8_t)words[i];
    ram[at + 2 * i + 1] = (uint8_t)(words[i] >> 8);
  }
}

void SetPsg(int reg, uint8_t value) {
  const int selected = PsgGetSelected();
  PsgSelectRegister((uint8_t)reg);
  PsgWriteRegister(value);
  PsgSelectRegister((uint8_t)selected);
}

class PlusDma : public PlusFrame {
 protected:
  void StartChannel(int c, uint16_t list, uint8_t prescaler) {
    WriteMemory((uint16_t)(0x6C00 + 4 * c), (uint8_t)list);
    WriteMemory((uint16_t)(0x6C01 + 4 * c), (uint8_t)(list >> 8));
    WriteMemory((uint16_t)(0x6C02 + 4 * c), prescaler);
  }
};

TEST_F(PlusDma, InstructionsOnTheirLines) {
  Start(2);
  WriteMemory(0x6805, 0x00);  // IVR bit 0 clear: the acknowledge clears a DMA flag
  PsgSelectRegister(7);
  // Channel 0, prescaler 2 (a PAUSE step is three lines).
  PutWords(ram, 0x2000, {
      0x0011,  // line 1: LOAD R0 = 0x11
      0x1003,  // line 2: PAUSE 3: nine lines
      0x0022,  // line 11: LOAD R0 = 0x22
      0x1000,  // line 12: PAUSE 0 does not pause
      0x1001,  // line 13: PAUSE 1 does not pause
      0x0033,  // line 14: LOAD R0 = 0x33
      0x2003,  // line 15: REPEAT 3
      0x015A,  // lines 16, 18, 20, 22: LOAD R1 = 0x5A
      0x4001,  // lines 17, 19, 21, 23: LOOP
      0x0044,  // line 24: LOAD R0 = 0x44
      0x4010,  // line 25: INT
      0x4020,  // line 26: STOP
      0x0055,  // never
  });
  StartChannel(0, 0x2000, 2);
  WriteMemory(0x6C0F, 0x01);
  std::map<int, uint8_t> r0;  // line -> R0 when it changed
  std::vector<int> r1_lines;  // lines that loaded R1
  std::vector<int> int_lines;
  uint8_t last = PsgGetRegister(0);
  ClockLines(40, [&](int line) {
    if (PsgGetRegister(0) != last) r0[line] = last = PsgGetRegister(0);
    if (PsgGetRegister(1) == 0x5A) {
      r1_lines.push_back(line);
      SetPsg(1, 0);
    }
    // The frame's own raster interrupts come first in the acknowledge: they are not the DMA's.
    while (AsicGetDcsr() & 0x80) AcknowledgeInterrupt();
    if (AsicGetDcsr() & 0x40) {
      int_lines.push_back(line);
      AcknowledgeInterrupt();
    }
  });
  const std::map<int, uint8_t> want_r0 = {{1, 0x11}, {11, 0x22}, {14, 0x33}, {24, 0x44}};
  EXPECT_EQ(r0, want_r0);
  EXPECT_EQ(r1_lines, (std::vector<int>{16, 18, 20, 22}));
  EXPECT_EQ(int_lines, (std::vector<int>{25}));
  EXPECT_EQ(AsicGetDcsr() & 1, 0);  // STOP cleared the enable
  EXPECT_EQ(AsicGetDmaAddress(0), 0x2000 + 2 * 12);
  EXPECT_EQ(PsgGetSelected(), 7);  // each LOAD gave the selected register back
}

TEST_F(PlusDma, InterruptVectorsOfTheThreeChannels) {
  Start(2);
  WriteMemory(0x6805, 0x50);  // IVR: vectors from 0x50, DMA flags cleared by the acknowledge
  PutWords(ram, 0x2000, {0x4010, 0x4020});  // INT, STOP
  for (int c = 0; c < 3; c++) StartChannel(c, 0x2000, 0);
  WriteMemory(0x6C0F, 0x07);
  std::vector<int> vectors;
  ClockLines(5, [&](int) {
    while (AsicGetDcsr() & 0x80) AcknowledgeInterrupt();
    if (AsicGetDcsr() & 0x70) {
      vectors.push_back(Z80GetRegisterRecord()->bus);
      AcknowledgeInterrupt();
    }
  });
  // Channel 2 first, then 1, then 0.
  EXPECT_EQ(vectors, (std::vector<int>{0x50, 0x52, 0x54}));
  EXPECT_EQ(AsicGetDcsr(), 0);
  // Writing DCSR clears the flags written as 1 and resets the channels it disables.
  for (int c = 0; c < 3; c++) StartChannel(c, 0x2000, 0);
  WriteMemory(0x6C0F, 0x07);
  ClockLines(1, [](int) {});
  EXPECT_EQ(AsicGetDcsr() & 0x70, 0x70);
  WriteMemory(0x6C0F, 0x30 | 0x01);
  EXPECT_EQ(AsicGetDcsr(), 0x41);
  EXPECT_EQ(ReadMemory(0x6C07), 0x41);
  EXPECT_EQ(AsicGetDmaAddress(1), 0);
  EXPECT_EQ(AsicGetDmaAddress(0), 0x2002);
}

}  // namespace

// ---- the "CPC+" snapshot chunk ---------------------------------------------------------------

namespace {

struct AsicPicture {
  std::vector<int> registers;
  std::vector<Rgb> pixels;
};

std::vector<int> AsicRegisters() {
  std::vector<int> v = {AsicGetPri(), AsicGetSplt(), AsicGetSsa(),  AsicGetSscr(),
                        AsicGetIvr(), AsicGetRmr2(), AsicGetDcsr(), IsAsicUnlocked() ? 1 : 0,
                        IsAsicPageMapped() ? 1 : 0};
  for (int n = 0; n < 16; n++) {
    v.push_back(AsicGetSpriteX(n));
    v.push_back(AsicGetSpriteY(n));
    v.push_back(AsicGetSpriteMagnification(n));
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) v.push_back(AsicGetSpritePixel(n, x, y));
  }
  for (int e = 0; e < 32; e++) {
    uint8_t r, g, b;
    AsicGetPaletteRgb(e, &r, &g, &b);
    v.push_back(r << 8 | g << 4 | b);
  }
  for (int c = 0; c < 3; c++) {
    v.push_back(AsicGetDmaAddress(c));
    v.push_back(AsicGetDmaPrescaler(c));
  }
  for (int i = 0; i < 8; i++) v.push_back(AsicGetAnalogueInput(i));
  return v;
}

std::vector<Rgb> Picture() {
  std::vector<Rgb> v;
  for (int y = 0; y < 272; y++)
    for (int x = 0; x < 768; x++) v.push_back(Pixel(x, y));
  return v;
}

class PlusSnapshot : public PlusFrame {
 protected:
  void Program() {
    memset(ram + 0x4000, 0xFF, 0x4000);
    writes.SpritePixels(0, [](int c, int r) { return (c + r) % 3; });
    writes.SpritePixels(5, [](int c, int) { return c % 2 ? 2 : 0; });
    writes.Sprite(0, 100, 30, 0x06);
    writes.Sprite(5, 0x123, 0x45, 0x0F);
    writes.Put(0x6801, 120);   // SPLT
    writes.Put(0x6802, 0x10);  // SSA 0x1000
    writes.Put(0x6803, 0x00);
    writes.Put(0x6805, 0x51);  // IVR
    writes.Put(0x6800, 0xC3);  // PRI
    writes.Put(0x6804, 0x02);  // SSCR
    writes.Put(0x6C04, 0x40);  // channel 1 at 0x2040, prescaler 9, enabled: a PAUSE 4095
    writes.Put(0x6C05, 0x20);
    writes.Put(0x6C06, 0x09);
    writes.Put(0x6C0F, 0x02);
    PutWords(ram, 0x2040, {0x1FFF});
    Start(3);
  }
};

TEST_F(PlusSnapshot, VersionThreeKeepsTheAsic) {
  Program();
  ASSERT_EQ(SnapshotWrite("plus.sna", 64, 3), 1);
  const std::vector<int> registers = AsicRegisters();
  asic_test::Run(5);
  const std::vector<Rgb> picture = Picture();
  EXPECT_EQ(AsicGetSsa(), 0x1000);
  EXPECT_EQ(AsicGetDmaAddress(1), 0x2042);
  // A reset forgets the ASIC; the snapshot brings every register back.
  ResetMachine();
  ASSERT_NE(AsicRegisters(), registers);
  ASSERT_EQ(SnapshotRead("plus.sna"), 1);
  EXPECT_EQ(GetCpcType(), CPC_TYPE_6128PLUS);
  const std::vector<int> loaded = AsicRegisters();
  ASSERT_EQ(loaded.size(), registers.size());
  for (size_t i = 0; i < loaded.size(); i++) EXPECT_EQ(loaded[i], registers[i]) << "item " << i;
  // The monitor takes a frame or two to lock onto the loaded CRTC's VSYNC again.
  asic_test::Run(5);
  const std::vector<Rgb> again = Picture();
  int differ = 0;
  for (size_t i = 0; i < again.size(); i++)
    if (!(again[i] == picture[i]) && differ++ < 5)
      ADD_FAILURE() << "pixel " << i % 768 << "," << i / 768 << " " << again[i] << " was " << picture[i];
  EXPECT_EQ(differ, 0);
  // The chunk's SSA bytes are high then low, as the registers hold them.
  const std::vector<uint8_t> *file = TestHostGetFile("plus.sna");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->size(), 0x100u + 0x10000u + 8u + 0x8F7u);
  const uint8_t *chunk = file->data() + 0x10100;
  EXPECT_EQ(memcmp(chunk, "CPC+\xF7\x08\0\0", 8), 0);
  EXPECT_EQ(chunk[8 + 0x8C2], 0x10);
  EXPECT_EQ(chunk[8 + 0x8C3], 0x00);
  EXPECT_EQ(chunk[8 + 0x8F5] & 0xE0, 0xA0);
  EXPECT_EQ(chunk[8 + 0x8F6], 1);
}

TEST_F(PlusSnapshot, ShortChunkIsIgnored) {
  Program();
  ASSERT_EQ(SnapshotWrite("plus.sna", 64, 3), 1);
  std::vector<uint8_t> bytes = *TestHostGetFile("plus.sna");
  // The chunk cut to 0x100 bytes, its length saying so: read whole it would run past the file.
  bytes.resize(0x10100 + 8 + 0x100);
  bytes[0x10100 + 4] = 0x00;
  bytes[0x10100 + 5] = 0x01;
  ResetMachine();
  // The registers and sprites as a reset leaves them (the snapshot's inks do reach the
  // palette, through the gate array).
  const size_t kept = 9 + 16 * 259;
  std::vector<int> reset = AsicRegisters();
  reset.resize(kept);
  ASSERT_EQ(SnapshotReadBytes(bytes.data(), bytes.size()), 1);
  std::vector<int> loaded = AsicRegisters();
  loaded.resize(kept);
  EXPECT_EQ(loaded, reset);
  EXPECT_FALSE(IsAsicUnlocked());
}

}  // namespace
