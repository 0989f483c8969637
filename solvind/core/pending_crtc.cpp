// Stand-in for the CRTC, the monitor and the renderer until they are written: characters are
// counted in lines of 64 and frames of 312 lines, an interrupt is requested every 52 lines,
// and vertical sync is reported during the first 8 lines of a frame.
#include "solvind.h"

namespace solvind {

bool frame_complete;

namespace {
int chars_in_line, lines_in_frame;
}

void crtc_step(int n) {
  chars_in_line += n;
  while (chars_in_line >= 64) {
    chars_in_line -= 64;
    if (++GateArray.int_counter >= 52) {
      GateArray.int_counter = 0;
      z80.int_pending = 1;
    }
    if (++lines_in_frame >= 312) {
      lines_in_frame = 0;
      frame_complete = true;
    }
  }
}

void crtc_reset(void) {
  chars_in_line = lines_in_frame = 0;
  frame_complete = false;
}

int crtc_vsync_flag(void) { return lines_in_frame < 8; }

void video_set_pen_colour(int) {}
void video_set_mode_function(int mode) { GateArray.requested_mode = static_cast<uint8_t>(mode); }

}  // namespace solvind
