#!/usr/bin/env python3
"""Writes a file as the CPC firmware saves it to tape, in its own records at a given speed.

    cpc-tape-records.py cdt NAME FILE OUT.cdt [--baud 1000] [--type 0] [--load 0x170]
    cpc-tape-records.py wav NAME FILE OUT.wav [--baud 1000] [--type 0] [--load 0x170] [--rate 44100]

Each block of at most 2048 bytes is a header record (sync byte 0x2C: the 64-byte header in
a 256-byte segment) and a data record (sync byte 0x16: the block's bytes in 256-byte
segments), each record a leader of 2048 one bits, a zero bit, the sync byte, every segment
followed by its CRC (CCITT polynomial 0x1021 from 0xFFFF, inverted, high byte first) and a
trailer of 32 one bits.  A zero bit is two half periods of 1/(3 x baud) seconds, a one bit two
of twice that.  The CDT holds each record as a turbo data block (0x11); the WAV holds the same
pulses as an 8-bit mono square wave.
"""
import argparse
import struct
import sys

CLOCK = 3500000  # T-states a second in a tape image


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc ^ 0xFFFF


def segments(data):
    """The record's bytes after its sync byte: 256-byte segments, each with its CRC."""
    out = bytearray()
    for at in range(0, max(len(data), 1), 256):
        seg = bytes(data[at:at + 256]).ljust(256, b'\0')
        out += seg + struct.pack('>H', crc16(seg))
    return bytes(out)


def records(name, data, file_type, load):
    """(sync byte, record bytes) of every header and data record of the file."""
    blocks = [data[at:at + 2048] for at in range(0, len(data), 2048)] or [b'']
    out = []
    address = load
    for n, block in enumerate(blocks):
        header = bytearray(64)
        header[0:16] = name.upper().encode('ascii')[:16].ljust(16, b'\0')
        header[16] = n + 1
        header[17] = 0xFF if n == len(blocks) - 1 else 0
        header[18] = file_type
        header[19:21] = struct.pack('<H', len(block))
        header[21:23] = struct.pack('<H', address)
        header[23] = 0xFF if n == 0 else 0
        header[24:26] = struct.pack('<H', len(data))
        header[26:28] = struct.pack('<H', 0)
        out.append((0x2C, segments(header)))
        out.append((0x16, segments(block)))
        address += len(block)
    return out


def cdt(recs, baud):
    zero = round(CLOCK / (3 * baud))
    one = 2 * zero
    image = bytearray(b'ZXTape!\x1a\x01\x14')
    for sync, body in recs:
        payload = bytes([sync]) + body + b'\xff' * 4
        image += bytes([0x11]) + struct.pack('<HHHHHHBH', one, zero, zero, zero, one, 4096, 8, 2000)
        image += struct.pack('<I', len(payload))[:3] + payload
    return bytes(image)


def wav(recs, baud, rate):
    half_zero = rate / (3 * baud)
    level, clock, samples = 0, 0.0, bytearray()

    def pulse(length):
        nonlocal level, clock
        clock += length
        samples.extend([0xC0 if level else 0x40] * (round(clock) - len(samples)))
        level ^= 1

    def bits(byte_values):
        for v in byte_values:
            for k in range(7, -1, -1):
                length = half_zero * (2 if (v >> k) & 1 else 1)
                pulse(length)
                pulse(length)

    for sync, body in recs:
        pulse(rate * 0.5)  # silence between records
        for _ in range(2048):
            pulse(2 * half_zero)
            pulse(2 * half_zero)
        pulse(half_zero)
        pulse(half_zero)
        bits(bytes([sync]) + body + b'\xff' * 4)
    pulse(rate * 0.5)
    header = b'RIFF' + struct.pack('<I', 36 + len(samples)) + b'WAVEfmt '
    header += struct.pack('<IHHIIHH', 16, 1, 1, rate, rate, 1, 8) + b'data' + struct.pack('<I', len(samples))
    return header + bytes(samples)


def main(argv):
    p = argparse.ArgumentParser(description='CPC firmware tape records as CDT or WAV')
    p.add_argument('kind', choices=['cdt', 'wav'])
    p.add_argument('name')
    p.add_argument('file')
    p.add_argument('out')
    p.add_argument('--baud', type=int, default=1000)
    p.add_argument('--type', type=lambda v: int(v, 0), default=0)
    p.add_argument('--load', type=lambda v: int(v, 0), default=0x170)
    p.add_argument('--rate', type=int, default=44100)
    a = p.parse_args(argv)
    data = open(a.file, 'rb').read()
    recs = records(a.name, data, a.type, a.load)
    out = cdt(recs, a.baud) if a.kind == 'cdt' else wav(recs, a.baud, a.rate)
    with open(a.out + '.new', 'wb') as f:
        f.write(out)
    import os
    os.replace(a.out + '.new', a.out)


if __name__ == '__main__':
    main(sys.argv[1:])
