#!/usr/bin/env bash
# Discs for the Orvane core's disc tests, made and checked by Debian's cpmtools and libdsk-utils.
#   disc_fixtures.sh make DIR    a data-format disc holding HELLO.BAS (a BASIC listing in ASCII)
#                                and TOKEN.BAS (a tokenised program with its AMSDOS header), as
#                                a standard (basic_dsk.dsk) and an extended (basic_edsk.dsk) image
#   disc_fixtures.sh check DIR   checks DIR/saved.dsk, which the emulated machine formatted and
#                                wrote: 40 cylinders of 9 sectors of 512 bytes, convertible, and
#                                PROG.BAS listed by cpmls
set -euo pipefail
mode=${1:?make|check}
dir=${2:?folder}
. "$(cd "$(dirname "$0")" && pwd)/../../tools/cpc-diskdefs.sh"
mkdir -p "$dir"
cd "$dir"
cpc_diskdefs

if [ "$mode" = make ]; then
  rm -f basic_dsk.dsk basic_edsk.dsk raw.img
  printf '10 PRINT "ASCII LISTING OK"\r\n' > hello.bas
  /usr/bin/python3 - <<'PY'
# 10 PRINT "TOKENISED OK" as BASIC stores it: line length, line number, the PRINT token (0xBF),
# the quoted text, 0; a zero length ends the program.
text = b'"TOKENISED OK"'
body = (10).to_bytes(2, 'little') + b'\xbf' + text + b'\x00'
program = (len(body) + 2).to_bytes(2, 'little') + body + b'\x00\x00'
h = bytearray(128)
h[1:12] = b'TOKEN   BAS'
h[18] = 0                                  # BASIC
h[21:23] = (0x170).to_bytes(2, 'little')   # load address
h[24:26] = len(program).to_bytes(2, 'little')
h[64:67] = len(program).to_bytes(3, 'little')
h[67:69] = (sum(h[0:67]) & 0xFFFF).to_bytes(2, 'little')
open('token.bas', 'wb').write(bytes(h) + program)
PY
  head -c 184320 /dev/zero | tr '\0' '\345' > raw.img
  mkfs.cpm -f cpcdata raw.img
  cpmcp -f cpcdata raw.img hello.bas 0:HELLO.BAS
  cpmcp -f cpcdata raw.img token.bas 0:TOKEN.BAS
  dsktrans -itype raw -otype dsk -format cpcdata raw.img basic_dsk.dsk > /dev/null 2>&1
  dsktrans -itype raw -otype edsk -format cpcdata raw.img basic_edsk.dsk > /dev/null 2>&1
  exit 0
fi

[ "$mode" = check ] || { echo "unknown mode $mode" >&2; exit 2; }
[ -s saved.dsk ] || { echo "saved.dsk missing: run orvane_disc_boot_test first" >&2; exit 1; }
fail=0
bad() { echo "FAIL: $*"; fail=1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
id=$(dskid saved.dsk 2>/dev/null | tr -s ' ')
grep -q "Cylinders: 40" <<<"$id" || bad "dskid cylinders: $id"
grep -q "Sectors: 9" <<<"$id" || bad "dskid sectors: $id"
grep -q "Sector size: 512" <<<"$id" || bad "dskid sector size: $id"
dsktrans saved.dsk "$tmp/copy.dsk" > "$tmp/log" 2>&1 || bad "dsktrans: $(cat "$tmp/log")"
listing=$(cpmls -f cpcdata -T edsk saved.dsk 2>&1) || bad "cpmls: $listing"
grep -qi "prog.bas" <<<"$listing" || bad "cpmls does not list PROG.BAS: $listing"
[ $fail = 0 ] && echo "saved disc: $id; cpmls lists PROG.BAS"
exit $fail
