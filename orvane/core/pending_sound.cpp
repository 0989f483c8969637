// Stand-ins for the sound event buffer and sound chip until they are written: silence.  The
// module that defines these functions deletes this file.
#include "machine.h"

void SetSoundFormat(int, int, int) {}
void RenderSoundEvents(uint32_t, int) {}
void RestartSoundEvents(uint32_t) {}
