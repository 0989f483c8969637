// Fuzz target: an "MV - SNA" snapshot (versions 1 to 3, with CPC+ and other chunks) read into a
// running Orvane machine on the test host's dummy ROMs, which then runs one frame.
#include <stdlib.h>

#include "core.h"
#include "snapshot.h"
#include "orvane_fuzz_core.h"
#include "testhost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::start_orvane_once();
  if (SnapshotReadBytes(data, size) == 1) {
    TestHostQuitAfterFrames(TestHostGetStats()->pace_calls + 1);
    RunEmulationLoop(0);
  }
  return 0;
}
