#!/usr/bin/env python3
"""Raw deflate streams (no header, window bits -15) of the companion inflate tests: stored,
fixed and dynamic blocks, every length code and far distances.  Writes plain/NAME.bin (the
bytes) and streams/NAME-KIND.raw (their deflate stream) into the folder given."""
import os
import random
import sys
import zlib

out = sys.argv[1]
os.makedirs(os.path.join(out, "plain"), exist_ok=True)
os.makedirs(os.path.join(out, "streams"), exist_ok=True)
rng = random.Random(1234)

def random_bytes(n):
    return bytes(rng.randrange(256) for _ in range(n))

text = b"".join(b"10 PRINT \"HELLO %d\"\r\n20 GOTO 10\r\n" % i for i in range(3000))
rand = random_bytes(70000)
# Matches of every length from 3 to 258: a random block, then prefixes of it of each length,
# each followed by a random byte that breaks the match.
base = random_bytes(300)
lengths = bytearray(base)
for n in range(3, 259):
    lengths += base[:n] + bytes([rng.randrange(256)]) + random_bytes(3)
# Far distances: a random block of 32 KB, then pieces of its start again.
far_block = random_bytes(32768)
far = far_block + far_block[:300] + random_bytes(100) + far_block[200:900]
small = b"AAAA" * 3 + b"tarnbox" * 5

data = {"text": text, "random": rand, "lengths": bytes(lengths), "far": far, "small": small,
        "empty": b""}

def deflate(payload, level, strategy=zlib.Z_DEFAULT_STRATEGY):
    c = zlib.compressobj(level, zlib.DEFLATED, -15, 9, strategy)
    return c.compress(payload) + c.flush()

kinds = {
    "stored": lambda d: deflate(d, 0),
    "fixed": lambda d: deflate(d, 9, zlib.Z_FIXED),
    "dynamic": lambda d: deflate(d, 9),
    "fast": lambda d: deflate(d, 1),
    "huffman": lambda d: deflate(d, 6, zlib.Z_HUFFMAN_ONLY),
    "rle": lambda d: deflate(d, 6, zlib.Z_RLE),
}
for name, payload in data.items():
    with open(os.path.join(out, "plain", name + ".bin"), "wb") as f:
        f.write(payload)
    for kind, make in kinds.items():
        with open(os.path.join(out, "streams", "%s-%s.raw" % (name, kind)), "wb") as f:
            f.write(make(payload))
