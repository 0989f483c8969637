// The fixture most core tests start from: a core started on the test host's dummy ROM images
// for each case and shut down after it.
#pragma once

#include <gtest/gtest.h>

#include "core.h"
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
