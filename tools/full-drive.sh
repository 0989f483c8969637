#!/usr/bin/env bash
# Runs a test command beside a drive that fills up: a small tmpfs of SIZE_KB kilobytes mounted
# on a fresh folder under /tmp, named to the command in TARNBOX_FULL_DRIVE (Wine reaches it as
# Z:\tmp\...), unmounted and removed at the end.  The test puts its files there and fills what
# is left itself.  Mounting needs root: elsewhere the command is not run and the entry skips.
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
if ! mount -t tmpfs -o "size=${size}k,mode=0777" tmpfs "$folder" 2>/dev/null; then
  program=$1
  for a in "$@"; do case $a in *.exe) program=$a; break ;; esac; done
  echo "[tarnbox-skip] $(basename "$program"): no full drive: mounting a tmpfs needs root"
  exit $skip
fi
TARNBOX_FULL_DRIVE=$folder "$@"
