// Console keys for the native fuzz build: no key is ever waiting (see windows.h here).
#pragma once
inline int _kbhit(void) { return 0; }
inline int _getch(void) { return 0; }
