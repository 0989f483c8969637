// The sound chip (ay.h): register file with its masks, envelope restart, and the per-sample
// synthesis of the envelope, the noise, the three tones (with the 3:1 variant) and the mixer
// into the wave output's sample format.  Called by vexmoor95's PPI and frame slices and by
// lutebox95's frame routine; it reads the YM2149_TYPE option and nothing of the platform.
#include "ay.h"

#include <cstring>

#include "options.h"

// Turns register writes into samples. Writes land in the shared g_ay, and each generator reads its
// period from there only when its counter underflows, so a new period waits for the running one to
// end, while a write of register 13 acts at once. For each sample ay_synthesise first moves the
// envelope, noise and tones on by one step, then gates each channel's volume with their levels and
// mixes the three. ay_volume_table_select has to follow a change of the option's bit 1, since
// synthesis picks a table only when none is set.
ay_state g_ay;

const uint8_t kAyMask[AY_REGISTERS] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                                       0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};
const uint8_t kAyVolumeLog[16] = {1, 1, 2, 3, 4, 5, 7, 11, 15, 21, 30, 42, 60, 85, 120, 170};
const uint8_t kAyVolumeLinear[16] = {0, 11, 23, 34, 45, 57, 68, 80, 91, 102, 114, 125, 136, 148, 159, 170};

namespace {

const uint16_t kNoiseSeed = 0xACE1;

void envelope_level(void)
{
    g_ay.env_level = static_cast<uint8_t>((g_ay.env_shape & AY_ENV_ATTACK) ? g_ay.env_step : 15 - g_ay.env_step);
}

void envelope_restart(void)
{
    // Taking only the low 4 bits also drops AY_ENV_STOPPED, so a held envelope runs again.
    uint8_t shape = static_cast<uint8_t>(g_ay.reg[13] & 15);
    if (!(shape & AY_ENV_CONTINUE))
        shape = (shape & AY_ENV_ATTACK) ? 15 : 9;  // 0-3 play as 9, 4-7 as 15
    g_ay.env_shape = shape;
    g_ay.env_step = 0;
    g_ay.env_substep = 0;
    g_ay.env_counter = 0;
    envelope_level();
}

// Underflows of a counter that went negative, and the counter made non-negative again.
uint32_t underflows(int32_t &counter, uint32_t period)
{
    // Needs a negative counter and a period above 0. Counter -5 with period 4 gives n = (5 + 3) /
    // 4 = 2 and leaves the counter at 3; the result is always 0 to period - 1.
    uint32_t deficit = static_cast<uint32_t>(-static_cast<int64_t>(counter));
    uint32_t n = (deficit + period - 1) / period;
    counter = static_cast<int32_t>(static_cast<int64_t>(counter) + static_cast<int64_t>(n) * period);
    return n;
}

void envelope_step_advance(void)
{
    g_ay.env_step = static_cast<uint8_t>((g_ay.env_step + 1) & 15);
    if (g_ay.env_step != 0)
        return;
    if (g_ay.env_shape & AY_ENV_ALTERNATE)
        g_ay.env_shape ^= AY_ENV_ATTACK;
    // The step is back at 0, where the level is 0 with ATTACK set and 15 without, so this flip
    // picks the held level. Shape 13 rises, loses ATTACK and holds 15; shape 11 flips twice, ends
    // without ATTACK and also holds 15.
    if (g_ay.env_shape & AY_ENV_HOLD) {
        g_ay.env_shape ^= AY_ENV_ATTACK;
        g_ay.env_shape |= AY_ENV_STOPPED;
    }
}

void envelope_run(uint32_t step)
{
    if (g_ay.env_shape & AY_ENV_STOPPED)
        return;
    g_ay.env_counter -= static_cast<int32_t>(step);
    if (g_ay.env_counter >= 0)
        return;
    uint32_t period = static_cast<uint32_t>(g_ay.reg[11] | (g_ay.reg[12] << 8));
    if (period == 0)
        period = 1;
    // With period 1 and a step of 32 from a counter of 0, n is 32: from sub-step 0 one underflow
    // moves the step on, and the other 31 bring the sub-step from 31 back to 0, so each sample
    // moves one step.
    uint32_t n = underflows(g_ay.env_counter, period);
    // Each underflow takes one sub-step; from sub-step s the (s + 1)th moves the step on.
    while (n && !(g_ay.env_shape & AY_ENV_STOPPED)) {
        if (n <= g_ay.env_substep) {
            g_ay.env_substep = static_cast<uint8_t>(g_ay.env_substep - n);
            break;
        }
        n -= static_cast<uint32_t>(g_ay.env_substep) + 1;
        g_ay.env_substep = 31;
        envelope_step_advance();
    }
    envelope_level();
}

// A 16-bit xorshift sequence (period 65535); the bit shifted out at the bottom is the level.
void noise_next(void)
{
    uint16_t v = g_ay.noise_value;
    v = static_cast<uint16_t>(v ^ (v << 7));
    v = static_cast<uint16_t>(v ^ (v >> 9));
    v = static_cast<uint16_t>(v ^ (v << 8));
    // Zero would map to itself for ever; a nonzero value never becomes zero here, so this only
    // catches a state that was never seeded.
    if (v == 0)
        v = kNoiseSeed;
    g_ay.noise_value = v;
    g_ay.noise.level = (v & 1) ? 0xFF : 0x00;
}

uint32_t period_units(uint32_t period, int fast)
{
    // A tone flips every 16 x period units, or every 8 x period in the 3:1 variant, whose cycle
    // has four flips instead of two and so keeps the same pitch.
    period *= 16;
    return fast ? period / 2 : period;
}

void noise_run(uint32_t step, int fast)
{
    ay_generator &g = g_ay.noise;
    g.counter -= static_cast<int32_t>(step);
    if (g.counter >= 0)
        return;
    uint32_t period = g_ay.reg[6] & 0x1F;
    if (period == 0)
        period = 1;
    uint32_t n = underflows(g.counter, period_units(period * 2, fast));
    while (n--)
        noise_next();
}

void tone_run(int channel, uint32_t step, int fast)
{
    ay_generator &g = g_ay.tone[channel];
    g.counter -= static_cast<int32_t>(step);
    if (g.counter >= 0)
        return;
    uint32_t period = static_cast<uint32_t>(g_ay.reg[channel * 2] | ((g_ay.reg[channel * 2 + 1] & 0x0F) << 8));
    if (period == 0)
        period = 1;
    period = period_units(period, fast);
    g.level ^= 0xFF;
    // The second flag flips each time the level falls. Level and second then run FF/0, 0/FF,
    // FF/FF, 0/0, and channel_level ORs them: three parts high, one low.
    if (g.level == 0)
        g.second ^= 0xFF;
    g.counter += static_cast<int32_t>(period);
    // More than one flip fell within this sample: period 1 with a step of 45 goes from 0 to -45,
    // then to -29 after adding 16.
    if (g.counter < 0) {
        // Faster than the sample rate: the tone is held high.
        g.level = 0xFF;
        g.second = 0xFF;
        underflows(g.counter, period);
    }
}

uint8_t channel_level(int channel, int fast)
{
    const uint8_t mixer = g_ay.reg[7];
    uint8_t gate = g_ay.tone[channel].level;
    if (fast)
        gate |= g_ay.tone[channel].second;
    // Mixer bits are active low: a set bit takes the tone or noise out of the gate. With both out
    // the gate stays open and the plain volume passes.
    if (mixer & (1 << channel))
        gate = 0xFF;
    if (!(mixer & (8 << channel)))
        gate &= g_ay.noise.level;
    uint8_t amplitude = g_ay.reg[8 + channel];
    uint8_t volume = (amplitude & 0x10) ? g_ay.env_level : static_cast<uint8_t>(amplitude & 0x0F);
    // The gate is 0 or 0xFF, so a closed channel reads table entry 0, which is 1 in the
    // logarithmic table and not silence.
    return g_ay.volume[(gate & volume) & 15];
}

}  // namespace

void ay_volume_table_select(void)
{
    g_ay.volume = (g_option[OPT_YM2149_TYPE] & 2) ? kAyVolumeLinear : kAyVolumeLog;
}

void ay_reset(void)
{
    // The clearing has to come first, as it also wipes the seed and the table pointer. Restarting
    // the envelope directly leaves r13_written at 0, which a write of register 13 would set.
    memset(&g_ay, 0, sizeof g_ay);
    g_ay.noise_value = kNoiseSeed;
    envelope_restart();
    ay_volume_table_select();
}

void ay_select(uint8_t number)
{
    g_ay.selected = static_cast<uint8_t>(number & 15);
}

uint8_t ay_selected(void)
{
    return g_ay.selected;
}

uint8_t ay_read(void)
{
    return static_cast<uint8_t>(g_ay.reg[g_ay.selected] & kAyMask[g_ay.selected]);
}

void ay_write_register(uint8_t number, uint8_t value)
{
    number &= 15;
    g_ay.reg[number] = static_cast<uint8_t>(value & kAyMask[number]);
    // Any write restarts the envelope, even one that repeats the value already there.
    if (number == 13) {
        g_ay.r13_written = 1;
        envelope_restart();
    }
}

void ay_write(uint8_t value)
{
    ay_write_register(g_ay.selected, value);
}

void ay_synthesise(void *out, uint32_t count, uint32_t step, int channels, int bits)
{
    if (!g_ay.volume)
        ay_volume_table_select();
    // With a fast noise period of 16 units, the cut to 1440 limits a sample to 90 noise values.
    if (step > AY_STEP_MAX)
        step = AY_STEP_MAX;
    const int fast = g_option[OPT_YM2149_TYPE] & 1;
    uint8_t *p = static_cast<uint8_t *>(out);
    for (uint32_t i = 0; i < count; ++i) {
        envelope_run(step);
        noise_run(step, fast);
        for (int channel = 2; channel >= 0; --channel)
            tone_run(channel, step, fast);
        const uint32_t a = channel_level(0, fast);
        const uint32_t b = channel_level(1, fast);
        const uint32_t c = channel_level(2, fast);
        uint8_t value[2];
        if (channels == 2) {
            // The largest table value, 170, gives 170 + 85 = 255 here and (510 + 1) / 2 = 255 in
            // mono, so neither sum overflows the byte.
            value[0] = static_cast<uint8_t>(a + (b + 1) / 2);
            value[1] = static_cast<uint8_t>(c + (b + 1) / 2);
        } else {
            value[0] = static_cast<uint8_t>((a + b + c + 1) / 2);
        }
        for (int k = 0; k < channels; ++k) {
            *p++ = value[k];
            if (bits == 16)
                *p++ = value[k];  // level x 257
        }
    }
}
