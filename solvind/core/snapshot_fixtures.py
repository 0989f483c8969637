#!/usr/bin/env python3
"""Snapshots ("MV - SNA", versions 1 to 3) for the Solvind32 snapshot tests, written field by
field from the format's layout into the folder given:

  v1.sna       version 1, 64 KB, every register, ink and port a known value
  v2_464.sna   version 2 of a CPC 464 (the reader needs cpc464.rom in the ROM folder)
  v2_128k.sna  version 2 of a CPC 6128 with 128 KB, the expansion's bytes distinct
  v3.sna       version 3, 64 KB, with the floppy, printer, envelope, CRTC and gate array state
               (interrupt mode 3, a track past the last, counters with stray high bits)

The snapshot test of media_test.cpp expects these values."""
import struct
import sys
from pathlib import Path

SIGNATURE = b"MV - SNA"

# CPU registers: (offset, bytes, value).
REGISTERS = [
    (0x11, 2, 0x1234),  # AF (F first)
    (0x13, 2, 0x5678),  # BC
    (0x15, 2, 0x9ABC),  # DE
    (0x17, 2, 0xDEF0),  # HL
    (0x19, 1, 0x85),    # R
    (0x1A, 1, 0x3F),    # I
    (0x1B, 1, 1),       # IFF1
    (0x1C, 1, 1),       # IFF2
    (0x1D, 2, 0x1357),  # IX
    (0x1F, 2, 0x2468),  # IY
    (0x21, 2, 0xBFF0),  # SP
    (0x23, 2, 0x4000),  # PC
    (0x25, 1, 1),       # IM
    (0x26, 2, 0x1111),  # AF'
    (0x28, 2, 0x2222),  # BC'
    (0x2A, 2, 0x3333),  # DE'
    (0x2C, 2, 0x4444),  # HL'
]
INKS = [(pen * 3 + 1) % 32 for pen in range(17)]  # pens 0-15 and the border
CRTC = [63, 40, 46, 0x8E, 38, 0, 25, 30, 0, 7, 0, 0, 0x30, 0, 0, 0, 0, 0]
PSG = [0x11, 0x02, 0x33, 0x04, 0x55, 0x06, 0x1A, 0x38, 0x0F, 0x0C, 0x10, 0x34, 0x12, 0x0E, 0xFF, 0x00]


def memory(kb):
    base = bytes((a * 7 + (a >> 8)) & 0xFF for a in range(0x10000))
    if kb == 64:
        return base
    return base + bytes(b ^ 0xA5 for b in base)


def header(version, kb, machine, im=1):
    h = bytearray(256)
    h[0:8] = SIGNATURE
    h[0x10] = version
    for offset, size, value in REGISTERS:
        h[offset:offset + size] = value.to_bytes(size, "little")
    h[0x25] = im
    h[0x2E] = 5                   # selected pen
    h[0x2F:0x40] = bytes(INKS)
    h[0x40] = 0x01 | 0x0C         # mode 1, both ROMs off
    h[0x41] = 0x00 if kb == 64 else 0x02
    h[0x42] = 12                  # selected CRTC register
    h[0x43:0x55] = bytes(CRTC)
    h[0x55] = 7                   # upper ROM
    h[0x56:0x5A] = bytes([0x12, 0x34, 0x56, 0x82])  # PPI ports A, B, C, control
    h[0x5A] = 7                   # selected sound register
    h[0x5B:0x6B] = bytes(PSG)
    h[0x6B:0x6D] = struct.pack("<H", kb)
    h[0x6D] = machine
    return h


def version3():
    h = header(3, 64, 2, im=3)
    h[0x9C] = 1      # floppy motor
    h[0x9D] = 39     # drive A's track
    h[0x9E] = 200    # drive B's track, past the last
    h[0xA1] = 0x41   # printer port
    h[0xA2] = 0x1F   # envelope step (4 bits)
    h[0xA3] = 1      # envelope direction: up (shape 14 of register 13 rises)
    h[0xA4] = 1      # CRTC type
    h[0xA9] = 17     # horizontal count
    h[0xAB] = 0x85   # character row count (7 bits)
    h[0xAC] = 0x1B   # raster count (0-7)
    h[0xAD] = 0x23   # vertical adjust counter (5 bits)
    h[0xAE] = 0x13   # vertical sync counter (4 bits)
    h[0xAF] = 0x25   # horizontal sync counter (4 bits)
    h[0xB0] = 0x83   # in vertical sync, in horizontal sync, in vertical adjust
    h[0xB2] = 1      # one line of the two-line delay passed
    h[0xB3] = 40     # interrupt line counter
    h[0xB4] = 1      # interrupt requested
    return h


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    files = {
        "v1.sna": header(1, 64, 0) + memory(64),
        "v2_464.sna": header(2, 64, 0) + memory(64),
        "v2_128k.sna": header(2, 128, 2) + memory(128),
        "v3.sna": version3() + memory(64),
    }
    for name, data in files.items():
        (out / name).write_bytes(bytes(data))


if __name__ == "__main__":
    main()
