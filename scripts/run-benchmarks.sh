#!/usr/bin/env bash
# Runs every benchmark binary and prints its figures, then times the game binary itself on
# headless lap races and test drives of 30 and 60 s (start-up and teardown included, on a
# throwaway save): the processor time of each, the real-time ratio, and what the difference
# says is fixed (start-up, scene, teardown) and what is frames. Figures are reported, never
# asserted; SL_BENCH_RUNS sets the runs of each (7).
set -euo pipefail
dir=${1:-build/release}
for b in "$dir"/bin/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done

game="$dir/bin/streetline"
[ -x "$game" ] || exit 0
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT
runs=${SL_BENCH_RUNS:-7}
# The processor time (user + system, ms) of one headless run, the game's own output dropped.
cpu_ms() {
  local TIMEFORMAT='%3U %3S' t
  t=$({ time "$game" --headless --scene "$1" --seconds "$2" --save-dir "$save/$1" \
          >/dev/null 2>&1; } 2>&1)
  awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.1f", (a[1] + a[2]) * 1000 }'
}
# The median of `runs` runs, after one run that warms the save and the file cache.
median_ms() {
  cpu_ms "$1" "$2" >/dev/null
  for _ in $(seq "$runs"); do cpu_ms "$1" "$2"; echo; done | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
echo "== streetline --headless, start-up and teardown included: processor time, median of $runs"
for scene in race_auto testdrive; do
  t30=$(median_ms "$scene" 30)
  t60=$(median_ms "$scene" 60)
  awk -v n="$scene" -v a="$t30" -v b="$t60" 'BEGIN {
    printf "%-10s 30 s: %.1f ms (%.0fx real time)   60 s: %.1f ms (%.0fx)   ", n, a, 30000 / a, b, 60000 / b
    printf "fixed (2 x 30 s - 60 s): %.1f ms   30 s of frames: %.1f ms\n", 2 * a - b, b - a }'
done
