// The firmware's cassette routines served from host files (machine.h, media.h): the RST 08h
// of CAS INITIALISE and of the 13 cassette jumpblock entries from 0xBC77, each entry run here
// on a file in the TAPE_PATH folder and returned from as a RET would, with the firmware's
// register and flag results; one input and one output file with their 128-byte blocks, the
// AMSDOS header and the table of protected files.  The output is written under a fresh name
// beside its target, every block and the close checked, and replaces the target in one move
// at OUT CLOSE; a failure drops it, answers the firmware with a failure and shows a box.  The
// Z80 calls cassette_trap for every RST 08h; the machine's reset and shutdown close the files.
#include <cstring>

#include "files.h"
#include "hostlayer.h"
#include "machine.h"
#include "media.h"
#include "options.h"
#include "text.h"
#include "window.h"
#include "z80.h"

namespace {

// Results as the flags byte: carry (success), zero, both clear, P/V (hard end of file).
enum : uint8_t { R_OK = 0x01, R_ZERO = 0x40, R_FAIL = 0x00, R_EOF = 0x04 };
enum { TYPE_ASCII = 0x16 };

struct input_file {
    file_handle handle;
    uint8_t block[128];
    uint32_t count, position;
    uint8_t type;
    uint8_t header[128];
};
struct output_file {
    file_replacement file;  // the scratch file that takes the bytes and the target it replaces
    char name[PATH_SIZE];   // empty when no output is open
    uint8_t block[128];
    uint32_t count;
    uint8_t type;
    int failed;  // a write failed: the output is dropped and answers failure until closed
};
input_file g_in;
output_file g_out;

// The exclusive-or values of protected files, by the byte's position in its block.
uint8_t g_protection[128];

uint8_t protection(uint32_t position)
{
    if (!g_protection[0]) {
        uint32_t x = 0x2545F491;
        for (uint8_t &v : g_protection) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            v = static_cast<uint8_t>(x | 1);
        }
    }
    return g_protection[position & 127];
}

z80_state &R = g_z80;

void result(uint8_t flags)
{
    R.af.b.l = flags;
}

uint16_t word_at(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Both ROMs off around the routines that read or write CPC memory.
struct roms_off {
    uint8_t saved;
    roms_off() : saved(g_machine.ga.mode_rom) { cpc_port_out(0x7F00, 0x8C); }
    ~roms_off() { cpc_port_out(0x7F00, static_cast<uint8_t>((saved & 0x3F) | 0x80)); }
};

// Windows opens a device, not a file in the folder, for these names with any extension.
int device_name(const char *name)
{
    static const char *const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    char base[PATH_SIZE];
    size_t length = 0;
    while (name[length] && name[length] != '.')
        ++length;
    if (!text_copy_part(base, sizeof base, name, length))
        return 0;
    for (const char *device : kDevices) {
        if (text_equal_nocase(base, device))
            return 1;
    }
    // COM1 to COM9 and LPT1 to LPT9.
    if (length != 4 || base[3] < '1' || base[3] > '9')
        return 0;
    base[3] = 0;
    return text_equal_nocase(base, "COM") || text_equal_nocase(base, "LPT");
}

// The file name of B characters at HL in TAPE_PATH: blanks dropped, trailing dots cut.  A
// name that could leave the folder or name a device path (separators, a drive, wildcards,
// quotes, angle brackets, a bar, control characters, a device name) or nothing at all is
// refused.
int name_from_memory(char *out, size_t size)
{
    char name[PATH_SIZE];
    size_t length = 0;
    for (unsigned i = 0; i < R.bc.b.h; ++i) {
        char c = static_cast<char>(cpc_peek(static_cast<uint16_t>(R.hl.w + i)));
        if (c == ' ')
            continue;
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || strchr("\\/:*?\"<>|", c))
            return 0;
        name[length++] = c;
    }
    while (length && name[length - 1] == '.')
        --length;
    name[length] = 0;
    if (!length || device_name(name))
        return 0;
    return folder_join(out, size, option_text(TEXT_TAPE_PATH), name);
}

// The file selector on the TAPE_PATH folder; for writing the save dialog, which asks before
// an existing file is replaced.
int selector(const char *caption, int save = 0)
{
    char folder[PATH_SIZE];
    char *line = argument_line();
    if (!path_folder(option_text(TEXT_TAPE_PATH), folder, sizeof folder) ||
        !text_join(line, ARGUMENT_LINE_SIZE - 1, folder, "*.*"))
        return 0;
    line[strlen(line) + 1] = 0;
    return save ? file_select_save(caption) : file_select(caption);
}

void in_close(void)
{
    if (g_in.handle) {
        file_close_any(g_in.handle);
        result(R_OK);
    } else {
        result(R_FAIL);
    }
    g_in.handle = 0;
}

// The output file is open from OUT OPEN on, though it is created only at the first byte.
int out_is_open(void)
{
    return g_out.file.handle || g_out.name[0];
}

int block_write(void)
{
    return replace_write(&g_out.file, g_out.block, g_out.count);
}

// Tells the user that the file was not saved; the old file of that name is as it was.
void out_failure_box(const char *what, const char *path)
{
    replace_failure_box(what, path, "; nothing was saved.");
}

// Drops the output after a failed write: the scratch file goes, the target stays as it was.
void out_drop(void)
{
    replace_drop(&g_out.file);
    g_out.failed = 1;
    out_failure_box("Unable to write the tape file ", g_out.file.target);
}

// Makes the scratch file beside the target (the file named in the TAPE_PATH folder); a
// target that is a folder or a read-only file is refused.
int out_create(void)
{
    char target[PATH_SIZE];
    g_out.file.target[0] = 0;
    if (!path_join(g_out.name, target, sizeof target) || replace_begin(&g_out.file, target) != REPLACE_OPEN) {
        g_out.failed = 1;
        out_failure_box("Unable to create the tape file ", g_out.file.target[0] ? g_out.file.target : g_out.name);
        return 0;
    }
    media_folder_store(TEXT_TAPE_PATH, g_out.file.target);
    return 1;
}

// Writes the last block, closes the scratch file and moves it over the target; the old file
// is replaced only when all of it was written.  A move that fails keeps the scratch file and
// says where.  Non-zero when the file was saved (or nothing was to be written).
int out_finish(void)
{
    if (g_out.failed)
        return 0;
    if (!g_out.file.handle) {
        if (!g_out.count)
            return 1;  // opened and closed without a byte: no file, as before
        if (!out_create())
            return 0;
    }
    switch (replace_finish(&g_out.file, block_write())) {
    case REPLACE_DONE:
        return 1;
    case REPLACE_NOT_WRITTEN:
        out_failure_box("Unable to write the tape file ", g_out.file.target);
        return 0;
    default:
        replace_kept_box("Unable to replace the tape file ", &g_out.file);
        return 0;
    }
}

// OUT CLOSE and OUT ABANDON: success only when a file was open and is saved whole.
void out_close(void)
{
    if (out_is_open())
        result(out_finish() ? R_OK : R_ZERO);  // BASIC shows "Break" only for this failure
    else
        result(R_FAIL);
    g_out.file.handle = 0;
    g_out.name[0] = 0;
    g_out.count = 0;
    g_out.failed = 0;
}

void in_open(void)
{
    if (g_in.handle)
        return result(R_FAIL);
    roms_off off;
    char path[PATH_SIZE];
    file_handle f = 0;
    if (R.bc.b.h == 0) {
        if (!selector("Read tape file"))
            return result(R_ZERO);
        text_copy(path, sizeof path, argument_line());
        f = file_open_any(path, FILE_MODE_READ);
    } else {
        char name[PATH_SIZE];
        if (!name_from_memory(name, sizeof name))
            return result(R_ZERO);
        static const char *const kExtensions[] = {"", ".BAS", ".BIN"};
        for (const char *extension : kExtensions) {
            char tried[PATH_SIZE];
            if (text_join(tried, sizeof tried, name, extension) && path_join(tried, path, sizeof path))
                f = file_open_any(path, FILE_MODE_READ);
            if (f)
                break;
        }
    }
    if (!f)
        return result(R_ZERO);
    media_folder_store(TEXT_TAPE_PATH, path);
    g_in.handle = f;
    uint32_t done = 0;
    if (!file_read(f, g_in.header, sizeof g_in.header, &done))
        done = 0;
    if (done == sizeof g_in.header && amsdos_header_valid(g_in.header)) {
        g_in.type = g_in.header[18];
        R.bc.w = word_at(g_in.header + 64);
        R.de.w = word_at(g_in.header + 21);
        g_in.count = g_in.position = 0;
    } else {
        // No header: an ASCII file from its first byte, which is already in the block.
        g_in.type = TYPE_ASCII;
        memcpy(g_in.block, g_in.header, done);
        g_in.count = done;
        g_in.position = 0;
    }
    R.af.b.h = g_in.type;
    uint16_t buffer = g_option[OPT_ROM_TYPE] == 0 ? 0xB88C : 0xB1A4;
    for (uint16_t i = 0; i < 64; ++i)
        cpc_poke(static_cast<uint16_t>(buffer + i), g_in.type == TYPE_ASCII ? 0 : g_in.header[i]);
    R.hl.w = buffer;
    result(R_OK);
}

void in_char(void)
{
    if (!g_in.handle) {
        R.af.b.h = 0x0E;
        return result(R_FAIL);
    }
    if (g_in.position >= g_in.count) {
        uint32_t done = 0;
        if (!file_read(g_in.handle, g_in.block, sizeof g_in.block, &done))
            done = 0;
        g_in.count = done;
        g_in.position = 0;
        if (!done) {
            R.af.b.h = 0x0F;
            return result(R_EOF);
        }
    }
    uint8_t byte = g_in.block[g_in.position];
    if (g_in.type & 1)
        byte ^= protection(g_in.position);
    ++g_in.position;
    R.af.b.h = byte;
    result(g_in.type >= TYPE_ASCII && byte == 0x1A ? R_FAIL : R_OK);
}

void in_direct(void)
{
    if (!g_in.handle || g_in.type >= TYPE_ASCII)
        return result(R_FAIL);
    uint16_t length = word_at(g_in.header + 64);
    uint16_t to = R.hl.w;
    uint8_t saved_a = R.af.b.h;
    roms_off off;
    for (uint16_t i = 0; i < length; ++i) {
        in_char();
        if (R.af.b.l != R_OK)
            return;
        cpc_poke(static_cast<uint16_t>(to + i), R.af.b.h);
    }
    R.af.b.h = saved_a;
    R.hl.w = word_at(g_in.header + 26);
    result(R_OK);
}

void step_back(void)
{
    if (g_in.position)
        --g_in.position;
}

void out_open(void)
{
    if (out_is_open())
        return result(R_FAIL);
    char name[PATH_SIZE];
    if (R.bc.b.h == 0) {
        if (!selector("Write tape file", 1) || !text_copy(name, sizeof name, argument_line()))
            return result(R_ZERO);
    } else {
        roms_off off;
        if (!name_from_memory(name, sizeof name))
            return result(R_ZERO);
    }
    text_copy(g_out.name, sizeof g_out.name, name);
    g_out.count = 0;
    g_out.type = 0;
    g_out.failed = 0;
    result(R_OK);
}

void out_char_byte(uint8_t byte)
{
    if (g_out.failed)
        return result(R_FAIL);
    if (!g_out.file.handle) {
        if (!g_out.name[0])
            return result(R_FAIL);
        if (!out_create())
            return result(R_ZERO);
    }
    if (g_out.count == sizeof g_out.block) {
        if (!block_write()) {
            out_drop();
            return result(R_FAIL);
        }
        g_out.count = 0;
    }
    if (g_out.type & 1)
        byte ^= protection(g_out.count);
    g_out.block[g_out.count++] = byte;
    result(R_OK);
}

void out_char(void)
{
    out_char_byte(R.af.b.h);
}

void out_direct(void)
{
    if (g_out.count || !g_out.name[0])
        return result(R_FAIL);
    uint8_t *h = g_out.block;
    memset(h, 0, sizeof g_out.block);
    h[18] = R.af.b.h;
    g_out.type = R.af.b.h;
    h[21] = R.hl.b.l;
    h[22] = R.hl.b.h;
    h[24] = R.de.b.l;
    h[25] = R.de.b.h;
    h[26] = R.bc.b.l;
    h[27] = R.bc.b.h;
    h[64] = R.de.b.l;
    h[65] = R.de.b.h;
    uint32_t sum = 0;
    for (int i = 0; i < 67; ++i)
        sum += h[i];
    for (int i = 0; i < 4; ++i)
        h[67 + i] = static_cast<uint8_t>(sum >> (8 * i));
    g_out.count = sizeof g_out.block;
    roms_off off;
    for (uint16_t i = 0; i < R.de.w; ++i) {
        out_char_byte(cpc_peek(static_cast<uint16_t>(R.hl.w + i)));
        if (R.af.b.l != R_OK)
            return;
    }
    result(R_OK);
}

void catalog(void)
{
    if (!selector("Tape catalog"))
        return result(R_ZERO);
    media_folder_store(TEXT_TAPE_PATH, argument_line());
    result(R_OK);
}

struct entry {
    void (*run)(void);
    uint8_t long_charge;  // opens, closes, direct transfers and the catalog take 960 us more
};
const entry kEntries[13] = {
    {in_open, 1},  {in_close, 1}, {in_close, 1},
    {in_char, 0},  {in_direct, 1},
    {step_back, 0},
    {[] {
         in_char();
         if (R.af.b.l != R_FAIL)
             step_back();
     }, 0},
    {out_open, 1}, {out_close, 1}, {out_close, 1},
    {out_char, 0}, {out_direct, 1},
    {catalog, 1},
};

}  // namespace

int cassette_trap(void)
{
    uint16_t address = static_cast<uint16_t>(R.pc.w - 1);
    if (address == 0xBC65) {
        trap_files_close();
        return 0;
    }
    if (address < 0xBC77 || address > 0xBC9B || (address - 0xBC77) % 3 || option_on(OPT_DIRECT_TAPE))
        return 0;
    const entry &e = kEntries[(address - 0xBC77) / 3];
    int charge = 64 + 3 + (e.long_charge ? 960 : 0);
    g_cycle_budget = static_cast<int16_t>(g_cycle_budget - charge);
    e.run();
    R.pc.w = static_cast<uint16_t>(cpc_peek(R.sp.w) | cpc_peek(static_cast<uint16_t>(R.sp.w + 1)) << 8);
    R.sp.w = static_cast<uint16_t>(R.sp.w + 2);
    return 1;
}

void trap_files_close(void)
{
    uint8_t flags = R.af.b.l;
    in_close();
    out_close();
    R.af.b.l = flags;
}

int trap_input_open(void)
{
    return g_in.handle != 0;
}

int trap_output_open(void)
{
    return out_is_open();
}
