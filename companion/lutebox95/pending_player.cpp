// Stand-in of the YM player until it exists: it starts only with an open wave device (there
// is none yet, so it reports "No sound device."), a frame only takes its 20 ms from the time
// balance and the dispatcher knows only About.
#include "hostlayer.h"
#include "player.h"
#include "wave.h"

int player_sound_start(void)
{
    if (!wave_device_open()) {
        message_box(title_line(), "No sound device.");
        return 0;
    }
    return 1;
}

int player_frame(void)
{
    emu_resume();
    frame_time_take();
    return 1;
}

int player_command(uint16_t id)
{
    if (id == COMMAND_ABOUT) {
        emu_pause();
        message_box("About", about_text());
    }
    return 1;
}

void ym_unload(void) {}
