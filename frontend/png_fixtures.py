#!/usr/bin/python3
# Makes the PNG reader's fixtures with Pillow and ImageMagick: one picture per colour type,
# bit depth and interlace, each with a raw file of the RGB it must read as (rows from the top),
# a manifest line per picture (name, width, height, DIB bits per pixel, colour table size),
# a picture with text chunks, and crafted files (huge sizes, truncation, a bad CRC) that the
# reader must refuse.  Usage: png_fixtures.py OUTPUT_FOLDER
import os
import struct
import subprocess
import sys
import zipfile
import zlib

from PIL import Image, PngImagePlugin

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
manifest = []
W, H = 13, 7


def palette(n):
    return [((i * 67) & 255, (i * 29 + 11) & 255, (i * 151 + 7) & 255) for i in range(n)]


def index_at(x, y, n):
    return (x * 3 + y * 5) % n


def ihdr(path):
    with open(path, 'rb') as f:
        data = f.read(33)
    w, h, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', data[16:29])
    return w, h, depth, ctype, interlace


def record(name, width, height, bpp, table, rgb, expect_ihdr):
    path = os.path.join(out, name + '.png')
    got = ihdr(path)[2:]
    if got != expect_ihdr:
        sys.exit('%s: made as depth/type/interlace %s, wanted %s' % (name, got, expect_ihdr))
    with open(os.path.join(out, name + '.rgb'), 'wb') as f:
        f.write(bytes(rgb))
    manifest.append('%s %d %d %d %d' % (name, width, height, bpp, table))


def magick(src, dst, *options, kind=''):
    subprocess.run(['convert', os.path.join(out, src)] + list(options) +
                   [kind + os.path.join(out, dst)], check=True)


def indexed(name, n, bits, w=W, h=H):
    pal = palette(n)
    im = Image.new('P', (w, h))
    flat = []
    for c in pal:
        flat.extend(c)
    im.putpalette(flat + [0] * (768 - len(flat)))
    rgb = []
    for y in range(h):
        for x in range(w):
            i = index_at(x, y, n)
            im.putpixel((x, y), i)
            rgb.extend(pal[i])
    im.save(os.path.join(out, name + '.png'), bits=bits)
    return im, rgb


# Palette pictures of 1, 2, 4 and 8 bits.
_, rgb = indexed('pal1', 2, 1)
record('pal1', W, H, 1, 2, rgb, (1, 3, 0))
_, rgb = indexed('pal2', 4, 2)
record('pal2', W, H, 4, 16, rgb, (2, 3, 0))
_, rgb = indexed('pal4', 16, 4)
record('pal4', W, H, 4, 16, rgb, (4, 3, 0))
_, rgb = indexed('pal8', 200, 8, 17, 9)
record('pal8', 17, 9, 8, 256, rgb, (8, 3, 0))

# Grey pictures: 1 and 8 bits with Pillow, 2 and 4 bits with ImageMagick, 16 bits with Pillow.
im = Image.new('1', (W, H))
rgb = []
for y in range(H):
    for x in range(W):
        v = 255 if (x + y) % 2 else 0
        im.putpixel((x, y), v)
        rgb.extend([v] * 3)
im.save(os.path.join(out, 'grey1.png'))
record('grey1', W, H, 1, 2, rgb, (1, 0, 0))

for depth in (2, 4, 8):
    levels = 1 << depth
    im = Image.new('L', (W, H))
    rgb = []
    for y in range(H):
        for x in range(W):
            v = index_at(x, y, levels) * 255 // (levels - 1)
            im.putpixel((x, y), v)
            rgb.extend([v] * 3)
    src = 'grey%d_src.png' % depth
    im.save(os.path.join(out, src))
    name = 'grey%d' % depth
    magick(src, name + '.png', '-depth', str(depth))
    record(name, W, H, 4 if depth == 2 else depth, 1 << (4 if depth == 2 else depth), rgb,
           (depth, 0, 0))

im = Image.new('I;16', (W, H))
rgb = []
for y in range(H):
    for x in range(W):
        v = (x * 4099 + y * 9001) & 0xFFFF
        im.putpixel((x, y), v)
        rgb.extend([v >> 8] * 3)
im.save(os.path.join(out, 'grey16.png'))
record('grey16', W, H, 8, 256, rgb, (16, 0, 0))

im = Image.new('LA', (W, H))
rgb = []
for y in range(H):
    for x in range(W):
        v = (x * 19 + y * 7) & 255
        im.putpixel((x, y), (v, (x * 40) & 255))
        rgb.extend([v] * 3)
im.save(os.path.join(out, 'greyalpha.png'))
record('greyalpha', W, H, 8, 256, rgb, (8, 4, 0))

# True colour: RGB, RGBA, 16-bit RGB, and interlaced forms.
def colour(x, y):
    return ((x * 20 + 3) & 255, (y * 35 + 1) & 255, (x * y * 7) & 255)


im = Image.new('RGB', (W, H))
rgba = Image.new('RGBA', (W, H))
rgb = []
for y in range(H):
    for x in range(W):
        c = colour(x, y)
        im.putpixel((x, y), c)
        rgba.putpixel((x, y), c + ((x * 30) & 255,))
        rgb.extend(c)
im.save(os.path.join(out, 'rgb.png'))
record('rgb', W, H, 24, 0, rgb, (8, 2, 0))
rgba.save(os.path.join(out, 'rgba.png'))
record('rgba', W, H, 24, 0, rgb, (8, 6, 0))
magick('rgb.png', 'rgb16.png', '-depth', '16', kind='PNG48:')
record('rgb16', W, H, 24, 0, rgb, (16, 2, 0))
magick('rgb.png', 'rgb_interlaced.png', '-interlace', 'PNG', kind='PNG24:')
record('rgb_interlaced', W, H, 24, 0, rgb, (8, 2, 1))
_, rgb = indexed('pal2_src', 4, 2)
magick('pal2_src.png', 'pal4_interlaced.png', '-interlace', 'PNG')
record('pal4_interlaced', W, H, 4, 16, rgb, (4, 3, 1))
magick('grey2_src.png', 'grey2_interlaced.png', '-interlace', 'PNG', '-depth', '2')
rgb = []
for y in range(H):
    for x in range(W):
        rgb.extend([index_at(x, y, 4) * 85] * 3)
record('grey2_interlaced', W, H, 4, 16, rgb, (2, 0, 1))
magick('grey4_src.png', 'grey4_interlaced.png', '-interlace', 'PNG', '-depth', '4')
rgb = []
for y in range(H):
    for x in range(W):
        rgb.extend([index_at(x, y, 16) * 17] * 3)
record('grey4_interlaced', W, H, 4, 16, rgb, (4, 0, 1))

# Text chunks: a key in lower case, a text over 80 characters, a key the reader ignores.
info = PngImagePlugin.PngInfo()
info.add_text('Comment', 'not one of ours')
info.add_text('title', 'Lower case key')
info.add_text('Author', 'A' * 100)
info.add_text('Software', 'Pillow')
Image.new('RGB', (2, 2)).save(os.path.join(out, 'texts.png'), pnginfo=info)


# Crafted files.
def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)


def crafted(name, width, height, depth=8, ctype=2):
    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, depth, ctype, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(b'\0' * 64))
    png += chunk(b'IEND', b'')
    with open(os.path.join(out, name + '.png'), 'wb') as f:
        f.write(png)


crafted('huge_dimensions', 100000, 100000)
crafted('huge_width', 0x7FFFFFFF, 1)
crafted('huge_bytes', 8000, 8000)
crafted('overflow_32bit', 7000, 7000, 16, 6)
with open(os.path.join(out, 'rgb.png'), 'rb') as f:
    good = f.read()
with open(os.path.join(out, 'truncated.png'), 'wb') as f:
    f.write(good[:len(good) // 2])
bad = bytearray(good)
bad[29] ^= 0xFF  # inside the IHDR chunk's CRC
with open(os.path.join(out, 'bad_crc.png'), 'wb') as f:
    f.write(bytes(bad))

# Pictures inside a zip archive, read through a file system's stream table.
with zipfile.ZipFile(os.path.join(out, 'pictures.zip'), 'w', zipfile.ZIP_DEFLATED) as z:
    z.write(os.path.join(out, 'rgb.png'), 'rgb.png')
    z.write(os.path.join(out, 'pal4.png'), 'titles/pal4.png')

with open(os.path.join(out, 'manifest.txt'), 'w') as f:
    f.write('\n'.join(manifest) + '\n')
