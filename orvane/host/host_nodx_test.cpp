// Runs without DirectDraw or without DirectInput (the harness withholds the DLL from this
// program): the message shows, the window goes, and no quit message is left for the caller.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

#include "emu_driver.h"
#include "host_test_util.h"
#include "orvane_win.h"

TEST(MissingDirectX, MessageAndCleanEnd) {
  const char* missing = getenv("ORVANE_WITHHELD_DLL");
  if (!missing) GTEST_SKIP() << "run by the harness with a DirectX DLL withheld";
  ASSERT_EQ(GetModuleHandleA(missing), nullptr);
  init_emulator_drivers();
  const emu_driver* row = emu_drivers[EMU_SLOT_ORVANE_BUILTIN];
  emu_instance* inst = row->create(nullptr);
  ASSERT_NE(inst, nullptr);
  HANDLE result = nullptr;
  WatchResult boxes;
  char* argv[1] = {nullptr};
  RunWatched([&] { result = row->run(inst, nullptr, 1, argv); }, [] { WaitForMessageBoxes(1, 10000); },
             15000, &boxes);
  row->destroy(&inst);
  EXPECT_EQ(result, (HANDLE)1);
  EXPECT_EQ(FindEmulatorWindow(), nullptr);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  ASSERT_EQ(boxes.box_texts.size(), 1u);
  EXPECT_EQ(boxes.box_texts[0],
            "The required DirectX components have not been found\r\nPlease re-install DirectX.");
  EXPECT_EQ(boxes.box_captions[0], "Orvane Emulator Error");
}
