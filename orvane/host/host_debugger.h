// The Orvane host's debugger windows: the "Debugger" dialog and the seven views (memory dump,
// disassembly, graphics, sprites and the CPC, CPC PLUS and CRTC information views).  The run
// (host_main.cpp) installs and removes them; the menu (host_menu.cpp) opens the dialog and
// passes the dialog's messages; the views paint and forward what the back end's models give
// (debugger.h).  Everything runs on the emulation thread.
#pragma once

#include <windows.h>

#include <cstdint>

// ---- The dialog and the run (host_debugger.cpp) -------------------------------------------

// Loads the context menus, registers the view classes (once per process) and installs the
// state and breakpoint routines.
void InitDebuggerWindows(HWND main_window);
// Destroys the dialog, every view, the run's context menus and the routines: the run's end.
void FreeDebuggerWindows(void);
// open: leaves full screen, creates the dialog (once) and refreshes it.  0: destroys it.
void ShowDebugger(int open);
// Closes every view (the main window's WM_DESTROY and the dialog's close).
void CloseDebuggerViews(void);
void OnDebuggerBreak(void);
void RefreshRegisters(void);
HWND DebuggerDialog(void);
// The "Enter Equation" dialog: 1 and the expression's low 16 bits, or 0 when cancelled.
int AskAddress(HWND owner, int* address);
// The "Enter Equation" dialog as a search pattern: 1 and the pattern, or 0 when cancelled.
int AskSearchData(HWND owner, const unsigned char** values, const unsigned char** masks,
                  int* length);
// The run state set, and the sound paused while the machine stands still.
void SetRunStateFromWindows(int state);
// 1 when the message belonged to the debugger dialog.
int DebuggerDialogMessage(MSG* msg);
// The main menu's debugger command (40010): 1 when the id was one of them.
int DebuggerMenuCommand(UINT id);

// ---- The views (host_debug_views.cpp) -----------------------------------------------------

enum DebugView {
  VIEW_DISASSEMBLY, VIEW_MEMDUMP, VIEW_SPRITES, VIEW_GRAPHICS, VIEW_CPC_INFO,
  VIEW_PLUS_INFO, VIEW_CRTC_INFO, VIEW_COUNT
};
// 0 when a class could not be registered (its box shown); registered once per process.
int RegisterDebugViewClasses(void);
// The context menus of the dump (132), disassembly (133) and graphics (134) views.
void SetDebugViewMenus(HMENU dump, HMENU disassembly, HMENU graphics);
// Opens the view, or brings the existing one to the front.
HWND OpenDebugView(int view);
HWND DebugViewWindow(int view);
void CloseDebugViews(void);
void RepaintDebugView(int view);
// An open disassembly view shows the address.
void ShowDisassemblyAt(int address);

// The graphics view's record, kept in its window's extra bytes: memory from the address
// shown as pixels of the screen mode, bytes per line bytes a line, lines lines.
struct GraphicsViewRecord {
  int32_t mode;  // 0-3
  int32_t address;
  int32_t bytes_per_line;  // at least 1
  int32_t lines;
};

// One text of an information view at its character cell, with the clickable field of its
// value (width 0: none).  Paint and click build them through the same table.
struct InfoText {
  int column, row;
  int field_column, field_width;
  char text[24];
};
enum { INFO_TEXTS_MAX = 128 };
// The texts that the information view (VIEW_CPC_INFO, VIEW_PLUS_INFO or VIEW_CRTC_INFO) shows
// now, from the chips' state; their number (0 for another view).
int BuildInfoTexts(int view, InfoText* texts, int max);
