#!/usr/bin/env bash
# The idle benchmark starts the program on a display of its own and measures
# it: the run ends with status 0 and reports the program's share of a core.
# One short run of the default first start (the demo open) stands for both.
set -uo pipefail
bench="$1"
output=$(QUIL_IDLE_SECONDS=1 "$bench" --benchmark_filter='BM_IdleProgram/demo:1' 2>&1)
status=$?
echo "$output"
if [ $status -ne 0 ]; then
  echo "bench_frame_pacing ended with status $status: the idle benchmark cannot run"
  exit 1
fi
if ! grep -q "cpu_percent=" <<<"$output"; then
  echo "bench_frame_pacing reported no share of a core for the idle program"
  exit 1
fi
