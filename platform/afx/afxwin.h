// afxwin.h - window side of our class-library stand-in (geometry types for now; the
// application, window, GDI, menu and dialog classes follow).
#ifndef TB_AFXWIN_H
#define TB_AFXWIN_H
#include "afx.h"
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include "afxgeom_impl.h"
#endif
