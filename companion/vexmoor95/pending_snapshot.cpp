// Stand-in of the snapshot reader until it exists: loading a snapshot only loads the ROMs.
// ROM loading itself is complete: ROM_PATH followed by ROM_AMSDOS into upper ROM 7 (a missing
// or short file switches ROM_AMSDOS_DISABLE on, so later loads no longer try), then ROM_PATH
// followed by the ROM_TYPEn chosen by ROM_TYPE into the lower ROM and BASIC.  Both skip an
// AMSDOS header.
#include "files.h"
#include "machine.h"
#include "options.h"
#include "text.h"

namespace {

// Reads 128 bytes; keeps reading after them when they are an AMSDOS header (the 16-bit sum of
// the first 67 bytes equals the word at 67), otherwise goes back to the start.
void amsdos_header_skip(file_handle f)
{
    uint8_t header[128];
    uint32_t done = 0;
    if (file_read(f, header, sizeof header, &done) && done == sizeof header) {
        unsigned sum = 0;
        for (int i = 0; i < 67; ++i)
            sum += header[i];
        if ((sum & 0xFFFF) == static_cast<unsigned>(header[67] | header[68] << 8))
            return;
    }
    uint32_t position = 0;
    file_seek(f, 0, 0, &position);
}

file_handle rom_open(const char *name)
{
    char path[PATH_SIZE];
    if (!text_join(path, sizeof path, option_text(TEXT_ROM_PATH), name))
        return 0;
    return file_open_any(path, FILE_MODE_READ);
}

int read_block(file_handle f, uint8_t *to, uint32_t bytes)
{
    uint32_t done = 0;
    return file_read(f, to, bytes, &done) && done == bytes;
}

}  // namespace

int roms_load(void)
{
    if (!g_machine.memory)
        return 0;
    if (!option_on(OPT_ROM_AMSDOS_DISABLE)) {
        g_option[OPT_ROM_AMSDOS_DISABLE] = 1;
        file_handle f = rom_open(option_text(TEXT_ROM_AMSDOS));
        if (f) {
            amsdos_header_skip(f);
            if (read_block(f, g_machine.memory + MEM_DISC_ROM, 0x4000))
                g_option[OPT_ROM_AMSDOS_DISABLE] = 0;
            file_close_any(f);
        }
    }
    int type = g_option[OPT_ROM_TYPE] <= 5 ? g_option[OPT_ROM_TYPE] : 0;
    file_handle f = rom_open(option_text(static_cast<text_id>(TEXT_ROM_TYPE0 + type)));
    if (!f)
        return 0;
    amsdos_header_skip(f);
    int ok = read_block(f, g_machine.memory + MEM_LOWER_ROM, 0x4000) &&
             read_block(f, g_machine.memory + MEM_BASIC, 0x4000);
    file_close_any(f);
    return ok;
}

int snapshot_load(void)
{
    return roms_load();
}
