#!/usr/bin/env python3
"""Writes docview_test_toolbar.bmp beside this script: three 16 x 15 images (a red, a green and a
blue square on silver) for the tool bar of the document/view test.  The file is committed."""
import os
import struct

W, H = 16, 15
colours = [(220, 0, 0), (0, 160, 0), (0, 0, 220)]
width = W * len(colours)
stride = (width * 3 + 3) & ~3
rows = []
for y in range(H - 1, -1, -1):
    row = bytearray()
    for r, g, b in colours:
        for x in range(W):
            inside = 3 <= x < 13 and 3 <= y < 12
            row += bytes((b, g, r)) if inside else bytes((192, 192, 192))
    row += b"\0" * (stride - len(row))
    rows.append(bytes(row))
pixels = b"".join(rows)
header = struct.pack("<IiiHHIIiiII", 40, width, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
fileheader = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(pixels), 0, 0, 14 + len(header))
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "docview_test_toolbar.bmp"), "wb") as f:
    f.write(fileheader + header + pixels)
