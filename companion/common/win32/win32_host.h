// The Windows host table and the main window of the companion programs (Windows builds only).
#pragma once

#include "companion_host.h"

const companion_host *win32_host(void);

// The main window: class "OS95" with the program's title line.  video_start fails after
// "Unable to start video engine."; window_close destroys the window, whose WM_DESTROY posts
// the quit message.
int video_start(void);
void video_stop(void);
void window_close(void);
// The main window's handle as a pointer-sized value (0 when none).
uintptr_t video_window(void);
