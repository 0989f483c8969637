# Sourced by tools/run.sh and by the tests of the run command: where the run command's programs
# live and how that folder is laid out, and the Windows form of the arguments it passes on.
#
# The run folder (<build>/run, which no test writes into) holds tarnbox.exe with the programs the
# build made at the paths its emulator slots name by default: orvane\orvane.exe,
# solvind\solvind32.exe and vexmoor\vexmoor95.exe with a VEXMOOR.INI written on the first lay-out
# (its ROM path is the folder the build took the ROM images from, TARNBOX_ROMS, else roms/ of the
# shared test data; the CPC 464, 664 and 6128 are its three system ROMs).  lutebox95.exe runs
# where the build put it: it writes nothing beside itself.  CPCEMU and WinAPE are not ours: their
# slots keep their default paths until the user installs them.

# TARNBOX_RUN_FOLDER names another run folder (the tests use folders of their own).
run_folder() { # build folder
  printf '%s\n' "${TARNBOX_RUN_FOLDER:-$1/run}"
}

# The programs the run command starts, as the build makes them.
run_folder_programs() { # build folder
  printf '%s\n' "$1/frontend/tarnbox.exe" "$1/orvane/host/orvane.exe" "$1/solvind/solvind32.exe" \
    "$1/companion/vexmoor95/vexmoor95.exe" "$1/companion/lutebox95/lutebox95.exe"
}

# The record of the run command's last build: made when that build began, kept when it ended
# well.  The next start builds again only when a file of the sources, a ROM image of the folder
# the build took them from or the set-up's record is newer than it, or a program is missing: a
# build that finds nothing to do still takes seconds to find that out.
run_folder_built() { # source folder, build folder, set-up record
  local root=$1 build=$2 record=$3 built=$2/run-command.built p
  [ -f "$built" ] && [ -f "$build/CMakeCache.txt" ] || return 1
  while read -r p; do [ -f "$p" ] || return 1; done < <(run_folder_programs "$build")
  [ -f "$record" ] && ! [ "$record" -nt "$built" ] || return 1
  local roms
  roms=$(sed -n 's/^TARNBOX_ROMS:PATH=//p' "$build/CMakeCache.txt")
  [ -n "$roms" ] || roms=$(sed -n 's/^TARNBOX_TESTDATA:PATH=//p' "$build/CMakeCache.txt")/roms
  [ -d "$roms" ] || roms=
  [ -z "$(find "$root" ${roms:+"$roms"} \( -path "$root/.git" -o -path "$build" -o -path "$(dirname "$build")" \) \
           -prune -o -newer "$built" -print -quit 2>/dev/null)" ]
}

# Builds the programs (tools/build.sh) and records the build.
run_folder_build() { # source folder, build folder
  local built=$2/run-command.built
  mkdir -p "$2" && : >"$built.new" || return 1
  TARNBOX_TARGETS="tarnbox orvane solvind32 vexmoor95 lutebox95" bash "$1/tools/build.sh" x86_64 &&
    mv -f "$built.new" "$built"
}

# Copies a program over its older copy; through a new file, so a copy that is running keeps the
# bytes it was started from.
run_folder_copy() { # from to
  [ -f "$2" ] && ! [ "$1" -nt "$2" ] && return 0
  cp -p "$1" "$2.new" && mv -f "$2.new" "$2"
}

run_folder_lay_out() { # build folder, run folder
  local build=$1 folder=$2
  mkdir -p "$folder/orvane" "$folder/solvind" "$folder/vexmoor" || return 1
  run_folder_copy "$build/frontend/tarnbox.exe" "$folder/tarnbox.exe" &&
    run_folder_copy "$build/orvane/host/orvane.exe" "$folder/orvane/orvane.exe" &&
    run_folder_copy "$build/solvind/solvind32.exe" "$folder/solvind/solvind32.exe" &&
    run_folder_copy "$build/companion/vexmoor95/vexmoor95.exe" "$folder/vexmoor/vexmoor95.exe" || return 1
  local ini=$folder/vexmoor/VEXMOOR.INI
  [ -f "$ini" ] && return 0
  # The settings an earlier run command kept in its own vexmoor95 folder are the user's: kept.
  if [ -f "$build/run/vexmoor95/VEXMOOR.INI" ]; then
    cp -p "$build/run/vexmoor95/VEXMOOR.INI" "$ini"
    return
  fi
  local roms testdata
  roms=$(sed -n 's/^TARNBOX_ROMS:PATH=//p' "$build/CMakeCache.txt")
  testdata=$(sed -n 's/^TARNBOX_TESTDATA:PATH=//p' "$build/CMakeCache.txt")
  [ -n "$roms" ] || roms=$testdata/roms
  # Wine's drive Z: is the Unix root; ROM_PATH is joined to the ROM names as it stands.
  printf 'ROM_PATH=Z:%s\\\r\nROM_TYPE=2\r\nROM_TYPE0=cpc464.rom\r\nROM_TYPE1=cpc664.rom\r\nROM_TYPE2=cpc6128.rom\r\nROM_AMSDOS=amsdos.rom\r\n' \
    "$(printf '%s' "$roms" | tr / '\\')" >"$ini"
}

# Fills the array RUN_ARGS with the arguments, each one that names an existing file or folder
# turned into its Windows form (a Unix path's leading '/' would read as a switch).  One winepath
# call converts them all.
run_folder_windows_args() { # arguments...
  RUN_ARGS=("$@")
  local i paths=() at=()
  for i in "${!RUN_ARGS[@]}"; do
    if [ -e "${RUN_ARGS[$i]}" ]; then
      paths+=("$(realpath -s -- "${RUN_ARGS[$i]}")")  # absolute: none begins with '-'
      at+=("$i")
    fi
  done
  [ ${#paths[@]} -gt 0 ] || return 0
  local converted=()
  mapfile -t converted < <(/usr/lib/wine/wine64 winepath -w "${paths[@]}" 2>/dev/null)
  if [ ${#converted[@]} -ne ${#paths[@]} ]; then
    echo "[run] winepath could not give the Windows form of: ${paths[*]}" >&2
    return 1
  fi
  for i in "${!at[@]}"; do RUN_ARGS[${at[$i]}]=${converted[$i]}; done
}

# orvane.exe types the text of its command line at the firmware's Ready prompt (or loads a
# snapshot named there); a disc image named on the run command's line is put into drive A
# instead, as the frontend's driver for orvane.exe does: through the drive A setting that
# orvane.exe reads when it starts (HKCU\Software\Orvane, sDriveADiskImage).  The first
# argument that names an existing file ending in .dsk (any case) is taken out of RUN_ARGS
# (filled by run_folder_windows_args from the same arguments) and its Windows form written
# there with RUN_REG (the registry tool, wine64's reg by default); the rest is the text to type.
run_folder_orvane_disc() { # the arguments as given
  local i args=("$@")
  for i in "${!args[@]}"; do
    case ${args[$i],,} in
      *.dsk) [ -f "${args[$i]}" ] || continue ;;
      *) continue ;;
    esac
    ${RUN_REG:-/usr/lib/wine/wine64 reg} add 'HKCU\Software\Orvane' /v sDriveADiskImage /t REG_SZ \
      /d "${RUN_ARGS[$i]}" /f >/dev/null || return 1
    unset 'RUN_ARGS[i]'
    RUN_ARGS=(${RUN_ARGS[@]+"${RUN_ARGS[@]}"})
    return 0
  done
}

# Drive A of the run command takes a disc image, and orvane.exe would type any other file named
# on its line as text; a zip archive (an existing file ending in .zip, any case) would leave
# the drive holding whatever disc an earlier start put there.  The first one named is refused,
# saying why and where zips open; true when one was.
run_folder_orvane_refuses() { # the arguments as given
  local a
  for a in "$@"; do
    case ${a,,} in
      *.zip) [ -f "$a" ] || continue ;;
      *) continue ;;
    esac
    echo "[run] $a is a zip archive: the run command's drive A takes a .dsk disc image; nothing was started." >&2
    echo "[run] Give the .dsk, or open the zip in orvane.exe with File > Disk Drive A > Insert Disk..., which unpacks it." >&2
    return 0
  done
  return 1
}
