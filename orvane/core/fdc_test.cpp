// The floppy controller alone, driven by a small "CPU" in C++ that obeys RQM and DIO and moves
// the cycle counter on between port accesses: the sector commands and their status bytes, the
// seek timing, overruns, the timing of Read ID and Format Track against the rotation, scans and
// the disk light.
#include <gtest/gtest.h>

#include <vector>

#include "disk_image.h"
#include "fdc.h"
#include "machine.h"
#include "testhost.h"

namespace {

struct Transfer {
  std::vector<uint8_t> data;    // bytes read in execution
  std::vector<uint8_t> result;  // bytes read in the result phase
  uint32_t last_parameter = 0;  // time the last command byte was written
  uint32_t first_result = 0;    // time the first result byte was seen
  bool finished = false;        // the controller came back to the command phase
};

class Fdc : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostReset();
    FreeDriveSlots();
    ResetCycleCounter();
    FdcInit();
    DriveReset(0);
    DriveReset(1);
    FdcReset();
  }
  void TearDown() override { FreeDriveSlots(); }

  // A blank disc in `drive` whose tracks 0 to `tracks` - 1 hold sectors C1-C9 of 512 bytes;
  // every byte of sector r on track t is (t * 16 + r).
  void InsertDisc(int drive, int tracks) {
    ASSERT_EQ(DriveSlotInsert(drive, 1, nullptr), 1);
    for (int t = 0; t < tracks; t++)
      for (int r = 0xC1; r <= 0xC9; r++) {
        DriveFormatSector(drive, t, 0, t, 0, r, 2, 0xE5);
        std::vector<uint8_t> bytes(512, (uint8_t)(t * 16 + r));
        DriveWriteSector(drive, t, 0, r - 0xC1, bytes.data(), 512);
      }
    SetDiskInserted(drive, 1);
    Home(drive);
  }

  // Recalibrates the drive to track 0.
  void Home(int drive) {
    Run({0x07, (uint8_t)drive});
    WaitSeek();
  }

  // Sends the command, then serves the controller until it is back in the command phase:
  // data bytes are read (or, from data byte `stall` on, left unread) or written from `in`.
  Transfer Run(const std::vector<uint8_t>& command, const std::vector<uint8_t>& in = {},
               uint32_t poll = 4, size_t stall = SIZE_MAX, uint32_t limit = 3000000) {
    Transfer t;
    size_t sent = 0, fed = 0;
    const uint32_t start = GetCycleCounter();
    while (CyclesBetween(start, GetCycleCounter()) < limit) {
      const uint8_t msr = FdcReadStatus();
      const bool to_cpu = (msr & (FDC_RQM | FDC_DIO)) == (FDC_RQM | FDC_DIO);
      if (sent < command.size() && t.result.empty() && (msr & (FDC_RQM | FDC_DIO)) == FDC_RQM &&
          !(msr & FDC_EXM)) {
        FdcWriteData(command[sent++]);
        if (sent == command.size()) t.last_parameter = GetCycleCounter();
      } else if ((sent == command.size() || !t.result.empty()) &&
                 (msr & (FDC_RQM | FDC_DIO | FDC_CB)) == FDC_RQM) {
        t.finished = true;
        break;
      } else if (to_cpu) {
        if (msr & FDC_EXM) {
          if (t.data.size() < stall) t.data.push_back(FdcReadData());
        } else {
          if (t.result.empty()) t.first_result = GetCycleCounter();
          t.result.push_back(FdcReadData());
        }
      } else if ((msr & (FDC_RQM | FDC_DIO | FDC_EXM)) == (FDC_RQM | FDC_EXM)) {
        FdcWriteData(fed < in.size() ? in[fed++] : 0);
      }
      AddCycles(poll);
    }
    return t;
  }

  // Sense Interrupt Status until it answers more than 0x80.
  std::vector<uint8_t> WaitSeek(uint32_t* when = nullptr, uint32_t poll = 100) {
    for (int i = 0; i < 100000; i++) {
      Transfer t = Run({0x08});
      if (!t.result.empty() && t.result[0] != 0x80) {
        if (when) *when = GetCycleCounter();
        return t.result;
      }
      AddCycles(poll);
    }
    return {};
  }

  static std::vector<uint8_t> ReadCommand(uint8_t cmd, int drive, int c, int r, int eot,
                                          int n = 2) {
    return {cmd, (uint8_t)drive, (uint8_t)c, 0, (uint8_t)r, (uint8_t)n, (uint8_t)eot, 0x2A, 0xFF};
  }
};

TEST_F(Fdc, ReadDataResults) {
  InsertDisc(0, 2);
  InsertDisc(1, 1);
  struct Case {
    const char* what;
    std::vector<uint8_t> command;
    size_t bytes;
    uint8_t st0, st1, st2, c, h, r, n;
  } cases[] = {
      {"C1 to C9, end of cylinder", ReadCommand(0x46, 0, 0, 0xC1, 0xC9), 9 * 512, 0x40, 0x80, 0, 0,
       0, 0xC9, 2},
      {"drive B, one sector", ReadCommand(0x46, 1, 0, 0xC5, 0xC5), 512, 0x41, 0x80, 0, 0, 0, 0xC5, 2},
      {"unit 2 is drive A", ReadCommand(0x46, 2, 0, 0xC3, 0xC3), 512, 0x42, 0x80, 0, 0, 0, 0xC3, 2},
      {"missing sector", ReadCommand(0x46, 0, 0, 0x41, 0x41), 0, 0x40, 0x04, 0, 0, 0, 1, 2},
      {"wrong cylinder", ReadCommand(0x46, 0, 7, 0xC1, 0xC1), 0, 0x40, 0x04, 0x10, 7, 0, 1, 2},
      {"wrong size code", ReadCommand(0x46, 0, 0, 0xC1, 0xC1, 3), 0, 0x40, 0x04, 0, 0, 0, 1, 2},
      {"head 1 on a one-sided disc", {0x46, 4, 0, 1, 0xC1, 2, 0xC1, 0x2A, 0xFF}, 0, 0x44, 0x04, 0,
       0, 0, 1, 2},
  };
  for (const Case& c : cases) {
    Transfer t = Run(c.command);
    ASSERT_TRUE(t.finished) << c.what;
    ASSERT_EQ(t.result.size(), 7u) << c.what;
    EXPECT_EQ(t.data.size(), c.bytes) << c.what;
    const std::vector<uint8_t> want = {c.st0, c.st1, c.st2, c.c, c.h, c.r, c.n};
    EXPECT_EQ(t.result, want) << c.what;
  }
  // The bytes are each sector's own, in order.
  Run({0x0F, 0x00, 1});
  WaitSeek();
  Transfer t = Run(ReadCommand(0x46, 0, 1, 0xC8, 0xC9));
  ASSERT_EQ(t.data.size(), 1024u);
  EXPECT_EQ(t.data[0], (uint8_t)(16 + 0xC8));
  EXPECT_EQ(t.data[1023], (uint8_t)(16 + 0xC9));
  // Without a disc: not ready at once.
  SetDiskInserted(1, 0);
  t = Run(ReadCommand(0x46, 1, 0, 0xC1, 0xC1));
  ASSERT_EQ(t.result.size(), 7u);
  EXPECT_EQ(t.result[0], 0xC9);
  EXPECT_TRUE(t.data.empty());
}

TEST_F(Fdc, WriteReadDeletedAndReadTrack) {
  InsertDisc(0, 1);
  std::vector<uint8_t> bytes(1024);
  for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (uint8_t)(i * 7);
  Transfer w = Run(ReadCommand(0x45, 0, 0, 0xC2, 0xC3), bytes);
  ASSERT_TRUE(w.finished);
  EXPECT_EQ(w.result, (std::vector<uint8_t>{0x00, 0, 0, 0, 0, 0xC4, 2}));
  EXPECT_EQ(DriveImageModified(0), 1);
  Transfer r = Run(ReadCommand(0x46, 0, 0, 0xC2, 0xC3));
  EXPECT_EQ(r.data, bytes);
  // A sector marked deleted: Read Data without SK stops after it with ST2 bit 6; with SK it
  // is skipped; Read Deleted Data takes it and stops at the next normal one.
  DriveSlotFree(0);
  ASSERT_EQ(DriveSlotInsert(0, 1, nullptr), 1);
  for (int r2 = 1; r2 <= 3; r2++) DriveFormatSector(0, 0, 0, 0, 0, r2, 1, r2);
  SetDiskInserted(0, 1);
  // Mark sector 2 deleted through an extended image round trip.
  uint32_t length = 0;
  uint8_t* file = BuildExtendedImage(GetDriveSlot(0)->image, &length);
  ASSERT_NE(file, nullptr);
  file[0x100 + 0x18 + 8 + 5] = 0x40;
  TestHostPutFile("del.dsk", file, length);
  free(file);
  ASSERT_EQ(DriveSlotInsert(0, 0, "del.dsk"), 1);
  Transfer a = Run(ReadCommand(0x46, 0, 0, 1, 3, 1));
  EXPECT_EQ(a.data.size(), 512u);
  EXPECT_EQ(a.result[2], 0x40);
  EXPECT_EQ(a.result[5], 2);
  Transfer b = Run(ReadCommand(0x66, 0, 0, 1, 3, 1));
  EXPECT_EQ(b.data.size(), 512u);
  EXPECT_EQ(b.data[256], 3);
  EXPECT_EQ(b.result[1], 0x80);
  Transfer c = Run(ReadCommand(0x4C, 0, 0, 2, 3, 1));
  EXPECT_EQ(c.data.size(), 512u);
  EXPECT_EQ(c.result[2], 0x40);
  // Read Track sends sectors in physical order from the first; a matching ID clears no-data.
  Transfer d = Run(ReadCommand(0x42, 0, 0, 2, 3, 1));
  ASSERT_EQ(d.data.size(), 768u);
  EXPECT_EQ(d.data[0], 1);
  EXPECT_EQ(d.data[512], 3);
  EXPECT_EQ(d.result[1], 0x00);
}

TEST_F(Fdc, SeeksAndStepTiming) {
  InsertDisc(0, 1);
  // Before any Specify a seek completes on the next status read.
  Transfer s = Run({0x0F, 0x00, 50});
  ASSERT_TRUE(s.finished);
  std::vector<uint8_t> r = WaitSeek();
  EXPECT_EQ(r, (std::vector<uint8_t>{0x20, 50}));
  EXPECT_EQ(GetDriveRecord(0)->track, 42);  // the head stops at the last track
  // More than 77 tracks: equipment check after 77 steps.
  Run({0x07, 0x00});
  WaitSeek();
  EXPECT_EQ(GetDriveRecord(0)->track, 0);
  Run({0x0F, 0x01, 0x00});  // drive B to 0 first (it starts on track 40)
  WaitSeek();
  Run({0x07, 0x01});
  WaitSeek();
  Run({0x0F, 0x01, 200});
  r = WaitSeek();
  EXPECT_EQ(r, (std::vector<uint8_t>{0x71, 77}));
  // SRT 12: 3 ms a step.  Commands during the seek are invalid, Sense Interrupt included.
  Run({0x03, 0xC0, 0x03});
  Run({0x07, 0x00});
  WaitSeek();
  const uint32_t start = GetCycleCounter();
  Run({0x0F, 0x00, 5});
  Transfer during = Run({0x04, 0x00});
  EXPECT_EQ(during.result, (std::vector<uint8_t>{0x80}));
  uint32_t when = 0;
  r = WaitSeek(&when, 50);
  EXPECT_EQ(r, (std::vector<uint8_t>{0x20, 5}));
  EXPECT_GE(CyclesBetween(start, when), 15000u);
  EXPECT_LT(CyclesBetween(start, when), 15400u);
  // SRT 15 gives a step time of 0: the seek ends at once, as before Specify.
  Run({0x03, 0xF0, 0x03});
  Run({0x0F, 0x00, 30});
  EXPECT_EQ(WaitSeek(), (std::vector<uint8_t>{0x20, 30}));
  // Without a seek, Sense Interrupt Status answers 0x80 alone; an unknown command too.
  EXPECT_EQ(Run({0x08}).result, (std::vector<uint8_t>{0x80}));
  EXPECT_EQ(Run({0x1F}).result, (std::vector<uint8_t>{0x80}));
}

TEST_F(Fdc, SenseDriveStatus) {
  InsertDisc(1, 1);
  Run({0x07, 0x01});
  WaitSeek();
  struct Case {
    uint8_t us;
    uint8_t st3;
  } cases[] = {{0x01, 0x20 | 0x10 | 0x08 | 1}, {0x00, 0x40}, {0x04, 0x44}, {0x05, 0x3D}, {0x03, 0x3B}};
  for (const Case& c : cases) EXPECT_EQ(Run({0x04, c.us}).result, (std::vector<uint8_t>{c.st3})) << (int)c.us;
}

TEST_F(Fdc, OverrunEndsTheCommand) {
  InsertDisc(0, 1);
  Transfer t = Run(ReadCommand(0x46, 0, 0, 0xC1, 0xC9), {}, 4, 100);
  ASSERT_TRUE(t.finished);
  EXPECT_EQ(t.data.size(), 100u);
  ASSERT_EQ(t.result.size(), 7u);
  EXPECT_EQ(t.result[1] & 0x10, 0x10);
  EXPECT_EQ(t.result[0] & 0xC0, 0x40);
  EXPECT_EQ(t.result[5], 0xC1);
  // A CPU too slow for the 32-microsecond slots gets the same.
  t = Run(ReadCommand(0x46, 0, 0, 0xC1, 0xC1), {}, 70);
  EXPECT_EQ(t.result[1] & 0x10, 0x10);
  // Writing: the first byte may come until the sector's data field (44 bytes after its ID),
  // each later one within its 32-microsecond slot.
  for (uint8_t b : ReadCommand(0x45, 0, 0, 0xC1, 0xC1)) {
    while ((FdcReadStatus() & (FDC_RQM | FDC_DIO)) != FDC_RQM) AddCycles(4);
    FdcWriteData(b);
  }
  AddCycles(44 * 32 - 8);
  t = Run({}, std::vector<uint8_t>(512, 0x3C));
  ASSERT_TRUE(t.finished);
  EXPECT_EQ(t.result[1], 0x00);
  uint8_t sector[512];
  DriveReadSector(0, 0, 0, 0, sector, 512);
  EXPECT_EQ(sector[511], 0x3C);
  for (uint8_t b : ReadCommand(0x45, 0, 0, 0xC2, 0xC2)) {
    while ((FdcReadStatus() & (FDC_RQM | FDC_DIO)) != FDC_RQM) AddCycles(4);
    FdcWriteData(b);
  }
  AddCycles(44 * 32 + 40);
  t = Run({}, std::vector<uint8_t>(512, 0x3C));
  ASSERT_TRUE(t.finished);
  EXPECT_EQ(t.result[1] & 0x10, 0x10);
}

TEST_F(Fdc, ReadIdFollowsTheRotation) {
  // The ID marks pass the head at byte positions 81 + 604 n of a 6656-byte revolution.
  for (int n = 0; n < 9; n++) EXPECT_EQ(FdcTemplateIdPositions()[n], 81u + 604u * n);
  InsertDisc(0, 1);
  FdcWriteMotor(1);
  EXPECT_EQ(IsFdcMotorOn(), 1);
  const uint32_t starts[] = {0, 2592, 2593, 5000, 210000};
  uint32_t base = GetCycleCounter();
  for (uint32_t s : starts) {
    // Move to the wanted point of the revolution (from a revolution boundary).
    const uint32_t now = CyclesBetween(base, GetCycleCounter());
    const uint32_t to = (now / FDC_REVOLUTION + 1) * FDC_REVOLUTION + s;
    AddCycles(to - now);
    Transfer t = Run({0x4A, 0x00}, {}, 1);
    ASSERT_EQ(t.result.size(), 7u);
    // The ID mark at or after the position (positions of 32 microseconds).
    const uint32_t p = (s / 32) % FDC_TRACK_BYTES;
    uint32_t wait = 0;
    bool found = false;
    for (int n = 0; n < 9 && !found; n++)
      if (81u + 604u * n >= p) wait = (81u + 604u * n - p) * 32, found = true;
    if (!found) wait = (FDC_TRACK_BYTES - p + 81) * 32;
    const uint32_t took = CyclesBetween(t.last_parameter, t.first_result);
    EXPECT_GE(took, wait) << s;
    EXPECT_LE(took, wait + 40) << s;
  }
  // The IDs come in physical order, one per Read ID.
  std::vector<uint8_t> rs;
  for (int i = 0; i < 10; i++) rs.push_back(Run({0x4A, 0x00}).result[5]);
  for (int i = 1; i < 10; i++) EXPECT_EQ(rs[i], rs[i - 1] == 0xC9 ? 0xC1 : rs[i - 1] + 1);
  // An unformatted track: no data, the ID of the PCN.
  Run({0x0F, 0x00, 3});
  WaitSeek();
  Transfer t = Run({0x4A, 0x00});
  EXPECT_EQ(t.result, (std::vector<uint8_t>{0x40, 0x04, 0, 3, 0, 1, 2}));
  SetDiskInserted(0, 0);
  EXPECT_EQ(Run({0x4A, 0x00}).result[0], 0xC8);
}

TEST_F(Fdc, FormatTrackTimingAndImage) {
  ASSERT_EQ(DriveSlotInsert(0, 1, nullptr), 1);
  SetDiskInserted(0, 1);
  Run({0x07, 0x00});
  WaitSeek();
  std::vector<uint8_t> ids;
  for (int r = 0xC1; r <= 0xC9; r++) ids.insert(ids.end(), {0, 0, (uint8_t)r, 2});
  FdcWriteMotor(1);  // the rotation restarts: the index hole is a revolution away
  Transfer t = Run({0x4D, 0x00, 2, 9, 0x52, 0xE5}, ids, 1);
  ASSERT_TRUE(t.finished);
  EXPECT_EQ(t.result, (std::vector<uint8_t>{0x00, 0, 0, 0, 0, 0xCA, 2}));
  // To the index and the gap, nine sectors of (512 + 42 + 0x52) x 32 + 16 microseconds, then
  // the rest of the revolution and one more sector time.
  const uint32_t sector = (512 + 42 + 0x52) * 32;
  const uint32_t first = FDC_REVOLUTION + 5152;
  const uint32_t nine = 9 * (sector + 16);
  const uint32_t elapsed_in_rev = (first + nine) % FDC_REVOLUTION;
  const uint32_t want = first + nine + (FDC_REVOLUTION - elapsed_in_rev / 32 * 32) + sector;
  const uint32_t took = CyclesBetween(t.last_parameter, t.first_result);
  EXPECT_GE(took + 64, want);
  EXPECT_LE(took, want + 64);
  ASSERT_EQ(DriveSectorCount(0, 0, 0), 9);
  SectorId id;
  DriveSectorId(0, 0, 0, 8, &id);
  EXPECT_EQ(id.r, 0xC9);
  uint8_t buffer[512];
  EXPECT_EQ(DriveReadSector(0, 0, 0, 0, buffer, 512), 512u);
  EXPECT_EQ(buffer[511], 0xE5);
  // A size code past the table (255) times and stores its sectors as the rules say.
  t = Run({0x4D, 0x00, 255, 1, 0x52, 0x11}, {0, 0, 1, 255}, 8);
  ASSERT_TRUE(t.finished);
  EXPECT_EQ(DriveSectorCount(0, 0, 0), 1);
}

TEST_F(Fdc, ScansEndInTheResultPhase) {
  InsertDisc(0, 1);
  std::vector<uint8_t> same(512, (uint8_t)0xC3), lower(512, (uint8_t)0x01), wild(512, 0xFF);
  struct Case {
    const char* what;
    uint8_t cmd;
    const std::vector<uint8_t>* data;
    uint8_t st2;
    uint8_t r;
  } cases[] = {
      {"equal finds its sector", 0x11, &same, 0x08, 0xC3},
      {"equal, 0xFF matches all", 0x11, &wild, 0x08, 0xC1},
      {"high or equal", 0x1D, &lower, 0x00, 0xC1},
      {"low or equal fails", 0x19, &lower, 0x04, 0xC9},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> in;
    for (int i = 0; i < 9; i++) in.insert(in.end(), c.data->begin(), c.data->end());
    std::vector<uint8_t> cmd = ReadCommand(c.cmd, 0, 0, 0xC1, 0xC9);
    cmd[8] = 1;
    Transfer t = Run(cmd, in);
    ASSERT_TRUE(t.finished) << c.what;
    ASSERT_EQ(t.result.size(), 7u) << c.what;
    EXPECT_EQ(t.result[2], c.st2) << c.what;
    if (c.st2 != 0x04) {
      EXPECT_EQ(t.result[5], c.r) << c.what;
    }
    EXPECT_EQ(GetFdcPhase(), FDC_PHASE_COMMAND) << c.what;
  }
}

TEST_F(Fdc, DiskLightFollowsActivity) {
  InsertDisc(0, 1);
  TestHostStats* stats = TestHostGetStats();
  UpdateDiskLight();
  EXPECT_EQ(stats->disk_light_on, 0);
  // Mid-read the light is on; once the result is read it is off.
  for (uint8_t b : ReadCommand(0x46, 0, 0, 0xC1, 0xC1)) {
    while ((FdcReadStatus() & (FDC_RQM | FDC_DIO)) != FDC_RQM) AddCycles(4);
    FdcWriteData(b);
  }
  EXPECT_EQ(GetFdcActivity(), 1);
  UpdateDiskLight();
  EXPECT_EQ(stats->disk_light_on, 1);
  EXPECT_EQ(stats->disk_light_drive, 0);
  Transfer rest = Run({});
  EXPECT_TRUE(rest.finished);
  UpdateDiskLight();
  EXPECT_EQ(stats->disk_light_on, 0);
  // Specify and seeks do not light it.
  Run({0x03, 0xA1, 0x03});
  EXPECT_EQ(GetFdcActivity(), 0);
}

TEST_F(Fdc, DriveRecordsAndSizes) {
  EXPECT_EQ(GetDriveRecord(0)->track, 40);
  EXPECT_EQ(GetDriveRecord(3), GetDriveRecord(1));
  EXPECT_EQ(GetDriveRecord(1)->track_limit, 43u);
  EXPECT_EQ(GetDriveRecord(0)->flags, (uint32_t)DRIVE_CONNECTED);
  FlipDisk(1);
  EXPECT_EQ(GetDriveRecord(1)->side_flip, 1u);
  DriveReset(1);
  EXPECT_EQ(GetDriveRecord(1)->side_flip, 0u);
  const struct {
    int n;
    uint32_t controller, image;
  } sizes[] = {{0, 128, 128}, {2, 512, 512}, {5, 4096, 4096}, {6, 8192, 6144}, {7, 512, 6144},
               {255, 512, 6144}};
  for (const auto& s : sizes) {
    EXPECT_EQ(SectorSize(s.n), s.controller) << s.n;
    EXPECT_EQ(ImageSectorSize(s.n), s.image) << s.n;
  }
}

// A turned-over disc: head 0 reads side 1.
TEST_F(Fdc, FlippedDiscReadsTheOtherSide) {
  ASSERT_EQ(DriveSlotInsert(0, 1, nullptr), 1);
  DriveFormatSector(0, 0, 1, 0, 0, 0x41, 2, 0x77);
  SetDiskInserted(0, 1);
  Run({0x07, 0x00});
  WaitSeek();
  EXPECT_EQ(Run(ReadCommand(0x46, 0, 0, 0x41, 0x41)).result[1], 0x04);
  FlipDisk(0);
  Transfer t = Run(ReadCommand(0x46, 0, 0, 0x41, 0x41));
  ASSERT_EQ(t.data.size(), 512u);
  EXPECT_EQ(t.data[0], 0x77);
}

}  // namespace
