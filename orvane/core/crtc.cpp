// The CRTC of the Orvane core, types 0 to 4, with the monitor model that places each line in
// the frame buffer. Owns the register file, the counters, the address latches and the light
// pen. Called by the frame loop (CrtcClock), by the port decoder (select, write, read,
// status), by the machine reset and type setters, by the snapshots and the debugger.
// Timing: one CrtcClock step is one character (one microsecond); every step runs the whole
// per-character sequence (counters, syncs, display window, drawing).
#include "crtc.h"

#include <cstring>

#include "asic.h"
#include "gatearray.h"
#include "kc_cio.h"
#include "memory.h"
#include "printer.h"
#include "renderer.h"

namespace {

enum { MON_BLANKING = 1, MON_VSYNC_SEEN = 2 };

// The whole chip in one record (registers, counters, latches, monitor, light pen).
CrtcState g_crtc;

// At each monitor flyback: whether the picture that starts is drawn (null: the render switch
// stays as it is).  The frame loop installs it for window mode.
CrtcPictureStartFn g_picture_start = nullptr;
// The picture in progress has been drawn since its first line (drawing was on at the flyback
// and has not been switched off since).
int g_picture_whole = 0;

// Write masks of R0-R15 by type (registers 16-31 are read-only).
const uint8_t kWriteMask0[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x1F, 0x7F, 0x7F,
                                 0xF3, 0x1F, 0x7F, 0x1F, 0x3F, 0xFF, 0x3F, 0xFF};
const uint8_t kWriteMask1[16] = {0xFF, 0xFF, 0xFF, 0x0F, 0x7F, 0x1F, 0x7F, 0x7F,
                                 0x03, 0x1F, 0x7F, 0x1F, 0x3F, 0xFF, 0x3F, 0xFF};

inline uint8_t R(int n) { return g_crtc.regs[n]; }
inline int Type() { return g_crtc.chip_type; }
inline int Il3() { return g_crtc.interlace == 3; }
inline int HcAtR0() { return g_crtc.hc == R(0) || g_crtc.hc == (R(0) & 0xFE); }

// The monitor's vertical flyback: the picture is complete, and the next one starts at the
// top of the frame buffer.
void MonitorFlyback() {
  g_crtc.mon.beam_line = 0;
  FrameBufferFlyback(g_picture_whole && !g_crtc.mon.render_skip);
  if (g_picture_start) g_crtc.mon.render_skip = g_picture_start() ? 0 : 1;
  g_picture_whole = !g_crtc.mon.render_skip;
}

// A VSYNC-started monitor frame.  Fewer beam lines than a picture has at the least (272)
// since the last flyback are a piece that the beam has just begun, typically the few
// characters between the wrap after line 311 and the VSYNC of a 312-line frame: drawing
// restarts at the top without completing a picture.
void MonitorNewFrame() {
  if (g_crtc.mon.beam_line < 272) {
    g_crtc.mon.beam_line = 0;
    RestartFrameBuffer();
    return;
  }
  MonitorFlyback();
}

void MonitorNewLine() {
  g_crtc.mon.chars_since_line = 0;
  g_crtc.mon.position = 0;
  if (++g_crtc.mon.beam_line >= 312)
    MonitorFlyback();
  else
    NextFrameBufferRow();
}

void ApplyDisplayWindow() {
  uint8_t start = g_crtc.skew;
  g_crtc.lat.black_override = 0;
  if (g_crtc.lat.sscr & 0x80) {
    if (g_crtc.skew == 3)
      g_crtc.lat.black_override = 1;
    else
      start++;
  }
  if (R(1) == 0) {
    g_crtc.display_start = g_crtc.display_end = 0;
  } else {
    g_crtc.display_start = start;
    g_crtc.display_end = (uint8_t)(g_crtc.skew + R(1));
  }
}

void ApplyR8() {
  uint8_t skew = (R(8) >> 4) & 3;
  if (skew == 3) {
    g_crtc.flags |= CRTC_SKEW_OFF;
    skew = 0;
  } else {
    g_crtc.flags &= ~CRTC_SKEW_OFF;
  }
  g_crtc.skew = skew;
  g_crtc.interlace = R(8) & 3;
  if (g_crtc.interlace == 3) g_crtc.ra &= ~1;
  ApplyDisplayWindow();
}

void ApplyR3() {
  int n = R(3) & 15;
  g_crtc.hsync_width = g_crtc.hsync_width_table[n];
  g_crtc.mon.sync_at = g_crtc.monitor_sync_table[n];
  int v = R(3) >> 4;
  g_crtc.vsync_width = (uint8_t)(v ? v : 16);
}

// The VSYNC output follows the counting bit at once, except in interlace with field 0, where
// it changes only at the half line.
void VsyncFollowCounting() {
  uint8_t v = (g_crtc.flags & CRTC_VSYNC_COUNT) ? 1 : 0;
  g_crtc.pending_vsync = v;
  if ((g_crtc.interlace & 1) && g_crtc.field == 0) return;
  if (v)
    g_crtc.flags |= CRTC_VSYNC;
  else
    g_crtc.flags &= ~CRTC_VSYNC;
}

void StartVsyncCounting() {
  if (Type() == 2 && (g_crtc.flags & CRTC_HSYNC)) return;
  if (g_crtc.flags & CRTC_VSYNC_COUNT) return;
  g_crtc.vsync_counter = 0;
  g_crtc.flags |= CRTC_VSYNC_COUNT;
}

void R6R7Check() {
  if (g_crtc.vc == R(6)) g_crtc.flags &= ~CRTC_VDISP;
  if (g_crtc.vc == R(7)) StartVsyncCounting();
}

// Type 2 compares VC / 2 in interlace mode 3.
void R6R7CheckType2() {
  uint8_t vc = Il3() ? (uint8_t)(g_crtc.vc / 2) : g_crtc.vc;
  if (vc == R(6)) g_crtc.flags &= ~CRTC_VDISP;
  if (vc == R(7)) StartVsyncCounting();
}

void NewFrame() {
  uint16_t start = (uint16_t)(R(12) << 8 | R(13));
  g_crtc.lat.frame_start = g_crtc.lat.row_start = g_crtc.lat.next_row = start;
  g_crtc.lat.row_width = 0;
  g_crtc.vc = 0;
  g_crtc.ra = (Il3() && Type() != 2) ? g_crtc.field : 0;
  g_crtc.flags &= ~CRTC_ADJUST;
  if (g_crtc.family == CRTC_FAMILY_PLUS) {
    g_crtc.lat.fetch_raster = g_crtc.lat.vscroll & 7;
    g_crtc.lat.fetch_row = g_crtc.lat.row_start;
  }
  g_crtc.flags |= CRTC_VDISP;
  if (Type() == 2)
    R6R7CheckType2();
  else if (Type() != 3 || g_crtc.ra == 0)
    R6R7Check();
}

void RenderRaster() {
  int raster = g_crtc.ra;
  if (Il3()) {
    switch (Type()) {
      case 0:
        raster = g_crtc.ra * 2 + (((R(9) & 1) ? (g_crtc.vc ^ g_crtc.field) : g_crtc.field) & 1);
        break;
      case 3:
        break;
      default:
        raster = g_crtc.ra * 2 + g_crtc.field;
        break;
    }
  }
  g_crtc.lat.raster_part = (uint16_t)((raster & 7) * 2048);
  g_crtc.lat.fetch_raster_part = (uint16_t)((g_crtc.lat.fetch_raster & 7) * 2048);
}

void LineEnd() {
  const int type = Type();
  const int plus = g_crtc.family == CRTC_FAMILY_PLUS;
  const int scroll = plus && g_crtc.lat.vscroll != 0;

  // 1. raster counters
  g_crtc.ra = (uint8_t)((g_crtc.ra + ((type == 3 && Il3()) ? 2 : 1)) & 31);
  g_crtc.lat.fetch_raster = (g_crtc.lat.fetch_raster + 1) & 7;

  // 2. VSYNC line count
  if (g_crtc.flags & CRTC_VSYNC_COUNT) {
    if (type == 2) {
      if (++g_crtc.vsync_counter >= g_crtc.vsync_width) g_crtc.flags &= ~CRTC_VSYNC_COUNT;
    } else {
      g_crtc.vsync_counter = (g_crtc.vsync_counter + 1) & 15;
      if (g_crtc.vsync_counter == (g_crtc.vsync_width & 15)) g_crtc.flags &= ~CRTC_VSYNC_COUNT;
    }
  }

  // 3. row carry of the soft scroll
  if (g_crtc.lat.row_carry) {
    g_crtc.lat.row_carry = 0;
    if (type == 1 || type == 4)
      g_crtc.lat.fetch_row = g_crtc.lat.next_row;
    else
      g_crtc.lat.fetch_row = (uint16_t)(g_crtc.lat.fetch_row + g_crtc.lat.row_width);
  }

  // 4. last raster line of a character row
  if (g_crtc.flags & CRTC_LAST_RASTER) {
    g_crtc.flags &= ~CRTC_LAST_RASTER;
    g_crtc.ra = (type == 3 && Il3()) ? (uint8_t)((R(9) & 1) ^ (g_crtc.ra & 1)) : 0;
    if (type == 1 || type == 4)
      g_crtc.lat.row_start = g_crtc.lat.next_row;
    else
      g_crtc.lat.row_start = (uint16_t)(g_crtc.lat.row_start + g_crtc.lat.row_width);
    if (!scroll) g_crtc.lat.fetch_row = g_crtc.lat.row_start;
    uint32_t hold = CRTC_LAST_ROW | (type == 0 ? CRTC_ADJUST : 0);
    if (!(g_crtc.flags & hold)) g_crtc.vc = (g_crtc.vc + 1) & 0x7F;
    if (type == 2) R6R7CheckType2();
    if (plus) g_crtc.lat.fetch_raster = g_crtc.lat.vscroll & 7;
  }

  // 5. vertical adjust
  if (g_crtc.flags & CRTC_ADJUST) {
    if (type == 3) {
      if (g_crtc.ra >= R(5)) NewFrame();
    } else {
      g_crtc.adjust_counter = (g_crtc.adjust_counter + 1) & 31;
      if (g_crtc.adjust_counter == R(5)) NewFrame();
    }
  }

  // 6. types 1 and 4 reload the start address on every line of row 0
  if ((type == 1 || type == 4) && g_crtc.vc == 0) {
    g_crtc.lat.frame_start = g_crtc.lat.row_start = (uint16_t)(R(12) << 8 | R(13));
  }

  // 7. end of the frame body
  if (g_crtc.flags & CRTC_LAST_ROW) {
    g_crtc.flags &= ~CRTC_LAST_ROW;
    g_crtc.field ^= 1;
    if (R(5) != 0) {
      g_crtc.flags |= CRTC_ADJUST;
      g_crtc.adjust_counter = 0;
      if (type != 3) g_crtc.vc = (g_crtc.vc + 1) & 0x7F;
      if (type == 2) R6R7CheckType2();
    } else {
      NewFrame();
    }
  }

  // 8. last-raster test, 9. frame body end test
  const int adjust = (g_crtc.flags & CRTC_ADJUST) != 0;
  switch (type) {
    case 0: {
      int last = Il3() ? (R(9) / 2 + ((g_crtc.field ^ g_crtc.vc) & 1 & R(9))) : R(9);
      if (g_crtc.ra == last) g_crtc.flags |= CRTC_LAST_RASTER;
      if ((g_crtc.flags & CRTC_LAST_RASTER) && g_crtc.vc == R(4)) g_crtc.flags |= CRTC_LAST_ROW;
      break;
    }
    case 3:
      if (!adjust && g_crtc.ra >= R(9)) {
        g_crtc.flags |= CRTC_LAST_RASTER;
        if (g_crtc.vc >= R(4)) g_crtc.flags |= CRTC_LAST_ROW;
      }
      break;
    default: {
      int last = Il3() ? R(9) / 2 : R(9);
      if (g_crtc.ra == last) g_crtc.flags |= CRTC_LAST_RASTER;
      uint8_t vc = (type == 2 && Il3()) ? (uint8_t)(g_crtc.vc / 2) : g_crtc.vc;
      if ((g_crtc.flags & CRTC_LAST_RASTER) && !adjust && vc == R(4))
        g_crtc.flags |= CRTC_LAST_ROW;
      break;
    }
  }

  // 10. R6/R7 check (type 3 after the render raster, type 2 only where noted above)
  if (type == 0 || type == 1 || type == 4) R6R7Check();

  // 11. soft scroll carry
  if (scroll && !adjust && (g_crtc.lat.fetch_raster >= R(9) || g_crtc.lat.fetch_raster == 7))
    g_crtc.lat.row_carry = 1;

  // 12. CPC+ split screen
  if (plus) {
    if (g_crtc.lat.split_pending) {
      g_crtc.lat.split_pending = 0;
      const uint16_t ssa = AsicGetSsa();
      g_crtc.lat.frame_start = g_crtc.lat.row_start = g_crtc.lat.fetch_row = ssa;
    }
    if (g_crtc.lat.split_deferred) {
      g_crtc.lat.split_deferred = 0;
      g_crtc.lat.split_pending = 1;
    }
    CrtcCheckSplit();
  }

  // 13. render raster
  RenderRaster();
  if (type == 3 && g_crtc.ra == 0) R6R7Check();
}

void HsyncEnd() {
  // A VSYNC that rose since the last HSYNC end starts the monitor's blanking and vertical
  // sync, and the gate array's two-line interrupt delay.
  if ((g_crtc.flags & CRTC_VSYNC) && !(g_crtc.hsync_end_flags & CRTC_VSYNC)) {
    g_crtc.mon.blanking = 25;
    g_crtc.mon.flags |= MON_BLANKING | MON_VSYNC_SEEN;
    GateArrayStartVsyncDelay();
  }
  if (g_crtc.mon.flags & MON_BLANKING) {
    if (--g_crtc.mon.blanking <= 0) {
      g_crtc.mon.blanking = 0;
      g_crtc.mon.flags &= ~MON_BLANKING;
    }
  }
  g_crtc.hsync_end_flags = g_crtc.flags;
  if (g_crtc.family == CRTC_FAMILY_PLUS) AsicLineUpdate(g_crtc.vc, g_crtc.ra);
  GateArrayLineTick();
  if (g_crtc.family == CRTC_FAMILY_KCC) KcLineTick();
}

// The CPC+ sprite path fetches from the fetch row and raster (the vertical soft scroll).
inline uint16_t FetchAddress(uint16_t ma) {
  return (uint16_t)((ma & 0x3000) * 4 + g_crtc.lat.fetch_raster_part + (ma & 0x3FF) * 2);
}

inline uint16_t ScreenWordAt(uint16_t a) {
  const uint8_t *ram = GetBaseRam();
  return (uint16_t)(ram[a] << 8 | ram[(uint16_t)(a + 1)]);
}

inline int RenderState() {
  if ((g_crtc.mon.flags & MON_BLANKING) || (g_crtc.flags & CRTC_HSYNC) || g_crtc.lat.black_override)
    return CRTC_RENDER_BLACK;
  if ((g_crtc.flags & (CRTC_HDISP | CRTC_VDISP | CRTC_SKEW_OFF)) == (CRTC_HDISP | CRTC_VDISP))
    return CRTC_RENDER_PIXELS;
  return CRTC_RENDER_BORDER;
}

inline void DrawCharacter() {
  switch (RenderState()) {
    case CRTC_RENDER_PIXELS: {
      uint16_t a;
      if (g_crtc.sprite_path)
        a = FetchAddress((uint16_t)(g_crtc.lat.fetch_row + g_crtc.hc));
      else
        a = CrtcScreenAddress((uint16_t)(g_crtc.lat.row_start + g_crtc.hc));
      g_crtc_draw.pixels(ScreenWordAt(a));
      break;
    }
    case CRTC_RENDER_BORDER:
      g_crtc_draw.border();
      break;
    default:
      g_crtc_draw.black();
      break;
  }
}

void ClockOne() {
  // 1. character and monitor counters; a monitor without a usable sync pulse free-runs.
  g_crtc.hc++;
  g_crtc.mon.position = (g_crtc.mon.position + 1) & 63;
  if (++g_crtc.mon.chars_since_line >= 64 && g_crtc.mon.sync_at == 0) MonitorNewLine();

  // 2. line end
  if (g_crtc.flags & CRTC_HC_R0) {
    g_crtc.hc = 0;
    g_crtc.flags &= ~CRTC_HC_R0;
    g_crtc.mon.lines_since_vsync++;
    uint32_t before = g_crtc.flags;
    LineEnd();
    if (g_crtc.family == CRTC_FAMILY_PLUS) {
      // The border extension shows the screen word of character 0 in front of the line.
      if (g_crtc.lat.sscr & 0x80) {
        g_crtc.lat.screen_word = ScreenWordAt(FetchAddress(g_crtc.lat.fetch_row));
        SetRendererPreviousWord(g_crtc.lat.screen_word);
      } else {
        SetRendererPreviousWord(0);
      }
    }
    if ((before ^ g_crtc.flags) & CRTC_VSYNC_COUNT) VsyncFollowCounting();
    if (g_crtc.mon.flags & MON_VSYNC_SEEN) {
      g_crtc.mon.flags &= ~MON_VSYNC_SEEN;
      if (g_crtc.mon.lines_since_vsync >= 272) {
        g_crtc.mon.lines_since_vsync = 0;
        MonitorNewFrame();
      }
    }
    g_crtc.line_end_flags = g_crtc.flags;
    if (g_crtc.family == CRTC_FAMILY_PLUS) AsicActiveSprites((g_crtc.ra & 7) | g_crtc.vc * 8);
  }

  // 3. end of line next
  if (g_crtc.hc == R(0)) g_crtc.flags |= CRTC_HC_R0;

  // 4. half line: interlaced VSYNC changes here
  if (g_crtc.hc == R(0) / 2) {
    if (g_crtc.pending_vsync)
      g_crtc.flags |= CRTC_VSYNC;
    else
      g_crtc.flags &= ~CRTC_VSYNC;
  }

  // 5. HSYNC running
  if (g_crtc.flags & CRTC_HSYNC) {
    g_crtc.hsync_counter++;
    if (g_crtc.hsync_counter == g_crtc.mon.sync_at && g_crtc.mon.chars_since_line >= 63)
      MonitorNewLine();
    if (g_crtc.hsync_counter == g_crtc.hsync_width) {
      g_crtc.hsync_counter = 0;
      g_crtc.flags &= ~CRTC_HSYNC;
      HsyncEnd();
    }
  }

  // 6. HSYNC start
  if (g_crtc.hc == R(2) && g_crtc.hsync_width != 0 && !(g_crtc.flags & CRTC_HSYNC)) {
    g_crtc.flags |= CRTC_HSYNC;
    g_crtc.hsync_counter = 0;
  }

  // 7. display window
  if (g_crtc.hc == g_crtc.display_start) g_crtc.flags |= CRTC_HDISP;
  if (g_crtc.hc == g_crtc.display_end) {
    g_crtc.lat.row_width = R(1);
    g_crtc.flags &= ~CRTC_HDISP;
    if (g_crtc.flags & CRTC_LAST_RASTER)
      g_crtc.lat.next_row = (uint16_t)(g_crtc.lat.row_start + g_crtc.hc);
  }

  // 8. drawing
  if (!g_crtc.mon.render_skip) DrawCharacter();
}

void LoadTypeTables(int type) {
  CrtcState &c = g_crtc;
  const int t12 = type == 1 || type == 2;
  memset(c.write_mask, 0, sizeof c.write_mask);
  memcpy(c.write_mask, t12 ? kWriteMask1 : kWriteMask0, 16);
  memset(c.read_mask, 0xFF, sizeof c.read_mask);
  if (!t12) c.read_mask[12] = c.read_mask[13] = 0;
  c.read_mask[14] = c.read_mask[15] = 0;
  c.read_mask[16] = c.read_mask[17] = 0;  // light pen
  if (type == 1) c.read_mask[31] = 0;
  for (int n = 0; n < 16; n++) {
    c.hsync_width_table[n] = (uint8_t)n;
    c.monitor_sync_table[n] = (uint8_t)(n < 3 ? 0 : (n < 6 ? n : 6));
  }
  if (type == 2 || type == 3) {
    c.hsync_width_table[0] = 16;
    c.monitor_sync_table[0] = 6;
  }
}

}  // namespace

// ---- register file ----------------------------------------------------------------------

void CrtcSelectRegister(int value) {
  g_crtc.selected = (uint8_t)value;
  // The CPC+ ASIC listens to this port for its unlock sequence.
  if (g_crtc.family == CRTC_FAMILY_PLUS) AsicUnlockStep((uint8_t)value);
}

int CrtcGetSelectedRegister(void) { return g_crtc.selected; }

void CrtcWriteRegister(int value) {
  const int r = g_crtc.selected & 31;
  const int type = Type();
  uint32_t before = g_crtc.flags;
  g_crtc.written[r] = (uint8_t)value;
  if (r < 16) g_crtc.regs[r] = (uint8_t)(value & g_crtc.write_mask[r]);
  if (type == 1) g_crtc.regs[31] = 0xFF;
  switch (r) {
    case 0:
      if (type == 1 || type == 4) {
        if (HcAtR0())
          g_crtc.flags &= ~CRTC_HC_R0;
        else
          g_crtc.flags |= CRTC_HC_R0;
      }
      break;
    case 1:
      ApplyDisplayWindow();
      break;
    case 3:
      ApplyR3();
      break;
    case 4:
      if ((type == 1 || type == 4) && (g_crtc.flags & CRTC_LAST_RASTER) && !HcAtR0()) {
        if (g_crtc.vc == R(4))
          g_crtc.flags |= CRTC_LAST_ROW;
        else
          g_crtc.flags &= ~CRTC_LAST_ROW;
      } else if (type == 3 && (g_crtc.flags & CRTC_LAST_RASTER) && g_crtc.hc != R(0)) {
        if (g_crtc.vc >= R(4))
          g_crtc.flags |= CRTC_LAST_ROW;
        else
          g_crtc.flags &= ~CRTC_LAST_ROW;
      }
      break;
    case 6:
      if (type == 0 || type == 1 || type == 4 || (type == 3 && g_crtc.ra >= R(9))) R6R7Check();
      break;
    case 7:
      if (type == 2)
        R6R7CheckType2();
      else if (type != 0)
        R6R7Check();
      break;
    case 8:
      ApplyR8();
      break;
    case 12:
      // The CPC+'s CRTC drives the printer port's eighth data bit from bit 3 of R12.
      if (type == 3) SetPrinterBit7(value >> 3);
      break;
    case 9:
      if (type == 0) {
        if (g_crtc.ra == R(9) && g_crtc.hc <= 2 * R(0))
          g_crtc.flags |= CRTC_LAST_RASTER;
        else
          g_crtc.flags &= ~CRTC_LAST_RASTER;
      } else if (type == 1 || type == 4) {
        if (!HcAtR0()) {
          if (g_crtc.ra == R(9)) {
            g_crtc.flags |= CRTC_LAST_RASTER;
            if (g_crtc.vc == R(4)) g_crtc.flags |= CRTC_LAST_ROW;
          } else {
            if ((g_crtc.flags & CRTC_LAST_RASTER) && g_crtc.vc == R(4))
              g_crtc.flags &= ~CRTC_LAST_ROW;
            g_crtc.flags &= ~CRTC_LAST_RASTER;
          }
        }
      } else if (type == 3 && g_crtc.hc != R(0)) {
        if (g_crtc.ra >= R(9)) {
          g_crtc.flags |= CRTC_LAST_RASTER;
          if (g_crtc.vc == R(4)) g_crtc.flags |= CRTC_LAST_ROW;
        } else {
          if ((g_crtc.flags & CRTC_LAST_RASTER) && g_crtc.vc == R(4))
            g_crtc.flags &= ~CRTC_LAST_ROW;
          g_crtc.flags &= ~CRTC_LAST_RASTER;
        }
      }
      break;
    default:
      break;
  }
  if ((before ^ g_crtc.flags) & CRTC_VSYNC_COUNT) VsyncFollowCounting();
}

static uint8_t Type3Status1() {
  uint8_t s = (g_crtc.vsync_counter == g_crtc.vsync_width) ? 0xC0 : 0xE0;
  if (g_crtc.hc == R(0)) s |= 1;
  if (g_crtc.hc != R(0) / 2) s |= 2;
  if (g_crtc.hc != R(1)) s |= 4;
  if (g_crtc.hc != R(2)) s |= 8;
  if (g_crtc.hsync_counter != g_crtc.hsync_width) s |= 0x10;
  return s;
}

uint8_t CrtcReadRegister(void) {
  if (Type() == 3) {
    switch (g_crtc.selected & 7) {
      case 0: return g_crtc.regs[16];
      case 1: return g_crtc.regs[17];
      case 2: return Type3Status1();
      case 3: return (uint8_t)((g_crtc.ra != 0 ? 0x1F : 0x9F) | (g_crtc.ra < R(9) ? 0x20 : 0));
      case 4: return g_crtc.regs[12];
      case 5: return g_crtc.regs[13];
      default: return 0;
    }
  }
  int r = g_crtc.selected & 31;
  if (Type() == 1 && (r == 16 || r == 17)) g_crtc.pen.status_latch &= ~1;
  return (uint8_t)(g_crtc.regs[r] & ~g_crtc.read_mask[r]);
}

uint8_t CrtcReadStatus(void) {
  switch (Type()) {
    case 1:
      return (uint8_t)((g_crtc.pen.status_latch | ((g_crtc.flags & CRTC_VSYNC) ? 0x20 : 0)) & 0xBF);
    case 3:
    case 4:
      return CrtcReadRegister();
    default:
      return 0xFF;
  }
}

uint8_t CrtcGetRegister(int index) { return g_crtc.regs[index & 31]; }
CrtcState *GetCrtcState(void) { return &g_crtc; }

// ---- chip type, reset ---------------------------------------------------------------------

void SetCrtcChipType(int type) {
  if (type < 0 || type > 4) type = 0;
  g_crtc.chip_type = (uint8_t)type;
  LoadTypeTables(type);
  for (int r = 0; r < 16; r++) g_crtc.regs[r] = (uint8_t)(g_crtc.written[r] & g_crtc.write_mask[r]);
  if (type == 1) g_crtc.regs[31] = 0xFF;
  ApplyR8();
  ApplyR3();
  ClearFrameBuffer();
}

void CrtcReset(void) {
  g_crtc.flags &= ~0x3FFu;
  g_crtc.mon.render_skip = 1;
  g_picture_whole = 0;
  // Straight to the register file: the CPC+ ASIC's unlock detector hears only the program's
  // selects.
  for (int r = 0; r < 16; r++) {
    g_crtc.selected = (uint8_t)r;
    CrtcWriteRegister(0);
  }
  g_crtc.hc = g_crtc.vc = g_crtc.ra = 0;
  g_crtc.field = 0;
  g_crtc.hsync_counter = g_crtc.vsync_counter = g_crtc.adjust_counter = 0;
  g_crtc.pending_vsync = 0;
  g_crtc.hsync_end_flags = g_crtc.line_end_flags = 0;
  g_crtc.lat.frame_start = g_crtc.lat.row_start = g_crtc.lat.next_row = g_crtc.lat.fetch_row = 0;
  g_crtc.lat.row_width = 0;
  g_crtc.lat.row_carry = 0;
  g_crtc.lat.split_pending = g_crtc.lat.split_deferred = 0;
  g_crtc.lat.fetch_raster = g_crtc.lat.vscroll & 7;
  RenderRaster();
  int skip = g_crtc.mon.render_skip;
  uint8_t sync = g_crtc.mon.sync_at;
  memset(&g_crtc.mon, 0, sizeof g_crtc.mon);
  g_crtc.mon.render_skip = skip;
  g_crtc.mon.sync_at = sync;
  g_crtc.pen.armed = 0;
  g_crtc.pen.delay = 0;
  g_crtc.pen.status_latch = 0;
  RestartFrameBuffer();
}

void CrtcInit(void) {
  memset(&g_crtc, 0, sizeof g_crtc);
  g_crtc.family = CRTC_FAMILY_CPC;
  g_crtc.chip_type = 0;
  LoadTypeTables(0);
  CrtcReset();
}

// ---- clock -------------------------------------------------------------------------------

void CrtcClock(int n) {
  if (n <= 0) return;
  if (g_crtc.pen.armed) {
    if (n >= g_crtc.pen.delay) {
      uint16_t a = (uint16_t)((g_crtc.lat.row_start + g_crtc.hc) & 0x3FFF);
      g_crtc.regs[16] = (uint8_t)(a >> 8);
      g_crtc.regs[17] = (uint8_t)a;
      g_crtc.pen.status_latch |= 1;
      g_crtc.pen.armed = 0;
    } else {
      g_crtc.pen.delay -= n;
    }
  }
  while (n-- > 0) ClockOne();
}

void SetRenderSkip(int flag) {
  g_crtc.mon.render_skip = flag ? 1 : 0;
  if (flag) g_picture_whole = 0;
}

void CrtcSetPictureStart(CrtcPictureStartFn routine) { g_picture_start = routine; }
int GetRenderSkip(void) { return g_crtc.mon.render_skip; }

void CrtcSetAsicScroll(uint8_t sscr) {
  g_crtc.lat.sscr = sscr;
  g_crtc.lat.vscroll = (sscr >> 4) & 7;
  g_crtc.lat.fetch_raster = (uint8_t)((g_crtc.ra + g_crtc.lat.vscroll) & 7);
  ApplyDisplayWindow();
}

void CrtcLightPenStrobe(int delay) {
  g_crtc.pen.armed = 1;
  g_crtc.pen.delay = delay < 0 ? 0 : delay;
}

void CrtcSetMachineFamily(int family) { g_crtc.family = family; }

void CrtcSetSpritePath(int on) { g_crtc.sprite_path = on ? 1 : 0; }

void CrtcCheckSplit(void) {
  if (g_crtc.family != CRTC_FAMILY_PLUS || !IsAsicUnlocked()) return;
  const uint8_t splt = AsicGetSplt();
  if (splt == 0 || splt != (uint8_t)((g_crtc.ra & 7) | g_crtc.vc * 8)) return;
  if (g_crtc.flags & CRTC_LAST_ROW)
    g_crtc.lat.split_deferred = 1;
  else
    g_crtc.lat.split_pending = 1;
}

uint16_t CrtcGetFrameStart(void) { return g_crtc.lat.frame_start; }
uint16_t CrtcGetRowStart(void) { return g_crtc.lat.row_start; }
int CrtcGetRenderState(void) { return RenderState(); }
int CrtcGetBeamLine(void) { return g_crtc.mon.beam_line; }
int CrtcGetBeamPosition(void) { return g_crtc.mon.position; }

uint16_t CrtcScreenAddress(uint16_t ma) {
  return (uint16_t)((ma & 0x3000) * 4 + g_crtc.lat.raster_part + (ma & 0x3FF) * 2);
}
