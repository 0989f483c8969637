#!/usr/bin/env bash
# The PCX pictures a window test kept (NAME_WxH.pcx with NAME_WxH.raw), read by Pillow and
# ImageMagick through check_pcx.sh; none kept (the test skipped for want of ROMs) is a skip.
set -eu
dir=${1:?usage: check_kept_pcx.sh FOLDER}
shopt -s nullglob
files=("$dir"/*.pcx)
if [ ${#files[@]} -eq 0 ]; then
  echo "no kept pictures in $dir (the window test skipped)"
  exit 77
fi
exec bash "$(dirname "$0")/../../companion/common/check_pcx.sh" "$dir"
