// afx_winmain.cpp - the program entry of an application built on the class library: a
// program that defines its application object and no WinMain of its own gets this one.
// Kept alone in its file so a program with its own WinMain never pulls it in.
#include "afxwin.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
