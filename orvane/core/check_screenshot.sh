#!/usr/bin/env bash
# Reads a screenshot with tools that share no code with the core: ImageMagick's identify must
# see a 768x272 BMP of 8 bits per channel (BMP3: the 40-byte header), and Pillow must decode every pixel.
set -eu
f=${1:?usage: check_screenshot.sh FILE}
[ -s "$f" ] || { echo "no screenshot at $f"; exit 1; }
info=$(identify -format '%m %w %h %[bit-depth]\n' "$f")
echo "identify: $info"
case "$info" in "BMP 768 272 8"|"BMP3 768 272 8") ;; *) echo "unexpected identify result"; exit 1 ;; esac
/usr/bin/python3 - "$f" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
assert im.size == (768, 272) and im.mode == "RGB", (im.size, im.mode)
colours = im.getcolors(65536)
assert colours and len(colours) >= 10, colours and len(colours)
print("pillow: %dx%d %s, %d colours" % (im.size[0], im.size[1], im.mode, len(colours)))
PY
