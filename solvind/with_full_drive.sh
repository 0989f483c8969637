#!/usr/bin/env bash
# Runs a test program with SOLVIND_FULL_DRIVE naming a fresh folder on a tmpfs of 512 KB (the
# test fills it), unmounted again afterwards.  Without the right to mount one the test is
# skipped (exit 77).
# Usage: with_full_drive.sh COMMAND...
set -u
dir=$(mktemp -d)
if ! mount -t tmpfs -o size=512k tmpfs "$dir" 2>/dev/null; then
  rmdir "$dir"
  echo "no tmpfs could be mounted: the full-drive case is skipped"
  exit 77
fi
trap 'umount "$dir"; rmdir "$dir"' EXIT
SOLVIND_FULL_DRIVE=$dir "$@"
