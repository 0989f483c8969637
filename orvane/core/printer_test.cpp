// The printer port's methods (the file, nothing, the Digiblaster), the eighth data bit from
// the CRTC of type 3, the printer file closed at shutdown, and the Westphaser's states, delays
// and keys.
#include <gtest/gtest.h>

#include <vector>

#include "core.h"
#include "core_fixture.h"
#include "crtc.h"
#include "machine.h"
#include "memory.h"
#include "printer.h"
#include "testhost.h"

namespace {

class Printer : public CoreOnDummyRoms {
 protected:
  static std::vector<uint8_t> File() {
    const std::vector<uint8_t>* f = TestHostGetFile("printer.txt");
    return f ? *f : std::vector<uint8_t>{0xEE};
  }
};

TEST_F(Printer, FileMethodPrintsOnTheStrobe) {
  EXPECT_EQ(GetPrinterMethod(), PRINTER_DIGIBLASTER);  // the default
  PrinterSetMethod(PRINTER_FILE);
  EXPECT_EQ(TestHostGetStats()->open_files, 1);
  PrinterPortWrite(0x41);  // data without the strobe
  PrinterPortWrite(0xC1);  // strobe: one 0x41
  EXPECT_EQ(File(), (std::vector<uint8_t>{0x41}));
  EXPECT_EQ(GetPrinterLatch(), 0xC1);
  // The eighth data bit comes from bit 3 of R12 of the CRTC of type 3, and only there.
  SetCrtcChipType(3);
  CrtcSelectRegister(12);
  CrtcWriteRegister(0x08);
  PrinterPortWrite(0xC2);
  SetCrtcChipType(0);
  CrtcWriteRegister(0x00);  // type 0: no change
  PrinterPortWrite(0xC3);
  SetPrinterBit7(0);
  PrinterPortWrite(0xC4);
  EXPECT_EQ(File(), (std::vector<uint8_t>{0x41, 0xC2, 0xC3, 0x44}));
  // Switching to the Digiblaster closes the file; back to the file truncates it.
  PrinterSetMethod(PRINTER_DIGIBLASTER);
  EXPECT_EQ(TestHostGetStats()->open_files, 0);
  PrinterPortWrite(0xC5);
  EXPECT_EQ(File().size(), 4u);
  PrinterSetMethod(PRINTER_FILE);
  EXPECT_TRUE(File().empty());
  PrinterSetMethod(PRINTER_NONE);
  PrinterPortWrite(0xC6);
  EXPECT_TRUE(File().empty());
  EXPECT_EQ(GetPrinterLatch(), 0xC6);
  EXPECT_EQ(TestHostGetStats()->open_files, 0);
}

TEST_F(Printer, ShutdownClosesThePrinterFile) {
  PrinterSetMethod(PRINTER_FILE);
  PrinterPortWrite(0xC8);
  CoreShutdown();
  EXPECT_EQ(TestHostGetStats()->open_files, 0);
  EXPECT_EQ(File(), (std::vector<uint8_t>{0x48}));
  ASSERT_EQ(CoreInit(), 1);
}

TEST_F(Printer, DigiblasterTakesTheFlippedByte) {
  PrinterPortWrite(0x80);
  EXPECT_EQ(GetDigiblasterLevel(), 0x00);  // silence
  PrinterPortWrite(0xFF);
  EXPECT_EQ(GetDigiblasterLevel(), 0x7F);
  PrinterPortWrite(0x00);
  EXPECT_EQ(GetDigiblasterLevel(), 0x80);
  // Without host sound there is no level buffer: flushing is harmless.
  DigiblasterFlush();
}

// Westphaser: fired, the frame delay, key 72 for 35 then 36 microseconds, 80 position bytes of
// 4 microseconds, then idle.
TEST_F(Printer, WestphaserStatesDelaysAndKeys) {
  ReleaseAllKeys();
  WestphaserReset();
  EXPECT_EQ(WestphaserState(), 0);
  WestphaserStep(1000);  // idle: nothing happens
  EXPECT_EQ(WestphaserState(), 0);
  WestphaserFire();
  EXPECT_EQ(WestphaserState(), 1);
  EXPECT_EQ(ReadKeyboardRow(9) & 0x20, 0);  // key 77 pressed
  WestphaserFire();  // busy: ignored
  EXPECT_EQ(WestphaserState(), 1);
  struct Step {
    uint32_t elapsed;
    int state;
    uint32_t left;
  } steps[] = {
      {1, 2, 19967},   // into the frame delay, one microsecond of it gone
      {19967, 2, 0},   // the delay covers it exactly
      {1, 4, 34},      // key 72 for 35
      {34 + 10, 5, 26},  // then 36 more
      {26 + 4, 6, 0},  // the first position byte
      {4 * 78, 6, 0},  // all but the last
      {3, 6, 1},
      {5, 0, 0},       // the last one done: idle
  };
  for (const Step& s : steps) {
    WestphaserStep(s.elapsed);
    EXPECT_EQ(WestphaserState(), s.state) << s.elapsed;
    EXPECT_EQ(WestphaserTimeLeft(), s.left) << s.elapsed;
  }
  EXPECT_EQ(ReadKeyboardRow(9) & 0x01, 0);  // key 72 pressed
  // A trigger without a rising edge on bit 4 of the line does not fire.
  WestphaserTrigger();
  EXPECT_EQ(WestphaserState(), 0);
  // Row 9 reads 0x7F with the keyboard's bit 7 while the gun is selected.
  ReleaseAllKeys();
  SetJoystickPortDevice(JOYPORT_WESTPHASER);
  EXPECT_EQ(ReadKeyboardRow(9), 0xFF);
  CpcKeyDown(79);
  EXPECT_EQ(ReadKeyboardRow(9), 0x7F);
  SetJoystickPortDevice(JOYPORT_JOYSTICK);
  ReleaseAllKeys();
}

// Reading row 9 advances the gun by the microseconds since the last read.
TEST_F(Printer, WestphaserReadAdvancesWithTime) {
  SetJoystickPortDevice(JOYPORT_WESTPHASER);
  ReadKeyboardRow(9);
  WestphaserFire();
  AddCycles(100);
  ReadKeyboardRow(9);
  EXPECT_EQ(WestphaserState(), 2);
  EXPECT_EQ(WestphaserTimeLeft(), 19968u - 100);
  AddCycles(19868 + 40);  // the delay, key 72's 35 microseconds and 5 of the next 36
  EXPECT_EQ(WestphaserRead(), 0xFF);
  EXPECT_EQ(WestphaserState(), 5);
  EXPECT_EQ(WestphaserTimeLeft(), 31u);
  SetJoystickPortDevice(JOYPORT_JOYSTICK);
  ReleaseAllKeys();
}

}  // namespace
