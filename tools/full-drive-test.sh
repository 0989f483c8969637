#!/usr/bin/env bash
# Test of tools/full-drive.sh, run by ctest, with stand-ins for mount and umount first on PATH:
# a mount that fails with its own message makes the entry skip (77) with that message, or fail
# (1) with it when TARNBOX_REQUIRE_TESTDATA=1, and the command is never run; a mount that works
# runs the command with TARNBOX_FULL_DRIVE naming the folder and passes its exit status on.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/tarnbox-full-drive-test.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir "$work/bin"
reason='mount: /tmp/x: permission denied (stand-in).'
stand_in() {  # stand_in NAME STATUS [MESSAGE]
  printf '#!/bin/sh\n%s\nexit %s\n' "${3:+echo '$3' >&2}" "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}
stand_in umount 0
# The command notes that it ran, and where its drive was.
command=(bash -c 'echo "${TARNBOX_FULL_DRIVE:-none}" >"$0/ran"; exit 5' "$work")

stand_in mount 32 "$reason"
for required in 0 1; do
  rm -f "$work/ran"
  out=$(PATH="$work/bin:$PATH" TARNBOX_REQUIRE_TESTDATA=$required bash "$here/full-drive.sh" 64 "${command[@]}")
  status=$?
  echo "required=$required: status $status: $out"
  [ ! -e "$work/ran" ] || fail "required=$required: the command ran without a drive"
  case $required in
    0) [ $status = 77 ] || fail "expected the skip status 77, got $status"
       expect="[tarnbox-skip] bash: no full drive: a tmpfs could not be mounted: $reason" ;;
    1) [ $status = 1 ] || fail "expected failure (1), got $status"
       expect="[tarnbox-fail] bash: no full drive: a tmpfs could not be mounted: $reason (TARNBOX_REQUIRE_TESTDATA=1: the full-drive cases must run)" ;;
  esac
  [ "$out" = "$expect" ] || fail "required=$required: expected the message \"$expect\""
done

stand_in mount 0
rm -f "$work/ran"
PATH="$work/bin:$PATH" TARNBOX_REQUIRE_TESTDATA=1 bash "$here/full-drive.sh" 64 "${command[@]}"
status=$?
[ $status = 5 ] || fail "a mounted drive: expected the command's status 5, got $status"
drive=$(cat "$work/ran" 2>/dev/null) || fail "a mounted drive: the command did not run"
case $drive in /tmp/tarnbox-full.*) ;; *) fail "TARNBOX_FULL_DRIVE: $drive" ;; esac
[ ! -e "$drive" ] || fail "the drive's folder $drive is left behind"
echo "PASS"
