#!/usr/bin/env bash
# Checks what vennkit_zip_test left behind with Linux tools: the archive it wrote passes
# unzip -t, zipinfo -v shows deflate at maximum, the DOS times and the folder attributes it
# set; the archive with a failed copy holds no cut member; and the tree it carried
# native -> zip -> memory -> native equals the source (diff).
# Usage: zip_written_check.sh OUTDIR FIXTURES
set -u
out=${1:?}; fix=${2:?}
z=$out/written.zip
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$z" ] || fail "$z is missing"
unzip -t "$z" || fail "unzip -t"
v=$(zipinfo -v "$z") || fail "zipinfo -v"
names=$(zipinfo -1 "$z")
[ "$names" = $'DIR/\nNOW/\nDIR/FILE.TXT\nUNWRITTEN.TXT\nEMPTY.TXT' ] || fail "members: $names"
# One block per member, in archive order.
block() { awk -v n="$1" '/^Central directory entry #/{k++} k==n' <<<"$v"; }
file=$(block 3); dir=$(block 1)
grep -q 'compression method:.*deflated' <<<"$file" || fail "FILE.TXT not deflated"
grep -q 'compression sub-type (deflation):.*maximum' <<<"$file" || fail "FILE.TXT not at maximum"
grep -q 'file last modified on (DOS date/time):.*2021 Feb 3 04:05:06' <<<"$file" || fail "FILE.TXT time"
grep -q 'MS-DOS file attributes (21 hex): *rdo arc' <<<"$file" || fail "FILE.TXT attributes"
grep -q 'file last modified on (DOS date/time):.*2021 Feb 3 04:05:06' <<<"$dir" || fail "DIR/ time"
grep -q 'MS-DOS file attributes (10 hex): *dir' <<<"$dir" || fail "DIR/ attributes"
grep -q 'compression method:.*none (stored)' <<<"$dir" || fail "DIR/ not stored"
# A copy that failed part-way left no member behind: the archive tests clean and holds only
# the member copied whole.
[ -f "$out/cut.zip" ] || fail "$out/cut.zip is missing"
unzip -t "$out/cut.zip" || fail "unzip -t cut.zip"
[ "$(zipinfo -1 "$out/cut.zip")" = "A.DSK" ] || fail "cut.zip members: $(zipinfo -1 "$out/cut.zip")"
diff -r "$fix/tree" "$out/roundtrip" || fail "round trip differs"
for f in $(cd "$fix/tree" && find . -type f); do cmp "$fix/tree/$f" "$out/roundtrip/$f" || fail "cmp $f"; done
echo "written archive and round trip: OK"
