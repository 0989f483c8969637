#!/usr/bin/env bash
# Reads the sound chip's WAV recordings with tools that share no code with the core: soxi must
# see 22050 Hz, 2 channels, 8 bits and 22000 samples (50 frames of 440), and sox's statistics
# must find the tone's frequency (220 Hz) and the envelope's falling saw at 390.6 Hz (shape 8, period 10), each within 1%.
set -eu
dir=${1:?usage: check_recordings.sh FOLDER}
check_format() {
  local f=$1
  [ -s "$f" ] || { echo "no recording at $f"; exit 1; }
  local got
  got="$(soxi -r "$f") $(soxi -c "$f") $(soxi -b "$f") $(soxi -s "$f")"
  echo "soxi $(basename "$f"): $got"
  [ "$got" = "22050 2 8 22000" ] || { echo "unexpected format"; exit 1; }
}
# Rough frequency of the left channel through a band-pass around the fundamental (sox's
# estimate is meant for sine-like signals: the square's and saw's harmonics are filtered out).
frequency() {
  sox "$1" -n remix 1 sinc "$2" stat 2>&1 | awk '/^Rough   frequency/ { print $3 }'
}
within() {  # value, expected, name
  awk -v v="$1" -v e="$2" -v n="$3" 'BEGIN {
    d = (v - e) / e; if (d < 0) d = -d
    printf "%s: %s Hz (expected %s)\n", n, v, e
    exit (d <= 0.01) ? 0 : 1 }'
}
check_format "$dir/orvane_tone220.wav"
check_format "$dir/orvane_saw390.wav"
within "$(frequency "$dir/orvane_tone220.wav" 100-330)" 220.07 "tone" || { echo "tone frequency off"; exit 1; }
within "$(frequency "$dir/orvane_saw390.wav" 200-600)" 390.63 "envelope saw" || { echo "envelope rate off"; exit 1; }
