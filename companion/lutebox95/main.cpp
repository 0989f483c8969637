// Entry of lutebox95: installs the Windows host, the player's parts (the window, the wave
// output and the player) and the player's process seam, then runs the host layer's start-up,
// loop and shutdown.
#include <windows.h>

#include "hostlayer.h"
#include "player.h"
#include "wave.h"
#include "win32_host.h"
#include "win32_seams.h"

namespace {

int start_window(void)
{
    return video_start(player_window());
}

const companion_parts kParts = {
    start_window,  video_stop,   window_close, wave_start, wave_stop,      wave_pause,
    wave_restart, player_sound_start, player_frame, ym_unload, player_command, nullptr,
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    companion_use_host(win32_host());
    wave_use_device(win32_wave_device());
    companion_use_parts(&kParts);
    player_use_seams(lutebox_win32_seams());
    player_main();
    return 0;
}
