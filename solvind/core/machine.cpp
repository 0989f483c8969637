// The Solvind32 machine: RAM with its expansion banks and the eight RAM configurations, the
// system and expansion ROMs, the Multiface II, the Z80's port decoders (gate array, CRTC
// registers, upper ROM select, printer port, PPI with the sound-chip bus and the keyboard,
// floppy ports, Multiface paging), the ROM loading through the host's resources, and the
// machine's start, reset and release.  Called by the Z80 (ports), the main loop (start, reset,
// release) and the snapshot reader (reset).
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "solvind.h"
#include "fdc.h"
#include "psg.h"
#include "video.h"

namespace solvind {

// Z80 port writes change shared global records for the gate array, CRTC, PPI and sound chip, and
// port reads answer from them. Address decoding is partial, so one OUT may reach several devices:
// the write handler tests them in turn, while the read handler stops at the first that answers.
// Memory paging is derived state: update_memory_map rebuilds the page pointers from the gate
// array's latches, the bank table and the Multiface flag. emulator_init has to come before
// emulator_reset, which writes through the buffers and bank table made there.
config solvind_config;

// Page p covers the 16 KB from p x 0x4000. Read and write pointers part company where a system or
// expansion ROM is shown: reads come from the ROM, writes still land in the RAM beneath.
uint8_t* read_pages[4];
uint8_t* write_pages[4];
uint8_t* pbRAM;
uint8_t* pbROMlo;
uint8_t* pbROMhi;
uint8_t* pbExpansionROM;
// Null marks an empty slot, for which select_upper_rom falls back to the BASIC half of the system
// ROM. The images in slots 2-15 are owned here and freed by emulator_free.
uint8_t* memmap_ROM[256];
// Holds pointers into pbRAM for the bank in GateArray.ram_bank, so it goes stale when either
// changes without a call to map_ram_banks.
uint8_t* membank_config[8][4];
uint8_t* pbGPBuffer;
uint8_t* pbMF2ROM;
// An untouched copy of the 8 KB ROM. The block that is paged in can be written by the Z80, so each
// reset restores its lower half from here.
uint8_t* pbMF2ROMbackup;
uint32_t dwMF2Flags;
bool mf2_ready;
gate_array_state GateArray;
crtc_state CRTC;
uint8_t monitor_retrace_width;
ppi_state PPI;
psg_regs PSG;
// A pressed key is a 0 bit. The key map uses rows 0-9 only; the other six exist because the line
// number is masked to four bits, and they read 0xFF.
uint8_t keyboard_matrix[16];

namespace {

FILE* printer_stream;

enum { BLOCK = 16 * 1024 };

// Blocks of each RAM configuration for pages 0-3 (4-7 are the current expansion bank's).
const uint8_t kConfigBlocks[8][4] = {
    {0, 1, 2, 3}, {0, 1, 2, 7}, {4, 5, 6, 7}, {0, 3, 2, 7},
    {0, 4, 2, 3}, {0, 5, 2, 3}, {0, 6, 2, 3}, {0, 7, 2, 3},
};

// CRTC registers R0-R13 after reset, by jumpers bit 4 (50 Hz sets).
const uint8_t kCrtcDefaults[2][14] = {
    {0x3F, 0x28, 0x2E, 0x8E, 0x1F, 0x06, 0x19, 0x1B, 0x00, 0x07, 0x00, 0x00, 0x30, 0x00},
    {0x3F, 0x28, 0x2E, 0x8E, 0x26, 0x00, 0x19, 0x1E, 0x00, 0x07, 0x00, 0x00, 0x30, 0x00},
};

const char* const kSystemRomNames[3] = {"cpc464.rom", "cpc664.rom", "cpc6128.rom"};

// Multiface RAM offsets (within its 16 KB block) that receive copies of hardware writes.
enum {
  // The two ink entries and the CRTC data entry are bases to which a pen or register number is
  // added. All offsets lie above the first 8 KB, so the copies never touch the ROM image.
  MF2_PEN = 0x3FCF, MF2_INKS = 0x3F90, MF2_BORDER_INKS = 0x3FD0, MF2_MODE = 0x3FEF,
  MF2_RAM_CONFIG = 0x3FFF, MF2_CRTC_SELECT = 0x3CFF, MF2_CRTC_DATA = 0x3DB0,
  MF2_ROM_SELECT = 0x3AAC, MF2_PPI_CONTROL = 0x37FF,
};

inline void mf2_store(int offset, uint8_t value) {
  if (solvind_config.mf2 && pbMF2ROM) pbMF2ROM[offset] = value;
}

// Keeps the raw value and refreshes the fields derived from it. The array index is not checked
// here: the port handler passes 0-15, the reset 0-13.
void crtc_write_register(int reg, uint8_t value) {
  CRTC.registers[reg] = value;
  switch (reg) {
    case 3: {
      CRTC.hsw = value & 0x0F;
      // A high nibble of 0 stands for 16 lines: 0x8E gives 8, 0x03 gives 16.
      CRTC.vsw = static_cast<uint8_t>((value >> 4) ? (value >> 4) : 16);
      // The subtraction wraps in eight bits, so widths 0 and 1 become 254 and 255 and end at the
      // limit of 4. Width 3 gives 1, width 14 gives 4.
      const uint8_t w = static_cast<uint8_t>(CRTC.hsw - 2);
      monitor_retrace_width = w > 4 ? 4 : w;
      break;
    }
    case 5: CRTC.vt_adjust = value & 0x1F; break;
    case 8: {
      const uint8_t skew = (value >> 4) & 3;
      CRTC.skew = skew == 3 ? 0xFF : skew;
      break;
    }
    case 9: CRTC.max_raster = static_cast<uint8_t>(value << 3); break;
    case 12:
    case 13: {
      // Either register recomputes the whole address from both stored values. R12 bits 4-5 end up
      // as address bits 14-15, and the final shift doubles the character offset into bytes: R12 =
      // 0x30 with R13 = 0 gives 0x6000, then 0xC000.
      const unsigned r12 = CRTC.registers[12];
      CRTC.requested_addr = static_cast<uint16_t>(
          ((((r12 & 0x0F) | ((r12 & 0x30) << 1)) << 8) + CRTC.registers[13]) << 1);
      break;
    }
    default: break;
  }
}

// The choice is remembered even while the upper ROM is switched off (mode_rom bit 3 set). Page 3
// then stays RAM until update_memory_map shows the ROM again.
void select_upper_rom(uint8_t number) {
  GateArray.upper_rom = number;
  pbExpansionROM = memmap_ROM[number] ? memmap_ROM[number] : pbROMhi;
  if (!(GateArray.mode_rom & 0x08)) read_pages[3] = pbExpansionROM;
}

// The top two bits of port C drive the bus: 3 latches the register number from port A, 2 writes
// port A to that register. To set register 7, a program puts 7 on port A, sends 0xC0 to port C,
// then the value on port A and 0x80 to port C. Mode 1, reading, is answered by psg_read.
void sound_bus_action(void) {
  switch (PPI.bus_copy >> 6) {
    case 3: PSG.reg_select = PPI.portA; break;
    case 2:
      if (PSG.reg_select < 16) psg_write_register(PSG.reg_select, PPI.portA);
      break;
    default: break;
  }
}

// The latch takes the whole byte, but each half acts only if the control byte makes it an output:
// bit 0 clear for the keyboard line, bit 3 clear for the bus and tape motor.
void ppi_write_port_c(uint8_t value) {
  PPI.portC = value;
  if (!(PPI.control & 0x01)) solvind_config.keyboard_line = value;
  if (!(PPI.control & 0x08)) {
    // Kept apart from the latch because a new control byte zeroes portC; the bus mode outlives
    // that.
    PPI.bus_copy = value;
    solvind_config.tape_motor = value & 0x10;
    sound_bus_action();
  }
}

void gate_array_write(uint8_t value) {
  switch (value >> 6) {
    case 0:
      // Pen 16 is the border, whatever the low four bits say.
      GateArray.pen = (value & 0x10) ? 16 : (value & 0x0F);
      mf2_store(MF2_PEN, value);
      break;
    case 1: {
      GateArray.ink[GateArray.pen] = value & 0x1F;
      video_set_pen_colour(GateArray.pen);
      if (solvind_config.mf2 && pbMF2ROM) {
        // Uses the pen byte saved in Multiface RAM rather than GateArray.pen. With pen 3 selected,
        // ink byte 0x4B goes to 0x3F90 + 3 = 0x3F93.
        const uint8_t stored = pbMF2ROM[MF2_PEN];
        pbMF2ROM[((stored & 0x10) ? MF2_BORDER_INKS : MF2_INKS) + (stored & 0x0F)] = value;
      }
      break;
    }
    case 2:
      GateArray.mode_rom = value;
      video_set_mode_function(value & 3);
      update_memory_map();
      if (value & 0x10) {
        GateArray.int_counter = 0;
        z80.int_pending = 0;
      }
      mf2_store(MF2_MODE, value);
      break;
    default:
      GateArray.ram_config = value;
      update_memory_map();
      mf2_store(MF2_RAM_CONFIG, value);
      break;
  }
}

// Gives 0xFF unless the bus is in read mode and the selected register exists.
uint8_t psg_read(void) {
  if ((PPI.bus_copy >> 6) != 1 || PSG.reg_select >= 16) return 0xFF;
  const uint8_t r7 = PSG.registers[7];
  switch (PSG.reg_select) {
    case 14: {
      const uint8_t row = keyboard_matrix[solvind_config.keyboard_line & 0x0F];
      // With register 7 bit 6 set, the port is an output and its own latch pulls lines low too:
      // row 0x7F and latch 0xF0 read as 0x70.
      return (r7 & 0x40) ? static_cast<uint8_t>(row & PSG.registers[14]) : row;
    }
    case 15: return (r7 & 0x80) ? PSG.registers[15] : 0xFF;
    default: return PSG.registers[PSG.reg_select];
  }
}

}  // namespace

// ---- memory map ------------------------------------------------------------------------------

void map_ram_banks(void) {
  // Blocks 4-7 of a bank that the RAM does not hold are the base blocks, so every page always
  // points at a whole block inside the buffer.
  const int bank = GateArray.ram_bank;
  // Bank b ends at (b + 2) x 64 KB, counting the base 64 KB: with 128 KB, bank 0 just fits and
  // bank 1 would need 192.
  const bool present = (bank + 2) * 64 <= solvind_config.ram_size;
  uint8_t* blocks[8];
  for (int n = 0; n < 4; ++n) {
    blocks[n] = pbRAM + n * BLOCK;
    blocks[4 + n] = present ? pbRAM + (bank + 1) * 0x10000 + n * BLOCK : blocks[n];
  }
  for (int c = 0; c < 8; ++c)
    for (int p = 0; p < 4; ++p) membank_config[c][p] = blocks[kConfigBlocks[c][p]];
}

// Lays RAM over all four pages first and then puts the ROMs or the Multiface on top, so the order
// of these steps matters.
void update_memory_map(void) {
  int bank;
  if (solvind_config.ram_size <= 64) {
    GateArray.ram_config = 0;
    bank = 0;
  } else {
    bank = (GateArray.ram_config >> 3) & 7;
    // A bank beyond the RAM selects bank 0 instead: on 128 KB, 0xCF maps just as 0xC7 does.
    if ((bank + 2) * 64 > solvind_config.ram_size) bank = 0;
  }
  // The table is rebuilt only on a change of bank. Code that sets ram_bank itself must therefore
  // call map_ram_banks, as the start and the reset do.
  if (bank != GateArray.ram_bank) {
    GateArray.ram_bank = static_cast<uint8_t>(bank);
    map_ram_banks();
  }
  uint8_t* const* pages = membank_config[GateArray.ram_config & 7];
  for (int p = 0; p < 4; ++p) read_pages[p] = write_pages[p] = pages[p];
  // A clear bit 2 shows the lower ROM. The Multiface takes its place for writes as well as reads,
  // since its upper 8 KB is RAM.
  if (!(GateArray.mode_rom & 0x04)) {
    if ((dwMF2Flags & 1) && pbMF2ROM) read_pages[0] = write_pages[0] = pbMF2ROM;
    else read_pages[0] = pbROMlo;
  }
  if (!(GateArray.mode_rom & 0x08)) read_pages[3] = pbExpansionROM;
}

// ---- ports -------------------------------------------------------------------------------------

void z80_out_handler(uint16_t port, uint8_t value) {
  const uint8_t high = static_cast<uint8_t>(port >> 8), low = static_cast<uint8_t>(port);
  if ((port & 0xC000) == 0x4000) gate_array_write(value);
  if (!(port & 0x4000)) {
    switch ((port >> 8) & 3) {
      case 0:
        CRTC.reg_select = value;
        mf2_store(MF2_CRTC_SELECT, value);
        break;
      case 1:
        if (CRTC.reg_select < 16) crtc_write_register(CRTC.reg_select, value);
        // The index comes from the select byte saved in Multiface RAM, cut to four bits: register
        // 7 lands at 0x3DB7.
        if (solvind_config.mf2 && pbMF2ROM) pbMF2ROM[MF2_CRTC_DATA + (pbMF2ROM[MF2_CRTC_SELECT] & 0x0F)] = value;
        break;
      default: break;
    }
  }
  if (!(port & 0x2000)) {
    select_upper_rom(value);
    mf2_store(MF2_ROM_SELECT, value);
  }
  if (!(port & 0x1000)) {
    solvind_config.printer_data = value ^ 0x80;
    // Bit 7 marks a byte to be captured, and only the low seven bits reach the file. 'H' + 0x80
    // writes H; a plain 'i' writes nothing.
    if (printer_stream && (value & 0x80)) std::fputc(value & 0x7F, printer_stream);
  }
  if (!(port & 0x0800)) {
    switch ((port >> 8) & 3) {
      case 0:
        PPI.portA = value;
        if (!(PPI.control & 0x10)) sound_bus_action();
        break;
      case 1: PPI.portB = value; break;
      case 2: ppi_write_port_c(value); break;
      default:
        if (value & 0x80) {
          PPI.control = value;
          PPI.portA = PPI.portB = PPI.portC = 0;
        } else {
          // With bit 7 clear, the byte changes one bit of port C: bits 1-3 give its number, bit 0
          // its new value. 0x09 sets bit 4, which starts the tape motor.
          const uint8_t bit = static_cast<uint8_t>(1 << ((value >> 1) & 7));
          ppi_write_port_c(static_cast<uint8_t>((value & 1) ? (PPI.portC | bit) : (PPI.portC & ~bit)));
        }
        mf2_store(MF2_PPI_CONTROL, value);
        break;
    }
  }
  if (high == 0xFA && low < 0x80) fdc_set_motor(value & 1);
  if (high == 0xFB && low < 0x80) fdc_write_data(value);
  // Unlike the other devices, the Multiface needs the full 16-bit address. 0xFEE8 pages it in and
  // 0xFEEA pages it out.
  if (solvind_config.mf2 && (port == 0xFEE8 || port == 0xFEEA)) {
    if (port == 0xFEE8) dwMF2Flags |= 1;
    else dwMF2Flags &= ~1u;
    update_memory_map();
  }
}

uint8_t z80_in_handler(uint16_t port) {
  if (!(port & 0x4000)) {
    if (((port >> 8) & 3) == 3)
      return (CRTC.reg_select >= 12 && CRTC.reg_select <= 17) ? CRTC.registers[CRTC.reg_select] : 0;
    return 0xFF;
  }
  if (!(port & 0x0800)) {
    switch ((port >> 8) & 3) {
      case 0:
        if (PPI.control & 0x10) return psg_read();
        return PPI.portA;
      case 1:
        // As an input, port B gathers the tape level in bit 7, a missing printer in bit 6, the
        // jumpers in bits 1-4 and the vertical sync in bit 0.
        if (PPI.control & 0x02)
          return static_cast<uint8_t>((tape_level() ? 0x80 : 0) | (solvind_config.printer ? 0 : 0x40) |
                                      (solvind_config.jumpers & 0x1E) | (crtc_vsync_flag() ? 1 : 0));
        return PPI.portB;
      case 2: {
        if (!(PPI.control & 0x08)) return PPI.portC;
        uint8_t upper = PPI.portC & 0xC0;
        // An upper half set to input reads the bus bits 11 back as 10. A latch of 0xC3 with both
        // halves input and the motor off gives 0x80 + 0x20 + 0x03 = 0xA3.
        if (upper == 0xC0) upper = 0x80;
        upper = static_cast<uint8_t>(upper | 0x20 | (solvind_config.tape_motor ? 0x10 : 0));
        const uint8_t lower = (PPI.control & 0x01) ? (PPI.portC & 0x0F) : 0x0F;
        return static_cast<uint8_t>(upper | lower);
      }
      default: return 0xFF;
    }
  }
  if (!(port & 0x0400) && (port >> 8) == 0xFB && (port & 0xFF) < 0x80)
    return (port & 1) ? fdc_read_data() : fdc_read_status();
  return 0xFF;
}

// ---- resources and ROMs ------------------------------------------------------------------------

int load_resource_file(const char* name, uint8_t* buffer, size_t n) {
  // The text inside angle brackets, else the whole text; only its file name counts.
  const char* start = std::strchr(name, '<');
  const char* end;
  if (start) {
    ++start;
    end = std::strchr(start, '>');
    if (!end) end = start + std::strlen(start);
  } else {
    start = name;
    end = name + std::strlen(name);
  }
  for (const char* p = start; p < end; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') start = p + 1;
  // The last dot parts name from type, so "<protext.rom>" asks the host for PROTEXT of type ROM. A
  // name without a dot, or with nothing before or after it, fails.
  const char* dot = nullptr;
  for (const char* p = start; p < end; ++p)
    if (*p == '.') dot = p;
  if (!dot || dot == start) return 0;
  char res_name[TEXT_SIZE], res_type[TEXT_SIZE];
  const size_t name_len = static_cast<size_t>(dot - start), type_len = static_cast<size_t>(end - dot - 1);
  if (name_len >= sizeof res_name || type_len >= sizeof res_type || type_len == 0) return 0;
  // The cast keeps characters above 127 from reaching toupper as negative values, which it does
  // not accept.
  for (size_t k = 0; k < name_len; ++k) res_name[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(start[k])));
  res_name[name_len] = 0;
  for (size_t k = 0; k < type_len; ++k) res_type[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(dot[1 + k])));
  res_type[type_len] = 0;
  size_t size = 0;
  const uint8_t* bytes = host_find_resource(res_name, res_type, &size);
  // A resource shorter than the caller's buffer is refused rather than read past its end.
  if (!bytes || size < n) return 0;
  std::memcpy(buffer, bytes, n);
  return 1;
}

// A model outside 0-2 is taken as 2. One 32 KB read fills both the OS and BASIC halves, and the
// layout is patched afterwards because the read would overwrite it.
int load_system_rom(void) {
  const int model = solvind_config.model >= 0 && solvind_config.model <= 2 ? solvind_config.model : 2;
  char path[TEXT_SIZE * 2];
  std::snprintf(path, sizeof path, "%s/%s", solvind_config.rom_path, kSystemRomNames[model]);
  if (!load_resource_file(path, pbROMlo, 2 * BLOCK)) return ERR_SYSTEM_ROM;
  apply_keyboard_layout(pbROMlo, model, solvind_config.kbd_layout);
  return 0;
}

namespace {

// Reads one expansion ROM file into a cleared 16 KB image: 1 when taken, 0 when the file is no
// CPC ROM, -1 when it does not open.
int read_rom_file(const char* path, uint8_t* image) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  size_t got = std::fread(image, 1, 128, f);
  // The second read lands on top of the first 128 bytes, which drops the header and puts the ROM's
  // type byte at offset 0.
  if (got == 128 && image[0] != 1 && image[0] != 2) got = std::fread(image, 1, 128, f);  // a file header
  int taken = 0;
  if (got == 128 && (image[0] == 1 || image[0] == 2)) {
    (void)std::fread(image + 128, 1, BLOCK - 128, f);
    taken = 1;
  }
  std::fclose(f);
  return taken;
}

// A name in angle brackets is looked up as a resource only. Other names are tried as files, and as
// resources only if the file does not open. A ROM that fails leaves its slot empty without
// stopping the start; only lack of memory does.
int load_expansion_roms(void) {
  for (int slot = 2; slot < 16; ++slot) {
    char* name = solvind_config.rom_file[slot];
    if (!name[0]) continue;
    uint8_t* image = static_cast<uint8_t*>(std::calloc(1, BLOCK));
    if (!image) return ERR_MEMORY;
    bool ok = false;
    if (name[0] == '<') {
      ok = load_resource_file(name, image, BLOCK);
      if (!ok) std::fprintf(stderr, "ERROR: The %s file is missing - clearing ROM slot %d.\n", name, slot);
    } else {
      char path[TEXT_SIZE * 2];
      std::snprintf(path, sizeof path, "%s/%s", solvind_config.rom_path, name);
      const int r = read_rom_file(path, image);
      if (r == 1) {
        ok = true;
      } else if (r == 0) {
        std::memset(image, 0, BLOCK);
        std::fprintf(stderr, "ERROR: %s is not a CPC ROM file - clearing ROM slot %d.\n", name, slot);
      } else {
        ok = load_resource_file(name, image, BLOCK);
        if (!ok) std::fprintf(stderr, "ERROR: The %s file is missing - clearing ROM slot %d.\n", name, slot);
      }
    }
    if (ok) {
      // Ownership of the image passes to the slot table.
      memmap_ROM[slot] = image;
    } else {
      std::free(image);
      name[0] = 0;
    }
  }
  return 0;
}

// The file is read into the backup only; emulator_reset copies it into the paged block. A bad file
// turns the Multiface off in the configuration and still returns 0, so the machine starts without
// it.
int load_multiface(void) {
  if (!solvind_config.mf2 || mf2_ready) return 0;
  pbMF2ROM = static_cast<uint8_t*>(std::calloc(1, BLOCK));
  pbMF2ROMbackup = static_cast<uint8_t*>(std::calloc(1, 8192));
  if (!pbMF2ROM || !pbMF2ROMbackup) {
    std::free(pbMF2ROM);
    std::free(pbMF2ROMbackup);
    pbMF2ROM = pbMF2ROMbackup = nullptr;
    return ERR_MEMORY;
  }
  char path[TEXT_SIZE * 2];
  std::snprintf(path, sizeof path, "%s/%s", solvind_config.rom_path, solvind_config.rom_mf2);
  bool ok = false;
  if (solvind_config.rom_mf2[0]) {
    if (FILE* f = std::fopen(path, "rb")) {
      ok = std::fread(pbMF2ROMbackup, 1, 8192, f) == 8192 &&
           std::memcmp(pbMF2ROMbackup + 0x0D32, "MULTIFACE 2", 11) == 0;
      std::fclose(f);
    }
  }
  if (!ok) {
    std::fprintf(stderr, "ERROR: The file selected as the MF2 ROM is either corrupt or invalid.\n");
    std::free(pbMF2ROM);
    std::free(pbMF2ROMbackup);
    pbMF2ROM = pbMF2ROMbackup = nullptr;
    solvind_config.rom_mf2[0] = 0;
    solvind_config.mf2 = 0;
    return 0;
  }
  mf2_ready = true;
  return 0;
}

}  // namespace

// ---- start, reset, release ---------------------------------------------------------------------

int emulator_init(void) {
  if (solvind_config.ram_size < 64) solvind_config.ram_size = 64;  // the machine needs its base RAM
  pbGPBuffer = static_cast<uint8_t*>(std::malloc(GP_BUFFER_SIZE));
  pbRAM = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(solvind_config.ram_size), 1024));
  pbROMlo = static_cast<uint8_t*>(std::calloc(1, 2 * BLOCK));
  if (!pbGPBuffer || !pbRAM || !pbROMlo) return ERR_MEMORY;
  // Points into the system ROM buffer, so it is never freed on its own.
  pbROMhi = pbExpansionROM = pbROMlo + BLOCK;
  for (uint8_t*& rom : memmap_ROM) rom = nullptr;
  // map_ram_banks reads the bank number, so it is set first.
  GateArray.ram_bank = 0;
  map_ram_banks();
  if (const int r = load_system_rom()) return r;
  if (const int r = load_expansion_roms()) return r;
  if (const int r = load_multiface()) return r;
  emulator_reset(0);
  return 0;
}

void emulator_reset(int) {
  std::memset(&z80, 0, sizeof z80);
  z80.ix.w = z80.iy.w = 0xFFFF;
  z80.af.w = 0x0040;
  solvind_config.slice_cycles = 80000;
  std::memset(keyboard_matrix, 0xFF, sizeof keyboard_matrix);
  solvind_config.tape_motor = 0;
  solvind_config.tape_play_button = 0;
  solvind_config.printer_data = 0xFF;
  std::memset(&CRTC, 0, sizeof CRTC);
  const uint8_t* defaults = kCrtcDefaults[(solvind_config.jumpers >> 4) & 1];
  // Goes through the register writer so that sync widths, raster limit and screen address follow
  // the defaults.
  for (int reg = 0; reg < 14; ++reg) crtc_write_register(reg, defaults[reg]);
  crtc_reset();
  video_set_offsets(1);
  std::memset(&GateArray, 0, sizeof GateArray);
  for (int pen = 0; pen < 17; ++pen) video_set_pen_colour(pen);
  video_set_mode_function(1);
  video_activate_requested_mode();
  // Clearing the gate array put the bank number back to 0, so the table has to be rebuilt before
  // pages are taken from it below.
  map_ram_banks();
  std::memset(&PPI, 0, sizeof PPI);
  psg_reset_mixer();
  fdc_reset();
  std::memset(pbRAM, 0, static_cast<size_t>(solvind_config.ram_size) * 1024);
  if (pbMF2ROM) std::memset(pbMF2ROM + 8192, 0, 8192);
  pbExpansionROM = memmap_ROM[0] ? memmap_ROM[0] : pbROMhi;
  // Sets by hand what a zero mode_rom means: configuration 0 with both ROMs shown for reading and
  // RAM beneath for writing.
  for (int p = 0; p < 4; ++p) read_pages[p] = write_pages[p] = membank_config[0][p];
  read_pages[0] = pbROMlo;
  read_pages[3] = pbROMhi;
  dwMF2Flags = 0;
  if (pbMF2ROM && pbMF2ROMbackup) std::memcpy(pbMF2ROM, pbMF2ROMbackup, 8192);
}

void emulator_free(void) {
  std::free(pbMF2ROMbackup);
  std::free(pbMF2ROM);
  pbMF2ROMbackup = pbMF2ROM = nullptr;
  mf2_ready = false;
  // The same slots that load_expansion_roms fills. Pointers are nulled after freeing, so a second
  // call does nothing.
  for (int slot = 2; slot < 16; ++slot) {
    std::free(memmap_ROM[slot]);
    memmap_ROM[slot] = nullptr;
  }
  std::free(pbROMlo);
  std::free(pbRAM);
  std::free(pbGPBuffer);
  pbROMlo = pbROMhi = pbExpansionROM = pbRAM = pbGPBuffer = nullptr;
}

void machine_clear(void) {
  emulator_free();
  printer_close();
  // These tables still point into the buffers just freed.
  for (auto& row : membank_config)
    for (uint8_t*& p : row) p = nullptr;
  for (int p = 0; p < 4; ++p) read_pages[p] = write_pages[p] = nullptr;
  for (uint8_t*& rom : memmap_ROM) rom = nullptr;
  dwMF2Flags = 0;
  std::memset(&GateArray, 0, sizeof GateArray);
  std::memset(&CRTC, 0, sizeof CRTC);
  std::memset(&PPI, 0, sizeof PPI);
  std::memset(&PSG, 0, sizeof PSG);
  std::memset(keyboard_matrix, 0xFF, sizeof keyboard_matrix);
  monitor_retrace_width = 0;
  video_clear();
  psg_clear();
  fdc_clear();
}

// ---- printer -----------------------------------------------------------------------------------

int printer_open(void) {
  // A stream that is already open is kept, so a repeated call does not truncate the capture file.
  if (!printer_stream) printer_stream = std::fopen(solvind_config.printer_file, "wb");
  return printer_stream ? 1 : 0;
}

void printer_close(void) {
  if (printer_stream) std::fclose(printer_stream);
  printer_stream = nullptr;
}

}  // namespace solvind
