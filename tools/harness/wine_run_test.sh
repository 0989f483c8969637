#!/usr/bin/env bash
# Checks tools/wine-run.sh with a program that waits (wine_run_hold):
#   - run to its end, it shows the program's output and passes its exit status through;
#   - stopped from outside (a caller's timeout sends TERM) while the program waits, it ends the
#     program (no process of that run is left a few seconds later) and shows what the program
#     had printed so far.
#   wine_run_test.sh SOURCE_DIR HOLD_EXE
set -u
src=${1:?source folder}
exe=${2:?wine_run_hold program}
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

# Stopped after 5 s, as ftp_test.sh stops its program (timeout sends TERM to the script).
start=$SECONDS
out=$(timeout 5 "$run" "$exe" 120 0 "$mark-c" 2>&1)
rc=$?
took=$((SECONDS - start))
[ $rc -eq 124 ] || bad "the stopped run gave $rc, not timeout's 124"
[ $took -le 30 ] || bad "the stopped run took $took s to end"
case $out in
  *"wine_run_hold: waiting 120 s"*) ;;
  *) bad "what the stopped program had printed is not shown: $out" ;;
esac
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
