#!/usr/bin/env bash
# The listing of tools/test-all.sh over a ctest log of its own making (tools/test-log.sh): every
# program started twice (by wine-run.sh, or by the e2e helpers, after the entry that started
# it) and every line typed again is listed, under its heading, each retyped
# line after the entry that typed it; a log with neither lists nothing.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/test-log.sh"
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/test-log-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One entry as ctest writes it into LastTest.log; the program's lines end in CR LF, as a Windows
# program's do.
entry() { # number name output-lines...
  local n=$1 name=$2
  shift 2
  printf '%s/9 Testing: %s\n%s/9 Test: %s\nCommand: "wine-run.sh" "%s.exe"\nOutput:\n' "$n" "$name" "$n" "$name" "$name"
  printf -- '----------------------------------------------------------\n'
  printf '%s\r\n' "$@"
  printf '<end of output>\nTest time =   1.00 sec\n----------------------------------------------------------\n'
  printf 'Test Passed.\n"%s" end time: Dec 18 03:30 UTC\n' "$name"
}
{
  printf 'Start testing: Dec 18 03:30 UTC\n----------------------------------------------------------\n'
  entry 1 companion_e2e_test '[==========] Running 2 tests' \
    '[e2e] typed again: "PRINT #8,6*7": the screen did not show it as typed within 10000 ms' \
    '[       OK ] Companion.TypedBasicPrintsAndF12EqualsTheWindow (9000 ms)' \
    '[e2e] started again: "C:\t\VEXMOOR95.EXE" "A.DSK": the first start failed with error 5' \
    '[       OK ] Companion.NoSettingsFileIsAConfigurationError (900 ms)'
  entry 2 frontend_app_test \
    'wine-run: started again: Z:\b\frontend_app_test.exe ended with exit status 1 after 0 s, printing nothing' \
    '[==========] Running 40 tests'
  entry 3 solvind32_disc_e2e_test \
    '[e2e] typed again: "CLS": the screen did not show it as typed within 10000 ms' \
    '[e2e] typed again: "CLS": the screen did not show it as typed within 10000 ms' \
    '[  PASSED  ] 3 tests.'
  printf 'End testing: Dec 18 03:31 UTC\n'
} >"$work/LastTest.log"
expected='[test] programs started a second time (Wine ended or failed the first start at once):
  companion_e2e_test: "C:\t\VEXMOOR95.EXE" "A.DSK": the first start failed with error 5
  Z:\b\frontend_app_test.exe ended with exit status 1 after 0 s, printing nothing
[test] lines typed again (the screen did not show them as typed; a key lost or doubled):
  companion_e2e_test: "PRINT #8,6*7": the screen did not show it as typed within 10000 ms
  solvind32_disc_e2e_test: "CLS": the screen did not show it as typed within 10000 ms
  solvind32_disc_e2e_test: "CLS": the screen did not show it as typed within 10000 ms'
listed=$(test_log_retries "$work/LastTest.log")
[ "$listed" = "$expected" ] || fail "the listing of $work/LastTest.log is:"$'\n'"$listed"$'\n'"expected:"$'\n'"$expected"

entry 1 harness_wine '[  PASSED  ] 5 tests.' >"$work/clean.log"
listed=$(test_log_retries "$work/clean.log")
[ -z "$listed" ] || fail "a log with no restart and no retyped line lists:"$'\n'"$listed"
listed=$(test_log_retries "$work/missing.log")
[ -z "$listed" ] || fail "a missing log lists:"$'\n'"$listed"
echo "test-all.sh lists the programs started twice and the lines typed again"
