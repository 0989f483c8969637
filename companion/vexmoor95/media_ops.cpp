// The dispatcher's machine table (dispatch.h): snapshots, Select ROM and Reset, the drives,
// the tape, the breakpoint, the picture's scroll offsets and the PCX request, each reaching the
// machine's own module.  The dispatcher uses it unless a test installs another table.
#include "dispatch.h"
#include "machine.h"
#include "media.h"
#include "picture.h"
#include "render.h"
#include "z80.h"

namespace {

void reset(void)
{
    cpc_reset();
}

// Select ROM: the ROMs of the new ROM_TYPE, then a reset.
void rom_select(void)
{
    roms_load();
    cpc_reset();
}

void breakpoint_set(int on, uint16_t address)
{
    g_breakpoint.on = on ? 1 : 0;
    g_breakpoint.address = address;
}

int breakpoint_on(void)
{
    return g_breakpoint.on;
}

// One step moves the picture by 8 lines or by one CRTC character.
void scroll(int horizontal, int vertical)
{
    g_render.horizontal = static_cast<int8_t>(g_render.horizontal + horizontal);
    g_render.vertical = static_cast<int8_t>(g_render.vertical + vertical);
}

void scroll_home(void)
{
    g_render.horizontal = 0;
    g_render.vertical = 0;
}

const vexmoor_machine_ops kMedia = {
    snapshot_load_file, snapshot_save, reset,         rom_select,     disc_open,
    disc_eject,         drive_loaded,  tape_open,     voc_record_open, tape_eject,
    tape_playing,       tape_recording, breakpoint_set, breakpoint_on, scroll,
    scroll_home,        pcx_request,   disc_insert,    snapshot_save_asking,
};

}  // namespace

const vexmoor_machine_ops *vexmoor_machine_media(void)
{
    return &kMedia;
}
