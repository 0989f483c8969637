#!/usr/bin/env python3
"""Writes the browser's tool-bar strip (16 x 15 images, 24-bit BMP) at build time, in the order
of its buttons: cut, copy, paste, print, print preview, large icons, small icons, list, details,
about.  The background is silver (0xC0C0C0), the colour the class library maps to the button
face.  Usage: make_dunmere_toolbar.py OUT.bmp"""
import struct
import sys

W, H = 16, 15
SILVER, GREY, BLACK, WHITE = (192, 192, 192), (128, 128, 128), (0, 0, 0), (255, 255, 255)
BLUE, NAVY, YELLOW, RED = (0, 0, 255), (0, 0, 128), (255, 255, 0), (192, 0, 0)


def blank():
    return [[SILVER] * W for _ in range(H)]


def rect(img, x0, y0, x1, y1, colour, fill=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if x in (x0, x1) or y in (y0, y1):
                img[y][x] = colour
            elif fill is not None:
                img[y][x] = fill


def page(img, x0, y0, x1, y1):
    rect(img, x0, y0, x1, y1, BLACK, WHITE)
    for y in range(y0 + 2, y1 - 1, 2):
        for x in range(x0 + 2, x1 - 1):
            img[y][x] = GREY


def cut():
    img = blank()
    for i in range(7):
        img[1 + i][4 + i // 2] = BLACK
        img[1 + i][11 - i // 2] = BLACK
    rect(img, 2, 8, 6, 12, RED)
    rect(img, 9, 8, 13, 12, RED)
    return img


def copy():
    img = blank()
    page(img, 1, 1, 8, 10)
    page(img, 6, 4, 13, 13)
    return img


def paste():
    img = blank()
    rect(img, 2, 2, 11, 13, BLACK, (160, 110, 40))
    rect(img, 5, 1, 8, 3, BLACK, GREY)
    page(img, 7, 6, 14, 14)
    return img


def printer():
    img = blank()
    rect(img, 4, 1, 11, 6, BLACK, WHITE)
    rect(img, 1, 6, 14, 11, BLACK, SILVER)
    rect(img, 4, 10, 11, 13, BLACK, WHITE)
    img[8][12] = (0, 160, 0)
    return img


def preview():
    img = blank()
    page(img, 1, 1, 9, 13)
    for y in range(6, 13):
        for x in range(7, 14):
            if 5 <= (x - 10) ** 2 + (y - 9) ** 2 <= 10:
                img[y][x] = BLACK
    img[13][14] = img[14][15] = BLACK
    return img


def large_icons():
    img = blank()
    for x0, y0 in ((1, 1), (9, 1), (1, 8), (9, 8)):
        rect(img, x0, y0, x0 + 5, y0 + 5, NAVY, BLUE)
    return img


def small_icons():
    img = blank()
    for y0 in (2, 7, 12):
        for x0 in (1, 8):
            rect(img, x0, y0 - 1, x0 + 2, y0 + 1, NAVY, BLUE)
            for x in range(x0 + 4, x0 + 7):
                img[y0][x] = BLACK
    return img


def list_style():
    img = blank()
    for x0 in (1, 8):
        for y0 in (2, 6, 10):
            rect(img, x0, y0, x0 + 1, y0 + 1, NAVY, BLUE)
            for x in range(x0 + 3, x0 + 7):
                img[y0 + 1][x] = BLACK
    return img


def details():
    img = blank()
    for y0 in (2, 5, 8, 11):
        rect(img, 1, y0, 2, y0 + 1, NAVY, BLUE)
        for x in range(4, 15):
            if x != 9:
                img[y0 + 1][x] = BLACK
    return img


def about():
    img = blank()
    rect(img, 2, 1, 13, 13, NAVY, YELLOW)
    shape = ["..####..", ".##..##.", ".....##.", "....##..", "...##...", "...##...", "........",
             "...##..."]
    for dy, row in enumerate(shape):
        for dx, c in enumerate(row):
            if c == '#':
                img[3 + dy][4 + dx] = NAVY
    return img


def write_bmp(path, images):
    width = W * len(images)
    row_bytes = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(H - 1, -1, -1):
        row = bytearray()
        for img in images:
            for r, g, b in img[y]:
                row += bytes((b, g, r))
        row += bytes(row_bytes - len(row))
        data += row
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


write_bmp(sys.argv[1], [cut(), copy(), paste(), printer(), preview(), large_icons(), small_icons(),
                        list_style(), details(), about()])
