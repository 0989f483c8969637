// The KC Compact's Z8536 (kc_cio.h). Owns the access state, the 64 registers, the port data
// and counter/timer 3. Called by the port decoder, the CRTC's HSYNC end and the machine's
// interrupt acknowledge.
#include "kc_cio.h"

#include <cstring>

#include "crtc.h"
#include "devices.h"
#include "z80.h"

namespace {

enum {
  REG_MASTER = 0x00,
  REG_PORT_C_POLARITY = 0x05,
  REG_CT3_COUNT_HIGH = 0x14,
  REG_CT3_COUNT_LOW = 0x15,
  REG_CT3_TIME_HIGH = 0x1A,
  REG_CT3_TIME_LOW = 0x1B,
  REG_CT3_MODE = 0x1E,
  REG_PORT_A_POLARITY = 0x22
};
enum { PORT_C = 0, PORT_B = 1, PORT_A = 2, CONTROL = 3 };
enum { MODE_PULSE_MASK = 3, MODE_TRIGGER = 4, MODE_CONTINUOUS = 0x80 };
enum { BIT_TRIGGER = 4 };  // port C bit 2, the counter's trigger input

struct KcCio {
  int state;
  int pointer;
  uint8_t reg[KC_CIO_REGISTERS];
  uint8_t port[3];  // C, B, A data
  uint8_t port_a_output;
  uint8_t port_c_input;  // bit 1 HSYNC, bit 2 VSYNC
  uint8_t port_c_value;  // after the polarity register
  uint8_t previous_bits;
  int output;
  int latch;
};

KcCio g_kc;

uint16_t TimeConstant() {
  return (uint16_t)(g_kc.reg[REG_CT3_TIME_HIGH] << 8 | g_kc.reg[REG_CT3_TIME_LOW]);
}

// The current count lives in its two registers, high byte first.
uint16_t Count() { return (uint16_t)(g_kc.reg[REG_CT3_COUNT_HIGH] << 8 | g_kc.reg[REG_CT3_COUNT_LOW]); }

void SetCount(uint16_t count) {
  g_kc.reg[REG_CT3_COUNT_HIGH] = (uint8_t)(count >> 8);
  g_kc.reg[REG_CT3_COUNT_LOW] = (uint8_t)count;
}

void ControlWrite(uint8_t v) {
  switch (g_kc.state) {
    case 0:
      if (!(v & 1)) g_kc.state = 1;
      break;
    case 1:
      g_kc.pointer = v & 0x3F;
      g_kc.state = 2;
      break;
    default:
      g_kc.reg[g_kc.pointer] = v;
      if (g_kc.pointer == REG_MASTER && (v & 1)) {
        g_kc.state = 0;
        memset(g_kc.reg, 0, sizeof g_kc.reg);
      } else {
        g_kc.state = 1;
      }
      break;
  }
}

}  // namespace

void KcCioInit(void) { memset(&g_kc, 0, sizeof g_kc); }

void KcCioWrite(int group, uint8_t v) {
  switch (group & 3) {
    case CONTROL:
      ControlWrite(v);
      break;
    case PORT_A:
      g_kc.port[PORT_A] = v;
      g_kc.port_a_output = (uint8_t)(v ^ g_kc.reg[REG_PORT_A_POLARITY]);
      break;
    default:
      g_kc.port[group & 3] = v;
      break;
  }
}

uint8_t KcCioRead(int group) {
  if ((group & 3) != CONTROL) return g_kc.port[group & 3];
  if (g_kc.state == 0) return 1;
  g_kc.state = 1;
  return g_kc.reg[g_kc.pointer];
}

void KcLineTick(void) {
  const uint32_t flags = GetCrtcState()->flags;
  g_kc.port_c_input = (uint8_t)(((flags & CRTC_HSYNC) ? 2 : 0) | ((flags & CRTC_VSYNC) ? 4 : 0));
  g_kc.port_c_value = (uint8_t)(g_kc.port_c_input ^ g_kc.reg[REG_PORT_C_POLARITY]);
  const uint8_t bits = g_kc.port_c_value & 0x0F;
  const uint8_t rising = (uint8_t)((bits ^ g_kc.previous_bits) & bits);
  g_kc.previous_bits = bits;
  const uint8_t mode = g_kc.reg[REG_CT3_MODE];
  const int pulse = (mode & MODE_PULSE_MASK) == 0;
  const int before = g_kc.output;
  if ((rising & BIT_TRIGGER) && (mode & MODE_TRIGGER)) {
    SetCount(TimeConstant());
    if (pulse) g_kc.output = 1;
  } else {
    // The count input: the HSYNC bit is sampled just after HSYNC ends, so each tick is taken
    // as one count edge.
    if (pulse) g_kc.output = 0;
    const uint16_t count = Count();
    if (count == 1) {
      if (pulse) g_kc.output = 1;
      if (mode & MODE_CONTINUOUS) SetCount(TimeConstant());
    } else {
      SetCount((uint16_t)(count - 1));
    }
  }
  if (g_kc.output != before && g_kc.output) g_kc.latch = 1;
  if (g_kc.latch) Z80RaiseInt();
}

void ClearKcInterruptLatch(void) { g_kc.latch = 0; }
int GetKcCioState(void) { return g_kc.state; }
uint8_t GetKcCioRegister(int index) { return g_kc.reg[index & 63]; }
int IsKcInterruptLatched(void) { return g_kc.latch; }
