#!/usr/bin/env bash
# Reads a raw 16-bit stereo recording at 44100 Hz with sox (as text, the left channel of its
# second half) and checks that the frequency found by the crossings of its mean level is within
# 3% of the one given; sox's own statistics of that half are shown beside it.
# Usage: check_tone.sh FILE HZ
set -euo pipefail
file=${1:?usage: check_tone.sh FILE HZ}
want=${2:?usage: check_tone.sh FILE HZ}
[ -s "$file" ] || { echo "no recording at $file" >&2; exit 1; }
frames=$(( $(stat -c %s "$file") / 4 ))
read_half() { sox -t raw -r 44100 -e signed -b 16 -c 2 "$file" "$@" trim $((frames / 2))s remix 1; }
read_half -n stat 2>&1 | grep -E "Samples read|Maximum amplitude|Minimum amplitude" || true
got=$(read_half -t dat - | awk '
  !/^;/ { v[n++] = $2; sum += $2 }
  END {
    if (n < 2) { print 0; exit }
    mean = sum / n; above = v[0] > mean; c = 0
    for (i = 1; i < n; i++) { now = v[i] > mean; if (now != above) c++; above = now }
    printf "%.1f\n", c / 2 * 44100 / n
  }')
echo "frequency by crossings: $got Hz (wanted $want)"
awk -v got="$got" -v want="$want" 'BEGIN { d = got - want; if (d < 0) d = -d; exit !(d <= want * 0.03) }' \
  || { echo "the tone is off: $got Hz" >&2; exit 1; }
