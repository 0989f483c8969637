// Stand-ins for chips the machine layer talks to whose modules are not written yet: a floppy
// controller that is never ready for data, a sound chip that only keeps its registers (enough
// for the keyboard, which is read through register 14), a printer port, Multiface and KC
// Compact counter chip that ignore what they are sent. A module that defines one of these
// functions removes its stand-in here.
#include "devices.h"
#include "memory.h"

namespace {

uint8_t g_psg_regs[16];
int g_psg_selected;

}  // namespace

void PsgReset(void) {
  for (int r = 0; r <= 14; r++) {
    g_psg_selected = r;
    PsgWriteRegister(0);
  }
  g_psg_selected = 0;
}
void PsgSelectRegister(uint8_t value) { g_psg_selected = value & 15; }
int PsgGetSelected(void) { return g_psg_selected; }
uint8_t PsgReadRegister(void) {
  static const uint8_t kMask[16] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                                    0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};
  const int r = g_psg_selected;
  if (r == 14) {
    uint8_t row = ReadKeyboardRow(GetPpiKeyboardRow());
    return (g_psg_regs[7] & 0x40) ? (uint8_t)(row & g_psg_regs[14]) : row;
  }
  if (r == 15) return (g_psg_regs[7] & 0x80) ? g_psg_regs[15] : 0xFF;
  return (uint8_t)(g_psg_regs[r] & kMask[r]);
}
void PsgWriteRegister(uint8_t value) { g_psg_regs[g_psg_selected] = value; }
uint8_t PsgGetRegister(int reg) { return g_psg_regs[reg & 15]; }
void LogSoundEvent(int, int, int) {}

void PrinterPortWrite(uint8_t) {}
void MultifacePortWrite(uint16_t, uint8_t) {}
void KcCioWrite(int, uint8_t) {}
uint8_t KcCioRead(int) { return 0xFF; }
