// Wave output over a fake wave-out device: frame sizes and rates per quality, the 8 silent
// buffers queued while paused and started by the first resume, the drop at 16 in flight, an
// unprepare failure, sound off, the filter's carry in 8 and 16 bits, the WAV header per
// format, numbered WAV logs (with and without a device, a failed open, a full disc, the
// 32-bit limit) and the bounded close.  Every WAV written is also saved for check_wav.sh (soxi and sox).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <cstring>
#include <string>
#include <vector>

#include "hostlayer.h"
#include "options.h"
#include "testhost.h"
#include "wave.h"
#include "window.h"

namespace {

// The fake device: every header holds the data pointer and length it was prepared with.
struct fake_header {
    uint8_t *data;
    uint32_t bytes;
    int prepared;
    int done_marked;
};
struct fake_device {
    uint32_t devices = 1;
    int refuse_below = 0;  // ids below this do not open
    wave_format format = {};
    uint32_t opened_id = 99;
    int writes = 0, pauses = 0, restarts = 0, resets = 0, closes = 0, unprepares = 0;
    int fail_unprepare = 0;
    int still_playing = 0;  // closes answered "still playing"
    std::vector<std::vector<uint8_t>> written;  // the data of every buffer written
} g_dev;

uint32_t f_count(void) { return g_dev.devices; }
uint32_t f_open(uint32_t id, const wave_format *format, uintptr_t *handle)
{
    if (static_cast<int>(id) < g_dev.refuse_below)
        return 4;  // allocated: another program holds it
    g_dev.format = *format;
    g_dev.opened_id = id;
    *handle = 0x1234;
    return 0;
}
void f_init(void *h)
{
    fake_header *f = static_cast<fake_header *>(h);
    *f = fake_header();
    f->done_marked = 1;
}
uint32_t f_prepare(uintptr_t, void *h, void *data, uint32_t bytes)
{
    fake_header *f = static_cast<fake_header *>(h);
    f->data = static_cast<uint8_t *>(data);
    f->bytes = bytes;
    f->prepared = 1;
    return 0;
}
uint32_t f_unprepare(uintptr_t, void *h)
{
    ++g_dev.unprepares;
    if (g_dev.fail_unprepare)
        return WAVE_STILL_PLAYING;
    static_cast<fake_header *>(h)->prepared = 0;
    return 0;
}
uint32_t f_write(uintptr_t, void *h)
{
    fake_header *f = static_cast<fake_header *>(h);
    ++g_dev.writes;
    g_dev.written.emplace_back(f->data, f->data + f->bytes);
    return 0;
}
uint32_t f_pause(uintptr_t) { ++g_dev.pauses; return 0; }
uint32_t f_restart(uintptr_t) { ++g_dev.restarts; return 0; }
uint32_t f_reset(uintptr_t) { ++g_dev.resets; return 0; }
uint32_t f_close(uintptr_t)
{
    ++g_dev.closes;
    if (g_dev.still_playing) {
        --g_dev.still_playing;
        return WAVE_STILL_PLAYING;
    }
    return 0;
}
const wave_out_ops kFake = {f_count, f_open, f_init, f_prepare, f_unprepare, f_write,
                            f_pause, f_restart, f_reset, f_close};

std::vector<std::pair<int, int>> g_checks;
void record_check(uint16_t id, int on) { g_checks.push_back({id, on}); }
const window_ops kChecks = {nullptr, record_check, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr};

void nothing(void) {}
const companion_parts kParts = {nullptr, nullptr, nullptr, wave_start, wave_stop, wave_pause,
                                wave_restart, nullptr, nullptr, nullptr, nullptr, nothing};

class Wave : public ::testing::Test {
protected:
    void SetUp() override
    {
        testhost_reset();
        host_layer_reset(0);
        companion_use_parts(&kParts);
        window_reset();
        window_use_ops(&kChecks);
        wave_reset();
        g_dev = fake_device();
        g_checks.clear();
        g_option[OPT_SOUND_STEREO] = 0;
    }
    void TearDown() override
    {
        wave_stop();
        wave_reset();
        window_reset();
    }
    void with_device() { wave_use_device(&kFake); }
    // One frame as the machine runs it: the buffer filled with value, then done.
    bool frame(uint8_t value)
    {
        wave_frame f;
        bool given = wave_frame_size(&f) != 0;
        if (given) {
            wave_layout l = wave_layout_now();
            memset(f.samples, value, f.count * static_cast<uint32_t>(l.channels * l.bits / 8));
            last_count = f.count;
        }
        wave_frame_done();
        return given;
    }
    // Saves a WAV of the test host for check_wav.sh, named by what it must hold.
    void keep(const std::string &host_name, const std::string &name)
    {
        const std::vector<uint8_t> *bytes = testhost_file(host_name);
        ASSERT_NE(bytes, nullptr) << host_name;
        FILE *f = fopen((std::string(COMPANION_WAV_OUT) + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes->data(), 1, bytes->size(), f);
        fclose(f);
    }
    uint32_t last_count = 0;
};

uint32_t le32(const std::vector<uint8_t> &b, size_t at)
{
    return static_cast<uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

TEST_F(Wave, FrameSizesAndRates)
{
    struct layout_case {
        int quality;
        uint32_t samples, device_rate, file_rate;
    } cases[] = {{0, 220, 11028, 11025}, {1, 444, 22052, 22050}, {2, 884, 44100, 44100}};
    for (const layout_case &c : cases) {
        SCOPED_TRACE(c.quality);
        g_option[OPT_SOUND_QUALITY] = static_cast<uint8_t>(c.quality);
        g_option[OPT_SOUND_STEREO] = 1;
        g_option[OPT_SOUND_16BITS] = 1;
        wave_layout l = wave_layout_now();
        EXPECT_EQ(l.frame_samples, c.samples);
        EXPECT_EQ(l.device_rate, c.device_rate);
        EXPECT_EQ(l.file_rate, c.file_rate);
        EXPECT_EQ(l.frame_bytes, c.samples * 4);
        with_device();
        wave_start();
        EXPECT_EQ(g_dev.format.rate, c.device_rate);
        EXPECT_EQ(g_dev.format.channels, 2);
        EXPECT_EQ(g_dev.format.bits, 16);
        wave_frame f;
        ASSERT_TRUE(wave_frame_size(&f));
        EXPECT_EQ(f.count, c.samples);
        EXPECT_EQ(f.quality, c.quality);
        wave_frame_done();
        wave_stop();
    }
}

TEST_F(Wave, StartQueuesEightSilentBuffersWhilePaused)
{
    for (int bits16 = 0; bits16 < 2; ++bits16) {
        SCOPED_TRACE(bits16);
        g_dev = fake_device();
        g_dev.devices = 3;
        g_dev.refuse_below = 1;
        g_option[OPT_SOUND_16BITS] = static_cast<uint8_t>(bits16);
        with_device();
        wave_start();
        ASSERT_TRUE(wave_device_open());
        EXPECT_EQ(g_dev.opened_id, 1u);  // the first device that opens
        EXPECT_EQ(g_dev.pauses, 1);      // paused before anything is queued
        EXPECT_EQ(g_dev.writes, 8);
        EXPECT_EQ(wave_in_flight(), 8);
        // Device silence: 0x80 for 8 bits, signed 0 for 16 bits (never raw 0x8000 or 0).
        for (const std::vector<uint8_t> &buffer : g_dev.written) {
            ASSERT_EQ(buffer.size(), 884u * (bits16 ? 2 : 1));
            for (uint8_t b : buffer)
                ASSERT_EQ(b, bits16 ? 0x00 : 0x80);
        }
        // The first resume starts the device.
        emu_pause();
        EXPECT_EQ(g_dev.pauses, 2);
        emu_resume();
        EXPECT_EQ(g_dev.restarts, 1);
        wave_stop();
        host_layer_reset(0);
        companion_use_parts(&kParts);
        g_option[OPT_SOUND_STEREO] = 0;
    }
    // No device at all, or none that opens: silent, and the ring is given back.
    g_dev = fake_device();
    g_dev.refuse_below = 5;
    wave_start();
    EXPECT_FALSE(wave_device_open());
    EXPECT_EQ(testhost_memory_blocks(), 0);
    EXPECT_FALSE(frame(1));  // nothing would use the samples
}

TEST_F(Wave, RingDropsAtSixteenAndOnUnprepareFailure)
{
    with_device();
    wave_start();
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(frame(static_cast<uint8_t>(0x10 + i)));
    EXPECT_EQ(wave_in_flight(), 16);
    EXPECT_EQ(g_dev.writes, 16);
    frame(0x20);  // full: the frame's sound is dropped
    EXPECT_EQ(g_dev.writes, 16);
    wave_buffer_done();  // MM_WOM_DONE
    EXPECT_EQ(wave_in_flight(), 15);
    frame(0x21);
    EXPECT_EQ(g_dev.writes, 17);
    EXPECT_EQ(g_dev.written.back()[0], 0x21);
    EXPECT_EQ(wave_in_flight(), 16);
    wave_buffer_done();
    g_dev.fail_unprepare = 1;
    frame(0x22);  // the header is still playing: dropped
    EXPECT_EQ(g_dev.writes, 17);
    EXPECT_EQ(wave_in_flight(), 15);
    g_dev.fail_unprepare = 0;
    frame(0x23);
    EXPECT_EQ(g_dev.written.back()[0], 0x23);
}

TEST_F(Wave, SoundOffQueuesSilenceOnTheSameTiming)
{
    g_option[OPT_SOUND_16BITS] = 1;
    with_device();
    wave_start();
    EXPECT_TRUE(wave_sound_on());
    frame(0x40);
    EXPECT_EQ(g_dev.written.back()[1], 0x40 ^ 0x80);  // 0x4040 offset binary becomes signed
    EXPECT_FALSE(wave_sound_toggle());
    EXPECT_FALSE(frame(0x40));  // no buffer is given out...
    EXPECT_EQ(g_dev.writes, 10);  // ...but one is queued, holding silence
    for (uint8_t b : g_dev.written.back())
        ASSERT_EQ(b, 0);
    EXPECT_TRUE(wave_sound_toggle());
    frame(0x41);
    EXPECT_EQ(g_dev.written.back()[1], 0x41 ^ 0x80);
}

TEST_F(Wave, FilterCarriesAcrossFrames)
{
    g_option[OPT_SOUND_FILTER] = 1;
    // 8 bits, stereo: each channel keeps its own previous output, starting from the middle.
    uint8_t a[4] = {0x80, 0x00, 0xFF, 0x00};
    wave_filter(a, 2, 2, 8);
    EXPECT_EQ(a[0], 0x80);
    EXPECT_EQ(a[1], 0x40);  // (0x80 + 0x00) / 2
    EXPECT_EQ(a[2], (0x80 + 0xFF) / 2);
    EXPECT_EQ(a[3], 0x20);
    uint8_t b[2] = {0xFF, 0xFF};
    wave_filter(b, 1, 2, 8);  // the next frame goes on from 0xBF and 0x20
    EXPECT_EQ(b[0], (0xBF + 0xFF) / 2);
    EXPECT_EQ(b[1], (0x20 + 0xFF) / 2);

    // 16 bits mono: a 17-bit sum, halved, then bit 15 flipped.
    wave_reset();
    uint8_t c[4] = {0xFF, 0xFF, 0xFF, 0xFF};  // 0xFFFF twice
    wave_filter(c, 2, 1, 16);
    EXPECT_EQ(c[0] | (c[1] << 8), ((0x8000 + 0xFFFF) / 2) ^ 0x8000);
    uint16_t second = static_cast<uint16_t>(((0x8000 + 0xFFFF) / 2 + 0xFFFF) / 2);
    EXPECT_EQ(c[2] | (c[3] << 8), second ^ 0x8000);
    uint8_t d[2] = {0x00, 0x00};
    wave_filter(d, 1, 1, 16);
    EXPECT_EQ(d[0] | (d[1] << 8), (second / 2) ^ 0x8000);
    // Off: 8-bit samples stay, 16-bit ones are only flipped.
    g_option[OPT_SOUND_FILTER] = 0;
    uint8_t e[2] = {0x34, 0x12};
    wave_filter(e, 1, 1, 16);
    EXPECT_EQ(e[1], 0x92);
    wave_filter(e, 2, 1, 8);
    EXPECT_EQ(e[0], 0x34);
}

TEST_F(Wave, HeaderPerFormat)
{
    struct header_case {
        int quality, channels, bits;
        uint32_t rate, bytes_per_second;
        uint16_t align;
    } cases[] = {
        {0, 1, 8, 11025, 11025, 1}, {1, 2, 8, 22050, 44100, 2},
        {2, 1, 16, 44100, 88200, 2}, {2, 2, 16, 44100, 176400, 4},
    };
    for (const header_case &c : cases) {
        SCOPED_TRACE(c.quality * 100 + c.channels * 10 + c.bits);
        uint8_t h[44];
        wav_header(h, 1000, c.quality, c.channels, c.bits);
        std::vector<uint8_t> b(h, h + 44);
        EXPECT_EQ(std::string(h, h + 4), "RIFF");
        EXPECT_EQ(le32(b, 4), 1036u);
        EXPECT_EQ(std::string(h + 8, h + 16), "WAVEfmt ");
        EXPECT_EQ(le32(b, 16), 16u);
        EXPECT_EQ(h[20] | (h[21] << 8), 1);
        EXPECT_EQ(h[22] | (h[23] << 8), c.channels);
        EXPECT_EQ(le32(b, 24), c.rate);
        EXPECT_EQ(le32(b, 28), c.bytes_per_second);
        EXPECT_EQ(h[32] | (h[33] << 8), c.align);
        EXPECT_EQ(h[34] | (h[35] << 8), c.bits);
        EXPECT_EQ(std::string(h + 36, h + 40), "data");
        EXPECT_EQ(le32(b, 40), 1000u);
    }
}

TEST_F(Wave, SaveWavToggledTwiceGivesTwoNumberedFiles)
{
    // No device: the log gets the 882 samples of the scratch buffer per frame.
    g_option[OPT_SOUND_LOG] = 1;
    wave_start();
    ASSERT_TRUE(wav_log_is_open());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(frame(0x80));
    EXPECT_EQ(last_count, 882u);
    option_toggle(OPT_SOUND_LOG);  // off (0xFE)
    frame(0x80);                   // the frame after closes the log
    EXPECT_FALSE(wav_log_is_open());
    option_toggle(OPT_SOUND_LOG);  // on again
    EXPECT_FALSE(frame(0x80));     // opens 0002.WAV, this frame not written
    EXPECT_TRUE(wav_log_is_open());
    EXPECT_EQ(g_checks.back(), std::make_pair(0x158, 1));
    for (int i = 0; i < 2; ++i)
        frame(0x90);
    wave_stop();
    const std::vector<uint8_t> *first = testhost_file("C:\\VEXMOOR\\0001.WAV");
    const std::vector<uint8_t> *second = testhost_file("C:\\VEXMOOR\\0002.WAV");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->size(), 44u + 3 * 882);
    EXPECT_EQ(le32(*first, 40), 3u * 882);
    EXPECT_EQ(le32(*first, 4), 3u * 882 + 36);
    EXPECT_EQ(second->size(), 44u + 2 * 882);
    keep("0001.WAV", "q2_c1_b8_n2646_scratch.wav");
    keep("0002.WAV", "q2_c1_b8_n1764_second.wav");
}

TEST_F(Wave, WavLogsInEveryFormatWithADevice)
{
    struct format_case {
        int quality, stereo, bits16;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {2, 1, 1}, {0, 1, 1}};
    int number = 0;
    for (const format_case &c : cases) {
        SCOPED_TRACE(number);
        g_dev = fake_device();
        with_device();
        g_option[OPT_SOUND_QUALITY] = static_cast<uint8_t>(c.quality);
        g_option[OPT_SOUND_STEREO] = static_cast<uint8_t>(c.stereo);
        g_option[OPT_SOUND_16BITS] = static_cast<uint8_t>(c.bits16);
        g_option[OPT_SOUND_LOG] = 1;
        wave_start();
        for (int i = 0; i < 5; ++i) {
            frame(static_cast<uint8_t>(i & 1 ? 0xC0 : 0x40));
            wave_buffer_done();
        }
        wave_stop();
        char host_name[16];
        snprintf(host_name, sizeof host_name, "%04d.WAV", ++number);
        wave_layout l = wave_layout_now();
        const std::vector<uint8_t> *bytes = testhost_file(host_name);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(bytes->size(), 44u + 5 * l.frame_bytes);  // the device's 220, 444, 884 samples
        char name[64];
        snprintf(name, sizeof name, "q%d_c%d_b%d_n%u_device.wav", c.quality, l.channels, l.bits,
                 5 * l.frame_samples);
        keep(host_name, name);
    }
}

TEST_F(Wave, WavLogThatCannotOpenLeavesTheCheckOff)
{
    testhost_set_current_folder("C:\\GONE");  // files cannot be created there
    g_option[OPT_SOUND_LOG] = 1;
    wave_start();
    EXPECT_FALSE(wav_log_is_open());
    EXPECT_FALSE(option_on(OPT_SOUND_LOG));
    ASSERT_FALSE(g_checks.empty());
    EXPECT_EQ(g_checks.back(), std::make_pair(0x158, 0));
    testhost_set_current_folder("C:\\VEXMOOR");
    g_option[OPT_SOUND_LOG] = 0xFF;  // Save WAV sound again: the next frame opens it
    frame(0x80);
    EXPECT_TRUE(wav_log_is_open());
    EXPECT_EQ(g_checks.back(), std::make_pair(0x158, 1));
}

// A full disc in the middle of a recording: the log ends with the whole sample frames that
// reached the file (its header telling their size), the check goes off, one box says so, and
// no frame after it is written.  A close that fails is told as well.
TEST_F(Wave, WavLogStoppedByAFullDiscKeepsWhatItHoldsAndSaysSo)
{
    const struct {
        int stereo, bits16;
        uint32_t partial;  // bytes of the third frame that still fit
        uint32_t counted;  // of them, in whole sample frames
        const char *kept;  // name for check_wav.sh, null: not kept (a part of a sample is left)
    } kCases[] = {
        {0, 0, 0, 0, "q2_c1_b8_n1764_full.wav"},
        {0, 0, 100, 100, "q2_c1_b8_n1864_full.wav"},
        {1, 1, 400, 400, "q2_c2_b16_n1864_full.wav"},
        {1, 1, 7, 4, nullptr},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.partial);
        SetUp();
        g_option[OPT_SOUND_STEREO] = static_cast<uint8_t>(c.stereo);
        g_option[OPT_SOUND_16BITS] = static_cast<uint8_t>(c.bits16);
        g_option[OPT_SOUND_LOG] = 1;
        const uint32_t frame_bytes = 882u * static_cast<uint32_t>(c.stereo + 1) * (c.bits16 ? 2u : 1u);
        testhost_set_room(44 + 2 * frame_bytes + c.partial);
        wave_start();
        ASSERT_TRUE(wav_log_is_open());
        for (int i = 0; i < 2; ++i)
            frame(0x80);
        EXPECT_TRUE(testhost_boxes().empty());
        frame(0x80);  // does not fit
        EXPECT_FALSE(wav_log_is_open());
        EXPECT_FALSE(option_on(OPT_SOUND_LOG));
        EXPECT_EQ(g_checks.back(), std::make_pair(0x158, 0));
        ASSERT_EQ(testhost_boxes().size(), 1u);
        EXPECT_EQ(testhost_boxes()[0].text,
                  "Unable to write the WAV sound to C:\\VEXMOOR\\0001.WAV; the recording has been stopped, "
                  "and the sound recorded up to then is kept.");
        frame(0x80);
        frame(0x80);
        EXPECT_FALSE(wav_log_is_open()) << "no new log is opened";
        EXPECT_EQ(testhost_boxes().size(), 1u);
        const std::vector<uint8_t> *file = testhost_file("C:\\VEXMOOR\\0001.WAV");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->size(), 44 + 2 * frame_bytes + c.partial);
        EXPECT_EQ(le32(*file, 40), 2 * frame_bytes + c.counted);
        EXPECT_EQ(le32(*file, 4), 2 * frame_bytes + c.counted + 36);
        if (c.kept)
            keep("0001.WAV", c.kept);
        TearDown();
    }
    SetUp();
    g_option[OPT_SOUND_LOG] = 1;
    wave_start();
    frame(0x80);
    testhost_fail_closes(true);
    wave_stop();
    ASSERT_EQ(testhost_boxes().size(), 1u);
    EXPECT_EQ(testhost_boxes()[0].text, "Unable to finish the WAV sound file C:\\VEXMOOR\\0001.WAV.");
}

TEST_F(Wave, WavLogGoesOnInTheNextFileBeforeItsSizesWrap)
{
    g_wav_log_limit = 3 * 882;  // as if the 4 GiB limit were three frames away
    g_option[OPT_SOUND_LOG] = 1;
    wave_start();
    for (int i = 0; i < 5; ++i)
        frame(0x80);
    EXPECT_TRUE(option_on(OPT_SOUND_LOG));
    wave_stop();
    const std::vector<uint8_t> *first = testhost_file("0001.WAV");
    const std::vector<uint8_t> *second = testhost_file("0002.WAV");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(le32(*first, 40), 3u * 882);  // whole frames, never wrapped
    EXPECT_EQ(le32(*second, 40), 2u * 882);
}

TEST_F(Wave, CloseIsRetriedButBounded)
{
    with_device();
    wave_start();
    g_dev.still_playing = 3;
    wave_stop();
    EXPECT_EQ(g_dev.resets, 1);
    EXPECT_EQ(g_dev.unprepares, 8 + 16);  // one per queued buffer, then all 16 after the reset
    EXPECT_EQ(g_dev.closes, 4);
    EXPECT_EQ(testhost_sleeps(), std::vector<uint32_t>({50, 50, 50}));
    EXPECT_FALSE(wave_device_open());
    EXPECT_EQ(testhost_memory_blocks(), 0);

    g_dev = fake_device();
    wave_start();
    g_dev.still_playing = 1000;  // a device that never lets go
    wave_stop();
    EXPECT_EQ(g_dev.closes, 40);  // about 2 seconds, then given up
    EXPECT_FALSE(wave_device_open());
}

}  // namespace
