#!/usr/bin/env python3
"""Writes "MV - SNA" snapshots of versions 1, 2 and 3 into the folder given.

Each holds the same small program at &4000 that counts at &8000 with both ROMs off, the
inks 0 to 15 set to hardware colours 0x00, 0x02, ... and the border to colour 0x0C, mode 1.
The version 3 file has a chunk after its 64 KB of RAM, which a reader takes as
extension RAM as it stands.  Given a Z80 program and a name, it also writes a snapshot that
runs the program from address 0.
"""
import struct
import sys

PROGRAM = bytes([
    0x3A, 0x00, 0x80,  # loop: ld a,(&8000)
    0x3C,              # inc a
    0x32, 0x00, 0x80,  # ld (&8000),a
    0x18, 0xF7,        # jr loop
])
CRTC = [63, 40, 46, 0x8E, 38, 0, 25, 30, 0, 7, 0, 0, 0x30, 0, 0, 0, 0, 0]


def snapshot(version):
    h = bytearray(256)
    h[0:8] = b"MV - SNA"
    h[0x10] = version
    struct.pack_into("<HHHH", h, 0x11, 0x0044, 0x1234, 0x5678, 0x9ABC)  # AF BC DE HL
    h[0x19] = 0x85  # R
    h[0x1A] = 0x3F  # I
    h[0x1B] = 0     # IFF
    struct.pack_into("<HHHH", h, 0x1D, 0x1111, 0x2222, 0xC000, 0x4000)  # IX IY SP PC
    h[0x25] = 1
    h[0x2E] = 16
    for pen in range(16):
        h[0x2F + pen] = (pen * 2 + 10) & 0x1F
    h[0x2F + 16] = 0x0C
    h[0x40] = 0x80 | 0x0C | 1  # mode 1, both ROMs off
    h[0x41] = 0
    h[0x42] = 12
    h[0x43:0x43 + 18] = bytes(CRTC)
    h[0x55] = 0
    h[0x59] = 0x82
    h[0x5A] = 7
    h[0x5B + 7] = 0x3F
    struct.pack_into("<H", h, 0x6B, 64)
    if version >= 2:
        h[0x6D] = 2
    ram = bytearray(0x10000)
    ram[0x4000:0x4000 + len(PROGRAM)] = PROGRAM
    data = bytes(h) + bytes(ram)
    if version == 3:
        data += b"TEST" + struct.pack("<I", 4) + b"\x01\x02\x03\x04"
    return data


def program_snapshot(program):
    """A version 2 snapshot that runs program from address 0 with both ROMs off."""
    data = bytearray(snapshot(2))
    data[0x23:0x25] = b"\0\0"  # PC
    ram = 0x100
    data[ram:ram + 0x10000] = bytes(0x10000)
    data[ram:ram + len(program)] = program
    return bytes(data)


def main():
    folder = sys.argv[1]
    for version in (1, 2, 3):
        with open(f"{folder}/v{version}.sna", "wb") as f:
            f.write(snapshot(version))
    # make_snapshots.py DIR PROGRAM.BIN NAME.SNA: the program as a snapshot of its own.
    if len(sys.argv) == 4:
        with open(sys.argv[2], "rb") as f:
            program = f.read()
        with open(f"{folder}/{sys.argv[3]}", "wb") as f:
            f.write(program_snapshot(program))


if __name__ == "__main__":
    main()
