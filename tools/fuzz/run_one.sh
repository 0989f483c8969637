#!/usr/bin/env bash
# Runs one fuzz target as its ctest entry does: a fresh corpus folder (the fuzzer adds what it
# finds new there) over its seed corpus, findings written with the given prefix, then the fuzzer's
# own verdict.  Usage: run_one.sh PROGRAM SEEDS CORPUS FINDINGS_PREFIX [libFuzzer options...]
set -u
program=$1 seeds=$2 corpus=$3 findings=$4
shift 4
rm -rf "$corpus"
mkdir -p "$corpus" "$(dirname "$findings")"
exec "$program" -artifact_prefix="$findings" -print_final_stats=1 "$@" "$corpus" "$seeds"
