# Sourced by tools/test-all.sh (and by its test, tools/test-log-test.sh): what the log of a ctest
# run (Testing/Temporary/LastTest.log) holds besides the results.

# Lists what was done twice for a case to pass, each under a heading, nothing when there was
# none: the programs Wine failed to start, which tools/wine-run.sh or the e2e helpers'
# create_process started a second time (the latter after the ctest entry that started it), and the
# lines the e2e typing helpers (tools/companion-e2e/e2e.cpp) typed again because the screen did
# not show them as typed, each after the ctest entry that typed it.
test_log_retries() { # LastTest.log
  local restarts retyped
  [ -f "$1" ] || return 0
  restarts=$(tr -d '\r' <"$1" | awk '
    /^[0-9]+\/[0-9]+ Testing: / { entry = $3 }
    /^wine-run: started again: / { sub(/^wine-run: started again: /, ""); print }
    /^\[e2e\] started again: / { sub(/^\[e2e\] started again: /, ""); print entry ": " $0 }')
  if [ -n "$restarts" ]; then
    echo "[test] programs started a second time (Wine ended or failed the first start at once):"
    echo "$restarts" | sed 's/^/  /'
  fi
  retyped=$(tr -d '\r' <"$1" | awk '
    /^[0-9]+\/[0-9]+ Testing: / { entry = $3 }
    /^\[e2e\] typed again: / { sub(/^\[e2e\] typed again: /, ""); print entry ": " $0 }')
  if [ -n "$retyped" ]; then
    echo "[test] lines typed again (the screen did not show them as typed; a key lost or doubled):"
    echo "$retyped" | sed 's/^/  /'
  fi
}
