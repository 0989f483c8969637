#!/usr/bin/env python3
"""Writes a CPC cassette file in the firmware's own recording format into the folder given.

The file is a BASIC program, 10 PRINT"TAPE OK", saved as the firmware's SAVE does: a header
record and a data record, each a leader of one-bits, a zero bit, the sync byte (0x2C for
the header, 0x16 for data), 256-byte segments each followed by its CRC and a trailer of
one-bits.  The same signal is written as a CDT of TZX 0x11 blocks (game.cdt), as an 8-bit
mono WAV at 44,100 Hz (game.wav) and as a CSW of version 1 (game.csw); sox turns the WAV
into a VOC.  With a second argument "message", game_msg.cdt has a 0x31 block first.
"""
import struct
import sys

ZERO = 1167  # T-states of a zero bit's pulse at 1000 baud; a one bit's pulses are twice as long
ONE = 2333
PILOT = 4096
TRAILER = b"\xff\xff\xff\xff"
PAUSE_MS = 1500
RATE = 44100


def crc(segment):
    value = 0xFFFF
    for byte in segment:
        value ^= byte << 8
        for _ in range(8):
            value = ((value << 1) ^ 0x1021) if value & 0x8000 else value << 1
            value &= 0xFFFF
    return (~value) & 0xFFFF


def record(sync, data):
    """The bytes of one record after its leader and zero bit."""
    out = bytearray([sync])
    for start in range(0, max(len(data), 1), 256):
        segment = bytes(data[start:start + 256]).ljust(256, b"\0")
        out += segment + struct.pack(">H", crc(segment))
    return bytes(out) + TRAILER


def program():
    text = b'"TAPE OK"'
    body = struct.pack("<H", 10) + b"\xbf" + text + b"\0"
    return struct.pack("<H", len(body) + 2) + body + b"\0\0"


def records():
    data = program()
    header = bytearray(64)
    header[0:4] = b"GAME"
    header[16] = 1                              # block 1
    header[17] = 0xFF                           # the last block
    header[18] = 0                              # BASIC
    header[19:21] = struct.pack("<H", len(data))
    header[21:23] = struct.pack("<H", 0x170)
    header[23] = 0xFF                           # the first block
    header[24:26] = struct.pack("<H", len(data))
    return [record(0x2C, bytes(header)), record(0x16, data)]


def tzx_block(body):
    out = bytearray([0x11])
    out += struct.pack("<HHHHHH", ONE, ZERO, ZERO, ZERO, ONE, PILOT)
    out += bytes([8]) + struct.pack("<H", PAUSE_MS) + struct.pack("<I", len(body))[:3]
    return bytes(out) + body


def pulses(body):
    """Pulse lengths in T-states of one TZX 0x11 block, then its pause (0 for low level)."""
    out = [ONE] * PILOT + [ZERO, ZERO]
    for byte in body:
        for bit in range(8):
            length = ONE if (byte << bit) & 0x80 else ZERO
            out += [length, length]
    return out


def write_wav_csw(folder, recs):
    # Level runs in T-states: a second of silence, then each record's pulses and pause.
    runs = [(0, 3500 * 1000)]
    level = 0
    for body in recs:
        for length in pulses(body):
            level ^= 1
            runs.append((level, length))
        runs.append((0, PAUSE_MS * 3500))
        level = 0
    samples = bytearray()
    csw = bytearray()
    t = 0.0
    done = 0
    for lev, length in runs:
        t += length
        end = int(round(t * RATE / 3500000))
        count = end - done
        samples += bytes([0xC0 if lev else 0x40]) * count
        done = end
        if count:
            csw += bytes([count]) if count < 256 else b"\0" + struct.pack("<I", count)
    with open(f"{folder}/game.wav", "wb") as f:
        fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE, 1, 8)
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(samples)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(samples)) + samples)
    with open(f"{folder}/game.csw", "wb") as f:
        # The first run is the low second; flags bit 0 clear makes the level before it high,
        # so the first run's flip gives low.
        head = bytearray(32)
        head[0:23] = b"Compressed Square Wave\x1a"
        head[23] = 1
        head[24] = 1
        head[25:27] = struct.pack("<H", RATE)
        head[27] = 1
        head[28] = 0
        f.write(bytes(head) + bytes(csw))


def main():
    folder = sys.argv[1]
    recs = records()
    tzx = bytearray(b"ZXTape!\x1a\x01\x14")
    for body in recs:
        tzx += tzx_block(body)
    with open(f"{folder}/game.cdt", "wb") as f:
        f.write(tzx)
    message = b"Press PLAY now"
    with open(f"{folder}/game_msg.cdt", "wb") as f:
        f.write(b"ZXTape!\x1a\x01\x14" + bytes([0x31, 5, len(message)]) + message + tzx[10:])
    write_wav_csw(folder, recs)


if __name__ == "__main__":
    main()
