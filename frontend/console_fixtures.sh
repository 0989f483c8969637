#!/usr/bin/env bash
# Containers for the console shell and batch tool tests, made with tools no one here wrote:
# cpmtools/libdsk for disk images (through road_fixtures.sh's disk definitions and its BASIC
# program GAME.BAS with its AMSDOS header), zip, and the test ARJ writer.
#   console_fixtures.sh make DIR
# DIR/user.dsk    user 0: GAME.BAS, DATA.BIN (512 bytes, byte n = n % 251), README.TXT;
#                 user 3: SECRET.TXT
# DIR/holder.zip  NOTE.TXT and disks/user.dsk
# DIR/pack.arj    A.TXT and SUB/B.TXT, stored
# DIR/native/     ONE.TXT, TWO.BIN and SUB/THREE.TXT, all written 2001-02-03 04:05:06 UTC
# DIR/ftp/        the anonymous root of the FTP test server: FTP.TXT and PUB/P.TXT
# DIR/evil.dsk    a data disk whose directory names a file "../ESCAPE.TXT" (tool 0)
# DIR/lines.txt   30 numbered lines (type with |more)
# DIR/bas/        ONE.BAS, TWO.BAS and OTHER.TXT for the create tool
# DIR/convert/    packages for the converter: LASTMIS.ZIP (Classic), Zorblax.zip (Tarnwick),
#                 bare.dsk, coll.zip (a collection) and notes.txt
# DIR/convert-evil/ESCAPE.ZIP  a Classic package whose TYPE is ..\..\x
# DIR/convert-dots/DOTS.ZIP    a Classic package whose TITLE is ..
#   console_fixtures.sh check DIR   after the tools test: the folder named in DIR/extracted.txt
#                                   holds user.dsk's files as cpmcp copies them (to the end of
#                                   their last record); the images in
#                                   the folder named in DIR/created.txt pass fsck.cpm and give
#                                   their files back unchanged; the databases of the
#                                   collections named in DIR/converted.txt hold the packages
set -euo pipefail
mode=${1:?make|check}
dir=${2:?folder}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
if [ "$mode" = check ]; then
  cd "$dir/road"
  # The 42-track data disks that the create tool makes.
  grep -q cpcdata42 diskdefs || printf '%s\n' 'diskdef cpcdata42' '  seclen 512' '  tracks 42' '  sectrk 9' \
    '  blocksize 1024' '  maxdir 64' '  skew 1' '  boottrk 0' '  os 3' 'end' >> diskdefs
  fail=0
  unix_path() { winepath -u "$1" 2>/dev/null || echo "$1"; }
  if [ -s "$dir/extracted.txt" ]; then
    out=$(unix_path "$(head -1 "$dir/extracted.txt")")
    rm -rf "$dir/cpmcp" && mkdir -p "$dir/cpmcp/3"
    cpmcp -f cpcdata -T dsk "$dir/user.dsk" 0:GAME.BAS 0:DATA.BIN 0:README.TXT "$dir/cpmcp/"
    cpmcp -f cpcdata -T dsk "$dir/user.dsk" 3:SECRET.TXT "$dir/cpmcp/3/"
    for f in GAME.BAS DATA.BIN README.TXT 3/SECRET.TXT; do
      src="$dir/cpmcp/$f"
      [ -f "$src" ] || src="$dir/cpmcp/$(echo "$f" | tr 'A-Z' 'a-z')"
      # The image keeps whole 128-byte records: the copy is cpmcp's bytes up to the end of
      # the last record.
      size=$(stat -c %s "$src")
      records=$(( (size + 127) / 128 * 128 ))
      cmp -n "$size" "$src" "$out/$f" || { echo "FAIL: extracted $f differs from cpmcp's copy"; fail=1; }
      [ "$(stat -c %s "$out/$f")" = "$records" ] || { echo "FAIL: extracted $f is not $records bytes"; fail=1; }
    done
    [ ! -e "$out/DATA.BIN.txt" ] || { echo "FAIL: a binary file got a listing"; fail=1; }
    echo "extracted files in $out checked against cpmcp"
  else
    echo "FAIL: no extracted.txt: the extract test did not run"; fail=1
  fi
  if [ -s "$dir/created.txt" ]; then
    out=$(unix_path "$(head -1 "$dir/created.txt")")
    check_image() {  # image file...
      local image=$1 f name listing
      shift
      fsck.cpm -f cpcdata42 -T dsk -n "$image" > "$dir/fsck.log" 2>&1 \
        || { echo "FAIL: fsck.cpm on $image"; cat "$dir/fsck.log"; fail=1; }
      listing=$(cpmls -f cpcdata42 -T dsk "$image" | tr -s ' ' '\n')
      for f in "$@"; do
        name=$(basename "$f" | tr 'A-Z' 'a-z')
        grep -qx "$name" <<<"$listing" || { echo "FAIL: cpmls of $image lacks $name"; fail=1; }
        rm -f "$dir/back"
        cpmcp -f cpcdata42 -T dsk "$image" "0:$name" "$dir/back"
        cmp -n "$(stat -c %s "$f")" "$dir/back" "$f" || { echo "FAIL: $name read back differs"; fail=1; }
      done
    }
    check_image "$out/pattern.dsk" "$dir/bas/ONE.BAS" "$dir/bas/TWO.BAS"
    if cpmls -f cpcdata42 -T dsk "$out/pattern.dsk" | grep -i other.txt >/dev/null; then
      echo "FAIL: the pattern took OTHER.TXT"; fail=1
    fi
    check_image "$out/quoted.dsk" "$dir/bas/OTHER.TXT" "$dir/lines.txt"
    # LONGFILE1.BAS and LONGFILE2.BAS are one name on the disk: only the first one is there.
    fsck.cpm -f cpcdata42 -T dsk -n "$out/collide.dsk" > "$dir/fsck.log" 2>&1 \
      || { echo "FAIL: fsck.cpm on collide.dsk"; cat "$dir/fsck.log"; fail=1; }
    names=$(cpmls -f cpcdata42 -T dsk "$out/collide.dsk" | grep -v ':$' | tr -s ' ' '\n' | grep -v '^$' || true)
    [ "$names" = longfile.bas ] || { echo "FAIL: collide.dsk holds: $names"; fail=1; }
    rm -f "$dir/back"
    cpmcp -f cpcdata42 -T dsk "$out/collide.dsk" 0:longfile.bas "$dir/back" \
      && cmp -n "$(stat -c %s "$out/LONGFILE1.BAS")" "$dir/back" "$out/LONGFILE1.BAS" \
      || { echo "FAIL: collide.dsk's LONGFILE.BAS is not LONGFILE1.BAS"; fail=1; }
    echo "created images in $out checked with fsck.cpm, cpmls and cpmcp"
  else
    echo "FAIL: no created.txt: the create test did not run"; fail=1
  fi
  if [ -s "$dir/converted.txt" ]; then
    # The collections the converter made: their databases read with python's dbf.
    while read -r made; do
      made=$(unix_path "$made")
      rm -rf "$dir/dbcheck" && mkdir -p "$dir/dbcheck"
      if [ -d "$made" ]; then
        find "$made" -maxdepth 1 -iname 'tarnbox.d*' -exec cp {} "$dir/dbcheck/" \;
      else
        (cd "$dir/dbcheck" && unzip -qC "$made" 'tarnbox.d*')
        for p in "The Last Mission. Part II.zip" Zorblax.zip bare.zip; do
          unzip -l "$made" | grep -F "$p" >/dev/null || { echo "FAIL: $made lacks $p"; fail=1; }
        done
      fi
      for f in "$dir"/dbcheck/*; do mv "$f" "$dir/dbcheck/$(basename "$f" | tr 'A-Z' 'a-z')" 2>/dev/null || true; done
      /usr/bin/python3 - "$dir/dbcheck/tarnbox.dbf" <<'PYEOF' || fail=1
import sys
import dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
rows = sorted((r.title.strip(), r.type.strip(), r.subtype.strip(), int(r.disks), bool(r.tarnwick), int(r.size) > 0)
              for r in t)
t.close()
# Only the Tarnwick package counts its files' sizes (the others were taken apart).
want = [('The Last Mission. Part II', "Shoot'em up", 'Shoot', 1, True, False),
        ('Zorblax', 'Arcade', '', 1, True, True),
        ('bare', 'Uncategorized', '', 1, True, False)]
if rows != want:
    print('FAIL: records', rows, 'want', want)
    sys.exit(1)
print('database of', sys.argv[1], 'holds the three packages')
PYEOF
    done < "$dir/converted.txt"
  else
    echo "FAIL: no converted.txt: the convert test did not run"; fail=1
  fi
  exit $fail
fi
[ "$mode" = make ] || { echo "usage: console_fixtures.sh make|check DIR" >&2; exit 2; }
bash "$here/road_fixtures.sh" make "$dir/road" > /dev/null
cd "$dir/road"   # its diskdefs serve cpmtools here
rm -rf "$dir/native" "$dir/ftp" "$dir/files" "$dir"/*.dsk "$dir"/*.zip "$dir"/*.arj
mkdir -p "$dir/files" "$dir/native/SUB" "$dir/ftp/PUB" "$dir/zipsrc/disks"
/usr/bin/python3 - "$dir/files" <<'EOF'
import sys
d = sys.argv[1]
open(d + '/DATA.BIN', 'wb').write(bytes(n % 251 for n in range(512)))
open(d + '/README.TXT', 'wb').write(b'Read me.\r\n')
open(d + '/SECRET.TXT', 'wb').write(b'user three\r\n')
open(d + '/lines.txt', 'wb').write(b''.join(b'line %02d\r\n' % n for n in range(1, 31)))
EOF
dskform -type dsk -format cpcdata "$dir/user.dsk" > /dev/null 2>&1
cpmcp -f cpcdata -T dsk "$dir/user.dsk" src/tarnwick/DISK1/GAME.BAS 0:GAME.BAS
cpmcp -f cpcdata -T dsk "$dir/user.dsk" "$dir/files/DATA.BIN" "$dir/files/README.TXT" 0:
cpmcp -f cpcdata -T dsk "$dir/user.dsk" "$dir/files/SECRET.TXT" 3:SECRET.TXT
cp "$dir/files/lines.txt" "$dir/lines.txt"
touch -d '2003-04-05 06:07:08 UTC' "$dir/user.dsk"
rm -rf "$dir/bas" && mkdir -p "$dir/bas"
/usr/bin/python3 -c "
import sys
open(sys.argv[1] + '/ONE.BAS', 'wb').write(bytes((n * 7) % 256 for n in range(300)))
open(sys.argv[1] + '/TWO.BAS', 'wb').write(bytes((n * 13 + 5) % 256 for n in range(2000)))" "$dir/bas"
printf 'other\r\n' > "$dir/bas/OTHER.TXT"

cp "$dir/user.dsk" "$dir/zipsrc/disks/user.dsk"
printf 'zip note\r\n' > "$dir/zipsrc/NOTE.TXT"
touch -d '2002-03-04 05:06:08' "$dir/zipsrc/NOTE.TXT" "$dir/zipsrc/disks/user.dsk"
(cd "$dir/zipsrc" && zip -qX "$dir/holder.zip" NOTE.TXT disks/user.dsk)
rm -rf "$dir/zipsrc"

mkdir -p "$dir/arjsrc/SUB"
printf 'arj a\r\n' > "$dir/arjsrc/A.TXT"
printf 'arj b\r\n' > "$dir/arjsrc/SUB/B.TXT"
(cd "$dir/arjsrc" && /usr/bin/python3 "$here/../tools/arjpack/arjpack.py" "$dir/pack.arj" 0 A.TXT SUB/B.TXT)
rm -rf "$dir/arjsrc"

printf 'one\r\n' > "$dir/native/ONE.TXT"
head -c 1500 /dev/zero > "$dir/native/TWO.BIN"
printf 'three\r\n' > "$dir/native/SUB/THREE.TXT"
touch -d '2001-02-03 04:05:06 UTC' "$dir/native/ONE.TXT" "$dir/native/TWO.BIN" "$dir/native/SUB/THREE.TXT" \
  "$dir/native/SUB"

printf 'ftp file\r\n' > "$dir/ftp/FTP.TXT"
printf 'pub\r\n' > "$dir/ftp/PUB/P.TXT"

# A data disk whose directory entry 0 is renamed to ".." + "ESCAPE" + ".TXT": CP/M names are
# eight and three characters, so the name bytes become "..ESCAPE" "TXT" and the reader turns
# them into a name holding "..".
dskform -type dsk -format cpcdata "$dir/evil.dsk" > /dev/null 2>&1
cpmcp -f cpcdata -T dsk "$dir/evil.dsk" "$dir/files/README.TXT" 0:SAFE.TXT
cpmcp -f cpcdata -T dsk "$dir/evil.dsk" "$dir/files/SECRET.TXT" 0:ESCAPE.TXT
/usr/bin/python3 - "$dir/evil.dsk" <<'EOF'
import sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
# The first track's first sector holds the directory on a data disk.
i = data.find(b'ESCAPE  TXT')
assert i > 0
data[i:i + 11] = b'../ESCAPTXT'
open(path, 'wb').write(bytes(data))
EOF
# A folder of packages for the converter: a Classic package whose title is written in capitals,
# a Tarnwick package, a bare image, a collection and a text file (road_fixtures.sh's packages).
rm -rf "$dir/convert" && mkdir -p "$dir/convert/classic"
printf -- '--------\r\nTITLE:        THE LAST MISSION: PART II\r\nCOMPANY:      OCEAN SOFTWARE\r\nYEAR:         1987\r\nTYPE:         Action\r\nSUBTYPE:      Shoot\r\n' \
  > "$dir/convert/classic/file_id.diz"
cp src/classic/MINE.DSK "$dir/convert/classic/LAST.DSK"
(cd "$dir/convert/classic" && zip -qX ../LASTMIS.ZIP file_id.diz LAST.DSK)
rm -rf "$dir/convert/classic"
cp src/Zorblax.zip "$dir/convert/Zorblax.zip"
cp bare.dsk "$dir/convert/bare.dsk"
cp road.zip "$dir/convert/coll.zip"
printf 'not a package\r\n' > "$dir/convert/notes.txt"
# A Classic package whose type names a folder outside the collection.
rm -rf "$dir/convert-evil" && mkdir -p "$dir/convert-evil/pkg"
printf -- '--------\r\nTITLE:        Escape\r\nTYPE:         ..\\..\\x\r\n' > "$dir/convert-evil/pkg/file_id.diz"
cp src/classic/MINE.DSK "$dir/convert-evil/pkg/ESC.DSK"
(cd "$dir/convert-evil/pkg" && zip -qX ../ESCAPE.ZIP file_id.diz ESC.DSK)
rm -rf "$dir/convert-evil/pkg"
# A Classic package titled "..", which names no folder of its own.
rm -rf "$dir/convert-dots" && mkdir -p "$dir/convert-dots/pkg"
printf -- '--------\r\nTITLE:        ..\r\nTYPE:         Arcade\r\n' > "$dir/convert-dots/pkg/file_id.diz"
cp src/classic/MINE.DSK "$dir/convert-dots/pkg/DOTS.DSK"
(cd "$dir/convert-dots/pkg" && zip -qX ../DOTS.ZIP file_id.diz DOTS.DSK)
rm -rf "$dir/convert-dots/pkg"
date > "$dir/made.stamp"
echo "console fixtures in $dir"
