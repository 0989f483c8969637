// Stand-ins for the gate array and renderer until they are written: no frame buffer, so the
// frame loop never presents.  The module that defines these functions deletes this file.
#include "machine.h"

namespace {
int g_monitor_type = 0;
}  // namespace

void PresentScreen(void) {}
int IsRendererReady(void) { return 0; }
void FreeFrameBuffer(void) {}
void SetMonitorType(int type) { g_monitor_type = (type < 0 || type > 2) ? 0 : type; }
int GetMonitorType(void) { return g_monitor_type; }
