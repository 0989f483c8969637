"""Drawing and writing of tool-bar strips (16 x 15 images, 24-bit BMP), shared by the scripts that
make the UI library's strips and the browser's.  An image is a list of rows of (r, g, b); the
background is silver (0xC0C0C0) and shadows are grey (0x808080), the colours the class library maps
to the system's button colours."""
import struct

W, H = 16, 15
SILVER, GREY, BLACK, WHITE = (192, 192, 192), (128, 128, 128), (0, 0, 0), (255, 255, 255)


def blank():
    return [[SILVER] * W for _ in range(H)]


def rect(img, x0, y0, x1, y1, colour, fill=None):
    """An outline in colour, filled inside with fill when given."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if x in (x0, x1) or y in (y0, y1):
                img[y][x] = colour
            elif fill is not None:
                img[y][x] = fill


def page(img, x0, y0, x1, y1, shadow=False):
    """A white sheet with grey lines of text, with a grey shadow one pixel down and right if asked."""
    if shadow:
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


def write_bmp(path, images):
    """The images side by side as one bottom-up 24-bit BMP, rows padded to four bytes."""
    width = W * len(images)
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(H - 1, -1, -1):
        row = bytearray()
        for img in images:
            for r, g, b in img[y]:
                row += bytes((b, g, r))
        row += bytes(stride - len(row))
        data += row
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)
