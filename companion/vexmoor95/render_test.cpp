// The renderer on synthetic video memory and CRTC values: side borders by register 1 (40, 32,
// and above 64 drawn as 64), the 32 KB screen running on into the next bank, mode 3 drawn as
// mode 1, black on the green screen, the scroll steps, HI-RES pictures moving with registers
// 0 and 2 either way (also the real 6128 BASIC's screen, undoubled and doubled), the mode-2
// pair table and IMAGE_DOUBLE with every scanline value.  Each picture is
// also written as PCX through the picture finishing and kept with its pixels for
// check_pcx.sh (Pillow and ImageMagick).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cpc_screen.h"
#include "machine.h"
#include "options.h"
#include "picture.h"
#include "render.h"
#include "shared_testdata.h"
#include "testhost.h"
#include "vexmoor_testhost.h"

namespace {

// Pixel values of the inks used (colour palette).
const uint8_t kBorder = 0xE0;  // hardware colour 12
const uint8_t kPen[4] = {0x00, 0xFF, 0x1C, 0x12};  // colours 20, 11, 18, 6

class Render : public ::testing::Test {
protected:
    void start(int units4 = 80, int units8 = 25, int doubled = 0, int scanlines = 0)
    {
        vexmoor_testhost_reset(units4, units8, doubled);
        g_option[OPT_IMAGE_SCANLINES] = static_cast<uint8_t>(scanlines);
        picture_setup(vexmoor_picture().data(), units4, units8, doubled);
        g_option[OPT_REAL_SPEED] = 0;
        ASSERT_TRUE(vexmoor_start());
        const uint8_t standard[14] = {63, 40, 46, 0x8E, 38, 0, 25, 30, 0, 7, 0, 0, 0x30, 0x00};
        for (int r = 0; r < 14; ++r)
            crtc(r, standard[r]);
        const uint8_t colours[5] = {20, 11, 18, 6, 12};
        for (int pen = 0; pen < 4; ++pen)
            ink(static_cast<uint8_t>(pen), colours[pen]);
        ink(0x10, colours[4]);
        mode(1);
    }
    void TearDown() override { vexmoor_stop(); }
    void crtc(int r, uint8_t v)
    {
        cpc_port_out(0xBC00, static_cast<uint8_t>(r));
        cpc_port_out(0xBD00, v);
    }
    void ink(uint8_t pen, uint8_t colour)
    {
        cpc_port_out(0x7F00, pen);
        cpc_port_out(0x7F00, static_cast<uint8_t>(0x40 | colour));
    }
    void mode(int m) { cpc_port_out(0x7F00, static_cast<uint8_t>(0x8C | m)); }
    uint8_t *ram() { return g_machine.memory + MEM_MAIN_RAM; }
    // Two frames, so the second starts from the frame-start values.
    void frames() { vexmoor_frames(2); }
    uint8_t at(int x, int y)
    {
        return vexmoor_picture()[static_cast<size_t>(y) * static_cast<size_t>(picture_width()) + x];
    }
    std::vector<uint8_t> line(int y)
    {
        auto begin = vexmoor_picture().begin() + y * picture_width();
        return std::vector<uint8_t>(begin, begin + picture_width());
    }
    // Writes the next frame as PCX and keeps it with the buffer it shows.
    void keep(const std::string &name)
    {
        for (const std::string &f : testhost_files_in("C:\\VEXMOOR\\0"))
            testhost_remove(f);
        pcx_request();
        vexmoor_frames(1);
        const std::vector<uint8_t> *pcx = testhost_file("C:\\VEXMOOR\\0001.PCX");
        ASSERT_NE(pcx, nullptr);
        std::string base = std::string(VEXMOOR_PCX_OUT) + "/" + name + "_" + std::to_string(picture_width()) +
                           "x" + std::to_string(picture_lines());
        FILE *f = std::fopen((base + ".pcx").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(pcx->data(), 1, pcx->size(), f);
        std::fclose(f);
        f = std::fopen((base + ".raw").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(vexmoor_picture().data(), 1,
                    static_cast<size_t>(picture_width()) * static_cast<size_t>(picture_lines()), f);
        std::fclose(f);
    }
    // The picture column where text in the ROM's font (pen 0 paper, cells of 8 x 8 mode-1
    // pixels, each scale pixels wide) begins on some line; -1 when it is nowhere.
    int text_x(const std::string &text, int scale)
    {
        const uint8_t *font = g_machine.memory + MEM_LOWER_ROM + 0x3800;
        const uint8_t paper = g_machine.ga.pixel[0];
        const int step = scale;  // a doubled picture's lines are two buffer lines apart
        const int wide = static_cast<int>(text.size()) * 8 * scale;
        for (int y = 0; y + 8 * step <= picture_lines(); ++y) {
            for (int x = 0; x + wide <= picture_width(); ++x) {
                bool same = true;
                for (size_t i = 0; i < text.size() && same; ++i) {
                    const uint8_t *glyph = font + static_cast<uint8_t>(text[i]) * 8;
                    for (int r = 0; r < 8 && same; ++r)
                        for (int b = 0; b < 8 && same; ++b)
                            same = ((glyph[r] >> (7 - b)) & 1) ==
                                   (at(x + (static_cast<int>(i) * 8 + b) * scale, y + r * step) != paper);
                }
                if (same)
                    return x;
            }
        }
        return -1;
    }
    // The screen at 0xC000: every byte gives pens (1, 1, 1, 1) except the marker cell.
    void fill_screen(uint8_t value)
    {
        for (int a = 0xC000; a < 0x10000; ++a)
            ram()[a] = value;
    }
};

TEST_F(Render, SideBordersByRegister1)
{
    const struct {
        uint8_t r1;
        int border;
    } kCases[] = {{40, 0}, {32, 32}, {20, 80}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(int(c.r1));
        start();
        fill_screen(0xF0);  // pen 1 in all four pixels
        crtc(1, c.r1);
        frames();
        for (int y : {0, 100, 199}) {
            for (int x = 0; x < 320; ++x) {
                bool in_border = x < c.border || x >= 320 - c.border;
                ASSERT_EQ(at(x, y), in_border ? kBorder : kPen[1]) << "x " << x << " y " << y;
            }
        }
        keep("r1_" + std::to_string(c.r1));
        vexmoor_stop();
    }
}

TEST_F(Render, Register1Above64DrawsAs64)
{
    std::vector<std::vector<uint8_t>> rows;
    for (uint8_t r1 : {64, 70, 63}) {
        start();
        for (int a = 0xC000; a < 0x10000; ++a)
            ram()[a] = static_cast<uint8_t>(a * 7 + (a >> 8));
        crtc(1, r1);
        frames();
        std::vector<uint8_t> first;
        for (int y = 0; y < 8; ++y) {
            std::vector<uint8_t> l = line(y);
            first.insert(first.end(), l.begin(), l.end());
        }
        rows.push_back(first);
        if (r1 == 70)
            keep("r1_70");
        vexmoor_stop();
    }
    EXPECT_EQ(rows[0], rows[1]);
    EXPECT_NE(rows[0], rows[2]);
}

TEST_F(Render, ScreenOf32KilobytesRunsIntoTheNextBank)
{
    // Register 1 of 64: 128 bytes a row, so row 16 crosses the 2 KB block.
    const struct {
        uint8_t r12;
        uint8_t lower_rows_pen;
    } kCases[] = {{0x2C, 2}, {0x20, 1}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(int(c.r12));
        start();
        for (int a = 0x8000; a < 0xC000; ++a)
            ram()[a] = 0xF0;  // bank 2: pen 1
        for (int a = 0xC000; a < 0x10000; ++a)
            ram()[a] = 0x0F;  // bank 3: pen 2
        crtc(0, 100);  // rows step only while register 1 does not exceed register 0
        crtc(1, 64);
        crtc(12, c.r12);
        frames();
        EXPECT_EQ(at(0, 0), kPen[1]);
        EXPECT_EQ(at(160, 8 * 15 + 7), kPen[1]);
        EXPECT_EQ(at(0, 8 * 16), kPen[c.lower_rows_pen]);
        EXPECT_EQ(at(319, 8 * 24), kPen[c.lower_rows_pen]);
        keep(c.r12 == 0x2C ? "screen32k" : "screen16k");
        vexmoor_stop();
    }
}

TEST_F(Render, Mode3DrawsAsMode1)
{
    std::vector<std::vector<uint8_t>> pictures;
    for (int m : {1, 3}) {
        start();
        for (int a = 0xC000; a < 0x10000; ++a)
            ram()[a] = static_cast<uint8_t>(a ^ (a >> 5));
        mode(m);
        frames();
        pictures.push_back(vexmoor_picture());
        if (m == 3)
            keep("mode3");
        vexmoor_stop();
    }
    EXPECT_EQ(pictures[0], pictures[1]);
}

TEST_F(Render, GreenScreenDrawsBlackAs04)
{
    start();
    fill_screen(0x00);
    crtc(1, 32);
    g_option[OPT_GREEN_SCREEN] = 1;
    frames();
    EXPECT_EQ(at(100, 50), 0x04);        // pen 0, black
    EXPECT_EQ(at(0, 50), kPaletteGreen[12]);  // the border
    keep("green");
    g_option[OPT_GREEN_SCREEN] = 0;
    frames();
    EXPECT_EQ(at(100, 50), 0x00);
}

TEST_F(Render, ScrollStepsAreEightLinesAndOneCharacter)
{
    const struct {
        int8_t vertical, horizontal;
        int x, y;  // where the marker cell appears
    } kCases[] = {{0, 0, 0, 0}, {1, 0, 0, 8}, {0, 1, 8, 0}, {2, 3, 24, 16}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(::testing::Message() << int(c.vertical) << "," << int(c.horizontal));
        start();
        fill_screen(0x00);
        crtc(13, 0x10);
        ram()[0xC020] = 0xFF;  // the first byte of the screen: four pixels of pen 3
        g_render.vertical = c.vertical;
        g_render.horizontal = c.horizontal;
        frames();
        EXPECT_EQ(at(c.x, c.y), kPen[3]);
        EXPECT_EQ(at(c.x + 3, c.y), kPen[3]);
        EXPECT_EQ(at(c.x + 4, c.y), kPen[0]);
        if (c.x > 0) {
            EXPECT_NE(at(c.x - 1, c.y), kPen[3]);
        }
        if (c.y > 0) {
            EXPECT_NE(at(c.x, c.y - 1), kPen[3]);
        }
        vexmoor_stop();
    }
}

TEST_F(Render, HiResPicturesMoveWithRegisters0And2)
{
    // Moves are in mode-1 pixels of the undoubled picture, 8 for each CRTC character.  The
    // first screen byte (pen 3) is cut at the left edge when the picture moves left; the
    // byte 16 bytes on (pen 2) is seen in every case.  Whichever way it moved, the side it
    // left shows the border.
    const struct {
        uint8_t r0, r2;
        int doubled;
        int x;  // where the first screen byte appears
    } kCases[] = {
        {63, 46, 0, 0},  {63, 45, 0, 8},  {64, 46, 0, 8},  {63, 44, 0, 16}, {63, 47, 0, -8},
        {63, 50, 0, -32}, {62, 46, 0, -8}, {64, 47, 0, 0},  {61, 50, 0, -48}, {63, 45, 1, 8},
        {63, 46, 1, 0},  {63, 47, 1, -8}, {63, 50, 1, -32}, {62, 46, 1, -8},
        // Far to the right: the line's end runs past the picture and never wraps to its left.
        {63, 20, 0, 208}, {63, 20, 1, 208},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(::testing::Message() << int(c.r0) << "," << int(c.r2) << (c.doubled ? " doubled" : ""));
        const int scale = c.doubled ? 2 : 1;
        start(80 * scale, 25 * scale, c.doubled);
        g_option[OPT_HI_RES] = 0xFF;
        fill_screen(0x00);
        ram()[0xC000] = 0xFF;
        ram()[0xC010] = 0x0F;
        crtc(0, c.r0);
        crtc(2, c.r2);
        frames();
        int found = -1, second = -1;
        for (int y = 0; y < picture_lines(); ++y) {
            for (int x = 0; x < picture_width(); ++x) {
                if (found < 0 && at(x, y) == kPen[3])
                    found = x;
                if (second < 0 && at(x, y) == kPen[2])
                    second = x;
            }
        }
        EXPECT_EQ(found, c.x >= 0 ? c.x * scale : -1);
        EXPECT_EQ(second, (64 + c.x) * scale);
        // The side the picture moved away from shows the border.
        const int moved = (c.x < 0 ? -c.x : c.x) * scale;
        for (int i = 0; i < moved; ++i) {
            const int x = c.x < 0 ? picture_width() - 1 - i : i;
            ASSERT_EQ(at(x, 0), kBorder) << "x " << x;
        }
        if (c.x < 0) {
            EXPECT_EQ(at(picture_width() - 1 - moved, 0), kPen[0]);
        }
        if (c.r2 == 44)
            keep("hires");
        if (c.r2 == 50 && c.r0 == 63)
            keep("hires_r2_50");
        g_option[OPT_HI_RES] = 0;
        vexmoor_stop();
    }
}

// BASIC's own screen from the real 6128 ROM in HI-RES, undoubled and doubled: after typed OUTs
// to register 2 (and register 0) the typed lines stand where a CPC shows them, 8 pixels to
// the right for 45, in place at 46, 8 to the left for 47 and 32 for 50.
TEST_F(Render, HiResBasicScreenMovesWithRegisters0And2)
{
    const struct {
        int r0, r2;
        int moved;  // mode-1 pixels of the undoubled picture, to the right
    } kCases[] = {{63, 45, 8}, {63, 46, 0}, {62, 46, -8}, {64, 47, 0}, {63, 47, -8}, {63, 50, -32}};
    for (int doubled : {0, 1}) {
        SCOPED_TRACE(doubled ? "doubled" : "undoubled");
        const int scale = doubled ? 2 : 1;
        vexmoor_testhost_reset(80 * scale, 25 * scale, doubled);
        if (!vexmoor_testhost_put_testdata("roms/cpc6128.rom", "C:\\VEXMOOR\\ROMS\\cpc6128.rom") ||
            !vexmoor_testhost_put_testdata("roms/amsdos.rom", "C:\\VEXMOOR\\ROMS\\amsdos.rom"))
            GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA << "/roms";
        vexmoor_testhost_rom_settings("cpc6128.rom", "amsdos.rom");
        g_option[OPT_REAL_SPEED] = 0;
        g_option[OPT_HI_RES] = 0xFF;
        ASSERT_TRUE(vexmoor_start());
        vexmoor_frames(150);
        // Every typed line reads "out 48128,N:out 48384,M": "48384" begins at column 16.
        const int standard = 16 * 8 * scale;
        for (const auto &c : kCases) {
            SCOPED_TRACE(::testing::Message() << "R0 " << c.r0 << ", R2 " << c.r2);
            cpc_screen::type("OUT 48128,0:OUT 48384," + std::to_string(c.r0) + "\n");
            cpc_screen::type("OUT 48128,2:OUT 48384," + std::to_string(c.r2) + "\n");
            vexmoor_frames(10);
            EXPECT_EQ(text_x("48384", scale), standard + c.moved * scale);
            EXPECT_EQ(text_x(":out 48384," + std::to_string(c.r2), scale), standard - 5 * 8 * scale + c.moved * scale);
        }
        keep("hires_basic_r2_50");
        g_option[OPT_HI_RES] = 0;
        vexmoor_stop();
    }
}

TEST_F(Render, Mode2PairsUndoubledAndPixelsDoubled)
{
    start();
    ink(0, 20);
    ink(1, 11);
    fill_screen(0x00);
    ram()[0xC000] = 0x9C;  // bit pairs 10 01 11 00
    mode(2);
    frames();
    EXPECT_EQ(at(0, 0), pixel_average(0xFF, 0x00));  // left bit set: pen 1 beside pen 0
    EXPECT_EQ(at(1, 0), pixel_average(0x00, 0xFF));
    EXPECT_EQ(at(2, 0), 0xFF);
    EXPECT_EQ(at(3, 0), 0x00);
    keep("mode2");
    vexmoor_stop();
    start(160, 50, 1);
    fill_screen(0x00);
    ram()[0xC000] = 0x9C;
    mode(2);
    frames();
    const uint8_t want[8] = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(at(x, 0), want[x]) << x;
}

TEST_F(Render, ImageDoubleWithEveryScanlineValue)
{
    // The undoubled picture is the reference: every buffer line the renderer writes holds its
    // line with each pixel twice.
    start();
    for (int a = 0xC000; a < 0x10000; ++a)
        ram()[a] = static_cast<uint8_t>(a * 13 + (a >> 7));
    frames();
    std::vector<uint8_t> reference = vexmoor_picture();
    vexmoor_stop();
    for (int scanlines = 0; scanlines <= 4; ++scanlines) {
        SCOPED_TRACE(scanlines);
        start(160, 50, 1, scanlines);
        for (int a = 0xC000; a < 0x10000; ++a)
            ram()[a] = static_cast<uint8_t>(a * 13 + (a >> 7));
        frames();
        int step = (scanlines == 4) ? 1 : 2;
        ASSERT_EQ(picture_lines(), 200 * (scanlines == 4 ? 1 : 2));
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                uint8_t want = reference[static_cast<size_t>(y) * 320 + x];
                ASSERT_EQ(at(2 * x, y * step), want) << "x " << x << " y " << y;
                ASSERT_EQ(at(2 * x + 1, y * step), want) << "x " << x << " y " << y;
            }
        }
        if (scanlines != 4)  // the single-height buffer's PCX is the display's stretched picture
            keep("double_s" + std::to_string(scanlines));
        vexmoor_stop();
    }
}

}  // namespace
