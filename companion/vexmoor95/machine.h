// The CPC machine's state as its modules share it: the memory block and page tables, the gate
// array, the CRTC register file, the PPI and keyboard matrix, the printer, the frame timing
// and the host seams through which the machine reaches the window, the joystick and the
// sound buffer.  machine.cpp owns it; the Z80, the renderer, the debugger view and the
// stand-ins of the other chips read and write it.
#pragma once

#include "keyboard.h"  // key_matrix: the keys held, by line, that the PPI reads

#include <cstdint>

#include "companion_host.h"

// Offsets of the areas in the machine memory block.
enum {
    MEM_BASIC = 0x00000,
    MEM_MAIN_RAM = 0x04000,
    MEM_LOWER_ROM = 0x14000,
    MEM_DISC_ROM = 0x18000,
    MEM_EXT_RAM = 0x1C000,
    MEM_SIZE = 0x2C000,
};

// Sixteen-kilobyte pages of the Z80's address space.
extern uint8_t *g_read_page[4];
extern uint8_t *g_write_page[4];

inline uint8_t cpc_peek(uint16_t address)
{
    return g_read_page[address >> 14][address & 0x3FFF];
}
inline void cpc_poke(uint16_t address, uint8_t value)
{
    g_write_page[address >> 14][address & 0x3FFF] = value;
}

struct gate_array_state {
    uint8_t pen;            // 0 to 15, 16 the border
    uint8_t colour[17];     // hardware colours
    uint8_t pixel[17];      // their pixel values in the current palette
    uint8_t mode_rom;       // bits 0-1 mode, 2 lower ROM off, 3 upper ROM off, 4 counter reset
    uint8_t ram_config;     // 0 to 7
    uint8_t line_counter;   // scan lines since the last request, 0 to 51
    uint8_t slice_counter;  // requests raised in this frame
};
struct crtc_state {
    uint8_t selected;
    uint8_t reg[18];
};
struct ppi_state {
    uint8_t port_a;   // the sound chip's data latch
    uint8_t port_b;   // kept for snapshots
    uint8_t port_c;   // 0-3 keyboard line, 4 motor, 5 write data, 6-7 sound-chip function
    uint8_t control;
};
struct machine_state {
    uint8_t *memory;
    gate_array_state ga;
    crtc_state crtc;
    ppi_state ppi;
    uint8_t upper_rom;      // 0 or 7
    uint8_t snapshot_ram;   // 64 or 128
    uint16_t slice_line;    // first scan line of the running slice
    uint8_t slice_lines;    // its length
    uint8_t cycles_per_line;
    uint8_t skip_counter;   // frames since the last presented one
    uint8_t green_shown;    // the palette in use (GREEN_SCREEN as it was applied), 0xFF none yet
    uint8_t joystick_id;    // the PC joystick in use
    file_handle printer;
    uint8_t printer_buffer[128];
    uint8_t printer_fill;
};
extern machine_state g_machine;

// The keyboard matrix is key_matrix (keyboard.h): 16 lines, a set bit meaning pressed; line 9
// bits 0 to 5 are also the joystick's.

// Pulse buffer of the tape signal: one entry per 16 microseconds of the frame.
enum { PULSE_ENTRIES = 1248 };
extern uint8_t g_pulse_buffer[PULSE_ENTRIES];
// The position in the pulse buffer of the running instruction, or -1 outside it.
int pulse_position(void);

void memory_map_update(void);
// The first PC joystick that answers (JOYSTICK off when none does); called by wave_start.
int joystick_find(void);
uint8_t cpc_port_in(uint16_t port);
void cpc_port_out(uint16_t port, uint8_t value);
void cpc_reset(void);

// Mixes the frame's pulse buffer into sample bytes: entries spread evenly over all bytes,
// each byte exclusive-or'ed with 3 where its entry has bit 7 set.
void tape_mix(uint8_t *bytes, uint32_t count);

// What the machine needs from the window, the joystick and the wave output.  Null entries
// mean the service is missing (no window picture, no joystick, no sound buffer).
struct machine_seams {
    void (*video_present)(void);
    // joyGetPos: non-zero when the device answered, with its position and buttons.
    int (*joystick_position)(unsigned id, uint32_t *x, uint32_t *y, uint32_t *buttons);
    // The frame's sound buffer: bytes and sample count, or null when there is none.
    uint8_t *(*sound_buffer)(uint32_t *bytes, uint32_t *samples);
    void (*sound_frame_done)(void);
    // The window's last key (key_take) and input dialog (caption, buffer, length; non-zero
    // for OK); the menu's check marks.
    uint16_t (*key_take)(void);
    int (*input_dialog)(const char *caption, char *buffer, int length);
    void (*menu_check)(uint16_t id, int on);
    // Moves the file from over the file to in one step (to is replaced when it exists; a
    // read-only one is refused, as Windows does); non-zero on success.  from and to are in
    // the same folder.
    int (*file_move_over)(const char *from, const char *to);
};
void machine_use_seams(const machine_seams *seams);
const machine_seams *machine_seams_table(void);

// The stand-ins and chips the machine drives.
void psg_write_port(uint8_t value, uint8_t function);  // PPI port A value, port C bits 7-6
uint8_t psg_read(void);                                // the selected register
uint8_t psg_selected(void);
void psg_reset(void);
uint8_t fdc_read(int data_register);
void fdc_write(int data_register, uint8_t value);
void fdc_motor(uint8_t value);
void fdc_reset(void);
int tape_playing(void);
int tape_recording(void);
int tape_in_use(void);  // a tape is open for playing or recording
void tape_frame(void);
void tape_close_all(void);
int tape_offer(const char *path);
int drive_offer(const char *path);
int drive_loaded(int drive);  // 0 drive A, 1 drive B
void drives_close(void);
int cassette_trap(void);  // non-zero when RST 08h was served
void trap_files_close(void);
int snapshot_load(void);  // the path in the argument line
int roms_load(void);

// Debugger view: one step while DEBUG is on; its ten lines of 31 characters and its cursor
// (an address and the low-nibble flag).
void debugger_draw(void);
void debugger_text(char lines[10][32]);
void debugger_cursor_set(uint16_t address, int low);
uint16_t debugger_cursor(int *low);
