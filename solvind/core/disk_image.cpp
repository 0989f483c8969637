// Solvind32's readers of disk images (standard "MV - CPC" and "EXTENDED" DSK) into the drive
// records of the floppy controller (a read-only file gives a write-protected disc), the
// write-back of a changed disc into its file when it is ejected (through the host, which
// replaces the file whole; a disc that does not reach its file goes to the host's hook), and
// the reader of snapshots ("MV - SNA" versions 1 to 3) into the machine.  Every
// length and index from a file is checked; a failed read leaves the drive empty or the machine
// reset.  Called by emulator_main, emulator_shutdown and the drivers.
#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "fdc.h"
#include "media.h"
#include "psg.h"
#include "solvind.h"
#include "video.h"

namespace solvind {

namespace {

constexpr int MAX_SIZE_CODE = 8;

disk_drive& drive_of(int drive) { return drive ? driveB : driveA; }

// Reads one track: its header, the sector records (laid out only inside the track buffer) and
// the data.  extended: the sector sizes come from the header's 16-bit lengths.
int read_track(FILE* f, disk_track* t, int track_bytes, bool extended) {
  uint8_t header[256];
  if (std::fread(header, 1, 256, f) != 256 || std::memcmp(header, "Track-Info", 10) != 0) return ERR_DSK_FORMAT;
  const int sectors = header[0x15];
  if (sectors >= 30) return ERR_DSK_SECTORS;
  if (track_bytes <= 0) return ERR_DSK_FORMAT;
  t->data = static_cast<uint8_t*>(std::calloc(1, static_cast<size_t>(track_bytes)));
  if (!t->data) return ERR_MEMORY;
  t->size = track_bytes;
  int offset = 0;
  for (int n = 0; n < sectors; ++n) {
    const uint8_t* info = header + 0x18 + 8 * n;
    disk_sector& s = t->sector[n];
    std::memcpy(s.chrn, info, 4);
    s.st1 = info[4];
    s.st2 = info[5];
    const int code = header[0x14] > MAX_SIZE_CODE ? MAX_SIZE_CODE : header[0x14];
    s.size = extended ? (info[6] | info[7] << 8) : (128 << code);
    if (s.size > track_bytes - offset) return ERR_DSK_FORMAT;  // sectors past the track buffer
    s.data = t->data + offset;
    offset += s.size;
  }
  t->sectors = sectors;
  if (std::fread(t->data, 1, static_cast<size_t>(track_bytes), f) != static_cast<size_t>(track_bytes)) return ERR_DSK_FORMAT;
  return 0;
}

int read_image(FILE* f, disk_drive& d) {
  uint8_t header[256];
  if (std::fread(header, 1, 256, f) != 256) return ERR_DSK_FORMAT;
  const bool standard = std::memcmp(header, "MV - CPC", 8) == 0;
  const bool extended = std::memcmp(header, "EXTENDED", 8) == 0;
  if (!standard && !extended) return ERR_DSK_FORMAT;
  int tracks = header[0x30];
  const int stored_tracks = tracks;
  if (tracks > MAX_TRACKS) tracks = MAX_TRACKS;
  const int sides = extended ? (header[0x31] & 3) : header[0x31];
  if (sides > 2) return ERR_DSK_SIDES;
  if (sides == 0) return ERR_DSK_FORMAT;
  const int standard_size = (header[0x32] | header[0x33] << 8) - 256;
  if (standard && standard_size < 256) return ERR_DSK_FORMAT;
  d.tracks = tracks;
  d.sides = sides - 1;
  for (int track = 0; track < tracks; ++track) {
    for (int side = 0; side < sides; ++side) {
      int bytes;
      if (extended) {
        const int index = track * sides + side;
        if (0x34 + index >= 256) return ERR_DSK_FORMAT;
        const int units = header[0x34 + index];
        if (!units) continue;  // unformatted
        bytes = units * 256 - 256;
        if (bytes <= 0) return ERR_DSK_FORMAT;
      } else {
        bytes = standard_size;
      }
      if (const int r = read_track(f, &d.track[track][side], bytes, extended)) return r;
    }
  }
  (void)stored_tracks;
  d.extended = extended;
  return 0;
}

// ---- writing back ----------------------------------------------------------------------------

void put16(uint8_t* at, int v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

// The size code of a sector size (128 shl code), or -1 when the size is none of them.
int size_code(int size) {
  for (int code = 0; code <= MAX_SIZE_CODE; ++code)
    if (size == 128 << code) return code;
  return -1;
}

// The size of every track block of a standard image holding the disc (Track-Info included),
// or 0 when the disc needs the extended layout: a track whose sectors differ in size or are of
// no size code, or a block past the 16-bit size field.
int standard_track_size(const disk_drive& d) {
  int size = 256 + 256;
  for (int track = 0; track < d.tracks; ++track)
    for (int side = 0; side <= d.sides; ++side) {
      const disk_track& t = d.track[track][side];
      int bytes = 0;
      for (int n = 0; n < t.sectors; ++n) {
        if (t.sector[n].size != t.sector[0].size || size_code(t.sector[n].size) < 0) return 0;
        bytes += t.sector[n].size;
      }
      if (t.sectors && 256 + bytes > size) size = 256 + bytes;
    }
  return size <= 0xFFFF ? size : 0;
}

// One track block at `out`: the Track-Info (with the sector list) and the sectors' data in
// list order; the rest of the block stays zero, as the buffer was.  The extended layout also
// stores each sector's length in its list entry.
void put_track(uint8_t* out, const disk_track& t, int track, int side, bool extended) {
  std::memcpy(out, "Track-Info\r\n", 12);
  out[0x10] = static_cast<uint8_t>(track);
  out[0x11] = static_cast<uint8_t>(side);
  const int code = t.sectors ? size_code(t.sector[0].size) : 2;
  out[0x14] = static_cast<uint8_t>(code < 0 ? 2 : code);
  out[0x15] = static_cast<uint8_t>(t.sectors);
  out[0x16] = 0x4E;
  out[0x17] = 0xE5;
  uint8_t* data = out + 256;
  for (int n = 0; n < t.sectors; ++n) {
    uint8_t* info = out + 0x18 + 8 * n;
    std::memcpy(info, t.sector[n].chrn, 4);
    info[4] = t.sector[n].st1;
    info[5] = t.sector[n].st2;
    if (extended) put16(info + 6, t.sector[n].size);
    std::memcpy(data, t.sector[n].data, static_cast<size_t>(t.sector[n].size));
    data += t.sector[n].size;
  }
}

// Writes the disc in the layout it was read in (standard, unless it no longer fits one, then
// extended) into `path` through the host, which writes a fresh file beside it and replaces it
// whole: the old image stays as it was unless the new one is complete.  0, or ERR_FILE_OPEN
// (ERR_DSK_FORMAT for a track too large for the layout, ERR_MEMORY) with the reason.
int save_disk_image(const disk_drive& d, const char* path, char* reason, size_t reason_size) {
  const int standard = d.extended ? 0 : standard_track_size(d);
  const int sides = d.sides + 1;
  int blocks[MAX_TRACKS][2] = {};
  size_t total = 256;
  for (int track = 0; track < d.tracks; ++track)
    for (int side = 0; side < sides; ++side) {
      const disk_track& t = d.track[track][side];
      int bytes = 256;
      for (int n = 0; n < t.sectors; ++n) bytes += t.sector[n].size;
      bytes = (bytes + 255) & ~255;
      if (!standard && bytes > 0xFF00) {
        std::snprintf(reason, reason_size, "A track of the disc is too large for a disc image.");
        return ERR_DSK_FORMAT;
      }
      blocks[track][side] = standard ? standard : (t.sectors ? bytes : 0);
      total += static_cast<size_t>(blocks[track][side]);
    }
  uint8_t* image = static_cast<uint8_t*>(std::calloc(1, total));
  if (!image) {
    std::snprintf(reason, reason_size, "There is not enough memory.");
    return ERR_MEMORY;
  }
  std::memcpy(image, standard ? "MV - CPCEMU Disk-File\r\nDisk-Info\r\n" : "EXTENDED CPC DSK File\r\nDisk-Info\r\n", 34);
  std::memcpy(image + 0x22, "Solvind32", 9);
  image[0x30] = static_cast<uint8_t>(d.tracks);
  image[0x31] = static_cast<uint8_t>(sides);
  if (standard) put16(image + 0x32, standard);
  size_t at = 256;
  for (int track = 0; track < d.tracks; ++track)
    for (int side = 0; side < sides; ++side) {
      if (!standard) image[0x34 + track * sides + side] = static_cast<uint8_t>(blocks[track][side] >> 8);
      if (!blocks[track][side]) continue;
      put_track(image + at, d.track[track][side], track, side, !standard);
      at += static_cast<size_t>(blocks[track][side]);
    }
  const bool ok = host_write_file(path, image, total, reason, reason_size);
  std::free(image);
  return ok ? 0 : ERR_FILE_OPEN;
}

// Whether two stamps of a file differ (the identities only where the host told both); a file
// that is gone has no stamp and is written again, which loses nothing.
bool changed_since(const host_stamp& then, const host_stamp& now) {
  return then.size != now.size || then.written != now.written ||
         (then.identity && now.identity && then.identity != now.identity);
}

// zlib's crc32 of an open file from its start to its end; false when a read fails.
bool sum_of(FILE* f, uint32_t* sum) {
  if (std::fseek(f, 0, SEEK_SET) != 0) return false;
  uLong crc = crc32(0L, Z_NULL, 0);
  uint8_t block[16384];
  size_t n;
  do {
    n = std::fread(block, 1, sizeof block, f);
    crc = crc32(crc, block, static_cast<uInt>(n));
  } while (n == sizeof block);
  *sum = static_cast<uint32_t>(crc);
  return std::feof(f) != 0;
}

// Whether another program changed the disc's file since it was read: its stamp differs, or
// (the same size and write time: a rewrite within one step of the file system's clock) its
// bytes no longer sum to those read.  A file that is gone or cannot be read loses nothing.
bool file_changed(const disk_drive& d) {
  host_stamp now;
  if (!d.stamped || !host_file_stamp(d.file, &now)) return false;
  if (changed_since(d.stamp, now)) return true;
  if (!d.summed) return false;
  FILE* f = std::fopen(d.file, "rb");
  if (!f) return false;
  uint32_t sum = 0;
  const bool read = sum_of(f, &sum);
  std::fclose(f);
  return read && sum != d.sum;
}

}  // namespace

disc_unsaved_fn disc_unsaved_hook;

int save_disk_image_as(int drive, const char* path, char* reason, size_t reason_size) {
  const disk_drive& d = drive_of(drive);
  reason[0] = 0;
  if (!d.tracks) {
    std::snprintf(reason, reason_size, "The drive holds no disc.");
    return ERR_FILE_OPEN;
  }
  return save_disk_image(d, path, reason, reason_size);
}

// A disc that was written or formatted goes back into its file before it leaves the drive; a
// disc read from a zip member stays unsaved (the archive is not rewritten), and so does one
// whose file another program changed since it was read (its size, write time or identity
// differ from the stamp taken at load, or its bytes from those read): that program's bytes
// are not overwritten unasked.
// Each case that keeps the changes from the file goes to the host's hook (which tells the user
// and may save the disc elsewhere, or over its file, while it is still in the drive), or
// without one to the standard error stream.  A write-protected disc is never changed, so never
// written.
void eject_disk_image(int drive) {
  disk_drive& d = drive_of(drive);
  if (d.tracks && d.changed && !d.read_only) {
    char reason[512] = "";
    int why = 0;
    if (d.zipped) why = DISC_FROM_ZIP;
    else if (file_changed(d)) why = DISC_FILE_CHANGED;
    else if (save_disk_image(d, d.file, reason, sizeof reason)) why = DISC_NOT_WRITTEN;
    if (why && disc_unsaved_hook) {
      disc_unsaved_hook(drive, d.file, why, reason);
    } else if (why) {
      const char name = drive ? 'B' : 'A';
      if (why == DISC_FROM_ZIP)
        std::fprintf(stderr, "The disc in drive %c: comes from the zip archive %s and is not written back; its changes are lost.\n", name, d.file);
      else if (why == DISC_FILE_CHANGED)
        std::fprintf(stderr, "The disc in drive %c: is not written back to %s, which another program changed since it was loaded; its changes are lost.\n", name, d.file);
      else
        std::fprintf(stderr, "The disc in drive %c: could not be written back to %s (%s); its changes are lost.\n", name, d.file, reason);
    }
  }
  const int current = d.current_track;
  for (auto& cyl : d.track)
    for (disk_track& t : cyl) std::free(t.data);
  std::memset(&d, 0, sizeof d);
  d.current_track = current;
}

int load_disk_image(const char* path, int drive) {
  eject_disk_image(drive);
  if (std::strlen(path) >= sizeof drive_of(drive).file) return ERR_FILE_OPEN;
  FILE* f = std::fopen(path, "rb");
  if (!f) return ERR_FILE_OPEN;
  disk_drive& d = drive_of(drive);
  // Taken before the bytes are read: a change while they are read shows at write-back.
  host_stamp stamp;
  const bool stamped = host_file_stamp(path, &stamp);
  const int r = read_image(f, d);
  // The bytes as read, summed through the same open file.
  uint32_t sum = 0;
  const bool summed = !r && stamped && sum_of(f, &sum);
  std::fclose(f);
  if (r) {
    d.changed = 0;
    eject_disk_image(drive);
    return r;
  }
  std::snprintf(d.file, sizeof d.file, "%s", path);
  d.read_only = host_file_read_only(path) ? 1 : 0;
  d.stamped = stamped ? 1 : 0;
  if (stamped) d.stamp = stamp;
  d.summed = summed ? 1 : 0;
  d.sum = sum;
  return 0;
}

void mark_disk_zipped(int drive, const char* archive) {
  disk_drive& d = drive_of(drive);
  d.zipped = 1;
  std::snprintf(d.file, sizeof d.file, "%s", archive);
}

// ---- snapshots -------------------------------------------------------------------------------

int load_snapshot(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return ERR_FILE_OPEN;
  uint8_t h[256];
  if (std::fread(h, 1, 256, f) != 256 || std::memcmp(h, "MV - SNA", 8) != 0) {
    std::fclose(f);
    return ERR_SNA_SIGNATURE;
  }
  const int kb = (h[0x6B] | h[0x6C] << 8) & ~0x3F;
  if (kb == 0) {
    std::fclose(f);
    return ERR_SNA_NO_MEMORY;
  }
  if (kb > solvind_config.ram_size) {
    // The larger RAM is had before the old one goes.
    uint8_t* bigger = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(kb), 1024));
    if (!bigger) {
      std::fclose(f);
      return ERR_MEMORY;
    }
    std::free(pbRAM);
    pbRAM = bigger;
    solvind_config.ram_size = kb;
  }
  emulator_reset(0);
  if (std::fread(pbRAM, 1024, static_cast<size_t>(kb), f) != static_cast<size_t>(kb)) {
    std::fclose(f);
    emulator_reset(0);
    return ERR_SNA_SIGNATURE;
  }
  std::fclose(f);
  auto word = [&h](int at) { return static_cast<uint16_t>(h[at] | h[at + 1] << 8); };
  z80.af.w = word(0x11), z80.bc.w = word(0x13), z80.de.w = word(0x15), z80.hl.w = word(0x17);
  z80.r = h[0x19] & 0x7F, z80.r7 = h[0x19] & 0x80, z80.i = h[0x1A];
  z80.iff1 = h[0x1B] ? 1 : 0, z80.iff2 = h[0x1C] ? 1 : 0;
  z80.ix.w = word(0x1D), z80.iy.w = word(0x1F), z80.sp.w = word(0x21), z80.pc.w = word(0x23);
  z80.im = h[0x25] > 2 ? 0 : h[0x25];
  z80.af2.w = word(0x26), z80.bc2.w = word(0x28), z80.de2.w = word(0x2A), z80.hl2.w = word(0x2C);
  for (int pen = 0; pen < 17; ++pen) {
    z80_out_handler(0x7F00, static_cast<uint8_t>(pen < 16 ? pen : 0x10));
    z80_out_handler(0x7F00, static_cast<uint8_t>(0x40 | (h[0x2F + pen] & 0x1F)));
  }
  const uint8_t pen = h[0x2E] & 0x3F;
  z80_out_handler(0x7F00, static_cast<uint8_t>(pen & 0x10 ? 0x10 : pen & 0x0F));
  z80_out_handler(0x7F00, static_cast<uint8_t>(0x80 | (h[0x40] & 0x3F)));
  z80_out_handler(0x7F00, static_cast<uint8_t>(0xC0 | (h[0x41] & 0x3F)));
  for (int reg = 0; reg < 18; ++reg) {
    z80_out_handler(0xBC00, static_cast<uint8_t>(reg));
    z80_out_handler(0xBD00, h[0x43 + reg]);
  }
  z80_out_handler(0xBC00, h[0x42]);
  z80_out_handler(0xDF00, h[0x55]);
  // The control byte before the port values (written after, it would clear them).
  z80_out_handler(0xF700, h[0x59] | 0x80);
  PPI.control = h[0x59];
  PPI.portA = h[0x56], PPI.portB = h[0x57], PPI.portC = h[0x58];
  PPI.bus_copy = h[0x58];
  solvind_config.keyboard_line = h[0x58];
  solvind_config.tape_motor = h[0x58] & 0x10;
  PSG.reg_select = h[0x5A];
  for (int reg = 0; reg < 16; ++reg) {
    if (reg < 14) psg_write_register(reg, h[0x5B + reg]);
    else PSG.registers[reg] = h[0x5B + reg];
  }
  if (h[0x10] >= 2 && h[0x6D] != solvind_config.model) {
    if (h[0x6D] > 2) {
      emulator_reset(0);
      return ERR_SNA_MODEL;
    }
    static const char* const kRoms[3] = {"cpc464.rom", "cpc664.rom", "cpc6128.rom"};
    char rom_path[TEXT_SIZE * 2];
    std::snprintf(rom_path, sizeof rom_path, "%s/%s", solvind_config.rom_path, kRoms[h[0x6D]]);
    FILE* r = std::fopen(rom_path, "rb");
    const bool ok = r && std::fread(pbROMlo, 1, 0x8000, r) == 0x8000;
    if (r) std::fclose(r);
    if (!ok) {
      emulator_reset(0);
      return ERR_SYSTEM_ROM;
    }
    solvind_config.model = h[0x6D];
  }
  if (h[0x10] >= 3) {
    fdc_set_motor(h[0x9C] & 1);
    driveA.current_track = h[0x9D] > 101 ? 101 : h[0x9D];
    driveB.current_track = h[0x9E] > 101 ? 101 : h[0x9E];
    solvind_config.printer_data = (h[0xA1] + 128) & 0xFF;
    Psg.env_level = (h[0xA2] & 0x0F) * 2;
    const int shape = PSG.registers[13] & 15;
    const bool up = (shape >= 4 && shape <= 7) || shape >= 13, down = shape <= 3 || (shape >= 9 && shape <= 11);
    Psg.env_running = (h[0xA3] == 1 && up) || (h[0xA3] == 0xFF && down);
    // The CRTC's counters as other emulators save them: the horizontal count, the row count
    // (7 bits), the raster (0-7), and by the flags at 0xB0 the vertical sync (bit 0), the
    // horizontal sync (bit 1) and the vertical adjust (bit 7) with their counters.  The line
    // start is not saved: it follows from the screen start and the rows already passed.
    const uint8_t flags = h[0xB0];
    CRTC.char_count = h[0xA9];
    CRTC.line_count = h[0xAB] & 0x7F;
    CRTC.raster_count = static_cast<uint8_t>((h[0xAC] & 7) << 3);
    CRTC.addr = static_cast<uint16_t>(CRTC.requested_addr + 2u * CRTC.registers[1] * CRTC.line_count);
    CRTC.flags &= ~(VS_flag | HS_flag);
    if (flags & 1) {
      CRTC.flags |= VS_flag;
      CRTC.vsw_count = h[0xAE] & 0x0F;
    }
    if (flags & 2) {
      CRTC.flags |= HS_flag;
      CRTC.hsw_count = h[0xAF] & 0x0F;
    }
    if (flags & 0x80) {
      Monitor.adjust_running = true;
      CRTC.vt_adjust_count = h[0xAD] & 0x1F;
    }
    // Lines of the two-line delay after vertical sync that have passed: one passed leaves one
    // to wait; 0 and 2 leave none (a finished delay is saved as 0).
    GateArray.int_delay = h[0xB2] == 1 ? 1 : 0;
    GateArray.int_counter = h[0xB3] & 0x3F;
    z80.int_pending = h[0xB4] & 1;
  }
  return 0;
}

}  // namespace solvind
