#!/usr/bin/env bash
# Extraction benchmark: every member of an archive of a few hundred small files extracted
# through vennkit (timed inside the wine program, so Wine's start-up is not counted), then by
# unzip -o -q into a temporary folder in the same run; prints both rates and their ratio.
# Usage: zip_bench.sh BENCH_EXE ARCHIVE
set -u
exe=${1:?}; zip=${2:?}
here=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
files=$(zipinfo -1 "$zip" | grep -vc '/$')
bytes=$(unzip -Zt "$zip" | sed -n 's/.* \([0-9]*\) bytes uncompressed.*/\1/p')
line=$(bash "$here/tools/wine-run.sh" "$exe" "Z:$zip" "Z:$tmp/ours" 5 | tr -d '\r' | tail -1)
read -r ours mem <<<"$line"
[ -n "$mem" ] || { echo "benchmark program failed"; exit 1; }
# Best of five unzip runs, each into a fresh folder.
best=$(/usr/bin/python3 - "$zip" "$tmp/unzip" <<'PY'
import subprocess, sys, time, shutil, os
z, d = sys.argv[1], sys.argv[2]
best = None
for _ in range(5):
    shutil.rmtree(d, ignore_errors=True); os.makedirs(d)
    s = time.perf_counter()
    subprocess.run(['unzip', '-o', '-q', z, '-d', d], check=True)
    t = time.perf_counter() - s
    best = t if best is None or t < best else best
print('%.6f' % best)
PY
)
diff -r "$tmp/ours" "$tmp/unzip" >/dev/null || { echo "extracted trees differ"; exit 1; }
awk -v f="$files" -v b="$bytes" -v o="$ours" -v m="$mem" -v u="$best" 'BEGIN {
  printf "archive: %d files, %d bytes\n", f, b
  printf "vennkit extract_all: %.4f s  %.1f files/s  %.2f MB/s\n", o, f / o, b / o / 1e6
  printf "vennkit into memory: %.4f s  %.1f files/s  %.2f MB/s\n", m, f / m, b / m / 1e6
  printf "unzip -o -q:         %.4f s  %.1f files/s  %.2f MB/s\n", u, f / u, b / u / 1e6
  printf "ratio (vennkit time / unzip time): %.2f\n", o / u }'
