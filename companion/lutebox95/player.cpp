// The player (player.h): its start, the frame routine that feeds the song's frames to the
// sound chip and synthesises the frame's samples, the command dispatcher of its keys and
// menu, and the 256 x 32 display (sample bars with the progress mark, play time, clock, rate,
// status symbol and ticker).  Called by the host layer's start-up and main loop through the
// program's parts table; the loader is ym.cpp.
#include <cstdio>
#include <cstring>

#include "ay.h"
#include "files.h"
#include "hostlayer.h"
#include "options.h"
#include "picture.h"
#include "player.h"
#include "text.h"
#include "wave.h"
#include "window.h"

// Fields in order: position, phase, paused, mute, skip, ticker, clock, rate. The rate must start
// non-zero because display_draw divides by it; player_reset repeats these values.
ym_playback g_play = {0, 0, 0, 0, 0, 0, 200, 50};

namespace {

// Ids below 0x100 are the codes of the keys themselves, so a key press and its menu entry reach
// the same case of player_command. Changing a value here also changes the key.
enum : uint16_t {
    CMD_LOAD = 0x001,
    CMD_PAUSE = 0x039,
    CMD_START = 0x052,
    CMD_LOOP = 0x053,
    CMD_BACK_SECOND = 0x04B,
    CMD_ON_SECOND = 0x04D,
    CMD_BACK_MINUTE = 0x050,
    CMD_ON_MINUTE = 0x048,
    CMD_RATE_UP = 0x047,
    CMD_RATE_DOWN = 0x04F,
    CMD_CLOCK_UP = 0x049,
    CMD_CLOCK_DOWN = 0x051,
    CMD_SKIP_UP = 0x04E,
    CMD_SKIP_DOWN = 0x04A,
    CMD_SKIP_MAX = 0x037,
    CMD_SKIP_MIN = 0x035,
    CMD_MUTE_1 = 0x03B,
    CMD_UNMUTE = 0x03E,
    CMD_PRESET_0 = 0x03F,
    CMD_LINEAR = 0x043,
    CMD_SID = 0x143,
    CMD_FILTER = 0x057,
    CMD_WAV = 0x058,
};

const menu_item kMenu[] = {
    {"File", MENU_POPUP},
    {"Load file..\tESC", CMD_LOAD},
    {nullptr, 0},
    {"Exit\tESC+ESC", COMMAND_QUIT},
    {"Options", MENU_POPUP},
    {"Disable channel 1\tF1", 0x03B},
    {"Disable channel 2\tF2", 0x03C},
    {"Disable channel 3\tF3", 0x03D},
    {"Enable all channels\tF4", CMD_UNMUTE},
    {nullptr, 0},
    {"Atari ST PAL (2MHz:50Hz)\tF5", 0x03F},
    {"Atari ST NTSC (2MHz:60Hz)\tF6", 0x040},
    {"ZX Spectrum (1.77MHz:50Hz)\tF7", 0x041},
    {"Amstrad CPC (1MHz:50Hz)\tF8", 0x042},
    {nullptr, 0},
    {"Linear volume\tF9", CMD_LINEAR},
    {"SID-like wave\tCtrl+F9", CMD_SID},
    {nullptr, 0},
    {"Filter\tF11", CMD_FILTER},
    {"Save WAV sound\tF12", CMD_WAV},
    {"Help", MENU_POPUP},
    {"About..\tCtrl+F1", COMMAND_ABOUT},
};

// Indexed by id minus CMD_PRESET_0, so the rows must keep the order of the four menu entries: id
// 0x041 is row 2, 50 Hz and 1.77 MHz.
struct preset {
    uint16_t rate;
    uint16_t clock;  // 10 kHz units
} const kPresets[4] = {{50, 200}, {60, 200}, {50, 177}, {50, 100}};

window_config g_window;

// ---- Display -------------------------------------------------------------------------------

enum { WIDTH = 256, HEIGHT = 32, BARS = 128, TICKER_CHARS = 31 };
// RED and CYAN are complements (0xE0 ^ 0xFF = 0x1F), so white text XORed over the mark's bar only
// swaps the two and stays readable.
enum : uint8_t { WHITE = 0xFF, RED = 0xE0, CYAN = 0x1F, GREEN = 0x1C };

// The status symbols: two bars while paused, a triangle while playing.
const uint8_t kPausedGlyph[8] = {0x00, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x00};
const uint8_t kPlayingGlyph[8] = {0x40, 0x60, 0x70, 0x78, 0x78, 0x70, 0x60, 0x40};

// Drawing by XOR keeps a glyph visible over lit and dark bars alike, and relies on the bars having
// been redrawn first. Rows outside the picture are dropped here, but columns are limited only by
// left and right, so callers must keep these within 0 to WIDTH.
void xor_glyph(uint8_t *pixels, const uint8_t *glyph, int x, int y, uint8_t colour, int left, int right)
{
    for (int row = 0; row < 8; ++row) {
        if (y + row < 0 || y + row >= HEIGHT)
            continue;
        for (int c = 0; c < 8; ++c) {
            int px = x + c;
            if (px < left || px >= right || !(glyph[row] & (0x80 >> c)))
                continue;
            pixels[(y + row) * WIDTH + px] ^= colour;
        }
    }
}

void xor_text(uint8_t *pixels, const char *text, int column, int row)
{
    for (int i = 0; text[i]; ++i)
        xor_glyph(pixels, font_glyph(static_cast<uint8_t>(text[i])), (column + i) * 8, row * 8, WHITE, 0, WIDTH);
}

// The ticker text: the non-empty texts and the file name, each followed by glyph 0xB7.
// *name_at receives the pixel position where the file name starts.
size_t ticker_text(char *out, size_t size, uint32_t *name_at)
{
    const char *name = g_song.path + path_name_offset(g_song.path);
    const char *parts[] = {g_song.name, g_song.author, g_song.comment, name};
    out[0] = 0;
    *name_at = 0;
    for (const char *part : parts) {
        if (!part[0])
            continue;
        // Compares pointers, not text, so a song title equal to the file name is not mistaken for
        // it. With only the title "Song" before it, the name starts after five glyphs, at pixel
        // 40.
        if (part == name)
            *name_at = static_cast<uint32_t>(strlen(out)) * 8;
        text_append(out, size, part);
        text_append(out, size, "\xB7");
    }
    return strlen(out);
}

// The sample under bar i of the buffer as an unsigned byte (stereo: both channels averaged;
// 16 bits: the high byte of the signed sample with bit 7 flipped).
uint32_t bar_sample(const uint8_t *samples, uint32_t index, const wave_layout &l)
{
    // The index counts sampling moments, not bytes: in 16-bit stereo each one is 4 bytes long.
    const uint32_t bytes = static_cast<uint32_t>(l.bits / 8);
    const uint8_t *p = samples + index * bytes * static_cast<uint32_t>(l.channels);
    uint32_t total = 0;
    for (int c = 0; c < l.channels; ++c)
        total += bytes == 2 ? (p[c * 2 + 1] ^ 0x80u) : p[c];
    return total / static_cast<uint32_t>(l.channels);
}

void display_draw(const uint8_t *samples, uint32_t count)
{
    uint8_t units4 = 0, units8 = 0;
    uint8_t *pixels = video_frame_buffer(&units4, &units8);
    // Everything below writes at fixed offsets for 256 x 32, so a buffer of another size must be
    // turned away here. The ticker then stands still too.
    if (!pixels || (units4 & 0x7F) * 4 != WIDTH || units8 * 8 != HEIGHT)
        return;
    const wave_layout l = wave_layout_now();
    int mark = -1;
    // The mark runs from right to left: of 100 frames, position 0 gives bar 127 and position 99
    // gives 127 - 126 = 1. The product is taken in 64 bits so that a long song cannot overflow it.
    // Without a song the mark stays -1 and matches no bar.
    if (g_song.data && g_song.frames)
        mark = BARS - 1 - static_cast<int>(static_cast<uint64_t>(g_play.position) * BARS / g_song.frames);
    for (int bar = 0; bar < BARS; ++bar) {
        uint32_t height = 0;
        // Higher quality spreads the bars over more samples: at quality 2 every fourth one is
        // read, up to 508 for bar 127. Bars beyond the end of the buffer get height 0.
        const uint32_t index = static_cast<uint32_t>(bar) << l.quality;
        if (samples && index < count) {
            // Three halvings, rounded up, bring a byte into the picture's height: 255 becomes 128,
            // 64, 32 and the middle value 128 becomes 64, 32, 16. The result never exceeds HEIGHT.
            height = bar_sample(samples, index, l);
            for (int i = 0; i < 3; ++i)
                height = (height + 1) / 2;
        }
        const uint8_t lit = bar == mark ? RED : WHITE;
        const uint8_t dark = bar == mark ? CYAN : 0x00;
        for (int y = 0; y < HEIGHT; ++y) {
            uint8_t v = y >= HEIGHT - static_cast<int>(height) ? lit : dark;
            pixels[y * WIDTH + bar * 2] = v;
            pixels[y * WIDTH + bar * 2 + 1] = v;
        }
    }
    // Play time: minutes, seconds and hundredths.
    const uint64_t hundredths = static_cast<uint64_t>(g_play.position) * 100 / g_play.rate;
    char line[40];
    snprintf(line, sizeof line, "%02u\x92%02u\x94%02u", static_cast<unsigned>(hundredths / 6000 % 100),
             static_cast<unsigned>(hundredths / 100 % 60), static_cast<unsigned>(hundredths % 100));
    xor_text(pixels, line, 2, 0);
    snprintf(line, sizeof line, "%u.%02uMHz", g_play.clock / 100, g_play.clock % 100);
    // Right-aligned: the picture is 32 characters of 8 pixels wide.
    xor_text(pixels, line, 32 - static_cast<int>(strlen(line)), 0);
    snprintf(line, sizeof line, "%03uHz", static_cast<unsigned>(g_play.rate % 1000));
    xor_text(pixels, line, 32 - static_cast<int>(strlen(line)), 1);
    const int paused = g_play.paused || !g_song.data;
    xor_glyph(pixels, paused ? kPausedGlyph : kPlayingGlyph, 0, 0, option_on(OPT_SOUND_LOG) ? RED : GREEN, 0,
              WIDTH);
    // The ticker along the bottom row, one pixel further each frame.
    char text[4 * YM_TEXT_SIZE + 8];
    uint32_t name_at = 0;
    // The longest case fits: three texts of 255, a file name of 259, four separators and the final
    // zero make 1,029 of the buffer's 1,032 bytes.
    const size_t length = ticker_text(text, sizeof text, &name_at);
    if (length) {
        const uint32_t span = static_cast<uint32_t>(length) * 8;
        // The value 0xFFFFFFFF asks for the scroll to start at the file name. It must be replaced
        // before the remainder below, which would turn it into an arbitrary position.
        if (g_play.ticker == 0xFFFFFFFFu)
            g_play.ticker = name_at;
        // The text may have become shorter since the last draw, so the old position is brought
        // back into range first.
        g_play.ticker %= span;
        const int left = 4, right = 4 + TICKER_CHARS * 8;
        const uint32_t first = g_play.ticker / 8;
        const int shift = static_cast<int>(g_play.ticker % 8);
        // One character more than fits is drawn, because a shifted line shows part of a glyph at
        // both ends. With shift 3 the first starts at pixel 1 and the last at 249, and both are
        // clipped to 4 to 251. A short text repeats through the remainder.
        for (int i = 0; i <= TICKER_CHARS; ++i) {
            const char c = text[(first + static_cast<uint32_t>(i)) % length];
            xor_glyph(pixels, font_glyph(static_cast<uint8_t>(c)), left + i * 8 - shift, HEIGHT - 8, WHITE, left,
                      right);
        }
        g_play.ticker = (g_play.ticker + 1) % span;
    }
    video_present();
}

// ---- Commands --------------------------------------------------------------------------------

void checks_presets(int chosen)
{
    for (int i = 0; i < 4; ++i)
        menu_check(static_cast<uint16_t>(CMD_PRESET_0 + i), i == chosen);
}

// Moving before the start stops at frame 0, but moving past the end goes to the loop frame, as
// playing on would: in a song of 100 frames looping at 40, 60 + 50 lands on 40.
void position_move(int64_t frames)
{
    if (!g_song.data)
        return;
    int64_t p = static_cast<int64_t>(g_play.position) + frames;
    if (p < 0)
        p = 0;
    g_play.position = p >= g_song.frames ? g_song.loop_frame : static_cast<uint32_t>(p);
}

void load_with_selector(void)
{
    // The selector holds up the main loop; player_frame resumes at its next call. After a failed
    // load the selector opens again, until a file loads or the user cancels.
    emu_pause();
    for (;;) {
        char folder[PATH_SIZE];
        char *line = argument_line();
        if (!path_folder(g_song.path, folder, sizeof folder))
            folder[0] = 0;
        if (!text_join(line, ARGUMENT_LINE_SIZE - 1, folder, "*.YM*"))
            return;
        // A second zero ends the line. The join was given one byte less than the line holds, so
        // there is room for it.
        line[strlen(line) + 1] = 0;
        if (!file_select("Load file"))
            return;  // cancelled
        if (ym_load())
            return;
    }
}

void frame_registers(uint32_t frame)
{
    for (int r = 0; r < 13; ++r) {
        uint8_t v = ym_register(frame, r);
        // Set bits in register 7 switch a channel's tone and noise off, so ORing the mask in can
        // silence channels but never enable one that the song has off.
        if (r == 7)
            v |= g_play.mute;
        ay_write_register(static_cast<uint8_t>(r), v);
    }
    // Any write to register 13 restarts the chip's envelope, even with an unchanged shape. The
    // song stores 0xFF for "no write", which must therefore not reach the chip.
    const uint8_t r13 = ym_register(frame, 13);
    if (r13 != 0xFF)
        ay_write_register(13, r13);
}

}  // namespace

void player_reset(void)
{
    // Must come before the memset, which would lose the pointer to the frames and the record of an
    // extracted copy.
    ym_unload();
    memset(&g_song, 0, sizeof g_song);
    g_play = ym_playback{0, 0, 0, 0, 0, 0, 200, 50};
    player_use_seams(nullptr);
}

int player_sound_start(void)
{
    if (!wave_device_open()) {
        message_box(title_line(), "No sound device.");
        return 0;
    }
    wav_log_check_id(CMD_WAV);
    menu_check(CMD_FILTER, option_on(OPT_SOUND_FILTER));
    menu_check(CMD_WAV, option_on(OPT_SOUND_LOG));
    menu_check(CMD_SID, g_option[OPT_YM2149_TYPE] & 1);
    menu_check(CMD_LINEAR, (g_option[OPT_YM2149_TYPE] >> 1) & 1);
    ay_reset();
    // The mask keeps a stored option within the four presets. This runs before the load below so
    // that a clock and rate taken from the song replace the preset's, not the other way round.
    player_command(static_cast<uint16_t>(CMD_PRESET_0 + (g_option[OPT_PRESET] & 3)));
    ay_volume_table_select();
    // Without a file on the command line the selector is only queued as a command, and opens once
    // the main loop takes it.
    const char *file = argument_line();
    if (file[0])
        ym_load();
    else
        command_key(CMD_LOAD);
    return 1;
}

int player_frame(void)
{
    emu_resume();
    frame_time_take();
    if (g_song.data && !g_play.paused) {
        // Spreads the song's rate over 50 calls a second. At 60 Hz from phase 0, the first call
        // goes -60, -10, 40 and plays two frames; the next four play one each and end at phase 0,
        // so five calls play six frames. Below 50 Hz some calls play none.
        g_play.phase -= g_play.rate;
        while (g_play.phase < 0) {
            frame_registers(g_play.position);
            if (++g_play.position >= g_song.frames)
                g_play.position = g_song.loop_frame;
            g_play.phase += 50;
        }
    }
    wave_frame frame = {};
    // The song has already advanced at this point, so it keeps its pace even when no wave buffer
    // is free.
    const int have_buffer = wave_frame_size(&frame);
    const int behind = time_balance() >= 0;
    // Drawn before the new samples are written, so the bars show what the buffer held until now. A
    // late frame gives up its picture, never its sound.
    if (!behind && g_play.skip == 0)
        display_draw(have_buffer ? static_cast<const uint8_t *>(frame.samples) : nullptr,
                     have_buffer ? frame.count : 0);
    if (have_buffer) {
        const wave_layout l = wave_layout_now();
        if (g_play.paused || !g_song.data) {
            // Device silence: the middle value, which the 16-bit flip turns into signed 0.
            uint8_t *p = static_cast<uint8_t *>(frame.samples);
            const uint32_t samples = frame.count * static_cast<uint32_t>(l.channels);
            for (uint32_t i = 0; i < samples; ++i) {
                if (l.bits == 16) {
                    *p++ = 0x00;
                    *p++ = 0x80;
                } else {
                    *p++ = 0x80;
                }
            }
        } else {
            // The step is proportional to the chip clock and halves with each quality level: clock
            // 200 gives 360, or 90 at quality 2.
            const uint32_t step = (9u * g_play.clock / 5u) >> frame.quality;
            ay_synthesise(frame.samples, frame.count, step, l.channels, l.bits);
        }
    }
    wave_frame_done();
    ++g_play.skip;
    // With a frame-skip of 2 the counter runs 0, 1, 2 and every third frame is drawn. While the
    // program is behind the counter is not reset, so drawing waits until a frame has come in time.
    if (g_play.skip > g_option[OPT_FRAMESKIP] && !behind)
        g_play.skip = 0;
    return 1;
}

int player_command(uint16_t id)
{
    if (id == COMMAND_DROP) {
        ym_load();
        return 1;
    }
    if (id >= CMD_MUTE_1 && id < CMD_MUTE_1 + 3) {
        const int channel = id - CMD_MUTE_1;
        // 9 is a channel's tone bit and its noise bit three places higher. Channel 1 gives 0x09,
        // channel 3 then makes it 0x2D, and pressing channel 1 again leaves 0x24.
        g_play.mute ^= static_cast<uint8_t>(9 << channel);
        menu_check(id, (g_play.mute >> channel) & 1);
        return 1;
    }
    if (id >= CMD_PRESET_0 && id < CMD_PRESET_0 + 4) {
        const preset &p = kPresets[id - CMD_PRESET_0];
        g_play.rate = p.rate;
        g_play.clock = p.clock;
        checks_presets(id - CMD_PRESET_0);
        return 1;
    }
    switch (id) {
    case CMD_LOAD:
        load_with_selector();
        break;
    case CMD_PAUSE:
        g_play.paused = !g_play.paused;
        break;
    case CMD_START:
        if (g_song.data)
            g_play.position = 0;
        break;
    case CMD_LOOP:
        if (g_song.data)
            g_play.position = g_song.loop_frame;
        break;
    // The steps are counted in song frames, so they are exact seconds and minutes at a rate of 50
    // Hz.
    case CMD_BACK_SECOND: position_move(-50); break;
    case CMD_ON_SECOND: position_move(50); break;
    case CMD_BACK_MINUTE: position_move(-3000); break;
    case CMD_ON_MINUTE: position_move(3000); break;
    case CMD_RATE_UP:
        if (g_play.rate < 0xFFFF)
            ++g_play.rate;
        break;
    // Stops at 1 because the play time is divided by the rate.
    case CMD_RATE_DOWN:
        if (g_play.rate > 1)
            --g_play.rate;
        break;
    case CMD_CLOCK_UP:
        if (g_play.clock < YM_CLOCK_MAX)
            ++g_play.clock;
        break;
    case CMD_CLOCK_DOWN:
        if (g_play.clock > YM_CLOCK_MIN)
            --g_play.clock;
        break;
    case CMD_SKIP_UP:
        if (g_option[OPT_FRAMESKIP] < 9)
            ++g_option[OPT_FRAMESKIP];
        break;
    case CMD_SKIP_DOWN:
        if (g_option[OPT_FRAMESKIP] > 0)
            --g_option[OPT_FRAMESKIP];
        break;
    case CMD_SKIP_MAX: g_option[OPT_FRAMESKIP] = 9; break;
    case CMD_SKIP_MIN: g_option[OPT_FRAMESKIP] = 0; break;
    case CMD_UNMUTE:
        g_play.mute = 0;
        for (int i = 0; i < 3; ++i)
            menu_check(static_cast<uint16_t>(CMD_MUTE_1 + i), 0);
        break;
    case CMD_LINEAR:
        // Bit 1 selects the linear volume and bit 0 the SID-like wave. The volume table is chosen
        // again after the change, since it depends on this bit.
        g_option[OPT_YM2149_TYPE] ^= 2;
        ay_volume_table_select();
        menu_check(CMD_LINEAR, (g_option[OPT_YM2149_TYPE] >> 1) & 1);
        break;
    case CMD_SID:
        g_option[OPT_YM2149_TYPE] ^= 1;
        menu_check(CMD_SID, g_option[OPT_YM2149_TYPE] & 1);
        break;
    case CMD_FILTER: menu_check(CMD_FILTER, option_toggle(OPT_SOUND_FILTER)); break;
    case CMD_WAV: menu_check(CMD_WAV, option_toggle(OPT_SOUND_LOG)); break;
    case COMMAND_ABOUT:
        emu_pause();
        message_box("About", about_text());
        break;
    default:
        break;
    }
    return 1;
}

namespace {

// Every key press is a command: its scan code without the extended bit, plus Ctrl and Alt.
void key_down(uint8_t code)
{
    // With a modifier value of 1, code 0x43 becomes 0x143, CMD_SID, while alone it is CMD_LINEAR.
    // Combinations without a command fall through to the dispatcher's default case.
    command_key(static_cast<uint16_t>(code + 0x100 * g_modifiers));
}

}  // namespace

const window_config *player_window(void)
{
    g_window.title = title_line();
    // These give 64 and 4, the size display_draw insists on before it draws.
    g_window.units4 = WIDTH / 4;
    g_window.units8 = HEIGHT / 8;
    g_window.style = STYLE_VISIBLE | STYLE_CLIPCHILDREN | STYLE_CAPTION | STYLE_SYSMENU | STYLE_MINIMIZEBOX;
    g_window.can_double = 0;
    g_window.menu = kMenu;
    g_window.menu_count = sizeof kMenu / sizeof kMenu[0];
    g_window.raise_extended = 0;
    g_window.key_down = key_down;
    g_window.key_up = nullptr;
    g_window.release_all = nullptr;
    return &g_window;
}
