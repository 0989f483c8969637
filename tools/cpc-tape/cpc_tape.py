#!/usr/bin/env python3
"""Cassette images of the CPC firmware's own tape records, for the emulators' tests.

A file is written as the firmware writes it: a header record (sync byte 0x2C) and a data
record (sync byte 0x16) per block of up to 2048 bytes.  Each record is a leader of 2048 one
bits, a zero sync bit, the sync byte, its 256-byte segments each followed by its CRC (CRC-16
CCITT from 0xFFFF, inverted, high byte first) and 32 trailing one bits.  At the firmware's
standard speed (1000 baud) a zero bit is two pulses of 1167 T-states (at 3.5 MHz) and a one
bit two pulses of 2333.

Output forms:
  cdt       TZX/CDT 1.20 with a turbo data block (0x11) per record, those pulse lengths
  cdt10     the same records as standard-speed blocks (0x10): the fixed Spectrum timing
  wav       8-bit mono WAV at 44100 Hz of the same pulses (a square wave, first level low)

Usage: cpc_tape.py FORM OUT NAME TYPE LOAD EXEC FILE
  NAME  the file name on tape (up to 16 characters)
  TYPE  the header's file type byte (0: BASIC, 2: binary, 0x16: ASCII)
  LOAD, EXEC  the load and entry addresses (0x170 and 0 for BASIC)
  FILE  the file's bytes (without an AMSDOS header)
"""
import struct
import sys

ZERO, ONE = 1167, 2333          # pulse lengths in T-states at 1000 baud
PAUSE_MS = 2000                 # silence after each record
BLOCK = 2048


def crc16(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc ^ 0xFFFF


def record_bytes(sync, payload):
    """The bytes after the sync bit: sync byte, segments with CRCs, trailer (32 one bits)."""
    out = bytearray([sync])
    for i in range(0, max(len(payload), 1), 256):
        seg = bytes(payload[i:i + 256]).ljust(256, b'\0')
        out += seg + struct.pack('>H', crc16(seg))
    return bytes(out) + b'\xff' * 4


def records(name, ftype, load, execute, data):
    """(sync, payload) of every record of the file, header and data alternating."""
    chunks = [data[i:i + BLOCK] for i in range(0, len(data), BLOCK)] or [b'']
    out = []
    for n, chunk in enumerate(chunks):
        h = bytearray(64)
        nm = name.encode('ascii')[:16]
        h[0:len(nm)] = nm
        h[16] = n + 1
        h[17] = 0xFF if n == len(chunks) - 1 else 0
        h[18] = ftype
        h[19:21] = struct.pack('<H', len(chunk))
        h[21:23] = struct.pack('<H', (load + n * BLOCK) & 0xFFFF)
        h[23] = 0xFF if n == 0 else 0
        h[24:26] = struct.pack('<H', len(data) & 0xFFFF)
        h[26:28] = struct.pack('<H', execute)
        out.append((0x2C, bytes(h)))
        out.append((0x16, bytes(chunk)))
    return out


def pulses(sync, payload):
    """The record as pulse lengths in T-states."""
    p = [ONE] * (2048 * 2) + [ZERO, ZERO]
    for byte in record_bytes(sync, payload):
        for bit in range(7, -1, -1):
            p += [ONE, ONE] if byte >> bit & 1 else [ZERO, ZERO]
    return p


def cdt(recs, standard=False):
    out = bytearray(b'ZXTape!\x1a\x01\x14')
    for sync, payload in recs:
        body = record_bytes(sync, payload)
        if standard:
            out += b'\x10' + struct.pack('<HH', PAUSE_MS, len(body)) + body
        else:
            out += b'\x11' + struct.pack('<HHHHHHBH', ONE, ZERO, ZERO, ZERO, ONE, 4096, 8, PAUSE_MS)
            out += struct.pack('<I', len(body))[:3] + body
    return bytes(out)


def wav(recs, rate=44100):
    samples = bytearray()
    level = 0x40
    carry = 0.0
    silence = int(rate * PAUSE_MS / 1000)
    samples += bytes([0x80]) * (rate // 2)
    for sync, payload in recs:
        for t in pulses(sync, payload):
            carry += t * rate / 3500000.0
            n = int(carry)
            carry -= n
            samples += bytes([level]) * n
            level = 0xC0 if level == 0x40 else 0x40
        samples += bytes([0x80]) * silence
    head = b'RIFF' + struct.pack('<I', 36 + len(samples)) + b'WAVE'
    head += b'fmt ' + struct.pack('<IHHIIHH', 16, 1, 1, rate, rate, 1, 8)
    head += b'data' + struct.pack('<I', len(samples))
    return head + bytes(samples) + (b'\0' if len(samples) & 1 else b'')


def main(argv):
    if len(argv) != 8:
        sys.stderr.write(__doc__)
        return 2
    form, out, name, ftype, load, execute, path = argv[1:]
    data = open(path, 'rb').read()
    recs = records(name, int(ftype, 0), int(load, 0), int(execute, 0), data)
    if form == 'cdt':
        blob = cdt(recs)
    elif form == 'cdt10':
        blob = cdt(recs, standard=True)
    elif form == 'wav':
        blob = wav(recs)
    else:
        sys.stderr.write('unknown form %s\n' % form)
        return 2
    with open(out, 'wb') as f:
        f.write(blob)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
