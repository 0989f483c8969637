// Stand-ins for the CRTC until it is written.  The module that defines these functions
// deletes this file.
#include "machine.h"

void CrtcClock(int) {}
void SetRenderSkip(int) {}
