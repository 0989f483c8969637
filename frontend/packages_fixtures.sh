#!/usr/bin/env bash
# Packages of every kind for the package tests, made with tools no one here wrote: cpmtools for
# the disk images, zip and python's zipfile for the archives, python dbf for the databases.
#   packages_fixtures.sh make DIR    builds the packages in DIR (build time)
#   packages_fixtures.sh check DIR   checks what frontend_packages_test extracted, listed in
#                                    DIR/out/written.txt as "cpm IMAGE SOURCE-FOLDER" (fsck.cpm
#                                    clean, cpmls names, every file byte-identical) or
#                                    "same IMAGE SOURCE-FILE" (bytes unchanged)
set -euo pipefail
mode=${1:?make|check}
dir=${2:?folder}
. "$(cd "$(dirname "$0")" && pwd)/../tools/cpc-diskdefs.sh"
mkdir -p "$dir"
cd "$dir"

cpc_diskdefs

bytes() {  # size seed > file
  /usr/bin/python3 -c "import sys; sys.stdout.buffer.write(bytes((i * 7 + $2) % 251 for i in range($1)))"
}

diz() {  # title type > file_id.diz (the first line is free text, so a label there is none)
  printf -- '----------------------------------------------------------------\r\n'
  printf 'TITLE:        %s  \r\nCOMPANY:      Ocean\r\nYEAR:         1986\r\n' "$1"
  printf 'TYPE:         %s\r\nCHEAT MODE:   Yes\r\nPROBLEMS:     ?\r\n' "$2"
}

if [ "$mode" = make ]; then
  rm -rf src pk out
  mkdir -p src pk out
  bytes 1000 1 > src/A.BAS
  bytes 300 2 > src/MY_GAME.BAS
  bytes 5000 3 > src/B.BIN
  bytes 77 4 > src/C.TXT
  # A standard CP/M data image holding A.BAS.
  dskform -type dsk -format cpcdata src/game.dsk > /dev/null 2>&1
  cpmcp -f cpcdata -T dsk src/game.dsk src/A.BAS 0:A.BAS
  head -c 8 src/game.dsk | grep "MV - CPC" >/dev/null
  cd pk
  cp ../src/game.dsk bare.dsk

  mkdir classic && diz "Classic Game" Arcade > classic/file_id.diz && cp ../src/game.dsk classic/GAME.DSK
  (cd classic && zip -qX ../classic.zip file_id.diz GAME.DSK)
  (cd classic && zip -qX ../nodiz.zip GAME.DSK)

  mkdir -p tarnwick/DISK1 tarnwick/DISK2
  diz "Tarnwick Game" Puzzle > tarnwick/file_id.diz
  cp ../src/A.BAS ../src/MY_GAME.BAS tarnwick/DISK1/
  cp ../src/B.BIN tarnwick/DISK2/
  (cd tarnwick && zip -qrX ../tarnwick.zip .)

  # Disk folders in any case and with more than one digit.
  mkdir -p mixed/Disk1 mixed/disk2 mixed/DISK10
  diz "Mixed" Puzzle > mixed/file_id.diz
  cp ../src/A.BAS mixed/Disk1/
  cp ../src/B.BIN mixed/disk2/
  cp ../src/C.TXT mixed/DISK10/

  # Loose files: one disk made from the top level.
  mkdir loose
  diz "Loose Game" Arcade > loose/file_id.diz
  cp ../src/A.BAS ../src/MY_GAME.BAS loose/

  # Exactly the limit, and one byte over it.
  mkdir limit over
  diz "Limit" Arcade > limit/file_id.diz
  diz "Over" Arcade > over/file_id.diz
  bytes 100000 5 > limit/L1.BIN
  bytes 104800 6 > limit/L2.BIN
  cp limit/L1.BIN over/L1.BIN
  bytes 104801 6 > over/L2.BIN
  (cd limit && zip -qX ../limit.zip file_id.diz L1.BIN L2.BIN)
  (cd over && zip -qX ../over.zip file_id.diz L1.BIN L2.BIN)

  # A cartridge and a snapshot are no packages; a ".dsk" without a signature counts by size.
  mkdir cart sna fakedsk
  diz "Cart" Arcade > cart/file_id.diz
  diz "Snap" Arcade > sna/file_id.diz
  diz "Fake" Arcade > fakedsk/file_id.diz
  { printf 'RIFF'; bytes 500 7; } > cart/GAME.CPR
  { printf 'MV - SNA'; bytes 500 8; } > sna/GAME.SNA
  bytes 1000 9 > fakedsk/FAKE.DSK
  (cd cart && zip -qX ../cart.zip file_id.diz GAME.CPR)
  (cd sna && zip -qX ../sna.zip file_id.diz GAME.SNA)

  # Member names that try to leave the output folder.
  /usr/bin/python3 - <<'EOF'
import zipfile
with zipfile.ZipFile('evil.zip', 'w') as z:
    z.write('tarnwick/file_id.diz', 'file_id.diz')
    z.write('../src/A.BAS', 'DISK1/A.BAS')
    z.writestr('DISK1/../../EVIL.BAS', b'evil')
    z.writestr('../EVIL.DSK', b'MV - CPC evil')
    z.writestr('/ABS.DSK', b'MV - CPC abs')
EOF

  # Collections: a zip holding the database and one zip per game, and a folder holding the
  # database and one folder per game under its type.
  /usr/bin/python3 - <<'EOF'
import dbf
fields = ('TITLE C(50); COMPANY C(40); YEAR N(4,0); LANGUAGE C(20); TYPE C(30); '
        'SUBTYPE C(30); SIZE N(7,0); DISKS N(2,0); TITLESCRN L; CHEAT L; PROTECTED L; '
        'TARNWICK L; PROBLEMS C(50); UPLOADED C(50); COMMENTS M; DEVELOPER C(50)')
t = dbf.Table('tarnbox.dbf', fields, dbf_type='db3', codepage='cp437')
t.open(dbf.READ_WRITE)
t.append(('Alpha', 'Ocean', 1986, 'English', 'Arcade', 'Shoot', 6300, 2, True, False, False,
          True, '', '', 'Memo text of Alpha, longer than any character field would hold. ' * 4,
          ''))
t.append(('Beta', 'Loriciels', 1987, 'French', 'Adventure', '', 0, 1, False, False, False,
          False, '', '', 'Beta memo', ''))
t.close()
EOF
  mkdir -p game_alpha/DISK1 game_alpha/DISK2 game_beta
  diz Alpha Arcade > game_alpha/file_id.diz
  cp ../src/A.BAS ../src/MY_GAME.BAS game_alpha/DISK1/
  cp ../src/B.BIN game_alpha/DISK2/
  diz Beta Adventure > game_beta/file_id.diz
  cp ../src/game.dsk game_beta/BETA.DSK
  (cd game_alpha && zip -qrX ../Alpha.zip .)
  (cd game_beta && zip -qrX ../Beta.zip .)
  zip -qX coll.zip tarnbox.dbf tarnbox.dbt Alpha.zip Beta.zip
  mkdir -p collfolder/Arcade collfolder/Adventure
  cp tarnbox.dbf tarnbox.dbt collfolder/
  cp -r game_alpha collfolder/Arcade/Alpha
  cp -r game_beta collfolder/Adventure/Beta
  # A collection zip without its database is a plain zip, not a collection.
  zip -qX nodb.zip Alpha.zip Beta.zip
  exit 0
fi

# check
fail=0
n=0
[ -s out/written.txt ] || { echo "no extracted images listed in $dir/out/written.txt"; exit 1; }
while IFS=$'\t' read -r how image source <&3; do
  n=$((n + 1))
  if [ "$how" = same ]; then
    cmp -s "$image" "$source" || { echo "FAIL: $image differs from $source"; fail=1; }
    continue
  fi
  if ! fsck.cpm -n -f cpcdata42 -T dsk "$image" > /tmp/pkg_fsck.$$ 2>&1; then
    echo "FAIL: fsck.cpm $image"; cat /tmp/pkg_fsck.$$; fail=1
  fi
  want=$(cd "$source" && find . -type f ! -iname file_id.diz -printf '%f\n' | tr a-z A-Z | sort)
  have=$(cpmls -f cpcdata42 -T dsk "$image" | grep -v '^[0-9]*:$' | tr -s ' \n' '\n' | grep . | tr a-z A-Z | sort)
  [ "$want" = "$have" ] || { echo "FAIL: $image lists [$have], want [$want]"; fail=1; }
  for f in $want; do
    src=$(find "$source" -type f -iname "$f" | head -1)
    cpmcp -f cpcdata42 -T dsk "$image" "0:$f" /tmp/pkg_file.$$
    # CP/M files end on a 128-byte record: the copy may carry padding after the data.
    size=$(stat -c %s "$src")
    if ! cmp -s -n "$size" /tmp/pkg_file.$$ "$src" || [ "$(stat -c %s /tmp/pkg_file.$$)" -lt "$size" ]; then
      echo "FAIL: $f in $image differs from $src"; fail=1
    fi
  done
done 3< out/written.txt
rm -f /tmp/pkg_fsck.$$ /tmp/pkg_file.$$
[ -e out/EVIL.BAS ] || [ -e EVIL.BAS ] || [ -e out/EVIL.DSK ] && { echo "FAIL: a member escaped"; fail=1; }
echo "checked $n extracted images"
exit $fail
