#!/usr/bin/env bash
# Runs one host test program with a small drive of its own for its full-drive cases: a 64 KB
# tmpfs mounted for this run only, named to the program by ORVANE_FULL_DRIVE (its Windows form,
# Z:\...).  Where no tmpfs can be mounted (the run is not root's), the program runs without it
# and those cases skip, saying why.  Usage: full_drive_run.sh PROGRAM [arguments...]
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/orvane-full.XXXXXX")
mounted=
cleanup() {
  [ -n "$mounted" ] && umount "$dir" 2>/dev/null
  rmdir "$dir" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 143' TERM INT
if mount -t tmpfs -o size=64k,mode=0777 tmpfs "$dir" 2>/dev/null; then
  mounted=1
  export ORVANE_FULL_DRIVE="Z:${dir//\//\\}"
fi
"$(dirname "$0")/../../tools/wine-run.sh" "$@"
rc=$?
exit $rc
