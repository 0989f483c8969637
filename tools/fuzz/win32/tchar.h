// Narrow text only, for the native fuzz build (see windows.h here).
#pragma once
typedef char TCHAR;
#define _T(x) x
