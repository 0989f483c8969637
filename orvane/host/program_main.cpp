// orvane.exe: the Orvane emulator as a program of its own, the separately installed copy that
// the frontend's external driver starts.  Its settings are under HKEY_CURRENT_USER\Software\Orvane
// (the host's settings root when nobody replaces it), its ROM images are the program's own "ROM"
// resources, and its command line goes to the host's entry as it stands ("-console", the file
// to start).
#include <windows.h>

#include <cstdlib>

#include "orvane_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  return OrvaneMain(instance, show, __argc, __argv);
}
