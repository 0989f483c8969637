# Build-time makers of the program's binary resources.  Usage:
#   make_resources.py icon OUT.ico          the program's icon (32x32 and 16x16, 32-bit)
#   make_resources.py zip OUT.zip FOLDER    every file below FOLDER, names relative to it
#   make_resources.py disk OUT.zip FOLDER   the built-in disk's files: *.bas and *.txt as they
#                                           are (ASCII files, which the CPC loads without a
#                                           header), *.hex as binaries with an AMSDOS header
import os
import struct
import sys
import zipfile


def icon_image(size):
    # A disk-like square: dark blue body, light label, dark shutter; rows bottom-up.
    pixels = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            edge = x == 0 or y == 0 or x == size - 1 or y == size - 1
            label = size // 6 <= x < size - size // 6 and size // 2 <= y < size - size // 8
            shutter = size // 3 <= x < size - size // 3 and y < size // 3
            if edge:
                b, g, r = 0x40, 0x10, 0x10
            elif label:
                b, g, r = 0xF0, 0xF0, 0xF0
            elif shutter:
                b, g, r = 0x90, 0x90, 0x90
            else:
                b, g, r = 0xA0, 0x40, 0x20
            pixels += bytes((b, g, r, 0xFF))
    mask = bytes(((size + 31) // 32) * 4 * size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask),
                         0, 0, 0, 0)
    return header + bytes(pixels) + mask


def make_icon(out):
    images = [icon_image(32), icon_image(16)]
    data = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip((32, 16), images):
        data += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    for image in images:
        data += image
    with open(out, 'wb') as f:
        f.write(data)


def files_below(folder):
    for root, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(root, name)
            yield path, os.path.relpath(path, folder).replace(os.sep, '/')


def make_zip(out, folder):
    with zipfile.ZipFile(out + '.tmp', 'w', zipfile.ZIP_DEFLATED) as z:
        for path, name in files_below(folder):
            z.write(path, name)
    os.replace(out + '.tmp', out)


def amsdos_binary(name, body, load, entry):
    stem, _, ext = name.upper().partition('.')
    h = bytearray(128)
    h[1:9] = stem.ljust(8).encode('ascii')[:8]
    h[9:12] = ext.ljust(3).encode('ascii')[:3]
    h[18] = 2
    struct.pack_into('<HHH', h, 21, load, len(body), entry)
    h[24:26] = struct.pack('<H', len(body))
    h[64:67] = struct.pack('<I', len(body))[:3]
    struct.pack_into('<H', h, 67, sum(h[:67]) & 0xFFFF)
    return bytes(h) + body


def make_disk(out, folder):
    with zipfile.ZipFile(out + '.tmp', 'w', zipfile.ZIP_DEFLATED) as z:
        for path, name in files_below(folder):
            data = open(path, 'rb').read()
            if name.lower().endswith('.hex'):
                # First line: load and entry address in hex; the rest: the bytes in hex.
                lines = data.decode('ascii').split('\n')
                load, entry = (int(v, 16) for v in lines[0].split())
                body = bytes.fromhex(''.join(lines[1:]))
                z.writestr(name[:-4].upper() + '.BIN', amsdos_binary(name[:-4] + '.BIN', body, load, entry))
            else:
                # CPC text lines end in CR LF.
                text = data.replace(b'\r\n', b'\n').replace(b'\n', b'\r\n')
                z.writestr(name.upper(), text)
    os.replace(out + '.tmp', out)


if __name__ == '__main__':
    kind, out = sys.argv[1], sys.argv[2]
    if kind == 'icon':
        make_icon(out)
    elif kind == 'zip':
        make_zip(out, sys.argv[3])
    elif kind == 'disk':
        make_disk(out, sys.argv[3])
    else:
        sys.exit('unknown kind ' + kind)
