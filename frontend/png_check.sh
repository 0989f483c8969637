#!/usr/bin/env bash
# Checks the PNG files that frontend_png_test wrote with pngcheck -v: colour type, bit depth,
# palette size, size, and which text and time chunks are present.  Usage: png_check.sh FOLDER
set -u
dir=${1:?usage: png_check.sh FOLDER}
status=0
command -v pngcheck >/dev/null || { echo "pngcheck is missing"; exit 1; }

# expect FILE PATTERN... : every pattern must appear in pngcheck -v's report (grep -E).
expect() {
  local name=$1 file=$dir/$1; shift
  local out
  out=$(pngcheck -v "$file" 2>&1)
  if ! grep -q "^No errors detected" <<<"$out"; then
    echo "FAIL $file: pngcheck reports errors"; echo "$out"; status=1; return
  fi
  for pat in "$@"; do
    if [[ $pat == !* ]]; then
      if grep -Eq -- "${pat:1}" <<<"$out"; then echo "FAIL $file: unexpected '${pat:1}'"; echo "$out"; status=1; fi
    elif ! grep -Eq -- "$pat" <<<"$out"; then
      echo "FAIL $file: missing '$pat'"; echo "$out"; status=1
    fi
  done
  echo "ok   $name"
}

texts=("keyword: Title" "keyword: Author" "keyword: Description" "keyword: Creation Time"
       "keyword: Software" "chunk tIME")
expect w16.png "40 x 10 image, 4-bit palette, non-interlaced" "16 palette entries" "${texts[@]}"
expect w2.png "4-bit palette" ": 2 palette entries"
expect w17.png "40 x 10 image, 8-bit palette" "17 palette entries"
expect w256.png "8-bit palette" "256 palette entries"
expect w257.png "40 x 10 image, 24-bit RGB, non-interlaced" "!PLTE"
expect half.png "384 x 2 image, 24-bit RGB"
expect odd.png "2 x 1 image"
expect texts_written.png "keyword: Title" "keyword: Software" "keyword: Creation Time" \
  "!keyword: Author" "!keyword: Description" "chunk tIME"
expect emptytexts.png "keyword: Creation Time" "chunk tIME" "!keyword: Title" \
  "!keyword: Author" "!keyword: Description" "!keyword: Software"
expect notext.png "!tEXt" "!tIME"
# The RFC 1123 time text: day, three-letter month, year, time and +0000.
ct=$(/usr/bin/python3 - "$dir/w16.png" <<'PY'
import sys, struct
data = open(sys.argv[1], 'rb').read()
pos = 8
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'tEXt' and body.startswith(b'Creation Time\0'):
        print(body.split(b'\0', 1)[1].decode('latin-1'))
    pos += 12 + n
PY
)
if [[ $ct =~ ^[0-9]{1,2}\ [A-Z][a-z]{2}\ [0-9]{4}\ [0-9]{2}:[0-9]{2}:[0-9]{2}\ \+0000$ ]]; then
  echo "ok   Creation Time '$ct'"
else
  echo "FAIL Creation Time '$ct'"; status=1
fi
exit $status
