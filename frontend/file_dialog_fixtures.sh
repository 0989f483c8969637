#!/usr/bin/env bash
# Fixtures of the file dialog test: make DIR PKDIR copies into DIR/files a disk image, a
# collection zip, a Classic zip and a folder package (from the package fixtures in PKDIR), and
# writes a three-line text, a binary file and a text of one 1 MB line; DIR/expect holds what
# cpmls and unzip list for the image and the collection.
set -euo pipefail
dir=$1
pk=$2
rm -rf "$dir"
mkdir -p "$dir/files" "$dir/expect"
cp "$pk/../src/game.dsk" "$dir/files/game.dsk"
cp "$pk/coll.zip" "$dir/files/coll.zip"
cp "$pk/classic.zip" "$dir/files/classic.zip"
cp -r "$pk/tarnwick" "$dir/files/tarnwick"
printf 'first line\r\nsecond line\r\nthird line\r\n' > "$dir/files/three.txt"
python3 -c "import sys; sys.stdout.buffer.write(bytes(range(256)))" > "$dir/files/binary.bin"
python3 -c "import sys; sys.stdout.write('x' * (1024 * 1024))" > "$dir/files/long.txt"
cpmls -f cpcdata -T dsk "$dir/files/game.dsk" | grep -v ':$' | tr a-z A-Z | sort > "$dir/expect/game.dsk.txt"
unzip -Z1 "$dir/files/coll.zip" | sort > "$dir/expect/coll.zip.txt"
