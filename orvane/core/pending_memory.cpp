// Stand-ins for the memory, ROM and port module until it is written: a machine with no
// memory of its own (the idle bus) whose start-up always succeeds.  The module that defines
// these functions deletes this file.
#include "core.h"
#include "machine.h"

namespace {
int g_cpc_type = 2;
int g_crtc_type = 0;
}  // namespace

int LoadRomSet(void) { return 1; }
void FreeMachine(void) {}

void ResetMachine(void) {
  SetFrameBudget();
  ResetCycleCounter();
  Z80Reset();
}

void SetCpcType(int type) {
  g_cpc_type = (type < 0 || type > 5) ? 0 : type;
  ResetMachine();
}
int GetCpcType(void) { return g_cpc_type; }
void SetCrtcType(int type) { g_crtc_type = (type < 0 || type > 4) ? 0 : type; }
int GetCrtcType(void) { return g_crtc_type; }
