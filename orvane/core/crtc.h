// The CRTC (6845 family, types 0 to 4) of the Orvane core: character, raster and row counters,
// HSYNC and VSYNC, the display window, the address of each character, and the monitor that
// follows the syncs and decides where each line lands in the renderer's frame buffer.
// Timing: CrtcClock(n) advances n characters, one character being one microsecond; the frame
// loop calls it with the time of every executed instruction.
#pragma once
#include <cstdint>

enum {
  CRTC_VSYNC = 1 << 0,        // VSYNC output
  CRTC_HSYNC = 1 << 1,        // HSYNC running
  CRTC_HDISP = 1 << 2,        // horizontal display enable
  CRTC_VDISP = 1 << 3,        // vertical display enable
  CRTC_HC_R0 = 1 << 4,        // HC reached R0: the line ends on the next character
  CRTC_LAST_ROW = 1 << 5,     // VC reached R4 on the last raster line: the frame body ends
  CRTC_LAST_RASTER = 1 << 6,  // RA reached R9: last raster line of the character row
  CRTC_ADJUST = 1 << 7,       // vertical adjust running
  CRTC_SKEW_OFF = 1 << 8,     // display switched off by skew 3
  CRTC_VSYNC_COUNT = 1 << 9,  // VSYNC lines being counted
};

enum { CRTC_RENDER_PIXELS = 1, CRTC_RENDER_BORDER = 2, CRTC_RENDER_BLACK = 3 };
enum { CRTC_FAMILY_PLUS = 1, CRTC_FAMILY_CPC = 2, CRTC_FAMILY_KCC = 3 };

// Address latches.
struct CrtcLatches {
  uint16_t frame_start;
  uint16_t row_start;
  uint16_t next_row;
  uint8_t row_width;      // R1 latched at the display end
  uint16_t raster_part;   // (render raster & 7) * 2048
  // CPC+ soft scroll: the fetch side runs RA plus the vertical scroll.
  uint8_t sscr;
  uint8_t vscroll;
  uint8_t fetch_raster;   // 3 bits
  uint16_t fetch_row;
  uint16_t fetch_raster_part;
  uint8_t row_carry;
  uint8_t black_override;  // border extension with skew 3
  uint16_t screen_word;    // latched at line start while the border extension is on
  uint8_t split_pending;
  uint8_t split_deferred;
};

// The monitor model: where each CRTC line lands in the frame buffer.
struct CrtcMonitor {
  int chars_since_line;   // characters since the last monitor line start
  int position;           // 0-63
  int lines_since_vsync;  // CRTC lines since the last VSYNC-started monitor frame
  int beam_line;          // 0-311
  int blanking;           // lines of VSYNC blanking left
  uint8_t flags;          // bit 0 blanking running, bit 1 VSYNC seen
  uint8_t sync_at;        // HSYNC count at which the monitor syncs
  int render_skip;
};

struct CrtcLightPen {
  int armed;
  int delay;
  uint8_t status_latch;  // type 1: bit 0 light pen strobed
};

// The whole chip in one record, so a snapshot or the debugger reads and writes it at once and
// CrtcInit clears it at once: first the counters, flags and type tables, then the register
// file (values as written and as stored), the address latches, the monitor and the light pen.
struct CrtcState {
  uint32_t flags;
  uint8_t pending_vsync;     // VSYNC output value waiting for the half line
  uint32_t hsync_end_flags;  // flags at the last HSYNC end
  uint32_t line_end_flags;   // flags at the last line end
  uint8_t hc;
  uint8_t display_start;
  uint8_t display_end;
  uint8_t hsync_width;
  uint8_t hsync_counter;
  uint8_t ra;  // 5 bits
  uint8_t vc;  // 7 bits
  uint8_t vsync_width;
  uint8_t vsync_counter;
  uint8_t hsync_width_table[16];
  uint8_t monitor_sync_table[16];
  uint8_t write_mask[32];
  uint8_t read_mask[32];  // a set bit reads as 0
  uint8_t interlace;      // R8 bits 0-1
  uint8_t field;
  uint8_t adjust_counter;
  uint8_t skew;
  uint8_t chip_type;
  uint8_t selected;
  uint8_t written[32];  // register values as written
  uint8_t regs[32];     // stored: written AND the type's write mask
  CrtcLatches lat;
  CrtcMonitor mon;
  CrtcLightPen pen;
  int family;           // CRTC_FAMILY_*
  int sprite_path;      // CPC+ sprite render path: characters come from the fetch row
};

void CrtcInit(void);
void SetCrtcChipType(int type);
void CrtcSelectRegister(int value);
int CrtcGetSelectedRegister(void);
void CrtcWriteRegister(int value);
uint8_t CrtcReadRegister(void);
uint8_t CrtcReadStatus(void);
uint8_t CrtcGetRegister(int index);
CrtcState *GetCrtcState(void);
void CrtcClock(int n);
void CrtcReset(void);
void SetRenderSkip(int flag);
int GetRenderSkip(void);
// Called at each monitor flyback: non-zero draws the picture that starts there, zero skips
// it.  Null (at start) leaves the render switch to SetRenderSkip alone.
typedef int (*CrtcPictureStartFn)(void);
void CrtcSetPictureStart(CrtcPictureStartFn routine);
void CrtcSetAsicScroll(uint8_t sscr);
// The CPC+ split-screen check against the current line (after a write of the ASIC's SPLT).
void CrtcCheckSplit(void);
// Set with the renderer's path: the sprite path reads each character at the fetch row.
void CrtcSetSpritePath(int on);
void CrtcLightPenStrobe(int delay);
void CrtcSetMachineFamily(int family);

// Address latches and the monitor, for the debugger, the light guns and tests.
uint16_t CrtcGetFrameStart(void);
uint16_t CrtcGetRowStart(void);
int CrtcGetRenderState(void);
int CrtcGetBeamLine(void);      // 0-311
int CrtcGetBeamPosition(void);  // character within the monitor line, 0-63
// The screen address of character HC of the current line (row start + HC, raster part).
uint16_t CrtcScreenAddress(uint16_t ma_plus_hc);
