#!/usr/bin/env bash
# Runs a benchmark program and fails when it does: when it ends with a status
# other than 0, when a benchmark reports an error (SkipWithError), which
# the benchmark library prints as "ERROR OCCURRED" and still ends with 0, or
# when no case ran, which it also ends with 0 ("Failed to match any
# benchmarks"): the cases are counted in the run's JSON results.
# Usage: run-benchmark.sh PROGRAM [ARGUMENTS...]
set -uo pipefail
results="$(mktemp)"
trap 'rm -f "$results"' EXIT
output=$("$@" --benchmark_out="$results" --benchmark_out_format=json 2>&1)
status=$?
echo "$output"
if [ $status -ne 0 ]; then
  echo "$(basename "$1") ended with status $status"
  exit 1
fi
if errors=$(grep "ERROR OCCURRED" <<<"$output"); then
  printf '%s reported errors:\n%s\n' "$(basename "$1")" "$errors"
  exit 1
fi
# A run of no case leaves the results empty.
cases=$(python3 -c '
import json, sys
try:
    print(len(json.load(open(sys.argv[1]))["benchmarks"]))
except (ValueError, KeyError):
    print(0)' "$results")
if [ "$cases" -eq 0 ]; then
  echo "$(basename "$1") ran no benchmark"
  exit 1
fi
