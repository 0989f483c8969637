// Stand-in of the YM player until it exists: it starts only with an open wave device (else
// "No sound device."), a frame only takes its 20 ms from the time balance, the dispatcher
// knows only About, and the window is the player's bare one (its menu and keys come with
// the player).
#include "hostlayer.h"
#include "player.h"
#include "wave.h"
#include "window.h"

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

const window_config *player_window(void)
{
    static window_config config;
    config.title = title_line();
    config.units4 = 64;  // 256 pixels
    config.units8 = 4;   // 32 lines
    config.style = STYLE_VISIBLE | STYLE_CLIPCHILDREN | STYLE_CAPTION | STYLE_SYSMENU | STYLE_MINIMIZEBOX;
    config.can_double = 0;
    config.raise_extended = 0;
    return &config;
}
