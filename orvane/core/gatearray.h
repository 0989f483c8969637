// The gate array of the Orvane core: pens and inks, the mode/ROM/interrupt register, the RAM
// configuration, the 52-line raster interrupt with its VSYNC delay, and the monitor's hardware
// colour tables (colour in two schemes, green, grey).
// Timing: GateArrayLineTick runs once per HSYNC end (called by the CRTC).
#pragma once
#include <cstdint>

// The chip's state in one record (snapshots and the debugger read and write it whole; the
// monitor's colour tables are the host's setting and live apart).
struct GateArrayState {
  uint8_t pen_select;
  uint8_t pen;  // 0-15, 16 the border
  uint8_t ink[17];
  uint8_t last_ink;
  uint8_t mode_rom;
  uint8_t ram_config;
  uint8_t line_counter;  // 0-51
  uint8_t vsync_delay;   // lines still to wait
};
GateArrayState *GetGateArrayState(void);

void GateArrayInit(void);  // builds the monitor palettes (core start-up)
void GateArrayWrite(uint8_t value);
void GateArrayReset(void);
void GateArrayLineTick(void);
void GateArrayStartVsyncDelay(void);
void GateArrayAckInterrupt(void);
void GateArrayClearInterrupt(void);
void GateArrayRaiseInterrupt(void);

int GetPenColour(int pen);  // hardware colour 0-31 of pen 0-16
void SetPenColour(int pen, int colour);
int GetSelectedPen(void);
void SetSelectedPen(int pen);
int GetRamConfiguration(void);
void SetRamConfiguration(int value);
int GetModeRomValue(void);
void SetModeRomValue(int value);
int GetLineCounter(void);
void SetLineCounter(int value);
void ResetLineCounter(void);
int GetVsyncDelay(void);  // lines already passed (0-2)
void SetVsyncDelay(int passed);
void GetPenRgb(int pen, uint8_t rgb[3]);  // the pen's colour on the current monitor

void SetHardwarePalette(int monitor);
void SetMonitorType(int type);
int GetMonitorType(void);
void SetMonitorBrightness(int b);
int GetMonitorBrightness(void);
// The colour monitor's scheme (0 or 1); the grey monitor takes the scheme chosen at start-up.
void SetColourScheme(int scheme);
int GetColourScheme(void);
// Hardware colour n (0-31) on monitor 0 colour, 1 green, 2 grey.
void GetMonitorColour(int monitor, int n, uint8_t rgb[3]);
