#!/usr/bin/env bash
# Runs one test program on a second headless display of the given depth, with the test run's
# own Wine prefix and wineserver.  Usage: depth_run.sh DEPTH PROGRAM [arguments...]
set -u
depth=$1
shift
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x"$depth" -nolisten tcp 2>/dev/null)
xvfb=$!
read -r -t 20 num <&3 || { echo "Xvfb at depth $depth did not start" >&2; exit 1; }
export DISPLAY=:$num ORVANE_DESKTOP_DEPTH=$depth
"$(dirname "$0")/../../tools/wine-run.sh" "$@"
rc=$?
kill "$xvfb" 2>/dev/null
exit $rc
