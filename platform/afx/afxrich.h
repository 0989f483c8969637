// afxrich.h - part of our class-library stand-in (declared in afxwin.h and its companions).
#ifndef TB_AFXRICH_H
#define TB_AFXRICH_H
#include "afxwin.h"
#endif
