#!/usr/bin/env bash
# Runs ctest in one build folder inside a fresh Wine environment (own prefix, one persistent
# wineserver, a headless display).  Usage: tools/test.sh BUILD_DIR [ctest arguments...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
dir=${1:?usage: tools/test.sh BUILD_DIR [ctest arguments...]}
shift
. "$here/wine-env.sh"
trap wine_env_end EXIT
wine_env_begin headless || { echo "[test] no Wine environment: no test was run" >&2; exit 1; }
ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"${TARNBOX_JOBS:-$(nproc)}" "$@"
