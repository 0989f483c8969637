// The in-memory test host behaves as the core relies on the host interface: whole-file and
// resource loads, ROM-set naming and the OS/BASIC halves, saves, file handles, the surface
// with its padded pitch, the sound ring's split point and the frame-counted quit.
#include "testhost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

class TestHost : public ::testing::Test {
 protected:
  void SetUp() override { TestHostReset(); }
};

TEST_F(TestHost, LoadsFilesAndResources) {
  uint8_t* data = reinterpret_cast<uint8_t*>(1);
  uint32_t length = 7;
  int owned = 5;
  EXPECT_EQ(HostLoadFile(nullptr, &data, &length, &owned), 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(HostLoadFile("", &data, &length, &owned), 0);
  TestHostPutFile("empty.bin", std::vector<uint8_t>());
  EXPECT_EQ(HostLoadFile("empty.bin", &data, &length, &owned), 0);
  TestHostPutFile("Game.ROM", std::vector<uint8_t>{1, 2, 3});
  ASSERT_EQ(HostLoadFile("game.rom", &data, &length, &owned), 1);  // names ignore case
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(data[2], 3);
  FreeIfNotNull(data);
  FreeIfNotNull(nullptr);
  EXPECT_EQ(TestHostGetStats()->free_calls, 1);

  // "<cpc6128.rom>" with ROM set 0: the whole resource, not copied; set 5 and "os": its
  // first half; "basic": its second half.
  std::vector<uint8_t> rom(0x8000);
  for (size_t k = 0; k < rom.size(); ++k) rom[k] = static_cast<uint8_t>(k >> 8);
  TestHostAddResource("ROM", "CPC6128", rom);
  HostSelectRomSet(HOST_ROMSET_NONE);
  ASSERT_EQ(HostLoadFile("<cpc6128.rom>", &data, &length, &owned), 1);
  EXPECT_EQ(length, 0x8000u);
  EXPECT_EQ(owned, 0);
  uint8_t* whole = data;
  HostSelectRomSet(HOST_ROMSET_CPC6128);
  ASSERT_NE(HostLoadRomResource("os.rom", &data, &length), nullptr);
  EXPECT_EQ(data, whole);
  EXPECT_EQ(length, 0x4000u);
  ASSERT_NE(HostLoadRomResource("BASIC.ROM", &data, &length), nullptr);
  EXPECT_EQ(data, whole + 0x4000);
  EXPECT_EQ(data[0], 0x40);
  TestHostWithholdResource("ROM", "CPC6128");
  EXPECT_EQ(HostLoadRomResource("os.rom", &data, &length), nullptr);
  EXPECT_EQ(HostLoadFile("<>", &data, &length, nullptr), 0);
}

TEST_F(TestHost, SavesAndFileHandles) {
  const uint8_t bytes[] = {9, 8, 7};
  EXPECT_EQ(HostSaveFile("out.bin", bytes, 0), 0);
  EXPECT_EQ(TestHostGetFile("out.bin"), nullptr);  // length 0 creates no file
  EXPECT_EQ(HostSaveFile("", bytes, 3), 0);
  EXPECT_EQ(HostSaveFile("out.bin", nullptr, 3), 0);
  EXPECT_EQ(HostSaveFile("out.bin", bytes, 3), 1);
  ASSERT_NE(TestHostGetFile("OUT.BIN"), nullptr);

  HostFile w = HostOpenFile("rec.tmp", HOST_FILE_WRITE);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(HostWriteFile(w, bytes, 3), 1);
  EXPECT_EQ(HostWriteFile(w, bytes, 2), 1);
  EXPECT_EQ(HostCloseFile(w), 1);
  HostFile r = HostOpenFile("rec.tmp", HOST_FILE_READ);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(HostFileLength(r), 5u);
  uint8_t back[5];
  EXPECT_EQ(HostReadFile(r, back, 5), 1);
  EXPECT_EQ(back[3], 9);
  EXPECT_EQ(HostReadFile(r, back, 1), 0);  // nothing left: not a whole record
  EXPECT_EQ(HostCloseFile(r), 1);
  EXPECT_EQ(HostOpenFile("missing", HOST_FILE_READ), nullptr);
  EXPECT_EQ(HostCloseFile(nullptr), 0);
  EXPECT_EQ(HostFileLength(nullptr), 0u);
  EXPECT_EQ(HostReadFile(nullptr, back, 1), 0);
  EXPECT_EQ(TestHostGetStats()->open_files, 0);
}

TEST_F(TestHost, SurfaceOfEachDepthHasAWiderPitch) {
  const int depths[] = {8, 16, 32};
  for (int bpp : depths) {
    TestHostSetSurfaceFormat(bpp, 40);
    ASSERT_EQ(HostSetDisplayMode(HOST_DISPLAY_WINDOWED, 768, 544, 0), 1);
    ASSERT_EQ(HostLockSurface(), 1);
    const HostSurfaceLock* lock = HostGetSurfaceLock();
    EXPECT_EQ(lock->width, 768);
    EXPECT_EQ(lock->pitch, 768 * bpp / 8 + 40);
    EXPECT_EQ(HostGetPixelFormat()->bits_per_pixel, bpp);
    HostUnlockSurface();
  }
  EXPECT_EQ(HostGetPixelFormat()->red_mask, 0xFF0000u);
  TestHostFailSurfaceLock(true);
  EXPECT_EQ(HostLockSurface(), 0);
  EXPECT_EQ(HostSetDisplayMode(3, 10, 10, 0), 0);
}

TEST_F(TestHost, SoundLockSplitsAtTheRingEnd) {
  void *a, *b;
  uint32_t na, nb;
  EXPECT_EQ(HostSoundAvailable(), 0);
  EXPECT_EQ(HostGetSoundFormat(), nullptr);
  EXPECT_EQ(HostLockSoundBuffer(&a, &na, &b, &nb, 10), 0);
  TestHostSetSound(true, 2, 8, 22050, 100);
  TestHostSetSoundCursor(95);
  ASSERT_EQ(HostLockSoundBuffer(&a, &na, &b, &nb, 10), 1);
  EXPECT_EQ(na, 5u);
  EXPECT_EQ(nb, 5u);
  EXPECT_EQ(b, TestHostSoundRing().data());
  std::memset(a, 1, na);
  std::memset(b, 2, nb);
  HostUnlockSoundBuffer();
  ASSERT_EQ(TestHostSoundLog().size(), 10u);
  EXPECT_EQ(TestHostSoundLog()[4], 1);
  EXPECT_EQ(TestHostSoundLog()[5], 2);
  ASSERT_EQ(HostLockSoundBuffer(&a, &na, &b, &nb, 10), 1);  // the cursor moved on to 5
  EXPECT_EQ(a, TestHostSoundRing().data() + 5);
  EXPECT_EQ(nb, 0u);
  HostUnlockSoundBuffer();
  TestHostFailSoundLock(true);
  EXPECT_EQ(HostLockSoundBuffer(&a, &na, &b, &nb, 10), 0);
}

TEST_F(TestHost, QuitAfterFrames) {
  TestHostRenderSoundOnPace(false);
  TestHostQuitAfterFrames(2);
  HostPaceFrame(1);
  EXPECT_EQ(HostPumpMessages(), 0);
  EXPECT_EQ(HostConsoleQuit(), 0);
  HostPaceFrame(1);
  EXPECT_EQ(HostPumpMessages(), 1);
  EXPECT_EQ(HostConsoleQuit(), 1);
  EXPECT_EQ(TestHostGetStats()->pace_windowed_calls, 2);
}

// The per-pump routine runs in every pump; once it answers quit the pump keeps answering quit
// without asking it again.
int QuitOnThirdPump(void* user) { return ++*static_cast<int*>(user) == 3; }

TEST_F(TestHost, PumpRoutineQuitSticks) {
  int pumps = 0;
  TestHostOnPump(QuitOnThirdPump, &pumps);
  EXPECT_EQ(HostPumpMessages(), 0);
  EXPECT_EQ(HostPumpMessages(), 0);
  EXPECT_EQ(HostPumpMessages(), 1);
  EXPECT_EQ(HostPumpMessages(), 1);
  EXPECT_EQ(pumps, 3);
  EXPECT_EQ(TestHostGetStats()->pump_calls, 4);
  TestHostOnPump(nullptr, nullptr);  // a new routine (or none) starts over
  EXPECT_EQ(HostPumpMessages(), 0);
}

}  // namespace
