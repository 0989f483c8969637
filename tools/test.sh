#!/usr/bin/env bash
# Runs ctest in one build folder inside a fresh Wine environment (own prefix, one persistent
# wineserver, a headless display).  Usage: tools/test.sh BUILD_DIR [ctest arguments...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
dir=${1:?usage: tools/test.sh BUILD_DIR [ctest arguments...]}
shift
. "$here/wine-env.sh"
wine_env_begin headless || exit 1
trap wine_env_end EXIT
ctest --test-dir "$dir" --output-on-failure -j"${TARNBOX_JOBS:-$(nproc)}" "$@"
