#!/usr/bin/env bash
# A disk image inside an ARJ archive inside a zip archive, for the chain test of the ARJ file
# system:  make_arj_chain.sh DIR
#   DIR/chain.zip        holds PACK/GAME.ARJ, which holds GAME.DSK (method 1)
#   DIR/chain_out/       the image's files as cpmcp copies them out
#   DIR/chain_names.txt  their names
set -euo pipefail
. "$(cd "$(dirname "$0")" && pwd)/../../tools/cpc-diskdefs.sh"
dir=${1:?folder}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
cd "$dir"
cpc_diskdefs
rm -rf chain_src chain_out chain.zip PACK GAME.DSK
mkdir -p chain_src chain_out PACK
/usr/bin/python3 - <<'PY'
import random
r = random.Random(7)
sizes = {"LOADER.BAS": 900, "GAME.BIN": 41000, "SCREEN.SCR": 16384, "EMPTY": 0}
for name, n in sizes.items():
    with open("chain_src/" + name, "wb") as f:
        f.write(bytes(r.randrange(256) if name != "LOADER.BAS" else 65 + i % 26
                      for i in range(n)))
PY
dskform -type dsk -format cpcdata GAME.DSK > /dev/null 2>&1
for f in chain_src/*; do cpmcp -f cpcdata -T dsk GAME.DSK "$f" "0:$(basename "$f")"; done
: > chain_names.txt
for f in chain_src/*; do
  n=$(basename "$f")
  cpmcp -f cpcdata -T dsk GAME.DSK "0:$n" "chain_out/$n"
  echo "$n" >> chain_names.txt
done
/usr/bin/python3 - "$here/../../tools/arjpack" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import arjpack
with open("GAME.DSK", "rb") as f:
    image = f.read()
with open("PACK/GAME.ARJ", "wb") as f:
    f.write(arjpack.archive_bytes([arjpack.Member("GAME.DSK", image, method=1)]))
PY
zip -q chain.zip PACK/GAME.ARJ
