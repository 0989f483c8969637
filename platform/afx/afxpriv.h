// afxpriv.h - part of our class-library stand-in (declared in afxwin.h and its companions).
#ifndef TB_AFXPRIV_H
#define TB_AFXPRIV_H
#include "afxwin.h"
#endif
