#!/usr/bin/env bash
# Extraction benchmark: every member of an archive of a few hundred small files extracted
# through vennkit under Wine (timed inside the wine program, so Wine's start-up is not counted;
# into a folder, into memory, and the bare creation of the same tree with the Windows calls
# alone, the floor that Wine's file creation sets), and by unzip -o -q into a fresh folder, in
# alternated rounds of one run (ROUNDS, default 5).  Prints the minimum and median of each and
# the ratios to unzip, also of the time beyond the floor.
# Usage: zip_bench.sh BENCH_EXE ARCHIVE
set -u
exe=${1:?}; zip=${2:?}
here=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
files=$(zipinfo -1 "$zip" | grep -vc '/$')
bytes=$(unzip -Zt "$zip" | sed -n 's/.* \([0-9]*\) bytes uncompressed.*/\1/p')
echo "archive: $files files, $bytes bytes, ${ROUNDS:-5} alternated rounds"
/usr/bin/python3 - "$exe" "$zip" "$tmp" "$here" "$files" "${ROUNDS:-5}" <<'PY'
import os, shutil, statistics, subprocess, sys, time
exe, z, tmp, here, files, rounds = sys.argv[1:]
files, rounds = int(files), max(3, int(rounds))
times = {}
def add(k, t): times.setdefault(k, []).append(t)
status = 0
for _ in range(rounds):
    r = subprocess.run(['bash', here + '/tools/wine-run.sh', exe, 'Z:' + z, 'Z:' + tmp + '/ours', '1'],
                       capture_output=True, text=True)
    last = r.stdout.replace('\r', '').strip().splitlines()[-1:] if r.returncode == 0 else []
    if not last or len(last[0].split()) != 3:
        print('benchmark program failed: ' + r.stdout + r.stderr); sys.exit(1)
    folder, memory, floor = map(float, last[0].split())
    add('vennkit extract_all', folder); add('vennkit into memory', memory)
    add('bare file creation', floor); add('vennkit beyond the floor', folder - floor)
    d = tmp + '/unzip'
    shutil.rmtree(d, ignore_errors=True); os.makedirs(d)
    s = time.perf_counter()
    subprocess.run(['unzip', '-o', '-q', z, '-d', d], check=True)
    add('unzip -o -q', time.perf_counter() - s)
    if subprocess.run(['diff', '-r', tmp + '/ours', d], stdout=subprocess.DEVNULL).returncode:
        print('extracted trees differ'); status = 1
u = times['unzip -o -q']
for k, v in times.items():
    line = '%-26s min %.4f s  median %.4f s  %8.1f files/s' % (k + ':', min(v), statistics.median(v),
                                                             files / statistics.median(v))
    if k != 'unzip -o -q':
        line += '  (ratio to unzip: min %.2f, median %.2f)' % (min(v) / min(u),
                                                               statistics.median(v) / statistics.median(u))
    print(line)
sys.exit(status)
PY
