#!/usr/bin/env bash
# Runs the Solvind32 benchmark natively and under wine64 one after the other in one run, and
# prints their figures side by side.
# Usage: side_by_side.sh NATIVE_BENCH WINDOWS_BENCH_EXE [frames]
set -euo pipefail
native=${1:?usage: side_by_side.sh NATIVE_BENCH WINDOWS_BENCH_EXE [frames]}
windows=${2:?usage: side_by_side.sh NATIVE_BENCH WINDOWS_BENCH_EXE [frames]}
frames=${3:-2000}
here=$(cd "$(dirname "$0")" && pwd)
roms=${TARNBOX_TESTDATA:-$(cd "$here/../.." && pwd)/../shared/testdata}/roms
echo "== native: $native"
"$native" "$roms" "$frames" | sed 's/^/native   /'
echo "== wine64: $windows"
bash "$here/../wine-run.sh" "$windows" "$roms" "$frames" | tr -d '\r' | sed 's/^/wine64   /'
