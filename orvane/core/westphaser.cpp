// The Westphaser light gun of the Orvane core (joystick-port device 2): a timing state machine
// started by the trigger, which presses the gun's keys in the keyboard matrix for set times and
// then plays out its 80-byte position buffer.  The host resets and triggers it once a frame
// (from the numeric keypad); reading keyboard row 9 while the gun is selected advances it by
// the microseconds since the last read.
//
// States: 0 idle; 1 fired (key 77 pressed); 2 the frame delay; 4 key 72 for 35 us; 5 key 72
// for 36 us; 6 one position byte every 4 us until the 80 bytes are out; then idle again.
#include "machine.h"
#include "ppi.h"
#include "printer.h"

namespace {

enum { POSITION_BYTES = 80, FRAME_DELAY = 19968 };

struct Westphaser {
  int state;
  uint32_t time_left;   // microseconds left in the state
  uint32_t last_read;   // core microseconds
  uint32_t delay;       // the frame delay of state 2
  uint8_t line;         // the gun's joystick-row byte
  uint8_t previous_line;
  uint8_t positions[POSITION_BYTES];
  int next_position;
  int count;
};

Westphaser g_gun = {0, 0, 0, FRAME_DELAY, 0xFF, 0xFF, {0}, 0, 0};

// Enters a state: its time and its action.
void Enter(int state) {
  g_gun.state = state;
  switch (state) {
    case 2:
      g_gun.time_left = g_gun.delay;
      break;
    case 4:
      CpcKeyDown(72);
      g_gun.time_left = 35;
      break;
    case 5:
      CpcKeyDown(72);
      g_gun.time_left = 36;
      break;
    case 6:
      g_gun.line = g_gun.positions[g_gun.next_position++ % POSITION_BYTES];
      g_gun.count--;
      g_gun.time_left = 4;
      break;
    default:  // 0
      g_gun.line = static_cast<uint8_t>((g_gun.line & 0x80) | 0x7F);
      g_gun.time_left = 0;
      break;
  }
}

int NextState(int state) {
  switch (state) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 5;
    case 5:
      g_gun.next_position = 0;
      g_gun.count = POSITION_BYTES;
      return 6;
    default:  // 6
      return g_gun.count == 0 ? 0 : 6;
  }
}

}  // namespace

void WestphaserReset(void) { g_gun.delay = FRAME_DELAY; }

void WestphaserTrigger(void) {
  const uint8_t changed = static_cast<uint8_t>(g_gun.line ^ g_gun.previous_line);
  if ((changed & 0x10) && (g_gun.line & 0x10)) WestphaserFire();
  g_gun.previous_line = g_gun.line;
}

void WestphaserFire(void) {
  if (g_gun.state != 0) return;
  CpcKeyDown(77);
  g_gun.state = 1;
  g_gun.time_left = 0;
}

void WestphaserStep(uint32_t elapsed) {
  while (g_gun.state != 0) {
    if (g_gun.time_left >= elapsed) {
      g_gun.time_left -= elapsed;
      return;
    }
    elapsed -= g_gun.time_left;
    Enter(NextState(g_gun.state));
  }
}

uint8_t WestphaserRead(void) {
  const uint32_t now = GetCycleCounter();
  WestphaserStep(CyclesBetween(g_gun.last_read, now));
  g_gun.last_read = now;
  return 0xFF;
}

int WestphaserState(void) { return g_gun.state; }
uint32_t WestphaserTimeLeft(void) { return g_gun.time_left; }
