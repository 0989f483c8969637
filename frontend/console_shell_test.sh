#!/usr/bin/env bash
# Runs the console shell test with the test FTP server (tools/ftpserver, pyftpdlib on
# 127.0.0.1) serving the fixtures' ftp folder to anonymous users; its port reaches the test in
# CONSOLE_FTP_PORT.  Without python's pyftpdlib the FTP case skips.  The server lives at most
# 60 s and is stopped at the end.
#   console_shell_test.sh TEST_EXE SOURCE_DIR FIXTURES_DIR
set -u
exe=${1:?test program}
src=${2:?source folder}
fixtures=${3:?fixtures folder}
work=$(mktemp -d "${TMPDIR:-/tmp}/tbconsole.XXXXXX")
chmod 700 "$work"
pid=
finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
if /usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null; then
  mkdir -p "$work/private"
  timeout 70 /usr/bin/python3 "$src/tools/ftpserver/vk_ftp_server.py" "$work/private" "$fixtures/ftp" \
    "$work/server.info" "$work/server.log" --life 60 &
  pid=$!
  for _ in $(seq 100); do [ -s "$work/server.info" ] && break; sleep 0.1; done
  [ -s "$work/server.info" ] && export CONSOLE_FTP_PORT=$(sed -n 1p "$work/server.info")
fi
"$src/tools/wine-run.sh" "$exe"
