// The running Orvane machine of the fuzz targets that need one (snapshots, cartridges,
// cheats): started once per process on the test host's dummy ROM images.
#pragma once

#include <stdlib.h>

#include "core.h"
#include "testhost.h"

namespace fuzz {

inline void start_orvane_once() {
  static bool started = [] {
    TestHostReset();
    TestHostServeDummyRoms();
    if (CoreInit() != 1) abort();
    return true;
  }();
  (void)started;
}

}  // namespace fuzz
