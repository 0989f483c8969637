// The emulator's start over the test host with its real machine stand-in: the About box
// without a file argument, "Not enough memory." with exit code 1 through the failing memory
// seam, the machine memory given back at shutdown, and the Sound check mark at start
// following the wave device rather than the SOUND option.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "hostlayer.h"
#include "testhost.h"
#include "dispatch.h"
#include "keyboard.h"
#include "machine.h"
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

// A wave device that opens, and the machine's menu checks recorded.
uint32_t one_device(void) { return 1; }
uint32_t opens(uint32_t, const wave_format *, uintptr_t *handle) { *handle = 0x55; return 0; }
void header_init(void *) {}
uint32_t header_op(uintptr_t, void *) { return 0; }
uint32_t prepare(uintptr_t, void *, void *, uint32_t) { return 0; }
uint32_t device_op(uintptr_t) { return 0; }
const wave_out_ops kDevice = {one_device, opens,     header_init, prepare,   header_op,
                              header_op,  device_op, device_op,   device_op, device_op};
std::map<uint16_t, int> g_checks;
void check(uint16_t id, int on) { g_checks[id] = on; }
const machine_seams kChecks = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, check, nullptr};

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

TEST_F(Start, TheSoundCheckShowsWhetherADeviceOpened)
{
    const struct {
        const char *name, *ini;
        bool device;
        int check;
    } kCases[] = {
        {"SOUND on, no device", "SOUND=1\n", false, 0},
        {"SOUND on, a device", "SOUND=1\n", true, 1},
        {"SOUND off, a device", "SOUND=0\n", true, 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        testhost_put_text("C:\\VEXMOOR\\VEXMOOR.INI", c.ini);
        testhost_set_command_line("\"C:\\VEXMOOR\\VEXMOOR95.EXE\" C:\\GAME.DSK");
        wave_reset();
        wave_use_device(c.device ? &kDevice : nullptr);
        g_checks.clear();
        machine_use_seams(&kChecks);
        EXPECT_EQ(emu_run(), 0);
        machine_use_seams(nullptr);
        wave_use_device(nullptr);
        ASSERT_TRUE(g_checks.count(CMD_SOUND));
        EXPECT_EQ(g_checks[CMD_SOUND], c.check);
    }
}

}  // namespace
