#!/usr/bin/env python3
"""Writes the player's YM fixtures into a folder: YM2, YM3 (1,404 bytes), YM3 with a loop
word, YM5 in streams and in 16-byte records with texts, digidrums and extra data, a 60 Hz
YM5, YM6, damaged and hostile files, and level-0 LHA archives whose member names are hostile
(stored, with a correct CRC, so an archiver accepts them).  Each frame's register 0 holds the
frame number and register 8 the frame number's low 4 bits, so a reader can check the order."""
import os
import struct
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def frame(i, tone=284):
    r = [0] * 14
    r[0], r[1] = (tone & 0xFF), (tone >> 8) & 0x0F
    r[7] = 0x3E          # tone A only
    r[8] = 15
    r[13] = 0xFF         # no envelope restart
    r[2] = i & 0xFF      # the frame number, to check the order
    r[9] = i & 15
    return r


def streams(frames):
    return bytes(frames[f][r] for r in range(14) for f in range(len(frames)))


def records(frames, width=16):
    return b"".join(bytes(fr) + bytes(width - 14) for fr in frames)


def put(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def ym5(frames, interleaved=True, clock=2000000, rate=50, loop=0, drums=(), extra=b"",
        texts=(b"Song", b"Author", b"Comment"), count=None, sig=b"YM5!"):
    head = sig + b"LeOnArD!"
    head += struct.pack(">IIHIHIH", len(frames) if count is None else count, 1 if interleaved else 0,
                        len(drums), clock, rate, loop, len(extra))
    head += extra
    for d in drums:
        head += struct.pack(">I", len(d)) + d
    head += b"".join(t + b"\0" for t in texts)
    return head + (streams(frames) if interleaved else records(frames))


f100 = [frame(i) for i in range(100)]
put("song2.ym", b"YM2!" + streams(f100))
put("song3.ym", b"YM3!" + streams(f100))
assert os.path.getsize(os.path.join(out, "song3.ym")) == 1404
put("loop3.ym", b"YM3b" + streams(f100) + struct.pack("<I", 40))
put("loop3_past.ym", b"YM3b" + streams(f100) + struct.pack("<I", 100))
put("streams5.ym", ym5(f100, True, loop=10, drums=(b"\x11" * 33, b"\x22" * 7), extra=b"EXTRA!"))
put("records5.ym", ym5(f100, False, loop=20, drums=(b"\x33" * 5,), extra=b"XX"))
put("rate60.ym", ym5([frame(i) for i in range(300)], True, rate=60))
put("long_texts5.ym", ym5(f100, True, texts=(b"N" * 300, b"", b"C" * 255)))
put("clock_zero5.ym", ym5(f100, True, clock=0))
put("clock_huge5.ym", ym5(f100, True, clock=0xFFFFFFFF))
put("loop_past5.ym", ym5(f100, True, loop=0xFFFFFFF0))
put("song6.ym", ym5(f100, True, sig=b"YM6!"))
put("text.ym", b"Just some text, not a song at all.\n")
put("short.ym", b"YM3!")
put("tiny3.ym", b"YM3!" + bytes(8))          # 12 bytes: no whole frame
put("tiny3b.ym", b"YM3!" + bytes(9))         # 13 bytes
put("zero5.ym", ym5([], True, count=0))
put("count_huge5.ym", ym5(f100, True, count=0xFFFFFFF0))
put("count_wrap5.ym", ym5(f100, True, count=0x12492493))  # x 14 wraps to a small 32-bit number
put("count_more5.ym", ym5(f100, True, count=101))
put("records_short5.ym", ym5(f100, False, count=100)[:-10])
put("drum_huge5.ym", ym5(f100, True, drums=(b"",))[:34] + struct.pack(">I", 0x7FFFFFF0) + b"\0" * 40)
put("extra_huge5.ym", ym5(f100, True, extra=b"")[:32] + struct.pack(">H", 0xFFFF) + b"\0" * 40)
put("no_text_end5.ym", ym5([], True, count=1)[:34] + b"Name without an end")


def crc16(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def lha0(name, data, method=b"-lh0-", level=0):
    """A level-0 archive of one stored member and the end mark."""
    body = method + struct.pack("<IIIBB", len(data), len(data), 0x5A210000, 0x20, level)
    body += bytes([len(name)]) + name + struct.pack("<H", crc16(data))
    head = bytes([len(body), sum(body) & 0xFF]) + body
    return head + data + b"\0"


song = open(os.path.join(out, "song3.ym"), "rb").read()
hostile = {
    "dotdot.lzh": b"..\\..\\ESCAPED.YM",
    "slashes.lzh": b"../up/ESCAPED.YM",
    "drive.lzh": b"C:ESCAPED.YM",
    "folder.lzh": b"music\\IN FOLDER.YM",
    "blank.lzh": b"MY SONG.YM",
    "option.lzh": b"-rf.YM",
    "quote.lzh": b'SO"NG.YM',
    "control.lzh": b"SO\x01NG.YM",
    "wild.lzh": b"S*NG.YM",
    "empty.lzh": b"",
    "dots.lzh": b"..",
    "trailing.lzh": b"music\\",
}
for archive, name in hostile.items():
    put(archive, lha0(name, song))
put("plain0.lzh", lha0(b"PLAIN.YM", song))
put("level2_fake.lzh", lha0(b"SONG.YM", song, level=2))
put("nested.lzh", lha0(b"INNER.LZH", lha0(b"SONG.YM", song)))
put("bad_crc.lzh", lha0(b"SONG.YM", song)[:-3] + b"\x55\x55\0")
