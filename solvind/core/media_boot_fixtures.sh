#!/usr/bin/env bash
# Media for the Solvind32 disc and tape tests.  A data-format disc made by cpmtools and libdsk-utils:
# RUNME.BAS (a tokenised one-line program with its AMSDOS header) and DATA.BIN (3000 bytes),
# as a standard (disc_dsk.dsk) and an extended (disc_edsk.dsk) image in the folder given; a
# blank data disc (blank.dsk); and a disc with a file on tracks 10 to 12 (far.dsk).
set -euo pipefail
. "$(cd "$(dirname "$0")" && pwd)/../../tools/cpc-diskdefs.sh"
dir=${1:?usage: disc_fixtures.sh FOLDER}
mkdir -p "$dir"
cd "$dir"
cpc_diskdefs
rm -f disc_dsk.dsk disc_edsk.dsk raw.img
/usr/bin/python3 - <<'PY'
# 10 PRINT "DISC RUN OK" as BASIC stores it: line length, line number, the PRINT token (0xBF),
# the quoted text, 0; a zero length ends the program.  The AMSDOS header before it: user 0,
# name, type 0 (BASIC), load address 0x170, lengths, and the checksum of its first 67 bytes.
text = b'"DISC RUN OK"'
body = (10).to_bytes(2, 'little') + b'\xbf' + text + b'\x00'
program = (len(body) + 2).to_bytes(2, 'little') + body + b'\x00\x00'
h = bytearray(128)
h[1:12] = b'RUNME   BAS'
h[18] = 0
h[21:23] = (0x170).to_bytes(2, 'little')
h[24:26] = len(program).to_bytes(2, 'little')
h[64:67] = len(program).to_bytes(3, 'little')
h[67:69] = (sum(h[0:67]) & 0xFFFF).to_bytes(2, 'little')
open('runme.bas', 'wb').write(bytes(h) + program)
open('data.bin', 'wb').write(bytes((i * 13) & 0xFF for i in range(3000)))
PY
head -c 184320 /dev/zero | tr '\0' '\345' > raw.img
mkfs.cpm -f cpcdata raw.img
cpmcp -f cpcdata raw.img runme.bas 0:RUNME.BAS
cpmcp -f cpcdata raw.img data.bin 0:DATA.BIN
dsktrans -itype raw -otype dsk -format cpcdata raw.img disc_dsk.dsk > /dev/null 2>&1
dsktrans -itype raw -otype edsk -format cpcdata raw.img disc_edsk.dsk > /dev/null 2>&1
rm -f raw.img runme.bas data.bin
# A blank data disc for SAVE (every byte 0xE5, as a formatted disc holds it: mkfs.cpm would
# add a label entry whose stamps fsck.cpm reports), and a disc whose FAR.BIN (an AMSDOS
# binary of 13000 bytes for 0x4000) lies on tracks 10 to 12: a filler of 43 blocks fills
# blocks 2 to 44 (tracks 0 to 9 hold 45 blocks of 1024 bytes, the directory the first two).
head -c 184320 /dev/zero | tr '\0' '\345' > raw.img
dsktrans -itype raw -otype dsk -format cpcdata raw.img blank.dsk > /dev/null 2>&1
mkfs.cpm -f cpcdata raw.img
/usr/bin/python3 - <<'PY'
data = bytes((i * 29 + 7) & 0xFF for i in range(13000))
h = bytearray(128)
h[1:12] = b'FAR     BIN'
h[18] = 2
h[21:23] = (0x4000).to_bytes(2, 'little')
h[24:26] = len(data).to_bytes(2, 'little')
h[64:67] = len(data).to_bytes(3, 'little')
h[67:69] = (sum(h[0:67]) & 0xFFFF).to_bytes(2, 'little')
open('far.bin', 'wb').write(bytes(h) + data)
open('filler.bin', 'wb').write(bytes(43 * 1024))
PY
cpmcp -f cpcdata raw.img filler.bin 0:FILLER.BIN
cpmcp -f cpcdata raw.img far.bin 0:FAR.BIN
dsktrans -itype raw -otype dsk -format cpcdata raw.img far.dsk > /dev/null 2>&1
rm -f raw.img far.bin filler.bin
# The tape: 10 PRINT "TAPE RUN OK" in the firmware's records at 1000 baud, as a CDT and as a
# WAV of the same pulses that sox turns into an 8-bit mono VOC.
/usr/bin/python3 - <<'PY'
text = b'"TAPE RUN OK"'
body = (10).to_bytes(2, 'little') + b'\xbf' + text + b'\x00'
open('tape.bas', 'wb').write((len(body) + 2).to_bytes(2, 'little') + body + b'\x00\x00')
PY
records=${CPC_TAPE_RECORDS:?the path of tools/cpc-tape/cpc_tape.py}
/usr/bin/python3 "$records" cdt runme.cdt RUNME 0 0x170 0 tape.bas
/usr/bin/python3 "$records" wav runme.wav RUNME 0 0x170 0 tape.bas
sox runme.wav -t voc -b 8 -e unsigned-integer -c 1 runme.voc
rm -f tape.bas runme.wav
