#!/usr/bin/env bash
# Discs for the vexmoor95 disc tests, made and checked by Debian's cpmtools and libdsk-utils.
#   disc_fixtures.sh make DIR           HELLO.BAS (an ASCII BASIC program printing 42 on the
#                                       screen and the printer) on data-format and
#                                       system-format discs, each as a standard and an extended
#                                       image: data_dsk.dsk, data_edsk.dsk, sys_dsk.dsk, sys_edsk.dsk;
#                                       discs.zip holds data_dsk.dsk as GAME.DSK
#   disc_fixtures.sh saved DIR IMAGE    IMAGE (data format) lists X and gives its text, which
#                                       holds the line the test saved
#   disc_fixtures.sh formatted IMAGE    IMAGE (40 cylinders of 9 sectors of 512 bytes, data
#                                       format) is read by dskid and dsktrans and passes fsck.cpm
#   disc_fixtures.sh extended IMAGE     IMAGE is an extended image that dskid reads
set -euo pipefail
. "$(cd "$(dirname "$0")" && pwd)/../../../tools/cpc-diskdefs.sh"
mode=${1:?make|saved|formatted|extended}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
defs() { cpc_diskdefs "$1"; }
fail=0
bad() { echo "FAIL: $*"; fail=1; }

case "$mode" in
make)
  dir=${2:?folder}
  mkdir -p "$dir"
  defs "$tmp"
  cd "$tmp"
  printf '10 PRINT 6*7:PRINT #8,6*7\r\n' > hello.bas
  for f in data sys; do
    head -c 184320 /dev/zero | tr '\0' '\345' > $f.img
    mkfs.cpm -f cpc$f $f.img
    cpmcp -f cpc$f $f.img hello.bas 0:HELLO.BAS
    for t in dsk edsk; do
      dsktrans -itype raw -otype $t -format cpc$f $f.img "$dir/${f}_$t.dsk.$$" > /dev/null 2>&1
      mv -f "$dir/${f}_$t.dsk.$$" "$dir/${f}_$t.dsk"
    done
  done
  # The standard data disc as the member of an archive.
  /usr/bin/python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.write(sys.argv[2], "GAME.DSK")' "$dir/discs.zip.$$" "$dir/data_dsk.dsk"
  mv -f "$dir/discs.zip.$$" "$dir/discs.zip"
  ;;
saved)
  dir=${2:?folder}
  image=${3:?image}
  defs "$tmp"
  cp "$image" "$tmp/saved.dsk"
  cd "$tmp"
  dsktrans -itype dsk -otype raw -format cpcdata saved.dsk saved.img > /dev/null 2>&1 || bad "dsktrans cannot read $image"
  cpmls -f cpcdata saved.img | tr -d ' ' | grep -qix 'x' || bad "cpmls does not list X: $(cpmls -f cpcdata saved.img | tr '\n' ' ')"
  cpmcp -f cpcdata saved.img 0:X x.txt 2> /dev/null || bad "cpmcp cannot copy X out"
  grep -qa 'PRINT 6\*7' x.txt 2> /dev/null || bad "X does not hold the program: $(head -c 80 x.txt 2> /dev/null | tr -c '[:print:]' .)"
  ;;
formatted)
  image=${2:?image}
  defs "$tmp"
  cp "$image" "$tmp/f.dsk"
  cd "$tmp"
  dskid f.dsk > id.txt 2>&1 || bad "dskid cannot read $image: $(cat id.txt)"
  dsktrans -itype dsk -otype raw -format cpcdata f.dsk f.img > /dev/null 2>&1 || bad "dsktrans cannot read $image"
  [ "$(stat -c %s f.img 2> /dev/null || echo 0)" = 184320 ] || bad "the raw copy is not 40 x 9 x 512 bytes"
  fsck.cpm -n -f cpcdata f.img > fsck.txt 2>&1 || bad "fsck.cpm: $(cat fsck.txt)"
  ;;
extended)
  image=${2:?image}
  head -c 8 "$image" | grep -q '^EXTENDED$' || bad "$image is not an extended image"
  dskid "$image" > "$tmp/id.txt" 2>&1 || bad "dskid cannot read $image: $(cat "$tmp/id.txt")"
  ;;
*)
  echo "unknown mode $mode" >&2
  exit 2
  ;;
esac
[ $fail = 0 ] && echo "disc_fixtures $mode: OK"
exit $fail
