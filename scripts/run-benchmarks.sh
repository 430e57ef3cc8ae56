#!/usr/bin/env bash
# Runs every benchmark binary and prints its figures, then times the game binary itself on a
# 30 s headless lap race and a 30 s headless test drive (start-up included, on a throwaway
# save). Figures are reported, never asserted.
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
echo "== streetline --headless, 30 s of game time, start-up included"
for scene in race_auto testdrive; do
  start=$(date +%s.%N)
  "$game" --headless --scene "$scene" --seconds 30 --save-dir "$save/$scene" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" -v n="$scene" \
    'BEGIN { w = e - s; printf "%-10s %.3f s wall, %.0fx real time\n", n, w, 30 / w }'
done
