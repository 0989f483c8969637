#!/usr/bin/env bash
# Sets up the machine, builds the x86_64 programs and starts one of them under wine64 on the
# user's display: tarnbox.exe (the default; the arguments are passed on to it), or vexmoor95 or
# lutebox95 when the first argument names it (the other arguments are passed on to that program).
# vexmoor95 reads VEXMOOR.INI in its own folder: it is copied into build/x86_64/run/vexmoor95 and
# started there, and that folder's VEXMOOR.INI is written on its first start:
# its ROM path is the folder the build took the ROM images from (TARNBOX_ROMS, else roms/ of the
# shared test data), with the CPC 464, 664 and 6128 as its three system ROMs (F5 chooses).
# TARNBOX_BUILD names the folder of the build folders (default build), as in build.sh.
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
build=${TARNBOX_BUILD:-$root/build}/x86_64
wine=/usr/lib/wine/wine64
case "${1:-}" in
  vexmoor95)
    shift
    folder=$build/run/vexmoor95
    mkdir -p "$folder"
    if [ ! -f "$folder/VEXMOOR.INI" ]; then
      roms=$(sed -n 's/^TARNBOX_ROMS:PATH=//p' "$build/CMakeCache.txt")
      testdata=$(sed -n 's/^TARNBOX_TESTDATA:PATH=//p' "$build/CMakeCache.txt")
      [ -n "$roms" ] || roms=$testdata/roms
      # Wine's drive Z: is the Unix root; ROM_PATH is joined to the ROM names as it stands.
      printf 'ROM_PATH=Z:%s\\\r\nROM_TYPE=2\r\nROM_TYPE0=cpc464.rom\r\nROM_TYPE1=cpc664.rom\r\nROM_TYPE2=cpc6128.rom\r\nROM_AMSDOS=amsdos.rom\r\n' \
        "$(echo "$roms" | tr / '\\')" >"$folder/VEXMOOR.INI"
    fi
    cp "$build/companion/vexmoor95/vexmoor95.exe" "$folder/" || exit 1
    cd "$folder" && exec "$wine" "$folder/vexmoor95.exe" "$@" ;;
  lutebox95)
    shift
    exec "$wine" "$build/companion/lutebox95/lutebox95.exe" "$@" ;;
esac
exec "$wine" "$build/frontend/tarnbox.exe" "$@"
