// The Orvane debugger's dialog and its place in a run: the "Debugger" dialog (103) with the
// Z80's registers, flags and current instruction, Step Into, Run To, Go and Break and the View
// menu that opens the views; the "Enter Equation" dialog (108) that asks for an address or a
// search pattern; the state and breakpoint routines of the back end; and the menu command
// that opens the dialog.  The run calls InitDebuggerWindows at its start and
// FreeDebuggerWindows at its end, the main window's WM_DESTROY CloseDebuggerViews.
#include "host_debugger.h"

#include <cstdio>
#include <cstring>

#include "debugger.h"
#include "disassembler.h"
#include "expression.h"
#include "host_internal.h"
#include "z80.h"

namespace {

enum {
  DIALOG_DEBUGGER = 103, DIALOG_EQUATION = 108, EQUATION_EDIT = 1000, EQUATION_MAX = 15,
  MENU_DUMP = 132, MENU_DISASSEMBLY = 133, MENU_GRAPHICS = 134
};
enum {
  ID_FLAGS = 1018, ID_INSTRUCTION = 1026, ID_STEP = 1019, ID_RUN_TO = 1020, ID_GO = 1086,
  ID_BREAK = 1087, ID_VIEW_DISASSEMBLY = 40150, ID_VIEW_DUMP = 40151, ID_VIEW_CPC = 40152,
  ID_VIEW_PLUS = 40153, ID_VIEW_CRTC = 40154, ID_VIEW_GRAPHICS = 1102, CMD_DEBUG_DISPLAY = 40010
};
enum { STEP_TIMER = 1, STEP_TIMER_MS = 20 };

// A register edit: its control, the register it writes and the digits it shows.
struct RegisterEdit {
  int control;
  int reg;
  int digits;
};
const RegisterEdit kRegisterEdits[] = {
    {1009, Z80_REG_AF, 4},     {1001, Z80_REG_BC, 4},     {1002, Z80_REG_DE, 4},
    {1003, Z80_REG_HL, 4},     {1010, Z80_REG_AF_ALT, 4}, {1007, Z80_REG_BC_ALT, 4},
    {1005, Z80_REG_DE_ALT, 4}, {1004, Z80_REG_HL_ALT, 4}, {1006, Z80_REG_PC, 4},
    {1008, Z80_REG_SP, 4},     {1011, Z80_REG_IX, 4},     {1012, Z80_REG_IY, 4},
    {1013, Z80_REG_I, 2},      {1015, Z80_REG_R, 2},      {1014, Z80_REG_IM, 1},
    {1016, Z80_REG_IFF1, 1},   {1017, Z80_REG_IFF2, 1},
};

// The View menu's items and the views each opens.
struct ViewItem {
  int id;
  int first, second;  // second -1: none
};
const ViewItem kViewItems[] = {
    {ID_VIEW_DISASSEMBLY, VIEW_DISASSEMBLY, -1}, {ID_VIEW_DUMP, VIEW_MEMDUMP, -1},
    {ID_VIEW_CPC, VIEW_CPC_INFO, -1},            {ID_VIEW_PLUS, VIEW_SPRITES, VIEW_PLUS_INFO},
    {ID_VIEW_CRTC, VIEW_CRTC_INFO, -1},          {ID_VIEW_GRAPHICS, VIEW_GRAPHICS, -1},
};

struct DebuggerState {
  HWND main;
  HWND dialog;
  HMENU dump_menu, disassembly_menu, graphics_menu;  // loaded once per run
  int step_pending;  // Step Into: the registers are refreshed once the instruction ran
};
DebuggerState g_dbg = {};

// The text of the "Enter Equation" dialog (in and out of its procedure).
char g_equation[EQUATION_MAX + 1];

void RefreshDebugWindows(void) {
  RepaintDebugView(VIEW_CRTC_INFO);
  RepaintDebugView(VIEW_CPC_INFO);
  RepaintDebugView(VIEW_PLUS_INFO);
}

// An edit that loses the focus writes its register when its text is hexadecimal.
void CommitRegisterEdit(HWND dialog, int control) {
  for (const RegisterEdit& e : kRegisterEdits) {
    if (e.control != control) continue;
    char text[16] = "";
    GetDlgItemTextA(dialog, control, text, sizeof text);
    uint32_t value = 0;
    if (ParseHex(text, &value)) Z80SetRegister(e.reg, (int)value);
    RefreshRegisters();
    return;
  }
}

int OpenViewItem(int id) {
  for (const ViewItem& v : kViewItems) {
    if (v.id != id) continue;
    OpenDebugView(v.first);
    if (v.second >= 0) OpenDebugView(v.second);
    if (v.first == VIEW_DISASSEMBLY) ShowDisassemblyAt(Z80GetRegister(Z80_REG_PC));
    return 1;
  }
  return 0;
}

void DebuggerCommand(HWND dialog, int id, int code) {
  if (code == EN_KILLFOCUS) {
    CommitRegisterEdit(dialog, id);
    return;
  }
  switch (id) {
    case ID_STEP:
      g_dbg.step_pending = 1;
      SetRunStateFromWindows(DEBUG_SINGLE_STEP);
      SetTimer(dialog, STEP_TIMER, STEP_TIMER_MS, nullptr);
      return;
    case ID_RUN_TO: {
      int address = 0;
      if (AskAddress(dialog, &address)) {
        ResumeSound();
        DebugRunTo(address);
      }
      return;
    }
    case ID_GO:
      SetRunStateFromWindows(DEBUG_RUNNING);
      return;
    case ID_BREAK:
      SetRunStateFromWindows(DEBUG_STOPPED);
      return;
    case IDCANCEL:
      CloseDebuggerViews();
      ShowDebugger(0);
      return;
    default:
      OpenViewItem(id);
      return;
  }
}

INT_PTR CALLBACK DebuggerDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      DebuggerCommand(dialog, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_TIMER:
      // Step Into: once the single step has run the machine stands again.
      if (wparam == STEP_TIMER && GetDebugRunState() != DEBUG_SINGLE_STEP) {
        KillTimer(dialog, STEP_TIMER);
        if (g_dbg.step_pending && GetDebugRunState() != DEBUG_RUNNING) PauseSound();
        g_dbg.step_pending = 0;
        RefreshRegisters();
        RefreshDebugWindows();
      }
      return TRUE;
    case WM_CLOSE:
      CloseDebuggerViews();
      ShowDebugger(0);
      return TRUE;
    case WM_DESTROY:
      if (g_dbg.dialog == dialog) g_dbg.dialog = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK EquationDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageA(dialog, EQUATION_EDIT, EM_LIMITTEXT, EQUATION_MAX, 0);
      SetFocus(GetDlgItem(dialog, EQUATION_EDIT));
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        GetDlgItemTextA(dialog, EQUATION_EDIT, g_equation, sizeof g_equation);
        EndDialog(dialog, 1);
      } else if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

// The equation's text, or 0 when the dialog was cancelled.
int AskEquation(HWND owner) {
  g_equation[0] = 0;
  return DialogBoxParamA(HostProgramModule(), MAKEINTRESOURCEA(DIALOG_EQUATION), owner,
                         EquationDialogProc, 0) == 1;
}

// The state routine: the machine stopped or left the stop through the run state.
void OnDebuggerState(void) { ShowDebugger(1); }

}  // namespace

void SetRunStateFromWindows(int state) {
  if (state == DEBUG_STOPPED)
    PauseSound();
  else
    ResumeSound();
  SetDebugRunState(state);
}

int AskAddress(HWND owner, int* address) {
  if (!AskEquation(owner)) return 0;
  *address = EvaluateExpression(g_equation) & 0xFFFF;
  return 1;
}

int AskSearchData(HWND owner, const unsigned char** values, const unsigned char** masks,
                  int* length) {
  if (!AskEquation(owner)) return 0;
  ParseSearchPattern(g_equation, length, values, masks);
  return 1;
}

void RefreshRegisters(void) {
  if (!g_dbg.dialog) return;
  for (const RegisterEdit& e : kRegisterEdits) {
    char text[16];
    snprintf(text, sizeof text, "%0*x", e.digits, Z80GetRegister(e.reg) & 0xFFFF);
    SetDlgItemTextA(g_dbg.dialog, e.control, text);
  }
  SetDlgItemTextA(g_dbg.dialog, ID_FLAGS, FlagsText());
  char instruction[Z80_TEXT_MAX + 1];
  const int pc = Z80GetRegister(Z80_REG_PC);
  DisassembleZ80((uint16_t)pc, instruction);
  SetDlgItemTextA(g_dbg.dialog, ID_INSTRUCTION, instruction);
  ShowDisassemblyAt(pc);
}

void ShowDebugger(int open) {
  if (!open) {
    if (g_dbg.dialog) DestroyWindow(g_dbg.dialog);
    g_dbg.dialog = nullptr;
    return;
  }
  if (!g_host.windowed) EnterWindowedMode();
  if (!g_dbg.dialog) {
    g_dbg.dialog = CreateDialogParamA(HostProgramModule(), MAKEINTRESOURCEA(DIALOG_DEBUGGER),
                                      g_dbg.main, DebuggerDialogProc, 0);
    if (!g_dbg.dialog) return;
    for (const RegisterEdit& e : kRegisterEdits)
      SendDlgItemMessageA(g_dbg.dialog, e.control, EM_LIMITTEXT, e.digits, 0);
  }
  ShowWindow(g_dbg.dialog, SW_SHOW);
  RefreshRegisters();
  RepaintDebugView(VIEW_CRTC_INFO);
}

HWND DebuggerDialog(void) { return g_dbg.dialog; }

void OnDebuggerBreak(void) {
  // The stop holds the machine: no frames, so no sound, and the dialog comes up (out of full
  // screen first) showing where it stands.
  PauseSound();
  ShowDebugger(1);
  ShowDisassemblyAt(Z80GetRegister(Z80_REG_PC));
  RefreshRegisters();
  RefreshDebugWindows();
}

void InitDebuggerWindows(HWND main_window) {
  g_dbg.main = main_window;
  HINSTANCE module = HostProgramModule();
  if (!g_dbg.dump_menu) g_dbg.dump_menu = LoadMenuA(module, MAKEINTRESOURCEA(MENU_DUMP));
  if (!g_dbg.disassembly_menu)
    g_dbg.disassembly_menu = LoadMenuA(module, MAKEINTRESOURCEA(MENU_DISASSEMBLY));
  if (!g_dbg.graphics_menu) g_dbg.graphics_menu = LoadMenuA(module, MAKEINTRESOURCEA(MENU_GRAPHICS));
  SetDebugViewMenus(g_dbg.dump_menu, g_dbg.disassembly_menu, g_dbg.graphics_menu);
  RegisterDebugViewClasses();
  SetDebuggerStateCallback(OnDebuggerState);
  SetBreakpointCallback(OnDebuggerBreak);
}

void CloseDebuggerViews(void) { CloseDebugViews(); }

void FreeDebuggerWindows(void) {
  SetDebuggerStateCallback(nullptr);
  SetBreakpointCallback(nullptr);
  ShowDebugger(0);
  CloseDebugViews();
  SetDebugViewMenus(nullptr, nullptr, nullptr);
  HMENU* menus[] = {&g_dbg.dump_menu, &g_dbg.disassembly_menu, &g_dbg.graphics_menu};
  for (HMENU* m : menus) {
    if (*m) DestroyMenu(*m);
    *m = nullptr;
  }
  g_dbg.step_pending = 0;
  g_dbg.main = nullptr;
}

int DebuggerDialogMessage(MSG* msg) {
  return g_dbg.dialog && IsDialogMessageA(g_dbg.dialog, msg);
}

int DebuggerMenuCommand(UINT id) {
  if (id != CMD_DEBUG_DISPLAY) return 0;
  ShowDebugger(1);
  return 1;
}
