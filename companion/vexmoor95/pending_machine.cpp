// Stand-in of the CPC machine and its command dispatcher until they exist: the machine start
// allocates the machine memory and queues the About box when no file was named, a frame only
// takes its 20 ms from the time balance, and the dispatcher knows only About.
#include "hostlayer.h"
#include "vexmoor.h"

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
    if (argument_line()[0] == 0)
        command_key(COMMAND_ABOUT);
    return 1;
}

int cpc_run_frame(void)
{
    emu_resume();
    frame_time_take();
    return 1;
}

void cpc_shutdown(void)
{
    if (g_memory)
        mem_block_free(g_memory);
    g_memory = nullptr;
}

int command_dispatch(uint16_t id)
{
    if (id == COMMAND_ABOUT) {
        emu_pause();
        message_box("About", about_text());
    }
    return 1;
}

void keyboard_clear(void) {}

uint8_t *cpc_memory(void)
{
    return g_memory;
}
