// The machine's seams in the Windows program: the PC joystick through joyGetPos, and the
// window's and the wave output's services (presenting the picture, the last key, the input
// dialog, the menu checks, the frame's sound buffer and its hand-over to the device), and the
// move of a finished temp file over its target.
#include <windows.h>

#include <mmsystem.h>

#include "machine.h"
#include "wave.h"
#include "win32_seams.h"
#include "window.h"

namespace {

int joystick_position(unsigned id, uint32_t *x, uint32_t *y, uint32_t *buttons)
{
    JOYINFO info = {};
    if (joyGetPos(id, &info) != JOYERR_NOERROR)
        return 0;
    *x = info.wXpos;
    *y = info.wYpos;
    *buttons = info.wButtons;
    return 1;
}

void present(void)
{
    video_present();
}

// The wave ring's buffer for this frame, when sound is on: its size in bytes and samples.
uint8_t *sound_buffer(uint32_t *bytes, uint32_t *samples)
{
    wave_frame frame;
    if (!wave_frame_size(&frame) || !frame.samples)
        return nullptr;
    const wave_layout l = wave_layout_now();
    *samples = frame.count;
    *bytes = frame.count * static_cast<uint32_t>(l.channels) * static_cast<uint32_t>(l.bits / 8);
    return static_cast<uint8_t *>(frame.samples);
}

void sound_frame_done(void)
{
    wave_frame_done();
}

uint16_t take_key(void)
{
    return key_take();
}

int ask(const char *caption, char *buffer, int length)
{
    return input_dialog(caption, buffer, length);
}

void check(uint16_t id, int on)
{
    menu_check(id, on);
}

// A read-only target is refused, as Windows' move refuses it (Wine's replaces it).
int move_over(const char *from, const char *to)
{
    const DWORD attributes = GetFileAttributesA(to);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return 0;
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

const machine_seams kSeams = {present, joystick_position, sound_buffer, sound_frame_done,
                              take_key, ask,              check,        move_over};

}  // namespace

const machine_seams *vexmoor_win32_seams(void)
{
    return &kSeams;
}
