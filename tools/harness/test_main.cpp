// main() of every test program made by tarnbox_add_test (in place of gtest_main).  It runs the
// cases as gtest_main does and then tells ctest a run with skipped cases apart from a clean pass:
// when no case failed and at least one skipped, it prints one line per skipped case,
//   [tarnbox-skip] Suite.Case: reason
// and exits with TARNBOX_SKIP_EXIT, which ctest's SKIP_RETURN_CODE reports as "Skipped".  A run
// with a failure keeps GoogleTest's failing status, so a skipped case never hides a failed one;
// tools/test-all.sh collects the lines from ctest's log and names the skipped cases.
// A run that ran no case at all (a filter that matches none, as a renamed case leaves behind
// in an entry that picks its cases by filter) fails, saying so, rather than passing unseen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The first line of the skip message of one test result, or "" when it carries none.
std::string SkipReason(const ::testing::TestResult &r) {
  for (int i = 0; i < r.total_part_count(); i++) {
    const ::testing::TestPartResult &part = r.GetTestPartResult(i);
    if (!part.skipped()) continue;
    std::string m = part.message();
    size_t end = m.find_first_of("\r\n");
    if (end != std::string::npos) m.resize(end);
    return m;
  }
  return "";
}

void PrintSkipped(const ::testing::UnitTest &unit) {
  for (int s = 0; s < unit.total_test_suite_count(); s++) {
    const ::testing::TestSuite *suite = unit.GetTestSuite(s);
    for (int t = 0; t < suite->total_test_count(); t++) {
      const ::testing::TestInfo *info = suite->GetTestInfo(t);
      if (!info->should_run() || !info->result()->Skipped()) continue;
      // A skip in SetUpTestSuite (or a global environment) is recorded beside the cases.
      std::string reason = SkipReason(*info->result());
      if (reason.empty()) reason = SkipReason(suite->ad_hoc_test_result());
      if (reason.empty()) reason = SkipReason(unit.ad_hoc_test_result());
      if (reason.empty()) reason = "(no reason given)";
      std::printf("[tarnbox-skip] %s.%s: %s\n", suite->name(), info->name(), reason.c_str());
    }
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int status = RUN_ALL_TESTS();
  const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
  // Listing the cases runs none, by design.
  if (status == 0 && unit.test_to_run_count() == 0 && !GTEST_FLAG_GET(list_tests)) {
    std::fprintf(stderr,
                 "[tarnbox] no test case ran: the filter '%s' matches none of this program's "
                 "%d cases\n",
                 GTEST_FLAG_GET(filter).c_str(), unit.total_test_count());
    return 1;
  }
  if (status != 0 || unit.skipped_test_count() == 0) return status;
  PrintSkipped(unit);
  return TARNBOX_SKIP_EXIT;
}
