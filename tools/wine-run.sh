#!/usr/bin/env bash
# Runs one Windows program under wine64 with the harness's settings; ctest calls it for every
# test program through CMAKE_CROSSCOMPILING_EMULATOR.  tools/test.sh prepares the prefix, the
# wineserver and the display once per run and exports them; started on its own, this script
# falls back to a prefix of its own under the user's cache folder.
set -u
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winedbg.exe=d"}
export TZ=UTC LANG=en_US.UTF-8 LC_ALL=C.UTF-8
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX=${HOME:-/tmp}/.cache/tarnbox-wine
  mkdir -p "$WINEPREFIX"
fi
WINE64=/usr/lib/wine/wine64
[ -x "$WINE64" ] || { echo "wine-run: $WINE64 is missing (run tools/setup.sh)" >&2; exit 127; }
# Wine starts helper processes (the desktop's explorer.exe, services) on first use, and they
# outlive the program.  Were they to inherit ctest's output pipe, ctest would wait for them
# forever; so the program writes into a file that is shown once it has ended.
out=$(mktemp "${TMPDIR:-/tmp}/tarnbox-run.XXXXXX")
# The program runs under a timeout of its own, which puts it in a process group of its own: a
# stop sent to this script (a caller's timeout, ctest, ^C) would not reach it.  So the script
# waits in the background for it and, when stopped, ends it (timeout passes the signal on, and
# kills it 5 s later if it is still there) and shows what it had printed.
stopped() {  # signal name, exit status
  trap '' TERM INT HUP
  local pids
  pids=$(jobs -p)
  if [ -n "$pids" ]; then
    kill -TERM $pids 2>/dev/null
    wait $pids 2>/dev/null
  fi
  cat "$out"
  rm -f "$out"
  echo "wine-run: stopped by SIG$1; $prog ended" >&2
  exit "$2"
}
prog=${1:-}
trap 'stopped TERM 143' TERM
trap 'stopped INT 130' INT
trap 'stopped HUP 129' HUP
# Its own limit: TARNBOX_TEST_TIMEOUT, which cmake/TarnboxCommon.cmake gives every ctest entry a
# little below the entry's TIMEOUT.  ctest kills an entry that overruns, this script with it, and
# what the program printed would be lost; stopped here first, it is shown and the entry fails.
run() {
  timeout --kill-after=5 "${TARNBOX_TEST_TIMEOUT:-600}" "$WINE64" "$@" </dev/null >"$out" 2>&1 &
  wait $!
}
start=$SECONDS
run "$@"
rc=$?
# A test program always prints before its first case.  One that fails within seconds having
# printed nothing never ran a case: Wine did not start it (seen about once in a few hundred
# starts under load, always at once, with no message).  It is started once more, and the line
# below stays in the test's log, where tools/test-all.sh finds it and lists it at the end.
if [ $rc -ne 0 ] && [ $rc -ne 124 ] && [ ! -s "$out" ] && [ $((SECONDS - start)) -lt 5 ]; then
  echo "wine-run: started again: $1 ended with exit status $rc after $((SECONDS - start)) s, printing nothing"
  run "$@"
  rc=$?
fi
cat "$out"
rm -f "$out"
[ $rc -eq 124 ] && echo "wine-run: timed out after ${TARNBOX_TEST_TIMEOUT:-600} s: $prog stopped" >&2
[ $rc -ne 0 ] && echo "wine-run: exit status $rc" >&2
exit $rc
