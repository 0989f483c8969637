// The Orvane Windows host's outer interface: the entry that the built-in driver's run calls,
// and the setters through which the frontend's start-up hands the host its settings root,
// the screenshot author and the rendering accuracy.  The driver rows themselves are declared
// with the frontend's driver list (emu_driver.h).
#pragma once

#include <windows.h>

// Runs the emulator on the caller's thread until its window is closed.  argv[1] onward:
// "-console" (any case) selects console mode, any other argument is the file to start (the
// last one wins).  argv[0] is not read and may be null.
int OrvaneMain(HINSTANCE module, int show, int argc, char** argv);

// The registry key HKEY_CURRENT_USER\Software\<root> of the built-in emulator; "Orvane" at
// start.  Copied (at most 259 characters); null or empty restores "Orvane".
void OrvaneSetSettingsRoot(const char* root);
const char* OrvaneGetSettingsRoot(void);

// The author written into PNG screenshots (copied, at most 80 characters), and the text the
// next screenshot takes.
void OrvaneSetScreenshotAuthor(const char* author);
const char* OrvaneGetScreenshotAuthor(void);

// The core's rendering accuracy (1 Low, 2 High, 4 Higher); another value changes nothing.
// Set between runs, it applies at the next run.
void OrvaneSetRenderingAccuracy(int accuracy);
int OrvaneGetRenderingAccuracy(void);

// The colour monitor's scheme: 0 the emulator's own colours, 1 the application's (1 at
// start); it applies at once and is kept for the next run.
void OrvaneSetColourScheme(int scheme);
int OrvaneGetColourScheme(void);

// Lock Speed: frames paced by a busy wait on the millisecond clock, 20 ms apart.  Off at start.
void OrvaneSetLockSpeed(int on);
int OrvaneGetLockSpeed(void);
