#!/usr/bin/env bash
# Media for the Solvind32 run tests, in the folder given: tone.sna (tone.asm, assembled with
# pasmo, at &4000 with both ROMs paged out), idle.sna (DI; JR $ at &4000 and the text
# "SNAPSHOT" at &9000), first.dsk (3 tracks), second.dsk (4 tracks), settings.dsk (5 tracks),
# broken.dsk (no disk header), tape.cdt (one pure tone), and with Info-ZIP zip: snapfirst.zip
# (IDLE.SNA before GAME.DSK) and disc.zip (README.TXT, then GAME.DSK, a copy of second.dsk).
set -euo pipefail
out=${1:?usage: run_fixtures.sh OUT_FOLDER}
src=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pasmo --bin "$src/tone.asm" "$work/tone.bin"
cd "$work"
python3 - <<'PY'
def snapshot(code, extra=b"", at=0x9000):
    h = bytearray(256)
    h[0:8] = b"MV - SNA"
    h[0x10] = 1
    h[0x21:0x23] = (0xC000).to_bytes(2, "little")   # SP
    h[0x23:0x25] = (0x4000).to_bytes(2, "little")   # PC
    h[0x25] = 1                                      # IM 1
    h[0x2F:0x40] = bytes([20] * 16 + [4])            # black pens, blue border
    h[0x40] = 0x0D                                   # mode 1, both ROMs off
    h[0x43:0x55] = bytes([63, 40, 46, 0x8E, 38, 0, 25, 30, 0, 7, 0, 0, 0x30, 0, 0, 0, 0, 0])
    h[0x59] = 0x82                                   # PPI: A and C out, B in
    h[0x5B + 7] = 0x3F                               # sound: mixer all off
    h[0x6B:0x6D] = (64).to_bytes(2, "little")
    ram = bytearray(0x10000)
    ram[0x4000:0x4000 + len(code)] = code
    ram[at:at + len(extra)] = extra
    return bytes(h + ram)

open("tone.sna", "wb").write(snapshot(open("tone.bin", "rb").read()))
open("idle.sna", "wb").write(snapshot(bytes([0xF3, 0x18, 0xFE]), b"SNAPSHOT"))

def dsk(tracks):
    d = bytearray(256)
    d[0:34] = b"MV - CPCEMU Disk-File\r\nDisk-Info\r\n"
    d[0x30], d[0x31], d[0x32], d[0x33] = tracks, 1, 0x00, 0x13
    for t in range(tracks):
        h = bytearray(256)
        h[0:12] = b"Track-Info\r\n"
        h[0x10], h[0x14], h[0x15], h[0x16], h[0x17] = t, 2, 9, 0x4E, 0xE5
        for s in range(9):
            h[0x18 + 8 * s], h[0x1A + 8 * s], h[0x1B + 8 * s] = t, 0xC1 + s, 2
        d += h + bytes([tracks]) * (9 * 512)
    return bytes(d)

for name, tracks in (("first", 3), ("second", 4), ("settings", 5)):
    open(name + ".dsk", "wb").write(dsk(tracks))
open("broken.dsk", "wb").write(b"not a disk image" * 32)
open("GAME.DSK", "wb").write(dsk(4))
open("IDLE.SNA", "wb").write(open("idle.sna", "rb").read())
open("README.TXT", "wb").write(b"Read me.\r\n")
# A tape of one pure tone block (100 pulses of 1000 T-states).
open("tape.cdt", "wb").write(b"ZXTape!\x1a\x01\x14" + bytes([0x12, 0xE8, 0x03, 100, 0]))
PY
zip -q -X snapfirst.zip IDLE.SNA GAME.DSK
zip -q -X disc.zip README.TXT GAME.DSK
cp tone.sna idle.sna first.dsk second.dsk settings.dsk broken.dsk tape.cdt snapfirst.zip disc.zip "$out"/
