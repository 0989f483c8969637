#!/usr/bin/env bash
# Tests of the run command (tools/run.sh, tools/run-folder.sh), run by ctest:
#   untouched BUILD EMULATOR PROGRAM...  runs the test programs that write settings and stand-in
#       emulators beside themselves, then fails when the run command's folder holds a file
#       that they wrote; a missing folder is laid out first (as the run command lays it out),
#       so a program that writes there is caught on a fresh clone too;
#   untouched-catches BUILD  the check of untouched itself: a program that writes beside the
#       run folder's tarnbox.exe whenever that folder exists makes untouched fail, also where
#       no run folder was laid out before;
#   lay-out BUILD FOLDER  lays out a fresh run folder at FOLDER, as the run command does for its
#       own (the first-start road test of tools/tarnbox-drive drives it);
#   unix-path ROOT BUILD YM  starts lutebox95 through the run command with the Unix path of a
#       YM file (a leading '/' would read as a switch) and a switch to record what it plays:
#       passes when the recording fills with sound;
#   orvane-disc  the arguments of `run.sh orvane`: a disc image goes to orvane.exe's drive A
#       setting in its Windows form (the registry tool a stand-in that notes its arguments), the
#       rest stays the text orvane.exe types; a .dsk name that is no file stays text too.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/run-folder.sh"
fail() { echo "FAIL: $*"; exit 1; }

case ${1:-} in
  untouched)
    build=$2 emulator=$3
    shift 3
    folder=$(run_folder "$build")
    if [ ! -d "$folder" ]; then
      run_folder_lay_out "$build" "$folder" || fail "the run folder $folder could not be laid out"
    fi
    mark=$(mktemp "${TMPDIR:-/tmp}/run-untouched.XXXXXX")
    trap 'rm -f "$mark"' EXIT
    sleep 1  # file times in whole seconds: nothing written from here on is as old as the mark
    for program in "$@"; do
      echo "== $(basename "$program")"
      "$emulator" "$program" >/dev/null 2>&1
      rc=$?
      # 77: a case skipped; the folder is what this test judges.
      [ $rc -eq 0 ] || [ $rc -eq 77 ] || fail "$(basename "$program") failed (exit status $rc)"
    done
    [ -d "$folder" ] || fail "the run folder $folder is gone"
    written=$(find "$folder" -newer "$mark" -print)
    [ -z "$written" ] || fail "the test programs wrote into the run command's folder $folder:"$'\n'"$written"
    echo "the run command's folder $folder holds nothing that the test programs wrote" ;;

  untouched-catches)
    build=$2
    work=$(mktemp -d "${TMPDIR:-/tmp}/run-untouched-catches.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    # A program as Windows runs one: its write into a folder that does not exist fails quietly.
    printf '[ -d %q ] && printf x >%q\nexit 0\n' "$work/run" "$work/run/tarnbox.ini" >"$work/writer.sh"
    TARNBOX_RUN_FOLDER=$work/run bash "$0" untouched "$build" bash "$work/writer.sh" >"$work/out" 2>&1
    rc=$?
    cat "$work/out"
    [ $rc -ne 0 ] && grep -q 'wrote into the run command' "$work/out" ||
      fail "untouched passed although a program wrote into the run folder $work/run"
    echo "untouched caught the program that wrote into $work/run" ;;

  lay-out)
    rm -rf "$3"
    run_folder_lay_out "$2" "$3" || fail "the run folder $3 could not be laid out"
    ls -R "$3" ;;

  unix-path)
    root=$2 build=$3 ym=$4
    work=$(mktemp -d "${TMPDIR:-/tmp}/run-unix-path.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    # No blank in the path: Wine quotes an argument with a blank, and a quoted one reads as a file.
    mkdir -p "$work/tunes" "$work/cwd" "$work/home"
    cp "$ym" "$work/tunes/tune.ym" || fail "no YM fixture $ym"
    # One wave-out device (Wine's null one), and the run folder inside this test's folder.
    printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$work/home/.asoundrc"
    cd "$work/cwd" || exit 1
    HOME=$work/home TARNBOX_BUILD=$(dirname "$build") TARNBOX_RUN_FOLDER=$work/run \
      bash "$root/tools/run.sh" lutebox95 /w "$work/tunes/tune.ym" >"$work/run.log" 2>&1 &
    pid=$!
    # lutebox95 records into numbered WAV files in its current folder: more than a header means
    # it took the file argument and plays it.
    for _ in $(seq 1 60); do
      size=$(stat -c %s "$work/cwd/0001.WAV" 2>/dev/null || echo 0)
      [ "$size" -gt 4096 ] && break
      kill -0 $pid 2>/dev/null || break
      sleep 0.5
    done
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    size=$(stat -c %s "$work/cwd/0001.WAV" 2>/dev/null || echo 0)
    if [ "$size" -le 4096 ]; then
      cat "$work/run.log"
      fail "lutebox95 started through the run command with $work/tunes/tune.ym recorded nothing (0001.WAV: $size bytes)"
    fi
    echo "lutebox95 played $work/tunes/tune.ym through the run command ($size bytes recorded)" ;;

  orvane-disc)
    work=$(mktemp -d "${TMPDIR:-/tmp}/run-orvane-disc.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    : >"$work/GAME.DSK"
    printf '#!/usr/bin/env bash\nprintf "%%s\\n" "$@" >>"%s/reg.log"\n' "$work" >"$work/reg"
    chmod +x "$work/reg"
    export RUN_REG=$work/reg
    cd "$work" || exit 1
    set -- GAME.DSK 'RUN"GAME'
    run_folder_windows_args "$@" || fail "no Windows form of the arguments"
    disc=${RUN_ARGS[0]}
    run_folder_orvane_disc "$@" || fail "run_folder_orvane_disc failed"
    [ "${#RUN_ARGS[@]}" -eq 1 ] && [ "${RUN_ARGS[0]}" = 'RUN"GAME' ] ||
      fail "orvane.exe would be given: ${RUN_ARGS[*]}"
    expected=$(printf '%s\n' add 'HKCU\Software\Orvane' /v sDriveADiskImage /t REG_SZ /d "$disc" /f)
    [ "$(cat "$work/reg.log" 2>/dev/null)" = "$expected" ] ||
      fail "the drive A setting was not written as expected:"$'\n'"$(cat "$work/reg.log" 2>/dev/null)"
    case $disc in Z:\\*GAME.DSK) ;; *) fail "not a Windows path: $disc" ;; esac
    rm -f "$work/reg.log"
    set -- missing.dsk CAT
    run_folder_windows_args "$@" || fail "no Windows form of the arguments"
    run_folder_orvane_disc "$@" || fail "run_folder_orvane_disc failed"
    [ ! -e "$work/reg.log" ] && [ "${RUN_ARGS[*]}" = "missing.dsk CAT" ] ||
      fail "a missing disc changed the arguments or the setting: ${RUN_ARGS[*]}"
    echo "run.sh orvane puts $disc in drive A and types the rest" ;;

  *) echo "usage: $0 untouched|untouched-catches|lay-out|unix-path|orvane-disc ..." >&2; exit 2 ;;
esac
