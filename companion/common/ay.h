// The AY-3-8912 / YM2149 sound chip of both companion programs: its 16 masked registers,
// the envelope, noise and tone generators and the mixer, synthesised sample by sample into
// the wave output's buffers (8 or 16 bits, mono or stereo).  vexmoor95 drives it from the
// PPI once per slice; lutebox95 from the frames of a YM file.  The emulator's YM3 log of the
// chip's registers (ym3_log_*) sits beside it in ym3log.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

enum { AY_REGISTERS = 16 };

// Write (and read) masks of registers 0 to 15.
extern const uint8_t kAyMask[AY_REGISTERS];
// The two volume tables, chosen by YM2149_TYPE bit 1 (set: linear).
extern const uint8_t kAyVolumeLog[16];
extern const uint8_t kAyVolumeLinear[16];

// Shape state bits of the envelope.
enum { AY_ENV_HOLD = 1, AY_ENV_ALTERNATE = 2, AY_ENV_ATTACK = 4, AY_ENV_CONTINUE = 8, AY_ENV_STOPPED = 0x80 };

struct ay_generator {
    int32_t counter;  // counts down by the step per sample; 32 bits so a fast clock cannot wrap it
    uint8_t level;    // 0 or 0xFF
    uint8_t second;   // the 3:1 variant's second flag (tones only)
};

struct ay_state {
    uint8_t reg[AY_REGISTERS];
    uint8_t selected;
    const uint8_t *volume;  // kAyVolumeLog or kAyVolumeLinear
    ay_generator noise;
    ay_generator tone[3];  // A, B, C
    uint16_t noise_value;
    int32_t env_counter;
    uint8_t env_substep;  // 0 to 31
    uint8_t env_step;     // 0 to 15
    uint8_t env_shape;    // AY_ENV_* bits
    uint8_t env_level;    // 0 to 15
    uint8_t r13_written;  // register 13 was written since the last logged frame
};
extern ay_state g_ay;

// All registers 0, register 0 selected, generators and envelope at rest, the volume table
// chosen from the options.
void ay_reset(void);
void ay_select(uint8_t number);  // low 4 bits
uint8_t ay_selected(void);
uint8_t ay_read(void);  // the selected register through its mask
// Writes the selected register through its mask; register 13 restarts the envelope.
void ay_write(uint8_t value);
// The same to a given register (the player's frames, snapshots).
void ay_write_register(uint8_t number, uint8_t value);
// Chooses the volume table from YM2149_TYPE bit 1.
void ay_volume_table_select(void);

// Synthesises count samples into out (the first sample of the run; channels 1 or 2, bits 8
// or 16 with 0x8000 as the middle) with the chip running step units per sample (180 >>
// SOUND_QUALITY for a 1 MHz chip; one unit is about half a microsecond of chip time).
void ay_synthesise(void *out, uint32_t count, uint32_t step, int channels, int bits);

// The largest step the synthesis takes: 8 MHz at the lowest quality.  Larger steps are cut to
// it, so a wild clock can never make one sample cost more than a bounded amount of work.
enum { AY_STEP_MAX = 9 * 800 / 5 };

// The emulator's YM3 log (ym3log.cpp).  Start: when YM2149_LOG is on, the next free numbered
// name ("0001.YM", ...) with "!" appended is created as the raw log; failure switches the
// option off.  The Save YM3 sound check follows the option after every attempt.
int ym3_log_start(void);
// Once per frame: starts a log when the option was switched on, appends the frame while on,
// finishes the log when it went off.
void ym3_log_frame(void);
// Closes the raw log and writes the final "YM3!" file with the registers interleaved; the raw
// log is deleted, unless the final file cannot be written: then it stays and a message names
// it.  Called when the option goes off and at shutdown.
void ym3_log_finish(void);
int ym3_log_open(void);
uint32_t ym3_log_frames(void);
// The name of the last log (the final name, without "!").
const char *ym3_log_name(void);
// Back to the start state (tests): no log, template "0000.YM".
void ym3_log_reset(void);
// The menu item showing the option (Save YM3 sound).
enum { YM3_LOG_CHECK_ID = 0x258 };
