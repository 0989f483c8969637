#!/usr/bin/env bash
# Configures and builds one target in build/<target>: x86_64, i686, native or fuzz.
# Usage: tools/build.sh TARGET [extra cmake -D options...]; TARGET is x86_64, i686, native or
# fuzz (the native clang build of the libFuzzer targets in tools/fuzz).
# TARNBOX_BUILD names another folder for the build folders (<it>/<target>), as in test-all.sh and
# run.sh; TARNBOX_JOBS limits the parallel compile jobs; TARNBOX_TARGETS names the targets to
# build (default: all).  A folder configured before is not configured again unless options are
# given: the build itself configures again when a CMake file changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: tools/build.sh x86_64|i686|native|fuzz [cmake options...]}
shift
dir=${TARNBOX_BUILD:-$root/build}/$target
case $target in
  x86_64) opts=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$target-w64-mingw32.cmake") ;;
  # No 32-bit program runs here: the i686 build compiles the programs and libraries only.
  i686) opts=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$target-w64-mingw32.cmake"
              -DTARNBOX_BUILD_TESTS=OFF) ;;
  native) opts=(-DTARNBOX_NATIVE=ON) ;;
  fuzz) opts=(-DTARNBOX_NATIVE=ON -DTARNBOX_FUZZ=ON -DTARNBOX_BUILD_TESTS=OFF
              -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown target $target" >&2; exit 2 ;;
esac
# Two builds of one folder at once (the run and the test command started together) would
# configure and write the same files: the second waits for the first, then finds little to do.
mkdir -p "$dir"
exec 9<"$dir"
if ! flock -n 9; then
  echo "[build] another build of $dir is running: waiting for it to end" >&2
  flock 9
fi
if [ $# -gt 0 ] || [ ! -f "$dir/CMakeCache.txt" ] || [ ! -f "$dir/Makefile" ]; then
  cmake -S "$root" -B "$dir" "${opts[@]}" "$@" >/dev/null
fi
targets=()
for t in ${TARNBOX_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" "${targets[@]}" -j"${TARNBOX_JOBS:-$(nproc)}" -- --no-print-directory -s
echo "[build] $target built in $dir"
