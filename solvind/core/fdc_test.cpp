// The Solvind32 floppy controller driven through its data and status registers: commands as
// byte sequences with the bytes of the execution phase and the result bytes they give, over a
// small disk in memory (track 0 of drive A: sectors C1 to C9 of 512 bytes, each filled with its
// own ID); a disc program assembled with pasmo that formats a track and writes a sector of
// an image loaded from a file, which changes in memory and reaches the file when the disc is
// ejected; and that write-back in each layout, with the disc of a read-only file
// write-protected, a track formatted past the last one kept, the user's own files beside the
// image untouched, and a disc that does not reach its file handed to the host's hook.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <sys/utime.h>
#else
#include <unistd.h>
#include <utime.h>
#endif

#include "fdc.h"
#include "media.h"
#include "solvind.h"
#include "testhost.h"

namespace {

using namespace solvind;
using Bytes = std::vector<uint8_t>;

std::string Hex(const Bytes& b) {
  std::string s;
  char t[4];
  for (uint8_t v : b) {
    std::snprintf(t, sizeof t, "%02X ", v);
    s += t;
  }
  return s;
}

// A machine on made-up ROMs with the controller's motor on and the disk in drive A.  The
// sector whose ID is given as `marked` carries a control mark (ST2 0x40).
void StartWithDisk(int marked = 0) {
  testhost_reset();
  Bytes rom(0x8000, 0x11);
  for (const char* name : {"CPC464", "CPC664", "CPC6128"}) testhost_add_resource(name, "ROM", rom);
  Bytes amsdos(0x4000, 0x77);
  amsdos[0] = 1;
  testhost_add_resource("AMSDOS", "ROM", amsdos);
  ASSERT_EQ(emulator_init(), 0);
  fdc_reset();
  fdc_set_motor(1);
  driveA.tracks = 40;
  disk_track& t = driveA.track[0][0];
  t.sectors = 9;
  t.size = 9 * 512;
  t.data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(t.size)));
  for (int n = 0; n < 9; ++n) {
    disk_sector& s = t.sector[n];
    const uint8_t id = static_cast<uint8_t>(0xC1 + n);
    s.chrn[0] = 0, s.chrn[1] = 0, s.chrn[2] = id, s.chrn[3] = 2;
    s.st1 = 0;
    s.st2 = id == marked ? 0x40 : 0;
    s.size = 512;
    s.data = t.data + n * 512;
    std::memset(s.data, id, 512);
  }
  // Clear the ready changes that switching the motor on reported.
  for (int n = 0; n < 4; ++n) {
    fdc_write_data(0x08);
    while (fdc_read_status() & 0x40) fdc_read_data();
  }
}

struct Outcome {
  Bytes data;    // bytes the controller gave in the execution phase
  Bytes result;  // the result phase
};

// Sends a command, answers its execution phase (reading every byte, or writing `fill`), and
// reads its result phase.
Outcome Command(const Bytes& bytes, uint8_t fill = 0xE5) {
  Outcome out;
  for (uint8_t b : bytes) fdc_write_data(b);
  for (int guard = 0; fdc_in_execution() && guard < 200000; ++guard) {
    if (fdc_read_status() & 0x40) out.data.push_back(fdc_read_data());
    else fdc_write_data(fill);
  }
  for (int guard = 0; (fdc_read_status() & 0xD0) == 0xD0 && guard < 16; ++guard)
    out.result.push_back(fdc_read_data());
  return out;
}

TEST(SolvindFdc, CommandsAndResults) {
  const struct {
    const char* what;
    int marked;
    Bytes command;
    size_t data_bytes;
    Bytes result;
  } kCases[] = {
      {"read on drive B without a disk", 0, {0x46, 0x01, 0, 0, 0xC1, 2, 0xC1, 0x2A, 0xFF}, 0,
       {0x49, 0, 0, 0, 0, 0xC1, 2}},
      {"read C1 to C9 ends at the end of the cylinder", 0, {0x46, 0x00, 0, 0, 0xC1, 2, 0xC9, 0x2A, 0xFF},
       9 * 512, {0x40, 0x80, 0, 0, 0, 0xC9, 2}},
      {"read one sector", 0, {0x46, 0x00, 0, 0, 0xC5, 2, 0xC5, 0x2A, 0xFF}, 512, {0x40, 0x80, 0, 0, 0, 0xC5, 2}},
      {"a control mark without skip ends normally after its sector", 0xC3,
       {0x46, 0x00, 0, 0, 0xC3, 2, 0xC9, 0x2A, 0xFF}, 512, {0x00, 0x00, 0x40, 0, 0, 0xC3, 2}},
      {"skip passes over the marked sector", 0xC3, {0x66, 0x00, 0, 0, 0xC3, 2, 0xC4, 0x2A, 0xFF}, 512,
       {0x40, 0x80, 0, 0, 0, 0xC4, 2}},
      {"a missing sector", 0, {0x46, 0x00, 0, 0, 0xD0, 2, 0xD0, 0x2A, 0xFF}, 0, {0x40, 0x04, 0, 0, 0, 0xD0, 2}},
      {"a sector on another cylinder", 0, {0x46, 0x00, 5, 0, 0xC1, 2, 0xC1, 0x2A, 0xFF}, 0,
       {0x40, 0x04, 0x10, 5, 0, 0xC1, 2}},
      {"write C2 to C3", 0, {0x45, 0x00, 0, 0, 0xC2, 2, 0xC3, 0x2A, 0xFF}, 0, {0x40, 0x80, 0, 0, 0, 0xC3, 2}},
      {"write with the multi-track bit is invalid", 0, {0xC5}, 0, {0x80}},
      {"an unknown command is invalid", 0, {0x1F}, 0, {0x80}},
      {"read ID", 0, {0x4A, 0x00}, 0, {0x00, 0, 0, 0, 0, 0xC1, 2}},
      {"sense drive status on track 0", 0, {0x04, 0x00}, 0, {0x30}},
      {"sense drive status without a disk", 0, {0x04, 0x01}, 0, {0x59}},
      {"sense interrupt status with nothing pending", 0, {0x08}, 0, {0x80}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StartWithDisk(c.marked);
    const Outcome out = Command(c.command);
    EXPECT_EQ(out.data.size(), c.data_bytes);
    EXPECT_EQ(Hex(out.result), Hex(c.result));
  }
}

TEST(SolvindFdc, ReadGivesTheSectorsBytesAndWriteStaysInMemory) {
  StartWithDisk();
  Outcome out = Command({0x46, 0x00, 0, 0, 0xC2, 2, 0xC3, 0x2A, 0xFF});
  ASSERT_EQ(out.data.size(), 1024u);
  EXPECT_EQ(out.data[0], 0xC2);
  EXPECT_EQ(out.data[511], 0xC2);
  EXPECT_EQ(out.data[512], 0xC3);
  out = Command({0x45, 0x00, 0, 0, 0xC4, 2, 0xC4, 0x2A, 0xFF}, 0x5A);
  EXPECT_EQ(Hex(out.result), Hex({0x40, 0x80, 0, 0, 0, 0xC4, 2}));
  out = Command({0x46, 0x00, 0, 0, 0xC4, 2, 0xC4, 0x2A, 0xFF});
  ASSERT_EQ(out.data.size(), 512u);
  EXPECT_EQ(out.data[0], 0x5A);
  EXPECT_EQ(out.data[511], 0x5A);
  // Write deleted data marks the sector: a later read without skip stops after it.
  Command({0x49, 0x00, 0, 0, 0xC6, 2, 0xC6, 0x2A, 0xFF});
  out = Command({0x46, 0x00, 0, 0, 0xC6, 2, 0xC9, 0x2A, 0xFF});
  EXPECT_EQ(out.data.size(), 512u);
  EXPECT_EQ(Hex(out.result), Hex({0x00, 0x00, 0x40, 0, 0, 0xC6, 2}));
}

TEST(SolvindFdc, SeekStopsAtTheLastTrack) {
  StartWithDisk();
  Command({0x4A, 0x00});
  EXPECT_TRUE(Command({0x0F, 0x00, 120}).result.empty());
  EXPECT_EQ(Hex(Command({0x08}).result), Hex({0x20, 101}));
  EXPECT_TRUE(Command({0x07, 0x00}).result.empty());
  EXPECT_EQ(Hex(Command({0x08}).result), Hex({0x20, 0}));
}

// A seek's or recalibrate's interrupt status is its own, whatever the command before it ended
// with: after a read that ends at the end of the cylinder (ST0 0x40, as every CPC read does)
// or an invalid command (0x80), seek end with the drive; a recalibrate that cannot bring the
// head to track 0 (drive B has no disk) adds abnormal end and equipment check.
TEST(SolvindFdc, SeekStatusCarriesNothingOfTheCommandBefore) {
  const Bytes read_to_the_end = {0x46, 0x00, 0, 0, 0xC1, 2, 0xC9, 0x2A, 0xFF};
  const struct {
    const char* what;
    Bytes before, seek;
    int b_track;  // drive B's head before the seek
    Bytes status;
  } kCases[] = {
      {"seek A after a read", read_to_the_end, {0x0F, 0x00, 11}, 0, {0x20, 11}},
      {"recalibrate A after a read", read_to_the_end, {0x07, 0x00}, 0, {0x20, 0}},
      {"seek A after an invalid command", {0x1F}, {0x0F, 0x00, 3}, 0, {0x20, 3}},
      {"seek B without a disk after a read", read_to_the_end, {0x0F, 0x01, 5}, 7, {0x21, 7}},
      {"recalibrate B without a disk, head on 7", read_to_the_end, {0x07, 0x01}, 7, {0x71, 7}},
      {"recalibrate B without a disk, head on 0", read_to_the_end, {0x07, 0x01}, 0, {0x21, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StartWithDisk();
    driveB.current_track = c.b_track;
    Command(c.before);
    EXPECT_TRUE(Command(c.seek).result.empty());
    EXPECT_EQ(Hex(Command({0x08}).result), Hex(c.status));
  }
}

// The overrun of a transfer that the byte timer completed belongs to that command only: the
// next read, served by the CPU, ends normally.
TEST(SolvindFdc, OverrunEndsWithItsCommand) {
  const struct {
    const char* what;
    int track;  // where the command works (the read is on track 0)
    Bytes command;
  } kCases[] = {
      {"write", 0, {0x45, 0x00, 0, 0, 0xC2, 2, 0xC2, 0x2A, 0xFF}},
      {"format", 1, {0x4D, 0x00, 2, 1, 0x52, 0xE5}},
      {"scan equal", 0, {0x51, 0x00, 0, 0, 0xC3, 2, 0xC3, 0x2A, 0x01}},
      {"read", 0, {0x46, 0x00, 0, 0, 0xC1, 2, 0xC1, 0x2A, 0xFF}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StartWithDisk();
    driveA.current_track = c.track;
    for (uint8_t b : c.command) fdc_write_data(b);
    ASSERT_TRUE(fdc_in_execution());
    for (int n = 0; n < 4000 && fdc_in_execution(); ++n) fdc_byte_timer(2048);
    ASSERT_FALSE(fdc_in_execution());
    while ((fdc_read_status() & 0xD0) == 0xD0) fdc_read_data();
    driveA.current_track = 0;
    const Outcome read = Command({0x46, 0x00, 0, 0, 0xC5, 2, 0xC5, 0x2A, 0xFF});
    EXPECT_EQ(read.data.size(), 512u);
    EXPECT_EQ(Hex(read.result), Hex({0x40, 0x80, 0, 0, 0, 0xC5, 2}));
  }
}

// The byte timer moves the bytes itself when the CPU does not, and flags the overrun.
TEST(SolvindFdc, ByteTimerCompletesAnUnservedRead) {
  StartWithDisk();
  for (uint8_t b : Bytes{0x46, 0x00, 0, 0, 0xC1, 2, 0xC1, 0x2A, 0xFF}) fdc_write_data(b);
  ASSERT_TRUE(fdc_in_execution());
  for (int n = 0; n < 2000 && fdc_in_execution(); ++n) fdc_byte_timer(2048);
  EXPECT_FALSE(fdc_in_execution());
  Bytes result;
  while ((fdc_read_status() & 0xD0) == 0xD0 && result.size() < 16) result.push_back(fdc_read_data());
  EXPECT_EQ(Hex(result), Hex({0x40, 0x10, 0, 0, 0, 0xC1, 2}));
}

// Formatting: the IDs the CPU sends become the track's sectors, filled with the filler byte; a
// track over the size limit, a count of 0 or one over 29, or a huge size code leave it
// unformatted, and reads of it then end with a missing address mark.
TEST(SolvindFdc, FormatAndItsLimits) {
  auto ids = [](int count, uint8_t n) {
    Bytes b;
    for (int k = 0; k < count; ++k) b.insert(b.end(), {0, 0, static_cast<uint8_t>(0x41 + k), n});
    return b;
  };
  auto format = [](uint8_t n, uint8_t count, uint8_t gap, const Bytes& id_bytes) {
    for (uint8_t b : Bytes{0x4D, 0x00, n, count, gap, 0xE5}) fdc_write_data(b);
    size_t k = 0;
    while (fdc_in_execution() && k < id_bytes.size()) fdc_write_data(id_bytes[k++]);
    Bytes result;
    while ((fdc_read_status() & 0xD0) == 0xD0 && result.size() < 16) result.push_back(fdc_read_data());
    return result;
  };
  const struct {
    const char* what;
    uint8_t n, count, gap;
    bool formatted;
  } kCases[] = {
      {"nine sectors of 512 bytes", 2, 9, 0x52, true},
      {"over the 5990-byte limit", 2, 10, 0x52, false},
      {"a size code of 255", 255, 1, 0x52, false},
      {"a count of 0", 2, 0, 0x52, false},
      {"a count over 29", 0, 31, 0x10, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StartWithDisk();
    driveA.current_sector = 8;  // past the count of a shorter new track
    const Bytes result = format(c.n, c.count, c.gap, ids(c.count, c.n));
    ASSERT_FALSE(result.empty());
    EXPECT_FALSE(fdc_in_execution());
    const disk_track& t = driveA.track[0][0];
    EXPECT_EQ(t.sectors, c.formatted ? c.count : 0);
    const Outcome read = Command({0x46, 0x00, 0, 0, 0x41, c.n, 0x41, 0x2A, 0xFF});
    if (c.formatted) {
      EXPECT_EQ(read.data.size(), 512u);
      EXPECT_EQ(read.data[0], 0xE5);
      EXPECT_EQ(Hex(read.result), Hex({0x40, 0x80, 0, 0, 0, 0x41, 2}));
    } else {
      EXPECT_TRUE(read.data.empty());
      ASSERT_GE(read.result.size(), 2u);
      EXPECT_EQ(read.result[0] & 0xC0, 0x40);
      EXPECT_EQ(read.result[1], 0x01);
    }
  }
}

// The sector search starts at the drive's current sector taken modulo the count: a value left
// from a longer track finds the sector all the same.
TEST(SolvindFdc, CurrentSectorPastTheCount) {
  StartWithDisk();
  driveA.current_sector = 25;
  const Outcome out = Command({0x46, 0x00, 0, 0, 0xC7, 2, 0xC7, 0x2A, 0xFF});
  EXPECT_EQ(out.data.size(), 512u);
  EXPECT_EQ(Hex(out.result), Hex({0x40, 0x80, 0, 0, 0, 0xC7, 2}));
}


// A standard DSK of 2 tracks, 1 side, sectors C1 to C9 of 512 bytes filled with their IDs.
Bytes StandardDsk() {
  Bytes d(256, 0);
  std::memcpy(d.data(), "MV - CPCEMU Disk-File\r\nDisk-Info\r\n", 34);
  d[0x30] = 2, d[0x31] = 1, d[0x32] = 0x00, d[0x33] = 0x13;  // 256 + 9 x 512 bytes a track
  for (int t = 0; t < 2; ++t) {
    Bytes h(256, 0);
    std::memcpy(h.data(), "Track-Info\r\n", 12);
    h[0x10] = static_cast<uint8_t>(t), h[0x14] = 2, h[0x15] = 9, h[0x16] = 0x4E, h[0x17] = 0xE5;
    for (int s = 0; s < 9; ++s) {
      h[0x18 + 8 * s] = static_cast<uint8_t>(t), h[0x1A + 8 * s] = static_cast<uint8_t>(0xC1 + s);
      h[0x1B + 8 * s] = 2;
    }
    d.insert(d.end(), h.begin(), h.end());
    for (int s = 0; s < 9; ++s) d.insert(d.end(), 512, static_cast<uint8_t>(0xC1 + s));
  }
  return d;
}

// The same disk as an extended image: the track sizes in the header, each sector's length in
// its list entry.
Bytes ExtendedDsk() {
  Bytes d = StandardDsk();
  std::memcpy(d.data(), "EXTENDED CPC DSK File\r\nDisk-Info\r\n", 34);
  d[0x32] = d[0x33] = 0;
  d[0x34] = d[0x35] = 19;
  for (int t = 0; t < 2; ++t)
    for (int s = 0; s < 9; ++s) d[256 + t * 19 * 256 + 0x1E + 8 * s + 1] = 2;  // 512
  return d;
}

void PutFile(const char* path, const Bytes& bytes) {
  FILE* f = std::fopen(path, "wb");
  ASSERT_TRUE(f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

time_t ModifiedTime(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? st.st_mtime : 0;
}

// Ejecting writes a changed disc back into its file in the layout it was read in, and only
// then: a disc that was only read keeps its file untouched (its time stays an old one), and a
// disc from a zip member is not written and the loss is told on the standard error stream.
TEST(SolvindFdc, EjectWritesAChangedDiscBack) {
  const Bytes write_c4 = {0x45, 0x00, 0, 0, 0xC4, 2, 0xC4, 0x2A, 0xFF};
  const Bytes read_c4 = {0x46, 0x00, 0, 0, 0xC4, 2, 0xC4, 0x2A, 0xFF};
  const Bytes format_one = {0x4D, 0x00, 1, 1, 0x10, 0x33};
  const struct {
    const char* what;
    bool extended;
    Bytes command;
    bool zipped;
    bool written;
  } kCases[] = {
      {"standard, a sector written", false, write_c4, false, true},
      {"extended, a sector written", true, write_c4, false, true},
      {"standard, track 0 formatted anew", false, format_one, false, true},
      {"standard, only read", false, read_c4, false, false},
      {"from a zip member, a sector written", false, write_c4, true, false},
  };
  const char* path = "fdc_writeback.dsk";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StartWithDisk();
    const Bytes image = c.extended ? ExtendedDsk() : StandardDsk();
    PutFile(path, image);
    struct utimbuf old_time = {946684800, 946684800};  // 2000-01-01
    ASSERT_EQ(0, utime(path, &old_time));
    ASSERT_EQ(0, load_disk_image(path, 0));
    if (c.zipped) mark_disk_zipped(0, "games.zip");
    const Outcome out = Command(c.command, 0x5A);
    ASSERT_FALSE(out.result.empty());
    testing::internal::CaptureStderr();
    eject_disk_image(0);
    const std::string errors = testing::internal::GetCapturedStderr();
    Bytes after;
    ASSERT_TRUE(testhost_read_file(path, &after));
    EXPECT_EQ(c.written, ModifiedTime(path) != 946684800);
    EXPECT_EQ(c.zipped, errors.find("games.zip") != std::string::npos) << errors;
    if (!c.written) {
      EXPECT_TRUE(after == image);
      continue;
    }
    EXPECT_EQ(0, std::memcmp(after.data(), c.extended ? "EXTENDED" : "MV - CPC", 8));
    // The file reads back with the change, and track 1 as it was.
    ASSERT_EQ(0, load_disk_image(path, 0));
    const disk_track& t0 = driveA.track[0][0];
    if (c.command == format_one) {
      ASSERT_EQ(1, t0.sectors);
      EXPECT_EQ(256, t0.sector[0].size);
      EXPECT_EQ(0x33, t0.sector[0].data[255]);
    } else {
      ASSERT_EQ(9, t0.sectors);
      EXPECT_EQ(0xC4, t0.sector[3].chrn[2]);
      EXPECT_EQ(0x5A, t0.sector[3].data[0]);
      EXPECT_EQ(0x5A, t0.sector[3].data[511]);
      EXPECT_EQ(0xC5, t0.sector[4].data[0]);
    }
    ASSERT_EQ(9, driveA.track[1][0].sectors);
    EXPECT_EQ(0xC9, driveA.track[1][0].sector[8].data[511]);
    eject_disk_image(0);
    EXPECT_TRUE(testhost_read_file(path, &after));
  }
  std::remove(path);
}

void MakeReadOnly(const char* path, bool read_only) {
  ASSERT_EQ(0, chmod(path, read_only ? S_IRUSR : (S_IRUSR | S_IWUSR)));
}

// The disc of a read-only file is write-protected, as a real disc with its tab open: sense
// drive status shows it, writes and formats end at once as "not writable" (AMSDOS then says
// the disc is write protected), reads work, and ejecting leaves the file as it was, read-only.
TEST(SolvindFdc, ReadOnlyFileIsAWriteProtectedDisc) {
  const char* path = "fdc_readonly.dsk";
  const struct {
    const char* what;
    Bytes command;
    size_t data_bytes;
    Bytes result;
  } kCases[] = {
      {"sense drive status", {0x04, 0x00}, 0, {0x70}},
      {"write data", {0x45, 0x00, 0, 0, 0xC4, 2, 0xC4, 0x2A, 0xFF}, 0, {0x40, 0x02, 0, 0, 0, 0xC4, 2}},
      {"write deleted data", {0x49, 0x00, 0, 0, 0xC4, 2, 0xC4, 0x2A, 0xFF}, 0, {0x40, 0x02, 0, 0, 0, 0xC4, 2}},
      {"format track", {0x4D, 0x00, 1, 1, 0x10, 0x33}, 0, {0x40, 0x02, 0, 1, 1, 0x10, 0x33}},
      {"read data", {0x46, 0x00, 0, 0, 0xC4, 2, 0xC4, 0x2A, 0xFF}, 512, {0x40, 0x80, 0, 0, 0, 0xC4, 2}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StartWithDisk();
    const Bytes image = StandardDsk();
    std::remove(path);
    PutFile(path, image);
    struct utimbuf old_time = {946684800, 946684800};
    ASSERT_EQ(0, utime(path, &old_time));
    MakeReadOnly(path, true);
    ASSERT_EQ(0, load_disk_image(path, 0));
    const Outcome out = Command(c.command, 0x5A);
    EXPECT_EQ(c.data_bytes, out.data.size());
    EXPECT_EQ(Hex(c.result), Hex(out.result));
    EXPECT_EQ(0xC4, driveA.track[0][0].sector[3].data[0]) << "the sector in memory as it was";
    eject_disk_image(0);
    Bytes after;
    ASSERT_TRUE(testhost_read_file(path, &after));
    EXPECT_TRUE(after == image);
    EXPECT_EQ(946684800, ModifiedTime(path));
    struct stat st;
    ASSERT_EQ(0, stat(path, &st));
    EXPECT_FALSE(st.st_mode & S_IWUSR) << "still read-only";
    MakeReadOnly(path, false);
  }
  std::remove(path);
}

// A track formatted past the disc's last one (a seek may go to track 101) grows the disc: the
// image written back counts it in its header and holds it, the tracks between unformatted.
// A file of the user's beside the image, named as a scratch file might be, stays untouched.
TEST(SolvindFdc, FormatPastTheLastTrackGrowsTheImage) {
  const char* path = "fdc_grow.dsk";
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended" : "standard");
    StartWithDisk();
    PutFile(path, extended ? ExtendedDsk() : StandardDsk());
    const Bytes mine = {'m', 'i', 'n', 'e'};
    PutFile("fdc_grow.dsk.new", mine);
    ASSERT_EQ(0, load_disk_image(path, 0));
    ASSERT_EQ(2, driveA.tracks);
    Command({0x0F, 0x00, 5});
    EXPECT_EQ(Hex({0x20, 5}), Hex(Command({0x08}).result));
    // One sector of 256 bytes, its ID C 5, H 0, R &41, N 1.
    for (uint8_t b : {0x4D, 0x00, 1, 1, 0x10, 0x33, 5, 0, 0x41, 1}) fdc_write_data(b);
    const Outcome out = Command({});
    EXPECT_EQ(Hex({0x00, 0x00, 0x00, 5, 0, 0x41, 1}), Hex(out.result));
    // Read back before ejecting.
    const Outcome read = Command({0x46, 0x00, 5, 0, 0x41, 1, 0x41, 0x2A, 0xFF});
    EXPECT_EQ(256u, read.data.size()) << Hex(read.result);
    eject_disk_image(0);
    Bytes after;
    ASSERT_TRUE(testhost_read_file(path, &after));
    EXPECT_EQ(6, after[0x30]) << "tracks in the header";
    ASSERT_EQ(0, load_disk_image(path, 0));
    ASSERT_EQ(6, driveA.tracks);
    ASSERT_EQ(1, driveA.track[5][0].sectors);
    EXPECT_EQ(0x41, driveA.track[5][0].sector[0].chrn[2]);
    EXPECT_EQ(0x33, driveA.track[5][0].sector[0].data[255]);
    for (int t = 2; t < 5; ++t) EXPECT_EQ(0, driveA.track[t][0].sectors) << t;
    EXPECT_EQ(0xC9, driveA.track[1][0].sector[8].data[511]);
    eject_disk_image(0);
    Bytes kept;
    ASSERT_TRUE(testhost_read_file("fdc_grow.dsk.new", &kept));
    EXPECT_TRUE(kept == mine) << "the user's file";
  }
  std::remove(path);
  std::remove("fdc_grow.dsk.new");
}

struct Unsaved {
  int drive, why;
  std::string file, reason;
  int saved_as;  // save_disk_image_as's result
};
std::vector<Unsaved> g_unsaved;
const char* g_save_as;

void RecordUnsaved(int drive, const char* file, int why, const char* reason) {
  char because[256] = "";
  const int saved = g_save_as ? save_disk_image_as(drive, g_save_as, because, sizeof because) : -1;
  g_unsaved.push_back({drive, why, file, reason ? reason : "", saved});
}

// A changed disc that does not reach its file goes to the host's hook while it is still in the
// drive, which can save it elsewhere: a disc from a zip member, a write-back that fails (here
// the image's folder is gone), and a disc whose file another program rewrote since it was
// loaded (that program's bytes stay), also with the same size within one step of the file
// system's clock (the write time put back).  A disc that did reach its file, or was not
// changed, is not handed over.
TEST(SolvindFdc, DiscThatDoesNotReachItsFileGoesToTheHook) {
  const Bytes write_c4 = {0x45, 0x00, 0, 0, 0xC4, 2, 0xC4, 0x2A, 0xFF};
  const Bytes read_c4 = {0x46, 0x00, 0, 0, 0xC4, 2, 0xC4, 0x2A, 0xFF};
  const struct {
    const char* what;
    Bytes command;
    bool zipped, folder_gone, rewritten, same_step;
    int why;  // 0: the hook is not called
  } kCases[] = {
      {"from a zip member", write_c4, true, false, false, false, DISC_FROM_ZIP},
      {"the write-back fails", write_c4, false, true, false, false, DISC_NOT_WRITTEN},
      {"another program rewrote the file", write_c4, false, false, true, false, DISC_FILE_CHANGED},
      {"another program rewrote it within one clock step", write_c4, false, false, true, true, DISC_FILE_CHANGED},
      {"written back", write_c4, false, false, false, false, 0},
      {"only read", read_c4, false, true, false, false, 0},
  };
  disc_unsaved_hook = RecordUnsaved;
  const char* rescued = "fdc_rescued.dsk";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StartWithDisk();
    g_unsaved.clear();
    g_save_as = rescued;
    std::remove(rescued);
#ifdef _WIN32
    _mkdir("fdc_gone");
#else
    mkdir("fdc_gone", 0755);
#endif
    const char* path = "fdc_gone/disc.dsk";
    PutFile(path, StandardDsk());
    struct utimbuf old_time = {946684800, 946684800};  // 2000-01-01
    ASSERT_EQ(0, utime(path, &old_time));
    ASSERT_EQ(0, load_disk_image(path, 0));
    if (c.zipped) mark_disk_zipped(0, "games.zip");
    Command(c.command, 0x5A);
    // The other program's image: one track more, or within one clock step the same size with
    // another sector byte (its write time then put back).
    Bytes theirs = StandardDsk();
    if (c.same_step) {
      theirs[256 + 0x100 + 5 * 512] = 0xE5;
    } else {
      theirs[0x30] = static_cast<uint8_t>(theirs[0x30] + 1);
      theirs.insert(theirs.end(), theirs.begin() + 256, theirs.begin() + 256 + 19 * 256);
    }
    if (c.rewritten) PutFile(path, theirs);
    if (c.same_step) {
      ASSERT_EQ(0, utime(path, &old_time));
    }
    if (c.folder_gone) {
      std::remove(path);
      rmdir("fdc_gone");
    }
    eject_disk_image(0);
    ASSERT_EQ(c.why ? 1u : 0u, g_unsaved.size());
    if (c.rewritten) {
      Bytes after;
      ASSERT_TRUE(testhost_read_file(path, &after));
      EXPECT_TRUE(after == theirs) << "the other program's bytes";
      ASSERT_EQ(0, load_disk_image(path, 0)) << "the other program's image";
      EXPECT_EQ(static_cast<int>(theirs[0x30]), driveA.tracks);
      EXPECT_EQ(0xC4, driveA.track[0][0].sector[3].data[0]) << "not the disc's write";
      driveA.changed = 0;
      eject_disk_image(0);
    }
    std::remove(path);
    rmdir("fdc_gone");
    if (!c.why) continue;
    const Unsaved& u = g_unsaved[0];
    EXPECT_EQ(0, u.drive);
    EXPECT_EQ(c.why, u.why);
    EXPECT_EQ(c.zipped ? "games.zip" : path, u.file);
    EXPECT_EQ(c.why == DISC_NOT_WRITTEN, !u.reason.empty()) << u.reason;
    EXPECT_EQ(0, u.saved_as);
    ASSERT_EQ(0, load_disk_image(rescued, 0)) << "saved elsewhere";
    EXPECT_EQ(0x5A, driveA.track[0][0].sector[3].data[0]);
    EXPECT_EQ(0xC9, driveA.track[1][0].sector[8].data[511]);
    eject_disk_image(0);
  }
  disc_unsaved_hook = nullptr;
  g_save_as = nullptr;
  std::remove(rescued);
}

bool ProgramEnded(void*) { return pbRAM[0x8030] != 0x55; }

TEST(SolvindFdc, DiscProgramFormatsAndWritesInMemory) {
  Bytes program;
  ASSERT_TRUE(testhost_read_file(SOLVIND_FDC_PROGRAM, &program)) << SOLVIND_FDC_PROGRAM;
  testhost_reset();
  program.resize(0x8000, 0);
  for (const char* name : {"CPC464", "CPC664", "CPC6128"}) testhost_add_resource(name, "ROM", program);
  solvind_config.rom_file[7][0] = 0;
  ASSERT_EQ(0, emulator_init());
  ASSERT_TRUE(testhost_set_surface(32, 0));
  const Bytes image = StandardDsk();
  {
    FILE* f = std::fopen("fdc_program.dsk", "wb");
    ASSERT_TRUE(f);
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
  }
  ASSERT_EQ(0, load_disk_image("fdc_program.dsk", 0));
  testhost_run(100, 0, ProgramEnded, nullptr);
  ASSERT_EQ(0x55, pbRAM[0x8030]) << "the program ends";

  EXPECT_EQ(0x00, pbRAM[0x8000] & 0xC0) << "the format ends normally";
  EXPECT_EQ(Hex({0x40, 0x80, 0, 0, 0, 0x43, 2}), Hex(Bytes(pbRAM + 0x8010, pbRAM + 0x8017))) << "write";
  EXPECT_EQ(Hex({0x40, 0x80, 0, 0, 0, 0x43, 2}), Hex(Bytes(pbRAM + 0x8020, pbRAM + 0x8027))) << "read";
  int wrong = 0;
  for (int k = 0; k < 512; ++k) {
    const int a = 0x8100 + k;
    wrong += pbRAM[0x8400 + k] != static_cast<uint8_t>((a & 0xFF) ^ (a >> 8));
  }
  EXPECT_EQ(0, wrong) << "the sector reads back as written";
  // In memory: the new track's nine IDs, the written sector, the others of the filler.
  const disk_track& t = driveA.track[0][0];
  ASSERT_EQ(9, t.sectors);
  for (int s = 0; s < 9; ++s) {
    EXPECT_EQ(0x41 + s, t.sector[s].chrn[2]);
    EXPECT_EQ(2, t.sector[s].chrn[3]);
    if (s != 2) {
      EXPECT_EQ(0xE5, t.sector[s].data[100]);
    }
  }
  EXPECT_EQ(0, std::memcmp(t.sector[2].data, pbRAM + 0x8100, 512));
  EXPECT_EQ(0xC1, driveA.track[1][0].sector[0].chrn[2]) << "track 1 untouched";
  // The file is as it was while the disc is in the drive, and holds the new track once it is
  // ejected.
  Bytes after;
  ASSERT_TRUE(testhost_read_file("fdc_program.dsk", &after));
  EXPECT_TRUE(after == image);
  eject_disk_image(0);
  ASSERT_EQ(0, load_disk_image("fdc_program.dsk", 0));
  EXPECT_EQ(0x43, driveA.track[0][0].sector[2].chrn[2]);
  EXPECT_EQ(0, std::memcmp(driveA.track[0][0].sector[2].data, pbRAM + 0x8100, 512));
  eject_disk_image(0);
  emulator_free();
  std::remove("fdc_program.dsk");
}

}  // namespace
