// The Solvind32 machine in its test host: the RAM configurations for every RAM size, the port
// decoding (gate array, CRTC, ROM select, printer, PPI with the sound-chip bus and keyboard,
// floppy ports, Multiface), the ROM loading through the resource seam and from files, the
// keyboard layouts and the SDL key map.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fdc.h"
#include "solvind.h"
#include "testhost.h"


namespace {

using namespace solvind;

std::vector<uint8_t> Tagged(size_t size, uint8_t tag) { return std::vector<uint8_t>(size, tag); }

// A machine on made-up ROMs: the system ROM's OS half holds 0x11, its BASIC half 0x22.
void StartMachine(int model, int ram_size) {
  testhost_reset();
  std::vector<uint8_t> rom(0x8000, 0x11);
  std::memset(rom.data() + 0x4000, 0x22, 0x4000);
  for (const char* name : {"CPC464", "CPC664", "CPC6128"}) testhost_add_resource(name, "ROM", rom);
  std::vector<uint8_t> amsdos = Tagged(0x4000, 0x77);
  amsdos[0] = 1;
  testhost_add_resource("AMSDOS", "ROM", amsdos);
  solvind_config.model = model;
  solvind_config.ram_size = ram_size;
  ASSERT_EQ(emulator_init(), 0);
}

void Out(uint16_t port, uint8_t value) { z80_out_handler(port, value); }
uint8_t In(uint16_t port) { return z80_in_handler(port); }

// Block pointer of the base RAM (0-3) or of bank b's block 4-7.
uint8_t* Block(int bank, int block) {
  return block < 4 ? pbRAM + block * 0x4000 : pbRAM + (bank + 1) * 0x10000 + (block - 4) * 0x4000;
}

TEST(SolvindMemory, EveryConfigurationForEveryRamSize) {
  static const int kBlocks[8][4] = {{0, 1, 2, 3}, {0, 1, 2, 7}, {4, 5, 6, 7}, {0, 3, 2, 7},
                                    {0, 4, 2, 3}, {0, 5, 2, 3}, {0, 6, 2, 3}, {0, 7, 2, 3}};
  for (int ram : {64, 128, 192, 576}) {
    StartMachine(2, ram);
    Out(0x7F00, 0x8C);  // both ROMs off
    for (int bank = 0; bank < 8; ++bank) {
      for (int c = 0; c < 8; ++c) {
        Out(0x7F00, static_cast<uint8_t>(0xC0 | bank << 3 | c));
        const bool present = (bank + 2) * 64 <= ram;
        const int cfg = ram == 64 ? 0 : c, b = present ? bank : 0;
        for (int p = 0; p < 4; ++p) {
          int block = kBlocks[cfg][p];
          uint8_t* want = (block >= 4 && (b + 2) * 64 > ram) ? Block(0, block - 4) : Block(b, block);
          EXPECT_EQ(read_pages[p], want) << ram << " KB, bank " << bank << ", configuration " << c << ", page " << p;
          EXPECT_EQ(write_pages[p], want);
          // Every page is a whole block inside the buffer.
          EXPECT_LE(read_pages[p] + 0x4000, pbRAM + ram * 1024);
        }
      }
    }
  }
}

TEST(SolvindMemory, EdgeCases) {
  StartMachine(2, 128);
  Out(0x7F00, 0x8C);
  Out(0x7F00, 0xC7);  // bank 0, configuration 7: page 1 is block 7
  EXPECT_EQ(read_pages[1], pbRAM + 0x10000 + 3 * 0x4000);
  Out(0x7F00, 0xCF);  // bank 1 is not there: bank 0
  EXPECT_EQ(read_pages[1], pbRAM + 0x10000 + 3 * 0x4000);
  EXPECT_EQ(GateArray.ram_bank, 0);

  StartMachine(0, 64);
  Out(0x7F00, 0xC2);
  EXPECT_EQ(GateArray.ram_config, 0);
  EXPECT_EQ(read_pages[1], pbRAM + 0x4000);

  // &7F00 with 0x8D: mode 1, both ROMs off.
  StartMachine(2, 128);
  EXPECT_EQ(read_pages[0], pbROMlo);
  EXPECT_EQ(read_pages[3], pbROMhi);
  Out(0x7F00, 0x8D);
  EXPECT_EQ(GateArray.mode_rom & 3, 1);
  EXPECT_EQ(read_pages[0], pbRAM);
  EXPECT_EQ(read_pages[3], pbRAM + 0xC000);

  // &F8FF reaches no device.
  StartMachine(2, 128);
  const gate_array_state ga = GateArray;
  const crtc_state crtc = CRTC;
  const ppi_state ppi = PPI;
  const int printer = solvind_config.printer_data;
  Out(0xF8FF, 0x5A);
  EXPECT_EQ(std::memcmp(&ga, &GateArray, sizeof ga), 0);
  EXPECT_EQ(std::memcmp(&crtc, &CRTC, sizeof crtc), 0);
  EXPECT_EQ(std::memcmp(&ppi, &PPI, sizeof ppi), 0);
  EXPECT_EQ(solvind_config.printer_data, printer);
  EXPECT_EQ(FDC.phase, 0);
  EXPECT_EQ(FDC.byte_count, 0);

  // A ram_size below 64 is taken as 64.
  StartMachine(2, 16);
  EXPECT_EQ(solvind_config.ram_size, 64);
}

TEST(SolvindMemory, UpperRomSelect) {
  StartMachine(2, 128);
  Out(0xDF00, 7);
  EXPECT_EQ(read_pages[3][0x100], 0x77);
  Out(0xDF00, 5);  // empty: BASIC
  EXPECT_EQ(read_pages[3], pbROMhi);
  Out(0x7F00, 0x88);  // upper ROM off
  EXPECT_EQ(read_pages[3], pbRAM + 0xC000);
  Out(0xDF00, 7);  // selected while off: RAM stays
  EXPECT_EQ(read_pages[3], pbRAM + 0xC000);
  Out(0x7F00, 0x80);
  EXPECT_EQ(read_pages[3][0x100], 0x77);
}

TEST(SolvindPorts, GateArrayAndCrtc) {
  StartMachine(2, 128);
  Out(0x7F00, 0x10);  // pen 16, the border
  EXPECT_EQ(GateArray.pen, 16);
  Out(0x7F00, 0x54);
  EXPECT_EQ(GateArray.ink[16], 0x14);
  Out(0x7F00, 0x03);
  Out(0x7F00, 0x4B);
  EXPECT_EQ(GateArray.ink[3], 0x0B);
  GateArray.int_counter = 40;
  z80.int_pending = 1;
  Out(0x7F00, 0x9C);  // bit 4: the counter and a pending request are cleared
  EXPECT_EQ(GateArray.int_counter, 0);
  EXPECT_EQ(z80.int_pending, 0);

  // CRTC: R3 gives both sync widths and the monitor's retrace width.
  struct R3 {
    uint8_t value, hsw, vsw, retrace;
  } r3[] = {{0x8E, 14, 8, 4}, {0x02, 2, 16, 0}, {0x03, 3, 16, 1}, {0x01, 1, 16, 4}, {0x00, 0, 16, 4}, {0x56, 6, 5, 4}};
  for (const R3& c : r3) {
    Out(0xBC00, 3);
    Out(0xBD00, c.value);
    EXPECT_EQ(CRTC.hsw, c.hsw) << int(c.value);
    EXPECT_EQ(CRTC.vsw, c.vsw) << int(c.value);
    EXPECT_EQ(monitor_retrace_width, c.retrace) << int(c.value);
  }
  Out(0xBC00, 8);
  Out(0xBD00, 0x30);
  EXPECT_EQ(CRTC.skew, 0xFF);
  Out(0xBC00, 12);
  Out(0xBD00, 0x2C);
  Out(0xBC00, 13);
  Out(0xBD00, 0x10);
  EXPECT_EQ(CRTC.requested_addr, ((((0x2C & 0x0F) | ((0x2C & 0x30) << 1)) << 8) + 0x10) << 1 & 0xFFFF);
  // Reads: registers 12 to 17 answer, others 0; other ports with bit 14 clear 0xFF.
  for (int reg = 0; reg < 20; ++reg) {
    CRTC.registers[reg < 18 ? reg : 0] = static_cast<uint8_t>(0xA0 + (reg < 18 ? reg : 0));
    Out(0xBC00, static_cast<uint8_t>(reg));
    const uint8_t want = (reg >= 12 && reg <= 17) ? static_cast<uint8_t>(0xA0 + reg) : 0;
    EXPECT_EQ(In(0xBF00), want) << reg;
  }
  EXPECT_EQ(In(0xBE00), 0xFF);
  // A write to a register of 16 or above is dropped.
  Out(0xBC00, 16);
  Out(0xBD00, 0x99);
  EXPECT_NE(CRTC.registers[16], 0x99);
}

// PPI and the sound-chip bus: register select and write through port A and port C, the
// keyboard row through register 14, rows 10 to 15 as 0xFF.
void SelectPsg(uint8_t reg) {
  Out(0xF400, reg);
  Out(0xF600, 0xC0);
  Out(0xF600, 0x00);
}

TEST(SolvindPorts, PpiAndSoundBus) {
  StartMachine(2, 128);
  Out(0xF700, 0x82);  // A out, B in, C out
  SelectPsg(7);
  Out(0xF400, 0x3F);
  Out(0xF600, 0x80);  // write
  EXPECT_EQ(PSG.registers[7], 0x3F);
  SelectPsg(14);
  Out(0xF700, 0x92);  // port A input
  keyboard_matrix[5] = 0x7F;  // space pressed
  for (int row = 0; row < 16; ++row) {
    Out(0xF600, static_cast<uint8_t>(0x40 | row));  // read, keyboard row
    const uint8_t want = row == 5 ? 0x7F : 0xFF;
    EXPECT_EQ(In(0xF400), want) << "row " << row;
  }
  EXPECT_EQ(solvind_config.keyboard_line & 0x0F, 15);
  Out(0xF600, 0x05);  // inactive bus: 0xFF
  EXPECT_EQ(In(0xF400), 0xFF);
  // Register 14 is and-ed with its own value when register 7 makes port A an output.
  PSG.registers[7] = 0x40;
  PSG.registers[14] = 0xF0;
  Out(0xF600, 0x45);
  EXPECT_EQ(In(0xF400), 0x70);
  // Register 15: its value only when register 7 bit 7 is set.
  Out(0xF700, 0x82);
  SelectPsg(15);
  Out(0xF700, 0x92);
  PSG.registers[15] = 0x12;
  Out(0xF600, 0x40);
  EXPECT_EQ(In(0xF400), 0xFF);
  PSG.registers[7] = 0x80;
  EXPECT_EQ(In(0xF400), 0x12);
  // Port C bit set/reset through the control port: bit 4 is the tape motor.
  Out(0xF700, 0x09);
  EXPECT_EQ(solvind_config.tape_motor, 0x10);
  Out(0xF700, 0x08);
  EXPECT_EQ(solvind_config.tape_motor, 0);
  // A control byte with bit 7 clears the latches.
  Out(0xF400, 0x55);
  Out(0xF700, 0x82);
  EXPECT_EQ(PPI.portA, 0);
}

TEST(SolvindPorts, PortBBits) {
  StartMachine(2, 128);
  Out(0xF700, 0x82);
  struct Case {
    int jumpers, printer;
    uint8_t want;
  } cases[] = {{0x1E, 0, 0x5E}, {0x1E, 1, 0x1E}, {0x10, 0, 0x50}, {0x00, 1, 0x00}};
  for (const Case& c : cases) {
    solvind_config.jumpers = c.jumpers;
    solvind_config.printer = c.printer;
    EXPECT_EQ(In(0xF500) & 0xFE, c.want) << c.jumpers << "/" << c.printer;
  }
  Out(0xF700, 0x80);  // port B an output: its latch
  Out(0xF500, 0xA5);
  EXPECT_EQ(In(0xF500), 0xA5);
  // Port C read with the upper half an input: bits 7-6 (11 reads as 10), 0x20, the motor.
  Out(0xF700, 0x89);
  PPI.portC = 0xC3;
  EXPECT_EQ(In(0xF600), 0x80 | 0x20 | 0x03);
}

TEST(SolvindPorts, PrinterCapture) {
  StartMachine(2, 128);
  const std::string path = "solvind_printer_test.txt";
  std::snprintf(solvind_config.printer_file, sizeof solvind_config.printer_file, "%s", path.c_str());
  ASSERT_EQ(printer_open(), 1);
  for (uint8_t c : {uint8_t('H' | 0x80), uint8_t('i'), uint8_t('!' | 0x80)}) Out(0xEF00, c);
  EXPECT_EQ(solvind_config.printer_data, ('!' | 0x80) ^ 0x80);
  printer_close();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(testhost_read_file(path, &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "H!");
  std::remove(path.c_str());
}

TEST(SolvindPorts, FloppyPortsReachTheController) {
  StartMachine(2, 128);
  Out(0xFA7E, 1);
  EXPECT_EQ(FDC.motor, 1);
  EXPECT_EQ(In(0xFB7E), 0x80);
  Out(0xFB7F, 0x08);  // sense interrupt status: drive A's ready change, no disk
  EXPECT_EQ(In(0xFB7E), 0xD0);
  EXPECT_EQ(In(0xFB7F), 0xC8);
  EXPECT_EQ(In(0xFB7F), 0);
  EXPECT_EQ(In(0xFB7E), 0x80);
  Out(0xFAFE, 0);  // low byte 0x80 or above: not the floppy
  EXPECT_EQ(FDC.motor, 1);
  EXPECT_EQ(In(0xFBFF), 0xFF);
}

TEST(SolvindPorts, MultifacePagingAndRamCopies) {
  testhost_reset();
  StartMachine(2, 128);
  emulator_free();
  // A Multiface ROM file with its signature.
  std::vector<uint8_t> mf(8192, 0xEE);
  std::memcpy(mf.data() + 0x0D32, "MULTIFACE 2", 11);
  FILE* f = std::fopen("mf2_test.rom", "wb");
  ASSERT_TRUE(f);
  std::fwrite(mf.data(), 1, mf.size(), f);
  std::fclose(f);
  std::snprintf(solvind_config.rom_path, sizeof solvind_config.rom_path, ".");
  std::snprintf(solvind_config.rom_mf2, sizeof solvind_config.rom_mf2, "mf2_test.rom");
  solvind_config.mf2 = 1;
  ASSERT_EQ(emulator_init(), 0);
  ASSERT_TRUE(pbMF2ROM);
  EXPECT_EQ(pbMF2ROM[0], 0xEE);
  Out(0xFEE8, 0);
  EXPECT_EQ(read_pages[0], pbMF2ROM);
  EXPECT_EQ(write_pages[0], pbMF2ROM);
  Out(0xFEEA, 0);
  EXPECT_EQ(read_pages[0], pbROMlo);
  // Copies of hardware writes.
  Out(0x7F00, 0x03);
  Out(0x7F00, 0x4B);
  EXPECT_EQ(pbMF2ROM[0x3FCF], 0x03);
  EXPECT_EQ(pbMF2ROM[0x3F93], 0x4B);
  Out(0x7F00, 0x10);
  Out(0x7F00, 0x54);
  EXPECT_EQ(pbMF2ROM[0x3FD0], 0x54);
  Out(0x7F00, 0x89);
  EXPECT_EQ(pbMF2ROM[0x3FEF], 0x89);
  Out(0x7F00, 0xC1);
  EXPECT_EQ(pbMF2ROM[0x3FFF], 0xC1);
  Out(0xBC00, 7);
  Out(0xBD00, 0x1E);
  EXPECT_EQ(pbMF2ROM[0x3CFF], 7);
  EXPECT_EQ(pbMF2ROM[0x3DB7], 0x1E);
  Out(0xDF00, 7);
  EXPECT_EQ(pbMF2ROM[0x3AAC], 7);
  Out(0xF700, 0x82);
  EXPECT_EQ(pbMF2ROM[0x37FF], 0x82);
  // A file without the signature switches the Multiface off.
  emulator_free();
  mf[0x0D32] = 'X';
  f = std::fopen("mf2_test.rom", "wb");
  std::fwrite(mf.data(), 1, mf.size(), f);
  std::fclose(f);
  ASSERT_EQ(emulator_init(), 0);
  EXPECT_EQ(solvind_config.mf2, 0);
  EXPECT_EQ(solvind_config.rom_mf2[0], 0);
  EXPECT_FALSE(pbMF2ROM);
  std::remove("mf2_test.rom");
}

// ---- ROMs ------------------------------------------------------------------------------------

TEST(SolvindRoms, RealRomsLoadThroughTheSeam) {
  testhost_reset();
  if (!testhost_serve_rom_folder(testhost_rom_folder()))
    GTEST_SKIP() << "the real ROMs are missing in " << testhost_rom_folder();
  std::vector<uint8_t> want;
  ASSERT_TRUE(testhost_read_file(testhost_rom_folder() + "/cpc6128.rom", &want));
  ASSERT_EQ(emulator_init(), 0);
  EXPECT_EQ(std::memcmp(pbROMlo, want.data(), 0x8000), 0);
  ASSERT_TRUE(memmap_ROM[7]);
  EXPECT_EQ(memmap_ROM[7][0], 1);  // AMSDOS is a background ROM
}

TEST(SolvindRoms, SystemRomMissingOrShort) {
  testhost_reset();
  EXPECT_EQ(emulator_init(), ERR_SYSTEM_ROM);
  emulator_free();
  testhost_reset();
  testhost_add_resource("CPC6128", "ROM", Tagged(0x7FFF, 1));  // one byte short
  EXPECT_EQ(emulator_init(), ERR_SYSTEM_ROM);
  emulator_free();
  uint8_t buffer[16];
  testhost_add_resource("PROTEXT", "ROM", Tagged(8, 1));
  EXPECT_EQ(load_resource_file("<protext.rom>", buffer, 16), 0);
  EXPECT_EQ(load_resource_file("<protext.rom>", buffer, 8), 1);
  EXPECT_EQ(load_resource_file("some/folder/protext.rom", buffer, 8), 1);
  EXPECT_EQ(load_resource_file("protext", buffer, 8), 0);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

TEST(SolvindRoms, ExpansionRomFiles) {
  std::vector<uint8_t> with_header(128 + 0x4000, 0x33);
  with_header[0] = 0;      // the header's first byte
  with_header[128] = 1;    // the ROM's type byte
  WriteFile("hdr_test.rom", with_header);
  std::vector<uint8_t> foreground(0x4000, 0x44);
  foreground[0] = 0;
  WriteFile("fg_test.rom", foreground);
  StartMachine(2, 128);
  emulator_free();
  std::vector<uint8_t> protext = Tagged(0x4000, 0x55);
  protext[0] = 1;
  testhost_add_resource("PROTEXT", "ROM", protext);
  std::snprintf(solvind_config.rom_path, sizeof solvind_config.rom_path, ".");
  std::snprintf(solvind_config.rom_file[3], TEXT_SIZE, "hdr_test.rom");
  std::snprintf(solvind_config.rom_file[4], TEXT_SIZE, "fg_test.rom");
  std::snprintf(solvind_config.rom_file[5], TEXT_SIZE, "protext.rom");
  std::snprintf(solvind_config.rom_file[6], TEXT_SIZE, "nothing.rom");
  testing::internal::CaptureStderr();
  ASSERT_EQ(emulator_init(), 0);
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(memmap_ROM[3]);
  EXPECT_EQ(memmap_ROM[3][0], 1);
  EXPECT_EQ(memmap_ROM[3][1], 0x33);
  EXPECT_FALSE(memmap_ROM[4]);
  EXPECT_EQ(solvind_config.rom_file[4][0], 0);
  EXPECT_NE(errors.find("ERROR: fg_test.rom is not a CPC ROM file - clearing ROM slot 4.\n"), std::string::npos);
  ASSERT_TRUE(memmap_ROM[5]);
  EXPECT_EQ(memmap_ROM[5][1], 0x55);
  EXPECT_FALSE(memmap_ROM[6]);
  EXPECT_NE(errors.find("ERROR: The nothing.rom file is missing - clearing ROM slot 6.\n"), std::string::npos);
  std::remove("hdr_test.rom");
  std::remove("fg_test.rom");
}

TEST(SolvindRoms, LayoutsPatchTheKeyTableAndCharset) {
  struct Case {
    int model, offset;
  } cases[] = {{0, 0x1D69}, {1, 0x1EEF}, {2, 0x1EEF}};
  for (const Case& c : cases) {
    for (int layout : {1, 2}) {
      std::vector<uint8_t> rom(0x8000, 0x00), before;
      before = rom;
      apply_keyboard_layout(rom.data(), c.model, layout);
      int first = -1, last = -1, in_charset = 0;
      for (int n = 0; n < 0x8000; ++n) {
        if (rom[n] == before[n]) continue;
        if (n >= 0x3800 && n < 0x4000) {
          ++in_charset;
          continue;
        }
        if (first < 0) first = n;
        last = n;
      }
      EXPECT_GE(first, c.offset) << c.model << "/" << layout;
      EXPECT_LT(last, c.offset + 240) << c.model << "/" << layout;
      EXPECT_GT(in_charset, 0);
    }
    std::vector<uint8_t> rom(0x8000, 0), before(0x8000, 0);
    apply_keyboard_layout(rom.data(), c.model, 0);
    EXPECT_EQ(rom, before);
  }
}

// ---- keyboard --------------------------------------------------------------------------------

TEST(SolvindKeyboard, MapHoldsExactly84Keys) {
  int mapped = 0;
  for (int symbol = -5; symbol < 400; ++symbol) {
    const int code = map_sdl_key(symbol);
    if (code == 0xFF) continue;
    ++mapped;
    EXPECT_GE(symbol, 0);
    EXPECT_LT(symbol, 320);
    EXPECT_LT(code >> 4, 10);
    EXPECT_LT(code & 15, 8);
  }
  EXPECT_EQ(mapped, 84);
  struct Case {
    int symbol, code;
  } cases[] = {{273, 0x00}, {308, 0x11}, {13, 0x22}, {181, 0x22}, {304, 0x25}, {303, 0x25},
               {59, 0x35}, {'p', 0x33}, {'0', 0x40}, {95, 0x50}, {' ', 0x57}, {'x', 0x77},
               {27, 0x82}, {'z', 0x87}, {8, 0x97}, {176, 0x97}, {96, 0xFF}, {282, 0xFF}, {293, 0xFF}};
  for (const Case& c : cases) EXPECT_EQ(map_sdl_key(c.symbol), c.code) << c.symbol;
}

TEST(SolvindMachine, ResetState) {
  StartMachine(2, 128);
  EXPECT_EQ(z80.ix.w, 0xFFFF);
  EXPECT_EQ(z80.iy.w, 0xFFFF);
  EXPECT_EQ(z80.af.w, 0x0040);
  EXPECT_EQ(solvind_config.slice_cycles, 80000);
  EXPECT_EQ(solvind_config.printer_data, 0xFF);
  EXPECT_EQ(CRTC.registers[4], 0x26);  // jumpers bit 4 set
  EXPECT_EQ(CRTC.requested_addr, 0xC000);
  solvind_config.jumpers = 0x0E;
  emulator_reset(0);
  EXPECT_EQ(CRTC.registers[4], 0x1F);
  EXPECT_EQ(CRTC.vt_adjust, 6);
  for (uint8_t row : keyboard_matrix) EXPECT_EQ(row, 0xFF);
}

}  // namespace
