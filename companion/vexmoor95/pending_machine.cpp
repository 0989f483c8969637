// Stand-in of the CPC machine until it exists: the machine start allocates the machine
// memory, sets the check marks and queues the About box when no file was named; a frame
// takes its 20 ms, fills the sound buffer with the middle value and presents the (black)
// picture, so the window, read-out, PCX and WAV paths run end to end.
#include <cstring>

#include "dispatch.h"
#include "hostlayer.h"
#include "options.h"
#include "picture.h"
#include "vexmoor.h"
#include "wave.h"
#include "window.h"

namespace {

uint8_t *g_memory = nullptr;

}  // namespace

int cpc_init(void)
{
    g_memory = static_cast<uint8_t *>(mem_block_alloc(CPC_MEMORY_PARAGRAPHS));
    if (!g_memory) {
        message_box(title_line(), "Not enough memory.");
        return 0;
    }
    menu_checks_from_options();
    if (argument_line()[0] == 0)
        command_key(COMMAND_ABOUT);
    return 1;
}

int cpc_run_frame(void)
{
    frame_time_take();
    emu_resume();
    wave_frame frame;
    if (wave_frame_size(&frame)) {
        wave_layout l = wave_layout_now();
        uint8_t *p = static_cast<uint8_t *>(frame.samples);
        size_t values = static_cast<size_t>(frame.count) * static_cast<size_t>(l.channels);
        for (size_t i = 0; i < values; ++i) {
            if (l.bits == 16) {
                p[2 * i] = 0x00;
                p[2 * i + 1] = 0x80;  // offset binary middle
            } else {
                p[i] = 0x80;
            }
        }
    }
    wave_frame_done();
    perf_count_emulated();
    video_present();
    return 1;
}

void cpc_shutdown(void)
{
    if (g_memory)
        mem_block_free(g_memory);
    g_memory = nullptr;
}

uint8_t *cpc_memory(void)
{
    return g_memory;
}
