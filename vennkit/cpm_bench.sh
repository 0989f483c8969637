#!/usr/bin/env bash
# Benchmark (not a test): reads every file of 100 data-format DSK images through vennkit's
# CP/M layer (tools/dskbench under wine64) and copies the same files out with cpmtools' cpmcp,
# in the same run, and prints both times and their ratio.
# Usage: vennkit/cpm_bench.sh [BUILD_DIR]   (default build/x86_64; dskbench must be built)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/x86_64}
exe=$build/tools/dskbench/dskbench.exe
[ -f "$exe" ] || { echo "build dskbench first ($exe)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'diskdef cpcdata\n  seclen 512\n  tracks 40\n  sectrk 9\n  blocksize 1024\n  maxdir 64\n  skew 1\n  boottrk 0\n  os 3\nend\n' > diskdefs
mkdir -p src out
# Files of assorted sizes (about 150 KB per image), filled from a fixed seed.
/usr/bin/python3 - <<'EOF'
import random
r = random.Random(7)
for i, n in enumerate([200, 1000, 4096, 9000, 16384, 20000, 30000, 70000]):
    open('src/F%d.BIN' % i, 'wb').write(bytes(r.getrandbits(8) for _ in range(n)))
EOF
dskform -type dsk -format cpcdata template.dsk > /dev/null 2>&1
cpmcp -f cpcdata -T dsk template.dsk src/* 0:
for i in $(seq -w 1 100); do cp template.dsk img$i.dsk; done

t0=$(date +%s.%N)
for img in img*.dsk; do cpmcp -f cpcdata -T dsk "$img" '0:*' out/; done
t1=$(date +%s.%N)
cpm=$(echo "$t1 - $t0" | bc -l)

. "$root/tools/wine-env.sh"
wine_env_begin headless > /dev/null || exit 1
trap 'wine_env_end; rm -rf "$work"' EXIT
bash "$root/tools/wine-run.sh" "$exe" img001.dsk > /dev/null 2>&1  # warm Wine up
t0=$(date +%s.%N)
line=$(bash "$root/tools/wine-run.sh" "$exe" img*.dsk | tr -d "\r" | grep -v "^wine:")
t1=$(date +%s.%N)
wall=$(echo "$t1 - $t0" | bc -l)
echo "$line"
inner=$(echo "$line" | sed -n 's/.* in \([0-9.]*\) s$/\1/p')
printf 'cpmcp, 100 images, every file: %.3f s\n' "$cpm"
printf 'vennkit (dskbench under wine64): %.3f s inside the program, %.3f s with Wine start-up\n' "$inner" "$wall"
printf 'ratio cpmcp / vennkit: %.1f (inside), %.1f (with start-up)\n' \
  "$(echo "$cpm / $inner" | bc -l)" "$(echo "$cpm / $wall" | bc -l)"
