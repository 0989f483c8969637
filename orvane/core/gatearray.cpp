// The gate array of the Orvane core. Owns the ink table, the mode/ROM/interrupt register, the
// RAM-configuration value, the raster line counter and the hardware colour tables of the three
// monitor types. Called by the port decoder (GateArrayWrite), the CRTC (line tick, VSYNC
// delay), the Z80's interrupt acknowledge, the machine reset and the host's monitor settings.
#include "gatearray.h"

#include <cstring>

#include "asic.h"
#include "bmp.h"
#include "memory.h"
#include "renderer.h"
#include "z80.h"

namespace {

// The monitor on the gate array's colour output: a setting of the host, not machine state.
struct Monitor {
  uint8_t colours[32][3];  // hardware colour table of the current monitor type
  int type;
  int brightness;
  int scheme;
  uint8_t green[32][3];
  uint8_t grey[32][3];     // built from the scheme chosen at start-up
};

GateArrayState g_ga;
Monitor g_monitor = {{{0}}, 0, 256, 1, {{0}}, {{0}}};

const uint8_t kScheme[2][32][3] = {
    {{96, 96, 96},   {96, 96, 96},   {0, 255, 96},   {255, 255, 96}, {0, 0, 96},
     {255, 0, 96},   {0, 96, 96},    {255, 96, 96},  {255, 0, 96},   {255, 255, 96},
     {255, 255, 0},  {255, 255, 255}, {255, 0, 0},   {255, 0, 255},  {255, 96, 0},
     {255, 96, 255}, {0, 0, 96},     {0, 255, 96},   {0, 255, 0},    {0, 255, 255},
     {0, 0, 0},      {0, 0, 255},    {0, 96, 0},     {0, 96, 255},   {96, 0, 96},
     {96, 255, 96},  {96, 255, 0},   {96, 255, 255}, {96, 0, 0},     {96, 0, 255},
     {96, 96, 0},    {96, 96, 255}},
    {{163, 163, 163}, {163, 163, 163}, {0, 255, 96},   {239, 195, 79},  {0, 0, 171},
     {255, 0, 96},    {0, 159, 199},   {251, 151, 151}, {255, 0, 96},   {239, 195, 79},
     {255, 255, 0},   {255, 255, 255}, {251, 0, 0},     {255, 0, 255},  {239, 167, 0},
     {235, 103, 235}, {0, 0, 96},      {0, 255, 96},    {0, 255, 0},    {0, 187, 251},
     {0, 0, 0},       {0, 0, 239},     {0, 153, 0},     {0, 153, 255},  {191, 0, 191},
     {96, 255, 96},   {96, 255, 0},    {153, 255, 255}, {163, 19, 19},  {96, 0, 255},
     {191, 171, 0},   {96, 96, 255}}};

const uint8_t kGreenLevel[32] = {13, 13, 19, 25, 1,  7,  10, 16, 7, 25, 24, 26, 6, 8,  15, 17,
                                 1,  19, 18, 20, 0,  2,  9,  11, 4, 22, 21, 23, 3, 5,  12, 14};

void SendPen(int pen) {
  uint8_t rgb[3];
  memcpy(rgb, g_monitor.colours[g_ga.ink[pen] & 31], 3);
  SetRendererPen(rgb, pen);
}

void BuildMonitorTables() {
  for (int n = 0; n < 32; n++) {
    g_monitor.green[n][0] = g_monitor.green[n][2] = 0;
    g_monitor.green[n][1] = (uint8_t)((kGreenLevel[n] * 642756) / 65536);
    RgbToGrey(kScheme[g_monitor.scheme][n], g_monitor.grey[n]);
  }
}

}  // namespace

void GateArrayInit(void) {
  // The colour scheme is a setting of the program, chosen before the core starts (the grey
  // monitor is built from it here); everything else starts afresh.
  const int scheme = g_monitor.scheme;
  memset(&g_ga, 0, sizeof g_ga);
  memset(&g_monitor, 0, sizeof g_monitor);
  g_monitor.scheme = scheme;
  g_monitor.brightness = 256;
  BuildMonitorTables();
  SetHardwarePalette(0);
}

void GateArrayWrite(uint8_t value) {
  switch (value >> 6) {
    case 0:
      g_ga.pen_select = value;
      g_ga.pen = (value & 0x10) ? 16 : (value & 15);
      break;
    case 1:
      g_ga.last_ink = value;
      g_ga.ink[g_ga.pen] = value & 0x1F;
      SendPen(g_ga.pen);
      // The CPC+ shows its 12-bit palette: the ink is mirrored there and drawn from it.
      if (GetMachineFamily() == MACHINE_FAMILY_PLUS) AsicSetPenFromGateArray(g_ga.pen, value & 0x1F);
      break;
    case 2:
      // On a CPC+ the ASIC may claim this value (RMR2), and the gate array then ignores it.
      if (GetMachineFamily() == MACHINE_FAMILY_PLUS && AsicGateArrayHook(value)) break;
      g_ga.mode_rom = value;
      if (value & 0x10) GateArrayClearInterrupt();
      RecomputeMemoryMap();
      break;
    default:
      g_ga.ram_config = value;
      RecomputeMemoryMap();
      break;
  }
}

void GateArrayReset(void) {
  if (GetMachineFamily() == MACHINE_FAMILY_CPC) {
    for (int p = 0; p < 17; p++) {
      g_ga.ink[p] = 20;
      SendPen(p);
    }
  }
  g_ga.line_counter = 0;
  g_ga.vsync_delay = 0;
  GateArrayWrite(0xC0);
  GateArrayWrite(0x80);
  SetRendererMode(0);
}

void GateArrayLineTick(void) {
  SetRendererMode(g_ga.mode_rom & 3);
  g_ga.line_counter++;
  if (g_ga.vsync_delay) {
    if (--g_ga.vsync_delay == 0) {
      if (g_ga.line_counter >= 32) GateArrayRaiseInterrupt();
      g_ga.line_counter = 0;
    }
  } else if (g_ga.line_counter >= 52) {
    g_ga.line_counter = 0;
    GateArrayRaiseInterrupt();
  }
}

void GateArrayStartVsyncDelay(void) { g_ga.vsync_delay = 2; }
void GateArrayAckInterrupt(void) { g_ga.line_counter &= 0x1F; }

void GateArrayClearInterrupt(void) {
  Z80ClearInt();
  g_ga.line_counter = 0;
  if (GetMachineFamily() == MACHINE_FAMILY_PLUS) AsicClearRasterInterrupt();
}

void GateArrayRaiseInterrupt(void) {
  // On a CPC+ the 52-line interrupt runs only while the ASIC's PRI is 0, and it is the
  // ASIC's raster interrupt; the plain machines raise INT at once.
  if (GetMachineFamily() == MACHINE_FAMILY_PLUS) {
    if (AsicGetPri() != 0) return;
    AsicRaiseRasterInterrupt();
  }
  Z80RaiseInt();
}

GateArrayState *GetGateArrayState(void) { return &g_ga; }

int GetPenColour(int pen) { return (pen >= 0 && pen < 17) ? g_ga.ink[pen] : 0; }
void SetPenColour(int pen, int colour) {
  if (pen < 0 || pen > 16) return;
  g_ga.ink[pen] = (uint8_t)(colour & 31);
  SendPen(pen);
}
int GetSelectedPen(void) { return g_ga.pen; }
void SetSelectedPen(int pen) { g_ga.pen = (uint8_t)((pen >= 0 && pen <= 16) ? pen : 0); }
int GetRamConfiguration(void) { return g_ga.ram_config; }
void SetRamConfiguration(int value) {
  g_ga.ram_config = (uint8_t)value;
  RecomputeMemoryMap();
}
int GetModeRomValue(void) { return g_ga.mode_rom; }
void SetModeRomValue(int value) {
  g_ga.mode_rom = (uint8_t)value;
  RecomputeMemoryMap();
}
int GetLineCounter(void) { return g_ga.line_counter; }
void SetLineCounter(int value) { g_ga.line_counter = (uint8_t)(value & 0x3F); }
void ResetLineCounter(void) { g_ga.line_counter = 0; }
int GetVsyncDelay(void) { return g_ga.vsync_delay ? 2 - g_ga.vsync_delay : 0; }
void SetVsyncDelay(int passed) {
  if (passed < 0) passed = 0;
  if (passed > 2) passed = 2;
  g_ga.vsync_delay = (uint8_t)(2 - passed);
}
void GetPenRgb(int pen, uint8_t rgb[3]) {
  memcpy(rgb, g_monitor.colours[GetPenColour(pen) & 31], 3);
}

void GetMonitorColour(int monitor, int n, uint8_t rgb[3]) {
  n &= 31;
  const uint8_t *c = monitor == 1   ? g_monitor.green[n]
                     : monitor == 2 ? g_monitor.grey[n]
                                    : kScheme[g_monitor.scheme][n];
  memcpy(rgb, c, 3);
}

void SetHardwarePalette(int monitor) {
  for (int n = 0; n < 32; n++) GetMonitorColour(monitor, n, g_monitor.colours[n]);
  for (int p = 0; p < 17; p++) SendPen(p);
}

void SetMonitorType(int type) {
  if (type < 0 || type > 2) type = 0;
  if (type == 1 && GetMachineFamily() == MACHINE_FAMILY_PLUS) type = 2;
  g_monitor.type = type;
  SetHardwarePalette(type);
  // Colour and grey also choose the CPC+'s 4096-colour table (grey for the grey monitor).
  if (type == 0 || type == 2) AsicSetMonitorColours(type);
}

int GetMonitorType(void) { return g_monitor.type; }

void SetMonitorBrightness(int b) {
  if (b < 10) b = 10;
  if (b > 256) b = 256;
  g_monitor.brightness = b;
  SetMonitorType(g_monitor.type);
}

int GetMonitorBrightness(void) { return g_monitor.brightness; }

void SetColourScheme(int scheme) {
  g_monitor.scheme = scheme ? 1 : 0;
  SetHardwarePalette(g_monitor.type);
}

int GetColourScheme(void) { return g_monitor.scheme; }
