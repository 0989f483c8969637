#!/usr/bin/env python3
"""Writes the tool-bar strips of the UI library (16 x 15 images, 24-bit BMP): toolbar25301.bmp
(print, two pages, one page, zoom in, zoom out) and toolbar25302.bmp (first, previous, next,
last page, up, down).  The background is silver (0xC0C0C0) and shadows are grey (0x808080), the
colours the library maps to the system's button colours.  Run from anywhere; the files are
written beside this script and committed."""
import os
import struct

W, H = 16, 15
SILVER, GREY, BLACK, WHITE, BLUE = (192, 192, 192), (128, 128, 128), (0, 0, 0), (255, 255, 255), (0, 0, 128)


def blank():
    return [[SILVER] * W for _ in range(H)]


def rect(img, x0, y0, x1, y1, colour, fill=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            if edge:
                img[y][x] = colour
            elif fill is not None:
                img[y][x] = fill


def page(img, x0, y0, x1, y1):
    rect(img, x0 + 1, y0 + 1, x1 + 1, y1 + 1, GREY)
    rect(img, x0, y0, x1, y1, BLACK, WHITE)
    for y in range(y0 + 2, y1 - 1, 2):
        for x in range(x0 + 2, x1 - 1):
            img[y][x] = GREY


def printer():
    img = blank()
    rect(img, 4, 1, 11, 6, BLACK, WHITE)
    rect(img, 1, 6, 14, 11, BLACK, SILVER)
    rect(img, 4, 10, 11, 13, BLACK, WHITE)
    img[8][12] = (0, 160, 0)
    return img


def two_pages():
    img = blank()
    page(img, 1, 2, 6, 12)
    page(img, 8, 2, 13, 12)
    return img


def one_page():
    img = blank()
    page(img, 4, 1, 11, 13)
    return img


def magnifier(plus):
    img = blank()
    for y in range(H):
        for x in range(W):
            d = (x - 6) ** 2 + (y - 6) ** 2
            if 16 <= d <= 25:
                img[y][x] = BLACK
            elif d < 16:
                img[y][x] = WHITE
    for i in range(4):
        img[10 + i][10 + i] = BLACK
        img[10 + i][11 + i if 11 + i < W else W - 1] = BLACK
    for x in range(4, 9):
        img[6][x] = BLUE
    if plus:
        for y in range(4, 9):
            img[y][6] = BLUE
    return img


def arrow(direction, bar):
    """A solid triangle pointing left (-1) or right (+1), with a bar at its tip when asked."""
    img = blank()
    for i in range(6):
        x = 5 + i if direction > 0 else 10 - i
        for y in range(7 - (5 - i), 7 + (5 - i) + 1):
            img[y][x] = BLACK
    if bar:
        bx = 12 if direction > 0 else 3
        for y in range(2, 13):
            img[y][bx] = BLACK
    return img


def vertical(direction):
    img = blank()
    for i in range(6):
        y = 4 + i if direction > 0 else 10 - i
        for x in range(7 - (5 - i), 7 + (5 - i) + 1):
            img[y][x] = BLACK
    return img


def write_strip(name, images):
    width = W * len(images)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(H - 1, -1, -1):  # bottom-up
        row = bytearray()
        for img in images:
            for x in range(W):
                r, g, b = img[y][x]
                row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    header = struct.pack("<IiiHHIIiiII", 40, width, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    fileheader = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(pixels), 0, 0, 14 + len(header))
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "wb") as f:
        f.write(fileheader + header + pixels)


write_strip("toolbar25301.bmp", [printer(), two_pages(), one_page(), magnifier(True), magnifier(False)])
write_strip("toolbar25302.bmp", [arrow(-1, True), arrow(-1, False), arrow(1, False), arrow(1, True), vertical(-1), vertical(1)])
