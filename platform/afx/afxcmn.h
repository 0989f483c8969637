// afxcmn.h - part of our class-library stand-in (declared in afxwin.h and its companions).
#ifndef TB_AFXCMN_H
#define TB_AFXCMN_H
#include "afxwin.h"
#endif
