// The emulator's start over the test host with its real machine stand-in: the About box
// without a file argument, "Not enough memory." with exit code 1 through the failing memory
// seam, and the machine memory given back at shutdown.
#include <gtest/gtest.h>

#include <string>

#include "hostlayer.h"
#include "testhost.h"
#include "dispatch.h"
#include "keyboard.h"
#include "vexmoor.h"
#include "wave.h"

namespace {

int g_frames = 0;
int video_start_fake() { return 1; }
void video_stop_fake() {}
void window_close_fake() { testhost_post_quit(); }
int frame_counting()
{
    cpc_run_frame();
    return ++g_frames < 5;
}

const companion_parts kParts = {
    video_start_fake, video_stop_fake, window_close_fake, wave_start,    wave_stop,
    wave_pause,       wave_restart,    cpc_init,          frame_counting, cpc_shutdown,
    command_dispatch, keyboard_clear,
};

class Start : public ::testing::Test {
protected:
    void SetUp() override
    {
        testhost_reset();
        companion_use_parts(&kParts);
        testhost_put_text("C:\\VEXMOOR\\VEXMOOR.INI", "SOUND=1\n");
        g_frames = 0;
    }
};

TEST_F(Start, WithoutAFileTheAboutBoxComesFirst)
{
    EXPECT_EQ(emu_run(), 0);
    ASSERT_FALSE(testhost_boxes().empty());
    EXPECT_EQ(testhost_boxes()[0].caption, "About");
    EXPECT_EQ(testhost_boxes()[0].text.rfind(std::string(long_title()) + "\r\n\t", 0), 0u);
    EXPECT_EQ(testhost_memory_blocks(), 0);  // the machine memory was freed
    EXPECT_EQ(g_frames, 5);
}

TEST_F(Start, WithAFileThereIsNoAboutBox)
{
    testhost_set_command_line("\"C:\\VEXMOOR\\VEXMOOR95.EXE\" \"D:\\GAMES\\A B.DSK\"");
    EXPECT_EQ(emu_run(), 0);  // no wave device: silent, and still 0
    EXPECT_TRUE(testhost_boxes().empty());
}

TEST_F(Start, NotEnoughMemoryEndsWithOne)
{
    testhost_fail_memory(true);
    EXPECT_EQ(emu_run(), 1);
    ASSERT_EQ(testhost_boxes().size(), 1u);
    EXPECT_EQ(testhost_boxes()[0].caption, "Vexmoor 1.40 for WIN32");
    EXPECT_EQ(testhost_boxes()[0].text, "Not enough memory.");
    EXPECT_EQ(g_frames, 0);
}

}  // namespace
