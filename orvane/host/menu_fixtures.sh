#!/usr/bin/env bash
# Files of the Orvane host's menu test.
#   menu_fixtures.sh make DISC DIR   DIR/basic_dsk.dsk (a copy of the cpmtools disc DISC) and
#                                    DIR/discs.zip, written by python3's zipfile: GAME.DSK,
#                                    DISK1/B.DSK, BADCRC.DSK (its stored CRC wrong) and members
#                                    named ../evil.txt, ..\evil2.txt and C:/abs.txt
#   menu_fixtures.sh check DIR       what the test left in DIR, read by outside tools: the discs
#                                    saved through the prompt and saved elsewhere when their own
#                                    file could not take them, and the disc file both drives
#                                    held (dskid, cpmls), the WAV recording
#                                    (soxi) and the PNG screen snapshot (pngcheck)
set -euo pipefail
. "$(cd "$(dirname "$0")" && pwd)/../../tools/cpc-diskdefs.sh"
mode=${1:?make|check}
if [ "$mode" = make ]; then
  disc=${2:?disc}
  dir=${3:?folder}
  mkdir -p "$dir"
  cp -f "$disc" "$dir/basic_dsk.dsk"
  /usr/bin/python3 - "$dir/basic_dsk.dsk" "$dir/discs.zip" <<'PY'
import struct, sys, zipfile, zlib
disc = open(sys.argv[1], 'rb').read()
bad = b'BAD CRC MEMBER ' * 64
with zipfile.ZipFile(sys.argv[2] + '.new', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('GAME.DSK', disc)
    z.writestr('DISK1/B.DSK', disc)
    z.writestr('BADCRC.DSK', bad)
    z.writestr('../evil.txt', b'outside\r\n')
    z.writestr('..\\evil2.txt', b'outside\r\n')
    z.writestr('C:/abs.txt', b'outside\r\n')
data = open(sys.argv[2] + '.new', 'rb').read()
crc = struct.pack('<I', zlib.crc32(bad))
assert data.count(crc) == 2, 'the CRC appears in the local and the central header only'
data = data.replace(crc, struct.pack('<I', zlib.crc32(bad) ^ 1))
open(sys.argv[2], 'wb').write(data)
PY
  rm -f "$dir/discs.zip.new"
  exit 0
fi
dir=${2:?folder}
cd "$dir"
cpc_diskdefs
for d in menu_yes.dsk rescued.dsk menu_elsewhere.dsk menu_changed_elsewhere.dsk \
         menu_changed_same_time.dsk menu_both_drives.dsk; do
  dskid "$d" >/dev/null
done
cpmls -f cpcdata menu_yes.dsk | grep '^saved.*bas$' >/dev/null
cpmls -f cpcdata rescued.dsk | grep '^zipped.*bas$' >/dev/null
cpmls -f cpcdata menu_elsewhere.dsk | grep '^locked.*bas$' >/dev/null
cpmls -f cpcdata menu_changed_elsewhere.dsk | grep '^mine.*bas$' >/dev/null
cpmls -f cpcdata menu_changed_same_time.dsk | grep '^step.*bas$' >/dev/null
# Drive 1's disc written over drive 0's, then drive 0's saved at the end and drive 1's discarded.
both=$(cpmls -f cpcdata menu_both_drives.dsk)
grep '^driveb.*bas$' <<<"$both" >/dev/null
grep '^enda.*bas$' <<<"$both" >/dev/null
if grep -E '^(drivea|endb)' <<<"$both"; then echo "menu_both_drives.dsk: $both" >&2; exit 1; fi
test "$(soxi -t out.wav)" = wav
pngcheck -q screen.png
echo "menu outputs checked"
