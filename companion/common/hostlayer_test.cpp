// The host layer over the test host and a recording fake program: the command-line split,
// both start-up and shutdown orders with their exit codes, the main loop's command cell,
// pacing on the fake clock, pause and resume, and the memory blocks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files.h"
#include "hostlayer.h"
#include "options.h"
#include "testhost.h"

namespace {

struct fake_program {
    std::vector<std::string> calls;
    bool video_ok = true, machine_ok = true;
    int frames = 0, frame_limit = 3;
    std::vector<uint16_t> dispatched;
    int dispatch_result = 1;
    std::function<void(int)> on_frame;
    std::vector<uint32_t> frame_ticks;
};
fake_program *f = nullptr;

int fake_video_start() { f->calls.push_back("video_start"); return f->video_ok; }
void fake_video_stop() { f->calls.push_back("video_stop"); }
void fake_window_close() { f->calls.push_back("window_close"); testhost_post_quit(); }
int fake_wave_start() { f->calls.push_back("wave_start"); return 1; }
void fake_wave_stop() { f->calls.push_back("wave_stop"); }
void fake_wave_pause() { f->calls.push_back("wave_pause"); }
void fake_wave_restart() { f->calls.push_back("wave_restart"); }
int fake_machine_start() { f->calls.push_back("machine_start"); return f->machine_ok; }
void fake_machine_stop() { f->calls.push_back("machine_stop"); }
void fake_keyboard_clear() { f->calls.push_back("keyboard_clear"); }

int fake_frame()
{
    emu_resume();
    frame_time_take();
    ++f->frames;
    f->frame_ticks.push_back(testhost_ticks());
    if (f->on_frame)
        f->on_frame(f->frames);
    return f->frames < f->frame_limit;
}

int fake_dispatch(uint16_t id)
{
    f->dispatched.push_back(id);
    f->calls.push_back("dispatch");
    return f->dispatch_result;
}

const companion_parts kFakeParts = {
    fake_video_start, fake_video_stop, fake_window_close, fake_wave_start, fake_wave_stop,
    fake_wave_pause,  fake_wave_restart, fake_machine_start, fake_frame, fake_machine_stop,
    fake_dispatch,    fake_keyboard_clear,
};

class HostLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        testhost_reset();
        program = fake_program();
        f = &program;
        companion_use_parts(&kFakeParts);
        host_layer_reset(0);
    }
    // The calls of the start-up and shutdown orders, without the loop's own.
    std::vector<std::string> order() const
    {
        std::vector<std::string> out;
        for (const std::string &c : program.calls) {
            if (c != "wave_pause" && c != "wave_restart" && c != "keyboard_clear" && c != "window_close")
                out.push_back(c);
        }
        return out;
    }
    fake_program program;
};

TEST_F(HostLayer, CommandLineSplit)
{
    struct split_case {
        const char *line, *path, *arguments;
    } cases[] = {
        {"\"C:\\VEX MOOR\\VEXMOOR95.EXE\" \"D:\\GAMES\\A B.DSK\"", "C:\\VEX MOOR\\VEXMOOR95.EXE",
         " \"D:\\GAMES\\A B.DSK\""},
        {"\"C:\\VEX\\VEXMOOR95.EXE\"/d", "C:\\VEX\\VEXMOOR95.EXE", "/d"},
        {"C:\\VEX\\VEXMOOR95.EXE /d disk.dsk", "C:\\VEX\\VEXMOOR95.EXE", "/d disk.dsk"},
        {"VEXMOOR95.EXE", "VEXMOOR95.EXE", ""},
        {"\"C:\\VEX\\VEXMOOR95.EXE", "C:\\VEX\\VEXMOOR95.EXE", ""},
        {"", "", ""},
    };
    for (const split_case &c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(command_line_split(c.line));
        EXPECT_STREQ(program_path(), c.path);
        EXPECT_STREQ(argument_line(), c.arguments);
    }
    // The frontend's longest disc path (259 characters, quoted) fits; a longer line does not.
    std::string path(259, 'x');
    EXPECT_TRUE(command_line_split(("VEXMOOR95.EXE \"" + path + "\"").c_str()));
    EXPECT_FALSE(command_line_split(("VEXMOOR95.EXE " + std::string(300, 'y')).c_str()));
    EXPECT_FALSE(command_line_split(std::string(300, 'z').c_str()));
}

TEST_F(HostLayer, EmulatorStartsRunsAndEndsInOrder)
{
    testhost_make_folder("D:\\EMU");
    testhost_put_text("D:\\EMU\\VEXMOOR.INI", "SOUND=0\n");
    testhost_set_command_line("\"D:\\EMU\\VEXMOOR95.EXE\" \"A.DSK\"");
    EXPECT_EQ(emu_run(), 0);
    std::vector<std::string> expected = {"video_start", "wave_start", "machine_start",
                                         "machine_stop", "wave_stop", "video_stop"};
    EXPECT_EQ(order(), expected);
    EXPECT_EQ(program.frames, 3);
    EXPECT_EQ(testhost_current_folder(), "D:\\EMU");  // the program's own folder
    EXPECT_EQ(g_option[OPT_SOUND], 0);
    EXPECT_STREQ(argument_line(), "A.DSK");
    EXPECT_TRUE(testhost_boxes().empty());
}

TEST_F(HostLayer, EmulatorStartFailures)
{
    // No settings file: its message with the long title, 254, no window.
    EXPECT_EQ(emu_run(), 254);
    ASSERT_EQ(testhost_boxes().size(), 1u);
    EXPECT_EQ(testhost_boxes()[0].caption, long_title());
    EXPECT_EQ(testhost_boxes()[0].text, "Configuration error!\r\n");
    EXPECT_EQ(std::string(long_title()).rfind("Vexmoor 1.40 for WIN32", 0), 0u);
    EXPECT_TRUE(order().empty());

    // A wrong switch: the syntax message, 254, no window.
    testhost_put_text("C:\\VEXMOOR\\VEXMOOR.INI", "");
    testhost_set_command_line("C:\\VEXMOOR\\VEXMOOR95.EXE /t6");
    EXPECT_EQ(emu_run(), 254);
    EXPECT_EQ(testhost_boxes().back().text,
              "Syntax: VEXMOOR95 [/b3c[4]defg[4]h[3]jkmpqr[9]s[2]t[2]v[3]wxy[3]z] [file]\r\n");
    EXPECT_TRUE(order().empty());

    // A command line too long for its buffers: the same message.
    testhost_set_command_line("C:\\VEXMOOR\\VEXMOOR95.EXE " + std::string(400, 'a'));
    EXPECT_EQ(emu_run(), 254);
    EXPECT_EQ(testhost_boxes().back().text.rfind("Syntax: VEXMOOR95", 0), 0u);
    EXPECT_TRUE(order().empty());

    // The window fails: 254 and nothing else starts.
    testhost_set_command_line("C:\\VEXMOOR\\VEXMOOR95.EXE");
    program.video_ok = false;
    EXPECT_EQ(emu_run(), 254);
    EXPECT_EQ(order(), std::vector<std::string>{"video_start"});

    // The machine fails: 1 after the wave output and the window stop.
    program = fake_program();
    program.machine_ok = false;
    EXPECT_EQ(emu_run(), 1);
    std::vector<std::string> expected = {"video_start", "wave_start", "machine_start",
                                         "wave_stop", "video_stop"};
    EXPECT_EQ(order(), expected);
}

TEST_F(HostLayer, PlayerReadsNoSettingsFile)
{
    testhost_set_command_line("C:\\PLAY\\LUTEBOX95.EXE /t3 song.ym");
    EXPECT_EQ(player_run(), 0);
    EXPECT_EQ(g_option[OPT_PRESET], 3);
    EXPECT_STREQ(title_line(), "Lutebox 1.10 for WIN32");
    EXPECT_EQ(testhost_current_folder(), "C:\\VEXMOOR");  // not changed

    testhost_set_command_line("C:\\PLAY\\LUTEBOX95.EXE /t");
    program = fake_program();
    EXPECT_EQ(player_run(), 254);
    EXPECT_EQ(testhost_boxes().back().text, "Syntax: LUTEBOX95 [/efqr9s2t3wy3] [file]\r\n");
    EXPECT_EQ(testhost_boxes().back().caption, long_title());
    EXPECT_TRUE(order().empty());

    testhost_set_command_line("C:\\PLAY\\LUTEBOX95.EXE");
    program.machine_ok = false;
    EXPECT_EQ(player_run(), 1);
}

TEST_F(HostLayer, MissingTempFolderStillStarts)
{
    testhost_put_text("C:\\VEXMOOR\\VEXMOOR.INI", "");
    testhost_set_temp_path("");
    EXPECT_EQ(emu_run(), 0);
    EXPECT_STREQ(temp_folder(), "");
    testhost_set_temp_path("C:\\TMP");
    EXPECT_EQ(emu_run(), 0);
    EXPECT_STREQ(temp_folder(), "C:\\TMP\\");  // a backslash appended
}

TEST_F(HostLayer, QuitIsTakenBeforePendingMessages)
{
    std::vector<std::string> seen;
    testhost_script([&] { seen.push_back("message1 after " + std::to_string(program.calls.size())); });
    testhost_script([&] { seen.push_back("message2"); });
    command_key(COMMAND_QUIT);
    main_loop();
    ASSERT_GE(program.calls.size(), 1u);
    EXPECT_EQ(program.calls[0], "window_close");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "message1 after 1");  // the window was closed before any message
    EXPECT_EQ(program.frames, 0);
}

TEST_F(HostLayer, CommandsGoToTheDispatcher)
{
    testhost_script([] { command_menu(0x13F); });
    program.frame_limit = 1;
    main_loop();
    EXPECT_EQ(program.dispatched, std::vector<uint16_t>{0x13F});

    // A dispatcher that asks to quit closes the window.
    program = fake_program();
    program.dispatch_result = 0;
    testhost_script([] { command_menu(0x03B); });
    main_loop();
    EXPECT_EQ(program.calls, (std::vector<std::string>{"dispatch", "window_close"}));
    EXPECT_EQ(program.frames, 0);
}

TEST_F(HostLayer, CommandCellKeepsDropsAndQuits)
{
    command_key(0x03C);
    command_key(0x03D);
    EXPECT_EQ(command_peek(), 0x03D);  // keys replace each other
    command_drop();
    EXPECT_EQ(command_peek(), COMMAND_DROP);  // a drop replaces a pending command
    command_key(0x03C);
    EXPECT_EQ(command_peek(), COMMAND_DROP);  // a key never replaces a drop
    EXPECT_EQ(command_take(), COMMAND_DROP);
    EXPECT_EQ(command_peek(), 0);
    command_menu(COMMAND_QUIT);
    command_drop();
    command_menu(0x13F);
    command_key(0x03C);
    EXPECT_EQ(command_take(), COMMAND_QUIT);  // nothing replaces a quit

    key_wait_set(1);
    g_modifiers = 3;
    command_menu(0x043);
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(g_modifiers, 0);
}

TEST_F(HostLayer, WaitingForAKeyBlocksInsteadOfRunningFrames)
{
    key_wait_set(1);
    main_loop();  // the test host ends a wait that nothing could end
    EXPECT_EQ(testhost_waits(), 1);
    EXPECT_EQ(program.frames, 0);
}

TEST_F(HostLayer, PacingSleepsTheExactLead)
{
    g_option[OPT_REAL_SPEED] = 1;
    program.frame_limit = 2;
    program.on_frame = [](int frame) {
        if (frame == 1)
            testhost_advance(14);  // with the reading's own 1 ms: 5 ms ahead
    };
    main_loop();
    ASSERT_FALSE(testhost_sleeps().empty());
    EXPECT_EQ(testhost_sleeps()[0], 4u);
    EXPECT_EQ(program.frames, 2);
    EXPECT_EQ(testhost_priority(), 0);  // never paused: the priority was never raised
}

TEST_F(HostLayer, WithoutRealSpeedTheBalanceStaysAtZero)
{
    g_option[OPT_REAL_SPEED] = 0;
    program.frame_limit = 50;
    std::vector<int32_t> balances;
    program.on_frame = [&](int) {
        balances.push_back(time_balance());
        testhost_advance(3);
    };
    main_loop();
    EXPECT_TRUE(testhost_sleeps().empty());
    for (int32_t b : balances)
        EXPECT_EQ(b, -20);  // held at 0 before every frame
}

TEST_F(HostLayer, TenSecondsInADialogAreNotCaughtUp)
{
    g_option[OPT_REAL_SPEED] = 1;
    program.frame_limit = 40;
    std::vector<size_t> sleeps_at;
    program.on_frame = [&](int frame) {
        sleeps_at.push_back(testhost_sleeps().size());
        if (frame == 5) {
            emu_pause();  // a dialog
            testhost_advance(10000);
        }
        if (frame == 20)
            testhost_advance(100);  // a stall outside a pause: caught up
    };
    main_loop();
    ASSERT_EQ(program.frame_ticks.size(), 40u);
    // After the dialog the frames follow the clock at 20 ms each.
    uint32_t span = program.frame_ticks[19] - program.frame_ticks[6];
    EXPECT_GE(span, 13u * 20 - 20);
    EXPECT_LE(span, 13u * 20 + 20);
    EXPECT_EQ(sleeps_at[23], sleeps_at[19]);  // frames 21 to 24 ran without sleeping
    EXPECT_EQ(testhost_priority(), 1);  // resumed with REAL_SPEED on
}

TEST_F(HostLayer, PauseAndResume)
{
    g_option[OPT_REAL_SPEED] = 1;
    g_modifiers = 3;
    g_last_key = 0x1E41;
    emu_pause();
    emu_pause();
    EXPECT_FALSE(emu_running());
    EXPECT_EQ(program.calls, (std::vector<std::string>{"keyboard_clear", "wave_pause"}));
    EXPECT_EQ(g_modifiers, 0);
    EXPECT_EQ(g_last_key, 0);
    EXPECT_EQ(testhost_priority(), 0);
    emu_resume();
    emu_resume();
    EXPECT_TRUE(emu_running());
    EXPECT_EQ(testhost_priority(), 1);
    EXPECT_EQ(program.calls.back(), "wave_restart");
    EXPECT_EQ(program.calls.size(), 3u);
    g_option[OPT_REAL_SPEED] = 0;
    emu_pause();
    emu_resume();
    EXPECT_EQ(testhost_priority(), 0);
}

TEST_F(HostLayer, MemoryBlocks)
{
    std::vector<void *> blocks;
    for (int i = 0; i < 16; ++i) {
        void *p = mem_block_alloc(4);
        ASSERT_NE(p, nullptr);
        const uint8_t *bytes = static_cast<const uint8_t *>(p);
        for (int k = 0; k < 64; ++k)
            ASSERT_EQ(bytes[k], 0);
        blocks.push_back(p);
    }
    EXPECT_EQ(mem_block_alloc(1), nullptr);  // all 16 entries in use
    int local = 0;
    EXPECT_FALSE(mem_block_free(&local));     // unknown: nothing freed
    EXPECT_EQ(testhost_memory_blocks(), 16);
    EXPECT_TRUE(mem_block_free(blocks[3]));
    EXPECT_FALSE(mem_block_free(blocks[3]));
    testhost_fail_memory(true);
    EXPECT_EQ(mem_block_alloc(1), nullptr);  // the system refuses
    testhost_fail_memory(false);
    EXPECT_NE(mem_block_alloc(1), nullptr);
}

}  // namespace
