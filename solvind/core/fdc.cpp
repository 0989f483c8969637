// The Solvind32 floppy controller (uPD765) with two drives: the command, execution and result
// phases, the disk commands over in-memory track buffers (a write-protected disc refuses
// writes and formats as "not writable"; a track formatted past the disc's last one adds the
// tracks up to it), and the byte timer that moves a byte on the CPU's behalf when it is too
// slow (so a transfer always completes).  Called by the
// port decoders (status, data, motor), the Z80 loop (byte timer) and the disk-image reader.
#include "fdc.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "solvind.h"

namespace solvind {

disk_drive driveA, driveB;
fdc_state FDC;

namespace {

enum { FLAG_SKIP = 0x01, FLAG_SEEK_A = 0x02, FLAG_SEEK_B = 0x04, FLAG_OVERRUN = 0x10,
       FLAG_SCAN = 0x20, FLAG_SCAN_FAILED = 0x40, FLAG_READY_A = 0x80, FLAG_READY_B = 0x100 };
enum { PHASE_COMMAND = 0, PHASE_EXEC = 1, PHASE_RESULT = 2 };
constexpr int MAX_SIZE_CODE = 8;

void fdc_specify(void);
void fdc_sense_drive_status(void);
void fdc_recalibrate(void);
void fdc_sense_interrupt_status(void);
void fdc_seek(void);
void fdc_read_track(void);
void fdc_write(void);
void fdc_read(void);
void fdc_read_id(void);
void fdc_format(void);
void fdc_scan(void);

struct command_entry {
  uint8_t code;
  int cmd_length, res_length;
  int direction;
  void (*handler)(void);
};

const command_entry kCommands[] = {
    {0x03, 3, 0, 0, fdc_specify},          {0x04, 2, 1, 0, fdc_sense_drive_status},
    {0x07, 2, 0, 0, fdc_recalibrate},      {0x08, 1, 2, 0, fdc_sense_interrupt_status},
    {0x0F, 3, 0, 0, fdc_seek},             {0x42, 9, 7, 0, fdc_read_track},
    {0x45, 9, 7, 1, fdc_write},            {0x46, 9, 7, 0, fdc_read},
    {0x49, 9, 7, 1, fdc_write},            {0x4A, 2, 7, 0, fdc_read_id},
    {0x4C, 9, 7, 0, fdc_read},             {0x4D, 6, 7, 1, fdc_format},
    {0x51, 9, 7, 1, fdc_scan},             {0x59, 9, 7, 1, fdc_scan},
    {0x5D, 9, 7, 1, fdc_scan},
};

uint8_t* const cmd = FDC.command;
uint8_t* const res = FDC.result;

// The result phase: status bits added to ST0 and ST1, C, H, R and N as the command holds them.
void end_with_chrn(uint8_t st0 = 0, uint8_t st1 = 0) {
  res[0] |= st0;
  res[1] |= st1;
  std::memcpy(res + 3, cmd + 2, 4);
  FDC.phase = PHASE_RESULT;
}

void select_drive(void) { FDC.active_drive = (cmd[1] & 1) ? &driveB : &driveA; }

// Clears the result, sets ST0 from the unit; false (ST0 with not ready) without a disk or motor.
bool check_drive(void) {
  std::memset(res, 0, 7);
  res[0] = cmd[1] & 7;
  disk_drive* d = FDC.active_drive;
  if (!d->tracks || !FDC.motor) {
    res[0] |= 0x48;
    return false;
  }
  d->current_side = (cmd[1] >> 2) & 1;
  const int side = d->sides ? d->current_side : 0;
  const int t = d->current_track < MAX_TRACKS ? d->current_track : MAX_TRACKS - 1;
  FDC.active_track = &d->track[t][side];
  return true;
}

// A write-protected disc ends a writing command at once: abnormal end, not writable.
bool write_protected_ends(void) {
  if (!FDC.active_drive->read_only) return false;
  end_with_chrn(0x40, 0x02);
  return true;
}

bool unformatted_ends(void) {
  if (FDC.active_track->sectors) return false;
  end_with_chrn(0x40, 0x01);
  return true;
}

// The command phase of a sector command: the drive selected and checked, its track
// formatted; false when the command has already ended in its result phase.
bool begin_sector_command(void) {
  select_drive();
  if (!check_drive()) {
    end_with_chrn();
    return false;
  }
  return !unformatted_ends();
}

// A track left unformatted.
void clear_track(disk_track* t) {
  std::free(t->data);
  t->data = nullptr;
  t->sectors = 0;
  t->size = 0;
}

// The sector with the wanted ID from the current sector on, over two revolutions.
disk_sector* find_sector(const uint8_t* chrn) {
  disk_drive* d = FDC.active_drive;
  disk_track* t = FDC.active_track;
  if (t->sectors <= 0) return nullptr;
  int index = d->current_sector % t->sectors;
  disk_sector* found = nullptr;
  for (int n = 0; n < 2 * t->sectors; ++n) {
    disk_sector* s = &t->sector[index];
    if (std::memcmp(s->chrn, chrn, 4) == 0) {
      res[2] &= static_cast<uint8_t>(~(0x02 | 0x10));
      found = s;
      break;
    }
    if (s->chrn[0] == 0xFF) res[2] |= 0x02;
    else if (s->chrn[0] != cmd[2]) res[2] |= 0x10;
    index = (index + 1) % t->sectors;
  }
  if (res[2] & 0x02) res[2] &= static_cast<uint8_t>(~0x10);
  d->current_sector = index;
  return found;
}

// The sector to transfer, or the result phase with no data (ST1 0x04) when it is missing.
disk_sector* find_or_end(void) {
  disk_sector* s = find_sector(cmd + 2);
  if (!s) end_with_chrn(0x40, 0x04);
  return s;
}

int transfer_length(void) {
  if (cmd[5]) return 128 << (cmd[5] > MAX_SIZE_CODE ? MAX_SIZE_CODE : cmd[5]);
  return cmd[8] < 128 ? cmd[8] : 128;
}

// The execution phase over `length` bytes from `from`, wrapping at `end`; the first byte waits
// for one status read and the byte timer's first, longer period.
void start_exec(uint8_t* from, uint8_t* end, int length) {
  FDC.phase = PHASE_EXEC;
  FDC.buffer_count = length;
  FDC.buffer_ptr = from;
  FDC.buffer_end = end;
  FDC.timer = 2048;
  FDC.read_status_delay = 1;
}

// The execution phase over a sector's bytes.
void start_transfer(disk_sector* s, int length) {
  start_exec(s->data, FDC.active_track->data + FDC.active_track->size, length);
}

inline void advance_pointer(void) {
  if (++FDC.buffer_ptr >= FDC.buffer_end) FDC.buffer_ptr = FDC.active_track->data;
}

// A sector's last byte has moved: the drive goes on to the next sector.
void next_sector(void) {
  disk_drive* d = FDC.active_drive;
  d->current_sector = (d->current_sector + 1) % FDC.active_track->sectors;
}

void end_of_cylinder(void) {
  res[0] |= 0x40;
  res[1] |= 0x80;
  // Further status bits: a data error keeps the abnormal end, a control mark makes it normal.
  if ((res[1] & 0x7F) || res[2]) {
    if ((res[1] & 0x20) || (res[2] & 0x20)) {
      res[2] &= static_cast<uint8_t>(~0x40);
    } else if (res[2] & 0x40) {
      res[0] &= static_cast<uint8_t>(~0xC0);
      res[1] &= static_cast<uint8_t>(~0x80);
    }
  }
  end_with_chrn();
}

void start_read(void) {
  for (;;) {
    disk_sector* s = find_or_end();
    if (!s) return;
    res[1] = s->st1 & 0x25;
    res[2] = static_cast<uint8_t>((s->st2 & 0x61) ^ ((cmd[0] & 0x1F) == 0x0C ? 0x40 : 0));
    if (FDC.flags & FLAG_SKIP) {
      if (res[2] & 0x40) {
        res[2] &= 0x40;
        if (cmd[4] != cmd[6]) {
          ++cmd[4];
          continue;
        }
        end_of_cylinder();
        return;
      }
    } else {
      res[2] &= 0x40;
      if (res[2]) cmd[6] = cmd[4];
    }
    start_transfer(s, transfer_length());
    return;
  }
}

void read_track_next(void) {
  disk_track* t = FDC.active_track;
  disk_sector* s = &t->sector[FDC.active_drive->current_sector % t->sectors];
  if (std::memcmp(s->chrn, cmd + 2, 4) != 0) res[1] |= 0x04;
  res[2] &= static_cast<uint8_t>(~0x40);
  res[1] |= s->st1 & 0x25;
  res[2] |= s->st2 & 0x61;
  start_transfer(s, transfer_length());
}

void start_write(void) {
  disk_sector* s = find_or_end();
  if (!s) return;
  s->st1 = 0;
  s->st2 = (cmd[0] & 0x1F) == 0x09 ? 0x40 : 0;
  start_transfer(s, transfer_length());
}

void start_scan(void) {
  for (;;) {
    disk_sector* s = find_or_end();
    if (!s) return;
    res[1] = s->st1 & 0x25;
    if ((FDC.flags & FLAG_SKIP) && (s->st2 & 0x40)) {
      if (cmd[4] != cmd[6]) {
        cmd[4] = static_cast<uint8_t>(cmd[4] + cmd[8]);
        continue;
      }
      end_of_cylinder();
      return;
    }
    if (!(FDC.flags & FLAG_SKIP) && (s->st2 & 0x40)) cmd[6] = cmd[4];
    FDC.flags &= ~FLAG_SCAN_FAILED;
    res[2] = static_cast<uint8_t>((s->st2 & 0x40) | 0x08);
    start_transfer(s, 128 << (cmd[5] > MAX_SIZE_CODE ? MAX_SIZE_CODE : cmd[5]));
    return;
  }
}

void fdc_specify(void) { FDC.phase = PHASE_COMMAND; }

void fdc_sense_drive_status(void) {
  select_drive();
  disk_drive* d = FDC.active_drive;
  uint8_t st3 = cmd[1] & 7;
  if (!d->tracks) st3 |= 0x48;
  else if (FDC.motor) st3 |= 0x20;
  if (d->tracks && d->read_only) st3 |= 0x40;
  if (d->current_track == 0) st3 |= 0x10;
  res[0] = st3;
  FDC.phase = PHASE_RESULT;
}

// The seek's interrupt code is its own: seek end with the drive, plus abnormal end and
// equipment check when a recalibrate leaves the head off track 0 (a drive that is not ready
// does not step).  Nothing of an earlier command's ST0 is carried into it.
void fdc_seek(void) {
  select_drive();
  disk_drive* d = FDC.active_drive;
  const int unit = d == &driveB ? 1 : 0;
  if (d->tracks && FDC.motor) d->current_track = cmd[2] > 101 ? 101 : cmd[2];
  uint8_t st0 = static_cast<uint8_t>(0x20 | unit);
  if ((cmd[0] & 0x1F) == 0x07 && d->current_track != 0) st0 |= 0x50;
  FDC.seek_status[unit] = st0;
  FDC.flags |= unit ? FLAG_SEEK_B : FLAG_SEEK_A;
  FDC.phase = PHASE_COMMAND;
}

void fdc_recalibrate(void) {
  cmd[2] = 0;
  fdc_seek();
}

void fdc_sense_interrupt_status(void) {
  FDC.res_length = 2;
  if (FDC.flags & FLAG_SEEK_A) {
    FDC.flags &= ~(FLAG_SEEK_A | FLAG_READY_A);
    res[0] = FDC.seek_status[0];
    res[1] = static_cast<uint8_t>(driveA.current_track);
  } else if (FDC.flags & FLAG_SEEK_B) {
    FDC.flags &= ~(FLAG_SEEK_B | FLAG_READY_B);
    res[0] = FDC.seek_status[1];
    res[1] = static_cast<uint8_t>(driveB.current_track);
  } else if (FDC.flags & FLAG_READY_A) {
    FDC.flags &= ~FLAG_READY_A;
    res[0] = (!driveA.tracks || !FDC.motor) ? 0xC8 : 0xC0;
    res[1] = static_cast<uint8_t>(driveA.current_track);
  } else if (FDC.flags & FLAG_READY_B) {
    FDC.flags &= ~FLAG_READY_B;
    res[0] = (!driveB.tracks || !FDC.motor) ? 0xC9 : 0xC1;
    res[1] = static_cast<uint8_t>(driveB.current_track);
  } else {
    res[0] = 0x80;
    FDC.res_length = 1;
  }
  FDC.phase = PHASE_RESULT;
}

void fdc_read(void) {
  if (begin_sector_command()) start_read();
}

void fdc_read_track(void) {
  if (!begin_sector_command()) return;
  cmd[4] = 1;
  FDC.active_drive->current_sector = 0;
  read_track_next();
}

void fdc_write(void) {
  if (begin_sector_command() && !write_protected_ends()) start_write();
}

void fdc_read_id(void) {
  select_drive();
  if (!check_drive()) {
    res[3] = res[4] = res[5] = res[6] = 0;
    FDC.phase = PHASE_RESULT;
    return;
  }
  if (unformatted_ends()) return;
  disk_drive* d = FDC.active_drive;
  disk_track* t = FDC.active_track;
  if (d->current_sector >= t->sectors) d->current_sector = 0;
  std::memcpy(res + 3, t->sector[d->current_sector].chrn, 4);
  d->current_sector = (d->current_sector + 1) % t->sectors;
  FDC.phase = PHASE_RESULT;
}

void fdc_format(void) {
  select_drive();
  if (!check_drive()) return end_with_chrn();
  if (write_protected_ends()) return;
  // The CPU sends C, H, R, N of each sector; a count of 0 or above 29 leaves the track
  // unformatted at once (29 records, and a count of 0 would never complete).
  if (cmd[3] == 0 || cmd[3] > MAX_SECTORS) {
    clear_track(FDC.active_track);
    FDC.active_drive->changed = 1;
    end_with_chrn(0x40);
    return;
  }
  start_exec(pbGPBuffer, pbGPBuffer + GP_BUFFER_SIZE, cmd[3] * 4);
}

void fdc_scan(void) {
  if (!begin_sector_command()) return;
  if (cmd[8] > 2) cmd[8] = 2;
  FDC.flags |= FLAG_SCAN;
  start_scan();
}

void finish_format(void) {
  disk_track* t = FDC.active_track;
  clear_track(t);
  FDC.active_drive->changed = 1;
  const int sectors = cmd[3];
  const int code = cmd[2] > MAX_SIZE_CODE ? MAX_SIZE_CODE : cmd[2];
  const int64_t size = int64_t(128) << code;
  const int64_t need = int64_t(sectors) * (cmd[4] + size + 62);
  if (need <= solvind_config.max_track_size && sectors * size > 0) {
    t->data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(sectors * size)));
    if (t->data) {
      std::memset(t->data, cmd[5], static_cast<size_t>(sectors * size));
      t->sectors = sectors;
      t->size = static_cast<int>(sectors * size);
      for (int n = 0; n < sectors; ++n) {
        disk_sector& s = t->sector[n];
        std::memcpy(s.chrn, pbGPBuffer + 4 * n, 4);
        s.st1 = s.st2 = 0;
        s.size = static_cast<int>(size);
        s.data = t->data + n * size;
      }
      // A track past the disc's last one: the disc grows to it (the tracks between stay
      // unformatted), so that the image written back holds it.
      disk_drive* d = FDC.active_drive;
      const int cylinder = d->current_track < MAX_TRACKS ? d->current_track : MAX_TRACKS - 1;
      if (cylinder >= d->tracks) d->tracks = cylinder + 1;
    }
  }
  std::memcpy(res + 3, pbGPBuffer + 4 * (sectors - 1), 3);
  res[6] = cmd[2];
  FDC.active_drive->current_sector = 0;
  FDC.phase = PHASE_RESULT;
}

// The CPU (or the byte timer) hands one byte to a writing command.
void exec_write_byte(uint8_t value) {
  FDC.timer = 512;
  const uint8_t code = cmd[0] & 0x1F;
  if (code == 0x0D) {  // format: the IDs into the work buffer
    *FDC.buffer_ptr++ = value;
    if (--FDC.buffer_count <= 0) finish_format();
    return;
  }
  if (FDC.flags & FLAG_SCAN) {
    const uint8_t disk = *FDC.buffer_ptr;
    if (value != 0xFF) {
      bool fail = false;
      switch (code) {
        case 0x11: fail = disk != value; break;
        case 0x19: fail = disk > value; break;
        default: fail = disk < value; break;
      }
      if (disk != value) res[2] &= static_cast<uint8_t>(~0x08);
      if (fail) FDC.flags |= FLAG_SCAN_FAILED;
    }
  } else {
    *FDC.buffer_ptr = value;
    FDC.active_drive->changed = 1;
  }
  advance_pointer();
  if (--FDC.buffer_count > 0) return;
  next_sector();
  if (FDC.flags & FLAG_SCAN) {
    if ((FDC.flags & FLAG_SCAN_FAILED) && cmd[4] != cmd[6]) {
      cmd[4] = static_cast<uint8_t>(cmd[4] + cmd[8]);
      start_scan();
      return;
    }
    if (FDC.flags & FLAG_SCAN_FAILED) res[2] |= 0x04;
    end_with_chrn();
    return;
  }
  if (cmd[4] != cmd[6]) {
    ++cmd[4];
    start_write();
    return;
  }
  end_with_chrn(0x40, 0x80);
}

uint8_t exec_read_byte(void) {
  FDC.timer = 512;
  const uint8_t value = *FDC.buffer_ptr;
  advance_pointer();
  if (--FDC.buffer_count > 0) return value;
  next_sector();
  if (FDC.flags & FLAG_OVERRUN) {
    FDC.flags &= ~FLAG_OVERRUN;
    end_with_chrn(0x40, 0x10);
    return value;
  }
  if ((cmd[0] & 0x1F) == 0x02) {  // read track
    if (--cmd[6] == 0) {
      end_with_chrn(0x40, 0x80);
      return value;
    }
    ++cmd[4];
    read_track_next();
    return value;
  }
  if ((res[1] & 0x31) || (res[2] & 0x21) || cmd[4] == cmd[6]) {
    end_of_cylinder();
    return value;
  }
  ++cmd[4];
  start_read();
  return value;
}

}  // namespace

uint8_t fdc_read_status(void) {
  switch (FDC.phase) {
    case PHASE_COMMAND: return FDC.byte_count ? 0x90 : 0x80;
    case PHASE_EXEC:
      if (FDC.read_status_delay) {
        FDC.read_status_delay = 0;
        return FDC.cmd_direction ? 0x10 : 0x50;
      }
      return FDC.cmd_direction ? 0xB0 : 0xF0;
    default: return 0xD0;
  }
}

void fdc_write_data(uint8_t value) {
  switch (FDC.phase) {
    case PHASE_COMMAND:
      if (FDC.byte_count == 0) {
        // A new command: its skip bit, and no overrun left from an earlier transfer.
        FDC.flags = (FDC.flags & ~(FLAG_SKIP | FLAG_OVERRUN)) | ((value >> 5) & 1);
        const uint8_t code = value & static_cast<uint8_t>(~0x20);
        const command_entry* found = nullptr;
        for (const command_entry& e : kCommands)
          if (e.code == code) found = &e;
        if (!found) {
          res[0] = 0x80;
          FDC.res_length = 1;
          FDC.byte_count = 0;
          FDC.phase = PHASE_RESULT;
          return;
        }
        cmd[0] = code;
        FDC.cmd_length = found->cmd_length;
        FDC.res_length = found->res_length;
        FDC.cmd_direction = found->direction;
        FDC.handler = found->handler;
        FDC.byte_count = 1;
      } else {
        cmd[FDC.byte_count++] = value;
      }
      if (FDC.byte_count >= FDC.cmd_length) {
        FDC.byte_count = 0;
        FDC.phase = PHASE_EXEC;
        FDC.handler();
      }
      return;
    case PHASE_EXEC:
      if (FDC.cmd_direction) exec_write_byte(value);
      return;
    default:
      return;
  }
}

uint8_t fdc_read_data(void) {
  if (FDC.phase == PHASE_RESULT) {
    const uint8_t v = res[FDC.byte_count++];
    if (FDC.byte_count >= FDC.res_length) {
      FDC.byte_count = 0;
      FDC.flags &= ~FLAG_SCAN;
      FDC.phase = PHASE_COMMAND;
    }
    return v;
  }
  if (FDC.phase == PHASE_EXEC && !FDC.cmd_direction) return exec_read_byte();
  return 0xFF;
}

void fdc_set_motor(int on) {
  FDC.motor = on & 1;
  FDC.flags |= FLAG_READY_A | FLAG_READY_B;
}

void fdc_reset(void) {
  std::memset(&FDC, 0, sizeof FDC);
  FDC.flags = FLAG_READY_A | FLAG_READY_B;
}

bool fdc_in_execution(void) { return FDC.phase == PHASE_EXEC; }

void fdc_byte_timer(int c) {
  FDC.timer -= c;
  if (FDC.timer > 0) return;
  FDC.flags |= FLAG_OVERRUN;
  if (FDC.cmd_direction) exec_write_byte(0xFF);
  else exec_read_byte();
}

void fdc_clear(void) {
  std::memset(&FDC, 0, sizeof FDC);
  for (disk_drive* d : {&driveA, &driveB}) {
    for (auto& cyl : d->track)
      for (disk_track& t : cyl) std::free(t.data);
    std::memset(d, 0, sizeof *d);
  }
}

}  // namespace solvind
