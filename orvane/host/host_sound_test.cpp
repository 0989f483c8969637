// DirectSound with a device (the harness gives this program ALSA's null device, which plays
// faster than real time): the output format and buffer size, silence as 0x80, the menu loop
// stopping and resuming the buffer during a run, and BASIC's SOUND heard in the buffer.
#include <gtest/gtest.h>

#include <windows.h>

#include <dsound.h>

#include <cstdlib>
#include <vector>

#include "emu_driver.h"
#include "core.h"
#include "host_internal.h"
#include "host_test_util.h"
#include "orvane_host.h"
#include "orvane_win.h"

namespace {

bool HaveDevice() { return getenv("ALSA_CONFIG_PATH") != nullptr; }

TEST(SoundDevice, FormatSizeAndSilence) {
  if (!HaveDevice()) GTEST_SKIP() << "run by the harness with ALSA's null device";
  HWND w = CreateWindowExA(0, "STATIC", "sound", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_EQ(StartSound(w), 1);
  EXPECT_EQ(IsSoundActive(), 1);
  EXPECT_EQ(HostSoundAvailable(), 1);
  EXPECT_EQ(SoundChannels(), 2);
  EXPECT_EQ(SoundBitsPerSample(), 8);
  EXPECT_EQ(SoundSampleRate(), 22050);
  EXPECT_EQ(SoundBufferSize(), 8820u);
  const HostSoundFormat* f = HostGetSoundFormat();
  EXPECT_EQ(f->channels, 2);
  EXPECT_EQ(f->bits_per_sample, 8);
  EXPECT_EQ(f->samples_per_second, 22050);
  // A frame of 880 bytes, written as the core does, then the whole buffer cleared.
  void *a = nullptr, *b = nullptr;
  uint32_t na = 0, nb = 0;
  ASSERT_EQ(HostLockSoundBuffer(&a, &na, &b, &nb, 880), 1);
  EXPECT_EQ(na + nb, 880u);
  memset(a, 0x10, na);
  if (b) memset(b, 0x10, nb);
  HostUnlockSoundBuffer();
  EXPECT_EQ(HostLockSoundBuffer(&a, &na, &b, &nb, 8821), 0);  // more than the buffer
  ClearSoundBuffer();
  std::vector<uint8_t> bytes(8820);
  ASSERT_EQ(ReadSoundBuffer(bytes.data(), 8820), 8820u);
  for (size_t i = 0; i < bytes.size(); i++) ASSERT_EQ(bytes[i], 0x80) << i;
  EXPECT_NE(SoundBufferStatus() & DSBSTATUS_PLAYING, 0u);
  PauseSound();
  EXPECT_EQ(SoundBufferStatus() & DSBSTATUS_PLAYING, 0u);
  ResumeSound();
  EXPECT_NE(SoundBufferStatus() & DSBSTATUS_LOOPING, 0u);
  StopSound();
  EXPECT_EQ(IsSoundActive(), 0);
  EXPECT_EQ(SoundBufferStatus(), 0u);
  DestroyWindow(w);
}

TEST(SoundDevice, MenuLoopStopsAndResumes) {
  if (!HaveDevice()) GTEST_SKIP() << "run by the harness with ALSA's null device";
  REQUIRE_REAL_ROMS();
  init_emulator_drivers();
  const emu_driver* row = emu_drivers[EMU_SLOT_ORVANE_BUILTIN];
  emu_instance* inst = row->create(nullptr);
  ASSERT_NE(inst, nullptr);
  HANDLE result = nullptr;
  DWORD during = 0xFFFF, after = 0, in_menu = 0xFFFF;
  int core_sound = -1;
  char* argv[1] = {nullptr};
  RunWatched([&] { result = row->run(inst, nullptr, 1, argv); },
             [&] {
               HWND w = WaitForEmulatorWindow(30000);
               if (!w) return;
               // Frames run once the devices and the core have started.
               const DWORD end = GetTickCount() + 20000;
               while (HostFrameCount() < 10 && (LONG)(GetTickCount() - end) < 0) Sleep(10);
               during = SoundBufferStatus();
               core_sound = IsCoreSoundOn();
               PostMessageA(w, WM_ENTERMENULOOP, 0, 0);
               Sleep(200);
               in_menu = SoundBufferStatus();
               PostMessageA(w, WM_EXITMENULOOP, 0, 0);
               Sleep(200);
               after = SoundBufferStatus();
             },
             20000);
  row->destroy(&inst);
  EXPECT_EQ(result, (HANDLE)1);
  EXPECT_NE(during & DSBSTATUS_PLAYING, 0u);
  EXPECT_EQ(in_menu & DSBSTATUS_PLAYING, 0u);
  EXPECT_NE(after & DSBSTATUS_PLAYING, 0u);
  EXPECT_EQ(core_sound, 1);
  EXPECT_EQ(IsSoundActive(), 0);  // stopped at the run's end
}

// SOUND 1,284,200,15 plays channel A (the left) at 62500 / 284 = 220 Hz: the buffer's
// half-periods between zero crossings average 22050 / 440 samples.
TEST(SoundDevice, BasicSoundIs220HzInTheBuffer) {
  if (!HaveDevice()) GTEST_SKIP() << "run by the harness with ALSA's null device";
  REQUIRE_REAL_ROMS();
  init_emulator_drivers();
  const emu_driver* row = emu_drivers[EMU_SLOT_ORVANE_BUILTIN];
  emu_instance* inst = row->create(nullptr);
  ASSERT_NE(inst, nullptr);
  HANDLE result = nullptr;
  std::vector<uint8_t> bytes(8820);
  DWORD got = 0;
  char* argv[1] = {nullptr};
  StartTextCapture();
  RunWatched([&] { result = row->run(inst, nullptr, 1, argv); },
             [&] {
               if (!WaitForEmulatorWindow(30000) || !WaitForText("Ready", 60000)) return;
               TypeText("sound 1,284,200,15\r", 4, 4);
               WaitHostFrames(30);  // well inside the two seconds of the tone
               got = ReadSoundBuffer(bytes.data(), (DWORD)bytes.size());
             },
             60000);
  StopTextCapture();
  row->destroy(&inst);
  EXPECT_EQ(result, (HANDLE)1);
  ASSERT_EQ(got, 8820u);
  // Half-periods of the left channel; the ring's one seam and stale frames give outliers.
  std::vector<int> halves;
  int last = -1;
  for (int i = 1; i < 4410; i++) {
    if ((bytes[2 * i] > 128) == (bytes[2 * i - 2] > 128)) continue;
    if (last >= 0) halves.push_back(i - last);
    last = i;
  }
  double sum = 0;
  int n = 0;
  for (int h : halves)
    if (h >= 40 && h <= 60) sum += h, n++;
  ASSERT_GT(n, 40) << "no steady tone in the buffer";
  const double hz = 22050.0 / (2 * sum / n);
  EXPECT_NEAR(hz, 220.0, 2.2);
}

}  // namespace
