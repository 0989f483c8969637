// The floppy drives and the uPD765 controller of the Orvane core (fdc.h).  One controller and
// two drives in file-scope records.  The phase machine (FdcUpdate) runs on every status read,
// data read and data write: it advances a running seek, waits out a timed wait, takes command
// and parameter bytes, runs the command's handler in execution, moves data bytes in 32
// microsecond slots and offers the result bytes.  The rotation of the disc is a byte position
// on a template track of 9 sectors, which times Read ID and Format Track.
#include "fdc.h"

#include <cstring>

#include "disk_image.h"
#include "machine.h"
#include "orvane_host.h"

namespace {

enum { SECTOR_BUFFER = 8192, TEMPLATE_SECTORS = 9 };
// The data field of a sector begins 44 byte positions after its ID mark: a transfer from the
// CPU has that long to deliver its first byte (a program writes it once it has seen RQM after
// the command), then 32 microseconds for each further byte.
enum { ID_TO_DATA_BYTES = 44 };
// Execution sub-states of the handlers.
enum { SUB_START = 0, SUB_WORK = 1, SUB_AFTER = 2, SUB_RESULT = 4 };

typedef void (*CommandHandler)(void);

struct Command {
  int parameters;
  CommandHandler handler;
  int light;  // sets the activity flag in execution
};

struct Fdc {
  int phase;
  int return_phase;
  uint8_t bytes[9];    // command and parameters, then the result bytes
  int received;
  int needed;
  const Command* command;
  uint8_t data;        // the data register
  uint8_t msr;         // main status register
  uint8_t st0, st1, st2;
  uint8_t pcn[4];
  int steps[4];
  uint32_t last_step[4];
  uint32_t step_time;
  int seek_target, seek_direction;
  int interrupt_pending, seeking, recalibrating;
  int waiting;
  uint32_t wait_start, wait_length;
  uint8_t buffer[SECTOR_BUFFER];
  uint8_t compare[SECTOR_BUFFER];  // the disc's sector during a scan
  uint32_t remaining, position;
  uint32_t next_slot;   // time of the next data slot
  int sub;
  int result_count, result_position;
  int activity;
  int drive, head, side, track;
  int motor;
  uint32_t disc_position, disc_time, disc_carry;
  int found_index;     // physical index of the sector the last search found
  SectorId found;
  int formatted;       // sectors given so far in Format Track
  SectorId last_id;
};

Fdc g_fdc;
DriveState g_drive[2];
uint8_t g_template[FDC_TRACK_BYTES];
uint32_t g_id_position[TEMPLATE_SECTORS];

// ---- the template track and the rotation --------------------------------------------------

void Put(int* at, uint8_t value, int count) {
  for (int i = 0; i < count && *at < FDC_TRACK_BYTES; i++) g_template[(*at)++] = value;
}

// A formatted track as the drive sees it: index gap and mark, then 9 sectors of 512 bytes of
// 0xE5, each an ID field and a data field behind sync bytes and address marks.
void BuildRawTrack() {
  int at = 0;
  Put(&at, 0x4E, 26);
  Put(&at, 0x00, 12);
  Put(&at, 0xC2, 3);
  Put(&at, 0xFC, 1);
  Put(&at, 0x4E, 24);
  for (int s = 0; s < TEMPLATE_SECTORS; s++) {
    Put(&at, 0x00, 12);
    Put(&at, 0xA1, 3);
    Put(&at, 0xFE, 1);
    Put(&at, 0, 1), Put(&at, 0, 1), Put(&at, (uint8_t)(0xC1 + s), 1), Put(&at, 2, 1);
    Put(&at, 0x00, 2);  // CRC
    Put(&at, 0x4E, 22);
    Put(&at, 0x00, 12);
    Put(&at, 0xA1, 3);
    Put(&at, 0xFB, 1);
    Put(&at, 0xE5, 512);
    Put(&at, 0x00, 2);  // CRC
    Put(&at, 0x4E, 30);
  }
  Put(&at, 0x4E, FDC_TRACK_BYTES);
}

// Records where the ID address marks (A1 A1 A1 FE) of the template track lie.
void IndexTemplateTrack() {
  int n = 0;
  for (int i = 3; i < FDC_TRACK_BYTES && n < TEMPLATE_SECTORS; i++)
    if (g_template[i] == 0xFE && g_template[i - 1] == 0xA1 && g_template[i - 2] == 0xA1 &&
        g_template[i - 3] == 0xA1)
      g_id_position[n++] = (uint32_t)i;
}

uint32_t TimeToIndex() { return (uint32_t)FDC_REVOLUTION - DiscPosition() * FDC_BYTE_MICROSECONDS; }

uint32_t TimeToNextId() {
  const uint32_t p = DiscPosition();
  for (uint32_t id : g_id_position)
    if (id >= p) return (id - p) * FDC_BYTE_MICROSECONDS;
  return (FDC_TRACK_BYTES - p + g_id_position[0]) * FDC_BYTE_MICROSECONDS;
}

// ---- phases ---------------------------------------------------------------------------------

void EnterCommandPhase() {
  g_fdc.phase = FDC_PHASE_COMMAND;
  g_fdc.waiting = 0;
  g_fdc.msr = (uint8_t)((g_fdc.msr & 0x0F) | FDC_RQM);
  g_fdc.activity = 0;
}

void Wait(uint32_t length) {
  g_fdc.waiting = 1;
  g_fdc.wait_start = GetCycleCounter();
  g_fdc.wait_length = length;
}

void StartResult(int count) {
  g_fdc.phase = FDC_PHASE_RESULT;
  g_fdc.result_count = count;
  g_fdc.result_position = 0;
  g_fdc.msr = (uint8_t)((g_fdc.msr & ~(FDC_EXM | FDC_RQM)) | FDC_DIO);
}

void StartDataOut(uint32_t count, int next_sub) {
  g_fdc.phase = FDC_PHASE_DATA_OUT;
  g_fdc.return_phase = FDC_PHASE_EXECUTION;
  g_fdc.remaining = count;
  g_fdc.position = 0;
  g_fdc.next_slot = GetCycleCounter() + FDC_BYTE_MICROSECONDS;
  g_fdc.sub = next_sub;
  g_fdc.msr = (uint8_t)((g_fdc.msr | FDC_DIO) & ~FDC_RQM);
}

void StartDataIn(uint32_t count, int next_sub) {
  g_fdc.phase = FDC_PHASE_DATA_IN;
  g_fdc.return_phase = FDC_PHASE_EXECUTION;
  g_fdc.remaining = count;
  g_fdc.position = 0;
  g_fdc.next_slot = GetCycleCounter() + ID_TO_DATA_BYTES * FDC_BYTE_MICROSECONDS;
  g_fdc.sub = next_sub;
  g_fdc.msr = (uint8_t)((g_fdc.msr & ~FDC_DIO) | FDC_RQM);
}

// The end of a data phase: the handler resumes.
void EndData() {
  g_fdc.msr &= (uint8_t)~FDC_RQM;
  g_fdc.phase = g_fdc.return_phase;
}

// ---- drive selection and status --------------------------------------------------------------

void SelectDrive() {
  const uint8_t us = g_fdc.bytes[1];
  g_fdc.drive = us & 1;
  g_fdc.head = (us >> 2) & 1;
  DriveState& d = g_drive[g_fdc.drive];
  g_fdc.side = (int)((uint32_t)g_fdc.head ^ d.side_flip) & 1;
  g_fdc.track = d.track;
}

int NoDisc() { return !(g_drive[g_fdc.drive].flags & DRIVE_DISC_INSERTED); }

// ST0 of a result: unit, head and the interrupt code.  Scan hit and scan not satisfied are
// results of a completed scan, not faults.
uint8_t ResultSt0(int scan) {
  uint8_t st0 = (uint8_t)((g_fdc.st0 & 0x38) | (g_fdc.bytes[1] & 3) | (g_fdc.head << 2));
  const uint8_t st2_faults = (uint8_t)(g_fdc.st2 & (scan ? 0x73 : 0x7F));
  if (g_fdc.st0 & 0x08)
    st0 |= 0xC0;
  else if ((g_fdc.st1 & 0xB7) || (g_fdc.st0 & 0x18) || st2_faults)
    st0 |= 0x40;
  return st0;
}

// The 7-byte result of the sector and format commands: ST0-ST2 and the given C, H, R, N.
void SevenByteResult(int scan, uint8_t c, uint8_t h, uint8_t r, uint8_t n) {
  uint8_t* b = g_fdc.bytes;
  b[0] = ResultSt0(scan);
  b[1] = g_fdc.st1;
  b[2] = g_fdc.st2;
  b[3] = c, b[4] = h, b[5] = r, b[6] = n;
  StartResult(7);
}

// The sector commands' result: C, H, R, N of the command (H 0, R 1, N 2 after a missing
// sector where the rule asks for it).
void SectorResult(int chrn_rule, int scan) {
  const uint8_t* b = g_fdc.bytes;
  if (chrn_rule && (g_fdc.st1 & 0x04)) return SevenByteResult(scan, b[2], 0, 1, 2);
  SevenByteResult(scan, b[2], b[3], b[4], b[5]);
}

void NotReadyResult(int chrn_rule) {
  g_fdc.st0 = 0x08;
  SectorResult(chrn_rule, 0);
}

// Finds the sector of the command's R on the current track from the drive's sector index on,
// giving up after two revolutions.  Found: ST1 and ST2 are the sector's stored status bytes.
int SearchSector() {
  DriveState& d = g_drive[g_fdc.drive];
  const int count = DriveSectorCount(g_fdc.drive, g_fdc.track, g_fdc.side);
  if (count == 0) {
    g_fdc.st1 |= 0x04;
    return 0;
  }
  const uint8_t* b = g_fdc.bytes;
  for (int n = 0; n < 2 * count; n++) {
    const int index = (int)(d.sector_index % (uint32_t)count);
    d.sector_index = (uint32_t)(index + 1) % (uint32_t)count;
    SectorId id;
    DriveSectorId(g_fdc.drive, g_fdc.track, g_fdc.side, index, &id);
    if (id.r != b[4]) continue;
    if (id.c != b[2]) {
      g_fdc.st2 |= 0x10;
      g_fdc.st1 |= 0x04;
      return 0;
    }
    if (id.h == b[3] && id.n == b[5]) {
      g_fdc.st1 = id.st1;
      g_fdc.st2 = id.st2;
      g_fdc.found = id;
      g_fdc.found_index = index;
      return 1;
    }
  }
  g_fdc.st1 |= 0x04;
  return 0;
}

uint32_t ReadFoundSector(uint8_t* into) {
  const uint32_t size = SectorSize(g_fdc.found.n);
  memset(into, 0, size);
  DriveReadSector(g_fdc.drive, g_fdc.track, g_fdc.side, g_fdc.found_index, into, size);
  return size;
}

void BeginCommand() {
  g_fdc.st0 = g_fdc.st1 = g_fdc.st2 = 0;
  SelectDrive();
}

// ---- command handlers ---------------------------------------------------------------------

// Read Data (deleted 0) and Read Deleted Data (deleted 1).
void ReadCommon(int deleted_command) {
  uint8_t* b = g_fdc.bytes;
  const int skip = (b[0] & 0x20) != 0;
  switch (g_fdc.sub) {
    case SUB_START:
      BeginCommand();
      if (NoDisc()) return NotReadyResult(!deleted_command);
      g_fdc.sub = SUB_WORK;
      return;
    case SUB_WORK:
      for (;;) {
        if (!SearchSector()) return SectorResult(!deleted_command, 0);
        const int deleted = (g_fdc.st2 & 0x40) != 0;
        const int skipped = deleted_command ? (skip && !deleted) : (skip && deleted);
        if (!skipped) break;
        if (b[4] == b[6]) {
          g_fdc.st1 |= 0x80;
          return SectorResult(!deleted_command, 0);
        }
        b[4]++;
      }
      StartDataOut(ReadFoundSector(g_fdc.buffer), SUB_AFTER);
      return;
    case SUB_AFTER: {
      if (g_fdc.st1 & 0x10) return SectorResult(!deleted_command, 0);
      const int deleted = (g_fdc.st2 & 0x40) != 0;
      if (deleted_command) {
        if (deleted) {
          g_fdc.st2 &= (uint8_t)~0x40;
        } else {
          g_fdc.st2 |= 0x40;
          return SectorResult(0, 0);
        }
      } else if (!skip && deleted) {
        return SectorResult(1, 0);
      }
      if ((g_fdc.st1 & 0x01) || (g_fdc.st2 & 0x21)) return SectorResult(!deleted_command, 0);
      if (b[4] == b[6]) {
        g_fdc.st1 |= 0x80;
        return SectorResult(!deleted_command, 0);
      }
      b[4]++;
      g_fdc.sub = SUB_WORK;
      return;
    }
  }
}

void ReadData() { ReadCommon(0); }
void ReadDeletedData() { ReadCommon(1); }

void WriteData() {
  uint8_t* b = g_fdc.bytes;
  switch (g_fdc.sub) {
    case SUB_START:
      BeginCommand();
      if (NoDisc()) return NotReadyResult(0);
      g_fdc.sub = SUB_WORK;
      return;
    case SUB_WORK:
      if (b[4] > b[6]) return SectorResult(0, 0);
      if (!SearchSector()) return SectorResult(0, 0);
      StartDataIn(SectorSize(g_fdc.found.n), SUB_AFTER);
      return;
    case SUB_AFTER:
      if (g_fdc.st1 & 0x10) return SectorResult(0, 0);
      if (!SearchSector()) return SectorResult(0, 0);
      DriveWriteSector(g_fdc.drive, g_fdc.track, g_fdc.side, g_fdc.found_index, g_fdc.buffer,
                       SectorSize(g_fdc.found.n));
      b[4]++;
      g_fdc.sub = SUB_WORK;
      return;
  }
}

void ReadTrack() {
  uint8_t* b = g_fdc.bytes;
  switch (g_fdc.sub) {
    case SUB_START:
      BeginCommand();
      if (NoDisc()) return NotReadyResult(0);
      g_fdc.st1 = 0x04;
      if (DriveSectorCount(g_fdc.drive, g_fdc.track, g_fdc.side) == 0) {
        g_fdc.st1 |= 0x01;
        return SectorResult(0, 0);
      }
      g_fdc.formatted = 0;  // sectors sent so far
      g_fdc.sub = SUB_WORK;
      return;
    case SUB_WORK: {
      const int count = DriveSectorCount(g_fdc.drive, g_fdc.track, g_fdc.side);
      if (count == 0) return SectorResult(0, 0);
      const int index = g_fdc.formatted % count;
      SectorId id;
      DriveSectorId(g_fdc.drive, g_fdc.track, g_fdc.side, index, &id);
      if (id.c == b[2] && id.h == b[3] && id.r == b[4] && id.n == b[5]) g_fdc.st1 &= (uint8_t)~0x04;
      const uint32_t size = SectorSize(id.n);
      memset(g_fdc.buffer, 0, size);
      DriveReadSector(g_fdc.drive, g_fdc.track, g_fdc.side, index, g_fdc.buffer, size);
      g_fdc.formatted++;
      StartDataOut(size, SUB_AFTER);
      return;
    }
    case SUB_AFTER:
      if (g_fdc.st1 & 0x10) return SectorResult(0, 0);
      if (g_fdc.formatted >= b[6]) return SectorResult(0, 0);
      g_fdc.sub = SUB_WORK;
      return;
  }
}

void ReadId() {
  uint8_t* b = g_fdc.bytes;
  switch (g_fdc.sub) {
    case SUB_START: {
      BeginCommand();
      if (NoDisc()) {
        g_fdc.st0 = 0x08;
        b[2] = b[3] = b[4] = b[5] = 0;
        return SectorResult(0, 0);
      }
      DriveState& d = g_drive[g_fdc.drive];
      const int count = DriveSectorCount(g_fdc.drive, g_fdc.track, g_fdc.side);
      SectorId id = {g_fdc.pcn[g_fdc.drive], 0, 1, 2, 0, 0};
      if (count == 0) {
        g_fdc.st1 |= 0x04;
      } else {
        const int index = (int)(d.sector_index % (uint32_t)count);
        DriveSectorId(g_fdc.drive, g_fdc.track, g_fdc.side, index, &id);
        d.sector_index = (uint32_t)(index + 1) % (uint32_t)count;
      }
      b[2] = id.c, b[3] = id.h, b[4] = id.r, b[5] = id.n;
      Wait(TimeToNextId());
      g_fdc.sub = SUB_RESULT;
      return;
    }
    case SUB_RESULT:
      return SectorResult(0, 0);
  }
}

uint32_t FormatSectorTime() {
  return (SectorSize(g_fdc.bytes[2]) + 42 + g_fdc.bytes[4]) * FDC_BYTE_MICROSECONDS;
}

void FormatTrack() {
  uint8_t* b = g_fdc.bytes;  // HD/US, N, SC, GPL, D
  switch (g_fdc.sub) {
    case SUB_START:
      BeginCommand();
      DriveClearTrack(g_fdc.drive, g_fdc.track, g_fdc.side);
      g_fdc.formatted = 0;
      memset(&g_fdc.last_id, 0, sizeof g_fdc.last_id);
      Wait(TimeToIndex() + 5152);
      g_fdc.sub = SUB_WORK;
      return;
    case SUB_WORK:
      if (g_fdc.formatted >= b[3]) {
        Wait(TimeToIndex() + FormatSectorTime());
        g_fdc.sub = SUB_RESULT;
        return;
      }
      StartDataIn(4, SUB_AFTER);
      return;
    case SUB_AFTER: {
      if (g_fdc.st1 & 0x10) {
        g_fdc.sub = SUB_RESULT;
        return;
      }
      const uint8_t* id = g_fdc.buffer;
      g_fdc.last_id = {id[0], id[1], id[2], id[3], 0, 0};
      DriveFormatSector(g_fdc.drive, g_fdc.track, g_fdc.side, id[0], id[1], id[2], id[3], b[5]);
      g_fdc.formatted++;
      Wait(FormatSectorTime() + 16);
      g_fdc.sub = SUB_WORK;
      return;
    }
    case SUB_RESULT: {
      const SectorId& l = g_fdc.last_id;
      SevenByteResult(0, l.c, l.h, (uint8_t)(l.r + 1), l.n);
      return;
    }
  }
}

// Scan Equal, Scan Low or Equal, Scan High or Equal: the CPU sends each sector's bytes, which
// are compared with the disc's (0xFF from the CPU matches any byte).  The scan ends at the
// first sector that satisfies the condition (scan hit when every byte was equal) or, with scan
// not satisfied, once R passes EOT; R steps by the STP parameter.
void Scan() {
  uint8_t* b = g_fdc.bytes;
  switch (g_fdc.sub) {
    case SUB_START:
      BeginCommand();
      if (NoDisc()) return NotReadyResult(0);
      g_fdc.sub = SUB_WORK;
      return;
    case SUB_WORK:
      if (b[4] > b[6]) {
        g_fdc.st2 |= 0x04;
        return SectorResult(0, 1);
      }
      if (!SearchSector()) return SectorResult(0, 1);
      StartDataIn(ReadFoundSector(g_fdc.compare), SUB_AFTER);
      return;
    case SUB_AFTER: {
      if (g_fdc.st1 & 0x10) return SectorResult(0, 1);
      const int kind = b[0] & 0x1F;  // 17 equal, 25 low or equal, 29 high or equal
      int satisfied = 1, equal = 1;
      for (uint32_t i = 0; i < g_fdc.position && satisfied; i++) {
        const uint8_t cpu = g_fdc.buffer[i], disc = g_fdc.compare[i];
        if (cpu == 0xFF || cpu == disc) continue;
        equal = 0;
        if (kind == 17 || (kind == 25 && disc > cpu) || (kind == 29 && disc < cpu)) satisfied = 0;
      }
      if (satisfied) {
        g_fdc.st2 = (uint8_t)((g_fdc.st2 & ~0x0C) | (equal ? 0x08 : 0));
        return SectorResult(0, 1);
      }
      const int step = b[8] ? b[8] : 1;
      if (b[4] + step > 255) {
        g_fdc.st2 |= 0x04;
        return SectorResult(0, 1);
      }
      b[4] = (uint8_t)(b[4] + step);
      g_fdc.sub = SUB_WORK;
      return;
    }
  }
}

void Specify() {
  g_fdc.step_time = 15000u - (uint32_t)(g_fdc.bytes[1] >> 4) * 1000u;
  EnterCommandPhase();
}

void SenseDriveStatus() {
  const uint8_t us = g_fdc.bytes[1];
  const DriveState& d = g_drive[us & 1];
  uint8_t st3 = us & 7;
  if (d.flags & DRIVE_CONNECTED) {
    if (!(d.flags & DRIVE_DISC_INSERTED))
      st3 |= 0x40;
    else
      st3 |= (d.flags & DRIVE_WRITE_PROTECTED) ? 0x60 : 0x20;
    if (d.flags & DRIVE_ON_TRACK0) st3 |= 0x10;
    if (us & 1) st3 |= 0x08;
  }
  g_fdc.interrupt_pending = 0;
  g_fdc.bytes[0] = st3;
  StartResult(1);
}

void SenseInterruptStatus() {
  if (g_fdc.interrupt_pending) {
    g_fdc.interrupt_pending = 0;
    g_fdc.msr &= 0xF0;
    g_fdc.bytes[0] = g_fdc.st0;
    g_fdc.bytes[1] = g_fdc.pcn[g_fdc.st0 & 3];
    StartResult(2);
  } else {
    g_fdc.bytes[0] = 0x80;
    StartResult(1);
  }
}

// The end test of a running seek or recalibration of `unit`.
void SeekCompletion(int unit) {
  const int done = g_fdc.recalibrating ? (g_drive[unit & 1].flags & DRIVE_ON_TRACK0) != 0
                                       : g_fdc.pcn[unit] == g_fdc.seek_target;
  if (done) {
    g_fdc.st0 = (uint8_t)(unit | (g_fdc.st0 & 0xF8) | 0x20);
  } else if (g_fdc.steps[unit] > 76) {
    g_fdc.st0 = (uint8_t)((g_fdc.st0 & 0x78) | 0x70 | unit);
  } else {
    return;
  }
  g_fdc.seeking = 0;
  g_fdc.recalibrating = 0;
  g_fdc.interrupt_pending = 1;
}

void StepUnit(int unit) {
  DriveStepHead(unit & 1, g_fdc.seek_direction);
  g_fdc.steps[unit]++;
  if (!g_fdc.recalibrating) g_fdc.pcn[unit] = (uint8_t)(g_fdc.pcn[unit] + g_fdc.seek_direction);
  SeekCompletion(unit);
}

void StartSeek(int recalibrate) {
  const int unit = g_fdc.bytes[1] & 3;
  g_fdc.st0 = g_fdc.st1 = g_fdc.st2 = 0;
  g_fdc.msr |= (uint8_t)(1 << unit);
  g_fdc.steps[unit] = 0;
  g_fdc.interrupt_pending = 0;
  g_fdc.seeking = 1;
  if (recalibrate) {
    g_fdc.recalibrating = 1;
    g_fdc.pcn[unit] = 0;
    g_fdc.seek_direction = -1;
  } else {
    g_fdc.recalibrating = 0;
    g_fdc.seek_target = g_fdc.bytes[2];
    g_fdc.seek_direction = g_fdc.pcn[unit] < g_fdc.seek_target ? 1 : -1;
  }
  g_fdc.last_step[unit] = GetCycleCounter();
  SeekCompletion(unit);
  EnterCommandPhase();
}

void Recalibrate() { StartSeek(1); }
void Seek() { StartSeek(0); }

void Invalid() {
  g_fdc.bytes[0] = 0x80;
  StartResult(1);
}

const Command kInvalid = {0, Invalid, 0};
const Command kCommands[32] = {
    kInvalid, kInvalid,
    {8, ReadTrack, 1},             // 2
    {2, Specify, 0},               // 3
    {1, SenseDriveStatus, 0},      // 4
    {8, WriteData, 1},             // 5
    {8, ReadData, 1},              // 6
    {1, Recalibrate, 0},           // 7
    {0, SenseInterruptStatus, 0},  // 8
    {8, WriteData, 1},             // 9 Write Deleted Data
    {1, ReadId, 1},                // 10
    kInvalid,
    {8, ReadDeletedData, 1},       // 12
    {5, FormatTrack, 1},           // 13
    kInvalid,
    {2, Seek, 0},                  // 15
    kInvalid,
    {8, Scan, 1},                  // 17 Scan Equal
    kInvalid, kInvalid, kInvalid, kInvalid, kInvalid, kInvalid, kInvalid,
    {8, Scan, 1},                  // 25 Scan Low or Equal
    kInvalid, kInvalid, kInvalid,
    {8, Scan, 1},                  // 29 Scan High or Equal
    kInvalid, kInvalid};

void StartExecution() {
  g_fdc.phase = FDC_PHASE_EXECUTION;
  g_fdc.sub = SUB_START;
  g_fdc.msr = (uint8_t)((g_fdc.msr & ~FDC_RQM) | FDC_EXM);
  if (g_fdc.command->light) g_fdc.activity = 1;
}

// Runs every unit's seek on by the whole step times passed since its last step.  With a step
// time of 0 a seek completes at once (its step count still ends an endless one).
void SeekProgress(uint32_t now) {
  for (int unit = 3; unit >= 0 && g_fdc.seeking; unit--) {
    if (!(g_fdc.msr & (1 << unit))) continue;
    if (g_fdc.step_time == 0) {
      while (g_fdc.seeking) StepUnit(unit);
      g_fdc.last_step[unit] = now;
      continue;
    }
    const uint32_t steps = CyclesBetween(g_fdc.last_step[unit], now) / g_fdc.step_time;
    for (uint32_t k = 0; k < steps && g_fdc.seeking; k++) StepUnit(unit);
    g_fdc.last_step[unit] += steps * g_fdc.step_time;
  }
}

// One data slot of 32 microseconds out to the CPU.
void DataOutSlot() {
  if (g_fdc.msr & FDC_RQM) {
    g_fdc.st1 |= 0x10;  // the CPU missed the byte
    EndData();
  } else if (g_fdc.remaining == 0) {
    EndData();
  } else {
    g_fdc.data = g_fdc.buffer[g_fdc.position++];
    g_fdc.remaining--;
    g_fdc.msr |= FDC_RQM;
  }
}

// One data slot of 32 microseconds in from the CPU.
void DataInSlot() {
  if (g_fdc.msr & FDC_RQM) {
    g_fdc.st1 |= 0x10;  // the CPU sent nothing
    EndData();
    return;
  }
  if (g_fdc.position < SECTOR_BUFFER) g_fdc.buffer[g_fdc.position++] = g_fdc.data;
  if (--g_fdc.remaining == 0)
    EndData();
  else
    g_fdc.msr |= FDC_RQM;
}

void FdcUpdate() {
  const uint32_t now = GetCycleCounter();
  if (g_fdc.seeking) SeekProgress(now);
  // A handler may move through several phases in one update; each pass either changes the
  // phase or ends the update.
  for (int pass = 0; pass < 64; pass++) {
    if (g_fdc.waiting) {
      if (!CycleReached(g_fdc.wait_start + g_fdc.wait_length, now)) return;
      g_fdc.waiting = 0;
    }
    const int phase = g_fdc.phase;
    switch (phase) {
      case FDC_PHASE_COMMAND: {
        if (g_fdc.msr & FDC_RQM) return;
        const uint8_t byte = g_fdc.seeking ? 0 : g_fdc.data;
        g_fdc.bytes[0] = byte;
        g_fdc.received = 0;
        g_fdc.command = &kCommands[byte & 0x1F];
        g_fdc.needed = g_fdc.command->parameters;
        g_fdc.msr |= FDC_CB;
        if (g_fdc.needed == 0) {
          StartExecution();
        } else {
          g_fdc.msr |= FDC_RQM;
          g_fdc.phase = FDC_PHASE_PARAMETERS;
          return;
        }
        break;
      }
      case FDC_PHASE_PARAMETERS:
        if (g_fdc.msr & FDC_RQM) return;
        g_fdc.bytes[1 + g_fdc.received++] = g_fdc.data;
        if (g_fdc.received < g_fdc.needed) {
          g_fdc.msr |= FDC_RQM;
          return;
        }
        StartExecution();
        break;
      case FDC_PHASE_EXECUTION:
        g_fdc.command->handler();
        break;
      case FDC_PHASE_DATA_OUT:
      case FDC_PHASE_DATA_IN:
        while (g_fdc.phase == phase && CycleReached(g_fdc.next_slot, now)) {
          g_fdc.next_slot += FDC_BYTE_MICROSECONDS;
          if (phase == FDC_PHASE_DATA_OUT)
            DataOutSlot();
          else
            DataInSlot();
        }
        if (g_fdc.phase == phase) return;
        break;
      case FDC_PHASE_RESULT:
        if (g_fdc.msr & FDC_RQM) return;
        if (g_fdc.result_position < g_fdc.result_count) {
          g_fdc.data = g_fdc.bytes[g_fdc.result_position++];
          g_fdc.msr |= FDC_RQM;
          return;
        }
        EnterCommandPhase();
        return;
      default:
        EnterCommandPhase();
        return;
    }
  }
}

}  // namespace

// ---- drives -------------------------------------------------------------------------------

DriveState* GetDriveRecord(int drive) { return &g_drive[drive & 1]; }

void DriveReset(int drive) {
  DriveState& d = g_drive[drive & 1];
  d.side_flip = 0;
  d.flags = (d.flags | DRIVE_CONNECTED) & ~(uint32_t)(DRIVE_DISC_INSERTED | DRIVE_WRITE_PROTECTED);
}

void DriveStepHead(int drive, int direction) {
  DriveState& d = g_drive[drive & 1];
  int t = d.track + direction;
  if (t < 0) t = 0;
  if (t > (int)d.track_limit - 1) t = (int)d.track_limit - 1;
  d.track = t;
  if (t == 0)
    d.flags |= DRIVE_ON_TRACK0;
  else
    d.flags &= ~(uint32_t)DRIVE_ON_TRACK0;
  d.sector_index = 0;
}

void SetDiskInserted(int drive, int flag) {
  DriveState& d = g_drive[drive & 1];
  if (flag)
    d.flags |= DRIVE_DISC_INSERTED;
  else
    d.flags &= ~(uint32_t)DRIVE_DISC_INSERTED;
  d.sector_index = 0;
}

int IsDiskInserted(int drive) { return (g_drive[drive & 1].flags & DRIVE_DISC_INSERTED) ? 1 : 0; }
void FlipDisk(int drive) { g_drive[drive & 1].side_flip ^= 1; }
void SetFdcActivity(int flag) { g_fdc.activity = flag; }
int GetFdcActivity(void) { return g_fdc.activity; }
uint32_t SectorSize(int n) { return n > 6 ? 512u : 128u << n; }
int GetFdcPhase(void) { return g_fdc.phase; }
const uint32_t* FdcTemplateIdPositions(void) { return g_id_position; }

uint32_t DiscPosition(void) {
  const uint32_t now = GetCycleCounter();
  const uint32_t elapsed = CyclesBetween(g_fdc.disc_time, now) + g_fdc.disc_carry;
  g_fdc.disc_time = now;
  g_fdc.disc_carry = elapsed % FDC_BYTE_MICROSECONDS;
  g_fdc.disc_position = (g_fdc.disc_position + elapsed / FDC_BYTE_MICROSECONDS) % FDC_TRACK_BYTES;
  return g_fdc.disc_position;
}

// ---- the controller's start-up, reset and ports ---------------------------------------------

void FdcInit(void) {
  memset(&g_fdc, 0, sizeof g_fdc);
  BuildRawTrack();
  IndexTemplateTrack();
  for (DriveState& d : g_drive) {
    d.track = 40;
    d.track_limit = DRIVE_TRACK_LIMIT;
    d.flags = 0;
    d.side_flip = 0;
    d.sector_index = 0;
  }
  g_fdc.command = &kInvalid;
  EnterCommandPhase();
}

void FdcReset(void) {
  g_fdc.seeking = g_fdc.recalibrating = g_fdc.interrupt_pending = 0;
  memset(g_fdc.pcn, 0, sizeof g_fdc.pcn);
  g_fdc.command = &kInvalid;
  g_fdc.disc_time = GetCycleCounter();
  EnterCommandPhase();
}

void FdcWriteMotor(uint8_t value) {
  g_fdc.motor = value & 1;
  g_fdc.disc_time = GetCycleCounter();
  g_fdc.disc_carry = 0;
}

int IsFdcMotorOn(void) { return g_fdc.motor; }

uint8_t FdcReadStatus(void) {
  FdcUpdate();
  return g_fdc.msr;
}

uint8_t FdcReadData(void) {
  if (g_fdc.msr & FDC_DIO) g_fdc.msr &= (uint8_t)~FDC_RQM;
  const uint8_t value = g_fdc.data;
  FdcUpdate();
  return value;
}

void FdcWriteData(uint8_t value) {
  if (!(g_fdc.msr & FDC_DIO)) g_fdc.msr &= (uint8_t)~FDC_RQM;
  g_fdc.data = value;
  FdcUpdate();
}

void UpdateDiskLight(void) { HostSetDiskLight(0, g_fdc.activity != 0); }
