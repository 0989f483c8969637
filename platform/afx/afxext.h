// afxext.h - part of our class-library stand-in (declared in afxwin.h and its companions).
#ifndef TB_AFXEXT_H
#define TB_AFXEXT_H
#include "afxwin.h"
#endif
