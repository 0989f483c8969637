// The machine: Z80 programs (assembled from testprogs/*.asm when the tests are built) run from
// RAM with results read back from memory, the machine state and the printer file with its
// failed writes told once (the port decoders' edge cases; six interrupts a frame and the
// counter reset by the mode and ROM write; port B by slice and in HI-RES; the first request
// two lines into the vertical sync);
// presentation with FRAMESKIP; the tape mix over the frame's sample bytes; the pulse-buffer
// position at the end of the frame; the joystick in matrix line 9; a request lost after 32
// lines of DI; the register file of the sound chip behind the keyboard read; the chip's
// samples in every slice and its frames in the YM3 log.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ay.h"
#include "machine.h"
#include "options.h"
#include "testhost.h"
#include "vexmoor_testhost.h"
#include "z80.h"

namespace {

std::vector<uint8_t> program(const char *name)
{
    std::vector<uint8_t> bytes;
    std::string path = std::string(VEXMOOR_TESTPROGS) + "/" + name + ".bin";
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

class Machine : public ::testing::Test {
protected:
    void SetUp() override
    {
        vexmoor_testhost_reset();
        ym3_log_reset();
        g_option[OPT_REAL_SPEED] = 0;
    }
    void TearDown() override { vexmoor_stop(); }
    // Starts the machine with the program at 0 in RAM and both ROMs off.
    void run_program(const char *name)
    {
        ASSERT_TRUE(vexmoor_start());
        std::vector<uint8_t> bytes = program(name);
        ASSERT_FALSE(bytes.empty()) << name;
        memcpy(ram(), bytes.data(), bytes.size());
        cpc_port_out(0x7F00, 0x8C);
    }
    uint8_t *ram() { return g_machine.memory + MEM_MAIN_RAM; }
};

TEST_F(Machine, PortEdgeCases)
{
    const struct {
        const char *name;
        bool ram_64k, amsdos_disable;
        uint8_t crtc_type;
        uint8_t config_cc, config_c4, bank4, upper_rom_byte, crtc_r12;
    } kCases[] = {
        {"128K, disc ROM, type 0", false, false, 0, 0x00, 0x44, 0x44, 0xD5, 0xFF},
        // With RAM_64K every configuration is 0: the byte went to bank 1.
        {"64K, disc ROM off, type 1", true, true, 1, 0x44, 0x44, 0x00, 0xBA, 0x3F},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        g_option[OPT_RAM_64K] = c.ram_64k ? 1 : 0;
        g_option[OPT_CRTC_TYPE] = c.crtc_type;
        g_option[OPT_PRINTER] = 1;
        run_program("ports");
        g_option[OPT_ROM_AMSDOS_DISABLE] = c.amsdos_disable ? 1 : 0;  // no disc ROM file was found
        g_machine.memory[MEM_BASIC] = 0xBA;
        g_machine.memory[MEM_DISC_ROM] = 0xD5;
        vexmoor_frames(1);
        EXPECT_EQ(ram()[0x8000], c.config_cc);
        EXPECT_EQ(ram()[0x8001], c.config_c4);
        EXPECT_EQ(g_machine.memory[MEM_EXT_RAM], c.bank4);
        EXPECT_EQ(g_machine.snapshot_ram, c.ram_64k ? 64 : 128);
        EXPECT_EQ(g_machine.ga.colour[16], 0x0F);  // the border took both colour writes
        EXPECT_EQ(g_machine.ga.pixel[16], 0xF3);
        EXPECT_EQ(ram()[0x8002], c.upper_rom_byte);
        EXPECT_EQ(ram()[0x8003], c.crtc_r12);
        vexmoor_stop();
        const std::vector<uint8_t> *prn = testhost_file("C:\\VEXMOOR\\VEXMOOR.PRN");
        ASSERT_NE(prn, nullptr);
        EXPECT_EQ(std::string(prn->begin(), prn->end()), "B");  // 'A' lacked bit 7
    }
}

TEST_F(Machine, PrinterOutputIsAppended)
{
    testhost_put_text("C:\\VEXMOOR\\VEXMOOR.PRN", "old ");
    g_option[OPT_PRINTER] = 1;
    ASSERT_TRUE(vexmoor_start());
    for (uint8_t c : std::string("new"))
        cpc_port_out(0xEF00, static_cast<uint8_t>(c | 0x80));
    vexmoor_stop();
    const std::vector<uint8_t> *prn = testhost_file("C:\\VEXMOOR\\VEXMOOR.PRN");
    ASSERT_NE(prn, nullptr);
    EXPECT_EQ(std::string(prn->begin(), prn->end()), "old new");
}

// Printer output that does not reach the file (a full disc at a flush, a close that fails at
// shutdown) is told in one box; after a failed flush the printer is off and later output is
// dropped without another box.
TEST_F(Machine, PrinterOutputThatCannotBeWrittenIsToldOnce)
{
    const struct {
        const char *name;
        int64_t room;  // bytes the disc takes after the start (-1: no limit)
        bool fail_close;
        std::string printed, box;
    } kCases[] = {
        {"a full disc", 50, false, "old " + std::string(50, 'x'),
         "Unable to write the printer output to C:\\VEXMOOR\\VEXMOOR.PRN; the printer has been switched off."},
        {"a close that fails", -1, true, "old " + std::string(300, 'x'),
         "Unable to write the printer output to C:\\VEXMOOR\\VEXMOOR.PRN."},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        testhost_put_text("C:\\VEXMOOR\\VEXMOOR.PRN", "old ");
        g_option[OPT_PRINTER] = 1;
        ASSERT_TRUE(vexmoor_start());
        testhost_set_room(c.room);
        testhost_fail_closes(c.fail_close);
        for (int i = 0; i < 300; ++i)  // two flushes of 128 bytes, the rest at shutdown
            cpc_port_out(0xEF00, static_cast<uint8_t>('x' | 0x80));
        vexmoor_stop();
        testhost_fail_closes(false);
        testhost_set_room(-1);
        ASSERT_EQ(testhost_boxes().size(), 1u);
        EXPECT_EQ(testhost_boxes()[0].text, c.box);
        const std::vector<uint8_t> *prn = testhost_file("C:\\VEXMOOR\\VEXMOOR.PRN");
        ASSERT_NE(prn, nullptr);
        EXPECT_EQ(std::string(prn->begin(), prn->end()), c.printed);
        EXPECT_EQ(testhost_open_handles(), 0);
        TearDown();
    }
}

TEST_F(Machine, SixInterruptsAFrameUnlessTheCounterIsReset)
{
    run_program("ints");
    vexmoor_frames(2);
    ram()[0x8000] = 0;
    vexmoor_frames(1);
    EXPECT_EQ(ram()[0x8000], 6);
    // The idle loop now writes bit 4 of the mode and ROM register in every slice.
    ram()[0x0080] = 1;
    vexmoor_frames(1);
    ram()[0x8000] = 0;
    vexmoor_frames(3);
    EXPECT_EQ(ram()[0x8000], 0);
    ram()[0x0080] = 0;
    vexmoor_frames(1);
    ram()[0x8000] = 0;
    vexmoor_frames(1);
    EXPECT_EQ(ram()[0x8000], 6);
}

TEST_F(Machine, DisabledForMoreThan32LinesLosesAWaitingRequest)
{
    // HI-RES: the first request comes after 52 lines (3328 us); waiting while disabled, it is
    // lost 32 lines later (5376 us); the next one comes at 6656 us.
    const struct {
        uint8_t delays;  // of about 1029 us each
        uint8_t taken;
    } kCases[] = {{4, 1}, {6, 0}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(int(c.delays));
        SetUp();
        g_option[OPT_HI_RES] = 0xFF;
        run_program("di");
        ram()[0x0080] = c.delays;
        ram()[0x8001] = 0xEE;
        vexmoor_frames(1);
        EXPECT_EQ(ram()[0x8001], c.taken);
        vexmoor_stop();
    }
}

TEST_F(Machine, PortBBySlice)
{
    run_program("ints");
    vexmoor_frames(1);
    EXPECT_EQ(ram()[0x8001], 0x1F);  // the first slice: vertical sync
    EXPECT_EQ(ram()[0x8002], 0x1E);
    // HI-RES: sync while the renderer's countdown runs; no printer file reads as busy.
    g_option[OPT_HI_RES] = 0xFF;
    g_z80.pc.w = 0x0000;
    vexmoor_frames(1);
    EXPECT_EQ(ram()[0x8001], 0x5F);
    EXPECT_EQ(ram()[0x8002], 0x5E);
}

TEST_F(Machine, FirstInterruptComesWhileTheVerticalSyncIsOn)
{
    // A program that waits for the sync to start and HALTs wakes two lines later, the sync
    // still on, in every frame, with 52-line slices as with 1-line ones.
    for (uint8_t hi_res : {0x00, 0xFF}) {
        SCOPED_TRACE(int(hi_res));
        SetUp();
        g_option[OPT_HI_RES] = hi_res;
        run_program("vsync");
        vexmoor_frames(2);
        ram()[0x8000] = ram()[0x8001] = 0;
        vexmoor_frames(20);
        EXPECT_EQ(ram()[0x8000], 20);
        EXPECT_EQ(ram()[0x8001], 20);
        vexmoor_stop();
    }
}

TEST_F(Machine, FrameskipPresentsEveryNPlusOneFrames)
{
    const struct {
        uint8_t frameskip;
        int presents;  // of 78 frames
    } kCases[] = {{0, 78}, {2, 26}, {25, 3}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(int(c.frameskip));
        SetUp();
        g_option[OPT_FRAMESKIP] = c.frameskip;
        ASSERT_TRUE(vexmoor_start());
        vexmoor_frames(78);
        EXPECT_EQ(vexmoor_presents(), c.presents);
        vexmoor_stop();
    }
}

TEST_F(Machine, TapeMixSpreadsTheEntriesOverEveryByte)
{
    // 8 and 16 bits, mono and stereo, at 44.1 and 22.05 kHz: the bytes of one frame.
    const uint32_t kBytes[] = {882, 1764, 3528, 441, 1248, 7056};
    for (uint32_t count : kBytes) {
        SCOPED_TRACE(count);
        for (int e = 0; e < PULSE_ENTRIES; ++e)
            g_pulse_buffer[e] = (e % 3 == 0) ? 0x80 : 0x00;
        std::vector<uint8_t> bytes(count, 0x80);
        tape_mix(bytes.data(), count);
        std::vector<int> used(PULSE_ENTRIES, 0);
        int last = -1;
        for (uint32_t i = 0; i < count; ++i) {
            // Byte i takes the entry at the end of its share of the frame.
            int entry = static_cast<int>(((i + 1) * PULSE_ENTRIES + count - 1) / count) - 1;
            ASSERT_GE(entry, last);
            last = entry;
            ++used[entry];
            EXPECT_EQ(bytes[i], entry % 3 == 0 ? 0x83 : 0x80) << i;
        }
        EXPECT_EQ(last, PULSE_ENTRIES - 1);
        if (count >= PULSE_ENTRIES) {
            for (int e = 0; e < PULSE_ENTRIES; ++e)
                EXPECT_GE(used[e], 1) << e;
        }
    }
}

TEST_F(Machine, PulsePositionStaysInsideTheBuffer)
{
    ASSERT_TRUE(vexmoor_start());
    g_machine.slice_line = 260;
    g_machine.slice_lines = 52;
    g_machine.cycles_per_line = 64;
    const struct {
        int16_t budget;
        int position;
    } kCases[] = {{3327, 1040}, {0, 1247}, {-1, -1}, {-5, -1}};
    for (const auto &c : kCases) {
        g_cycle_budget = c.budget;
        EXPECT_EQ(pulse_position(), c.position) << c.budget;
    }
    g_machine.slice_line = 0;
    g_cycle_budget = 3328;
    EXPECT_EQ(pulse_position(), -1);  // before the frame: ignored as well
}

TEST_F(Machine, JoystickFillsMatrixLine9)
{
    g_option[OPT_JOYSTICK] = 1;
    vexmoor_testhost_joystick(2, 0x1000, 0xF000, 2);  // left, down, button 2
    ASSERT_TRUE(vexmoor_start());
    EXPECT_EQ(joystick_find(), 1);
    key_matrix[9] = 0x80;  // Del is held
    vexmoor_frames(1);
    EXPECT_EQ(key_matrix[9], 0x80 | 0x02 | 0x04 | 0x20);
    vexmoor_stop();
    SetUp();
    g_option[OPT_JOYSTICK] = 1;
    ASSERT_TRUE(vexmoor_start());
    EXPECT_EQ(joystick_find(), 0);
    EXPECT_FALSE(option_on(OPT_JOYSTICK));
}

TEST_F(Machine, KeyboardReadsThroughRegister14Inverted)
{
    ASSERT_TRUE(vexmoor_start());
    key_matrix[5] = 0x80;  // space
    cpc_port_out(0xF700, 0x82);  // port A output
    cpc_port_out(0xF400, 14);
    cpc_port_out(0xF600, 0xC0);  // select register 14
    cpc_port_out(0xF700, 0x92);  // port A input (port C cleared)
    cpc_port_out(0xF600, 0x45);  // line 5, function none
    EXPECT_EQ(cpc_port_in(0xF400), 0x7F);
    cpc_port_out(0xF600, 0x44);  // line 4: nothing pressed
    EXPECT_EQ(cpc_port_in(0xF400), 0xFF);
}

// Sound registers written as the firmware does: the number through port A with the select
// function, the value with the write function, each followed by the inactive function.
void psg_set(uint8_t reg, uint8_t value)
{
    cpc_port_out(0xF700, 0x82);
    cpc_port_out(0xF400, reg);
    cpc_port_out(0xF600, 0xC0);
    cpc_port_out(0xF600, 0x00);
    cpc_port_out(0xF400, value);
    cpc_port_out(0xF600, 0x80);
    cpc_port_out(0xF600, 0x00);
}

TEST_F(Machine, TheSoundChipFillsEverySliceAndItsFramesGoToTheYm3Log)
{
    g_option[OPT_SOUND_STEREO] = 0;
    g_option[OPT_SOUND_16BITS] = 0;
    g_option[OPT_SOUND_QUALITY] = 2;
    g_option[OPT_YM2149_LOG] = 1;
    vexmoor_testhost_sound(884, 884);
    ASSERT_TRUE(vexmoor_start());
    EXPECT_TRUE(ym3_log_open());
    EXPECT_EQ(vexmoor_testhost_check(YM3_LOG_CHECK_ID), 1);
    psg_set(0, 100);  // 625 Hz: 1,600 units, a flip every 35.6 samples
    psg_set(1, 0);
    psg_set(7, 0x3E);
    psg_set(8, 15);
    cpc_port_out(0xF400, 0);
    cpc_port_out(0xF600, 0x40);  // read function: port A gives the selected register
    cpc_port_out(0xF700, 0x92);
    EXPECT_EQ(cpc_port_in(0xF400), 15);  // register 8 is still selected
    vexmoor_frames(1);
    const std::vector<uint8_t> &sound = vexmoor_sound();
    int flips = 0;
    for (size_t i = 0; i < sound.size(); ++i) {
        ASSERT_TRUE(sound[i] == (170 + 1 + 1 + 1) / 2 || sound[i] == (1 + 1 + 1 + 1) / 2)
            << "sample " << i << " is " << int(sound[i]);
        flips += i && sound[i] != sound[i - 1];
    }
    EXPECT_NEAR(flips, 884 / 35.6, 2);
    vexmoor_frames(9);
    g_option[OPT_YM2149_LOG] = 0;  // Alt+F12
    vexmoor_frames(1);
    const std::vector<uint8_t> *ym = testhost_file("0001.YM");
    ASSERT_NE(ym, nullptr);
    ASSERT_EQ(ym->size(), 4u + 14u * 10u);
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_EQ((*ym)[4 + frame], 200) << frame;          // register 0, doubled
        EXPECT_EQ((*ym)[4 + 7 * 10 + frame], 0x3E) << frame;
        EXPECT_EQ((*ym)[4 + 8 * 10 + frame], 15) << frame;
    }
    EXPECT_EQ(testhost_file("0001.YM!"), nullptr);
}

}  // namespace
