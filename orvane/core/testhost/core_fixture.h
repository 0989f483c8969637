// The fixtures most core tests start from: a core started on the test host's dummy ROM images
// for each case and shut down after it, and the same with a windowed renderer over a 32-bit
// test surface.
#pragma once

#include <gtest/gtest.h>

#include "core.h"
#include "renderer.h"
#include "testhost.h"

class CoreOnDummyRoms : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostReset();
    TestHostServeDummyRoms();
    ASSERT_EQ(CoreInit(), 1);
  }
  void TearDown() override { CoreShutdown(); }
};

class RenderingCoreOnDummyRoms : public CoreOnDummyRoms {
 protected:
  void SetUp() override {
    CoreOnDummyRoms::SetUp();
    if (HasFatalFailure()) return;
    TestHostSetSurfaceFormat(32, 64);
    ASSERT_EQ(SetupWindowedRenderer(), 1);
  }
};
