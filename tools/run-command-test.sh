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
#       rest stays the text orvane.exe types; a .dsk name that is no file stays text too; of
#       the arguments, only a zip archive is refused;
#   orvane-zip ROOT BUILD  `run.sh orvane GAME.ZIP`: refused with a message on stderr and a
#       non-zero status, before anything starts: no run folder laid out, no drive A setting
#       written (the registry tool a stand-in), the zip's bytes as they were.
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
    # The arguments refused: a zip archive that exists, in any case; nothing else.
    : >"$work/GAME.ZIP"
    : >"$work/game.Zip"
    : >"$work/GAME.SNA"
    for c in 'refused GAME.ZIP' 'refused CAT game.Zip' 'taken GAME.DSK RUN"GAME' 'taken GAME.SNA' \
             'taken missing.zip' 'taken RUN"GAME.ZIP'; do
      read -r want args <<<"$c"
      # shellcheck disable=SC2086
      if run_folder_orvane_refuses $args 2>"$work/err"; then got=refused; else got=taken; fi
      [ $got = "$want" ] || fail "run.sh orvane $args: $got, not $want: $(cat "$work/err")"
      [ $got = refused ] || [ ! -s "$work/err" ] || fail "run.sh orvane $args said: $(cat "$work/err")"
    done
    echo "run.sh orvane puts $disc in drive A and types the rest" ;;

  orvane-zip)
    root=$2 build=$3
    work=$(mktemp -d "${TMPDIR:-/tmp}/run-orvane-zip.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/cwd"
    python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w").writestr("GAME.DSK", "EXTENDED CPC DSK File\r\n")' \
      "$work/cwd/GAME.ZIP" || fail "no zip fixture"
    cp "$work/cwd/GAME.ZIP" "$work/before.zip"
    printf '#!/usr/bin/env bash\nprintf "%%s\\n" "$@" >>"%s/reg.log"\n' "$work" >"$work/reg"
    chmod +x "$work/reg"
    cd "$work/cwd" || exit 1
    # Were it started, orvane.exe would run until stopped: the limit ends it.
    RUN_REG=$work/reg TARNBOX_BUILD=$(dirname "$build") TARNBOX_RUN_FOLDER=$work/run \
      timeout 60 bash "$root/tools/run.sh" orvane GAME.ZIP >"$work/out" 2>"$work/err"
    rc=$?
    expected="[run] GAME.ZIP is a zip archive: the run command's drive A takes a .dsk disc image; nothing was started.
[run] Give the .dsk, or open the zip in orvane.exe with File > Disk Drive A > Insert Disk..., which unpacks it."
    [ $rc -ne 0 ] && [ $rc -ne 124 ] || fail "run.sh orvane GAME.ZIP ended with status $rc"
    [ "$(cat "$work/err")" = "$expected" ] ||
      fail "run.sh orvane GAME.ZIP said:"$'\n'"$(cat "$work/err")"$'\n'"expected:"$'\n'"$expected"
    [ ! -s "$work/out" ] || fail "run.sh orvane GAME.ZIP printed: $(cat "$work/out")"
    [ ! -e "$work/run" ] || fail "run.sh orvane GAME.ZIP laid out its run folder: $(ls -R "$work/run")"
    [ ! -e "$work/reg.log" ] || fail "run.sh orvane GAME.ZIP wrote a setting: $(cat "$work/reg.log")"
    cmp "$work/before.zip" "$work/cwd/GAME.ZIP" || fail "GAME.ZIP changed"
    echo "run.sh orvane refuses GAME.ZIP, starting nothing: $(head -n 1 "$work/err")" ;;

  *) echo "usage: $0 untouched|untouched-catches|lay-out|unix-path|orvane-disc|orvane-zip ..." >&2; exit 2 ;;
esac
