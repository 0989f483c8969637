// The Solvind32 CRTC, stepped one character (one microsecond) at a time, with the gate array's
// interrupt counter that runs off its syncs and a simple monitor that decides where each output
// line and each frame begin; the visible window of the monitor is drawn character by character
// into the back buffer through the renderer's draw functions.  Called by the Z80 loop
// (crtc_step), by reset and by the snapshot reader.
#include <cstring>

#include "solvind.h"
#include "video.h"

namespace solvind {

bool frame_complete;
monitor_state Monitor;

namespace {

enum { WINDOW_FIRST_LINE = 27, WINDOW_LINES = 272, WINDOW_FIRST_CHAR = 7, WINDOW_CHARS = 48,
       MIN_SYNCS = 272, LAST_OUTPUT_LINE = 313 };

void new_frame(void) {
  CRTC.flags |= VDT_flag;
  CRTC.flags &= ~VSf_flag;
  CRTC.raster_count = 0;
  CRTC.line_count = 0;
  CRTC.addr = CRTC.requested_addr;
  Monitor.adjust_running = false;
}

void new_line(void) {
  CRTC.char_count = 0;
  CRTC.raster_count = static_cast<uint8_t>(CRTC.raster_count + 8);
  CRTC.hsw_active = CRTC.hsw;
  Monitor.retrace_latched = monitor_retrace_width;
  Monitor.skew_count = CRTC.skew;
  if (CRTC.flags & VS_flag) {
    if (++CRTC.vsw_count >= CRTC.vsw) {
      CRTC.flags &= ~VS_flag;
      CRTC.flags |= VSf_flag;
    }
  }
  if (CRTC.flags & MR_flag) {
    CRTC.flags &= ~MR_flag;
    CRTC.raster_count = 0;
    if (!(CRTC.flags & HDT_flag)) CRTC.addr = static_cast<uint16_t>(CRTC.addr + 2 * CRTC.last_hdisp);
    CRTC.line_count = (CRTC.line_count + 1) & 0x7F;
  }
  if (Monitor.adjust_running) {
    if (CRTC.vt_adjust_count) --CRTC.vt_adjust_count;
    if (!CRTC.vt_adjust_count) new_frame();
  }
  if (CRTC.flags & VT_flag) {
    CRTC.flags &= ~VT_flag;
    if (CRTC.vt_adjust) {
      CRTC.vt_adjust_count = CRTC.vt_adjust;
      Monitor.adjust_running = true;
    } else {
      new_frame();
    }
  }
  if (CRTC.raster_count == CRTC.max_raster) {
    CRTC.flags |= MR_flag;
    if (!Monitor.adjust_running && CRTC.line_count == CRTC.registers[4]) CRTC.flags |= VT_flag;
  }
  if (CRTC.line_count == CRTC.registers[6]) CRTC.flags &= ~VDT_flag;
  if (CRTC.line_count == CRTC.registers[7] && !(CRTC.flags & (VS_flag | VSf_flag))) {
    CRTC.flags |= VS_flag;
    CRTC.vsw_count = 0;
    Monitor.frame_countdown1 = 2;
    Monitor.frame_countdown2 = 4;
    GateArray.int_delay = 2;
  }
  CRTC.flags |= HDT_flag;
}

// The monitor moves its output to the next line.
void output_line_break(void) {
  if (Monitor.output_line < LAST_OUTPUT_LINE) {
    if (Monitor.output_line < 312 && Monitor.lines_to_draw > 0 && Monitor.drawn_rows < WINDOW_LINES + 1) {
      ++Monitor.drawn_rows;
      video_point_at_row(Monitor.drawn_rows);
    }
    ++Monitor.output_line;
  }
  solvind_config.scr_line_count = Monitor.output_line;
  solvind_config.scr_pos = 0;
  Monitor.char_pos = 0;
}

void hsync_end(void) {
  CRTC.flags &= ~HS_flag;
  video_activate_requested_mode();
  ++Monitor.syncs_since_reset;
  // The frame countdowns: the second runs from the sync end at which the first reaches 0, so
  // the frame breaks at the fifth sync end after vertical sync began.
  if (Monitor.frame_countdown1 > 0) --Monitor.frame_countdown1;
  if (Monitor.frame_countdown1 == 0 && Monitor.frame_countdown2 > 0) {
    if (--Monitor.frame_countdown2 == 0 && Monitor.syncs_since_reset > MIN_SYNCS) {
      solvind_config.scr_pos = 0;
      Monitor.output_line = 0;
      solvind_config.scr_line_count = 0;
      Monitor.drawn_rows = 0;
      Monitor.lines_to_draw = 0;
      Monitor.chars_to_draw = 0;
      video_point_at_row(0);
      frame_complete = true;
    }
  }
  ++GateArray.int_counter;
  if (GateArray.int_delay && --GateArray.int_delay == 0) {
    if (GateArray.int_counter >= 32) z80.int_pending = 1;
    GateArray.int_counter = 0;
  }
  if (GateArray.int_counter >= 52) {
    GateArray.int_counter = 0;
    z80.int_pending = 1;
  }
}

}  // namespace

void crtc_step(int n) {
  for (; n > 0; --n) {
    // 1. The character on the output line; a new line when the last one ended.
    if (Monitor.char_pos < 0xFFFF) ++Monitor.char_pos;
    if (CRTC.flags & HT_flag) {
      CRTC.flags &= ~HT_flag;
      new_line();
    } else {
      ++CRTC.char_count;
    }
    // 2. End of line and end of the displayed width.
    if (CRTC.char_count == CRTC.registers[0]) CRTC.flags |= HT_flag;
    if (CRTC.char_count == CRTC.registers[1]) {
      CRTC.flags &= ~HDT_flag;
      CRTC.last_hdisp = CRTC.registers[1];
    }
    // 3. Horizontal sync: the monitor's retrace and the sync's end.
    if (CRTC.flags & HS_flag) {
      if (Monitor.sync_chars < 2) {
        ++Monitor.sync_chars;
      } else if (Monitor.retrace_count && --Monitor.retrace_count == 0) {
        output_line_break();
      }
      if (CRTC.hsw_count) --CRTC.hsw_count;
      if (!CRTC.hsw_count) hsync_end();
    }
    // 4. Horizontal sync begins.
    if (CRTC.char_count == CRTC.registers[2] && CRTC.hsw_active) {
      CRTC.flags |= HS_flag;
      CRTC.hsw_count = CRTC.hsw_active;
      Monitor.sync_chars = 0;
      Monitor.retrace_count = Monitor.retrace_latched;
    }
    // 5. The character's address, in 16 bits.
    unsigned address = (CRTC.addr + 2u * CRTC.char_count) & 0xFFFF;
    if (address & 0x2000) address += 0x4000;
    address = ((address & ~0x3800u) | (static_cast<unsigned>(CRTC.raster_count & 0x38) << 8)) & 0xFFFF;
    // 6. Drawing inside the visible window.
    if (Monitor.chars_to_draw > 0) {
      if ((CRTC.flags & (HDT_flag | VDT_flag)) == (HDT_flag | VDT_flag) && Monitor.skew_count == 0) {
        video_draw_character(static_cast<uint16_t>(address));
      } else {
        if (Monitor.skew_count) --Monitor.skew_count;
        video_draw_border();
      }
      --Monitor.chars_to_draw;
    } else if (Monitor.char_pos == WINDOW_FIRST_CHAR) {
      if (Monitor.lines_to_draw > 0) {
        Monitor.chars_to_draw = WINDOW_CHARS;
        --Monitor.lines_to_draw;
      } else if (Monitor.output_line == WINDOW_FIRST_LINE) {
        Monitor.lines_to_draw = WINDOW_LINES;
      }
    }
  }
}

void crtc_reset(void) {
  std::memset(&Monitor, 0, sizeof Monitor);
  frame_complete = false;
  CRTC.flags = HDT_flag | VDT_flag;
  CRTC.last_hdisp = 40;
  CRTC.addr = CRTC.requested_addr;
  Monitor.retrace_latched = monitor_retrace_width;
  video_point_at_row(0);
}

int crtc_vsync_flag(void) { return (CRTC.flags & VS_flag) ? 1 : 0; }

}  // namespace solvind
