// The debugger view read back from the picture through the program's own 8x8 font: the
// register lines, IR, the 4 bytes at PC, the memory lines with the cursor's '*'; the cursor
// moves, a hex digit written through the write page, the space bar stepping one instruction,
// "Go to"; and leaving the view at a breakpoint runs on instead of stopping again at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine.h"
#include "options.h"
#include "picture.h"
#include "vexmoor_testhost.h"
#include "z80.h"

namespace {

class Debugger : public ::testing::Test {
protected:
    void SetUp() override
    {
        vexmoor_testhost_reset();
        g_option[OPT_REAL_SPEED] = 0;
        ASSERT_TRUE(vexmoor_start());
        g_z80.af.w = 0x1234, g_z80.bc.w = 0x5678, g_z80.de.w = 0x9ABC, g_z80.hl.w = 0xDEF0;
        g_z80.ix.w = 0x1111, g_z80.iy.w = 0x2222, g_z80.sp.w = 0xBFF0;
        g_z80.i = 0x3F;
        g_z80.r = 0x05;
        g_z80.r7 = 0x80;
        g_z80.im = 1;
        g_z80.iff = 1;
        g_z80.pc.w = 0x4000;
        const uint8_t code[] = {0x3E, 0x55, 0x41, 0x7F, 'H', 'I', '!', 0x00};
        memcpy(g_machine.memory + MEM_MAIN_RAM + 0x4000, code, sizeof code);
        debugger_cursor_set(0x4003, 1);
        g_option[OPT_DEBUG] = 0xFF;
    }
    void TearDown() override { vexmoor_stop(); }
    // One pass of the view (one frame while DEBUG is on), with a key when given.
    void pass(uint16_t key = 0)
    {
        if (key)
            vexmoor_testhost_key(key);
        vexmoor_frames(1);
    }
    // The view's line n as drawn: each cell matched against the font.
    std::string line(int n)
    {
        const int column0 = (40 - 31) / 2, row0 = (25 - 10) / 2;
        std::string text;
        for (int cell = 0; cell < 31; ++cell) {
            char found = '?';
            for (int c = 0x20; c < 0x7F && found == '?'; ++c) {
                const uint8_t *glyph = font_glyph(static_cast<uint8_t>(c));
                bool same = true;
                for (int y = 0; y < 8 && same; ++y)
                    for (int x = 0; x < 8 && same; ++x) {
                        int px = 8 * (column0 + cell) + x, py = 8 * (row0 + n) + y;
                        bool lit = vexmoor_picture()[static_cast<size_t>(py * 320 + px)] != 0;
                        same = lit == (((glyph[y] >> (7 - x)) & 1) != 0);
                    }
                if (same)
                    found = static_cast<char>(c);
            }
            text += found;
        }
        return text;
    }
};

TEST_F(Debugger, ShowsRegistersAndMemoryAroundTheCursor)
{
    pass();
    EXPECT_EQ(line(0), "AF=1234 BC=5678 DE=9ABC HL=DEF0");
    EXPECT_EQ(line(1), "IX=1111 IY=2222 SP=BFF0 IR=3F85");
    EXPECT_EQ(line(2), "PC=4000 3E55417F        IM=1 EI");
    EXPECT_EQ(line(3), "3FE8: ......../0000000000000000");
    EXPECT_EQ(line(6), "4000: >UA HI!./3E55417*48492100");  // 0x7F shows as itself: blank
    EXPECT_EQ(line(9), "4018: ......../0000000000000000");
    EXPECT_EQ(vexmoor_testhost_check(0x043), 1);
    EXPECT_GE(vexmoor_presents(), 1);
}

TEST_F(Debugger, KeysMoveTheCursor)
{
    const struct {
        uint16_t key;
        uint16_t address;
        int low;
    } kSteps[] = {
        {0x27, 0x4004, 0},  // Right: past the low nibble
        {0x25, 0x4003, 1},  // Left
        {0x25, 0x4003, 0},
        {0x28, 0x400B, 0},  // Down: 8 bytes
        {0x26, 0x4003, 0},  // Up
        {0x23, 0x4083, 0},  // End: 0x80
        {0x24, 0x4003, 0},  // Home
        {0x22, 0x4803, 0},  // Page Down: 0x800
        {0x21, 0x4003, 0},  // Page Up
    };
    for (const auto &s : kSteps) {
        pass(s.key);
        int low = -1;
        EXPECT_EQ(debugger_cursor(&low), s.address) << std::hex << s.key;
        EXPECT_EQ(low, s.low) << std::hex << s.key;
    }
}

TEST_F(Debugger, HexDigitsWriteThroughTheWritePage)
{
    // Under the enabled lower ROM: the digits go to the RAM beneath, the view shows the ROM.
    g_machine.memory[MEM_LOWER_ROM + 0x0100] = 0xC3;
    debugger_cursor_set(0x0100, 0);
    pass('9');
    pass('E');
    pass('1');
    EXPECT_EQ(g_machine.memory[MEM_MAIN_RAM + 0x0100], 0x9E);
    EXPECT_EQ(g_machine.memory[MEM_MAIN_RAM + 0x0101], 0x10);
    EXPECT_EQ(g_machine.memory[MEM_LOWER_ROM + 0x0100], 0xC3);
    int low = -1;
    EXPECT_EQ(debugger_cursor(&low), 0x0101);
    EXPECT_EQ(low, 1);
    pass();
    EXPECT_EQ(line(6).substr(0, 16), "0100: ......../C");
}

TEST_F(Debugger, SpaceStepsOneInstruction)
{
    g_z80.int_flags = INT_DUE;  // held back during the step
    pass(0x20);
    EXPECT_EQ(g_z80.pc.w, 0x4002);
    EXPECT_EQ(g_z80.af.b.h, 0x55);
    EXPECT_EQ(g_z80.int_flags, INT_DUE);
    EXPECT_TRUE(option_on(OPT_DEBUG));
    pass();
    EXPECT_EQ(line(2), "PC=4002 417F4849        IM=1 EI");
}

TEST_F(Debugger, GoToMovesTheCursorAndCancelKeepsIt)
{
    vexmoor_testhost_answer("BB5A");
    pass('G');
    int low = -1;
    EXPECT_EQ(debugger_cursor(&low), 0xBB5A);
    EXPECT_EQ(low, 0);
    vexmoor_testhost_answer("", false);
    pass('G');
    EXPECT_EQ(debugger_cursor(nullptr), 0xBB5A);
    ASSERT_EQ(vexmoor_testhost_dialogs().size(), 2u);
    EXPECT_EQ(vexmoor_testhost_dialogs()[0], "Go to");
}

TEST_F(Debugger, LeavingTheViewAtTheBreakpointRunsOn)
{
    // A loop through the breakpoint: 4000 LD A,n; 4002 JR 4000.
    const uint8_t code[] = {0x3E, 0x55, 0x18, 0xFC};
    memcpy(g_machine.memory + MEM_MAIN_RAM + 0x4000, code, sizeof code);
    g_option[OPT_DEBUG] = 0;
    g_z80.iff = 0;
    g_breakpoint = {0x4002, 1};
    vexmoor_frames(1);
    EXPECT_TRUE(option_on(OPT_DEBUG));
    EXPECT_EQ(g_z80.pc.w, 0x4002);
    pass();  // the view
    g_option[OPT_DEBUG] = 0;  // F9
    uint8_t r_before = cpu_r();
    vexmoor_frames(1);
    // It ran the JR and one more turn of the loop before stopping there again.
    EXPECT_TRUE(option_on(OPT_DEBUG));
    EXPECT_EQ(g_z80.pc.w, 0x4002);
    EXPECT_EQ((cpu_r() - r_before) & 0x7F, 2);
    g_breakpoint = {0, 0};
}

}  // namespace
