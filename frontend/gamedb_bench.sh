#!/usr/bin/env bash
# Game database benchmark beside its peers, in alternated rounds of one run (ROUNDS, default 5):
# gamedb_bench under Wine (timed inside the program, the best of three passes per run so that
# the first pass's warming up of the process is left out: open and walk of the 10,000-record
# table, then the sort by title), dbfread opening and walking the same table
# (every field of every listed record), and Python's sort of the same two keys per record.
# Prints the minimum and median of each and the ratios.
# Usage: gamedb_bench.sh GAMEDB_BENCH_EXE
set -u
exe=${1:?}
here=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
/usr/bin/python3 - "$exe" "$here" "$tmp" "${ROUNDS:-5}" <<'PY'
import re, statistics, subprocess, sys, time
exe, here, tmp, rounds = sys.argv[1], sys.argv[2], sys.argv[3], max(3, int(sys.argv[4]))
try:
    import dbfread
except ImportError:
    print('python3-dbfread is not installed (tools/setup.sh)'); sys.exit(1)
table = tmp + '/tarnbox.dbf'
times = {}
def add(k, t): times.setdefault(k, []).append(t)
def natural(s):
    return [int(p) if p.isdigit() else p for p in re.split(r'(\d+)', s.lower())]
for _ in range(rounds):
    r = subprocess.run(['bash', here + '/tools/wine-run.sh', exe, '3', 'Z:' + table],
                       capture_output=True, text=True)
    m = re.search(r'open and list .* min ([\d.]+) ms.*\n.*sort .* min ([\d.]+) ms', r.stdout)
    if r.returncode != 0 or not m:
        print('gamedb_bench failed: ' + r.stdout + r.stderr); sys.exit(1)
    add('tarnbox open and walk', float(m.group(1)) / 1000)
    add('tarnbox sort by title', float(m.group(2)) / 1000)
    s = time.perf_counter()
    records = [dict(rec) for rec in dbfread.DBF(table, encoding='cp437')]
    add('dbfread open and walk', time.perf_counter() - s)
    keys = [(natural(rec['TITLE']), natural(rec['COMPANY'])) for rec in records]
    s = time.perf_counter()
    sorted(keys)
    add('Python sort of the keys', time.perf_counter() - s)
for k, v in times.items():
    print('%-26s min %8.2f ms  median %8.2f ms' % (k + ':', min(v) * 1000, statistics.median(v) * 1000))
def ratio(a, b):
    return 'min %.2f, median %.2f' % (min(times[a]) / min(times[b]),
                                      statistics.median(times[a]) / statistics.median(times[b]))
print('open and walk, dbfread / tarnbox: ' + ratio('dbfread open and walk', 'tarnbox open and walk'))
print('sort, tarnbox / Python: ' + ratio('tarnbox sort by title', 'Python sort of the keys'))
PY
