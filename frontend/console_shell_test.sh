#!/usr/bin/env bash
# Runs the console shell test with the test FTP server (tools/ftpserver, pyftpdlib on
# 127.0.0.1) serving the fixtures' ftp folder to anonymous users; its port reaches the test in
# CONSOLE_FTP_PORT.  Two more serve, to anonymous users who may write, a folder each holding
# DISC.DSK (a copy of the fixtures' user.dsk) and break off the first upload: "drop" drops the
# connection 65536 bytes in, "full" stores 65536 bytes and answers that its disc is full; a
# third, "norename", lets nobody rename (deleting is allowed); their folder (drop/, full/,
# norename/ and drop.info, full.info, norename.info for the ports) reaches the test in
# CONSOLE_FTP_FAULTS.  Without python's pyftpdlib the FTP cases skip.  The servers live at most
# 60 s and are stopped at the end.
#   console_shell_test.sh TEST_EXE SOURCE_DIR FIXTURES_DIR
set -u
exe=${1:?test program}
src=${2:?source folder}
fixtures=${3:?fixtures folder}
work=$(mktemp -d "${TMPDIR:-/tmp}/tbconsole.XXXXXX")
chmod 700 "$work"
pids=()
finish() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
if /usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null; then
  mkdir -p "$work/private" "$work/drop" "$work/full" "$work/norename"
  for n in drop full norename; do cp "$fixtures/user.dsk" "$work/$n/DISC.DSK"; done
  start() {  # name anonymous_root [options]
    local name=$1 anon=$2
    shift 2
    timeout 70 /usr/bin/python3 "$src/tools/ftpserver/vk_ftp_server.py" "$work/private" "$anon" \
      "$work/$name.info" "$work/$name.log" --life 60 "$@" &
    pids+=($!)
  }
  start server "$fixtures/ftp"
  start drop "$work/drop" --anon-write --drop-after 65536 --faults 1
  start full "$work/full" --anon-write --quota 65536 --faults 1
  start norename "$work/norename" --anon-write --no-rename
  for n in server drop full norename; do
    for _ in $(seq 100); do [ -s "$work/$n.info" ] && break; sleep 0.1; done
  done
  [ -s "$work/server.info" ] && export CONSOLE_FTP_PORT=$(sed -n 1p "$work/server.info")
  [ -s "$work/drop.info" ] && [ -s "$work/full.info" ] && [ -s "$work/norename.info" ] &&
    export CONSOLE_FTP_FAULTS=$work
fi
"$src/tools/wine-run.sh" "$exe"
