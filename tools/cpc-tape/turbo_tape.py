#!/usr/bin/env python3
"""Tapes for the turbo loader of turbo_loader.asm, for the emulators' tests.

The loader reads two turbo data blocks (TZX 0x11) itself: a leader of 4093 (then 4094)
pulses of 1480 T-states (at 3.5 MHz), two sync pulses of 740, then the bytes, a 0 bit two
pulses of 740 and a 1 bit two of 1480.  Each block holds its sync byte, its bytes and their
checksum (the XOR of the sync byte and the bytes).  The bytes are pseudo-random (a fixed
linear congruential sequence), 1024 for the screen and 512 for the block at &4000.

Usage: turbo_tape.py LOADER.BIN OUT_FOLDER
writes into OUT_FOLDER:
  turbo_game.cdt  the loader in the firmware's records (binary file LOADER, loaded at and
                  entered at &A000, as RUN" loads it), then the two turbo blocks
  screen.bin, block.bin  the bytes of the two blocks as they must arrive in memory
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cpc_tape  # noqa: E402

PILOT, SYNC, ZERO, ONE = 1480, 740, 740, 1480
LOADER_AT = 0xA000
# sync byte, length, file of the bytes, leader pulses (odd and even: the level the last pulse
# ends on differs)
BLOCKS = ((0xA5, 1024, 'screen.bin', 4093), (0x5A, 512, 'block.bin', 4094))


def payload(length, seed):
    out = bytearray()
    x = seed
    for _ in range(length):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(x >> 16 & 0xFF)
    return bytes(out)


def turbo_block(sync, data, pilots, pause):
    body = bytearray([sync]) + data
    check = 0
    for b in body:
        check ^= b
    body.append(check)
    head = b'\x11' + struct.pack('<HHHHHHBH', PILOT, SYNC, SYNC, ZERO, ONE, pilots, 8, pause)
    return head + struct.pack('<I', len(body))[:3] + bytes(body)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    loader = open(argv[1], 'rb').read()
    out = argv[2]
    os.makedirs(out, exist_ok=True)
    turbo = bytearray()
    for n, (sync, length, name, pilots) in enumerate(BLOCKS):
        data = payload(length, 1 + n)
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)
        turbo += turbo_block(sync, data, pilots, 1000)
    recs = cpc_tape.records('LOADER', 2, LOADER_AT, LOADER_AT, loader)
    with open(os.path.join(out, 'turbo_game.cdt'), 'wb') as f:
        f.write(cpc_tape.cdt(recs, pause=1000) + turbo)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
