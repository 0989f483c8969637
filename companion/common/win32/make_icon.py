#!/usr/bin/env python3
"""Writes the companion programs' window icon: a 32 x 32 true-colour icon of a small monitor
whose screen shows the 3-3-2 colour ramp of the programs' on-screen text."""
import struct
import sys

SIZE = 32


def pixel(x, y):
    # Monitor case: grey, with a dark outline; the screen inside it; a foot below.
    if 3 <= x <= 28 and 3 <= y <= 23:
        if x in (3, 28) or y in (3, 23):
            return (40, 40, 40, 255)
        if 6 <= x <= 25 and 6 <= y <= 20:
            r = 7 - (y - 6) * 7 // 14
            g = 7 - (x - 6) * 7 // 19
            return (r * 146 // 4, g * 146 // 4, 255, 255)
        return (190, 190, 180, 255)
    if 12 <= x <= 19 and 24 <= y <= 26:
        return (150, 150, 140, 255)
    if 8 <= x <= 23 and 27 <= y <= 28:
        return (40, 40, 40, 255)
    return (0, 0, 0, 0)


def main(path):
    rows = []
    for y in range(SIZE - 1, -1, -1):  # bottom-up
        row = b""
        for x in range(SIZE):
            r, g, b, a = pixel(x, y)
            row += bytes((b, g, r, a))
        rows.append(row)
    colour = b"".join(rows)
    mask = bytes(4 * SIZE)  # the alpha channel decides; the AND mask is all clear
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = header + colour + mask
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(icondir + entry + image)


if __name__ == "__main__":
    main(sys.argv[1])
