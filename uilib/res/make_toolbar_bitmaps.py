#!/usr/bin/env python3
"""Writes the tool-bar strips of the UI library (16 x 15 images, 24-bit BMP): toolbar25301.bmp
(print, two pages, one page, zoom in, zoom out) and toolbar25302.bmp (first, previous, next,
last page, up, down).  The background is silver (0xC0C0C0) and shadows are grey (0x808080), the
colours the library maps to the system's button colours.  Run from anywhere; the files are
written beside this script and committed."""
import os

from toolbar_bmp import BLACK, H, W, WHITE, blank, page, printer, write_bmp

BLUE = (0, 0, 128)


def two_pages():
    img = blank()
    page(img, 1, 2, 6, 12, shadow=True)
    page(img, 8, 2, 13, 12, shadow=True)
    return img


def one_page():
    img = blank()
    page(img, 4, 1, 11, 13, shadow=True)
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
    write_bmp(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), images)


write_strip("toolbar25301.bmp", [printer(), two_pages(), one_page(), magnifier(True), magnifier(False)])
write_strip("toolbar25302.bmp", [arrow(-1, True), arrow(-1, False), arrow(1, False), arrow(1, True), vertical(-1), vertical(1)])
