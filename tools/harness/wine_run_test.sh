#!/usr/bin/env bash
# Checks tools/wine-run.sh with a program that waits (wine_run_hold):
#   - run to its end, it shows the program's output and passes its exit status through;
#   - stopped from outside (a caller's timeout sends TERM) while the program waits, it ends the
#     program (no process of that run is left a few seconds later) and shows what the program
#     had printed so far;
#   - past its own limit (TARNBOX_TEST_TIMEOUT) it stops the program, shows its output and fails;
#   - every ctest entry of the build with a TIMEOUT that runs a program through it has that
#     limit, below the TIMEOUT, so ctest never kills a program whose output would then be lost;
#     an entry that runs it more than once (a program after another on its command line, or the
#     number of runs named in its TARNBOX_WINE_RUNS property) has limits that add up to less.
#   wine_run_test.sh SOURCE_DIR HOLD_EXE BUILD_DIR
set -u
src=${1:?source folder}
exe=${2:?wine_run_hold program}
build=${3:?build folder}
run=$src/tools/wine-run.sh
fail=0
bad() { echo "wine_run_test: $*" >&2; fail=1; }
mark=wrt-$$-$RANDOM

out=$("$run" "$exe" 0 3 "$mark-a" 2>&1)
rc=$?
[ $rc -eq 3 ] || bad "a program's exit status 3 came back as $rc"
case $out in
  *"wine_run_hold: waiting 0 s"*"wine_run_hold: done"*) ;;
  *) bad "the output of a program run to its end is not shown: $out" ;;
esac
out=$("$run" "$exe" 0 0 "$mark-b" 2>&1)
[ $? -eq 0 ] || bad "a program that succeeded did not give 0"
case $out in *"wine-run:"*) bad "a program that succeeded got a wine-run line: $out" ;; esac

# A program that waits 120 s, stopped: it must end within 30 s with timeout's status 124, having
# shown what it printed (PATTERN, matched as by case).
#   check_stop WHAT PATTERN COMMAND...
check_stop() {
  local what=$1 pattern=$2 start=$SECONDS out rc took
  shift 2
  out=$("$@" 2>&1)
  rc=$?
  took=$((SECONDS - start))
  [ $rc -eq 124 ] || bad "$what gave $rc, not 124"
  [ $took -le 30 ] || bad "$what took $took s to end"
  case $out in
    $pattern) ;;
    *) bad "$what did not show what the program printed: $out" ;;
  esac
}
# Stopped after 5 s from outside, as ftp_test.sh stops its program (timeout sends TERM to the
# script), and by wine-run's own limit of 3 s.
check_stop "the run stopped from outside" "*wine_run_hold: waiting 120 s*" \
  timeout 5 "$run" "$exe" 120 0 "$mark-c"
check_stop "a program past wine-run's own limit" "*wine_run_hold: waiting 120 s*wine-run: timed out after 3 s*" \
  env TARNBOX_TEST_TIMEOUT=3 "$run" "$exe" 120 0 "$mark-d"

# The entries' limits, as ctest was given them.
limits=$(python3 - "$build" <<'PY'
import glob, re, sys
for f in glob.glob(sys.argv[1] + '/**/CTestTestfile.cmake', recursive=True):
    text = open(f).read()
    for m in re.finditer(r'add_test\(\[=\[(.*?)\]=\] (.*)\)\nset_tests_properties\(.*? PROPERTIES (.*)\)', text):
        name, command, props = m.groups()
        limit = re.search(r' TIMEOUT "(\d+)"', props)
        if 'wine-run.sh' not in command or not limit:
            continue
        inner = re.search(r'TARNBOX_TEST_TIMEOUT=set:(\d+)', props)
        if not inner:
            print(f'{name}: TIMEOUT {limit.group(1)} but no limit of wine-run.sh\'s own')
            continue
        # The runs in a row: the programs named after wine-run.sh, or the number declared.
        args = re.findall(r'"((?:[^"\\]|\\.)*)"', command)
        at = next(i for i, a in enumerate(args) if a.endswith('wine-run.sh'))
        runs = sum(a.lower().endswith('.exe') for a in args[at + 1:])
        declared = re.search(r' TARNBOX_WINE_RUNS "(\d+)"', props)
        runs = max(runs, int(declared.group(1)) if declared else 1)
        if runs * int(inner.group(1)) + 10 > int(limit.group(1)):
            print(f'{name}: wine-run.sh stops each of its {runs} run(s) at {inner.group(1)} s, '
                  f'{runs * int(inner.group(1))} s in a row, too close to TIMEOUT {limit.group(1)}')
PY
)
[ $? -eq 0 ] || bad "the entries' limits could not be read from $build"
[ -z "$limits" ] || bad "entries ctest would kill before wine-run.sh stops their program: $limits"
grep -rqs --include=CTestTestfile.cmake 'TARNBOX_TEST_TIMEOUT=set:' "$build" ||
  bad "no entry under $build has a limit of wine-run.sh's own"

left=
for _ in $(seq 50); do
  left=$(pgrep -f -- "$mark-c")
  [ -z "$left" ] && break
  sleep 0.2
done
if [ -n "$left" ]; then
  bad "the stopped program still runs: $(ps -o pid=,args= -p $(echo $left | tr ' ' ,))"
  # Ends only the processes of this run, found by its mark.
  kill -KILL $left 2>/dev/null
fi
[ $fail -eq 0 ] && echo "wine_run_test: all checks passed"
exit $fail
