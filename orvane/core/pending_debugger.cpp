// Stand-ins for the debugger back end until it is written: the machine always runs.  The
// module that defines these functions deletes this file.
#include "machine.h"
#include "z80.h"

int DebugStep(void) { return Z80ExecuteInstruction(); }
void DebuggerInit(void) {}
void DebuggerFree(void) {}
