#!/usr/bin/env bash
# Writes the fuzz targets' seed corpora into FOLDER/<target>/, each from the project's own
# fixture generators or from real tools (cpmtools, zip, arj, sox, python's dbf and PIL):
# small valid files of every format the targets read, so that the fuzzer starts past the
# signatures.  Usage: make_seeds.sh FOLDER
set -eu
out=${1:?usage: make_seeds.sh FOLDER}
root=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seed() { mkdir -p "$out/$1"; cp "$2" "$out/$1/${3:-$(basename "$2")}"; }

# Files to put on discs and into archives: text, a BASIC-looking program, bytes of every value.
mkdir -p "$work/files"
printf '10 PRINT "HELLO"\r\n20 GOTO 10\r\n' > "$work/files/HELLO.TXT"
/usr/bin/python3 - "$work/files" <<'PY'
import os, sys
d = sys.argv[1]
# A tokenised BASIC program (10 PRINT "HI":GOTO 10) behind an AMSDOS header, and raw bytes.
line = bytes([0x0A, 0x00, 0xBF, 0x20, 0x22, 0x48, 0x49, 0x22, 0x01, 0xA0, 0x20, 0x1E, 0x0A, 0x00, 0x00])
prog = (len(line) + 2).to_bytes(2, 'little') + line + b'\x00\x00'
head = bytearray(128)
head[1:12] = b'PROG    BAS'
head[18] = 0
head[21:23] = (0x170).to_bytes(2, 'little')
head[24:26] = len(prog).to_bytes(2, 'little')
head[64:66] = len(prog).to_bytes(2, 'little')
head[67:69] = (sum(head[:67]) & 0xFFFF).to_bytes(2, 'little')
open(os.path.join(d, 'PROG.BAS'), 'wb').write(bytes(head) + prog)
open(os.path.join(d, 'BYTES.BIN'), 'wb').write(bytes(range(256)) * 12)
PY

# Discs: CP/M data and system formats made by libdsk's dskform and filled by cpmtools, and
# the extended form of each that dsktrans writes.
. "$root/tools/cpc-diskdefs.sh"
cpc_diskdefs "$work"
for fmt in cpcdata cpcsys; do
  (cd "$work" && dskform -type dsk -format "$fmt" "$fmt.dsk" >/dev/null 2>&1 &&
   for f in HELLO.TXT PROG.BAS BYTES.BIN; do cpmcp -f "$fmt" -T dsk "$fmt.dsk" "files/$f" "0:$f"; done &&
   dsktrans -otype edsk "$fmt.dsk" "${fmt}_edsk.dsk" >/dev/null 2>&1)
  for t in vennkit_dsk orvane_disc solvind_dsk vexmoor_disc; do
    seed $t "$work/$fmt.dsk"
    seed $t "$work/${fmt}_edsk.dsk"
  done
done

# Archives: zip (stored and deflated, a folder) and ARJ (arj itself, and the project's writer
# for each method).
(cd "$work/files" && zip -q -0 ../stored.zip HELLO.TXT PROG.BAS && zip -q -9 ../deflated.zip ./*)
(cd "$work" && mkdir -p tree/DISK1 && cp "$work/cpcdata.dsk" tree/DISK1/GAME.DSK &&
 cp files/HELLO.TXT tree/file_id.diz && zip -q -r package.zip tree)
for z in stored deflated package; do
  for t in companion_zip solvind_zip; do seed $t "$work/$z.zip"; done
done
(cd "$work/files" && arj a -m1 -y ../m1.arj ./* >/dev/null)
seed vennkit_arj "$work/m1.arj"
for m in 0 1 4; do
  /usr/bin/python3 "$root/tools/arjpack/arjpack.py" "$work/p$m.arj" $m "$work/files/HELLO.TXT" "$work/files/BYTES.BIN"
  seed vennkit_arj "$work/p$m.arj"
done

# Tapes: the firmware's records as CDT (turbo and standard blocks), WAV and CSW, and a VOC
# that sox makes from the WAV.
tape=$root/tools/cpc-tape/cpc_tape.py
head -c 300 "$work/files/BYTES.BIN" > "$work/small.bin"
for form in cdt cdt10 wav csw; do
  /usr/bin/python3 "$tape" --pause 100 "$form" "$work/tape.$form" GAME 2 0x4000 0x4000 "$work/small.bin"
done
/usr/bin/python3 "$tape" --pause 100 --message HELLO cdt "$work/message.cdt" GAME 2 0x4000 0x4000 "$work/small.bin"
sox -q "$work/tape.wav" -t voc "$work/tape.voc"
for f in tape.cdt tape.cdt10 message.cdt; do
  for t in orvane_tape solvind_cdt vexmoor_tape; do seed $t "$work/$f"; done
done
for f in tape.wav tape.voc; do seed orvane_sample "$work/$f"; done
seed solvind_voc "$work/tape.voc"
for f in tape.wav tape.voc tape.csw; do seed vexmoor_tape "$work/$f"; done

# Snapshots of versions 1 to 3 from both emulators' fixture writers.
/usr/bin/python3 "$root/solvind/core/snapshot_fixtures.py" "$work/sna1" >/dev/null
mkdir -p "$work/sna2"
/usr/bin/python3 "$root/companion/vexmoor95/testdata/make_snapshots.py" "$work/sna2" >/dev/null
for f in "$work"/sna1/*.sna "$work"/sna2/*.sna; do
  for t in orvane_snapshot solvind_sna vexmoor_sna; do
    seed $t "$f" "$(basename "$(dirname "$f")")-$(basename "$f")"
  done
done

# RIFF: a CPC+ cartridge of two pages, and the WAV tape as a RIFF form.
/usr/bin/python3 - "$work/cart.cpr" <<'PY'
import struct, sys
pages = b''.join(b'cb%02d' % n + struct.pack('<I', 16384) + bytes([n]) * 16384 for n in (0, 1))
body = b'AMS!' + pages
open(sys.argv[1], 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
PY
seed orvane_cartridge "$work/cart.cpr"
seed orvane_riff "$work/cart.cpr"
seed orvane_riff "$work/tape.wav"

# The cheat database, the companion settings file and BASIC programs: text written here.
mkdir -p "$out/orvane_cheat"
printf '"0","Infinite lives","No deaths","a","8F3A","00","03"\r\n"1","","","a","8F3B","C9","3A"\r\n"0","Time","","t","9000","FF","10"\r\n' \
  > "$out/orvane_cheat/cheats.txt"
mkdir -p "$out/companion_ini"
printf '[VEXMOOR]\r\nROM_PATH=C:\\VEXMOOR\\ROMS\\\r\nROM_TYPE=2\r\nREAL_SPEED=1\r\nSOUND=0\r\nDISC_PATH=C:\\DISCS\\\r\n' \
  > "$out/companion_ini/vexmoor.ini"
seed basic "$work/files/PROG.BAS"
tail -c +129 "$work/files/PROG.BAS" > "$work/prog.raw"
seed basic "$work/prog.raw"

# YM songs and LHA archives of them from the player's own fixture writer.
bash "$root/companion/lutebox95/testdata/make_fixtures.sh" "$work/ym" >/dev/null
for f in song3.ym streams5.ym lh5_1.lzh lh0_2.lzh; do
  [ -f "$work/ym/$f" ] && seed lutebox_ym "$work/ym/$f"
done

# A game database of the python dbf package's writing: the table's length in two bytes, the
# table, then its memo file (the form the dBase target reads).
/usr/bin/python3 "$root/frontend/gamedb_fixtures.py" "$work/db" >/dev/null
mkdir -p "$out/dbase"
for t in "$work"/db/*.dbf; do
  /usr/bin/python3 - "$t" "${t%.dbf}.dbt" "$out/dbase/$(basename "$t")" <<'PY'
import os, sys
table = open(sys.argv[1], 'rb').read()[:65535]
memo = open(sys.argv[2], 'rb').read() if os.path.exists(sys.argv[2]) else b''
open(sys.argv[3], 'wb').write(len(table).to_bytes(2, 'little') + table + memo)
PY
done
# vennkit's backends over memory take the same archives and discs.
for t in zip arj dsk; do
  mkdir -p "$out/vennkit_${t}_fs"
  case $t in
    zip) cp "$out"/companion_zip/* "$out/vennkit_zip_fs/" ;;
    arj) cp "$out"/vennkit_arj/* "$out/vennkit_arj_fs/" ;;
    dsk) cp "$out"/vennkit_dsk/* "$out/vennkit_dsk_fs/" ;;
  esac
done
mkdir -p "$out/vennkit_mem_fs"
cp "$out"/companion_zip/* "$out/vennkit_mem_fs/"

# The frontend: packages and collections of every kind from the package tests' own fixture
# writer (cpmtools, zip, python dbf), their file_id.diz texts, title pictures that Pillow
# writes (palette, grey, RGB, interlaced, with text chunks), tarnbox.ini texts, and the game
# databases in the dBase target's form.
bash "$root/frontend/packages_fixtures.sh" make "$work/pk" >/dev/null
mkdir -p "$out/frontend_package" "$out/frontend_diz"
cp "$work"/pk/pk/*.zip "$out/frontend_package/"
n=0
for f in "$work"/pk/pk/*/file_id.diz; do
  n=$((n + 1))
  cp "$f" "$out/frontend_diz/diz$n.txt"
done
mkdir -p "$out/frontend_png"
/usr/bin/python3 - "$out/frontend_png" <<'PY'
import sys
from PIL import Image, PngImagePlugin
out = sys.argv[1]
info = PngImagePlugin.PngInfo()
info.add_text('Title', 'Alpha Attack')
info.add_text('Author', 'Tom')
info.add_text('Software', 'Pillow')
p = Image.new('P', (32, 20))
p.putpalette([i % 256 for i in range(768)])
for x in range(32):
    p.putpixel((x, x % 20), x % 16)
p.save(f'{out}/palette.png', pnginfo=info)
p.convert('L').save(f'{out}/grey.png')
p.convert('RGB').save(f'{out}/rgb_interlaced.png', interlace=1)
p.convert('RGBA').save(f'{out}/rgba.png')
p.convert('1').save(f'{out}/mono.png')
p.quantize(4).save(f'{out}/two_bit.png', bits=2)
PY
mkdir -p "$out/frontend_ini"
printf '[Default]\r\nEmulator0=C:\\ORVANE\\ORVANE.EXE\r\nDrive0=C:\\GAMES\\COLL.ZIP\r\n\r\n[Menu]\r\nCaption=Games\r\n0=Main sheet,-tools\r\n1=Browser,-dunmere\r\n\r\n[Dunmere]\r\nPath=C:\\GAMES\r\n[Type map]\r\nArcade=Action\r\n' \
  > "$out/frontend_ini/tarnbox.ini"
mkdir -p "$out/frontend_gamedb"
cp "$out"/dbase/* "$out/frontend_gamedb/"
/usr/bin/python3 - "$work/pk/pk/tarnbox.dbf" "$work/pk/pk/tarnbox.dbt" "$out/frontend_gamedb/collection.dbf" <<'PY'
import os, sys
table = open(sys.argv[1], 'rb').read()[:65535]
memo = open(sys.argv[2], 'rb').read() if os.path.exists(sys.argv[2]) else b''
open(sys.argv[3], 'wb').write(len(table).to_bytes(2, 'little') + table + memo)
PY
touch "$out/made"
