// Entry of vexmoor95: installs the Windows host and the emulator's parts (the window, the
// wave output and the CPC machine), then runs the host layer's start-up, loop and shutdown.
#include <windows.h>

#include "hostlayer.h"
#include "vexmoor.h"
#include "wave.h"
#include "win32_host.h"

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
    emu_main();
    return 0;
}
