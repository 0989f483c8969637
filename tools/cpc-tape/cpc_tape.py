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
  csw       CSW 1.01 (run-length bytes) at 44100 Hz of the level a TZX player gives: a
            second low, then each record's pulses (the first one high) and its pause low
  cswwav    the csw form's levels as an 8-bit mono WAV at 44100 Hz (low 0x40, high 0xC0),
            without a pad byte after an odd data chunk
  cdt15     TZX/CDT 1.20 with a direct-recording block (0x15) per record: samples of 79
            T-states (about 44.3 kHz) of the same pulses, the first one high
  cdtloop   TZX/CDT 1.20 whose records build their leader from a loop (0x24 of 2048 passes
            over a pure tone of two pulses, 0x25), then the sync bit as a pure tone and the
            bytes as a pure data block (0x14)

Usage: cpc_tape.py [--pause MS] [--message TEXT] FORM OUT NAME TYPE LOAD EXEC FILE
  --pause MS      silence after each record (default 2000)
  --message TEXT  cdt and cdt10: a message block (0x31, shown 5 seconds) before the records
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


def cdt(recs, standard=False, pause=PAUSE_MS, message=None):
    out = bytearray(b'ZXTape!\x1a\x01\x14')
    if message is not None:
        text = message.encode('ascii')[:255]
        out += bytes([0x31, 5, len(text)]) + text
    for sync, payload in recs:
        body = record_bytes(sync, payload)
        if standard:
            out += b'\x10' + struct.pack('<HH', pause, len(body)) + body
        else:
            out += b'\x11' + struct.pack('<HHHHHHBH', ONE, ZERO, ZERO, ZERO, ONE, 4096, 8, pause)
            out += struct.pack('<I', len(body))[:3] + body
    return bytes(out)


DIRECT_PERIOD = 79              # T-states per sample of a direct recording


def cdt_direct(recs, pause=PAUSE_MS, period=DIRECT_PERIOD):
    out = bytearray(b'ZXTape!\x1a\x01\x14')
    for sync, payload in recs:
        bits = []
        t = 0
        level = 0
        for length in pulses(sync, payload):
            level ^= 1
            t += length
            bits += [level] * (int(round(t / period)) - len(bits))
        data = bytearray((len(bits) + 7) // 8)
        for i, b in enumerate(bits):
            if b:
                data[i // 8] |= 0x80 >> (i % 8)
        used = len(bits) % 8 or 8
        out += b'\x15' + struct.pack('<HHB', period, pause, used)
        out += struct.pack('<I', len(data))[:3] + data
    return bytes(out)


def cdt_loop(recs, pause=PAUSE_MS):
    out = bytearray(b'ZXTape!\x1a\x01\x14')
    for sync, payload in recs:
        body = record_bytes(sync, payload)
        out += b'\x24' + struct.pack('<H', 2048)
        out += b'\x12' + struct.pack('<HH', ONE, 2)
        out += b'\x25'
        out += b'\x12' + struct.pack('<HH', ZERO, 2)
        out += b'\x14' + struct.pack('<HHBH', ZERO, ONE, 8, pause)
        out += struct.pack('<I', len(body))[:3] + body
    return bytes(out)


def level_runs(recs, pause=PAUSE_MS):
    """(level, T-states) runs: a second low, then per record its pulses, the first one high
    (each pulse flips the level), and its pause low."""
    runs = [(0, 3500 * 1000)]
    for sync, payload in recs:
        level = 0
        for t in pulses(sync, payload):
            level ^= 1
            runs.append((level, t))
        runs.append((0, pause * 3500))
    return runs


def run_samples(runs, rate=44100):
    """Sample counts of the runs, each end rounded to the nearest sample; empty runs dropped."""
    counts = []
    t = 0
    done = 0
    for level, length in runs:
        t += length
        end = int(round(t * rate / 3500000))
        if end > done:
            counts.append((level, end - done))
        done = end
    return counts


def csw(recs, pause=PAUSE_MS, rate=44100):
    # Flags bit 0 clear: the level before the first run is high, so the first run's flip
    # gives the low second.
    head = bytearray(32)
    head[0:23] = b'Compressed Square Wave\x1a'
    head[23:25] = b'\x01\x01'
    head[25:27] = struct.pack('<H', rate)
    head[27] = 1                        # run-length bytes
    head[28] = 0                        # flags
    out = bytearray(head)
    for _, count in run_samples(level_runs(recs, pause), rate):
        out += bytes([count]) if count < 256 else b'\0' + struct.pack('<I', count)
    return bytes(out)


def wav_file(samples, rate, pad=True):
    """An 8-bit mono WAV; pad adds RIFF's pad byte after an odd-sized data chunk."""
    head = b'RIFF' + struct.pack('<I', 36 + len(samples)) + b'WAVE'
    head += b'fmt ' + struct.pack('<IHHIIHH', 16, 1, 1, rate, rate, 1, 8)
    head += b'data' + struct.pack('<I', len(samples))
    return head + bytes(samples) + (b'\0' if pad and len(samples) & 1 else b'')


def csw_wav(recs, pause=PAUSE_MS, rate=44100):
    samples = bytearray()
    for level, count in run_samples(level_runs(recs, pause), rate):
        samples += bytes([0xC0 if level else 0x40]) * count
    # The data chunk ends the file, so it goes without a pad byte.
    return wav_file(samples, rate, pad=False)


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
    return wav_file(samples, rate)


def main(argv):
    args = argv[1:]
    pause, message = PAUSE_MS, None
    while args and args[0] in ('--pause', '--message') and len(args) > 1:
        if args[0] == '--pause':
            pause = int(args[1], 0)
        else:
            message = args[1]
        args = args[2:]
    if len(args) != 7 or not 0 <= pause <= 0xFFFF:
        sys.stderr.write(__doc__)
        return 2
    form, out, name, ftype, load, execute, path = args
    data = open(path, 'rb').read()
    recs = records(name, int(ftype, 0), int(load, 0), int(execute, 0), data)
    if message is not None and form not in ('cdt', 'cdt10'):
        sys.stderr.write('--message needs a cdt form\n')
        return 2
    if form == 'cdt':
        blob = cdt(recs, pause=pause, message=message)
    elif form == 'cdt10':
        blob = cdt(recs, standard=True, pause=pause, message=message)
    elif form == 'wav':
        blob = wav(recs)
    elif form == 'cdt15':
        blob = cdt_direct(recs, pause)
    elif form == 'cdtloop':
        blob = cdt_loop(recs, pause)
    elif form == 'csw':
        blob = csw(recs, pause)
    elif form == 'cswwav':
        blob = csw_wav(recs, pause)
    else:
        sys.stderr.write('unknown form %s\n' % form)
        return 2
    with open(out, 'wb') as f:
        f.write(blob)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
