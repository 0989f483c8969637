#!/usr/bin/env bash
# Runs vennkit's FTP test program against test-only FTP servers on 127.0.0.1 (pyftpdlib):
#   ftp_test.sh run TEST_EXE SOURCE_DIR        all FTP cases
#   ftp_test.sh disabled TEST_EXE SOURCE_DIR   with wininet disabled: every FTP open fails
# One server serves the main folder to a user whose password is made fresh each run (and to
# anonymous users); two more end their own process part-way through a transfer (one for a
# download, one for an upload); two break off the first upload and then serve on: one drops
# the connection (a disc image's write-back; it renames only onto free names), one answers
# that its disc is full (a copy).  One more lets no user rename at all (deleting is allowed);
# the last renames only onto free names and drops the connection at the step of a replacement
# that the test names in steps.fault.
# Each lives at most a bounded time and is stopped at the end.
# Afterwards the password must appear neither in the test's output nor in any server log.
set -u
mode=${1:?run|disabled}
exe=${2:?test program}
src=${3:?source folder}
work=$(mktemp -d "${TMPDIR:-/tmp}/vkftp.XXXXXX")
chmod 700 "$work"
pids=()
finish() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

if [ "$mode" = disabled ]; then
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d};wininet=d"
  export TARNBOX_FTP_DISABLED=1
  "$src/tools/wine-run.sh" "$exe" --gtest_filter='FtpDisabled.*'
  rc=$?
  # Nothing may link against WinINet: it is loaded by name on first use.
  for f in "$exe" "$(dirname "$exe")/../frontend/tarnbox.exe"; do
    [ -f "$f" ] || continue
    if x86_64-w64-mingw32-objdump -p "$f" | grep -qi 'DLL Name: wininet'; then
      echo "ftp_test: $f imports wininet.dll" >&2
      rc=1
    fi
  done
  exit $rc
fi

mkdir -p "$work/root/SUB/DEEP" "$work/root/CRAFTED" "$work/anon" "$work/dying_root" \
  "$work/cut_root" "$work/full_root" "$work/norename_root" "$work/steps_root"
printf 'known file\n' > "$work/root/KNOWN.TXT"
printf 'line one\r\nline two\n' > "$work/root/LINES.TXT"
printf 'deep' > "$work/root/SUB/DEEP/D.TXT"
printf 'ok!\n' > "$work/root/CRAFTED/OK.TXT"
printf 'anonymous\n' > "$work/anon/ANON.TXT"
/usr/bin/python3 -c "
import random, sys
r = random.Random(99)
sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range(3 * 1024 * 1024 + 77)))" \
  > "$work/root/BIG.BIN"
cp "$work/root/BIG.BIN" "$work/dying_root/BIG.BIN"
printf 'server copy stays' > "$work/dying_root/EXIST.BIN"
head -c 50000 "$work/root/BIG.BIN" > "$work/full_root/EXIST.BIN"

server=$src/tools/ftpserver/vk_ftp_server.py
start() {  # name root [options]
  local name=$1 root=$2
  shift 2
  timeout 150 /usr/bin/python3 "$server" "$root" "$work/anon" "$work/$name.info" \
    "$work/$name.log" --life 140 "$@" &
  pids+=($!)
}
start main "$work/root"
start down "$work/dying_root" --die-after 1000000
start up "$work/dying_root" --die-after 600000
start cut "$work/cut_root" --drop-after 65536 --faults 1 --rename-keeps-existing
start full "$work/full_root" --quota 118784 --faults 1
start norename "$work/norename_root" --no-rename
start steps "$work/steps_root" --rename-keeps-existing --fault-file "$work/steps.fault"
for n in main down up cut full norename steps; do
  for _ in $(seq 100); do [ -s "$work/$n.info" ] && break; sleep 0.1; done
  [ -s "$work/$n.info" ] || { echo "ftp_test: the $n server did not start" >&2; exit 1; }
done
password=$(sed -n 2p "$work/main.info")

export TARNBOX_FTP_DIR=$work
out=$work/test.out
# Bounded below ctest's own limit, so a program that hangs still shows what it had printed.
timeout 240 "$src/tools/wine-run.sh" "$exe" --gtest_filter='-FtpDisabled.*' > "$out" 2>&1
rc=$?
[ $rc -eq 124 ] && echo "ftp_test: the test program did not end within 240 s; its output so far:" >&2
cat "$out"
if grep -qF "$password" "$out" "$work"/*.log; then
  echo "ftp_test: the password appears in the test output or a server log" >&2
  rc=1
fi
exit $rc
