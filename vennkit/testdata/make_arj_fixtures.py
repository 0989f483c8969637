#!/usr/bin/python3
"""Builds the ARJ fixtures of vennkit's ARJ tests with tools/arjpack (build time).

    make_arj_fixtures.py OUTDIR

OUTDIR/tree/...          the files packed, as they must read back
OUTDIR/m0.arj .. m4.arj  the tree packed with each method
OUTDIR/manifest.txt      one line per member: name size dos-time method crc
OUTDIR/*.arj             damaged and crafted archives (see below)
OUTDIR/small_m1..4.arj   small archives for the prefix and mutation tests
Each member's method byte is read back from the archive written, so no test can pass on
stored data alone.
"""
import os
import random
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "arjpack"))
import arjpack  # noqa: E402
from arjpack import Member, archive_bytes, dos_time  # noqa: E402


def text_file(seed, size):
    rnd = random.Random(seed)
    words = [b"10 PRINT", b"GOTO", b"MODE 1", b"INK", b"BORDER", b"CLS", b"LOCATE", b"REM",
             b"FOR I=1 TO", b"NEXT", b"\r\n", b"POKE &C000,", b"CALL &BB18", b" "]
    out = bytearray()
    while len(out) < size:
        out += rnd.choice(words)
        out += str(rnd.randrange(1000)).encode()
    return bytes(out[:size])


def binary_file(seed, size):
    rnd = random.Random(seed)
    return bytes(rnd.randrange(256) for _ in range(size))


def runs_file(seed, size):
    rnd = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        out += bytes([rnd.randrange(4)]) * rnd.randrange(1, 600)
    return bytes(out[:size])


# The tree: sizes around the dictionary (26624) and far beyond it, empty and one-byte files,
# text, incompressible bytes and long runs (matches cut at the dictionary's end).
TREE = [
    ("README.TXT", text_file(1, 1500)),
    ("EMPTY.BIN", b""),
    ("ONE.BIN", b"\x41"),
    ("GAMES/ELITE.BAS", text_file(2, 26624)),
    ("GAMES/BIG.BIN", text_file(3, 90000)),
    ("GAMES/NOISE.BIN", binary_file(4, 30000)),
    ("GAMES/ARCADE/RUNS.BIN", runs_file(5, 70001)),
    ("GAMES/ARCADE/ZERO.BIN", bytes(60000)),
    ("UTILS/DISC/COPY.COM", binary_file(6, 700) + text_file(7, 5000)),
]
TIME = dos_time(1996, 3, 14, 15, 9, 26)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def check_methods(data, expect):
    """Walks the archive's headers and checks each member's method byte."""
    pos = 0
    seen = []
    first = True
    while True:
        assert data[pos:pos + 2] == b"\x60\xEA", "header id at %d" % pos
        size = struct.unpack_from("<H", data, pos + 2)[0]
        if size == 0:
            break
        body = data[pos + 4:pos + 4 + size]
        pos += 4 + size + 4
        while True:
            ext = struct.unpack_from("<H", data, pos)[0]
            pos += 2
            if not ext:
                break
            pos += ext + 4
        if first:
            first = False
            continue
        seen.append(body[5])
        pos += struct.unpack_from("<I", body, 12)[0]
    assert seen == expect, (seen, expect)


def main(out):
    os.makedirs(os.path.join(out, "tree"), exist_ok=True)
    for name, data in TREE:
        path = os.path.join(out, "tree", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write(path, data)
    with open(os.path.join(out, "manifest.txt"), "w") as f:
        for name, data in TREE:
            f.write("%s %d %d %d\n" % (name, len(data), TIME, zlib.crc32(data) & 0xFFFFFFFF))

    for method in range(5):
        members = [Member(n, d, method=method, time=TIME) for n, d in TREE]
        blob = archive_bytes(members)
        check_methods(blob, [method] * len(TREE))
        write(os.path.join(out, "m%d.arj" % method), blob)

    small = [("A.TXT", text_file(10, 3000)), ("SUB/B.BIN", runs_file(11, 2000)),
             ("C.BIN", binary_file(12, 300))]
    for method in range(1, 5):
        blob = archive_bytes([Member(n, d, method=method) for n, d in small])
        check_methods(blob, [method] * len(small))
        write(os.path.join(out, "small_m%d.arj" % method), blob)

    one = [Member("INSIDE.TXT", text_file(20, 4000), method=1)]
    write(os.path.join(out, "stub100k.arj"), archive_bytes(one, stub=binary_file(21, 100000)))
    write(os.path.join(out, "stub600k.arj"), archive_bytes(one, stub=bytes(600000)))

    # Bit 7 in names: cleared unless the host is 2.
    write(os.path.join(out, "bit7.arj"), archive_bytes([
        Member(b"\xC1BC.TXT", b"dos", method=0, host_os=0),
        Member(b"\xC4EF.TXT", b"unix", method=0, host_os=2),
    ]))
    # A DOS archive: '\' separators without the path flag, DOS attributes; a Unix read-only
    # file and a folder entry.
    write(os.path.join(out, "dos.arj"), archive_bytes([
        Member(b"GAMES\\PACMAN.BAS", text_file(30, 2000), method=1, host_os=0, mode=0x21,
               flags=0),
        Member(b"HIDDEN.SYS", b"h", method=0, host_os=0, mode=0x0E, flags=0),
        Member("RO.TXT", b"read only", method=0, host_os=2, mode=0o100444),
        Member("FOLDER", b"", method=0, host_os=2, file_type=3, mode=0o40755),
    ]))
    write(os.path.join(out, "method5.arj"), archive_bytes([
        Member("FIVE.BIN", b"x" * 100, method=5, packed=b"x" * 100),
        Member("AFTER.TXT", b"after", method=0),
    ]))
    # One flipped data byte in the middle member; the others are sound.
    good1, bad, good2 = text_file(40, 5000), text_file(41, 8000), text_file(42, 3000)
    packed = bytearray(arjpack.compress(bad, 1))
    packed[len(packed) // 2] ^= 0x20
    write(os.path.join(out, "flipped.arj"), archive_bytes([
        Member("GOOD1.TXT", good1, method=1),
        Member("BAD.TXT", bad, method=1, packed=bytes(packed)),
        Member("GOOD2.TXT", good2, method=4),
    ]))
    write(os.path.join(out, "garbled.arj"), archive_bytes([
        Member("SECRET.TXT", b"scrambled bytes", method=0, flags=0x01),
        Member("PLAIN.TXT", b"plain", method=0),
    ]))
    # Names that try to leave the folder they are copied to.
    write(os.path.join(out, "evil.arj"), archive_bytes([
        Member(n, b"evil", method=0) for n in
        ["../EVIL.TXT", "/ABS.TXT", "C:EVIL.TXT", "DIR/../../EVIL.TXT"]] + [
        Member(b"DIR\\..\\..\\EVIL.TXT", b"evil", method=0, host_os=0, flags=0),
        Member("SAFE.TXT", b"safe", method=0)]))
    # Headers that lie: the second header of each is bad, so the archive ends there.
    lies = {
        "first_small": Member("LIE.TXT", b"lie", method=0, first_size=20),
        "first_over": Member("LIE.TXT", b"lie", method=0,
                             patch=lambda body: bytes([250]) + body[1:]),
        "negative": Member("LIE.TXT", b"lie", method=0, original_size=0x80000010),
    }
    for key, member in lies.items():
        write(os.path.join(out, "lie_%s.arj" % key), archive_bytes([
            Member("FIRST.TXT", b"first", method=0), member,
            Member("LAST.TXT", b"last", method=0)]))
    # A compressed size past the archive's end; sizes that disagree for a stored member.
    write(os.path.join(out, "lie_sizes.arj"), archive_bytes([
        Member("SHORT.TXT", b"0123456789", method=0, original_size=100),
        Member("HUGE.TXT", text_file(50, 1000), method=1, compressed_size=0x7FFFFFF0),
    ]))
    # Names too long for a path (300) and for the reader's field (600).
    write(os.path.join(out, "longname.arj"), archive_bytes([
        Member("L" * 300, b"long", method=0),
        Member("M" * 600, b"longer", method=0),
        Member("SHORT.TXT", b"short", method=0),
    ]))
    # A basic header claiming more than 2600 bytes.
    blob = bytearray(archive_bytes([Member("X.TXT", b"x", method=0)]))
    at = blob.index(b"\x60\xEA", 4)
    struct.pack_into("<H", blob, at + 2, 2601)
    write(os.path.join(out, "lie_header_size.arj"), bytes(blob))


if __name__ == "__main__":
    main(sys.argv[1])
