// Entry of vexmoor95: installs the Windows host, the emulator's parts (the window, the wave
// output and the CPC machine) and the machine's seams, then runs the host layer's start-up,
// loop and shutdown.
#include <windows.h>

#include "hostlayer.h"
#include "machine.h"
#include "vexmoor.h"
#include "wave.h"
#include "win32_host.h"
#include "win32_seams.h"

namespace {

const companion_parts kParts = {
    video_start,   video_stop,   window_close, wave_start,    wave_stop,       wave_pause,
    wave_restart,  cpc_init,     cpc_run_frame, cpc_shutdown, command_dispatch, keyboard_clear,
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    companion_use_host(win32_host());
    companion_use_parts(&kParts);
    machine_use_seams(vexmoor_win32_seams());
    emu_main();
    return 0;
}
