// The sound chip and the YM3 log in process: register masks and selection, both volume
// tables through the stereo and mono mixers and 16-bit samples, period 0, the mixer with
// every tone and noise off, the sixteen envelope shapes, a bounded step, and tones written
// through the wave output's WAV log at every quality (with and without the 3:1 variant) for
// check_tones.sh to measure.  The log: 100 frames, the rotated periods, register 13 left as
// written, a failed start, a final file that cannot be made or finished, the frame limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ay.h"
#include "hostlayer.h"
#include "options.h"
#include "testhost.h"
#include "wave.h"
#include "window.h"

namespace {

std::vector<std::pair<int, int>> g_checks;
void record_check(uint16_t id, int on) { g_checks.push_back({id, on}); }
const window_ops kChecks = {nullptr, record_check, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr};

class Chip : public ::testing::Test {
protected:
    void SetUp() override
    {
        testhost_reset();
        host_layer_reset(0);
        window_reset();
        window_use_ops(&kChecks);
        g_checks.clear();
        wave_reset();
        ym3_log_reset();
        ay_reset();
    }
    void TearDown() override
    {
        ym3_log_reset();
        wave_stop();
        wave_reset();
        window_reset();
    }
    static void set(uint8_t r, uint8_t v)
    {
        ay_select(r);
        ay_write(v);
    }
    // count stereo 8-bit samples: left and right.
    static std::vector<uint8_t> stereo(uint32_t count, uint32_t step = 45)
    {
        std::vector<uint8_t> out(count * 2);
        ay_synthesise(out.data(), count, step, 2, 8);
        return out;
    }
};

TEST_F(Chip, RegistersAreStoredAndReadThroughTheirMasksAndSelectionTakesTheLowFourBits)
{
    for (uint8_t r = 0; r < 16; ++r) {
        set(r, 0xFF);
        EXPECT_EQ(ay_read(), kAyMask[r]) << "register " << int(r);
        EXPECT_EQ(g_ay.reg[r], kAyMask[r]);
    }
    ay_select(0x13);
    EXPECT_EQ(ay_selected(), 3);
    ay_select(0xF8);
    EXPECT_EQ(ay_selected(), 8);
}

// Fixed volumes with tones and noise off: every sample the same, by the table and the mixer.
TEST_F(Chip, BothVolumeTablesThroughTheStereoAndMonoMixersAnd16BitSamples)
{
    struct tables {
        uint8_t type;
        const uint8_t *table;
    } kTables[] = {{0, kAyVolumeLog}, {2, kAyVolumeLinear}};
    const uint8_t kLog[16] = {1, 1, 2, 3, 4, 5, 7, 11, 15, 21, 30, 42, 60, 85, 120, 170};
    const uint8_t kLinear[16] = {0, 11, 23, 34, 45, 57, 68, 80, 91, 102, 114, 125, 136, 148, 159, 170};
    EXPECT_EQ(0, memcmp(kAyVolumeLog, kLog, 16));
    EXPECT_EQ(0, memcmp(kAyVolumeLinear, kLinear, 16));
    const uint8_t kLevels[][3] = {{15, 15, 15}, {15, 0, 15}, {0, 15, 0}, {7, 3, 12}, {1, 14, 9}, {0, 0, 0}};
    for (const tables &t : kTables) {
        g_option[OPT_YM2149_TYPE] = t.type;
        ay_volume_table_select();
        for (const auto &lv : kLevels) {
            set(7, 0xFF);
            set(8, lv[0]);
            set(9, lv[1]);
            set(10, lv[2]);
            const uint32_t a = t.table[lv[0]], b = t.table[lv[1]], c = t.table[lv[2]];
            const uint8_t left = static_cast<uint8_t>(a + (b + 1) / 2);
            const uint8_t right = static_cast<uint8_t>(c + (b + 1) / 2);
            const uint8_t mono = static_cast<uint8_t>((a + b + c + 1) / 2);
            SCOPED_TRACE(testing::Message() << "type " << int(t.type) << " levels " << int(lv[0]) << ","
                                            << int(lv[1]) << "," << int(lv[2]));
            std::vector<uint8_t> s8 = stereo(16);
            for (size_t i = 0; i < s8.size(); i += 2) {
                EXPECT_EQ(s8[i], left);
                EXPECT_EQ(s8[i + 1], right);
            }
            uint8_t m8[4];
            ay_synthesise(m8, 4, 45, 1, 8);
            EXPECT_EQ(m8[3], mono);
            uint8_t s16[8];
            ay_synthesise(s16, 2, 45, 2, 16);
            EXPECT_EQ(s16[4] | s16[5] << 8, left * 257);
            EXPECT_EQ(s16[6] | s16[7] << 8, right * 257);
            uint8_t m16[2];
            ay_synthesise(m16, 1, 45, 1, 16);
            EXPECT_EQ(m16[0] | m16[1] << 8, mono * 257);
        }
    }
}

TEST_F(Chip, ATonePeriodOfZeroPlaysAsOneAndIsHeldHigh)
{
    set(7, 0x3E);  // tone A only, no noise
    set(8, 15);
    for (uint8_t period : {0, 1}) {
        set(0, period);
        set(1, 0);
        for (uint32_t step : {180u, 90u, 45u}) {
            std::vector<uint8_t> s = stereo(200, step);
            for (size_t i = 0; i < s.size(); i += 2)
                ASSERT_EQ(s[i], 170 + 1) << "period " << int(period) << " step " << step << " sample " << i / 2;
        }
    }
    // A slow tone does move.
    set(0, 0x40);
    std::vector<uint8_t> s = stereo(400);
    int low = 0;
    for (size_t i = 0; i < s.size(); i += 2)
        low += s[i] == 1 + 1;
    EXPECT_GT(low, 100);
    EXPECT_LT(low, 300);
}

// With every tone and noise off the output is the fixed volume or the envelope, whatever the
// tone and noise periods do.
TEST_F(Chip, Register7Of0xFFLeavesOnlyFixedOrEnvelopeLevels)
{
    g_option[OPT_YM2149_TYPE] = 2;
    ay_volume_table_select();
    for (uint8_t r = 0; r < 6; ++r)
        set(r, static_cast<uint8_t>(3 + r));  // fast tones
    set(6, 1);                                // fast noise
    set(7, 0xFF);
    set(8, 9);
    set(9, 0);
    set(10, 0);
    std::vector<uint8_t> s = stereo(500);
    for (size_t i = 0; i < s.size(); i += 2)
        ASSERT_EQ(s[i], kAyVolumeLinear[9]);
    set(8, 0x10);  // the envelope: shape 13 rises and holds at 15
    set(11, 2);
    set(12, 0);
    set(13, 13);
    s = stereo(200);
    for (size_t i = 2; i < s.size(); i += 2)
        ASSERT_GE(s[i], s[i - 2]);
    EXPECT_EQ(s.back(), 0);  // right channel: C is silent
    EXPECT_EQ(s[s.size() - 2], kAyVolumeLinear[15]);
    // With tone A on and noise on, the same fixed level is gated.
    set(8, 15);
    set(7, 0x36);  // tone A and noise A
    s = stereo(2000);
    int high = 0, other = 0;
    for (size_t i = 0; i < s.size(); i += 2) {
        if (s[i] == kAyVolumeLinear[15])
            ++high;
        else if (s[i] == 0)
            ++other;
    }
    EXPECT_EQ(high + other, 2000);
    EXPECT_GT(high, 0);
    EXPECT_GT(other, 0);
}

// At period 1 and 32 units per sample the envelope moves one step per sample, so sample i
// (from 1) shows step i: the shapes' documented patterns, and 0 to 7 as 9 and 15.
TEST_F(Chip, EnvelopeShapesGiveTheirPatternsAndShapes0To7ActAs9And15)
{
    g_option[OPT_YM2149_TYPE] = 2;
    ay_volume_table_select();
    auto expected = [](int shape, int i) -> int {
        int cycle = i / 16, k = i % 16;
        switch (shape) {
        case 8: return 15 - k;
        case 12: return k;
        case 10: return cycle % 2 ? k : 15 - k;
        case 14: return cycle % 2 ? 15 - k : k;
        case 9: return cycle ? 0 : 15 - k;
        case 11: return cycle ? 15 : 15 - k;
        case 13: return cycle ? 15 : k;
        case 15: return cycle ? 0 : k;
        }
        return -1;
    };
    for (int shape = 0; shape < 16; ++shape) {
        int as = shape >= 8 ? shape : (shape < 4 ? 9 : 15);
        ay_reset();
        g_option[OPT_YM2149_TYPE] = 2;
        ay_volume_table_select();
        set(7, 0xFF);
        set(8, 0x10);
        set(11, 1);
        set(13, static_cast<uint8_t>(shape));
        std::vector<uint8_t> s = stereo(64, 32);
        for (int i = 1; i <= 64; ++i)
            ASSERT_EQ(s[static_cast<size_t>(i - 1) * 2], kAyVolumeLinear[expected(as, i)])
                << "shape " << shape << " sample " << i;
    }
}

TEST_F(Chip, AHugeStepWithPeriodOneEndsAtOnce)
{
    for (uint8_t r = 0; r < 14; ++r)
        set(r, 0);
    set(7, 0);
    set(8, 0x10);
    set(13, 8);
    std::vector<uint8_t> s(2 * 20000);
    ay_synthesise(s.data(), 20000, 0xFFFFFFFFu, 2, 8);  // cut to the largest step
    SUCCEED();
}

// Square waves of period P: the share of high samples, and a WAV through the wave output's
// log at each quality for check_tones.sh (its name gives the pitch the file must have).
TEST_F(Chip, TonesThroughTheWaveOutputAtEachQualityAndThe3To1Variant)
{
    const uint16_t kPeriod = 284;  // 1 MHz / (16 x 284) = 220 Hz
    for (int variant = 0; variant < 2; ++variant) {
        for (int quality = 0; quality <= 2; ++quality) {
            SetUp();
            g_option[OPT_SOUND_QUALITY] = static_cast<uint8_t>(quality);
            g_option[OPT_YM2149_TYPE] = static_cast<uint8_t>(variant);
            g_option[OPT_SOUND_LOG] = 1;
            g_option[OPT_SOUND_STEREO] = static_cast<uint8_t>(quality == 1);
            g_option[OPT_SOUND_16BITS] = static_cast<uint8_t>(quality == 2);
            const wave_layout l = wave_layout_now();
            ay_volume_table_select();
            set(0, kPeriod & 0xFF);
            set(1, kPeriod >> 8);
            set(7, 0x3E);
            set(8, 15);
            wave_start();
            uint32_t high = 0, total = 0;
            for (int frame = 0; frame < 51; ++frame) {  // the first opens the log only
                wave_frame f;
                ASSERT_TRUE(wave_frame_size(&f));
                ay_synthesise(f.samples, f.count, 180u >> quality, l.channels, l.bits);
                const uint8_t *p = static_cast<const uint8_t *>(f.samples);
                const uint32_t size = static_cast<uint32_t>(l.channels * l.bits / 8);
                for (uint32_t i = 0; i < f.count; ++i, ++total)
                    high += p[i * size + static_cast<uint32_t>(l.bits / 8) - 1] > 40;  // the first channel's high byte
                wave_frame_done();
            }
            wave_stop();
            const double share = double(high) / total;
            EXPECT_NEAR(share, variant ? 0.75 : 0.5, 0.02) << "quality " << quality;
            const std::vector<uint8_t> *bytes = testhost_file("0001.WAV");
            ASSERT_NE(bytes, nullptr);
            // The chip runs 180 >> q half-microseconds per sample, a little less than the
            // file's sample time: the file's pitch is the tone's, scaled by that ratio.
            const uint32_t rate = 44100u >> (2 - quality);
            const double pitch = 1e6 / (16.0 * kPeriod) * (rate * (180u >> quality) / 2e6);
            char name[96];
            snprintf(name, sizeof name, "q%d_v%d_%.1f.wav", quality, variant, pitch);
            FILE *out = fopen((std::string(COMPANION_TONE_OUT) + "/" + name).c_str(), "wb");
            ASSERT_NE(out, nullptr);
            fwrite(bytes->data(), 1, bytes->size(), out);
            fclose(out);
            TearDown();
        }
    }
}

// ---- YM3 log ----------------------------------------------------------------------------------

class Log : public Chip {
protected:
    // Runs frames with the option on (the first starts the log), then one with it off.
    void record(int frames, const std::function<void(int)> &each = nullptr)
    {
        g_option[OPT_YM2149_LOG] = 1;
        for (int i = 0; i < frames; ++i) {
            if (each)
                each(i);
            ym3_log_frame();
        }
        g_option[OPT_YM2149_LOG] = 0;
        ym3_log_frame();
    }
};

TEST_F(Log, HundredFramesGiveAYm3FileOf1404BytesInterleavedAndTheRawLogIsGone)
{
    record(100, [](int i) {
        set(0, static_cast<uint8_t>(i));
        set(8, static_cast<uint8_t>(i & 15));
    });
    const std::vector<uint8_t> *ym = testhost_file("0001.YM");
    ASSERT_NE(ym, nullptr);
    ASSERT_EQ(ym->size(), 4u + 1400u);
    EXPECT_EQ(std::string(ym->begin(), ym->begin() + 4), "YM3!");
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ((*ym)[4 + i], static_cast<uint8_t>(i * 2)) << "register 0, frame " << i;  // doubled
        EXPECT_EQ((*ym)[4 + 8 * 100 + i], i & 15) << "register 8, frame " << i;
    }
    EXPECT_EQ(testhost_file("0001.YM!"), nullptr);
    EXPECT_FALSE(ym3_log_open());
    // The next log takes the next number.
    record(1);
    EXPECT_NE(testhost_file("0002.YM"), nullptr);
}

TEST_F(Log, PeriodsAreRotatedLeftAndTheChipKeepsItsRegistersRegister13Included)
{
    struct {
        uint8_t low_reg;
        uint16_t value, logged;
    } kCases[] = {
        {0, 0x0FFF, 0x1FFE}, {2, 0x0123, 0x0246}, {4, 0x0800, 0x1000},
        {11, 0x8001, 0x0003}, {11, 0x1234, 0x2468},
    };
    for (const auto &c : kCases) {
        SetUp();
        set(c.low_reg, static_cast<uint8_t>(c.value));
        set(static_cast<uint8_t>(c.low_reg + 1), static_cast<uint8_t>(c.value >> 8));
        set(6, 0x1F);
        set(13, 0x0A);
        uint8_t before[16];
        memcpy(before, g_ay.reg, 16);
        record(3);
        EXPECT_EQ(0, memcmp(before, g_ay.reg, 16));
        ay_select(13);
        EXPECT_EQ(ay_read(), 0x0A);
        const std::vector<uint8_t> *ym = testhost_file("0001.YM");
        ASSERT_NE(ym, nullptr);
        ASSERT_EQ(ym->size(), 4u + 42u);
        auto at = [&](int reg, int frame) { return (*ym)[4 + reg * 3 + frame]; };
        EXPECT_EQ(at(c.low_reg, 0) | at(c.low_reg + 1, 0) << 8, c.logged) << std::hex << c.value;
        EXPECT_EQ(at(6, 0), 0x1F);  // the noise period as it is
        // Register 13: as written in the first frame, then "no restart".
        EXPECT_EQ(at(13, 0), 0x0A);
        EXPECT_EQ(at(13, 1), 0xFF);
        EXPECT_EQ(at(13, 2), 0xFF);
        TearDown();
    }
    // A write of register 13 during logging shows in its frame only.
    SetUp();
    record(4, [](int i) {
        if (i == 2)
            set(13, 0x0E);
    });
    const std::vector<uint8_t> *ym = testhost_file("0001.YM");
    ASSERT_NE(ym, nullptr);
    EXPECT_EQ((*ym)[4 + 13 * 4 + 1], 0xFF);
    EXPECT_EQ((*ym)[4 + 13 * 4 + 2], 0x0E);
    EXPECT_EQ((*ym)[4 + 13 * 4 + 3], 0xFF);
}

TEST_F(Log, ALogThatCannotBeMadeSwitchesTheOptionAndItsCheckOff)
{
    testhost_set_current_folder("C:\\GONE");  // no such folder: nothing can be created
    g_option[OPT_YM2149_LOG] = 1;
    EXPECT_FALSE(ym3_log_start());
    EXPECT_FALSE(option_on(OPT_YM2149_LOG));
    ASSERT_FALSE(g_checks.empty());
    EXPECT_EQ(g_checks.back(), std::make_pair(int(YM3_LOG_CHECK_ID), 0));
    // Switched on again (Alt+F12) the next frame tries again and fails the same way.
    g_checks.clear();
    g_option[OPT_YM2149_LOG] = 0xFF;
    ym3_log_frame();
    EXPECT_FALSE(option_on(OPT_YM2149_LOG));
    ASSERT_FALSE(g_checks.empty());
    EXPECT_EQ(g_checks.back().second, 0);
    // It succeeds where files can be made, and the check says so.
    testhost_set_current_folder("C:\\VEXMOOR");
    g_checks.clear();
    EXPECT_TRUE(ym3_log_start());
    EXPECT_EQ(g_checks.back(), std::make_pair(int(YM3_LOG_CHECK_ID), 1));
}

// The final file cannot be made (a folder takes its name) or cannot be finished (its close
// fails): the raw log is kept, named in a box, and no final file is left.
TEST_F(Log, WhenTheFinalFileCannotBeWrittenTheRawLogIsKeptAndNamed)
{
    const struct {
        const char *name;
        bool folder, fail_close;
    } kCases[] = {{"a folder takes the final name", true, false}, {"the final file's close fails", false, true}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        g_option[OPT_YM2149_LOG] = 1;
        for (int i = 0; i < 5; ++i)
            ym3_log_frame();
        if (c.folder)
            testhost_make_folder("C:\\VEXMOOR\\0001.YM");
        testhost_fail_closes(c.fail_close);
        g_option[OPT_YM2149_LOG] = 0;
        ym3_log_frame();
        testhost_fail_closes(false);
        const std::vector<uint8_t> *raw = testhost_file("0001.YM!");
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(raw->size(), 5u * 14u);
        ASSERT_EQ(testhost_boxes().size(), 1u);
        EXPECT_EQ(testhost_boxes()[0].text, "The YM3 file cannot be written: the registers are kept in 0001.YM!.");
        if (c.folder)
            testhost_remove("C:\\VEXMOOR\\0001.YM");
        EXPECT_EQ(testhost_file("0001.YM"), nullptr) << "no final file is left";
        // The kept log's number is not reused.
        g_option[OPT_YM2149_LOG] = 1;
        ASSERT_TRUE(ym3_log_start());
        EXPECT_STREQ(ym3_log_name(), "0002.YM");
        TearDown();
    }
}

TEST_F(Log, NoFramesLeaveNoFile)
{
    ASSERT_TRUE((g_option[OPT_YM2149_LOG] = 1, ym3_log_start()));
    ym3_log_finish();
    EXPECT_TRUE(testhost_files_in("C:\\VEXMOOR\\0001").empty());
}

}  // namespace
