#!/usr/bin/env bash
# A VOC that the emulated machine recorded: soxi reads it as 31,250 Hz, 8-bit, one channel,
# and its size is the 26-byte header, 630 bytes a frame and the terminator.
set -euo pipefail
voc=${1:?voc file}
[ -s "$voc" ] || { echo "FAIL: $voc missing: run vexmoor_tape_test first"; exit 1; }
fail=0
rate=$(soxi -r "$voc")
bits=$(soxi -b "$voc")
channels=$(soxi -c "$voc")
size=$(stat -c %s "$voc")
[ "$rate" = 31250 ] || { echo "FAIL: rate $rate"; fail=1; }
[ "$bits" = 8 ] || { echo "FAIL: $bits bits"; fail=1; }
[ "$channels" = 1 ] || { echo "FAIL: $channels channels"; fail=1; }
[ $(( (size - 27) % 630 )) = 0 ] || { echo "FAIL: size $size is not 26 + 630 n + 1"; fail=1; }
[ $fail = 0 ] && echo "voc_check: OK ($size bytes)"
exit $fail
