// solvind32.exe: Solvind32 as a program of its own, the separately installed copy that the
// frontend's external driver starts in the program's folder.  Its settings come from solv32.cfg
// in the current folder (where the driver writes the drives), its ROM images from the
// program's own "ROM" resources, and the images named on the command line go to the drives
// and the tape deck.
#include <windows.h>

#include <cstdlib>

#include "emulator.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const int result = solvind::emulator_main(__argc, __argv, 0);
  solvind::emulator_shutdown();
  return result;
}
