#!/usr/bin/env bash
# The idle benchmark starts the program on a display of its own and measures
# it: the run ends with status 0, reports no error and reports the program's
# share of a core. One short run of the default first start (the demo open)
# stands for both.
set -uo pipefail
bench="$1"
if ! output=$(QUIL_IDLE_SECONDS=1 bash "$(dirname "$0")/run-benchmark.sh" "$bench" \
                --benchmark_filter='BM_IdleProgram/demo:1'); then
  echo "$output"
  echo "the idle benchmark cannot run"
  exit 1
fi
echo "$output"
if ! grep -q "cpu_percent=" <<<"$output"; then
  echo "bench_frame_pacing reported no share of a core for the idle program"
  exit 1
fi
