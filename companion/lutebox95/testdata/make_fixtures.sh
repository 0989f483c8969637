#!/usr/bin/env bash
# Makes the player's fixtures in a folder: the YM files and level-0 archives of
# make_fixtures.py, then LHA archives of the 100-frame YM3 made by jlha, stored (-lh0-) and
# compressed (-lh5-), with header levels 0, 1 and 2.  lhasa, which shares no code with
# either, tests every archive: all must pass but the one whose CRC is damaged.
set -eu
out=${1:?usage: make_fixtures.sh FOLDER}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
python3 "$here/make_fixtures.py" "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$out/song3.ym" "$work/SONG.YM"
cp "$out/streams5.ym" "$work/STREAMS5.YM"
for level in 0 1 2; do
  (cd "$work" && jlha "c$level" "lh5_$level.lzh" SONG.YM >/dev/null && jlha "cz$level" "lh0_$level.lzh" SONG.YM >/dev/null)
  cp "$work/lh5_$level.lzh" "$work/lh0_$level.lzh" "$out/"
done
(cd "$work" && jlha c1 ym5.lzh STREAMS5.YM >/dev/null && cp ym5.lzh "$out/")
for f in "$out"/*.lzh; do
  case $(basename "$f") in
    empty.lzh|level2_fake.lzh) continue ;;  # no member lhasa could name
    bad_crc.lzh) if lhasa t "$f" >/dev/null 2>&1; then echo "lhasa passes $f"; exit 1; fi ;;
    *) lhasa t "$f" >/dev/null 2>&1 || { echo "lhasa fails $f"; lhasa t "$f"; exit 1; } ;;
  esac
done
touch "$out/made"
