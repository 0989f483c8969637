#!/usr/bin/env bash
# ARJ extraction benchmark: an archive of a few hundred CPC-sized files, made by arj with
# method 1 and with method 4, extracted through vennkit under Wine (into a folder and into
# memory, timed inside the wine program so Wine's start-up is not counted) and decoded
# natively by the reader, and by `arj x -y` and `arj t`, in alternated rounds of one run (ROUNDS,
# default 5); prints the minimum and median time and rate of each and the ratios to arj.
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
# One archive's alternated rounds: arj x, arj t, vennkit under Wine (into a folder and into
# memory, one round per run, timed inside the program), the native reader; then the figures.
bench_method() {  # archive
  /usr/bin/python3 - "$1" "$tmp" "$bytes" "$wine_exe" "$native_exe" "$here" "${ROUNDS:-5}" <<'PY'
import os, shutil, statistics, subprocess, sys, time
arc, tmp, size, wine_exe, native_exe, here, rounds = sys.argv[1:]
size, rounds = int(size), max(3, int(rounds))
times = {}
def add(k, t): times.setdefault(k, []).append(t)
def timed(cmd, cwd=None):
    s = time.perf_counter()
    subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - s
status = 0
for _ in range(rounds):
    out = os.path.join(tmp, 'arjout')
    shutil.rmtree(out, ignore_errors=True); os.makedirs(out)
    add('arj x -y', timed(['arj', 'x', '-y', arc], cwd=out))
    add('arj t', timed(['arj', 't', '-y', arc]))
    if wine_exe != '-':
        r = subprocess.run(['bash', here + '/tools/wine-run.sh', wine_exe, 'Z:' + arc,
                            'Z:' + tmp + '/ours', '1'], capture_output=True, text=True)
        last = r.stdout.replace('\r', '').strip().splitlines()[-1:] if r.returncode == 0 else []
        if not last:
            print('  the Wine benchmark program failed: ' + r.stdout + r.stderr); sys.exit(1)
        folder, memory = map(float, last[0].split())
        add('vennkit into a folder', folder); add('vennkit into memory', memory)
        if subprocess.run(['diff', '-r', tmp + '/ours', out], stdout=subprocess.DEVNULL).returncode:
            print('  extracted trees differ'); status = 1
    if native_exe != '-':
        r = subprocess.run([native_exe, arc, '1'], capture_output=True, text=True)
        if r.returncode != 0:
            print('  the native benchmark program failed'); sys.exit(1)
        add('reader, native decode', float(r.stdout.strip().splitlines()[-1]))
peer = {'vennkit into a folder': 'arj x -y', 'vennkit into memory': 'arj t',
        'reader, native decode': 'arj t'}
for k, v in times.items():
    lo, med = min(v), statistics.median(v)
    line = '  %-24s min %.4f s  median %.4f s  %7.2f MB/s' % (k + ':', lo, med, size / med / 1e6)
    if k in peer:
        p = times[peer[k]]
        line += '  (ratio to %s: min %.2f, median %.2f)' % (peer[k], lo / min(p), med / statistics.median(p))
    print(line)
sys.exit(status)
PY
}
status=0
for m in 1 4; do
  arc="$tmp/bench$m.arj"
  (cd "$tmp/files" && arj a -m$m -y "$arc" '*' >/dev/null) || { echo "arj a -m$m failed"; exit 1; }
  echo "method $m: $(stat -c %s "$arc") bytes, ${ROUNDS:-5} alternated rounds"
  bench_method "$arc" || status=1
done
exit $status
