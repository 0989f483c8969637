#!/usr/bin/env bash
# Interoperability of the DSK/CP/M layer with Debian's cpmtools and libdsk-utils.
#   cpm_interop.sh make DIR    images made by dskform/mkfs.cpm, filled by cpmcp (build time);
#                              writes DIR/manifest.txt: image format user name size attrs source;
#                              and game.zip holding in_cpcdata.dsk
#   cpm_interop.sh check DIR   checks the images that vennkit_cpm_interop_test wrote, listed in
#                              DIR/written.txt with the same columns: fsck.cpm -n clean, cpmls
#                              names, every file copied back out byte-identical, dskid geometry.
set -euo pipefail
# Text is matched with here-strings: under pipefail, `echo "$x" | grep -q` fails at random when
# grep has matched and gone before echo wrote its last line.
mode=${1:?make|check}
dir=${2:?folder}
. "$(cd "$(dirname "$0")" && pwd)/../tools/cpc-diskdefs.sh"
mkdir -p "$dir"
cd "$dir"

cpc_diskdefs

if [ "$mode" = make ]; then
  rm -f manifest.txt ./*.dsk ./*.img
  mkdir -p src
  # Deterministic contents, one file per size.
  for n in 0 1 128 15500 16384 16385 76800; do
    /usr/bin/python3 -c "import sys; sys.stdout.buffer.write(bytes((i * 7 + $n) % 251 for i in range($n)))" > src/s$n
  done
  fill() {  # image format
    local img=$1 fmt=$2 n
    for n in 0 1 128 15500 16384 16385 76800; do
      cpmcp -f "$fmt" -T dsk "$img" src/s$n "0:S$n.BIN"
    done
    cpmcp -f "$fmt" -T dsk "$img" src/s15500 3:USER3.BIN
    cpmcp -f "$fmt" -T dsk "$img" src/s1 3:ONE
    cpmchattr -f "$fmt" -T dsk "$img" r 0:S128.BIN
    cpmchattr -f "$fmt" -T dsk "$img" s 0:S1.BIN
  }
  manifest() {  # image format
    local img=$1 fmt=$2 n
    for n in 0 1 128 15500 16384 16385 76800; do
      local a=0
      [ $n = 128 ] && a=1
      [ $n = 1 ] && a=6
      echo "$img $fmt 0 S$n.BIN $n $a src/s$n" >> manifest.txt
    done
    echo "$img $fmt 3 USER3.BIN 15500 0 src/s15500" >> manifest.txt
    echo "$img $fmt 3 ONE 1 0 src/s1" >> manifest.txt
  }
  for fmt in cpcdata cpcsys; do
    dskform -type dsk -format "$fmt" "in_$fmt.dsk" > /dev/null 2>&1
    fill "in_$fmt.dsk" "$fmt"
    manifest "in_$fmt.dsk" "$fmt"
    dsktrans -otype edsk "in_$fmt.dsk" "in_${fmt}_edsk.dsk" > /dev/null 2>&1
    manifest "in_${fmt}_edsk.dsk" "$fmt"
  done
  # mkfs.cpm works on raw images: make one, fill it, and turn it into a DSK with dsktrans.
  head -c 184320 /dev/zero | tr '\0' '\345' > raw.img
  mkfs.cpm -f cpcdata raw.img
  for n in 0 1 128 15500 16384 16385 76800; do cpmcp -f cpcdata raw.img src/s$n "0:S$n.BIN"; done
  cpmcp -f cpcdata raw.img src/s15500 3:USER3.BIN
  cpmcp -f cpcdata raw.img src/s1 3:ONE
  cpmchattr -f cpcdata raw.img r 0:S128.BIN
  cpmchattr -f cpcdata raw.img s 0:S1.BIN
  dsktrans -itype raw -otype dsk -format cpcdata raw.img in_mkfs.dsk > /dev/null 2>&1
  manifest in_mkfs.dsk cpcdata
  # An image inside a zip archive made by Info-ZIP, for the chain of containers.
  rm -f game.zip
  zip -q game.zip in_cpcdata.dsk
  exit 0
fi

[ "$mode" = check ] || { echo "unknown mode $mode" >&2; exit 2; }
[ -s written.txt ] || { echo "written.txt missing: run vennkit_cpm_interop_test first" >&2; exit 1; }
fail=0
bad() { echo "FAIL: $*"; fail=1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for img in $(cut -d' ' -f1 written.txt | sort -u); do
  fmt=$(awk -v i="$img" '$1 == i { print $2; exit }' written.txt)
  out=$(fsck.cpm -n -f "$fmt" -T dsk "$img" 2>&1) || bad "$img: fsck.cpm exit $?: $out"
  if grep -qiE 'error|illegal|bad|invalid' <<<"$out"; then bad "$img: fsck.cpm: $out"; fi
  listing=$(cpmls -f "$fmt" -T dsk -D "$img" 2>&1)
  while read -r i f user name size attrs src; do
    [ "$i" = "$img" ] || continue
    base=${name%%.*}
    grep -q "^$base " <<<"$listing" || bad "$img: $user:$name missing from cpmls -D"
    rm -f "$tmp/out"
    cpmcp -f "$fmt" -T dsk "$img" "$user:$name" "$tmp/out" || { bad "$img: cpmcp $user:$name"; continue; }
    # What vennkit wrote: the source padded with 0x1A to the next 128-byte record.
    /usr/bin/python3 - "$src" "$tmp/expect" <<'EOF'
import sys
d = open(sys.argv[1], 'rb').read()
d += b'\x1a' * (-len(d) % 128)
open(sys.argv[2], 'wb').write(d)
EOF
    cmp -s "$tmp/out" "$tmp/expect" || bad "$img: $user:$name differs after cpmcp"
    if [ "$attrs" != 0 ]; then
      line=$(echo "$listing" | grep "^$base ")
      flags=$(echo "$line" | awk '{ print $5 }')
      [ "$attrs" = 1 ] && { [[ $flags == *R* ]] || bad "$img: $name not read-only"; }
      [ "$attrs" = 6 ] && { [[ $flags == *S* ]] || bad "$img: $name not system"; }
    fi
  done < written.txt
  id=$(dskid "$img" 2>/dev/null | tr -s ' ')
  # libdsk recognises the CPC formats by their first sector id and reports the format's own
  # 40 cylinders; for the 42-track disk the header's track count is checked instead.
  if [ "$fmt" = cpcdata42 ]; then
    [ "$(od -An -tu1 -j48 -N1 "$img" | tr -d ' ')" = 42 ] || bad "$img: header track count"
  else
    grep -q "Cylinders: 40" <<<"$id" || bad "$img: dskid cylinders: $id"
  fi
  grep -q "Sectors: 9" <<<"$id" || bad "$img: dskid sectors: $id"
  grep -q "Sector size: 512" <<<"$id" || bad "$img: dskid sector size: $id"
done
# dsktrans reads what we wrote, in both output forms, and cpmtools still agree.
first=$(cut -d' ' -f1 written.txt | head -1)
dsktrans -otype edsk "$first" "$tmp/e.dsk" > /dev/null 2>&1 || bad "dsktrans of $first"
fsck.cpm -n -f cpcdata -T edsk "$tmp/e.dsk" > /dev/null 2>&1 || bad "fsck of dsktrans output"
n=$(grep -c "^$first " written.txt)
[ "$n" -gt 0 ] || bad "no files listed for $first"
if [ $fail = 0 ]; then
  echo "cpm interop: $(cut -d' ' -f1 written.txt | sort -u | wc -l) images, $(wc -l < written.txt) files checked"
fi
exit $fail
