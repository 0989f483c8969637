// afxadv.h - part of our class-library stand-in (declared in afxwin.h and its companions).
#ifndef TB_AFXADV_H
#define TB_AFXADV_H
#include "afxwin.h"
#endif
