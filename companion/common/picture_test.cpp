// Picture finishing on synthetic buffers: the average rule, dither, blend with its primed flag
// and DEBUG, the odd lines of working values 12 to 15 and 8, the text ramp, the read-out at
// 50 frames per second, and the PCX writer's runs, header, palette and numbered names.  Every
// PCX written is also saved with its expected pixels for the readers' check (check_pcx.sh).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files.h"
#include "hostlayer.h"
#include "options.h"
#include "picture.h"
#include "testhost.h"

namespace {

class Picture : public ::testing::Test {
protected:
    void SetUp() override
    {
        testhost_reset();
        host_layer_reset(0);
        picture_reset();
    }
    void TearDown() override { picture_reset(); }
    // A buffer of units4 x 4 by units8 x 8 pixels (already doubled when doubled).
    void setup(int units4, int units8, int doubled, int scanlines)
    {
        g_option[OPT_IMAGE_SCANLINES] = static_cast<uint8_t>(scanlines);
        g_option[OPT_IMAGE_DOUBLE] = doubled ? 1 : 0;
        pixels.assign(static_cast<size_t>(units4 * 4 * units8 * 8), 0);
        picture_setup(pixels.data(), units4, units8, doubled);
    }
    uint8_t &at(int x, int y) { return pixels[static_cast<size_t>(y * picture_width() + x)]; }
    // Saves a PCX of the test host and the pixels it must decode to, for check_pcx.sh.
    void keep(const std::string &name, const std::vector<uint8_t> &pcx, const std::vector<uint8_t> &expected,
              int width, int height)
    {
        std::string base = std::string(COMPANION_PCX_OUT) + "/" + name + "_" + std::to_string(width) + "x" +
                           std::to_string(height);
        FILE *f = fopen((base + ".pcx").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(pcx.data(), 1, pcx.size(), f);
        fclose(f);
        f = fopen((base + ".raw").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(expected.data(), 1, expected.size(), f);
        fclose(f);
    }
    std::vector<uint8_t> pixels;
};

TEST_F(Picture, AverageAndDither)
{
    EXPECT_EQ(pixel_average(0x03, 0xE0), 0x81);
    EXPECT_EQ(pixel_average(0xFF, 0xFF), 0xFF);
    EXPECT_EQ(pixel_average(0x00, 0x00), 0x00);
    setup(1, 1, 0, 0);
    g_option[OPT_IMAGE_DITHER] = 1;
    at(0, 0) = 0xE0;
    at(1, 0) = 0x03;
    at(2, 0) = 0x03;
    at(3, 0) = 0x1C;
    frame_finish();
    EXPECT_EQ(at(0, 0), 0x81);  // the comparison uses the right-hand pixel as it was
    EXPECT_EQ(at(1, 0), 0x03);  // equal neighbours stay
    EXPECT_EQ(at(2, 0), pixel_average(0x1C, 0x03));
    EXPECT_EQ(at(3, 0), 0x1C);  // the last pixel of a line is unchanged
}

TEST_F(Picture, BlendPrimesThenAverages)
{
    setup(1, 1, 0, 0);
    g_option[OPT_IMAGE_DITHER] = 2;
    at(0, 0) = 0xE0;
    frame_finish();              // primes: a copy, no change
    EXPECT_EQ(at(0, 0), 0xE0);
    at(0, 0) = 0x03;
    frame_finish();
    EXPECT_EQ(at(0, 0), pixel_average(0x03, 0xE0));
    at(0, 0) = 0x03;
    frame_finish();              // the previous frame now holds 0x03
    EXPECT_EQ(at(0, 0), 0x03);
    g_option[OPT_IMAGE_DITHER] = 0;
    frame_finish();              // clearing the bit clears the primed flag
    g_option[OPT_IMAGE_DITHER] = 2;
    at(0, 0) = 0xFF;
    frame_finish();              // primes again
    EXPECT_EQ(at(0, 0), 0xFF);
    g_option[OPT_DEBUG] = 1;
    at(0, 0) = 0x00;
    frame_finish();              // skipped in DEBUG
    EXPECT_EQ(at(0, 0), 0x00);
}

TEST_F(Picture, OddLinesOfTheWorkingValues)
{
    struct odd_case {
        int scanlines;
        uint8_t odd;  // line 1 from line 0 = 0xFF and line 2 = 0x00
    } cases[] = {{0, 0xFF}, {1, 0x00}, {2, 0x6D}, {3, 0}};
    for (const odd_case &c : cases) {
        SCOPED_TRACE(c.scanlines);
        setup(2, 2, 1, c.scanlines);
        EXPECT_EQ(picture_scanline_mode(), c.scanlines ^ 12);
        for (int x = 0; x < picture_width(); ++x) {
            at(x, 0) = 0xFF;
            at(x, 2) = 0x00;
            at(x, picture_lines() - 2) = 0x1C;
        }
        frame_finish();
        uint8_t expected = c.scanlines == 3 ? pixel_average(0xFF, 0x00) : c.odd;
        EXPECT_EQ(at(3, 1), expected);
        if (c.scanlines == 3) {
            EXPECT_EQ(at(3, picture_lines() - 1), 0x1C);  // the last odd line copies the line above
        }
    }
    setup(2, 2, 1, 4);
    EXPECT_EQ(picture_scanline_mode(), 8);
    EXPECT_EQ(picture_lines(), 8);  // single height: the display stretches it
    setup(2, 2, 0, 2);
    EXPECT_EQ(picture_scanline_mode(), 2);  // no effect without doubling
    EXPECT_EQ(picture_lines(), 16);
}

TEST_F(Picture, TextIsAColourRamp)
{
    setup(4, 2, 0, 0);
    text_draw(0xDB, 1, 0);  // a solid block: rows 0 to 6, columns 1 to 6
    EXPECT_EQ(at(8 + 1, 0), static_cast<uint8_t>((7 << 5) | (6 << 2) | 3));
    EXPECT_EQ(at(8 + 6, 6), static_cast<uint8_t>((1 << 5) | (1 << 2) | 3));
    EXPECT_EQ(at(8 + 0, 0), 0);  // clear bits draw black
    EXPECT_EQ(at(8 + 1, 7), 0);
    setup(8, 4, 1, 0);  // doubled, odd lines filled later: rows step by two lines
    text_draw(0xDB, 0, 1);
    EXPECT_EQ(at(2, 16), static_cast<uint8_t>((7 << 5) | (6 << 2) | 3));
    EXPECT_EQ(at(3, 16), at(2, 16));
    EXPECT_EQ(at(2, 17), 0);
    EXPECT_EQ(at(2, 18), static_cast<uint8_t>((6 << 5) | (6 << 2) | 3));
}

// A fake program whose frames count, finish and present, paced by the host layer.
int g_frames = 0;
int video_ok() { return 1; }
void nothing() {}
int wave_ok() { return 1; }
void close_window() { testhost_post_quit(); }
int counting_frame()
{
    emu_resume();
    frame_time_take();
    perf_count_emulated();
    frame_finish();
    return ++g_frames < 60;
}
int dispatch_ok(uint16_t) { return 1; }
const companion_parts kParts = {video_ok, nothing, close_window, wave_ok, nothing, nothing, nothing,
                                wave_ok, counting_frame, nothing, dispatch_ok, nothing};

TEST_F(Picture, ReadoutAtFiftyFramesPerSecondReadsOneHundred)
{
    setup(80, 25, 0, 0);
    companion_use_parts(&kParts);
    g_option[OPT_REAL_SPEED] = 1;
    g_option[OPT_PERFORMANCE] = 0;  // computed all the same
    g_frames = 0;
    main_loop();
    std::string text = perf_text();
    ASSERT_EQ(text.size(), 20u);
    EXPECT_EQ(text.substr(5, 5), "% GFX");
    EXPECT_EQ(text.substr(15, 5), "% CPU");
    int gfx = std::stoi(text.substr(0, 5)), cpu = std::stoi(text.substr(10, 5));
    EXPECT_GE(gfx, 96);
    EXPECT_LE(gfx, 104);
    EXPECT_GE(cpu, 96);
    EXPECT_LE(cpu, 104);
    EXPECT_EQ(at(8 * 30 + 1, 8 * 23 + 1), 0);  // not drawn with PERFORMANCE off
    g_option[OPT_PERFORMANCE] = 1;
    frame_finish();
    int drawn = 0;
    for (int y = 8 * 23; y < 200; ++y)
        for (int x = 8 * 30; x < 320; ++x)
            drawn += at(x, y) != 0;
    EXPECT_GT(drawn, 40);  // the bottom-right ten cells of the last two rows
}

TEST_F(Picture, PcxRuns)
{
    std::vector<uint8_t> line(200, 0x21);
    uint8_t out[400];
    int n = pcx_code_line(line.data(), 200, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + n),
              (std::vector<uint8_t>{0xFF, 0x21, 0xFF, 0x21, 0xFF, 0x21, 0xCB, 0x21}));
    uint8_t one = 0xE0;
    n = pcx_code_line(&one, 1, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + n), (std::vector<uint8_t>{0xC1, 0xE0}));
    uint8_t pair[2] = {0x10, 0x11};
    n = pcx_code_line(pair, 2, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + n), (std::vector<uint8_t>{0x10, 0x11}));
}

TEST_F(Picture, PcxFilesAndTheirNames)
{
    struct pcx_case {
        const char *name;
        int units4, units8, doubled, scanlines;
    } cases[] = {{"plain", 80, 25, 0, 0}, {"mode12", 32, 8, 1, 0}, {"mode13", 32, 8, 1, 1},
                 {"mode14", 32, 8, 1, 2}, {"mode15", 32, 8, 1, 3}, {"mode8", 32, 8, 1, 4}};
    int number = 0;
    for (const pcx_case &c : cases) {
        SCOPED_TRACE(c.name);
        setup(c.units4, c.units8, c.doubled, c.scanlines);
        int w = picture_width();
        for (int y = 0; y < picture_lines(); ++y)
            for (int x = 0; x < w; ++x)
                at(x, y) = static_cast<uint8_t>(y % 2 && c.doubled && c.scanlines != 4 ? 0 : (x / 3 + y * 7) ^ (x > w / 2 ? 0xC0 : 0));
        pcx_request();
        pcx_request();  // two requests in one frame write one picture
        frame_finish();
        char name[32];
        snprintf(name, sizeof name, "C:\\VEXMOOR\\%04d.PCX", ++number);
        const std::vector<uint8_t> *pcx = testhost_file(name);
        ASSERT_NE(pcx, nullptr);
        snprintf(name, sizeof name, "C:\\VEXMOOR\\%04d.PCX", number + 1);
        EXPECT_EQ(testhost_file(name), nullptr);
        int height = c.scanlines == 4 ? 2 * picture_lines() : picture_lines();
        ASSERT_GT(pcx->size(), 128u + 769u);
        const uint8_t *h = pcx->data();
        EXPECT_EQ(h[0], 0x0A);
        EXPECT_EQ(h[1], 5);
        EXPECT_EQ(h[2], 1);
        EXPECT_EQ(h[3], 8);
        EXPECT_EQ(h[8] | (h[9] << 8), w - 1);
        EXPECT_EQ(h[10] | (h[11] << 8), height - 1);
        EXPECT_EQ(h[12] | (h[13] << 8), w);
        EXPECT_EQ(h[14] | (h[15] << 8), height);
        EXPECT_EQ(h[65], 1);
        EXPECT_EQ(h[66] | (h[67] << 8), w);
        const uint8_t *palette = pcx->data() + pcx->size() - 769;
        EXPECT_EQ(palette[0], 0x0C);
        EXPECT_EQ(palette[1 + 3 * 0xFF], 255);
        EXPECT_EQ(palette[1 + 3 * 0x20 + 0], 36);
        EXPECT_EQ(palette[1 + 3 * 0x01 + 2], 85);
        std::vector<uint8_t> expected;
        for (int y = 0; y < picture_lines(); ++y) {
            for (int k = 0; k < (c.scanlines == 4 && c.doubled ? 2 : 1); ++k)
                expected.insert(expected.end(), pixels.begin() + y * w, pixels.begin() + (y + 1) * w);
        }
        keep(c.name, *pcx, expected, w, height);
    }
    // With 0001 to 0003 present the next is 0004 (a fresh run's template).
    testhost_reset();
    host_layer_reset(0);
    picture_reset();
    for (int i = 1; i <= 3; ++i)
        testhost_put_text("C:\\VEXMOOR\\000" + std::to_string(i) + ".PCX", "");
    setup(2, 1, 0, 0);
    pcx_request();
    frame_finish();
    EXPECT_NE(testhost_file("C:\\VEXMOOR\\0004.PCX"), nullptr);
}

}  // namespace
