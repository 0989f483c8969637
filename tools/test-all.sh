#!/usr/bin/env bash
# Sets up the machine, builds every target and runs every test: the native build of the
# platform-free modules (with its long tests, such as the Z80 exerciser), then the x86_64
# build under wine64 (its quick tests; long ones run with -L long), with a short run of every
# fuzz target of the native clang build (tools/fuzz) between them.  Benchmarks (label bench)
# are programs to run on an unsanitised build, not tests: they stay out of both runs.  The
# i686 target's programs and libraries are built, but cannot run here.  Ends with ctest's
# summary line of the x86_64 run, the programs started twice, the lines typed twice and the
# skipped cases.
#
# Skipped cases (tools/harness/test_main.cpp) are listed with their reasons.  A case that
# skipped for want of the shared test data fails the run when that data is present (or when
# TARNBOX_REQUIRE_TESTDATA=1, as .ci/run sets); other reasons stay listed as skipped.
# TARNBOX_BUILD names the folder of the build folders (default build), TARNBOX_JOBS the number
# of parallel jobs.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. tools/test-log.sh
builds=${TARNBOX_BUILD:-$root/build}
jobs=${TARNBOX_JOBS:-$(nproc)}
bash tools/setup.sh || exit 1
start=$(date +%s)
bash tools/build.sh x86_64 || exit 1
bash tools/build.sh i686 || exit 1
bash tools/build.sh native || exit 1
bash tools/build.sh fuzz || exit 1

skips=$(mktemp /tmp/tarnbox-skips.XXXXXX)
trap 'rm -f "$skips"' EXIT
# Appends "build/ctest-entry: Suite.Case: reason" for every case the last ctest run in $1 skipped.
collect_skips() {
  local log=$1/Testing/Temporary/LastTest.log
  [ -f "$log" ] || return 0
  tr -d '\r' <"$log" | awk -v build="$(basename "$1")" '
    /^[0-9]+\/[0-9]+ Testing: / { entry = $3 }
    /^\[tarnbox-skip\] / { sub(/^\[tarnbox-skip\] /, ""); print build "/" entry ": " $0 }' >>"$skips"
}

status=0
echo "[test] native build"
ctest --test-dir "$builds/native" --output-on-failure --no-tests=error -j"$jobs" -LE 'zexdoc|bench' || status=1
collect_skips "$builds/native"
# The Z80 exerciser prints its whole transcript.
ctest --test-dir "$builds/native" --no-tests=error -V -L zexdoc || status=1
collect_skips "$builds/native"
# Every fuzz target for a short run on its seeds (tools/fuzz/run.sh runs them longer).
echo "[test] fuzz targets"
ctest --test-dir "$builds/fuzz" --output-on-failure --no-tests=error -j"$jobs" -L fuzz || status=1
echo "[test] builds and native tests took $(( $(date +%s) - start )) s; x86_64 build under wine64:"
bash tools/test.sh "$builds/x86_64" -LE long || status=1
collect_skips "$builds/x86_64"
# Programs Wine failed to start, which tools/wine-run.sh started a second time, and lines the
# e2e helpers typed again.
test_log_retries "$builds/x86_64/Testing/Temporary/LastTest.log"

testdata=$(sed -n 's/^TARNBOX_TESTDATA:PATH=//p' "$builds/x86_64/CMakeCache.txt")
missing='shared test data missing: '
if [ -s "$skips" ]; then
  echo "[test] skipped cases:"
  sed 's/^/  /' "$skips"
  if grep -q "$missing" "$skips"; then
    if [ -d "$testdata" ]; then
      echo "[test] FAILED: the shared test data is in $testdata, but the cases above marked" \
           "\"$missing\" did not find what they need"
      status=1
    elif [ "${TARNBOX_REQUIRE_TESTDATA:-0}" = 1 ]; then
      echo "[test] FAILED: the shared test data is missing (looked for in $testdata: put it in" \
           "../shared/testdata beside the clone or point TARNBOX_TESTDATA at it)"
      status=1
    else
      echo "[test] warning: without the shared test data ($testdata) the cases marked" \
           "\"$missing\" were not run"
    fi
  fi
fi
exit $status
