#!/usr/bin/env bash
# Sets up the machine, builds the x86_64 programs and starts tarnbox.exe under wine64 on the
# user's display.  Arguments are passed on to tarnbox.  TARNBOX_BUILD names the folder of the
# build folders (default build), as in build.sh.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ -z "${DISPLAY:-}" ]; then
  echo "tarnbox is a Windows GUI program and needs a display: set DISPLAY (for example run it" >&2
  echo "inside an X session, or under xvfb-run to try it headless)." >&2
  exit 1
fi
bash tools/setup.sh || exit 1
bash tools/build.sh x86_64 || exit 1
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
exec /usr/lib/wine/wine64 "${TARNBOX_BUILD:-$root/build}/x86_64/frontend/tarnbox.exe" "$@"
