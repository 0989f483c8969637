// The PPI 8255 of the Orvane core with what hangs on it: the keyboard matrix (read through the
// sound chip's register 14), the joystick line with its mice and light guns, the sound-chip
// bus function, the cassette motor and levels. Called by the port decoder, the sound chip's
// register 14, the machine reset and the host's input (keys, mice, guns).
#include "ppi.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "crtc.h"
#include "devices.h"
#include "memory.h"
#include "printer.h"
#include "tape.h"

namespace {

struct AmxMouse {
  uint8_t value;  // row-9 bits: 0 = active
  uint32_t pulse;  // microseconds of direction pulse left
  uint32_t last;   // cycle count of the last read
};

struct PortMouse {
  uint8_t x, y, buttons;
};

struct Guns {
  int pen_trigger;
  uint8_t last_fbfe;
  int spanish_armed;
  uint32_t spanish_delay;
  uint32_t spanish_start;
};

// What hangs on the PPI's lines besides the sound chip: the keyboard matrix (16 rows, 10 to
// 15 always 0xFF) and the devices of the joystick line.  The host's typing and console threads
// write the matrix while the emulation reads it, without a lock: each row is a relaxed atomic.
struct Inputs {
  std::atomic<uint8_t> matrix[16];
  int joyport;
  AmxMouse amx;
  PortMouse pmouse;
  Guns guns;
};

PpiState g_ppi;
Inputs g_in = {{0}, JOYPORT_JOYSTICK, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 0, 0}};

void RunBusFunction() {
  switch (g_ppi.function) {
    case 1:
      g_ppi.input_a = PsgReadRegister();
      break;
    case 2:
      PsgWriteRegister(g_ppi.effective[0]);
      break;
    case 3:
      PsgSelectRegister(g_ppi.effective[0]);
      break;
    default:
      break;
  }
  if (g_ppi.function != 1) g_ppi.input_a = 0xFF;
}

void WritePortA() {
  g_ppi.effective[0] = (uint8_t)(g_ppi.latch[0] | g_ppi.mask[0]);
  RunBusFunction();
}

void WritePortB() { g_ppi.effective[1] = (uint8_t)(g_ppi.latch[1] | g_ppi.mask[1]); }

void WritePortC() {
  const uint8_t c = g_ppi.effective[2] = (uint8_t)(g_ppi.latch[2] | g_ppi.mask[2]);
  if ((c ^ g_ppi.previous_c) & 0x20) LogSoundEvent(4, (c & 0x20) ? 255 : 0, 0);
  g_ppi.row = c & 15;
  const uint8_t f = (uint8_t)(c >> 6);
  if (GetMachineFamily() == MACHINE_FAMILY_PLUS) {
    if (f == 0) {
      g_ppi.function = 0;
      g_ppi.plus_active = 0;
    } else if (!g_ppi.plus_active) {
      g_ppi.function = f;
      g_ppi.plus_active = 1;
    }
  } else {
    g_ppi.function = f;
  }
  RunBusFunction();
  if ((c & 0x10) && !(g_ppi.previous_c & 0x10)) g_ppi.tape_time = GetCycleCounter();
  g_ppi.previous_c = c;
}

uint8_t ReadPort(int n, uint8_t input) {
  return (uint8_t)((g_ppi.latch[n] & ~g_ppi.mask[n]) | (input & g_ppi.mask[n]));
}

uint8_t PortBInput() {
  uint8_t v = g_ppi.port_b_constant;
  if (GetCrtcState()->flags & CRTC_VSYNC) v |= 1;
  // Bit 7 is the cassette input while the motor runs: the level of the tape source, whose
  // time base then moves to now; 0 with the motor off.
  if (g_ppi.effective[2] & 0x10) {
    const uint32_t now = GetCycleCounter();
    const int level = g_ppi.tape_source ? TapeReadBit(CyclesBetween(g_ppi.tape_time, now) * 4)
                                        : SampleTapeReadBit(g_ppi.tape_time, now);
    if (level) v |= 0x80;
    g_ppi.tape_time = now;
  }
  return v;
}

uint8_t AmxRow() {
  uint32_t now = GetCycleCounter();
  uint32_t elapsed = CyclesBetween(g_in.amx.last, now);
  g_in.amx.last = now;
  if (g_in.amx.pulse) {
    if (elapsed >= g_in.amx.pulse) {
      g_in.amx.pulse = 0;
      g_in.amx.value |= 0x0F;  // the direction bits go back to inactive
    } else {
      g_in.amx.pulse -= elapsed;
    }
  }
  return g_in.amx.value;
}

// Delay until the beam reaches screen position (x, y) of the 768 by 272 picture.
uint32_t BeamDelay(int x, int y) {
  int lines = (y - CrtcGetBeamLine()) % 312;
  if (lines < 0) lines += 312;
  int column = x / 8 + 8;
  int d = column - CrtcGetBeamPosition();
  if (d <= 0) d += 64;
  return (uint32_t)(64 * lines + d / 2);
}

uint8_t SpanishRow() {
  if (!g_in.guns.spanish_armed) return 0xFF;
  uint32_t now = GetCycleCounter();
  uint32_t elapsed = CyclesBetween(g_in.guns.spanish_start, now);
  g_in.guns.spanish_start = now;
  if (elapsed < g_in.guns.spanish_delay) {
    g_in.guns.spanish_delay -= elapsed;
    return 0xCF;
  }
  g_in.guns.spanish_armed = 0;
  return 0xCD;
}

}  // namespace

// ---- keyboard -------------------------------------------------------------------------------

void CpcKeyDown(int key) {
  if (key < 0 || key >= 80) return;
  g_in.matrix[key >> 3].fetch_and((uint8_t)~(1u << (key & 7)), std::memory_order_relaxed);
}

void CpcKeyUp(int key) {
  if (key < 0 || key >= 80) return;
  g_in.matrix[key >> 3].fetch_or((uint8_t)(1u << (key & 7)), std::memory_order_relaxed);
}

void ReleaseAllKeys(void) {
  for (std::atomic<uint8_t>& row : g_in.matrix) row.store(0xFF, std::memory_order_relaxed);
}

uint8_t ReadKeyboardRow(int row) {
  row &= 15;
  if (row >= 10) return 0xFF;
  if (row != 9) return g_in.matrix[row].load(std::memory_order_relaxed);
  const uint8_t keys = g_in.matrix[9].load(std::memory_order_relaxed);
  uint8_t low;
  switch (g_in.joyport) {
    case JOYPORT_AMX_MOUSE:
      low = AmxRow();
      break;
    case JOYPORT_WESTPHASER:
      low = WestphaserRead();
      break;
    case JOYPORT_SPANISH_GUN:
      low = SpanishRow();
      break;
    default:
      low = keys;
      break;
  }
  return (uint8_t)((keys & 0x80) | (low & 0x7F));
}

void SetJoystickPortDevice(int device) {
  g_in.joyport = (device >= 0 && device <= 3) ? device : JOYPORT_JOYSTICK;
}
int GetJoystickPortDevice(void) { return g_in.joyport; }

void SetAmxMouseInput(int dx, int dy, int left, int right) {
  uint8_t bits = 0;
  if (dx < 0) bits |= 4;
  if (dx > 0) bits |= 8;
  if (dy < 0) bits |= 1;
  if (dy > 0) bits |= 2;
  uint32_t pulse = (uint32_t)abs(dx) * 3328u;
  if (dy != 0) pulse = (uint32_t)abs(dy) * 3328u;
  uint8_t value = (uint8_t)~bits;
  if (left) value &= (uint8_t)~0x10;
  if (right) value &= (uint8_t)~0x20;
  g_in.amx.value = value;
  g_in.amx.pulse = bits ? pulse : 0;
  g_in.amx.last = GetCycleCounter();
}

void SetPortMouseInput(int dx, int dy, int left, int right) {
  g_in.pmouse.x = (uint8_t)(g_in.pmouse.x + dx);
  g_in.pmouse.y = (uint8_t)(g_in.pmouse.y - dy);
  uint8_t b = 0xFF;
  if (left) b = 0xFE;
  if (right) b &= (uint8_t)~2;
  g_in.pmouse.buttons = b;
}

uint8_t PortMouseX(void) { return g_in.pmouse.x; }
uint8_t PortMouseY(void) { return g_in.pmouse.y; }
uint8_t PortMouseButtons(void) { return g_in.pmouse.buttons; }

void SetPenGunInput(int x, int y, int trigger) {
  g_in.guns.pen_trigger = trigger ? 1 : 0;
  if (trigger) CrtcLightPenStrobe((int)BeamDelay(x, y));
}

void PenGunPortWrite(uint8_t value) {
  if ((value & 0x80) && !(g_in.guns.last_fbfe & 0x80) && !g_in.guns.pen_trigger)
    CrtcLightPenStrobe(1);
  g_in.guns.last_fbfe = value;
}

void SetSpanishLightgunInput(int x, int y, int trigger) {
  if (!trigger) return;
  g_in.guns.spanish_armed = 1;
  g_in.guns.spanish_delay = BeamDelay(x, y);
  g_in.guns.spanish_start = GetCycleCounter();
}

// ---- PPI ------------------------------------------------------------------------------------

void PpiSetPortBConstant(uint8_t value) {
  g_ppi.port_b_constant = value;
  g_ppi.input_b = value;
}

void PpiReset(void) {
  const uint8_t constant = g_ppi.port_b_constant ? g_ppi.port_b_constant : 0x1E;
  const int source = g_ppi.tape_source;
  memset(&g_ppi, 0, sizeof g_ppi);
  g_ppi.port_b_constant = constant;
  g_ppi.input_b = constant;
  g_ppi.input_c = 0x2F;
  g_ppi.input_a = 0xFF;
  g_ppi.tape_source = source;
  g_in.guns.last_fbfe = 0x7F;
  PpiWrite(3, 0x9B);
}

void PpiWrite(int port, uint8_t value) {
  switch (port & 3) {
    case 0:
      g_ppi.latch[0] = value;
      WritePortA();
      return;
    case 1:
      g_ppi.latch[1] = value;
      WritePortB();
      return;
    case 2:
      g_ppi.latch[2] = value;
      WritePortC();
      return;
    default:
      break;
  }
  if (value & 0x80) {
    if (GetMachineFamily() == MACHINE_FAMILY_PLUS) {
      g_ppi.control = (uint8_t)((value & 0xF6) | 2);
    } else {
      g_ppi.control = value;
      g_ppi.latch[0] = g_ppi.latch[1] = g_ppi.latch[2] = 0;
    }
    const uint8_t w = g_ppi.control;
    g_ppi.mask[0] = (w & 0x10) ? 0xFF : 0;
    g_ppi.mask[1] = (w & 0x02) ? 0xFF : 0;
    uint8_t c = 0xFF;
    if (!(w & 0x01)) c &= 0xF0;
    if (!(w & 0x08)) c &= 0x0F;
    g_ppi.mask[2] = c;
  } else {
    const uint8_t bit = (uint8_t)(1u << ((value >> 1) & 7));
    if (value & 1)
      g_ppi.latch[2] |= bit;
    else
      g_ppi.latch[2] &= (uint8_t)~bit;
  }
  WritePortA();
  WritePortB();
  WritePortC();
}

uint8_t PpiRead(int port) {
  switch (port & 3) {
    case 0:
      RunBusFunction();
      return ReadPort(0, g_ppi.input_a);
    case 1:
      return ReadPort(1, PortBInput());
    case 2:
      return ReadPort(2, g_ppi.input_c);
    default:
      if (GetMachineFamily() == MACHINE_FAMILY_PLUS)
        return ((g_ppi.control & 0x80) && !(g_ppi.control & 0x10)) ? 0 : 0xFF;
      return 0xFF;
  }
}

void SetTapeSource(int source) { g_ppi.tape_source = source ? 1 : 0; }
int GetTapeSource(void) { return g_ppi.tape_source; }
int GetPpiKeyboardRow(void) { return g_ppi.row; }
PpiState *GetPpiState(void) { return &g_ppi; }
uint8_t GetPpiLatch(int port) { return g_ppi.latch[port & 3]; }
uint8_t GetPpiControl(void) { return g_ppi.control; }
