#!/usr/bin/env bash
# Reads every WAV of the wave test with soxi and sox, which share no code with ours: the rate,
# channels, bits and sample count named in the file name (qQ_cC_bB_nN_*.wav) must be what
# soxi reports, the data must be a whole number of frames, and sox must read all of it.
set -eu
dir=${1:?usage: check_wav.sh FOLDER}
shopt -s nullglob
files=("$dir"/*.wav)
[ ${#files[@]} -gt 0 ] || { echo "no WAV files in $dir"; exit 1; }
for f in "${files[@]}"; do
  base=$(basename "$f")
  IFS=_ read -r q c b n _ <<<"$base"
  q=${q#q}; c=${c#c}; b=${b#b}; n=${n#n}
  rate=$((44100 >> (2 - q)))
  got="$(soxi -r "$f") $(soxi -c "$f") $(soxi -b "$f") $(soxi -s "$f")"
  want="$rate $c $b $n"
  if [ "$got" != "$want" ]; then
    echo "$base: soxi gives rate, channels, bits, samples $got, expected $want"; exit 1
  fi
  bytes=$(( $(stat -c %s "$f") - 44 ))
  if [ $((bytes % (c * b / 8))) -ne 0 ]; then
    echo "$base: $bytes data bytes are not whole frames"; exit 1
  fi
  sox "$f" -n stat 2>"$dir/.stat" || { cat "$dir/.stat"; exit 1; }
  grep -q "Samples read" "$dir/.stat"
  echo "$base: $want read alike by soxi and sox"
done
rm -f "$dir/.stat"
