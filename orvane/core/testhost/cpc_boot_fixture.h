// The fixture of the core's real-ROM tests: a machine with the ROM images of the shared test
// data (the test skips without them), a windowed renderer over a test surface, and the typing
// of cpc_typing.h hooked onto the firmware's text output and the host's frames.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core.h"
#include "cpc_typing.h"
#include "renderer.h"
#include "shared_testdata.h"
#include "testhost.h"

class CpcBootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostReset();
    if (!TestHostServeRomFolder(RomFolder()))
      GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << "CPC ROM images in " << RomFolder();
    ASSERT_EQ(CoreInit(), 1);
    TestHostSetSurfaceFormat(32, 64);
    ASSERT_EQ(SetupWindowedRenderer(), 1);
    typing = new CpcTyping();
    typing->hook = AddInstructionHook(CpcTextHook, typing);
    TestHostOnFrame(CpcTypeFrame, typing);
  }
  void TearDown() override {
    if (typing) {
      RemoveInstructionHook(&typing->hook);
      delete typing;
      typing = nullptr;
    }
    TestHostOnFrame(nullptr, nullptr);
    EndMedia();
    CoreShutdown();
  }
  // What a test must take out before the core shuts down (tapes, samples).
  virtual void EndMedia() {}
  static std::string RomFolder() { return std::string(TARNBOX_TESTDATA) + "/roms"; }
  CpcTyping* typing = nullptr;
};
