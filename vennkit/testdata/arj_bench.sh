#!/usr/bin/env bash
# ARJ extraction benchmark: an archive of a few hundred CPC-sized files, made by arj with
# method 1 and with method 4, extracted through vennkit under Wine (into a folder and into
# memory, timed inside the wine program so Wine's start-up is not counted) and decoded
# natively by the reader, then by `arj x -y` and `arj t` in the same run; best of five each;
# prints the rates and the ratios.
# Usage: arj_bench.sh WINE_BENCH_EXE|- NATIVE_BENCH_EXE|-   (- leaves that side out)
set -u
wine_exe=${1:?}; native_exe=${2:?}
here=$(cd "$(dirname "$0")/../.." && pwd)
command -v arj >/dev/null || { echo "arj is not installed (tools/setup.sh)"; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/files"
# 300 files of 128 bytes to 48 KB: BASIC-like text, screen-like runs and noisy code-like bytes.
/usr/bin/python3 - "$tmp/files" <<'PY'
import os, random, sys
out = sys.argv[1]
rnd = random.Random(1986)
words = [b'PRINT', b'GOTO', b'GOSUB', b'FOR', b'NEXT', b'INK', b'PAPER', b'MODE', b'LOCATE', b'IF', b'THEN']
for i in range(300):
    size = rnd.choice([128, 512, 1024, 2048, 4096, 8192, 16384, 16384, 32768, 49152])
    kind = i % 3
    if kind == 0:
        data = bytearray()
        n = 10
        while len(data) < size:
            data += b'%d %s %d,%d\r\n' % (n, rnd.choice(words), rnd.randrange(40), rnd.randrange(25))
            n += 10
        name = 'PROG%03d.BAS' % i
    elif kind == 1:
        data = bytearray()
        while len(data) < size:
            data += bytes([rnd.randrange(256)]) * rnd.randrange(1, 40)
        name = 'SCRN%03d.SCR' % i
    else:
        data = bytearray(rnd.randrange(256) if rnd.random() < 0.7 else 0 for _ in range(size))
        name = 'CODE%03d.BIN' % i
    open(os.path.join(out, name), 'wb').write(bytes(data[:size]))
PY
files=$(ls "$tmp/files" | wc -l)
bytes=$(cat "$tmp/files"/* | wc -c)
echo "archive contents: $files files, $bytes bytes"
best_of_five() {  # command... : the best wall time of five runs, in seconds
  /usr/bin/python3 - "$@" <<'PY'
import subprocess, sys, time
best = None
for _ in range(5):
    s = time.perf_counter()
    subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    t = time.perf_counter() - s
    best = t if best is None or t < best else best
print('%.6f' % best)
PY
}
rate() { awk -v b="$bytes" -v t="$1" 'BEGIN { printf "%7.2f", b / t / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
status=0
for m in 1 4; do
  arc="$tmp/bench$m.arj"
  (cd "$tmp/files" && arj a -m$m -y "$arc" '*' >/dev/null) || { echo "arj a -m$m failed"; exit 1; }
  echo "method $m: $(stat -c %s "$arc") bytes"
  rm -rf "$tmp/arjout"; mkdir -p "$tmp/arjout"
  peer_x=$(cd "$tmp/arjout" && best_of_five arj x -y "$arc") || { echo "arj x failed"; exit 1; }
  peer_t=$(best_of_five arj t -y "$arc") || { echo "arj t failed"; exit 1; }
  printf "  arj x -y:                 %.4f s  %s MB/s\n" "$peer_x" "$(rate "$peer_x")"
  printf "  arj t:                    %.4f s  %s MB/s\n" "$peer_t" "$(rate "$peer_t")"
  if [ "$wine_exe" != - ]; then
    if ! out=$(bash "$here/tools/wine-run.sh" "$wine_exe" "Z:$arc" "Z:$tmp/ours" 5); then
      echo "  the Wine benchmark program failed: $out"; status=1; continue
    fi
    read -r ours mem <<<"$(printf '%s\n' "$out" | tr -d '\r' | tail -1)"
    diff -r "$tmp/ours" "$tmp/arjout" >/dev/null || { echo "  extracted trees differ"; status=1; }
    printf "  vennkit into a folder:    %.4f s  %s MB/s  (ratio to arj x: %s)\n" "$ours" \
      "$(rate "$ours")" "$(ratio "$ours" "$peer_x")"
    printf "  vennkit into memory:      %.4f s  %s MB/s  (ratio to arj t: %s)\n" "$mem" \
      "$(rate "$mem")" "$(ratio "$mem" "$peer_t")"
  fi
  if [ "$native_exe" != - ]; then
    if ! dec=$("$native_exe" "$arc" 5); then echo "  the native benchmark program failed"; status=1; continue; fi
    dec=$(printf '%s\n' "$dec" | tail -1)
    printf "  reader, native decode:    %.4f s  %s MB/s  (ratio to arj t: %s)\n" "$dec" \
      "$(rate "$dec")" "$(ratio "$dec" "$peer_t")"
  fi
done
exit $status
