// Snapshots and ROM loading (media.h, machine.h): "MV - SNA" files of version 2 written from
// the machine's register blocks in header order and read back from any version (of version 3
// also the CRTC type and a pending interrupt request), every field of a loaded header held to
// the range the machine can take (Save snapshot asks before it replaces an existing file,
// Resave does not); the disc ROM and the system ROM of ROM_TYPE read from ROM_PATH, each past
// an AMSDOS header.  The dispatcher's snapshot commands, the start's file argument and Select
// ROM call them.
#include <cstring>

#include "files.h"
#include "hostlayer.h"
#include "machine.h"
#include "media.h"
#include "options.h"
#include "render.h"
#include "text.h"
#include "z80.h"

namespace {

enum { HEADER_SIZE = 256, RAM_SIZE = 0x10000 };

const char kMagic[8] = {'M', 'V', ' ', '-', ' ', 'S', 'N', 'A'};

// The sound chip's registers through its port functions (3 selects, 2 writes); the
// selection is kept.
void psg_registers_read(uint8_t out[16])
{
    uint8_t selected = psg_selected();
    for (uint8_t r = 0; r < 16; ++r) {
        psg_write_port(r, 3);
        out[r] = psg_read();
    }
    psg_write_port(selected, 3);
}

void psg_registers_write(const uint8_t in[16], uint8_t selected)
{
    for (uint8_t r = 0; r < 16; ++r) {
        psg_write_port(r, 3);
        psg_write_port(in[r], 2);
    }
    psg_write_port(static_cast<uint8_t>(selected & 0x0F), 3);
}

// Writing register 13 again restarts the envelope with the shape it holds.
void envelope_restart(void)
{
    uint8_t selected = psg_selected();
    psg_write_port(13, 3);
    psg_write_port(psg_read(), 2);
    psg_write_port(selected, 3);
}

void header_build(uint8_t *h)
{
    memset(h, 0, HEADER_SIZE);
    memcpy(h, kMagic, sizeof kMagic);
    h[0x10] = 2;
    const z80_state &z = g_z80;
    uint8_t *p = h + 0x11;
    const uint8_t main_regs[] = {z.af.b.l, z.af.b.h, z.bc.b.l, z.bc.b.h, z.de.b.l, z.de.b.h,
                                 z.hl.b.l, z.hl.b.h, cpu_r(), z.i, z.iff, z.int_flags,
                                 z.ix.b.l, z.ix.b.h, z.iy.b.l, z.iy.b.h, z.sp.b.l, z.sp.b.h,
                                 z.pc.b.l, z.pc.b.h, z.im, z.af2.b.l, z.af2.b.h, z.bc2.b.l,
                                 z.bc2.b.h, z.de2.b.l, z.de2.b.h, z.hl2.b.l, z.hl2.b.h};
    memcpy(p, main_regs, sizeof main_regs);  // 0x11 to 0x2D
    const gate_array_state &ga = g_machine.ga;
    h[0x2E] = ga.pen;
    memcpy(h + 0x2F, ga.colour, 17);
    h[0x40] = static_cast<uint8_t>(ga.mode_rom | 0x80);
    h[0x41] = ga.ram_config;
    h[0x42] = g_machine.crtc.selected;
    memcpy(h + 0x43, g_machine.crtc.reg, 18);
    h[0x55] = g_machine.upper_rom;
    h[0x56] = g_machine.ppi.port_a;
    h[0x57] = g_machine.ppi.port_b;
    h[0x58] = g_machine.ppi.port_c;
    h[0x59] = g_machine.ppi.control;
    h[0x5A] = psg_selected();
    psg_registers_read(h + 0x5B);
    h[0x6B] = g_machine.snapshot_ram;
    h[0x6C] = 0;
    h[0x6D] = g_option[OPT_ROM_TYPE];
    h[0x6E] = ga.slice_counter;
    for (int i = 0; i < 6; ++i)
        h[0x6F + i] = static_cast<uint8_t>(ga.mode_rom & 3);
}

// Copies the header's blocks into the machine, each field held to what the machine takes:
// colours to 5 bits, the pen to 0-16, the CRTC through its port (its write masks), the sound
// register number to 4 bits, the interrupt mode to 0-2, ROM_TYPE to a known machine and, from
// version 3, CRTC_TYPE to a known CRTC.
void header_apply(const uint8_t *h)
{
    z80_state &z = g_z80;
    const uint8_t *p = h + 0x11;
    z.af.b.l = p[0];
    z.af.b.h = p[1];
    z.bc.b.l = p[2];
    z.bc.b.h = p[3];
    z.de.b.l = p[4];
    z.de.b.h = p[5];
    z.hl.b.l = p[6];
    z.hl.b.h = p[7];
    z.r = static_cast<uint8_t>(p[8] & 0x7F);
    z.r7 = static_cast<uint8_t>(p[8] & 0x80);
    z.i = p[9];
    z.iff = static_cast<uint8_t>(p[10] & 1);
    z.int_flags = static_cast<uint8_t>(p[11] & (INT_RAISED | INT_WAITING | INT_DUE));
    z.ix.w = static_cast<uint16_t>(p[12] | p[13] << 8);
    z.iy.w = static_cast<uint16_t>(p[14] | p[15] << 8);
    z.sp.w = static_cast<uint16_t>(p[16] | p[17] << 8);
    z.pc.w = static_cast<uint16_t>(p[18] | p[19] << 8);
    z.im = p[20] <= 2 ? p[20] : 0;  // mode 3 and above read as 0
    z.af2.w = static_cast<uint16_t>(p[21] | p[22] << 8);
    z.bc2.w = static_cast<uint16_t>(p[23] | p[24] << 8);
    z.de2.w = static_cast<uint16_t>(p[25] | p[26] << 8);
    z.hl2.w = static_cast<uint16_t>(p[27] | p[28] << 8);
    z.halted = 0;

    gate_array_state &ga = g_machine.ga;
    ga.pen = (h[0x2E] & 0x10) ? 16 : static_cast<uint8_t>(h[0x2E] & 0x0F);
    for (int i = 0; i < 17; ++i)
        ga.colour[i] = static_cast<uint8_t>(h[0x2F + i] & 0x1F);
    ga.mode_rom = static_cast<uint8_t>(h[0x40] & 0x1F);
    ga.ram_config = static_cast<uint8_t>(h[0x41] & 0x3F);  // the port write below takes it
    for (int r = 0; r < 18; ++r) {
        cpc_port_out(0xBC00, static_cast<uint8_t>(r));
        cpc_port_out(0xBD00, h[0x43 + r]);
    }
    cpc_port_out(0xBC00, static_cast<uint8_t>(h[0x42] & 0x1F));
    g_machine.ppi.port_a = h[0x56];
    g_machine.ppi.port_b = h[0x57];
    g_machine.ppi.port_c = h[0x58];
    g_machine.ppi.control = h[0x59];
    psg_registers_write(h + 0x5B, h[0x5A]);
    unsigned kilobytes = static_cast<unsigned>(h[0x6B] | h[0x6C] << 8);
    g_machine.snapshot_ram = kilobytes > 64 ? 128 : 64;
    if (h[0x6D] <= 5)
        g_option[OPT_ROM_TYPE] = h[0x6D];
    ga.slice_counter = h[0x6E];
    if (h[0x10] >= 3) {
        // Version 3: the CRTC type of the machine saved (code may hang on what its CRTC
        // answers), and a request the gate array had raised that the Z80 had not yet taken:
        // it is due as one raised in the last slice.
        if (h[0xA4] <= 4)
            g_option[OPT_CRTC_TYPE] = h[0xA4];
        if (h[0xB4] & 1)
            z.int_flags |= INT_RAISED;
    }
}

int read_all(file_handle f, uint8_t *to, uint32_t bytes, uint32_t *got)
{
    *got = 0;
    return file_read(f, to, bytes, got);
}

file_handle rom_open(const char *name)
{
    char path[PATH_SIZE];
    if (!name[0] || !folder_join(path, sizeof path, option_text(TEXT_ROM_PATH), name))
        return 0;
    return file_open_any(path, FILE_MODE_READ);
}

int read_block(file_handle f, uint8_t *to, uint32_t bytes)
{
    uint32_t done = 0;
    return file_read(f, to, bytes, &done) && done == bytes;
}

}  // namespace

int amsdos_header_valid(const uint8_t *block)
{
    unsigned sum = 0;
    for (int i = 0; i < 67; ++i)
        sum += block[i];
    return (sum & 0xFFFF) == static_cast<unsigned>(block[67] | block[68] << 8);
}

int amsdos_header_check(file_handle f)
{
    uint8_t header[128];
    uint32_t done = 0;
    if (file_read(f, header, sizeof header, &done) && done == sizeof header && amsdos_header_valid(header))
        return 1;
    uint32_t position = 0;
    file_seek(f, 0, 0, &position);
    return 0;
}

int roms_load(void)
{
    if (!g_machine.memory)
        return 0;
    if (!option_on(OPT_ROM_AMSDOS_DISABLE)) {
        g_option[OPT_ROM_AMSDOS_DISABLE] = 1;
        file_handle f = rom_open(option_text(TEXT_ROM_AMSDOS));
        if (f) {
            amsdos_header_check(f);
            if (read_block(f, g_machine.memory + MEM_DISC_ROM, 0x4000))
                g_option[OPT_ROM_AMSDOS_DISABLE] = 0;
            file_close_any(f);
        }
    }
    int type = g_option[OPT_ROM_TYPE] <= 5 ? g_option[OPT_ROM_TYPE] : 0;
    file_handle f = rom_open(option_text(static_cast<text_id>(TEXT_ROM_TYPE0 + type)));
    if (!f)
        return 0;
    amsdos_header_check(f);
    int ok = read_block(f, g_machine.memory + MEM_LOWER_ROM, 0x4000) &&
             read_block(f, g_machine.memory + MEM_BASIC, 0x4000);
    file_close_any(f);
    return ok;
}

namespace {

// ask: an existing file is replaced only when the user says so.
int save(const char *argument, int ask)
{
    char path[PATH_SIZE], target[PATH_SIZE];
    if (!g_machine.memory || !media_path(path, sizeof path, argument, TEXT_SNAP_PATH, ".SNA"))
        return 0;
    // Written whole under a scratch name beside the target first, so a failed save leaves the
    // old snapshot of that name as it was; a read-only one is refused.
    file_replacement out;
    int begun = path_join(path, target, sizeof target) ? replace_begin(&out, target) : REPLACE_REFUSED;
    if (begun == REPLACE_READ_ONLY)
        return replace_failure_box("Unable to save the snapshot ", path, ": the file is read-only; nothing was saved."), 0;
    if (begun != REPLACE_OPEN)
        return replace_failure_box("Unable to save the snapshot ", path, "; nothing was saved."), 0;
    if (ask && !replace_asked(&out))
        return 0;  // No: nothing is saved and the file stays as it is
    uint8_t header[HEADER_SIZE];
    header_build(header);
    int written = replace_write(&out, header, sizeof header) &&
                  replace_write(&out, g_machine.memory + MEM_MAIN_RAM, RAM_SIZE) &&
                  (g_machine.snapshot_ram <= 64 || replace_write(&out, g_machine.memory + MEM_EXT_RAM, RAM_SIZE));
    switch (replace_finish(&out, written)) {
    case REPLACE_DONE:
        text_copy(option_text(TEXT_SNAP_PATH), option_text_size(TEXT_SNAP_PATH), path);
        return 1;
    case REPLACE_NOT_WRITTEN:
        return replace_failure_box("Unable to write the snapshot ", path, "; nothing was saved."), 0;
    default:
        return replace_kept_box("Unable to replace the snapshot ", &out), 0;
    }
}

}  // namespace

int snapshot_save(const char *argument)
{
    return save(argument, 0);
}

int snapshot_save_asking(const char *argument)
{
    return save(argument, 1);
}

int snapshot_load_file(const char *argument)
{
    char path[PATH_SIZE];
    file_handle f = 0;
    if (g_machine.memory && argument[0] && media_path(path, sizeof path, argument, TEXT_SNAP_PATH, ".SNA"))
        f = file_open_any(path, FILE_MODE_READ);
    if (!f)
        return roms_load(), 0;
    uint8_t header[HEADER_SIZE];
    uint32_t got = 0;
    int ok = read_all(f, header, sizeof header, &got) && got == sizeof header &&
             memcmp(header, kMagic, sizeof kMagic) == 0;
    if (ok) {
        // Only a snapshot becomes SNAP_PATH: Resave writes over that file, and the start
        // offers the command line's file (a tape, a disc) here as well.
        text_copy(option_text(TEXT_SNAP_PATH), option_text_size(TEXT_SNAP_PATH), path);
        header_apply(header);
        g_z80.int_flags = static_cast<uint8_t>(g_z80.int_flags & ~INT_EI_DELAY);
        read_all(f, g_machine.memory + MEM_MAIN_RAM, RAM_SIZE, &got);
        if (got == RAM_SIZE)
            read_all(f, g_machine.memory + MEM_EXT_RAM, RAM_SIZE, &got);
    }
    file_close_any(f);
    // The gate array, the RAM configuration and the upper ROM through the ports, so the page
    // tables follow; the pens' pixel values from the loaded colours.
    gate_array_state &ga = g_machine.ga;
    uint8_t mode_rom = ga.mode_rom, config = ga.ram_config;
    cpc_port_out(0x7F00, static_cast<uint8_t>((mode_rom & 0x3F & ~0x40) | 0x80));
    cpc_port_out(0x7F00, static_cast<uint8_t>(config | 0xC0));
    cpc_port_out(0xDF00, ok ? header[0x55] : g_machine.upper_rom);
    for (int i = 0; i < 17; ++i)
        ga.pixel[i] = g_palette[ga.colour[i] & 0x1F];
    envelope_restart();
    roms_load();
    return ok;
}

int snapshot_load(void)
{
    return snapshot_load_file(argument_line());
}
