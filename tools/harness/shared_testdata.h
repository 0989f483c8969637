// The shared test data (real ROMs, Z80 exercisers, tapes) that comes from elsewhere: its folder,
// fixed at configure time (TARNBOX_TESTDATA), and the one way a test says that it is missing.
// A test needing a file of it skips with
//   GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << path;
// tools/test-all.sh tells these skips from skips for other reasons by the message's start, and
// fails the run when the data is there but a test still missed it.
#pragma once

#define TARNBOX_TESTDATA_MISSING "shared test data missing: "
