// The CPC machine (machine.h, vexmoor.h): the 176 KB memory block and its page tables, the gate
// array, the CRTC register file, the PPI with the keyboard matrix and line 9, the printer
// into "VEXMOOR.PRN", the port decoders of the Z80's IN and OUT, the frame of 312 scan lines
// in slices with its interrupt timing, presentation and frame skip, the tape mix, the PC
// joystick, the sound chip's samples per slice with its YM3 log, and machine start, reset and
// shutdown.  The host layer calls cpc_init,
// cpc_run_frame and cpc_shutdown through the program's parts table.
#include "machine.h"

#include <cstring>

#include "ay.h"
#include "files.h"
#include "hostlayer.h"
#include "options.h"
#include "picture.h"
#include "render.h"
#include "text.h"
#include "wave.h"
#include "vexmoor.h"
#include "z80.h"

machine_state g_machine;
uint8_t *g_read_page[4];
uint8_t *g_write_page[4];
uint8_t g_pulse_buffer[PULSE_ENTRIES];

namespace {

const machine_seams kNoSeams = {};
const machine_seams *g_seams = &kNoSeams;
int g_debug_shown;  // the last frame showed the debugger view

// Banks of the four 16 KB pages for each RAM configuration.
const uint8_t kRamConfig[8][4] = {
    {0, 1, 2, 3}, {0, 1, 2, 7}, {4, 5, 6, 7}, {0, 3, 2, 7},
    {0, 4, 2, 3}, {0, 5, 2, 3}, {0, 6, 2, 3}, {0, 7, 2, 3},
};

// CRTC registers 0 to 16 are stored masked.
const uint8_t kCrtcMask[17] = {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x1F, 0x7F, 0x7F, 0x03,
                               0x1F, 0x7F, 0x1F, 0x3F, 0xFF, 0x3F, 0xFF, 0x3F};

uint8_t *bank_address(int bank)
{
    if (bank < 4)
        return g_machine.memory + MEM_MAIN_RAM + bank * 0x4000;
    return g_machine.memory + MEM_EXT_RAM + (bank - 4) * 0x4000;
}

// The box of printer output that did not reach VEXMOOR.PRN, naming its full path.
void printer_failure_box(const char *rest)
{
    char path[PATH_SIZE], text[PATH_SIZE + 96];
    if (!path_join("VEXMOOR.PRN", path, sizeof path))
        text_copy(path, sizeof path, "VEXMOOR.PRN");
    text_join(text, sizeof text, "Unable to write the printer output to ", path);
    text_append(text, sizeof text, rest);
    message_box(nullptr, text);
}

// A write that fails (a full disc) closes the file and switches PRINTER off, as when the file
// cannot be opened: the box comes once and later output is dropped.
void printer_flush(void)
{
    if (g_machine.printer && g_machine.printer_fill) {
        uint32_t done = 0;
        if (!file_write(g_machine.printer, g_machine.printer_buffer, g_machine.printer_fill, &done) ||
            done != g_machine.printer_fill) {
            file_close(g_machine.printer);
            g_machine.printer = 0;
            g_option[OPT_PRINTER] = 0;
            printer_failure_box("; the printer has been switched off.");
        }
    }
    g_machine.printer_fill = 0;
}

void printer_open(void)
{
    if (!option_on(OPT_PRINTER))
        return;
    file_handle f = file_open("VEXMOOR.PRN", FILE_MODE_READ_WRITE);
    if (!f)
        f = file_create("VEXMOOR.PRN");
    if (!f) {
        g_option[OPT_PRINTER] = 0;
        return;
    }
    uint32_t position = 0;
    file_seek(f, 0, 2, &position);
    g_machine.printer = f;
    g_machine.printer_fill = 0;
}

void gate_array_write(uint8_t value)
{
    gate_array_state &ga = g_machine.ga;
    switch (value >> 6) {
    case 0:
        ga.pen = (value & 0x10) ? 16 : static_cast<uint8_t>(value & 0x0F);
        break;
    case 1:
        ga.colour[ga.pen] = static_cast<uint8_t>(value & 0x1F);
        ga.pixel[ga.pen] = g_palette[ga.colour[ga.pen]];
        break;
    case 2:
        ga.mode_rom = static_cast<uint8_t>(value & 0x1F);
        if (value & 0x10) {
            // A request raised or waiting is withdrawn; one already due stays.
            g_z80.int_flags = static_cast<uint8_t>(g_z80.int_flags & ~(INT_RAISED | INT_WAITING));
            ga.line_counter &= 0x1F;
        }
        memory_map_update();
        break;
    default: {
        uint8_t config = static_cast<uint8_t>(value & 0x3F);
        if (option_on(OPT_RAM_64K) || config >= 8)
            config = 0;
        ga.ram_config = config;
        if (config)
            g_machine.snapshot_ram = 128;
        memory_map_update();
        break;
    }
    }
}

void psg_function(uint8_t value)
{
    psg_write_port(value, static_cast<uint8_t>(g_machine.ppi.port_c >> 6));
}

void ppi_write(uint16_t port, uint8_t value)
{
    ppi_state &ppi = g_machine.ppi;
    uint8_t given;
    switch ((port >> 8) & 3) {
    case 0:
        ppi.port_a = value;
        given = (ppi.control & 0x10) ? 0 : value;
        break;
    case 1:
        return;
    case 2:
        ppi.port_c = value;
        given = ppi.port_a;
        break;
    default:
        if (value & 0x80) {
            ppi.control = value;
            ppi.port_a = 0;
            ppi.port_c = 0;
            return;
        } else {
            uint8_t bit = static_cast<uint8_t>(1 << ((value >> 1) & 7));
            if (value & 1)
                ppi.port_c |= bit;
            else
                ppi.port_c = static_cast<uint8_t>(ppi.port_c & ~bit);
            given = ppi.port_a;
        }
        break;
    }
    psg_function(given);
    if ((ppi.port_c & 0x10) && tape_recording()) {
        int position = pulse_position();
        if (position >= 0)
            g_pulse_buffer[position] = (ppi.port_c & 0x20) ? 0xFF : 0x00;  // 1 marks an entry not written
    }
}

uint8_t port_b(void)
{
    uint8_t value = 0x1E;
    if (option_on(OPT_HI_RES)) {
        if (g_render.vsync)
            value |= 0x01;
        if (!g_machine.printer)
            value |= 0x40;  // a missing printer reads as busy
    } else if (g_machine.slice_line < 52) {
        value |= 0x01;
    }
    if ((g_machine.ppi.port_c & 0x10) && tape_playing()) {
        int position = pulse_position();
        if (position >= 0 && g_pulse_buffer[position] >= 0x80)
            value |= 0x80;
    }
    return value;
}

int joystick_read(uint8_t *bits)
{
    const machine_seams *s = g_seams;
    uint32_t x = 0, y = 0, buttons = 0;
    if (!s->joystick_position || !s->joystick_position(g_machine.joystick_id, &x, &y, &buttons))
        return 0;
    uint8_t v = 0;
    if (y < 0x4000) v |= 0x01;
    if (y > 0xC000) v |= 0x02;
    if (x < 0x4000) v |= 0x04;
    if (x > 0xC000) v |= 0x08;
    if (buttons & 1) v |= 0x10;
    if (buttons & 2) v |= 0x20;
    *bits = v;
    return 1;
}

void menu_check(uint16_t id, int on)
{
    if (g_seams->menu_check)
        g_seams->menu_check(id, on);
}

// The check marks of the menu items that mirror options.
void menu_checks_set(void)
{
    static const struct {
        uint16_t id;
        option_id option;
    } kChecks[] = {
        {0x043, OPT_DEBUG},         {0x040, OPT_REAL_SPEED},   {0x140, OPT_HI_RES},
        {0x241, OPT_DOUBLE_SPEED},  {0x057, OPT_GREEN_SCREEN}, {0x157, OPT_IMAGE_DITHER},
        {0x243, OPT_PERFORMANCE},   {0x13E, OPT_SOUND_FILTER}, {0x258, OPT_YM2149_LOG},
        {0x242, OPT_DIRECT_TAPE},   {0x158, OPT_SOUND_LOG},
    };
    for (const auto &c : kChecks)
        menu_check(c.id, option_on(c.option));
    // Sound shows whether a device opened and plays, not the option asking for one.
    menu_check(0x03E, wave_sound_on());
    menu_check(0x257, (g_option[OPT_IMAGE_DITHER] >> 1) & 1);  // Blend
    menu_check(0x041, drive_loaded(0));
    menu_check(0x042, drive_loaded(1));
    menu_check(0x23C, tape_recording());
    menu_check(0x23D, tape_playing());
}

}  // namespace

void machine_use_seams(const machine_seams *seams)
{
    g_seams = seams ? seams : &kNoSeams;
}

const machine_seams *machine_seams_table(void)
{
    return g_seams;
}

void memory_map_update(void)
{
    const uint8_t *banks = kRamConfig[g_machine.ga.ram_config & 7];
    for (int page = 0; page < 4; ++page)
        g_read_page[page] = g_write_page[page] = bank_address(banks[page]);
    if (!(g_machine.ga.mode_rom & 0x04))
        g_read_page[0] = g_machine.memory + MEM_LOWER_ROM;
    if (!(g_machine.ga.mode_rom & 0x08))
        g_read_page[3] = g_machine.memory + (g_machine.upper_rom == 7 ? MEM_DISC_ROM : MEM_BASIC);
}

int pulse_position(void)
{
    int microseconds = (g_machine.slice_line + g_machine.slice_lines) * g_machine.cycles_per_line -
                       g_cycle_budget - 1;
    int position = microseconds / (option_on(OPT_DOUBLE_SPEED) ? 32 : 16);
    // The budget may already be negative while an instruction runs at the end of the frame.
    if (microseconds < 0 || position >= PULSE_ENTRIES)
        return -1;
    return position;
}

void cpc_port_out(uint16_t port, uint8_t value)
{
    if (!(port & 0x8000)) {
        gate_array_write(value);
    } else if (!(port & 0x4000)) {
        crtc_state &crtc = g_machine.crtc;
        switch ((port >> 8) & 3) {
        case 0:
            crtc.selected = static_cast<uint8_t>(value & 0x1F);
            break;
        case 1:
            if (crtc.selected <= 16)
                crtc.reg[crtc.selected] = static_cast<uint8_t>(value & kCrtcMask[crtc.selected]);
            break;
        default:
            break;
        }
    } else if (!(port & 0x2000)) {
        g_machine.upper_rom = (value == 7 && !option_on(OPT_ROM_AMSDOS_DISABLE)) ? 7 : 0;
        memory_map_update();
    } else if (!(port & 0x1000)) {
        if (g_machine.printer && (value & 0x80)) {
            g_machine.printer_buffer[g_machine.printer_fill++] = static_cast<uint8_t>(value & 0x7F);
            if (g_machine.printer_fill == sizeof g_machine.printer_buffer)
                printer_flush();
        }
    } else if (!(port & 0x0800)) {
        ppi_write(port, value);
    } else if (!(port & 0x0480)) {
        if (!(port & 0x0100))
            fdc_motor(value);
        else if (port & 1)
            fdc_write(1, value);
    }
}

uint8_t cpc_port_in(uint16_t port)
{
    if (!(port & 0x4000)) {
        const crtc_state &crtc = g_machine.crtc;
        if (g_option[OPT_CRTC_TYPE] == 0 || crtc.selected > 16)
            return 0xFF;
        return crtc.reg[crtc.selected];
    }
    if (!(port & 0x0800)) {
        switch ((port >> 8) & 3) {
        case 0:
            if (psg_selected() == 14)
                return static_cast<uint8_t>(~key_matrix[g_machine.ppi.port_c & 0x0F]);
            return psg_read();
        case 1:
            return port_b();
        case 2:
            return g_machine.ppi.port_c;
        default:
            return 0xFF;
        }
    }
    if (!(port & 0x0480))
        return fdc_read(port & 1);
    return 0xFF;
}

void tape_mix(uint8_t *bytes, uint32_t count)
{
    // A running error term spreads the entries evenly over the bytes.
    int32_t error = 0;
    int entry = -1;
    for (uint32_t i = 0; i < count; ++i) {
        error -= PULSE_ENTRIES;
        while (error < 0) {
            ++entry;
            error += static_cast<int32_t>(count);
        }
        if (entry < PULSE_ENTRIES && (g_pulse_buffer[entry] & 0x80))
            bytes[i] ^= 3;
    }
}

void cpc_reset(void)
{
    cpc_port_out(0xDF00, 0);
    cpc_port_out(0x7F00, 0x80);
    cpc_port_out(0x7F00, 0xC0);
    g_machine.snapshot_ram = 64;
    fdc_reset();
    trap_files_close();
    cpu_reset();
}

int joystick_find(void)
{
    if (!option_on(OPT_JOYSTICK))
        return 0;
    if (g_seams->joystick_position) {
        for (unsigned id = 0; id < 16; ++id) {
            uint32_t x, y, b;
            if (g_seams->joystick_position(id, &x, &y, &b)) {
                g_machine.joystick_id = static_cast<uint8_t>(id);
                return 1;
            }
        }
    }
    g_option[OPT_JOYSTICK] = 0;
    return 0;
}

int cpc_init(void)
{
    static const text_id kPaths[] = {TEXT_ROM_PATH, TEXT_SNAP_PATH, TEXT_TAPE_PATH, TEXT_VOC_PATH,
                                     TEXT_DISC_PATH};
    for (text_id id : kPaths)
        path_normalise(option_text(id), option_text_size(id));
    memset(&g_machine, 0, sizeof g_machine);
    memset(&g_render, 0, sizeof g_render);
    memset(key_matrix, 0, sizeof key_matrix);
    memset(g_pulse_buffer, 0, sizeof g_pulse_buffer);
    g_machine.memory = static_cast<uint8_t *>(mem_block_alloc(CPC_MEMORY_PARAGRAPHS));
    if (!g_machine.memory) {
        message_box(title_line(), "Not enough memory.");
        return 0;
    }
    g_machine.green_shown = 0xFF;
    g_machine.cycles_per_line = 64;
    g_machine.slice_lines = 52;
    g_debug_shown = 0;
    pixel_tables_build();
    palette_select(option_on(OPT_GREEN_SCREEN));
    psg_reset();
    cpc_reset();
    ay_volume_table_select();
    if (option_on(OPT_YM2149_LOG))
        ym3_log_start();
    // The first file argument goes to drive A, the tape and the snapshot reader in turn; the
    // snapshot reader always loads the ROMs.
    const char *file = argument_line();
    drive_offer(file);
    tape_offer(file);
    snapshot_load();
    menu_checks_set();
    printer_open();
    if (file[0] == 0)
        command_key(COMMAND_ABOUT);
    return 1;
}

void cpc_shutdown(void)
{
    printer_flush();
    if (g_machine.printer && !file_close(g_machine.printer))
        printer_failure_box(".");
    g_machine.printer = 0;
    if (g_machine.memory)
        mem_block_free(g_machine.memory);
    g_machine.memory = nullptr;
    for (int page = 0; page < 4; ++page)
        g_read_page[page] = g_write_page[page] = nullptr;
    trap_files_close();
    tape_close_all();
    drives_close();
    ym3_log_finish();
}

int cpc_run_frame(void)
{
    frame_time_take();
    int green = option_on(OPT_GREEN_SCREEN);
    if (g_machine.green_shown != green)
        palette_select(green);
    const int hi_res = option_on(OPT_HI_RES);
    g_machine.cycles_per_line = option_on(OPT_DOUBLE_SPEED) ? 128 : 64;
    uint32_t sample_bytes = 0, samples = 0;
    uint8_t *sound = g_seams->sound_buffer ? g_seams->sound_buffer(&sample_bytes, &samples) : nullptr;
    const wave_layout layout = wave_layout_now();
    const uint32_t sample_size = static_cast<uint32_t>(layout.channels * layout.bits / 8);
    if (static_cast<uint64_t>(samples) * sample_size > sample_bytes)
        samples = sample_bytes / sample_size;  // never write past the buffer given
    const uint32_t step = 180u >> layout.quality;
    // Normal mode: a slice of 2 lines, five of 52 and one of 50, so that with the counter at 50
    // the requests come at lines 2, 54, ... 262, two lines into the vertical sync as in HI-RES.
    int lines = 1;
    for (int line = 0; line < 312; line += lines) {
        lines = hi_res ? 1 : line == 0 ? 2 : line < 262 ? 52 : 50;
        g_machine.slice_lines = static_cast<uint8_t>(lines);
        if (option_on(OPT_DEBUG)) {
            emu_pause();
            debugger_draw();
            g_debug_shown = 1;
            return 1;
        }
        emu_resume();
        if (g_debug_shown) {
            // The instruction on which the view stopped runs without the breakpoint check.
            cpu_skip_breakpoint_once();
            g_debug_shown = 0;
        }
        g_machine.slice_line = static_cast<uint16_t>(line);
        g_cycle_budget = static_cast<int16_t>(g_cycle_budget + lines * g_machine.cycles_per_line);
        if (g_cycle_budget >= 0)
            cpu_run();
        screen_render(lines);
        if (sound) {
            const uint32_t first = static_cast<uint32_t>(line) * samples / 312;
            const uint32_t last = static_cast<uint32_t>(line + lines) * samples / 312;
            ay_synthesise(sound + first * sample_size, last - first, step, layout.channels, layout.bits);
        }
        gate_array_state &ga = g_machine.ga;
        ga.line_counter = static_cast<uint8_t>(ga.line_counter + lines);
        if (ga.line_counter >= 32)
            g_z80.int_flags = static_cast<uint8_t>(g_z80.int_flags & ~INT_WAITING);
        if (ga.line_counter >= 52) {
            ga.line_counter = 0;
            ++ga.slice_counter;
            g_z80.int_flags |= INT_RAISED;
            if (!hi_res && (ga.mode_rom & 0x10))
                g_z80.int_flags ^= INT_RAISED;
        }
        ga.mode_rom = static_cast<uint8_t>(ga.mode_rom & ~0x10);
    }
    g_machine.ga.line_counter = 50;
    g_machine.ga.slice_counter = 0;
    if ((g_machine.ppi.port_c & 0x10) && tape_in_use()) {
        tape_frame();
        if (sound)
            tape_mix(sound, sample_bytes);
        if (!tape_in_use()) {
            menu_check(0x23C, 0);
            menu_check(0x23D, 0);
        }
    }
    ym3_log_frame();
    if (g_seams->sound_frame_done)
        g_seams->sound_frame_done();
    if (option_on(OPT_JOYSTICK)) {
        uint8_t bits;
        if (joystick_read(&bits))
            key_matrix[9] = static_cast<uint8_t>((key_matrix[9] & 0xC0) | bits);
    }
    render_frame_start();
    perf_count_emulated();
    if (g_machine.skip_counter == 0 && g_seams->video_present)
        g_seams->video_present();
    ++g_machine.skip_counter;
    if (option_on(OPT_REAL_SPEED) && time_balance() >= 0) {
        if (g_machine.skip_counter == 255)
            g_machine.skip_counter = 0;
    } else if (g_machine.skip_counter > g_option[OPT_FRAMESKIP]) {
        g_machine.skip_counter = 0;
    }
    return 1;
}

uint8_t *cpc_memory(void)
{
    return g_machine.memory;
}
