// The Solvind32 machine as the rest of the emulator sees it: the configuration record that the
// settings fill, the machine's memory, gate array, CRTC registers, PPI and keyboard state, the
// ROM loading and the host seam for program resources, and the start, reset and release of the
// machine.  All state is global (one emulator per process); every module has a routine that
// clears its state for the next run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "z80.h"

namespace solvind {

enum { TEXT_SIZE = 261 };

struct config {
  int model;
  int jumpers;
  int ram_size;
  int speed;
  int limit_speed;
  int auto_pause;
  int keyboard_line;
  int tape_motor;
  int tape_play_button;
  int printer;
  int printer_data;
  int mf2;
  int joysticks;
  int slice_cycles;
  int scr_width, scr_height, scr_bpp;
  int scr_style;
  int scr_vsync, scr_led, scr_fps, scr_tube;
  int scr_intensity;
  int scr_window;
  int scr_depth;
  int scr_pitch;
  int fps_offset;
  uint32_t* scr_line;
  int scr_pos;
  int scr_line_count;
  int snd_enabled;
  int snd_playback_rate;
  int snd_bits;
  int snd_stereo;
  int snd_volume;
  int snd_pp_device;
  int snd_buffer_size;
  uint8_t* snd_write_pos;
  uint64_t snd_cycles_per_sample;  // 32.32 fixed point
  int kbd_layout;
  int max_track_size;
  char snap_path[TEXT_SIZE], snap_file[TEXT_SIZE];
  uint8_t snap_zip;
  char drvA_path[TEXT_SIZE], drvA_file[TEXT_SIZE];
  uint8_t drvA_zip;
  int drvA_format;
  char drvB_path[TEXT_SIZE], drvB_file[TEXT_SIZE];
  uint8_t drvB_zip;
  int drvB_format;
  char tape_path[TEXT_SIZE], tape_file[TEXT_SIZE];
  uint8_t tape_zip;
  char printer_file[TEXT_SIZE];
  char sdump_file[TEXT_SIZE];
  char rom_path[TEXT_SIZE];
  char rom_file[16][TEXT_SIZE];
  char rom_mf2[TEXT_SIZE];
};

extern config solvind_config;

// Result codes.
enum {
  ERR_NONE = 0,
  ERR_VIDEO_START = 2,
  ERR_VIDEO_MODE = 3,
  ERR_BACK_BUFFER = 4,
  ERR_PALETTE = 5,
  ERR_DEPTH = 6,
  ERR_MEMORY = 9,
  ERR_SYSTEM_ROM = 10,
  ERR_FILE_OPEN = 13,
  ERR_ZIP_DIRECTORY = 14,
  ERR_ZIP_NO_MEMBER = 15,
  ERR_ZIP_INFLATE = 16,
  ERR_SNA_SIGNATURE = 17,
  ERR_SNA_NO_MEMORY = 18,
  ERR_SNA_MODEL = 19,
  ERR_DSK_FORMAT = 21,
  ERR_DSK_SIDES = 22,
  ERR_DSK_SECTORS = 23,
  ERR_CDT_FORMAT = 26,
  ERR_CDT_BLOCK = 27,
  ERR_VOC_FORMAT = 28,
};

// ---- memory ----------------------------------------------------------------------------------

extern uint8_t* pbRAM;          // ram_size KB: the base 64 KB, then the expansion banks
extern uint8_t* pbROMlo;        // the system ROM: operating system, then BASIC
extern uint8_t* pbROMhi;        // BASIC (pbROMlo + 16 KB)
extern uint8_t* pbExpansionROM; // the selected upper ROM
extern uint8_t* memmap_ROM[256];
extern uint8_t* membank_config[8][4];
extern uint8_t* pbGPBuffer;     // the 128 KB work buffer of the readers and the format command
extern uint8_t* pbMF2ROM;       // Multiface: 16 KB block, ROM in the first half, RAM in the second
extern uint8_t* pbMF2ROMbackup; // the 8 KB ROM file
extern uint32_t dwMF2Flags;     // bit 0: paged in
extern bool mf2_ready;          // the Multiface's ROM has been loaded in this run
enum { GP_BUFFER_SIZE = 128 * 1024 };

// ---- gate array ------------------------------------------------------------------------------

struct gate_array_state {
  uint8_t pen;             // 0-15, 16 the border
  uint8_t ink[17];         // hardware colours
  uint8_t mode_rom;        // bits 0-1 mode, bit 2 lower ROM off, bit 3 upper ROM off
  uint8_t ram_config;      // bits 0-2 configuration, 3-5 expansion bank
  uint8_t upper_rom;       // selected upper ROM number
  uint8_t ram_bank;        // current expansion bank
  uint8_t int_counter;     // the interrupt line counter (0-52)
  uint8_t int_delay;       // horizontal syncs to wait after vertical sync
  uint8_t requested_mode;  // the mode whose draw function becomes active at the next sync end
};
extern gate_array_state GateArray;

// ---- CRTC registers (stepped by the CRTC module) -------------------------------------------

struct crtc_state {
  uint8_t reg_select;
  uint8_t registers[18];
  uint32_t flags;
  uint8_t char_count;      // horizontal character count
  uint8_t line_count;      // vertical character count (7 bits)
  uint8_t raster_count;    // raster x 8
  uint16_t addr;           // the line's start address
  uint16_t requested_addr; // the screen start address
  uint8_t last_hdisp;      // displayed width latched at R1
  uint8_t hsw, hsw_active, hsw_count;
  uint8_t vsw, vsw_count;
  uint8_t vt_adjust, vt_adjust_count;
  uint8_t skew;
  uint8_t max_raster;
};
extern crtc_state CRTC;
enum : uint32_t { VS_flag = 1, HS_flag = 2, HDT_flag = 4, VDT_flag = 8, HT_flag = 16, VT_flag = 32,
                  MR_flag = 64, VSf_flag = 256 };

// Monitor retrace width derived from R3 (Part of the CRTC module's state, set by port writes).
extern uint8_t monitor_retrace_width;

// ---- PPI, sound-chip bus and keyboard -----------------------------------------------------

struct ppi_state {
  uint8_t control;
  uint8_t portA, portB, portC;
  uint8_t bus_copy;  // the last port C upper half: bits 7-6 drive the sound chip's bus
};
extern ppi_state PPI;

struct psg_regs {
  uint8_t reg_select;
  uint8_t registers[16];
};
extern psg_regs PSG;

extern uint8_t keyboard_matrix[16];

// ---- machine ---------------------------------------------------------------------------------

void map_ram_banks(void);
void update_memory_map(void);
int map_sdl_key(int symbol);
int load_system_rom(void);
int emulator_init(void);
void emulator_reset(int hard);
void emulator_free(void);
int printer_open(void);
void printer_close(void);
// Copies n bytes of the program resource named by `name` ("<amsdos.rom>", or a path whose file
// name and extension name the resource): 1 when the resource exists with at least n bytes.
int load_resource_file(const char* name, uint8_t* buffer, size_t n);
// Clears every global of the machine module (after emulator_free, before a new run).
void machine_clear(void);

// The layout patches of the system ROM: the key translation table and the character set.
void apply_keyboard_layout(uint8_t* system_rom, int model, int layout);

// ---- host seam -------------------------------------------------------------------------------

// The host answers a request for a program resource of a type ("ROM") and a name ("CPC6128",
// "AMSDOS", in upper case): the resource's bytes and size, or null.  The bytes stay the host's.
const uint8_t* host_find_resource(const char* name, const char* type, size_t* size);
// The host writes a whole file: the bytes go into a fresh file of a unique name beside `path`,
// which then replaces it; false when that fails (a read-only or held file, a full drive), with
// the reason in `reason`, and the file at `path` is then as it was.
bool host_write_file(const char* path, const void* bytes, size_t size, char* reason, size_t reason_size);
// Whether the file is read-only (a disc read from it is write-protected).
bool host_file_read_only(const char* path);
// A file as the host's file system sees it: its size, its last write time and (0 when the host
// cannot tell) its identity, which differs for another file moved into its place.  Two stamps
// of one path that differ mean another program changed the file between them.  false when the
// file cannot be reached.
struct host_stamp {
  uint64_t size, written, identity;
};
bool host_file_stamp(const char* path, host_stamp* stamp);

// ---- devices that the Z80 steps (CRTC, sound, floppy, tape) --------------------------------

void crtc_step(int n);
void crtc_reset(void);
extern bool frame_complete;     // the monitor completed a frame
extern int crtc_vsync_flag(void);
extern void (*sample_function)(void);
extern uint64_t sample_count;   // cycles since the last sample, 32.32 fixed point
void psg_write_register(int reg, uint8_t value);
void psg_reset_mixer(void);
// Floppy controller: status and data ports, motor, the byte timer.
uint8_t fdc_read_status(void);
uint8_t fdc_read_data(void);
void fdc_write_data(uint8_t value);
void fdc_set_motor(int on);
void fdc_reset(void);
bool fdc_in_execution(void);
void fdc_byte_timer(int c);
// Tape: the level on port B bit 7 and the cycle counter.
int tape_level(void);
void tape_timer(int c);

// Gate array side effects of port writes that the renderer acts on.
void video_set_pen_colour(int pen);
void video_set_mode_function(int mode);

}  // namespace solvind
