#!/usr/bin/env bash
# A test program run with a filter that matches none of its cases fails and says that no case
# ran (an entry whose filter names a case since renamed must not turn green unseen), while
# listing the cases still succeeds.
#   no_case_test.sh [EMULATOR] TEST_PROGRAM
set -u
fail=0
out=$("$@" --gtest_filter='NoSuchCase.*' 2>&1)
rc=$?
[ $rc -ne 0 ] || { echo "no_case_test: a run that ran no case exited 0: $out" >&2; fail=1; }
case $out in
  *"no test case ran: the filter 'NoSuchCase.*' matches none of"*) ;;
  *) echo "no_case_test: a run that ran no case did not say so: $out" >&2; fail=1 ;;
esac
"$@" --gtest_list_tests >/dev/null 2>&1 || { echo "no_case_test: listing the cases failed" >&2; fail=1; }
[ $fail -eq 0 ] && echo "no_case_test: a run of no case fails, saying so"
exit $fail
