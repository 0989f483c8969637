#!/usr/bin/env bash
# Measures the pitch of every tone WAV of the chip test (q<quality>_v<variant>_<hertz>.wav)
# twice: with sox's rough frequency of the first channel, low-passed so that the square
# wave's harmonics do not count (within 5%), and with a count of rising crossings of the
# middle level of our own (within 1%).
set -eu
dir=${1:?usage: check_tones.sh FOLDER}
shopt -s nullglob
files=("$dir"/*.wav)
# No files: the tests that write them were skipped (their test data is absent).
[ ${#files[@]} -gt 0 ] || { echo "no tone WAV files in $dir: nothing to measure"; exit 77; }
for f in "${files[@]}"; do
  base=$(basename "$f" .wav)
  want=${base##*_}
  rough=$(sox "$f" -n remix 1 highpass 100 lowpass 300 lowpass 300 lowpass 300 stat 2>&1 | awk -F: '/Rough   frequency/ {gsub(/ /, "", $2); print $2}')
  python3 - "$f" "$want" "$rough" <<'PY'
import sys, wave
path, want, rough = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
with wave.open(path) as w:
    rate, width, channels = w.getframerate(), w.getsampwidth(), w.getnchannels()
    data = w.readframes(w.getnframes())
step = width * channels
values = [data[i] if width == 1 else int.from_bytes(data[i:i + 2], "little", signed=True) for i in range(0, len(data), step)]
mid = (max(values) + min(values)) / 2
rises = [i for i in range(1, len(values)) if values[i - 1] < mid <= values[i]]
counted = (len(rises) - 1) * rate / (rises[-1] - rises[0])
for label, got, share in (("sox", rough, 0.05), ("zero crossings", counted, 0.01)):
    if abs(got - want) > want * share:
        sys.exit(f"{path}: {label} gives {got:.1f} Hz, expected {want:.1f} Hz")
print(f"{path}: {want:.1f} Hz (sox {rough:.1f}, zero crossings {counted:.1f})")
PY
done
