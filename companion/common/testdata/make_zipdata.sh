#!/usr/bin/env bash
# Makes the companion ZIP tests' archives with Info-ZIP zip and their raw deflate streams with
# Python's zlib, into the folder given.  Every member's bytes are also kept as a plain file so
# the tests can compare what they extract.
set -euo pipefail
out=${1:?usage: make_zipdata.sh FOLDER}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out/src/FOLDER/SUB" "$out/plain"
python3 "$here/make_streams.py" "$out"
cd "$out/src"
cp ../plain/text.bin GAME.DSK
cp ../plain/random.bin TAPE.CDT
cp ../plain/lengths.bin FOLDER/SUB/LEVEL.DSK
cp ../plain/far.bin FOLDER/FAR.BIN
: > EMPTY.TXT
long=$(printf 'N%.0s' $(seq 1 200)).DSK
cp ../plain/text.bin "$long"
for level in 0 1 2 3 4 5 6 7 8 9; do
  zip -q -X -$level "$out/level$level.zip" GAME.DSK TAPE.CDT FOLDER/SUB/LEVEL.DSK FOLDER/FAR.BIN EMPTY.TXT
done
# Folder entries, a long name and an archive comment.
zip -q -X -r "$out/folders.zip" FOLDER GAME.DSK "$long"
echo "an archive comment" | zip -q -z "$out/folders.zip"
# Stored only.
zip -q -X -0 "$out/stored.zip" GAME.DSK TAPE.CDT
# An archive written through a pipe (zip -): its members' sizes are only in data
# descriptors.
zip -q -X - GAME.DSK TAPE.CDT | cat > "$out/stream.zip"
cp "$long" ../plain/long.bin
touch "$out/made"
