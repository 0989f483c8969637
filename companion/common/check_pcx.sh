#!/usr/bin/env bash
# Decodes every PCX of the picture test with two readers that share no code with ours, Pillow
# and ImageMagick, and compares each pixel with the buffer the picture came from (NAME_WxH.raw
# beside NAME_WxH.pcx, one palette index per pixel).
set -eu
dir=${1:?usage: check_pcx.sh FOLDER}
shopt -s nullglob
files=("$dir"/*.pcx)
[ ${#files[@]} -gt 0 ] || { echo "no PCX files in $dir"; exit 1; }
for f in "${files[@]}"; do
  raw=${f%.pcx}.raw
  size=${f##*_}; size=${size%.pcx}
  rgb=$(mktemp)
  convert "$f" -depth 8 rgb:"$rgb"
  /usr/bin/python3 - "$f" "$raw" "$size" "$rgb" <<'PY'
import sys
from PIL import Image
pcx, raw, size, rgb = sys.argv[1:5]
w, h = (int(v) for v in size.split("x"))
expected = open(raw, "rb").read()
assert len(expected) == w * h, (len(expected), w, h)
def colour(i):
    return ((i >> 5) * 146 // 4, ((i >> 2) & 7) * 146 // 4, (i & 3) * 85)
im = Image.open(pcx)
im.load()
assert im.size == (w, h) and im.mode == "P", (im.size, im.mode)
assert bytes(im.getdata()) == expected, "Pillow: pixels differ"
pal = im.getpalette()
assert all(tuple(pal[3 * i:3 * i + 3]) == colour(i) for i in range(256)), "Pillow: palette differs"
magick = open(rgb, "rb").read()
want = b"".join(bytes(colour(i)) for i in expected)
assert magick == want, "ImageMagick: pixels differ"
print("%s: %dx%d read alike by Pillow and ImageMagick" % (pcx.rsplit("/", 1)[-1], w, h))
PY
  rm -f "$rgb"
done
