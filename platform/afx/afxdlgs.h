// afxdlgs.h - part of our class-library stand-in (declared in afxwin.h and its companions).
#ifndef TB_AFXDLGS_H
#define TB_AFXDLGS_H
#include "afxwin.h"
#endif
