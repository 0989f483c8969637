// The Orvane core's floppy-disc system: two drives (A and B) whose heads step over the tracks of
// the disc under them, and the uPD765 controller with its command, execution and result phases,
// main status register and status bytes.  Disc contents come from the drive image slots
// (disk_image.h).  The port decoder (ports.cpp) calls the four port functions (devices.h), the
// machine start-up FdcInit and DriveReset, the machine reset FdcReset, the frame loop
// UpdateDiskLight; the host inserts, ejects and turns over discs.  All timing is in the core's
// microsecond count.
#pragma once

#include <cstdint>

#include "devices.h"

enum {
  DRIVE_ON_TRACK0 = 1, DRIVE_DISC_INSERTED = 2, DRIVE_CONNECTED = 4, DRIVE_WRITE_PROTECTED = 0x40
};
enum { DRIVE_TRACK_LIMIT = 43 };

struct DriveState {
  uint32_t flags;        // DRIVE_*
  uint32_t side_flip;    // XORed with the head of every command (the disc turned over)
  int32_t track;         // head position, 0 to limit - 1
  uint32_t track_limit;
  uint32_t sector_index; // sector that passes the head next
};

// Controller phases.
enum {
  FDC_PHASE_DATA_OUT = 1, FDC_PHASE_DATA_IN = 2, FDC_PHASE_EXECUTION = 3, FDC_PHASE_COMMAND = 4,
  FDC_PHASE_PARAMETERS = 5, FDC_PHASE_RESULT = 6
};
// Main status register bits.
enum { FDC_RQM = 0x80, FDC_DIO = 0x40, FDC_EXM = 0x20, FDC_CB = 0x10 };

// One revolution: 6656 byte positions of 32 microseconds.
enum { FDC_TRACK_BYTES = 6656, FDC_BYTE_MICROSECONDS = 32, FDC_REVOLUTION = 6656 * 32 };

DriveState* GetDriveRecord(int drive);  // drive modulo 2
void DriveReset(int drive);
void DriveStepHead(int drive, int direction);

int IsFdcMotorOn(void);
void SetDiskInserted(int drive, int flag);
int IsDiskInserted(int drive);
void FlipDisk(int drive);
void SetFdcActivity(int flag);
int GetFdcActivity(void);
// Bytes in a sector's data phase: 128 << N, 512 for N above 6.
uint32_t SectorSize(int n);

// The controller's phase, for tests and the debugger.
int GetFdcPhase(void);
// Byte position of the disc under the head (advances the rotation to now).
uint32_t DiscPosition(void);
// The template track's ID mark positions (9 of them).
const uint32_t* FdcTemplateIdPositions(void);
