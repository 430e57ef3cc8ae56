#!/usr/bin/env bash
# Runs every benchmark binary and prints its figures. Figures are reported, never asserted.
set -euo pipefail
dir=${1:-build/release}
for b in "$dir"/bin/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
