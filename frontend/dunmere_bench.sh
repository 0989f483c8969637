#!/usr/bin/env bash
# Runs the browser benchmark: dunmere_bench (under the given emulator wrapper) on the
# 10,000-game collection, then dbfread reading the same table in this run, best of five each;
# prints the browser's times and their ratios to dbfread's.
#   dunmere_bench.sh WRAPPER BENCH_EXE FIXTURE_DIR
set -euo pipefail
wrapper=$1 exe=$2 dir=$3
# Wine sees the host's files on drive Z:.
win="Z:${dir//\//\\}\\big.zip"
out=$("$wrapper" "$exe" "$win")
echo "$out"
dbfread_ms=$(/usr/bin/python3 - "$dir/big/tarnbox.dbf" <<'PY'
import sys, time
import dbfread
best = 1e30
for _ in range(5):
    t = time.perf_counter()
    n = sum(1 for _ in dbfread.DBF(sys.argv[1]))
    best = min(best, (time.perf_counter() - t) * 1000)
print('%.1f' % best)
PY
)
open_ms=$(echo "$out" | sed -n 's/^open_ms=//p' | tr -d '\r')
group_ms=$(echo "$out" | sed -n 's/^group_ms=//p' | tr -d '\r')
echo "dbfread_ms=$dbfread_ms"
awk -v o="$open_ms" -v g="$group_ms" -v d="$dbfread_ms" \
  'BEGIN { printf "open/dbfread=%.2f\ngroup/dbfread=%.2f\n", o / d, g / d }'
