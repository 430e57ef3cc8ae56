#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, a few at a time, each from a copy
# of its seed corpus. Fails when any target finds a crash; the input is kept under findings/.
#   scripts/run-fuzzers.sh BUILD_DIR SECONDS [PARALLEL]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder of the fuzz preset}
seconds=${2:-60}
parallel=${3:-2}
seeds=tests/fuzz/corpus
shopt -s nullglob
targets=("$build"/bin/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets in $build/bin (build the fuzz preset first)" >&2
  exit 1
fi

run_one() {
  local bin=$1 name
  name=$(basename "$bin")
  local corpus="$build/corpus/$name" findings="$build/findings/$name" log="$build/logs/$name.log"
  mkdir -p "$corpus" "$findings" "$build/logs"
  [ -d "$seeds/$name" ] && cp -n "$seeds/$name"/* "$corpus"/ 2>/dev/null || true
  # One process per target; -timeout catches a hang, -rss_limit_mb a runaway allocation.
  local dict=()
  # Binary and plain-text readers get no JSON dictionary.
  [ "$name" != pref_text_forms_fuzz ] && [ "$name" != replay_fuzz ] && dict=(-dict=tests/fuzz/json.dict)
  if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "${dict[@]}" -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1; then
    echo "fuzz: $name: ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" |
      grep -o '[0-9]*$') runs in ${seconds} s)"
  else
    echo "fuzz: $name: FAILED, input kept in $findings/ ; the end of $log:"
    grep -v '^#' "$log" | tail -40
    return 1
  fi
}

failed=0
running=0
pids=()
for bin in "${targets[@]}"; do
  run_one "$bin" &
  pids+=($!)
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: a target found a crash (see above)" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds} s each without a crash"
