#!/usr/bin/env bash
# Sets up the machine, builds every target and runs every test: the native build of the
# platform-free modules (with its long tests, such as the Z80 exerciser), then the x86_64
# build under wine64 (its quick tests; long ones run with -L long).  The i686 target is built
# but cannot run here.  Ends with ctest's summary line of the x86_64 run.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/setup.sh || exit 1
start=$(date +%s)
bash tools/build.sh x86_64 || exit 1
bash tools/build.sh i686 || exit 1
bash tools/build.sh native || exit 1
status=0
echo "[test] native build"
ctest --test-dir build/native --output-on-failure -j"$(nproc)" -LE zexdoc || status=1
# The Z80 exerciser prints its whole transcript.
ctest --test-dir build/native -V -L zexdoc || status=1
echo "[test] builds and native tests took $(( $(date +%s) - start )) s; x86_64 build under wine64:"
bash tools/test.sh build/x86_64 -LE long || status=1
exit $status
