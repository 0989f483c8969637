#!/usr/bin/env bash
# Runs a test command beside a drive that fills up: a small tmpfs of SIZE_KB kilobytes mounted
# on a fresh folder under /tmp, named to the command in TARNBOX_FULL_DRIVE (Wine reaches it as
# Z:\tmp\...), unmounted and removed at the end.  The test puts its files there and fills what
# is left itself.  Where no tmpfs can be mounted (not root, or root in a container that may not
# mount) the command is not run: the entry skips, giving mount's own reason, or fails with it
# when TARNBOX_REQUIRE_TESTDATA=1 (as .ci/run sets), so a run that must test everything never
# passes with its full-drive cases unrun.
#   full-drive.sh SIZE_KB COMMAND [ARGUMENTS...]
set -u
size=${1:?size in kilobytes}
shift
skip=77
folder=$(mktemp -d /tmp/tarnbox-full.XXXXXX) || exit 1
finish() {
  # A file still open there (a program that did not end) keeps the mount busy: detached then.
  umount "$folder" 2>/dev/null || umount -l "$folder" 2>/dev/null
  rmdir "$folder" 2>/dev/null
}
trap finish EXIT
if ! why=$(mount -t tmpfs -o "size=${size}k,mode=0777" tmpfs "$folder" 2>&1); then
  program=$1
  for a in "$@"; do case $a in *.exe) program=$a; break ;; esac; done
  why=$(printf '%s' "$why" | tr -s '\r\n' '  ' | sed 's/ *$//')
  message="$(basename "$program"): no full drive: a tmpfs could not be mounted: ${why:-mount failed, saying nothing}"
  if [ "${TARNBOX_REQUIRE_TESTDATA:-0}" = 1 ]; then
    echo "[tarnbox-fail] $message (TARNBOX_REQUIRE_TESTDATA=1: the full-drive cases must run)"
    exit 1
  fi
  echo "[tarnbox-skip] $message"
  exit $skip
fi
TARNBOX_FULL_DRIVE=$folder "$@"
