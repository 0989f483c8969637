#!/usr/bin/env bash
# Zip archives for the Solvind32 media reader tests, made with Info-ZIP zip into the folder
# given: plain.zip (GAME.DSK, SAVE.SNA, README.TXT), the same with trailing comments of 234,
# 250 and 300 bytes (zip -z), stored.zip (zip -0), tiny.zip (one stored member, under 256
# bytes), longname.zip (a .sna member whose name is 300 bytes long, beside GAME.DSK) and
# readme.zip (no member a reader takes).  GAME.DSK is also left beside them.
set -euo pipefail
out=${1:?usage: zip_fixtures.sh OUT_FOLDER}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Bytes that deflate well but not to nothing: a counting pattern.
python3 -c "import sys; sys.stdout.buffer.write(bytes((i * 7 + (i >> 8)) & 0xFF for i in range(6000)))" > GAME.DSK
printf 'MV - SNA snapshot stand-in' > SAVE.SNA
printf 'Read me.\r\n' > README.TXT
comment() { python3 -c "import sys; sys.stdout.write('c' * $1)"; }
zip -q -X plain.zip GAME.DSK SAVE.SNA README.TXT
for n in 234 250 300; do
  cp plain.zip comment$n.zip
  comment $n | zip -q -z comment$n.zip
done
zip -q -X -0 stored.zip GAME.DSK SAVE.SNA
printf 'abc' > T.SNA
zip -q -X -0 tiny.zip T.SNA
long_dir=$(printf 'd%.0s' $(seq 200))
long_file=$(printf 'e%.0s' $(seq 95)).SNA
mkdir "$long_dir"
printf 'x' > "$long_dir/$long_file"
zip -q -X longname.zip "$long_dir/$long_file" GAME.DSK
zip -q -X readme.zip README.TXT
size=$(stat -c %s tiny.zip)
[ "$size" -lt 256 ] || { echo "tiny.zip has $size bytes" >&2; exit 1; }
cp plain.zip comment234.zip comment250.zip comment300.zip stored.zip tiny.zip longname.zip readme.zip GAME.DSK "$out"/
