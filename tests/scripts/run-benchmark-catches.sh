#!/usr/bin/env bash
# A benchmark entry fails a program that runs no case, which the benchmark
# library ends with status 0, and passes one that runs a case.
# Usage: run-benchmark-catches.sh BENCHMARK_PROGRAM NO_CASE_FILTER CASE_FILTER
set -euo pipefail
program="$1"
run() { bash "$(dirname "$0")/run-benchmark.sh" "$program" --benchmark_min_time=0.01 --benchmark_filter="$1"; }
if output="$(run "$2")"; then
  printf 'the entry passed a run of no case:\n%s\n' "$output"
  exit 1
fi
if ! grep -qF "$(basename "$program") ran no benchmark" <<<"$output"; then
  printf 'the entry failed a run of no case saying:\n%s\n' "$output"
  exit 1
fi
if ! output="$(run "$3")"; then
  printf 'the entry failed a run of one case:\n%s\n' "$output"
  exit 1
fi
