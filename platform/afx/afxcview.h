// afxcview.h - part of our class-library stand-in (declared in afxwin.h and its companions).
#ifndef TB_AFXCVIEW_H
#define TB_AFXCVIEW_H
#include "afxwin.h"
#endif
