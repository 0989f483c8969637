#!/usr/bin/env bash
# A small collection for the road tests, made with tools no one here wrote: python dbf for the
# game database, zip for the collection and its game zips, cpmtools/libdsk for a Classic
# package's disk image, python for a tokenised BASIC program with its AMSDOS header.
#   road_fixtures.sh make DIR    builds DIR/road.zip (and the loose files beside it)
#   road_fixtures.sh check DIR   checks the image the stand-in kept in DIR/kept: cpmls lists
#                                GAME.BAS and the file read back is the fixture's, byte for byte
set -euo pipefail
mode=${1:?make|check}
dir=${2:?folder}
. "$(cd "$(dirname "$0")" && pwd)/../tools/cpc-diskdefs.sh"
mkdir -p "$dir"
cd "$dir"

cpc_diskdefs

if [ "$mode" = check ]; then
  kept=$(ls kept/*.dsk 2>/dev/null | head -1 || true)
  [ -n "$kept" ] || { echo "no kept image in $dir/kept"; exit 1; }
  cpmls -f cpcdata -T dsk "$kept" | tr -s ' ' '\n' | grep -x 'game.bas' >/dev/null \
    || { echo "FAIL: cpmls does not list GAME.BAS in $kept"; cpmls -f cpcdata -T dsk "$kept"; exit 1; }
  rm -f read.bas
  cpmcp -f cpcdata -T dsk "$kept" 0:GAME.BAS read.bas
  size=$(stat -c %s src/tarnwick/DISK1/GAME.BAS)
  # CP/M files end on a 128-byte record: the copy may carry padding after the data.
  cmp -n "$size" read.bas src/tarnwick/DISK1/GAME.BAS || { echo "FAIL: GAME.BAS differs"; exit 1; }
  echo "kept image $kept holds GAME.BAS unchanged"
  exit 0
fi

rm -rf src kept run road.zip bare.dsk plain.zip evil.zip
mkdir -p src/tarnwick/DISK1 src/classic src/beta kept

# GAME.BAS: 10 PRINT "HELLO", tokenised, behind a 128-byte AMSDOS header with its checksum.
/usr/bin/python3 - <<'EOF'
import struct
body = bytes([0xBF, 0x20]) + b'"HELLO"' + b'\x00'
line = struct.pack('<HH', 4 + len(body), 10) + body
program = line + b'\x00\x00'
header = bytearray(128)
header[1:12] = b'GAME    BAS'
header[18] = 0                                   # BASIC
header[21:23] = struct.pack('<H', 0x0170)        # load address
header[24:26] = struct.pack('<H', len(program))  # logical length
header[64:67] = struct.pack('<I', len(program))[:3]
header[67:69] = struct.pack('<H', sum(header[:67]) & 0xFFFF)
open('src/tarnwick/DISK1/GAME.BAS', 'wb').write(bytes(header) + program)
open('src/tarnwick/DISK1/GAME.BIN', 'wb').write(bytes((i * 5 + 3) % 256 for i in range(700)))
EOF
printf 'Read me first.\r\n' > src/tarnwick/DISK1/README.TXT

diz() {  # title type year > file_id.diz
  printf -- '----------------------------------------------------------------\r\n'
  printf 'TITLE:        %s\r\nCOMPANY:      Ocean\r\nYEAR:         %s\r\nTYPE:         %s\r\n' "$1" "$3" "$2"
}
diz Zorblax Arcade 1986 > src/tarnwick/file_id.diz
diz 'Alpha Mine' Puzzle 1985 > src/classic/file_id.diz
diz 'Beta Quest' Adventure 1987 > src/beta/file_id.diz

# A Classic package: file_id.diz and a disk image made with libdsk and cpmtools.
dskform -type dsk -format cpcdata src/classic/MINE.DSK > /dev/null 2>&1
printf 'mine' > src/MINE.TXT
cpmcp -f cpcdata -T dsk src/classic/MINE.DSK src/MINE.TXT 0:MINE.TXT
cp src/classic/MINE.DSK src/beta/BETA.DSK
cp src/classic/MINE.DSK bare.dsk

(cd src/tarnwick && zip -qrX ../Zorblax.zip file_id.diz DISK1)
(cd src/classic && zip -qX '../Alpha Mine.zip' file_id.diz MINE.DSK)
(cd src/beta && zip -qX '../Beta Quest.zip' file_id.diz BETA.DSK)
# A newer version of the Classic package: the same names, its image holding one file more.
mkdir -p src/newer
cp src/classic/file_id.diz src/classic/MINE.DSK src/newer/
printf 'newer' > src/NEWER.TXT
cpmcp -f cpcdata -T dsk src/newer/MINE.DSK src/NEWER.TXT 0:NEWER.TXT
(cd src/newer && zip -qX 'Alpha Mine.zip' file_id.diz MINE.DSK)

# The game database: three games, Beta Quest without a subtype; Zorblax is the second record.
(cd src && /usr/bin/python3 - <<'EOF'
import dbf
fields = ('TITLE C(50); COMPANY C(40); YEAR N(4,0); LANGUAGE C(20); TYPE C(30); '
          'SUBTYPE C(30); SIZE N(7,0); DISKS N(2,0); TITLESCRN L; CHEAT L; PROTECTED L; '
          'TARNWICK L; PROBLEMS C(50); UPLOADED C(50); COMMENTS M; DEVELOPER C(50)')
t = dbf.Table('tarnbox.dbf', fields, dbf_type='db3', codepage='cp437')
t.open(dbf.READ_WRITE)
t.append(('Beta Quest', 'Loriciels', 1987, 'French', 'Adventure', '', 0, 1, False, False, False,
          False, '', '', 'Beta memo', ''))
t.append(('Zorblax', 'Ocean', 1986, 'English', 'Arcade', 'Shoot', 1400, 1, True, False, False,
          True, '', '', 'A Tarnwick package', ''))
t.append(('Alpha Mine', 'Ocean', 1985, 'English', 'Puzzle', 'Logic', 0, 1, False, False, False,
          False, '', '', '', ''))
t.close()
EOF
)
(cd src && zip -qX ../road.zip tarnbox.dbf tarnbox.dbt Zorblax.zip 'Alpha Mine.zip' 'Beta Quest.zip')
# A zip holding a disk image among other files, for the plain-zip entry, and one whose image
# is stored under a name that leaves the folder.
(cd src && zip -qX ../plain.zip MINE.TXT classic/MINE.DSK)
/usr/bin/python3 - <<'EOF'
import zipfile
with zipfile.ZipFile('evil.zip', 'w') as z:
    z.write('src/classic/MINE.DSK', '../../EVIL.DSK')
EOF

# The collection as a folder, and the Tarnwick package as a folder of its own.
rm -rf collection Zorblax
mkdir collection
(cd src && cp tarnbox.dbf tarnbox.dbt Zorblax.zip 'Alpha Mine.zip' 'Beta Quest.zip' ../collection/)
cp -r src/tarnwick Zorblax

# Disk images for the runnable files: one per case, files of one byte each.
mkdir -p run src/run
image() {  # name format files...
  local name=$1 format=$2
  shift 2
  dskform -type dsk -format "$format" "run/$name.dsk" > /dev/null 2>&1
  for f in "$@"; do
    printf 'x' > "src/run/$f"
    cpmcp -f "$format" -T dsk "run/$name.dsk" "src/run/$f" "0:$f"
  done
}
image only cpcdata GAME.BAS
image intro cpcdata INTRO.BAS GAME.BIN README.TXT
image system cpcsys
image data cpcdata DATA.XYZ
image disc cpcdata DISC
image empty cpcdata
image under cpcdata A_B.BAS
image under2 cpcdata A_B.BAS GAME.BAS
image both cpcdata GAME GAME.BAS
