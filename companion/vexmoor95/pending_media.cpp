// Stand-ins of the machine's operations for the dispatcher until the machine, its drives,
// tape and snapshots exist: nothing loads, nothing is held, the picture offsets stay, and a
// PCX request goes straight to the picture finishing.
#include "dispatch.h"
#include "picture.h"

namespace {

int no_file(const char *) { return 0; }
void nothing(void) {}
int no_drive_file(int, const char *) { return 0; }
void no_drive(int) {}
int not_loaded(int) { return 0; }
int not_held(void) { return 0; }
void no_breakpoint(int, uint16_t) {}
void no_scroll(int, int) {}

const vexmoor_machine_ops kStandins = {
    no_file,  no_file,       nothing,      nothing,  no_drive_file, no_drive,
    not_loaded, no_file,     no_file,      nothing,  not_held,      not_held,
    no_breakpoint, not_held, no_scroll,    nothing,  pcx_request,
};

}  // namespace

const vexmoor_machine_ops *vexmoor_machine_standins(void)
{
    return &kStandins;
}
