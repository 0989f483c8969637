#!/usr/bin/env bash
# Runs every fuzz target for longer than the test run does: builds the fuzz build when needed
# (tools/build.sh fuzz), then runs each target for SECONDS (default 300) from its seeds and the
# corpus it kept from earlier runs, TARNBOX_JOBS targets at a time, each with the limits of the
# test run (2 GB, 10 s an input, 256 MB in one allocation).  Prints per target the inputs run, the coverage (edges and
# features) and the findings (crash, leak, timeout and out-of-memory files in
# <build>/fuzz/tools/fuzz/findings); exits non-zero when anything was found.
# Usage: tools/fuzz/run.sh [SECONDS [TARGET...]]
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-300}
shift $(( $# > 0 ? 1 : 0 ))
build=${TARNBOX_BUILD:-$root/build}/fuzz
jobs=${TARNBOX_JOBS:-$(nproc)}
bash "$root/tools/build.sh" fuzz >/dev/null || exit 1
dir=$build/tools/fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for p in "$dir"/*_fuzz; do targets+=("$(basename "${p%_fuzz}")"); done
fi
logs=$dir/logs
mkdir -p "$logs" "$dir/findings"
run_target() {
  local t=$1
  mkdir -p "$dir/kept/$t"
  rm -f "$dir/findings/$t-"*
  "$dir/${t}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -malloc_limit_mb=256 \
    -print_final_stats=1 -artifact_prefix="$dir/findings/$t-" "$dir/kept/$t" "$dir/seeds/$t" \
    >"$logs/$t.log" 2>&1
}
export -f run_target
export dir seconds logs
echo "[fuzz] ${#targets[@]} targets, $seconds s each, $jobs at a time"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target {}'
found=0
printf '%-20s %12s %8s %8s  %s\n' target runs edges features findings
for t in "${targets[@]}"; do
  log=$logs/$t.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1)
  n=$(find "$dir/findings" -name "$t-*" -type f | wc -l)
  found=$((found + n))
  printf '%-20s %12s %8s %8s  %s\n' "$t" "${runs:-?}" "$(awk '{print $2}' <<<"$cov")" \
    "$(awk '{print $4}' <<<"$cov")" "$n"
done
if [ "$found" -gt 0 ]; then
  echo "[fuzz] findings:"
  find "$dir/findings" -type f | sort | sed 's/^/  /'
  exit 1
fi
echo "[fuzz] no findings"
