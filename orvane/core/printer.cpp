// The printer port of the Orvane core with its three output methods: the text file
// "printer.txt" in the current folder (a byte is printed when the strobe, bit 7, is set; the
// eighth data bit comes from the CRTC of type 3), nothing, or the Digiblaster DAC.  The
// Digiblaster's level is kept per host sample in the sound module's level buffer: each level
// change fills the samples elapsed since the last one with the old level, and the frame's end
// fills the rest.  Called by the port decoder, the CRTC, snapshots, the sound module and the
// host's settings.
#include "printer.h"

#include "machine.h"
#include "orvane_host.h"

namespace {

const char kPrinterFile[] = "printer.txt";

struct Printer {
  uint8_t latch;
  uint8_t bit7;  // 0 or 0x80
  int method;
  HostFile file;
};

struct Digiblaster {
  uint8_t level;
  uint32_t time;       // core microseconds of the last change
  uint32_t fraction;   // of a sample, 16 bits
  int position;        // next sample of the level buffer
  uint8_t* levels;     // null without host sound
  int samples;
  uint32_t per_microsecond;  // host samples per microsecond, 16.16
};

Printer g_printer = {0, 0, PRINTER_DIGIBLASTER, nullptr};
Digiblaster g_digi = {};

// Fills the level buffer with the current level up to now (never past its end).
void FillToNow() {
  const uint32_t now = GetCycleCounter();
  const uint64_t n = static_cast<uint64_t>(CyclesBetween(g_digi.time, now)) * g_digi.per_microsecond +
                     g_digi.fraction;
  g_digi.fraction = static_cast<uint32_t>(n & 0xFFFF);
  g_digi.time = now;
  if (!g_digi.levels) return;
  uint64_t count = n >> 16;
  while (count-- && g_digi.position < g_digi.samples) g_digi.levels[g_digi.position++] = g_digi.level;
}

}  // namespace

// ---- Printer port --------------------------------------------------------------------------

void PrinterSetMethod(int method) {
  if (g_printer.method == PRINTER_FILE) ClosePrinterFile();
  if (method == PRINTER_FILE) g_printer.file = HostOpenFile(kPrinterFile, HOST_FILE_WRITE);
  g_printer.method = method;
}

int GetPrinterMethod(void) { return g_printer.method; }

void PrinterPortWrite(uint8_t value) {
  g_printer.latch = value;
  switch (g_printer.method) {
    case PRINTER_FILE:
      if ((value & 0x80) && g_printer.file) {
        const uint8_t b = static_cast<uint8_t>(g_printer.bit7 | (value & 0x7F));
        HostWriteFile(g_printer.file, &b, 1);
      }
      break;
    case PRINTER_DIGIBLASTER:
      DigiblasterWrite(static_cast<uint8_t>(value ^ 0x80));
      break;
    default:
      break;
  }
}

uint8_t GetPrinterLatch(void) { return g_printer.latch; }

void ClosePrinterFile(void) {
  if (g_printer.file) HostCloseFile(g_printer.file);
  g_printer.file = nullptr;
}

void SetPrinterBit7(int value) { g_printer.bit7 = static_cast<uint8_t>((value & 1) << 7); }

// ---- Digiblaster -------------------------------------------------------------------------

void DigiblasterSetFormat(uint8_t* levels, int samples, uint32_t samples_per_microsecond) {
  g_digi.levels = levels;
  g_digi.samples = levels ? samples : 0;
  g_digi.per_microsecond = samples_per_microsecond;
  g_digi.position = 0;
  g_digi.fraction = 0;
  g_digi.time = GetCycleCounter();
}

void DigiblasterReset(void) {
  g_digi.time = 0;
  g_digi.fraction = 0;
  g_digi.position = 0;
}

void DigiblasterWrite(uint8_t level) {
  if (level == g_digi.level) return;
  FillToNow();
  g_digi.level = level;
}

void DigiblasterFlush(void) {
  FillToNow();
  // The rest of a frame that ended early in samples keeps the level too.
  while (g_digi.levels && g_digi.position < g_digi.samples) g_digi.levels[g_digi.position++] = g_digi.level;
  g_digi.position = 0;
}

uint8_t GetDigiblasterLevel(void) { return g_digi.level; }
