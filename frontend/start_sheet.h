// start_sheet.h - the main window of tarnbox until the main sheet exists: a wizard sheet with
// the emulator Options page and the Settings page.  Called by CApp::RunTarnwickSheet.
#ifndef TARNBOX_START_SHEET_H
#define TARNBOX_START_SHEET_H

#include <afxwin.h>

enum { START_PAGE_FIRST = 0, START_PAGE_TOOLS = 1, START_PAGE_SETTINGS = 2 };

// Shows the sheet modally, first on the page asked for, with *mainWnd pointing at it while it
// runs.  Answers the sheet's result.
INT_PTR run_start_sheet(LPCSTR file, int page, CWnd** mainWnd);

#endif
