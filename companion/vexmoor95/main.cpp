// Entry of vexmoor95: installs the Windows host, the wave-out device and the emulator's parts
// (its window, the wave output, the CPC machine, the dispatcher and the keyboard) and the
// machine's seams, then runs the host layer's start-up, loop and shutdown.
#include <windows.h>

#include "dispatch.h"
#include "hostlayer.h"
#include "keyboard.h"
#include "machine.h"
#include "vexmoor.h"
#include "wave.h"
#include "win32_host.h"
#include "win32_seams.h"

namespace {

// The window's size and options are known only after the settings and switches.
int start_window(void)
{
    return video_start(vexmoor_window());
}

const companion_parts kParts = {
    start_window,  video_stop,   window_close,  vexmoor_wave_start, wave_stop,
    wave_pause,    wave_restart, cpc_init,      cpc_run_frame,      cpc_shutdown,
    command_dispatch, keyboard_clear,
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    companion_use_host(win32_host());
    wave_use_device(win32_wave_device());
    companion_use_parts(&kParts);
    machine_use_seams(vexmoor_win32_seams());
    emu_main();
    return 0;
}
