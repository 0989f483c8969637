#!/usr/bin/env bash
# The run command: sets up the machine, builds the x86_64 programs and starts one of them under
# wine64 on the user's display, from the run folder of tools/run-folder.sh (build/x86_64/run),
# where tarnbox.exe finds the programs the build made at its emulator slots' default paths.
#
#   bash tools/run.sh [ARGUMENTS...]              tarnbox.exe (-dunmere opens Dunmere alone)
#   bash tools/run.sh orvane [DISC.DSK] [TEXT]    the Windows emulator on its own: the disc in
#                                                 drive A, TEXT typed at Ready (RUN"GAME); a zip
#                                                 archive is refused (its menu opens those)
#   bash tools/run.sh solvind32 [DISC.DSK]        the SDL emulator (full screen; F10 ends it)
#   bash tools/run.sh vexmoor95 [DISC.DSK]        the companion emulator (F5 chooses the CPC)
#   bash tools/run.sh lutebox95 [FILE.YM]         the YM player
#
# Every argument that names an existing file or folder is passed on in its Windows form.  When
# nothing changed since the last start, the set-up and the build skip themselves.
# TARNBOX_BUILD names the folder of the build folders (default build), as in build.sh.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/run-folder.sh"
if [ -z "${DISPLAY:-}" ]; then
  echo "tarnbox is a Windows GUI program and needs a display: set DISPLAY (for example run it" >&2
  echo "inside an X session, or under xvfb-run to try it headless)." >&2
  exit 1
fi
program=tarnbox
case "${1:-}" in
  orvane | solvind32 | vexmoor95 | lutebox95) program=$1; shift ;;
esac
# Arguments the program cannot take are refused before the set-up and the build.
if [ $program = orvane ]; then
  run_folder_orvane_refuses "$@" && exit 1
fi
(cd "$root" && bash tools/setup.sh) || exit 1
build=${TARNBOX_BUILD:-$root/build}/x86_64
if ! run_folder_built "$root" "$build" "${TARNBOX_DEPS:-/var/cache/tarnbox-deps}/setup.stamp"; then
  run_folder_build "$root" "$build" || exit 1
fi
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
folder=$(run_folder "$build")
run_folder_lay_out "$build" "$folder" || { echo "[run] could not lay out $folder" >&2; exit 1; }
wine=/usr/lib/wine/wine64
run_folder_windows_args "$@" || exit 1
if [ $program = orvane ]; then
  run_folder_orvane_disc "$@" || { echo "[run] could not put the disc in orvane.exe's drive A" >&2; exit 1; }
fi
set -- ${RUN_ARGS[@]+"${RUN_ARGS[@]}"}
case $program in
  # The emulators read their settings files from the folder they start in.
  orvane) cd "$folder/orvane" && exec "$wine" "$folder/orvane/orvane.exe" "$@" ;;
  solvind32) cd "$folder/solvind" && exec "$wine" "$folder/solvind/solvind32.exe" "$@" ;;
  vexmoor95) cd "$folder/vexmoor" && exec "$wine" "$folder/vexmoor/vexmoor95.exe" "$@" ;;
  lutebox95) exec "$wine" "$build/companion/lutebox95/lutebox95.exe" "$@" ;;
esac
exec "$wine" "$folder/tarnbox.exe" "$@"
