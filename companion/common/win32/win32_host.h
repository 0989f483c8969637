// The Windows host table, the main window and the wave-out device of the companion programs
// (Windows builds only).
#pragma once

#include "companion_host.h"
#include "wave.h"
#include "window.h"

const companion_host *win32_host(void);

// The main window of the program's configuration: video_start fails after "Unable to start
// video engine."; window_close destroys the window, whose WM_DESTROY posts the quit message.
int video_start(const window_config *config);
void video_stop(void);
void window_close(void);
// The main window's handle as a pointer-sized value (0 when none).
uintptr_t video_window(void);
// Around a modal box: the cursor is shown in full-screen mode and hidden again after.
void video_modal(int begin);
int video_cursor_hidden(void);

// The system's wave-out functions as the wave output's device table; finished buffers are
// reported to the main window.
const wave_out_ops *win32_wave_device(void);
