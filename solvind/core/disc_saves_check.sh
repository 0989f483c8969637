#!/usr/bin/env bash
# Checks with cpmtools the disc image that AMSDOS wrote in the Solvind32 boot test: the
# directory is clean (fsck.cpm), cpmls lists the three files, and each file that cpmcp copies
# out is its 128-byte AMSDOS header followed by exactly the bytes the test saved (kept beside
# the image under the file's name).  Exits 77 (skipped) when the test wrote no image (the real
# ROMs are missing).
# Usage: disc_saves_check.sh FOLDER
set -euo pipefail
dir=${1:?usage: disc_saves_check.sh FOLDER}
. "$(cd "$(dirname "$0")" && pwd)/../../tools/cpc-diskdefs.sh"
image=$dir/saved.dsk
[ -s "$image" ] || { echo "no saved image in $dir: the boot test did not run its SAVE case"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$image" "$work/saved.dsk"
cd "$work"
cpc_diskdefs
type=dsk
[ "$(head -c 8 saved.dsk)" = EXTENDED ] && type=edsk
fsck=$(fsck.cpm -n -f cpcdata -T "$type" saved.dsk 2>&1) || { echo "$fsck"; echo "fsck.cpm failed" >&2; exit 1; }
echo "$fsck"
! grep -q 'Error' <<<"$fsck" || { echo "fsck.cpm reports errors" >&2; exit 1; }
listing=$(cpmls -f cpcdata -T "$type" saved.dsk)
echo "$listing"
for name in ONE.BIN TWO.BIN THREE.BIN; do
  lower=$(tr 'A-Z' 'a-z' <<<"$name")
  grep -qx "$lower" <<<"$(sed -n '2,$p' <<<"$listing")" || { echo "cpmls does not list $name" >&2; exit 1; }
  cpmcp -f cpcdata -T "$type" saved.dsk "0:$name" "out_$name"
  want=$dir/$name
  [ "$(stat -c %s "out_$name")" -eq $(( $(stat -c %s "$want") + 128 )) ] \
    || { echo "$name: $(stat -c %s "out_$name") bytes, wanted the header and $(stat -c %s "$want")" >&2; exit 1; }
  tail -c +129 "out_$name" | cmp - "$want" || { echo "$name differs from the bytes saved" >&2; exit 1; }
  echo "$name: the header and $(stat -c %s "$want") bytes as saved"
done
