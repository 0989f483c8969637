#!/usr/bin/env bash
# Builds the zip test fixtures with Info-ZIP zip and unzip: a small tree, archives of it with
# and without folder entries, stored and deflated, one with an encrypted member, one nested
# inside another, one with a corrupt member (CRC), one with a damaged local header, their
# listings (zipinfo -1) and unzip's own extraction for comparison, and an archive of a few
# hundred small files for the benchmark.
# Usage: make_zip_fixtures.sh OUTDIR
set -euo pipefail
out=${1:?usage: make_zip_fixtures.sh OUTDIR}
py=/usr/bin/python3
rm -rf "$out"; mkdir -p "$out/tree/GAMES/SUB"
cd "$out/tree"
printf 'Tarnwick test archive\r\nSecond line\r\n' > README.TXT
: > EMPTY.TXT
$py - <<'PY'
import random
r = random.Random(1984)
open('GAMES/A.DSK', 'wb').write(bytes(r.randrange(256) for _ in range(5000)))
open('GAMES/B.DSK', 'wb').write(b'MV - CPCEMU Disk-File\r\nDisk-Info\r\n' + bytes(i & 0xFF for i in range(20000)))
open('GAMES/SUB/C.BAS', 'wb').write(b'10 PRINT "HELLO"\r\n20 GOTO 10\r\n' * 40)
PY
touch -d '2019-03-04 05:06:08' README.TXT GAMES/A.DSK GAMES/B.DSK GAMES/SUB/C.BAS EMPTY.TXT GAMES/SUB GAMES
zip -q -X -r ../plain.zip README.TXT EMPTY.TXT GAMES
zip -q -X -r -D ../nofolders.zip README.TXT EMPTY.TXT GAMES
zip -q -X -r -0 ../stored.zip README.TXT EMPTY.TXT GAMES
zip -q -X ../enc.zip GAMES/A.DSK
zip -q -X -P secret ../enc.zip README.TXT
cd "$out"
cp plain.zip inner.zip
printf 'outer note\n' > NOTE.TXT
zip -q -X nested.zip inner.zip NOTE.TXT
rm -f inner.zip NOTE.TXT
for z in plain nofolders stored enc nested; do zipinfo -1 $z.zip > $z.names; done
mkdir -p plain.out; unzip -q -o plain.zip -d plain.out
# A stored member with one byte of its data changed: a CRC error, sizes intact.
$py - "$out/stored.zip" "$out/crc.zip" <<'PY'
import sys, zipfile, struct
src, dst = sys.argv[1], sys.argv[2]
data = bytearray(open(src, 'rb').read())
info = zipfile.ZipFile(src).getinfo('GAMES/B.DSK')
h = info.header_offset
n, e = struct.unpack('<HH', data[h + 26:h + 30])
data[h + 30 + n + e + 100] ^= 0x55
open(dst, 'wb').write(data)
PY
# The local header signature of one member broken: the member cannot be opened.
$py - "$out/plain.zip" "$out/damaged.zip" <<'PY'
import sys, zipfile
src, dst = sys.argv[1], sys.argv[2]
data = bytearray(open(src, 'rb').read())
info = zipfile.ZipFile(src).getinfo('GAMES/A.DSK')
data[info.header_offset + 1] ^= 0xFF
open(dst, 'wb').write(data)
PY
# A few hundred small files for the extraction benchmark.
mkdir -p bench; cd bench
$py - <<'PY'
import random, os
r = random.Random(6128)
words = [b'CPC', b'disk', b'track', b'sector', b'RUN"', b'tape', b'Z80', b'ROM', b'\r\n']
for d in range(10):
    os.makedirs('D%02d' % d, exist_ok=True)
    for f in range(40):
        size = r.randrange(200, 6000)
        buf = bytearray()
        while len(buf) < size:
            buf += r.choice(words) + b' '
        open('D%02d/F%03d.TXT' % (d, f), 'wb').write(buf[:size])
PY
zip -q -X -r ../bench.zip .
cd "$out"; rm -rf bench
touch "$out/.done"
