// The one application object of tarnbox.exe and the program entry, which hands over to the
// class library's start-up (the library's own entry sits in an archive the C runtime's
// reference to WinMain comes too late to pull in).
#include "app.h"

static CApp theApp;

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
