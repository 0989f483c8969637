// afxpriv.h - the class library's private messages and helpers (WM_KICKIDLE,
// WM_IDLEUPDATECMDUI, WM_SETMESSAGESTRING ...), declared with the window classes in afxwin.h.
#ifndef TB_AFXPRIV_H
#define TB_AFXPRIV_H
#include "afxwin.h"
#endif
