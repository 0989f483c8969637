// The PPI 8255 of the Orvane core with the keyboard matrix and the joystick line's devices
// (mice, light guns) that are read through it, the sound-chip bus function and the cassette
// lines.  Its state is one record (PpiState) that a snapshot or the debugger reads whole, and
// PpiReset resets the chip alone.
#pragma once
#include <cstdint>

enum {
  JOYPORT_AMX_MOUSE = 0, JOYPORT_JOYSTICK = 1, JOYPORT_WESTPHASER = 2, JOYPORT_SPANISH_GUN = 3
};

// The chip's state (the keyboard matrix and the joystick line's devices are kept apart).
struct PpiState {
  uint8_t latch[3];      // output latches A, B, C
  uint8_t effective[3];  // latch OR input mask
  uint8_t mask[3];       // 0xFF where the port (or half of port C) is an input
  uint8_t control;
  uint8_t input_a;  // the sound chip's data (0xFF when not reading)
  uint8_t input_b;
  uint8_t input_c;  // constant 0x2F
  uint8_t previous_c;
  uint8_t row;          // keyboard row, port C bits 0-3
  uint8_t function;     // sound-chip bus function, port C bits 7-6
  uint8_t plus_active;  // CPC+: a function is active until bits 7-6 return to 0
  uint32_t tape_time;   // cycle count of the last tape sample
  int tape_source;      // 0 sample file, 1 TZX/CDT image
  uint8_t port_b_constant;
};
PpiState *GetPpiState(void);

// Keyboard matrix: key k is bit k mod 8 of row k div 8, 0 = pressed; 80 is no key.
void CpcKeyDown(int key);
void CpcKeyUp(int key);
void ReleaseAllKeys(void);
uint8_t ReadKeyboardRow(int row);  // row 9 with the joystick-port device
void SetJoystickPortDevice(int device);
int GetJoystickPortDevice(void);
void SetAmxMouseInput(int dx, int dy, int left, int right);
void SetPortMouseInput(int dx, int dy, int left, int right);
void SetPenGunInput(int x, int y, int trigger);
void SetSpanishLightgunInput(int x, int y, int trigger);

// PPI 8255.
void PpiReset(void);
void PpiWrite(int port, uint8_t value);  // 0 A, 1 B, 2 C, 3 control
uint8_t PpiRead(int port);
void SetTapeSource(int source);
int GetTapeSource(void);
int GetPpiKeyboardRow(void);
uint8_t GetPpiLatch(int port);
uint8_t GetPpiControl(void);

// The joystick line's ports: the pen-gun port 0xFBFE (every OUT there) and the port mouse's
// X, Y and button bytes (0xFBEE, 0xFBEF, 0xFAEF).
void PenGunPortWrite(uint8_t value);
uint8_t PortMouseX(void);
uint8_t PortMouseY(void);
uint8_t PortMouseButtons(void);
