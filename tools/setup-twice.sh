#!/usr/bin/env bash
# Checks that two set-ups started at once into one empty dependencies folder both succeed: the
# second waits for the first's lock and then finds the work done.  It builds the dependencies
# once (a few minutes), so it is not part of the test run.
# Usage: tools/setup-twice.sh [EMPTY_FOLDER]   (default: a new folder under /tmp, removed after)
set -u
here=$(cd "$(dirname "$0")" && pwd)
deps=${1:-$(mktemp -d /tmp/tarnbox-deps-twice.XXXXXX)}
[ -z "$(ls -A "$deps" 2>/dev/null)" ] || { echo "setup-twice: $deps is not empty" >&2; exit 2; }
log=$(mktemp -d /tmp/tarnbox-setup-twice-logs.XXXXXX)
TARNBOX_DEPS=$deps bash "$here/setup.sh" >"$log/first" 2>&1 &
p1=$!
TARNBOX_DEPS=$deps bash "$here/setup.sh" >"$log/second" 2>&1 &
p2=$!
wait $p1; s1=$?
wait $p2; s2=$?
for n in first second; do echo "--- $n set-up:"; cat "$log/$n"; done
echo "setup-twice: first exit $s1, second exit $s2"
status=0
[ $s1 -eq 0 ] && [ $s2 -eq 0 ] || status=1
grep -q 'waiting for it to end' "$log/first" "$log/second" || { echo "setup-twice: neither set-up waited for the other"; status=1; }
[ -f "$deps/setup.stamp" ] || { echo "setup-twice: no set-up record in $deps"; status=1; }
[ $# -gt 0 ] || rm -rf "$deps"
rm -rf "$log"
[ $status -eq 0 ] && echo "setup-twice: both set-ups succeeded" || echo "setup-twice: FAILED"
exit $status
